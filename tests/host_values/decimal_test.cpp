// Exact decimal: parsing, arithmetic, rounding.
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/value.h"

using host::Decimal;

namespace {

// Runs short texts through Decimal::parse, operates on the values and compares the result's text,
// or its mantissa and scale, with what is expected. The larger tests walk a table, and
// SCOPED_TRACE puts the row's input into a failure message. D is the shortcut from literal to
// value: it throws on text that does not parse, so a mistyped case ends its test instead of being
// computed as some other number. Expected texts come from toString() without an argument, which
// shows no trailing zeros.
Decimal D(const char* s) {
    auto d = Decimal::parse(s);
    if (!d) throw std::invalid_argument(s);
    return *d;
}

}  // namespace

TEST(Decimal, ParsesNumbersAsTheHostReadsThem) {
    struct Case { const char* text; const char* want; };  // want nullptr: not a number
    // A comma must stand between digits: "12,345,678.9" reads, while a leading, trailing or
    // doubled comma refuses the whole text. Blanks are accepted at the ends and after the sign ("-
    // 3" is -3), but not between digits ("1 000").
    const Case cases[] = {
        {"1,000.00", "1000"},
        {" -12.50 ", "-12.5"},
        {"+3", "3"},
        {"- 3", "-3"},
        {"1e3", "1000"},
        {"1.5E-2", "0.015"},
        {".5", "0.5"},
        {"5.", "5"},
        {"12,345,678.9", "12345678.9"},
        {"0.0000000000000000015", "0.000000000000000002"},  // beyond 18 places: rounded
        {"0.0000000000000000004", "0"},
        {"123456789012345678901234567890.5", "123456789012345678901234567890.5"},
        {"", nullptr},
        {"   ", nullptr},
        {"abc", nullptr},
        {"12abc", nullptr},
        {"1..2", nullptr},
        {"1.2.3", nullptr},
        {",100", nullptr},
        {"100,", nullptr},
        {"1,,000", nullptr},
        {"1,000,.5", nullptr},
        {"1e", nullptr},
        {"--1", nullptr},
        {".", nullptr},
        {"-", nullptr},
        {"1 000", nullptr},
        {"1000000000000000000000000000000000000000000", nullptr},  // beyond 128 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = Decimal::parse(c.text);
        if (!c.want) {
            // The streamed d->toString() is evaluated only when the expectation fails, which is
            // when d holds a value, so an empty optional is not read here.
            EXPECT_FALSE(d.has_value()) << d->toString();
        } else {
            // ASSERT leaves the test at once, which keeps the next line from reading an empty
            // optional.
            ASSERT_TRUE(d.has_value());
            EXPECT_EQ(d->toString(), c.want);
        }
    }
}

// Compares mantissa and scale because toString() would hide the kept zeros. The value is mantissa
// / 10^scale, so "12.5000" is 125000 at scale 4 and not 125 at scale 1.
TEST(Decimal, TheDatabasesFormKeepsItsPlaces) {
    // PostgreSQL sends a numeric with its declared places; the value keeps
    // them, as the full reading of any other form does.
    struct Case { const char* text; long long mantissa; int scale; };
    // Zero has no sign but keeps its places ("-0.00" is 0 at scale 2), leading zeros count for
    // nothing, and an exponent is worked into the mantissa: "1e2" is 100 at scale 0. The rows with
    // 18 and 19 digits sit on both sides of the switch between the two readings.
    const Case cases[] = {
        {"12.5000", 125000, 4},
        {"-0.00", 0, 2},
        {"000123", 123, 0},
        {"-7.", -7, 0},
        {"123456789012345678", 123456789012345678LL, 0},          // 18 digits
        {"1234567890123456789", 1234567890123456789LL, 0},        // 19: the full reading
        {"0.123456789012345678", 123456789012345678LL, 18},
        {"-99999999999999.9999", -999999999999999999LL, 4},
        {" 3.10 ", 310, 2},
        {"1e2", 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = Decimal::parse(c.text);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(static_cast<long long>(d->mantissa()), c.mantissa);
        EXPECT_EQ(d->scale(), c.scale);
    }
    EXPECT_EQ(Decimal::parse("0.1234567890123456789")->toString(), "0.123456789012345679");  // 19 places: rounded
}

TEST(Decimal, Arithmetic) {
    struct Case { const char* a; char op; const char* b; const char* want; };
    // A quotient that does not end is cut to 18 significant digits and at most 18 places: 1000000
    // / 3 has 6 + 12 digits, 20.0 / 3 has 1 + 17. A longer whole part is still kept in full, as in
    // 1e20 / 7 with its 20 digits. The last two rows lie around the 128-bit limit of about
    // 1.70e38: 2e20 with 18 places would need 2e38, while 170141183460469231730.999999999999999999
    // still fits.
    const Case cases[] = {
        {"0.1", '+', "0.2", "0.3"},
        {"0.3", '-', "0.1", "0.2"},
        {"1.005", '+', "2", "3.005"},
        {"-1.5", '+', "1.5", "0"},
        {"2.5", '*', "2.5", "6.25"},
        {"12345678901234567890.12", '*', "1000", "12345678901234567890120"},
        {"0.000000001", '*', "0.000000001", "0.000000000000000001"},
        {"0.0000000001", '*', "0.000000001", "0"},                       // 1e-19 rounds away
        {"0.0000000005", '*', "0.000000001", "0.000000000000000001"},  // half away from zero
        {"-0.0000000005", '*', "0.000000001", "-0.000000000000000001"},
        {"1.23456789", '*', "9.87654321012345678", "12.193263111415942676"},
        {"20.0", '/', "3", "6.66666666666666667"},
        {"1", '/', "3", "0.333333333333333333"},
        {"2", '/', "3", "0.666666666666666667"},
        {"-2", '/', "3", "-0.666666666666666667"},
        {"2", '/', "-3", "-0.666666666666666667"},
        {"1", '/', "8", "0.125"},
        {"100", '/', "4", "25"},
        {"45", '/', "2.5", "18"},
        {"1000000", '/', "3", "333333.333333333333"},
        {"0.001", '/', "3", "0.000333333333333333"},  // capped at 18 places
        {"100000000000000000000", '/', "7", "14285714285714285714"},
        // Wide intermediate: the tiny addend cannot be kept beside 2e20.
        {"200000000000000000000", '+', "0.000000000000000001", "200000000000000000000"},
        {"170141183460469231731", '-', "0.000000000000000001", "170141183460469231730.999999999999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.op + " " + c.b);
        Decimal a = D(c.a), b = D(c.b);
        // An operator other than +, - and * falls through to division.
        Decimal r = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : a / b;
        EXPECT_EQ(r.toString(), c.want);
    }
}

TEST(Decimal, QuotientCarriesSixteenToEighteenDigits) {
    Decimal q = D("20.0") / Decimal(3);
    EXPECT_EQ(q.round(15).toString(), "6.666666666666667");
    // The quotient 6.66666666666666667 times 3 is 20.00000000000000001, so the product must be
    // rounded before it equals 20.
    EXPECT_EQ((q * Decimal(3)).round(15), Decimal(20));
}

TEST(Decimal, FaultsAreReported) {
    EXPECT_THROW(Decimal(1) / Decimal(0), std::domain_error);
    // The exact product is about 1e40, and no loss of places can bring a whole number of that size
    // within 128 bits.
    EXPECT_THROW(D("99999999999999999999") * D("99999999999999999999"), std::overflow_error);
}

TEST(Decimal, RoundAndTruncate) {
    struct Case { const char* x; int places; const char* rounded; const char* truncated; };
    // Halves go away from zero, and truncation goes toward it. Negative places work left of the
    // point: 1250 at -2 becomes 1300 or 1200. More places than the value has leave it as it is.
    const Case cases[] = {
        {"2.345", 2, "2.35", "2.34"},
        {"-2.345", 2, "-2.35", "-2.34"},
        {"2.5", 0, "3", "2"},
        {"-2.5", 0, "-3", "-2"},
        {"0.125", 2, "0.13", "0.12"},
        {"9.995", 2, "10", "9.99"},
        {"1250", -2, "1300", "1200"},
        {"-1249", -2, "-1200", "-1200"},
        {"1.2", 5, "1.2", "1.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " to " + std::to_string(c.places));
        EXPECT_EQ(D(c.x).round(c.places).toString(), c.rounded);
        EXPECT_EQ(D(c.x).truncate(c.places).toString(), c.truncated);
    }
}

TEST(Decimal, TextAndConversions) {
    EXPECT_EQ(D("2.5").toString(3), "2.500");
    // The sign is dropped once the rounded digits are all zero.
    EXPECT_EQ(D("-0.001").toString(2), "0.00");
    EXPECT_EQ(D("-1.005").toString(2), "-1.01");
    EXPECT_EQ(D("1234.5").toString(0), "1235");
    EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2).toString(), "0.3");
    EXPECT_EQ(Decimal::fromDouble(1.0 / 3).toString(), "0.333333333333333");
    // The double nearest 2.675 lies slightly below it and would round to 2.67. fromDouble first
    // gets back the short decimal 2.675, which then rounds to 2.68.
    EXPECT_EQ(Decimal::fromDouble(2.675).round(2).toString(), "2.68");
    EXPECT_EQ(Decimal::fromDouble(1e20).toString(), "100000000000000000000");
    EXPECT_DOUBLE_EQ(D("0.3").toDouble(), 0.3);
    EXPECT_EQ(D("-7.9").toLong(), -7);
    EXPECT_EQ(D("1.50"), D("1.5"));
    // These neighbours differ by 1e-18, which a double could not tell apart at either size, so the
    // order has to come from the exact digits.
    EXPECT_LT(D("-2"), D("-1.999999999999999999"));
    EXPECT_GT(D("100000000000000000000"), D("99999999999999999999.999999999999999999"));
}
