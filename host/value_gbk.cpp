// Texts in GBK, the code page of the files the system reads and writes:
// conversion to and from UTF-8, GBK lengths and the code-page order of texts.
#include "host/value.h"
#include "host/text.h"
#include "host/value_text.h"

#include <chrono>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace host {

// ---------------------------------------------------------------------------
// GBK

namespace {

// Decodes one UTF-8 character at s[i]; answers -1 - byte for a malformed
// byte (which is then consumed alone).
long decodeUtf8(std::string_view s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len = 0;
    long cp = 0;
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else { ++i; return -1 - c; }
    if (i + static_cast<std::size_t>(len) > s.size()) { ++i; return -1 - c; }
    for (int k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((d & 0xC0) != 0x80) { ++i; return -1 - c; }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += static_cast<std::size_t>(len);
    return cp;
}

// GBK code of every character of the Basic Multilingual Plane (0 when the
// code page has none), built once through iconv.
const std::vector<std::uint16_t>& gbkTable() {
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> t(0x10000, 0);
        iconv_t cd = iconv_open("GBK", "UTF-32LE");
        if (cd == reinterpret_cast<iconv_t>(-1)) return t;
        for (std::uint32_t cp = 0x80; cp < 0x10000; ++cp) {
            if (cp >= 0xD800 && cp < 0xE000) continue;
            char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF), 0, 0};
            char out[8];
            char* ip = in;
            char* op = out;
            std::size_t il = 4, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && op - out == 2) {
                t[cp] = static_cast<std::uint16_t>((static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]));
            }
        }
        iconv_close(cd);
        return t;
    }();
    return table;
}

// Sort key of one character, ordered as the GBK bytes compare: an ASCII
// byte b as b * 256 (below every two-byte code, whose lead byte is at least
// 0x81), a GBK character as its two-byte code. Characters outside the code
// page sort after all of them by code point, malformed bytes last.
std::uint32_t sortKey(long cp) {
    if (cp < 0) return 0xFF000000u + static_cast<std::uint32_t>(-1 - cp);  // malformed byte
    if (cp < 0x80) return static_cast<std::uint32_t>(cp) << 8;
    if (cp < 0x10000) {
        std::uint16_t g = gbkTable()[static_cast<std::size_t>(cp)];
        if (g) return g;
    }
    return 0x01000000u + static_cast<std::uint32_t>(cp);
}

// Runs iconv over a whole text, putting '?' for what cannot be converted.
std::string convert(const char* to, const char* from, std::string_view text, bool fromUtf8) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    std::string out;
    out.reserve(text.size() * 2 + 4);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char buf[4096];
    while (inLeft > 0) {
        char* op = buf;
        std::size_t outLeft = sizeof buf;
        std::size_t r = iconv(cd, &in, &inLeft, &op, &outLeft);
        out.append(buf, static_cast<std::size_t>(op - buf));
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: skip one character of the input, write '?'.
            std::size_t skip = 1;
            if (fromUtf8) {
                std::size_t i = 0;
                decodeUtf8(std::string_view(in, inLeft), i);
                skip = i ? i : 1;
            } else {
                unsigned char c = static_cast<unsigned char>(*in);
                if (c >= 0x81 && c <= 0xFE && inLeft >= 2) {
                    unsigned char d = static_cast<unsigned char>(in[1]);
                    if ((d >= 0x40 && d <= 0x7E) || (d >= 0x80 && d <= 0xFE)) skip = 2;
                }
            }
            skip = std::min(skip, inLeft);
            in += skip;
            inLeft -= skip;
            out.push_back('?');
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* op = buf;
    std::size_t outLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &op, &outLeft);
    out.append(buf, static_cast<std::size_t>(op - buf));
    iconv_close(cd);
    return out;
}

}  // namespace

int compareText(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    for (;;) {
        // Equal bytes are equal characters: skip to the first difference,
        // then back to the start of the character that holds it (never
        // before where this round began).
        const std::size_t from = i;
        auto [pa, pb] = std::mismatch(a.begin() + static_cast<std::ptrdiff_t>(i), a.end(),
                                      b.begin() + static_cast<std::ptrdiff_t>(i), b.end());
        i = static_cast<std::size_t>(pa - a.begin());
        if (i == a.size()) return i == b.size() ? 0 : -1;
        if (i == b.size()) return 1;
        std::size_t start = i;
        for (std::size_t k = 1; k <= 3 && i >= from + k; ++k) {
            unsigned char c = static_cast<unsigned char>(a[i - k]);
            if ((c & 0xC0) == 0x80) continue;
            std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (len > k) start = i - k;  // that lead byte's sequence reaches i
            break;
        }
        i = start;
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca < 0x80 && cb < 0x80) return ca < cb ? -1 : 1;
        std::size_t ia = i, ib = i;
        std::uint32_t ka = sortKey(decodeUtf8(a, ia));
        std::uint32_t kb = sortKey(decodeUtf8(b, ib));
        if (ka != kb) return ka < kb ? -1 : 1;
        i = ia;  // the same malformed lead byte in both: go on after it
    }
}

std::string utf8ToGbk(std::string_view utf8) { return convert("GBK", "UTF-8", utf8, true); }
std::string gbkToUtf8(std::string_view gbk) { return convert("UTF-8", "GBK", gbk, false); }

std::size_t gbkLength(std::string_view utf8) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        long cp = decodeUtf8(utf8, i);
        if (cp >= 0x80 && cp < 0x10000 && gbkTable()[static_cast<std::size_t>(cp)]) n += 2;
        else n += 1;  // ASCII, or the '?' that stands for it in GBK
    }
    return n;
}

}  // namespace host
