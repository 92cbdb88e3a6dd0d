#pragma once
// What the program's accessibility events say before they leave it for a
// screen reader: an edit box that masks its text (the password box) sends
// its mask characters in place of every typed one, and an edit box taking
// the focus says so before it tells where its caret is.

/// Puts the filter in front of whatever hears the program's accessibility
/// events (once per process).
void installAccessibilityEventFilter();
