#pragma once
// What assistive technology hears from an edit box that masks its text (the
// password box): the box's mask characters in place of every typed one.

/// Puts the filter in front of whatever hears the program's accessibility
/// events (once per process). An edit box in password mode reports each
/// inserted, removed or replaced piece of its text in these events; the
/// filter masks that text before it leaves the program.
void installMaskedTextAccessibility();
