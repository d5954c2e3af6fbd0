// The host's small text helpers, each named for what it changes: ASCII
// case, and which characters a trim cuts at which end. Bytes of UTF-8 and
// GBK characters are never touched.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace host::text {

inline bool isSpaceChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// ASCII letters only.
inline std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
inline std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Blanks, tabs and line ends cut at both ends, as a view into the text.
inline std::string_view spaceTrimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isSpaceChar(s[b])) ++b;
    while (e > b && isSpaceChar(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The blanks that pad a char(n) value cut at the end, as a view into the text.
inline std::string_view paddingTrimmed(std::string_view s) {
    std::size_t e = s.size();
    // Eight blanks at a time first: PostgreSQL pads a char(n) to n characters.
    static constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
    for (std::uint64_t w; e >= 8; e -= 8) {
        std::memcpy(&w, s.data() + e - 8, 8);
        if (w != kBlanks) break;
    }
    while (e > 0 && s[e - 1] == ' ') --e;
    return s.substr(0, e);
}

// Blanks, tabs and line ends cut at both ends / at the end / at the start.
inline std::string trimSpace(std::string_view s) { return std::string(spaceTrimmed(s)); }
inline std::string trimSpaceRight(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && isSpaceChar(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}
inline std::string trimSpaceLeft(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && isSpaceChar(s[b])) ++b;
    return std::string(s.substr(b));
}

// Blanks and tabs only (not line ends) cut at both ends.
inline std::string trimBlanks(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

// Only the blank character (' '), cut at both ends: what the host's Trim does
// without its second argument.
inline std::string trimBlankChars(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

// The blanks that pad a char(n) value, cut at the end.
inline std::string trimPadding(std::string s) {
    s.resize(paddingTrimmed(s).size());
    return s;
}

}  // namespace host::text
