#include "data/values/Names.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace zemt::data {

namespace {

// A byte that starts no valid UTF-8 sequence stands for itself, above every
// code point, so that it equals only the same byte.
constexpr char32_t kRawByte = 0x110000;

bool isRaw(char32_t c) {
    return c >= kRawByte;
}

/// The code point at pos, which moves past it; an invalid sequence gives its
/// first byte raw and moves one byte.
char32_t nextCodePoint(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    UChar32 c;
    U8_NEXT(text.data(), pos, text.size(), c);
    if (c < 0) {
        pos = start + 1;
        return kRawByte + static_cast<unsigned char>(text[start]);
    }
    return static_cast<char32_t>(c);
}

/// One code point for another, never a longer text: the simple lower case,
/// then the simple case folding, so that final sigma, the capital sharp s
/// and the dotted capital I meet their small letters.
char32_t foldCodePoint(char32_t c) {
    if (c < 0x80) // most names are ASCII: no call into the library for them
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    if (isRaw(c))
        return c;
    return static_cast<char32_t>(
        u_foldCase(u_tolower(static_cast<UChar32>(c)), U_FOLD_CASE_DEFAULT));
}

void appendUtf8(std::string& out, char32_t c) {
    char bytes[U8_MAX_LENGTH];
    std::size_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(c));
    out.append(bytes, length);
}

} // namespace

bool sameName(std::string_view a, std::string_view b) {
    if (a == b)
        return true;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (foldCodePoint(nextCodePoint(a, i)) != foldCodePoint(nextCodePoint(b, j)))
            return false;
    return i == a.size() && j == b.size();
}

std::string lowerName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        const std::size_t start = pos;
        const char32_t c = nextCodePoint(name, pos);
        const char32_t lower = foldCodePoint(c);
        if (lower == c)
            out.append(name, start, pos - start);
        else
            appendUtf8(out, lower);
    }
    return out;
}

std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        std::string name = list.substr(start, end - start);
        const auto first = name.find_first_not_of(" \t");
        const auto last = name.find_last_not_of(" \t");
        if (first != std::string::npos)
            names.push_back(name.substr(first, last - first + 1));
        start = end + 1;
    }
    return names;
}

} // namespace zemt::data
