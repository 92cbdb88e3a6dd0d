#pragma once
// libpq's words for a connection that failed or was lost are written for a
// database administrator ("no pg_hba.conf entry ..."). An operator gets a
// sentence that says what to do, followed by the server's own words.
#include <string>

namespace zemt::data {

/// The operator's message for libpq's error text (possibly several lines).
/// Text that matches no known case comes back as its first line, unchanged.
std::string operatorConnectionMessage(const std::string& libpqMessage);

} // namespace zemt::data
