/*
 * Turns a held value into the text a field shows, chosen by the field's type. Numbers use a
 * general form with the program's decimal separator, dates and times use the format settings'
 * patterns, blobs show a fixed marker, and anything else shows as text. A null value gives an
 * empty string, and so does a value that cannot be converted to the field's type.
 */
#include "data/rows/DisplayText.h"

#include "data/rows/RowStore.h"
#include "data/values/DateTimeText.h"
#include "data/values/FormatSettings.h"

#include <charconv>

using namespace zemt::data;

namespace {

// General form with up to 15 significant digits, "1E20" rather than "1e+20".
// The digits come locale-free; the separator is the program's own, whatever
// the workstation's LC_NUMERIC says.
std::string generalNumber(double v) {
    char buf[40];
    // At 15 significant digits, 0.1 prints as 0.1 rather than a longer round-trip form.
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15).ptr;
    std::string s(buf, end);
    const auto e = s.find('e');
    if (e != std::string::npos) {
        std::string mantissa = s.substr(0, e);
        std::string exponent = s.substr(e + 1);
        // to_chars writes exponents such as e+20 or e-07. The sign is split off and leading zeros
        // are dropped, keeping at least one digit, so 1e+20 becomes 1E20 and 1.5e-07 becomes
        // 1.5E-7.
        const bool negative = exponent[0] == '-';
        exponent = exponent.substr(1);
        while (exponent.size() > 1 && exponent[0] == '0')
            exponent.erase(0, 1);
        s = mantissa + "E" + (negative ? "-" : "") + exponent;
    }
    const auto dot = s.find('.');
    if (dot != std::string::npos)
        s[dot] = FormatSettings().DecimalSeparator;
    return s;
}

} // namespace

std::string formatDisplayText(TFieldType type, const Variant& value) {
    if (value.isNull())
        return {};
    const TFormatSettings& fs = FormatSettings();
    switch (type) {
    case TFieldType::ftInteger:
        // An integer Variant prints directly. Anything else is converted first, and a failed
        // conversion shows as empty text.
        return value.type() == VarType::Integer ? std::to_string(value.intValue())
               : RowStore::convert(value, type).isNull()
                   ? std::string()
                   : std::to_string(RowStore::convert(value, type).intValue());
    case TFieldType::ftFloat:
    case TFieldType::ftBCD: {
        const Variant v = RowStore::convert(value, type);
        return v.isNull() ? std::string() : generalNumber(v.floatValue());
    }
    case TFieldType::ftBoolean:
        // Booleans test intValue directly, with no conversion step.
        return value.intValue() ? "True" : "False";
    case TFieldType::ftDate: {
        const Variant v = RowStore::convert(value, type);
        return v.isNull() ? std::string() : formatPattern(fs.ShortDateFormat, v.intValue(), 0, fs);
    }
    case TFieldType::ftTime: {
        const Variant v = RowStore::convert(value, type);
        return v.isNull() ? std::string() : formatPattern(fs.LongTimeFormat, 0, v.intValue(), fs);
    }
    case TFieldType::ftDateTime: {
        const Variant v = RowStore::convert(value, type);
        if (v.isNull())
            return {};
        // A date-time is microseconds counted from day 0. Division truncates toward zero, so a
        // negative remainder is moved into the previous day: -1 microsecond gives days -1 and
        // micros kMicrosPerDay - 1.
        std::int64_t days = v.intValue() / kMicrosPerDay;
        std::int64_t micros = v.intValue() % kMicrosPerDay;
        if (micros < 0) {
            micros += kMicrosPerDay;
            --days;
        }
        std::string text = formatPattern(fs.ShortDateFormat, days, 0, fs);
        // Exact midnight shows the date alone.
        if (micros != 0)
            text += " " + formatPattern(fs.LongTimeFormat, 0, micros, fs);
        return text;
    }
    case TFieldType::ftBlob:
        return "(BLOB)";
    default:
        // Text values show as they are, and other values are converted to text.
        return value.type() == VarType::Text
                   ? value.textValue()
                   : RowStore::convert(value, TFieldType::ftString).textValue();
    }
}
