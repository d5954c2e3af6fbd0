// Values of the window host: conversions between the value types and the
// script operators. The decimal, dates and times, and the GBK text helpers
// have files of their own (value_decimal.cpp, value_datetime.cpp,
// value_gbk.cpp).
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
// Value

const char* typeName(VType t) {
    switch (t) {
        case VType::Any: return "any";
        case VType::String: return "string";
        case VType::Integer: return "integer";
        case VType::Long: return "long";
        case VType::LongLong: return "longlong";
        case VType::Decimal: return "decimal";
        case VType::Double: return "double";
        case VType::Date: return "date";
        case VType::Time: return "time";
        case VType::DateTime: return "datetime";
        case VType::Boolean: return "boolean";
    }
    // Reached only for a number outside the enum. The switch has no default, so a compiler can
    // warn when a new type lacks its name.
    return "?";
}

// Goes by the type tag, not the content, so a null Long is numeric too. A boolean is not, although
// dec() and dbl() read it as 1 or 0.
bool Value::isNumeric() const {
    return t_ == VType::Integer || t_ == VType::Long || t_ == VType::LongLong || t_ == VType::Decimal || t_ == VType::Double;
}

std::string Value::str() const {
    if (isNull()) return {};
    // The case numbers here and in the conversions below are positions in the variant v_: 1 text,
    // 2 long long, 3 Decimal, 4 double, 5 bool, 6 Date, 7 Time, 8 DateTime, with 0 for null.
    // Reordering the variant's alternatives would silently redirect them. Integer, Long and
    // LongLong share position 2; only t_ tells them apart.
    switch (v_.index()) {
        case 1: return std::get<std::string>(v_);
        case 2: return std::to_string(std::get<long long>(v_));
        case 3: return std::get<Decimal>(v_).toString();
        case 4: return detail::doubleText(std::get<double>(v_));
        case 5: return std::get<bool>(v_) ? "true" : "false";
        case 6: return detail::dateText(std::get<Date>(v_));
        case 7: return detail::timeText(std::get<Time>(v_));
        case 8: {
            const auto& dt = std::get<DateTime>(v_);
            return detail::dateText(dt.date) + " " + detail::timeText(dt.time);
        }
    }
    return {};
}

// A null, a date or a time matches no case and gives 0, the same answer as text that does not
// parse.
Decimal Value::dec() const {
    switch (v_.index()) {
        case 1: return Decimal::parse(std::get<std::string>(v_)).value_or(Decimal());
        case 2: return Decimal(std::get<long long>(v_));
        case 3: return std::get<Decimal>(v_);
        case 4:
            try {
                return Decimal::fromDouble(std::get<double>(v_));
            } catch (const std::overflow_error&) {
                // A double beyond the decimal's range reads as 0, so this conversion does not pass
                // the overflow on to its caller.
                return Decimal();
            }
        case 5: return Decimal(std::get<bool>(v_) ? 1 : 0);
    }
    return Decimal();
}

double Value::dbl() const {
    switch (v_.index()) {
        case 1: {
            // Text takes the decimal's parsing rules, so "1,000.00" gives 1000 here just as in
            // dec().
            auto d = Decimal::parse(std::get<std::string>(v_));
            if (d) return d->toDouble();
            return 0.0;
        }
        case 2: return static_cast<double>(std::get<long long>(v_));
        case 3: return std::get<Decimal>(v_).toDouble();
        case 4: return std::get<double>(v_);
        case 5: return std::get<bool>(v_) ? 1.0 : 0.0;
    }
    return 0.0;
}

long long Value::lng() const {
    switch (v_.index()) {
        case 1: return dec().toLong();
        case 2: return std::get<long long>(v_);
        case 3: return std::get<Decimal>(v_).toLong();
        case 4: {
            double d = std::trunc(std::get<double>(v_));
            // Only NaN differs from itself. It has to be caught before the cast below, which is
            // undefined for it.
            if (!(d == d)) return 0;
            // The limit lies just under 2^63 (about 9.223e18), so the cast is reached only by
            // values that fit. Larger ones, infinity included, stop at the ends of the 64-bit
            // range.
            if (d >= 9.2e18) return std::numeric_limits<long long>::max();
            if (d <= -9.2e18) return std::numeric_limits<long long>::min();
            return static_cast<long long>(d);
        }
        case 5: return std::get<bool>(v_) ? 1 : 0;
    }
    return 0;
}

bool Value::boolean() const {
    switch (v_.index()) {
        case 1: {
            std::string_view s = host::text::spaceTrimmed(std::get<std::string>(v_));
            // Setting bit 0x20 turns an ASCII capital into its small letter, so "TRUE" and "True"
            // match as well. Other text is true only when it parses as a nonzero number: "2" is
            // true, "0" and unparsable text are false.
            if (s.size() == 4 && (s[0] == 't' || s[0] == 'T') && (s[1] | 0x20) == 'r' && (s[2] | 0x20) == 'u' && (s[3] | 0x20) == 'e') return true;
            auto d = Decimal::parse(s);
            return d && !d->isZero();
        }
        case 2: return std::get<long long>(v_) != 0;
        case 3: return !std::get<Decimal>(v_).isZero();
        case 4: return std::get<double>(v_) != 0.0;
        case 5: return std::get<bool>(v_);
    }
    return false;
}

// A time carries no date and gives the default 1900-01-01, as do nulls, numbers and text that does
// not parse.
Date Value::date() const {
    switch (v_.index()) {
        case 1: return detail::parseDate(std::get<std::string>(v_)).value_or(Date{});
        case 6: return std::get<Date>(v_);
        case 8: return std::get<DateTime>(v_).date;
    }
    return Date{};
}

Time Value::time() const {
    switch (v_.index()) {
        case 1: return detail::parseTime(std::get<std::string>(v_)).value_or(Time{});
        case 7: return std::get<Time>(v_);
        case 8: return std::get<DateTime>(v_).time;
    }
    return Time{};
}

DateTime Value::datetime() const {
    switch (v_.index()) {
        case 1: return detail::parseDateTime(std::get<std::string>(v_)).value_or(DateTime{});
        // The missing half takes its default: a date becomes midnight of that day, and on the next
        // line a time lands on 1900-01-01.
        case 6: return DateTime{std::get<Date>(v_), Time{}};
        case 7: return DateTime{Date{}, std::get<Time>(v_)};
        case 8: return std::get<DateTime>(v_);
    }
    return DateTime{};
}

Value Value::as(VType t) const {
    // The null test comes first, since the conversions below would turn a null into an ordinary
    // zero or empty text.
    if (isNull()) return null(t);
    if (t == t_ || t == VType::Any) return *this;
    switch (t) {
        case VType::Any: return *this;
        case VType::String: return Value(str());
        // Keeps the low 16 bits: 40000 becomes -25536.
        case VType::Integer: return integer(static_cast<int>(static_cast<int16_t>(lng())));
        case VType::Long: {
            // Keeps the low 32 bits, so 3000000000 becomes -1294967296. The long long constructor
            // tags its result LongLong, hence the type is set by hand afterwards.
            Value r(static_cast<long long>(static_cast<int32_t>(static_cast<std::uint32_t>(lng()))));
            r.t_ = VType::Long;
            return r;
        }
        case VType::LongLong: return Value(lng());
        case VType::Decimal: return Value(dec());
        case VType::Double: return Value(dbl());
        case VType::Date: return Value(date());
        case VType::Time: return Value(time());
        case VType::DateTime: return Value(datetime());
        case VType::Boolean: return Value(boolean());
    }
    return *this;
}

namespace {

// The arithmetic family of a value. Dbl outranks Dec, which outranks Int, when two are mixed; None
// marks types that do not calculate.
enum class NumKind { None, Int, Dec, Dbl };

// Reads the type alone, so a typed null still has its family and arithType() can choose the type
// of a null result.
NumKind kindOf(const Value& v) {
    switch (v.type()) {
        case VType::Integer:
        case VType::Long:
        case VType::LongLong: return NumKind::Int;
        case VType::Decimal: return NumKind::Dec;
        case VType::Double: return NumKind::Dbl;
        default: return NumKind::None;
    }
}

bool isDateLike(VType t) { return t == VType::Date || t == VType::DateTime; }

// Two Integers give a Long: 16-bit operands do not keep a sum or product at 16 bits.
VType intResultType(const Value& a, const Value& b) {
    return (a.type() == VType::LongLong || b.type() == VType::LongLong) ? VType::LongLong : VType::Long;
}

// The long constructor only sets the tag and does not cut to 32 bits. Where long has 64 bits,
// 2147483647 + 1 stays 2147483648 as a Long until as() wraps it.
Value makeInt(long long v, VType t) {
    return t == VType::LongLong ? Value(v) : Value(static_cast<long>(v));
}

// Result type of an arithmetic between two values (for the null it gives).
VType arithType(const Value& a, const Value& b) {
    NumKind ka = kindOf(a), kb = kindOf(b);
    if (ka == NumKind::Dbl || kb == NumKind::Dbl) return VType::Double;
    if (ka == NumKind::Dec || kb == NumKind::Dec) return VType::Decimal;
    if (ka == NumKind::Int && kb == NumKind::Int) return intResultType(a, b);
    if (a.type() == VType::String && b.type() == VType::String) return VType::String;
    // Without a rule for the pair, the left type wins unless it is the untyped null: Any with Date
    // gives a null Date.
    if (a.type() != VType::Any) return a.type();
    return b.type();
}

enum class Op { Add, Sub, Mul, Div };

// The tests run from special to general: nulls, joined texts, non-numbers, doubles, integers, and
// finally decimals, which also take over what the integer branch leaves.
Value arith(const Value& a, const Value& b, Op op) {
    if (a.isNull() || b.isNull()) return Value::null(arithType(a, b));
    // Must stand before the family test, because text belongs to None and would end as null there.
    // Text with a number is not joined: "5" + 3 gives a null String.
    if (op == Op::Add && a.isText() && b.isText()) return Value(a.str() + b.str());
    NumKind ka = kindOf(a), kb = kindOf(b);
    if (ka == NumKind::None || kb == NumKind::None) return Value::null(arithType(a, b));
    if (ka == NumKind::Dbl || kb == NumKind::Dbl) {
        double x = a.dbl(), y = b.dbl();
        switch (op) {
            case Op::Add: return Value(x + y);
            case Op::Sub: return Value(x - y);
            case Op::Mul: return Value(x * y);
            case Op::Div:
                // Answers null where floating-point division would give infinity or NaN.
                if (y == 0.0) return Value::null(VType::Double);
                return Value(x / y);
        }
    }
    // Integer division is kept out so that it runs in decimals and keeps its fraction: 7 / 2 gives
    // 3.5.
    if (ka == NumKind::Int && kb == NumKind::Int && op != Op::Div) {
        long long x = a.lng(), y = b.lng(), r = 0;
        bool ov = false;
        switch (op) {
            case Op::Add: ov = __builtin_add_overflow(x, y, &r); break;
            case Op::Sub: ov = __builtin_sub_overflow(x, y, &r); break;
            case Op::Mul: ov = __builtin_mul_overflow(x, y, &r); break;
            case Op::Div: break;
        }
        if (!ov) return makeInt(r, intResultType(a, b));
        // Beyond 64 bits the exact decimal carries on.
    }
    try {
        // Integers convert exactly, so 9223372036854775807 + 1 arrives here after its overflow and
        // gives the decimal 9223372036854775808.
        Decimal x = a.dec(), y = b.dec();
        switch (op) {
            case Op::Add: return Value(x + y);
            case Op::Sub: return Value(x - y);
            case Op::Mul: return Value(x * y);
            case Op::Div:
                // Tested beforehand because the decimal division throws domain_error on zero,
                // which the handler below does not catch.
                if (y.isZero()) return Value::null(VType::Decimal);
                return Value(x / y);
        }
    } catch (const std::overflow_error&) {
        return Value::null(VType::Decimal);
    }
    return Value();
}

}  // namespace

Value operator+(const Value& a, const Value& b) { return arith(a, b, Op::Add); }
Value operator-(const Value& a, const Value& b) { return arith(a, b, Op::Sub); }
Value operator*(const Value& a, const Value& b) { return arith(a, b, Op::Mul); }
Value operator/(const Value& a, const Value& b) { return arith(a, b, Op::Div); }

Value Value::operator-() const {
    if (isNull()) return *this;
    switch (t_) {
        // integer() wraps to 16 bits again, so -32768 negated stays -32768.
        case VType::Integer: return integer(static_cast<int>(-lng()));
        case VType::Long:
        case VType::LongLong: {
            long long v = lng();
            // The smallest 64-bit number has no positive counterpart, and negating it would
            // overflow. The decimal can hold it, so the result changes type to Decimal.
            if (v == std::numeric_limits<long long>::min()) return Value(-dec());
            return makeInt(-v, t_);
        }
        case VType::Decimal: return Value(-std::get<Decimal>(v_));
        case VType::Double: return Value(-std::get<double>(v_));
        // Text, dates, times and booleans have no negative and give a null of their own type.
        default: return null(t_);
    }
}

std::optional<std::strong_ordering> compare(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    NumKind ka = kindOf(a), kb = kindOf(b);
    if (ka != NumKind::None && kb != NumKind::None) {
        if (ka == NumKind::Int && kb == NumKind::Int) return a.lng() <=> b.lng();
        // One double brings both sides to double; without one, integer against decimal is compared
        // exactly as decimals below.
        if (ka == NumKind::Dbl || kb == NumKind::Dbl) {
            double x = a.dbl(), y = b.dbl();
            if (x < y) return std::strong_ordering::less;
            if (x > y) return std::strong_ordering::greater;
            if (x == y) return std::strong_ordering::equal;
            return std::nullopt;  // NaN
        }
        return a.dec() <=> b.dec();
    }
    if (a.isText() && b.isText()) {
        // A null String also passes isText() but holds no string, and std::get would throw on it.
        // The null test at the top prevents that.
        int c = compareText(std::get<std::string>(a.v_), std::get<std::string>(b.v_));
        return c < 0 ? std::strong_ordering::less : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }
    if (isDateLike(a.type()) && isDateLike(b.type())) {
        if (a.type() == VType::Date && b.type() == VType::Date) return a.date() <=> b.date();
        // With a DateTime on either side a plain date counts as midnight, so 2024-05-01 is less
        // than 2024-05-01 08:00.
        return a.datetime() <=> b.datetime();
    }
    if (a.type() == VType::Time && b.type() == VType::Time) return a.time() <=> b.time();
    if (a.type() == VType::Boolean && b.type() == VType::Boolean) return a.boolean() <=> b.boolean();
    // Mixed types such as text and number have no order. The operators below all answer false for
    // them, as they do for null.
    return std::nullopt;
}

bool operator==(const Value& a, const Value& b) {
    auto c = compare(a, b);
    return c && *c == std::strong_ordering::equal;
}
// Written out on purpose: without it C++20 would derive a != b as !(a == b), which is true for a
// null.
bool operator!=(const Value& a, const Value& b) {
    auto c = compare(a, b);
    return c && *c != std::strong_ordering::equal;
}
bool operator<(const Value& a, const Value& b) {
    auto c = compare(a, b);
    return c && *c == std::strong_ordering::less;
}
bool operator>(const Value& a, const Value& b) {
    auto c = compare(a, b);
    return c && *c == std::strong_ordering::greater;
}
bool operator<=(const Value& a, const Value& b) {
    auto c = compare(a, b);
    // Not the same as !(a > b), which would be true when there is no order, as with a null or NaN.
    // The test of c must come first, since an empty optional may not be read.
    return c && *c != std::strong_ordering::greater;
}
bool operator>=(const Value& a, const Value& b) {
    auto c = compare(a, b);
    return c && *c != std::strong_ordering::less;
}

}  // namespace host
