// The exact decimal of the window host: its arithmetic (with 256-bit
// intermediates where 128 bits do not hold a result), rounding and text.
#include "host/value.h"
#include "host/text.h"
#include "host/value_text.h"

#include <chrono>
#include <iconv.h>

#include <algorithm>
#include <cassert>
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

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr i128 kI128Max = static_cast<i128>(~u128(0) >> 1);

// ---------------------------------------------------------------------------
// 256-bit unsigned arithmetic, for the intermediate results of decimal
// operations that do not fit 128 bits (wide products, scaled dividends).
struct U256 {
    std::array<std::uint64_t, 4> w{};  // little endian limbs

    static U256 from(u128 v) {
        U256 r;
        r.w[0] = static_cast<std::uint64_t>(v);
        r.w[1] = static_cast<std::uint64_t>(v >> 64);
        return r;
    }
    bool isZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
    bool fits128() const { return w[2] == 0 && w[3] == 0; }
    u128 low128() const { return (static_cast<u128>(w[1]) << 64) | w[0]; }
    int bitLength() const {
        for (int i = 3; i >= 0; --i)
            if (w[i]) return i * 64 + (64 - __builtin_clzll(w[i]));
        return 0;
    }
    bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1U; }
    void setBit(int i) { w[i / 64] |= (std::uint64_t(1) << (i % 64)); }
    void shl1() {
        for (int i = 3; i > 0; --i) w[i] = (w[i] << 1) | (w[i - 1] >> 63);
        w[0] <<= 1;
    }
};

int cmp(const U256& a, const U256& b) {
    for (int i = 3; i >= 0; --i) {
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    }
    return 0;
}

U256 add(const U256& a, const U256& b) {
    U256 r;
    u128 carry = 0;
    for (int i = 0; i < 4; ++i) {
        u128 s = static_cast<u128>(a.w[i]) + b.w[i] + carry;
        r.w[i] = static_cast<std::uint64_t>(s);
        carry = s >> 64;
    }
    return r;
}

U256 sub(const U256& a, const U256& b) {  // a >= b
    U256 r;
    std::uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
        u128 d = static_cast<u128>(a.w[i]) - b.w[i] - borrow;
        r.w[i] = static_cast<std::uint64_t>(d);
        borrow = (d >> 64) ? 1 : 0;
    }
    return r;
}

// Multiplies; sets overflow when the result needs more than 256 bits.
U256 mul(const U256& a, const U256& b, bool& overflow) {
    std::array<std::uint64_t, 8> t{};
    for (int i = 0; i < 4; ++i) {
        if (!a.w[i]) continue;
        u128 carry = 0;
        for (int j = 0; j < 4; ++j) {
            u128 p = static_cast<u128>(a.w[i]) * b.w[j] + t[i + j] + carry;
            t[i + j] = static_cast<std::uint64_t>(p);
            carry = p >> 64;
        }
        for (int k = i + 4; carry && k < 8; ++k) {
            u128 s = static_cast<u128>(t[k]) + carry;
            t[k] = static_cast<std::uint64_t>(s);
            carry = s >> 64;
        }
    }
    if (t[4] | t[5] | t[6] | t[7]) overflow = true;
    U256 r;
    for (int i = 0; i < 4; ++i) r.w[i] = t[i];
    return r;
}

// Long division by shift and subtract; d must not be zero.
void divmod(const U256& n, const U256& d, U256& q, U256& r) {
    q = U256{};
    r = U256{};
    for (int i = n.bitLength() - 1; i >= 0; --i) {
        r.shl1();
        if (n.bit(i)) r.w[0] |= 1U;
        if (cmp(r, d) >= 0) {
            r = sub(r, d);
            q.setBit(i);
        }
    }
}

const U256& pow10w(int k) {  // 0 <= k <= 76
    static const std::array<U256, 77> table = [] {
        std::array<U256, 77> t{};
        t[0] = U256::from(1);
        bool ov = false;
        for (int i = 1; i < 77; ++i) t[i] = mul(t[i - 1], U256::from(10), ov);
        return t;
    }();
    return table[static_cast<std::size_t>(k)];
}

i128 pow10i(int k) {  // 0 <= k <= 38
    static const std::array<i128, 39> table = [] {
        std::array<i128, 39> t{};
        t[0] = 1;
        for (int i = 1; i < 39; ++i) t[i] = t[i - 1] * 10;
        return t;
    }();
    return table[static_cast<std::size_t>(k)];
}

u128 magnitude(i128 v) { return v < 0 ? u128(0) - static_cast<u128>(v) : static_cast<u128>(v); }

int digitCount(u128 v) {
    int n = 1;
    while (n < 39 && v >= static_cast<u128>(pow10i(n))) ++n;
    return n;
}

int digitCount(const U256& v) {
    if (v.fits128()) return digitCount(v.low128());
    int n = 38;
    while (n < 77 && cmp(v, pow10w(n)) >= 0) ++n;
    return n;
}

// Divides a magnitude by 10^k, rounding half away from zero.
U256 divRound(const U256& v, int k) {
    if (k <= 0) return v;
    if (k > 76) return U256{};
    U256 q, r;
    divmod(v, pow10w(k), q, r);
    U256 twice = add(r, r);
    if (cmp(twice, pow10w(k)) >= 0) q = add(q, U256::from(1));
    return q;
}

// Brings a signed wide magnitude at a scale into a Decimal: reduces the
// scale (rounding) until it is at most kMaxScale and the mantissa fits.
Decimal fit(bool negative, U256 mag, int scale) {
    if (scale > Decimal::kMaxScale) {
        mag = divRound(mag, scale - Decimal::kMaxScale);
        scale = Decimal::kMaxScale;
    }
    while (!(mag.fits128() && mag.low128() <= static_cast<u128>(kI128Max))) {
        if (scale == 0) throw std::overflow_error("decimal overflow");
        mag = divRound(mag, 1);
        --scale;
    }
    i128 m = static_cast<i128>(mag.low128());
    return Decimal::fromMantissa(negative ? -m : m, scale);
}

// Value of a mantissa at a wider scale: mag * 10^k.
U256 scaleUp(u128 mag, int k, bool& overflow) {
    if (k <= 0) return U256::from(mag);
    if (k > 76) {
        overflow = mag != 0;
        return U256{};
    }
    return mul(U256::from(mag), pow10w(k), overflow);
}

i128 roundDiv(i128 m, int k) {  // m / 10^k, half away from zero, k in 1..38
    i128 p = pow10i(k);
    i128 q = m / p;
    i128 r = m % p;
    if (r < 0) r = -r;
    if (r >= p - r) q += (m < 0 ? -1 : 1);
    return q;
}

std::string u128ToString(u128 v) {
    if (v == 0) return "0";
    char buf[48];
    int n = 0;
    while (v) {
        buf[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    }
    std::string s;
    s.reserve(static_cast<std::size_t>(n));
    while (n) s.push_back(buf[--n]);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Decimal

Decimal::Decimal(long long v) : m_(v), s_(0) {}

Decimal Decimal::fromMantissa(__int128 mantissa, int scale) {
    Decimal d;
    if (scale < 0) {
        // Negative scale means the mantissa counts tens, hundreds, ...
        bool ov = false;
        U256 w = scaleUp(magnitude(mantissa), -scale, ov);
        if (ov) throw std::overflow_error("decimal overflow");
        return fit(mantissa < 0, w, 0);
    }
    if (scale > kMaxScale) {
        d.m_ = roundDiv(mantissa, std::min(scale - kMaxScale, 38));
        if (scale - kMaxScale > 38) d.m_ = 0;
        d.s_ = kMaxScale;
        return d;
    }
    d.m_ = mantissa;
    d.s_ = scale;
    assert(d.s_ >= 0 && d.s_ <= kMaxScale);
    return d;
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    text = host::text::spaceTrimmed(text);
    std::size_t i = 0, n = text.size();
    if (n == 0) return std::nullopt;
    {
        // The form a database sends ("-12.5000"): a sign, at most 18 digits
        // and a point, read straight into the mantissa. Anything else
        // (groups, exponents, more digits) takes the full reading below,
        // which gives the same value for this form.
        std::size_t k = text[0] == '-' ? 1 : 0;
        long long m = 0;
        int nd = 0, frac = -1;
        for (; k < n; ++k) {
            const char c = text[k];
            if (c >= '0' && c <= '9') {
                m = m * 10 + (c - '0');
                if (++nd > 18) break;
                if (frac >= 0) ++frac;
            } else if (c == '.' && frac < 0) {
                frac = 0;
            } else {
                break;
            }
        }
        if (k == n && nd > 0 && frac <= kMaxScale) return fromMantissa(text[0] == '-' ? -m : m, frac < 0 ? 0 : frac);
    }
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
        while (i < n && host::text::isSpaceChar(text[i])) ++i;  // "- 5" is accepted like "-5"
    }
    std::string digits;  // significant digits, leading zeros dropped
    int fraction = 0;
    bool anyDigit = false, point = false;
    // Group separators: "1,000.00" is a thousand, but "1,5", "1,2,3" and
    // "3,24" are not numbers. The first group has one to three digits,
    // every later group exactly three, and none stands after the point.
    int groupDigits = 0;   // digits of the integer part since the last comma
    bool grouped = false;  // a comma was seen
    for (; i < n; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (!(digits.empty() && c == '0')) digits.push_back(c);
            if (point) ++fraction;
            else ++groupDigits;
        } else if (c == ',' && !point) {
            if (groupDigits == 0 || (grouped ? groupDigits != 3 : groupDigits > 3)) return std::nullopt;
            grouped = true;
            groupDigits = 0;
        } else if (c == '.' && !point) {
            if (grouped && groupDigits != 3) return std::nullopt;
            grouped = false;
            point = true;
        } else {
            break;
        }
    }
    if (grouped && groupDigits != 3) return std::nullopt;
    if (!anyDigit) return std::nullopt;
    long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNeg = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNeg = text[i] == '-';
            ++i;
        }
        if (i >= n) return std::nullopt;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
        }
        if (expNeg) exponent = -exponent;
    }
    if (i != n) return std::nullopt;

    long scale = fraction - exponent;
    if (digits.empty()) return Decimal::fromMantissa(0, static_cast<int>(std::clamp(scale, 0L, long(kMaxScale))));
    if (scale > kMaxScale) {
        long drop = scale - kMaxScale;
        long keep = static_cast<long>(digits.size()) - drop;
        bool roundUp = false;
        if (keep >= 0 && keep < static_cast<long>(digits.size())) roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
        if (keep <= 0) {
            return Decimal::fromMantissa(roundUp ? (negative ? -1 : 1) : 0, kMaxScale);
        }
        digits.resize(static_cast<std::size_t>(keep));
        scale = kMaxScale;
        if (roundUp) {
            int k = static_cast<int>(digits.size()) - 1;
            while (k >= 0 && digits[static_cast<std::size_t>(k)] == '9') digits[static_cast<std::size_t>(k--)] = '0';
            if (k < 0) digits.insert(digits.begin(), '1');
            else ++digits[static_cast<std::size_t>(k)];
        }
    }
    if (digits.size() > 39) return std::nullopt;
    U256 mag;
    bool ov = false;
    if (digits.size() <= 38) {
        u128 v = 0;
        for (char c : digits) v = v * 10 + static_cast<unsigned>(c - '0');
        mag = U256::from(v);
    } else {
        for (char c : digits) {
            mag = mul(mag, U256::from(10), ov);
            mag = add(mag, U256::from(static_cast<u128>(c - '0')));
        }
    }
    if (scale < 0) {
        if (-scale > 40) return std::nullopt;
        mag = mul(mag, pow10w(static_cast<int>(-scale)), ov);
        scale = 0;
    }
    if (ov || !mag.fits128() || mag.low128() > static_cast<u128>(kI128Max)) return std::nullopt;
    i128 m = static_cast<i128>(mag.low128());
    return Decimal::fromMantissa(negative ? -m : m, static_cast<int>(scale));
}

Decimal Decimal::fromDouble(double d) {
    if (!std::isfinite(d)) return Decimal();
    if (d == 0) return Decimal();
    // Fast path for the usual magnitudes: scale by a power of ten so that
    // 15 significant digits land left of the point and round to an integer.
    // 10^s is exact up to 10^22 and the product is below 2^50, so it is
    // within 1/16 of the exact value: rounding agrees with the exact
    // decimal rounding except near a half, which takes the slow path.
    static constexpr double p10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double a = std::fabs(d);
    if (a >= 1e-8 && a < 1e15) {
        std::uint64_t bits;
        std::memcpy(&bits, &a, sizeof bits);
        const int e2 = static_cast<int>(bits >> 52) - 1023;  // a is in [2^e2, 2^(e2+1)); normal here
        // floor(log10(a)), or one less; corrected below.
        int s = 14 - ((e2 * 78913) >> 18);
        double p = 0;
        bool found = false;
        for (int tries = 0; tries < 3 && s >= 0 && s <= 22; ++tries) {
            p = a * p10[s];
            if (p >= 1e15) --s;
            else if (p < 1e14) ++s;
            else {
                found = true;
                break;
            }
        }
        if (found) {
            const auto whole = static_cast<long long>(p);
            const double f = p - static_cast<double>(whole);
            if (f < 0.4375 || f > 0.5625) {
                long long q = f > 0.5 ? whole + 1 : whole;
                // The shortest text drops trailing zeros of the fraction.
                static constexpr int steps[] = {8, 4, 2, 1};
                static constexpr long long div[] = {100000000LL, 10000LL, 100LL, 10LL};
                for (int k = 0; k < 4; ++k)
                    while (s >= steps[k] && q % div[k] == 0) {
                        q /= div[k];
                        s -= steps[k];
                    }
                if (s <= kMaxScale) return fromMantissa(d < 0 ? -q : q, s);
            }
        }
    }
    // The same digits as printf's "%.15g", then read back as text.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    auto r = res.ec == std::errc() ? parse(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)))
                                   : std::optional<Decimal>();
    if (!r) throw std::overflow_error("decimal overflow");
    return *r;
}

double Decimal::toDouble() const {
    // Through the text form, so 0.3 gives the double nearest to 0.3.
    std::string s = toString();
    return std::strtod(s.c_str(), nullptr);
}

long long Decimal::toLong() const {
    i128 q = m_ / pow10i(s_);
    if (q > std::numeric_limits<long long>::max()) return std::numeric_limits<long long>::max();
    if (q < std::numeric_limits<long long>::min()) return std::numeric_limits<long long>::min();
    return static_cast<long long>(q);
}

std::string Decimal::toString() const {
    i128 m = m_;
    int s = s_;
    while (s > 0 && m % 10 == 0) {
        m /= 10;
        --s;
    }
    return fromMantissa(m, s).toString(s);
}

std::string Decimal::toString(int places) const {
    if (places < 0) places = 0;
    Decimal r = round(places);
    std::string digits = u128ToString(magnitude(r.m_));
    int s = r.s_;
    if (s > 0) {
        if (static_cast<int>(digits.size()) <= s) digits.insert(0, static_cast<std::size_t>(s - static_cast<int>(digits.size()) + 1), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(s), ".");
    }
    if (places > s) {
        if (s == 0) digits.push_back('.');
        digits.append(static_cast<std::size_t>(places - s), '0');
    }
    if (r.m_ < 0) digits.insert(0, "-");
    return digits;
}

Decimal Decimal::round(int places) const {
    if (places >= s_) return *this;
    int drop = s_ - places;
    if (drop > 38) return fromMantissa(0, std::max(places, 0));
    i128 q = roundDiv(m_, drop);
    if (places < 0) return fromMantissa(q, places);  // scales back up to units
    Decimal r = fromMantissa(q, places);
    assert(r.s_ == places);  // rounded to the places asked for, never more
    return r;
}

Decimal Decimal::truncate(int places) const {
    if (places >= s_) return *this;
    int drop = s_ - places;
    if (drop > 38) return fromMantissa(0, std::max(places, 0));
    i128 q = m_ / pow10i(drop);
    return fromMantissa(q, places);
}

Decimal Decimal::abs() const { return m_ < 0 ? -*this : *this; }

Decimal Decimal::operator-() const {
    Decimal r;
    r.m_ = -m_;
    r.s_ = s_;
    return r;
}

namespace {

// a + sign * b, aligned to the larger scale.
Decimal addSigned(const Decimal& a, const Decimal& b, bool negateB) {
    i128 bm = negateB ? -b.mantissa() : b.mantissa();
    int s = std::max(a.scale(), b.scale());
    i128 am = a.mantissa();
    // Fast path: both mantissas scaled up and added within 128 bits.
    i128 ax, bx, sum;
    if (!__builtin_mul_overflow(am, pow10i(s - a.scale()), &ax) &&
        !__builtin_mul_overflow(bm, pow10i(s - b.scale()), &bx) && !__builtin_add_overflow(ax, bx, &sum)) {
        return Decimal::fromMantissa(sum, s);
    }
    bool ov = false;
    U256 wa = scaleUp(magnitude(am), s - a.scale(), ov);
    U256 wb = scaleUp(magnitude(bm), s - b.scale(), ov);
    bool na = am < 0, nb = bm < 0;
    if (na == nb) return fit(na, add(wa, wb), s);
    int c = cmp(wa, wb);
    if (c == 0) return Decimal::fromMantissa(0, s);
    return c > 0 ? fit(na, sub(wa, wb), s) : fit(nb, sub(wb, wa), s);
}

}  // namespace

Decimal operator+(const Decimal& a, const Decimal& b) { return addSigned(a, b, false); }
Decimal operator-(const Decimal& a, const Decimal& b) { return addSigned(a, b, true); }

Decimal operator*(const Decimal& a, const Decimal& b) {
    int s = a.s_ + b.s_;
    i128 p;
    if (!__builtin_mul_overflow(a.m_, b.m_, &p)) {
        if (s <= Decimal::kMaxScale) return Decimal::fromMantissa(p, s);
        return Decimal::fromMantissa(roundDiv(p, s - Decimal::kMaxScale), Decimal::kMaxScale);
    }
    bool ov = false;
    U256 w = mul(U256::from(magnitude(a.m_)), U256::from(magnitude(b.m_)), ov);
    return fit((a.m_ < 0) != (b.m_ < 0), w, s);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
    if (b.m_ == 0) throw std::domain_error("division by zero");
    if (a.m_ == 0) return Decimal();
    const bool negative = (a.m_ < 0) != (b.m_ < 0);
    const u128 am = magnitude(a.m_), bm = magnitude(b.m_);
    // |a/b| lies in [10^(e-1), 10^(e+1)) with e as below; a result scale of
    // 18 - e gives 18 or 19 significant digits, the second case is redone.
    const int e = (digitCount(am) - a.s_) - (digitCount(bm) - b.s_);
    // q = floor(am * 10^(t - a.s + b.s) / bm)
    auto quotient = [&](int t, U256& q) {
        int k = t - a.s_ + b.s_;
        bool ov = false;
        U256 num = U256::from(am), den = U256::from(bm);
        if (k >= 0) num = mul(num, pow10w(k), ov);
        else den = mul(den, pow10w(-k), ov);
        if (num.fits128() && den.fits128()) {
            q = U256::from(num.low128() / den.low128());
            return;
        }
        U256 r;
        divmod(num, den, q, r);
    };
    int t = std::clamp(18 - e, 0, Decimal::kMaxScale);
    // One digit more than wanted, truncated; then rounded by the dropped
    // digits (a truncated remainder only adds to them, so "at least half"
    // of the dropped digits is exactly the half-away-from-zero rule).
    U256 q;
    quotient(t + 1, q);
    int drop = 1;
    if (t > 0 && digitCount(q) - 1 > 18) {
        --t;
        drop = 2;
    }
    {
        U256 qq, rr;
        if (q.fits128()) {
            u128 v = q.low128(), p = drop == 1 ? 10 : 100;
            qq = U256::from(v / p);
            rr = U256::from(v % p);
        } else {
            divmod(q, pow10w(drop), qq, rr);
        }
        q = qq;
        if (rr.low128() >= (drop == 1 ? 5u : 50u)) q = add(q, U256::from(1));
    }
    // Drop trailing zeros so later products keep their precision.
    if (q.fits128() && q.low128() <= std::numeric_limits<std::uint64_t>::max()) {
        std::uint64_t v = static_cast<std::uint64_t>(q.low128());
        while (t > 0 && v != 0 && v % 10 == 0) {
            v /= 10;
            --t;
        }
        q = U256::from(v);
    } else {
        while (t > 0 && q.fits128() && q.low128() % 10 == 0 && !q.isZero()) {
            q = U256::from(q.low128() / 10);
            --t;
        }
    }
    if (q.isZero()) t = 0;
    return fit(negative, q, t);
}

bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == std::strong_ordering::equal; }

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    if (a.s_ == b.s_) return a.m_ <=> b.m_;
    if (a.sign() != b.sign()) return a.sign() <=> b.sign();
    // Brought to the larger scale while the mantissa fits (always for the
    // amounts and quantities of the system); else by the difference.
    {
        const bool aSmaller = a.s_ < b.s_;
        __int128 m = aSmaller ? a.m_ : b.m_;
        const __int128 limit = static_cast<__int128>(1) << 100;
        bool fits = true;
        for (int k = std::min(a.s_, b.s_); k < std::max(a.s_, b.s_) && fits; ++k) {
            fits = m < limit && m > -limit;
            m *= 10;
        }
        if (fits) return aSmaller ? m <=> b.m_ : a.m_ <=> m;
    }
    Decimal d = a - b;
    return d.sign() <=> 0;
}

}  // namespace host
