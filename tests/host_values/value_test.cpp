// Values: conversions, null propagation and the script's comparisons.
#include <gtest/gtest.h>

#include "host/value.h"

using host::Date;
using host::DateTime;
using host::Decimal;
using host::Time;
using host::Value;
using host::VType;

namespace {
// Checks the value type that scripts compute with: which type an operation yields, how null and
// failure spread, how values of different types compare, and how they convert. Results are
// examined with isNull(), type() and same(), because the comparison operators are themselves under
// test and are false when a null takes part.
Value dec(const char* s) { return Value(*Decimal::parse(s)); }
Value nul(VType t = VType::Any) { return Value::null(t); }
}  // namespace

TEST(Value, ArithmeticWithNullIsNull) {
    struct Case { const char* what; Value got; VType type; };
    // The null has the type the operation would have had with real values, so a double minus a
    // null decimal is a null double. An untyped null takes the type of the other side.
    const Case cases[] = {
        {"decimal + null", dec("5") + nul(VType::Decimal), VType::Decimal},
        {"null * long", nul(VType::Long) * Value(3), VType::Long},
        {"text + null text", Value("a") + nul(VType::String), VType::String},
        {"double - null", Value(2.5) - nul(VType::Decimal), VType::Double},
        {"untyped null / decimal", nul() / dec("2"), VType::Decimal},
        {"negated null", -nul(VType::Decimal), VType::Decimal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.got.isNull());
        EXPECT_EQ(c.got.type(), c.type);
    }
}

TEST(Value, ArithmeticTypes) {
    struct Case { const char* what; Value got; Value want; };
    // Whole numbers divide without loss, so 7 / 2 is the decimal 3.5 and not 3. A double on either
    // side makes the result a double. The last row adds 1 to 2^63 - 1, which no longer fits a
    // 64-bit integer and moves to decimal instead of wrapping.
    const Case cases[] = {
        {"long + long", Value(2) + Value(3), Value(5)},
        {"long / long is an exact decimal", Value(7) / Value(2), dec("3.5")},
        {"decimal * long", dec("2.5") * Value(3), dec("7.5")},
        {"decimal + double is double", dec("0.5") + Value(0.25), Value(0.75)},
        {"text + text", Value("ab") + Value("中"), Value("ab中")},
        {"0.1 + 0.2 as decimals", dec("0.1") + dec("0.2"), dec("0.3")},
        {"overflowing longs go on in decimal", Value(9223372036854775807LL) + Value(1), dec("9223372036854775808")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.got.same(c.want)) << c.got.str() << " (" << host::typeName(c.got.type()) << ")";
    }
    // At this level a failed operation gives null, where Decimal itself throws for division by
    // zero and for overflow.
    EXPECT_TRUE((Value(1) / Value(0)).isNull());
    EXPECT_TRUE((dec("1") / dec("0")).isNull());
    EXPECT_TRUE((Value(1.0) / Value(0.0)).isNull());
    EXPECT_TRUE((Value("a") - Value("b")).isNull());
    EXPECT_TRUE((dec("99999999999999999999") * dec("99999999999999999999")).isNull());  // overflow
}

TEST(Value, ComparisonsWithNullAreNeitherTrueNorFalse) {
    Value n = nul(VType::Decimal);
    Value five = Value(5);
    EXPECT_FALSE(compare(n, five).has_value());
    EXPECT_FALSE(n == five);
    EXPECT_FALSE(n != five);
    EXPECT_FALSE(n < five);
    EXPECT_FALSE(n >= five);
    // Even a null against itself is not equal, so a null has to be looked for with isNull().
    EXPECT_FALSE(n == n);
}

TEST(Value, ComparesAcrossTypes) {
    struct Case { const char* what; Value a; Value b; int want; };  // want 2: not comparable
    // A date meets a datetime as midnight of its day, so one second past midnight is already
    // later. Text and number do not compare even when they look alike.
    const Case cases[] = {
        {"long and decimal", Value(5), dec("5.00"), 0},
        {"double and decimal", Value(2.5), dec("2"), 1},
        {"integer and long", Value::integer(3), Value(4), -1},
        {"texts", Value("abc"), Value("abd"), -1},
        {"texts in GBK order", Value("北"), Value("阿"), 1},
        {"date and datetime", Value(Date{2024, 3, 5}), Value(DateTime{{2024, 3, 5}, {0, 0, 1, 0}}), -1},
        {"dates", Value(Date{2024, 3, 5}), Value(Date{2023, 12, 31}), 1},
        {"times", Value(Time{9, 0, 0, 0}), Value(Time{9, 0, 0, 0}), 0},
        {"text and number", Value("5"), Value(5), 2},
        {"date and number", Value(Date{2024, 1, 1}), Value(1), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = compare(c.a, c.b);
        if (c.want == 2) {
            EXPECT_FALSE(r.has_value());
            EXPECT_FALSE(c.a == c.b);
            // Being unequal is not claimed either: == and != are both false here, so one is not
            // the negation of the other.
            EXPECT_FALSE(c.a != c.b);
            continue;
        }
        ASSERT_TRUE(r.has_value());
        // Reduces the result to its sign, so the test does not depend on the size of the number
        // compare returns.
        EXPECT_EQ(*r < 0 ? -1 : *r > 0 ? 1 : 0, c.want);
        EXPECT_EQ(c.a == c.b, c.want == 0);
        EXPECT_EQ(c.a < c.b, c.want < 0);
        EXPECT_EQ(c.a >= c.b, c.want >= 0);
    }
}

TEST(Value, Conversions) {
    EXPECT_EQ(Value("1,000.50").dec(), *Decimal::parse("1000.5"));
    EXPECT_TRUE(Value("abc").dec().isZero());
    EXPECT_EQ(Value(2.5).str(), "2.5");
    EXPECT_EQ(Value(0.1 + 0.2).str(), "0.3");
    EXPECT_EQ(dec("2.50").str(), "2.5");
    EXPECT_EQ(Value(Date{2024, 3, 5}).str(), "2024-03-05");
    EXPECT_EQ(Value(DateTime{{2024, 3, 5}, {9, 8, 7, 0}}).str(), "2024-03-05 09:08:07");
    EXPECT_EQ(nul(VType::String).str(), "");
    // 70000 - 65536 = 4464.
    EXPECT_EQ(Value("70000").as(VType::Integer).lng(), 4464);             // 16 bits
    // 2147483648 is 2^31, one more than 32 signed bits hold, and wraps to -2^31.
    EXPECT_EQ(Value(2147483648LL).as(VType::Long).lng(), -2147483648LL);  // 32 bits
    EXPECT_EQ(Value("-3.7").as(VType::Long).lng(), -3);
    EXPECT_EQ(Value("2024/03/05").date(), (Date{2024, 3, 5}));
    EXPECT_EQ(Value("2024-03-05 10:20:30").datetime(), (DateTime{{2024, 3, 5}, {10, 20, 30, 0}}));
    EXPECT_EQ(Value("2024-02-30").date(), Date{});  // invalid: 1900-01-01
    // Converting a null changes its type but does not turn it into a 0.
    Value n = nul(VType::String).as(VType::Decimal);
    EXPECT_TRUE(n.isNull());
    EXPECT_EQ(n.type(), VType::Decimal);
    EXPECT_TRUE(Value("true").boolean());
    EXPECT_FALSE(Value("0").boolean());
}
