// Values of the window host: every script variable, grid cell and SQL
// parameter is a Value. Each type has its own null.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

// Exact decimal: a 128-bit mantissa and a decimal scale (digits after the
// point, 0..kMaxScale). Arithmetic keeps at least 18 significant digits;
// quotients are carried to 18 significant digits (capped at kMaxScale).
// A result beyond the 128-bit range throws std::overflow_error (the Value
// operators answer null instead).
class Decimal {
public:
    static constexpr int kMaxScale = 18;

    constexpr Decimal() = default;
    Decimal(long long v);  // NOLINT(google-explicit-constructor)
    static Decimal fromMantissa(__int128 mantissa, int scale);
    // Parses "-12.50", "1,000.00" (group separators allowed), "1e3".
    static std::optional<Decimal> parse(std::string_view text);
    // The nearest decimal to a double, through its shortest round-trip
    // text with at most 15 significant digits (0.1+0.2 gives 0.3).
    static Decimal fromDouble(double d);

    __int128 mantissa() const { return m_; }
    int scale() const { return s_; }

    double toDouble() const;
    long long toLong() const;          // truncates toward zero
    std::string toString() const;      // plain, no trailing zeros: "2.5", "-3", "0"
    std::string toString(int places) const;  // fixed places, rounded half away from 0

    Decimal round(int places) const;   // half away from zero; negative places allowed
    Decimal truncate(int places) const;
    Decimal abs() const;
    bool isZero() const { return m_ == 0; }
    int sign() const { return m_ < 0 ? -1 : (m_ > 0 ? 1 : 0); }

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Throws std::domain_error on division by zero.
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    Decimal operator-() const;
    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
    __int128 m_ = 0;
    int s_ = 0;
};

struct Date {
    int year = 1900, month = 1, day = 1;
    bool valid() const;
    friend auto operator<=>(const Date&, const Date&) = default;
};

struct Time {
    int hour = 0, minute = 0, second = 0, micro = 0;
    friend auto operator<=>(const Time&, const Time&) = default;
};

struct DateTime {
    Date date;
    Time time;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

enum class VType {
    Any,       // untyped null only
    String,
    Integer,   // 16-bit
    Long,      // 32-bit (held in 64 bits, wraps like the host on store)
    LongLong,
    Decimal,
    Double,
    Date,
    Time,
    DateTime,
    Boolean,
};

const char* typeName(VType t);

class alignas(64) Value {
public:
    Value() = default;  // null of type Any
    Value(std::string s) : t_(VType::String), v_(std::move(s)) {}  // NOLINT
    Value(const char* s) : t_(VType::String), v_(std::string(s)) {}  // NOLINT
    Value(std::string_view s) : t_(VType::String), v_(std::string(s)) {}  // NOLINT
    Value(int v) : t_(VType::Long), v_(static_cast<long long>(v)) {}  // NOLINT
    Value(long v) : t_(VType::Long), v_(static_cast<long long>(v)) {}  // NOLINT
    Value(long long v) : t_(VType::LongLong), v_(v) {}  // NOLINT
    Value(Decimal d) : t_(VType::Decimal), v_(d) {}  // NOLINT
    Value(double d) : t_(VType::Double), v_(d) {}  // NOLINT
    Value(bool b) : t_(VType::Boolean), v_(b) {}  // NOLINT
    Value(Date d) : t_(VType::Date), v_(d) {}  // NOLINT
    Value(Time t) : t_(VType::Time), v_(t) {}  // NOLINT
    Value(DateTime dt) : t_(VType::DateTime), v_(dt) {}  // NOLINT

    static Value null(VType t = VType::Any) { Value v; v.t_ = t; return v; }
    // Makes this value the text `s` (not a view into this value), keeping
    // the storage of a text it held: a retrieve reads its texts into the
    // values of the rows it replaces.
    void setText(std::string_view s) {
        if (auto* p = std::get_if<std::string>(&v_)) {
            p->clear();
            p->append(s.data(), s.size());
        } else {
            v_.emplace<std::string>(s);
        }
        t_ = VType::String;
    }
    static Value integer(int v) { Value r(static_cast<long long>(static_cast<int16_t>(v))); r.t_ = VType::Integer; return r; }

    VType type() const { return t_; }
    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isNumeric() const;  // Integer, Long, LongLong, Decimal, Double
    bool isText() const { return t_ == VType::String; }
    // The text held by a string value, without a copy; nullptr for null
    // and for other types.
    const std::string* textPtr() const { return std::get_if<std::string>(&v_); }
    // The same for a decimal value.
    const Decimal* decimalPtr() const { return t_ == VType::Decimal ? std::get_if<Decimal>(&v_) : nullptr; }

    // Conversions. A null converts to the type's zero ("" / 0 / false /
    // 1900-01-01); call isNull() first where null matters.
    std::string str() const;        // text of any value, "" for null
    Decimal dec() const;            // numbers; text through Dec() rules (bad text: 0)
    double dbl() const;
    long long lng() const;
    bool boolean() const;
    Date date() const;
    Time time() const;
    DateTime datetime() const;

    // This value converted to another type (null stays null, of that type).
    Value as(VType t) const;

    // Exact equality of type and content (for tests and containers);
    // not the script's comparison.
    bool same(const Value& o) const { return t_ == o.t_ && v_ == o.v_; }

    // Three-way comparison by the host's rules: numbers by value, text in
    // the GBK code-page order, dates and times chronologically. Empty
    // optional when either side is null or the types cannot be compared.
    friend std::optional<std::strong_ordering> compare(const Value& a, const Value& b);

    // Script-level operators: arithmetic with null gives null; + on two
    // texts concatenates. Decimal op decimal stays decimal; with a double
    // the result is double.
    friend Value operator+(const Value& a, const Value& b);
    friend Value operator-(const Value& a, const Value& b);
    friend Value operator*(const Value& a, const Value& b);
    friend Value operator/(const Value& a, const Value& b);  // null on division by zero
    Value operator-() const;

    // Script comparisons: false when either side is null.
    friend bool operator==(const Value& a, const Value& b);
    friend bool operator<(const Value& a, const Value& b);
    friend bool operator>(const Value& a, const Value& b);
    friend bool operator<=(const Value& a, const Value& b);
    friend bool operator>=(const Value& a, const Value& b);
    // Also false when either side is null (neither = nor <> is true).
    friend bool operator!=(const Value& a, const Value& b);

private:
    VType t_ = VType::Any;
    std::variant<std::monostate, std::string, long long, Decimal, double, bool, Date, Time, DateTime> v_;
};

using Values = std::vector<Value>;

// Text ordering of the GBK code page (common Chinese characters in
// pinyin-like order), on UTF-8 input. Returns <0, 0, >0.
int compareText(std::string_view a, std::string_view b);

// GBK <-> UTF-8 at the program's edges (files the operator reads or writes).
// Characters that cannot be converted become '?'.
std::string utf8ToGbk(std::string_view utf8);
std::string gbkToUtf8(std::string_view gbk);
// Length in bytes of the GBK form (a Chinese character counts 2).
std::size_t gbkLength(std::string_view utf8);

}  // namespace host
