/*
 * Converts between day counts, microsecond times and text. ISO forms are read and written exactly.
 * strftime patterns are written with the settings' AM and PM words and without any zone. Looser
 * day, month and year text and colon-separated times are read back. Days count from the
 * std::chrono system clock epoch through its civil calendar, and a time of day is microseconds
 * since midnight, so a date-time is days times kMicrosPerDay plus the time. Readers return nullopt
 * for text they cannot read instead of throwing.
 */
#include "data/values/DateTimeText.h"

#include "data/values/Names.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace zemt::data {

namespace {

std::chrono::year_month_day civilDate(int year, int month, int day) {
    return std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
           std::chrono::day{static_cast<unsigned>(day)};
}

std::chrono::sys_days dayNumber(std::int64_t days) {
    return std::chrono::sys_days{std::chrono::days{days}};
}

} // namespace

std::int64_t daysFromCivil(int year, int month, int day) {
    // The epoch day gives 0, the day after gives 1, and the day before gives -1.
    return std::chrono::sys_days{civilDate(year, month, day)}.time_since_epoch().count();
}

void civilFromDays(std::int64_t days, int& year, int& month, int& day) {
    const std::chrono::year_month_day date{dayNumber(days)};
    year = int(date.year());
    month = int(unsigned(date.month()));
    day = int(unsigned(date.day()));
}

namespace {

bool readNumber(std::string_view text, size_t& pos, size_t digits, int& out) {
    // Reads exactly this many digits, with no sign. On failure pos is left where it was.
    if (pos + digits > text.size())
        return false;
    int value = 0;
    for (size_t i = 0; i < digits; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += digits;
    out = value;
    return true;
}

bool validDate(int y, int m, int d) {
    // chrono's day and month keep only small numbers: range first.
    return m >= 1 && m <= 12 && d >= 1 && d <= 31 && civilDate(y, m, d).ok();
}

std::optional<std::int64_t> readDate(std::string_view text, size_t& pos) {
    int y, m, d;
    // The text must have the exact four-two-two digit shape with hyphens, so a one-digit month or
    // day fails.
    if (!readNumber(text, pos, 4, y) || pos >= text.size() || text[pos++] != '-' ||
        !readNumber(text, pos, 2, m) || pos >= text.size() || text[pos++] != '-' ||
        !readNumber(text, pos, 2, d) || !validDate(y, m, d))
        return std::nullopt;
    return daysFromCivil(y, m, d);
}

std::optional<std::int64_t> readTime(std::string_view text, size_t& pos) {
    int h, mi, s = 0;
    if (!readNumber(text, pos, 2, h) || pos >= text.size() || text[pos++] != ':' ||
        !readNumber(text, pos, 2, mi))
        return std::nullopt;
    std::int64_t micros = 0;
    // Seconds and a fraction are optional, so hours and minutes alone are enough.
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!readNumber(text, pos, 2, s))
            return std::nullopt;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            // Each fraction digit is worth a tenth of the one before, starting at 100000
            // microseconds, so .25 gives 250000. Once scale reaches 0, digits past the sixth add
            // nothing.
            std::int64_t scale = 100000;
            while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
                micros += (text[pos] - '0') * scale;
                scale /= 10;
                ++pos;
            }
        }
    }
    // Hour 24 and second 60 are accepted, so 24:00 gives a full day of microseconds.
    if (h > 24 || mi > 59 || s > 60)
        return std::nullopt;
    return ((h * 60 + mi) * 60 + s) * kMicrosPerSecond + micros;
}

} // namespace

std::optional<std::int64_t> parseIsoDate(std::string_view text) {
    size_t pos = 0;
    auto days = readDate(text, pos);
    // Any text after the date makes the date invalid.
    if (!days || pos != text.size())
        return std::nullopt;
    return days;
}

std::optional<std::int64_t> parseIsoTime(std::string_view text) {
    // Unlike parseIsoDate, this does not check for text after the time.
    size_t pos = 0;
    return readTime(text, pos);
}

std::optional<std::int64_t> parseIsoDateTime(std::string_view text) {
    size_t pos = 0;
    auto days = readDate(text, pos);
    if (!days)
        return std::nullopt;
    // A date alone stands for midnight of that day.
    if (pos == text.size())
        return *days * kMicrosPerDay;
    // Date and time may be separated by a blank or by T.
    if (text[pos] != ' ' && text[pos] != 'T')
        return std::nullopt;
    ++pos;
    auto time = readTime(text, pos);
    if (!time)
        return std::nullopt;
    return *days * kMicrosPerDay + *time;
}

std::string isoDate(std::int64_t days) {
    int y, m, d;
    civilFromDays(days, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string isoTime(std::int64_t micros) {
    const std::int64_t secs = micros / kMicrosPerSecond;
    // Hours are not wrapped at 24. The fraction prints, as six digits, only when it is nonzero.
    const std::int64_t frac = micros % kMicrosPerSecond;
    char buf[32];
    if (frac)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%06d", int(secs / 3600), int(secs / 60 % 60),
                      int(secs % 60), int(frac));
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(secs / 3600), int(secs / 60 % 60),
                      int(secs % 60));
    return buf;
}

std::string isoDateTime(std::int64_t micros) {
    const std::chrono::microseconds moment{micros};
    // floor rather than truncation, so a moment before day 0 takes the earlier day and the time of
    // day is never negative.
    const auto days = std::chrono::floor<std::chrono::days>(moment);
    return isoDate(days.count()) + " " + isoTime((moment - days).count());
}

namespace {

/// A date and time of day as the C library's formatter takes them.
std::tm brokenDown(std::int64_t days, std::int64_t micros) {
    using namespace std::chrono;
    const sys_days day = dayNumber(days);
    const year_month_day date{day};
    const std::int64_t secs = micros / kMicrosPerSecond;
    std::tm t{};
    t.tm_year = int(date.year()) - 1900;
    t.tm_mon = int(unsigned(date.month())) - 1;
    t.tm_mday = int(unsigned(date.day()));
    t.tm_wday = int(weekday{day}.c_encoding());
    // tm_yday counts from the first of January of the same year and is zero-based, as struct tm
    // expects.
    t.tm_yday = int((day - sys_days{date.year() / January / 1}).count());
    t.tm_hour = int(secs / 3600);
    t.tm_min = int(secs / 60 % 60);
    t.tm_sec = int(secs % 60);
    // -1 leaves daylight saving unknown.
    t.tm_isdst = -1;
    return t;
}

void appendStrftime(std::string& out, const std::string& pattern, const std::tm& t) {
    if (pattern.empty())
        return;
    // strftime answers 0 both for an empty text and for a buffer too small:
    // a leading mark tells the two apart.
    const std::string marked = "#" + pattern;
    constexpr std::size_t kLongestText = 1 << 20;
    // The buffer starts at 64 bytes plus four per pattern character and doubles up to 1 MiB. If
    // even that is too small, nothing is appended.
    for (std::size_t size = 64 + 4 * marked.size(); size <= kLongestText; size *= 2) {
        std::string buffer(size, '\0');
        const std::size_t length = std::strftime(buffer.data(), size, marked.c_str(), &t);
        if (length > 0) {
            // The returned length includes the mark, which is skipped here.
            out.append(buffer, 1, length - 1);
            return;
        }
    }
}

void appendWord(std::string& out, const std::string& word, char flag, bool lower) {
    // %P asks for lowercase, and the ^ flag asks for uppercase Latin letters.
    if (lower)
        out += lowerName(word);
    else if (flag == '^')
        for (char c : word) // Latin letters only; other scripts stay as they are
            out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    else
        out += word;
}

/// A time of day has no zone: %Z and %z give nothing, and a blank that
/// would stand beside nothing goes with them.
void dropZone(std::string& out, const std::string& pattern, std::size_t& i) {
    // A blank before the missing zone is removed. With nothing written yet, the blank after it is
    // skipped instead, so %H:%M %Z gives only the time, and %Z %H gives the hour with no leading
    // blank.
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    else if (out.empty() && i + 1 < pattern.size() && pattern[i + 1] == ' ')
        ++i;
}

bool isFlag(char c) {
    return c == '-' || c == '_' || c == '0' || c == '^' || c == '#';
}

// The C library formats every conversion but the ones whose text the
// settings give (%p, %P, %r) and the zone, which a time of day lacks.
void appendPattern(std::string& out, const std::string& pattern, const std::tm& t,
                   const TFormatSettings& settings, bool insideAmPm) {
    std::string pending;
    const auto flush = [&] {
        appendStrftime(out, pending, t);
        pending.clear();
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            pending += pattern[i];
            continue;
        }
        if (i + 1 == pattern.size()) {
            // A lone % at the end is doubled, so strftime prints it as a literal percent sign.
            pending += "%%";
            continue;
        }
        const std::size_t start = i++;
        char flag = 0;
        // Flags, width and an E or O modifier are stepped over to reach the conversion letter, and
        // only the last flag is kept. A conversion not handled here goes to strftime as the whole
        // spec from start, unchanged.
        while (i + 1 < pattern.size() && isFlag(pattern[i]))
            flag = pattern[i++];
        while (i + 1 < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])))
            ++i;
        if (i + 1 < pattern.size() && (pattern[i] == 'E' || pattern[i] == 'O'))
            ++i;
        switch (pattern[i]) {
        case 'p':
        case 'P':
            flush();
            // Hours 0 to 11 take the settings' AM word and the rest take the PM word.
            appendWord(out, t.tm_hour < 12 ? settings.TimeAMString : settings.TimePMString, flag,
                       pattern[i] == 'P');
            break;
        case 'r':
            flush();
            // A 12-hour pattern that names %r itself means the plain one.
            appendPattern(out, insideAmPm ? "%I:%M:%S %p" : settings.TimeAmPmFormat, t, settings,
                          true);
            break;
        case 'Z':
        case 'z':
            flush();
            dropZone(out, pattern, i);
            break;
        default:
            // Other conversions gather in pending, so a run of them goes to strftime in a single
            // call.
            pending.append(pattern, start, i + 1 - start);
        }
    }
    flush();
}

} // namespace

std::string formatPattern(const std::string& pattern, std::int64_t days, std::int64_t micros,
                          const TFormatSettings& settings) {
    std::string out;
    appendPattern(out, pattern, brokenDown(days, micros), settings, false);
    return out;
}

std::optional<std::int64_t> parseDatePattern(const std::string& pattern, std::string_view text) {
    // The order of day, month and year comes from the pattern; the digits
    // may be separated by any non-digit.
    std::vector<char> order;
    // Each d, m or y conversion adds one entry in pattern order, while %D and %F fix the whole
    // order at once. Anything other than exactly three entries falls back to year, month, day.
    for (size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        const char c = pattern[i + 1];
        if (c == 'd' || c == 'e')
            order.push_back('d');
        else if (c == 'm')
            order.push_back('m');
        else if (c == 'Y' || c == 'y')
            order.push_back('y');
        else if (c == 'D') {
            order = {'m', 'd', 'y'};
            break;
        } else if (c == 'F') {
            order = {'y', 'm', 'd'};
            break;
        }
        ++i;
    }
    if (order.size() != 3)
        order = {'y', 'm', 'd'};
    std::vector<int> numbers;
    std::vector<size_t> widths;
    size_t pos = 0;
    while (pos < text.size()) {
        if (!std::isdigit(static_cast<unsigned char>(text[pos]))) {
            // Only blank, dot, slash and hyphen may separate the numbers. Any other character
            // rejects the text.
            if (text[pos] != ' ' && text[pos] != '.' && text[pos] != '/' && text[pos] != '-')
                return std::nullopt;
            ++pos;
            continue;
        }
        int value = 0;
        size_t start = pos;
        // A number takes at most four digits, and a fifth starts the next number, so 12345 reads
        // as 1234 and 5.
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) &&
               pos - start < 4)
            value = value * 10 + (text[pos++] - '0');
        numbers.push_back(value);
        widths.push_back(pos - start);
    }
    if (numbers.size() != 3)
        return std::nullopt;
    int y = 0, m = 0, d = 0;
    for (size_t i = 0; i < 3; ++i) {
        if (order[i] == 'y') {
            y = numbers[i];
            // A year of one or two digits is windowed: below 50 means 20xx, otherwise 19xx. So 49
            // gives 2049 and 50 gives 1950.
            if (widths[i] <= 2)
                y += y < 50 ? 2000 : 1900;
        } else if (order[i] == 'm')
            m = numbers[i];
        else
            d = numbers[i];
    }
    if (!validDate(y, m, d))
        return std::nullopt;
    return daysFromCivil(y, m, d);
}

std::optional<std::int64_t> parseTimeText(std::string_view text) {
    int parts[3] = {0, 0, 0};
    int count = 0;
    size_t pos = 0;
    // At most three colon-separated numbers are read, as hour, minute and second. Missing parts
    // stay 0, so 7 reads as seven o'clock.
    while (pos < text.size() && count < 3) {
        size_t start = pos;
        int value = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
            value = value * 10 + (text[pos++] - '0');
        if (pos == start)
            return std::nullopt;
        parts[count++] = value;
        if (pos < text.size()) {
            if (text[pos] != ':')
                return std::nullopt;
            ++pos;
        }
    }
    // Unlike readTime, this refuses hour 24 and second 60. A fourth part leaves pos short of the
    // end, so the text fails.
    if (count == 0 || pos != text.size() || parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return std::nullopt;
    return ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * kMicrosPerSecond;
}

} // namespace zemt::data
