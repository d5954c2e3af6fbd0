// The host's script functions, with their null rules and edge positions.
#include <gtest/gtest.h>

#include "host/functions.h"

using host::Date;
using host::DateTime;
using host::Decimal;
using host::Time;
using host::Value;
using host::VType;
namespace fn = host::fn;

namespace {

// Calls the script functions with ordinary, null and out-of-range arguments and compares the
// results with expected values. Most tests hand check a table of named rows; the one for today and
// now pins the clock instead and asserts directly. A pattern runs through the tables: a null
// argument gives a null of the function's result type, while bad text or a position outside the
// text gives a plain default such as 0, empty text or 1900-01-01. The helpers dec, nul and L keep
// the rows short.
Value dec(const char* s) { return Value(*Decimal::parse(s)); }
// Without an argument this is an untyped null. Rows use it to show that the result type comes from
// the function and not from the argument: Integer(nul()) must be a null Integer.
Value nul(VType t = VType::Any) { return Value::null(t); }
Value L(long v) { return Value(v); }

// The call under test is evaluated while the table is being built, before check sees a row. An
// exception in one call therefore ends the test with no row compared, and the trace cannot name
// the culprit.
struct Case {
    const char* what;
    Value got;
    Value want;  // a null: the result must be null of the same type
};

// Stops at no row: each expectation is an EXPECT, so one run reports all the rows that differ.
void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Nulls take their own branch because a null compares equal to nothing, not even another
        // null. The type is checked separately, since a null of the wrong type would pass
        // isNull().
        if (c.want.isNull()) {
            EXPECT_TRUE(c.got.isNull()) << c.got.str();
            EXPECT_EQ(c.got.type(), c.want.type()) << host::typeName(c.got.type());
        } else {
            // The message gives types beside texts because two values can print alike and still
            // differ, such as the text "5" and the number 5.
            EXPECT_TRUE(c.got.same(c.want)) << "got \"" << c.got.str() << "\" (" << host::typeName(c.got.type())
                                             << "), want \"" << c.want.str() << "\" ("
                                             << host::typeName(c.want.type()) << ")";
        }
    }
}

}  // namespace

TEST(HostFunctions, Conversions) {
    // Text that is not wholly a number counts as 0, even when it starts with digits ("12abc");
    // only null gives null. Whole numbers wrap at their width: 4294967297 is 2^32 + 1 and becomes
    // 1, and 40000 - 65536 is -25536. String with a format tells two cases apart: a null value or
    // null format gives null, while a value the format cannot show gives empty text.
    check({
        {"Dec of grouped text", host::Dec("1,000.00"), dec("1000")},
        {"Dec with blanks", host::Dec("  12.5 "), dec("12.5")},
        {"Dec of bad text", host::Dec("abc"), dec("0")},
        {"Dec of empty text", host::Dec(""), dec("0")},
        {"Dec of half a number", host::Dec("12abc"), dec("0")},
        {"Dec of null", host::Dec(nul(VType::String)), nul(VType::Decimal)},
        {"Dec of a double", host::Dec(Value(2.5)), dec("2.5")},
        {"Long of text", host::Long("42"), L(42)},
        {"Long truncates", host::Long("3.7"), L(3)},
        {"Long of bad text", host::Long("x1"), L(0)},
        {"Long of null", host::Long(nul(VType::String)), nul(VType::Long)},
        {"Long wraps at 32 bits", host::Long("4294967297"), L(1)},
        {"Integer wraps at 16 bits", host::Integer("40000"), Value::integer(-25536)},
        {"Integer of null", host::Integer(nul()), nul(VType::Integer)},
        {"Double of text", host::Double("2.5"), Value(2.5)},
        {"Double of null", host::Double(nul()), nul(VType::Double)},
        {"String of decimal", host::String(dec("2.50")), Value("2.5")},
        {"String of long", host::String(Value(-7)), Value("-7")},
        {"String of date", host::String(Value(Date{2024, 3, 5})), Value("2024-03-05")},
        {"String of null", host::String(nul(VType::Decimal)), nul(VType::String)},
        {"String with format", host::String(Value(1234.5), "#,##0.00"), Value("1,234.50")},
        {"String retail note", host::String(dec("12"), "#,###0.00"), Value("12.00")},
        {"String of null with format", host::String(nul(VType::Decimal), "#,##0"), nul(VType::String)},
        {"String with null format", host::String(dec("1"), nul(VType::String)), nul(VType::String)},
        {"String of a date in a number format", host::String(Value(Date{2024, 1, 1}), "#,##0"), Value("")},
        {"String of text in a number format", host::String(Value("abc"), "#,##0"), Value("")},
    });
}

TEST(HostFunctions, TrimAndCase) {
    // Only blanks are trimmed unless the second argument is true, which adds tabs and line ends.
    // Case changes leave the Chinese characters as they are, and an untyped null comes back as a
    // null String.
    check({
        {"Trim", host::Trim("  a b  "), Value("a b")},
        {"LeftTrim", host::LeftTrim("  a b  "), Value("a b  ")},
        {"RightTrim", host::RightTrim("  a b  "), Value("  a b")},
        {"Trim keeps tabs", host::Trim("\ta\t"), Value("\ta\t")},
        {"Trim all whitespace", host::Trim(" \ta\r\n", true), Value("a")},
        {"Trim of blanks", host::Trim("   "), Value("")},
        {"Trim of null", host::Trim(nul(VType::String)), nul(VType::String)},
        {"Upper", host::Upper("abc中z"), Value("ABC中Z")},
        {"Lower", host::Lower("PO单"), Value("po单")},
        {"Upper of null", host::Upper(nul()), nul(VType::String)},
    });
}

TEST(HostFunctions, CharacterPositions) {
    // Positions count characters from 1, not bytes: "a" in "中文abc" is at 3, though six UTF-8 bytes
    // stand before it. Counts beyond the text are cut to what is there, and counts below 1 give
    // empty text. A start outside the text yields empty text from Mid and 0 from Pos, but Replace
    // then appends. Fill repeats its text and cuts the last copy to reach the length, so "ab" to 5
    // is "ababa". A null in any tested argument makes the result null.
    check({
        {"Left", host::Left("中文abc", 2), Value("中文")},
        {"Left past the end", host::Left("abc", 10), Value("abc")},
        {"Left of 0", host::Left("abc", 0), Value("")},
        {"Left of a negative count", host::Left("abc", -1), Value("")},
        {"Left of null", host::Left(nul(VType::String), 2), nul(VType::String)},
        {"Left with null count", host::Left("abc", nul(VType::Long)), nul(VType::String)},
        {"Right", host::Right("中文abc", 4), Value("文abc")},
        {"Right past the start", host::Right("abc", 5), Value("abc")},
        {"Right of a negative count", host::Right("abc", -2), Value("")},
        {"Mid", host::Mid("中文abc", 2, 2), Value("文a")},
        {"Mid to the end", host::Mid("abc", 2), Value("bc")},
        {"Mid longer than the rest", host::Mid("abc", 3, 5), Value("c")},
        {"Mid just past the end", host::Mid("abc", 4), Value("")},
        {"Mid far past the end", host::Mid("abc", 100, 2), Value("")},
        {"Mid from 0", host::Mid("abc", 0, 2), Value("")},
        {"Mid with a negative length", host::Mid("abc", 1, -1), Value("")},
        {"Mid of the year of a date text", host::Mid("2024-03", 1, 4), Value("2024")},
        {"Mid of null", host::Mid(nul(VType::String), 1), nul(VType::String)},
        {"Pos", host::Pos("abcabc", "c"), L(3)},
        {"Pos from a start", host::Pos("abcabc", "c", 4), L(6)},
        {"Pos counts characters", host::Pos("中文abc", "a"), L(3)},
        {"Pos of Chinese", host::Pos("商品编码", "编码"), L(3)},
        {"Pos not found", host::Pos("abc", "x"), L(0)},
        {"Pos of empty text", host::Pos("abc", ""), L(0)},
        {"Pos in empty text", host::Pos("", "a"), L(0)},
        {"Pos from 0", host::Pos("abc", "a", 0), L(0)},
        {"Pos from past the end", host::Pos("abc", "a", 10), L(0)},
        {"Pos of null", host::Pos(nul(VType::String), "a"), nul(VType::Long)},
        {"Pos in null", host::Pos("abc", nul(VType::String)), nul(VType::Long)},
        {"Len", host::Len("中文abc"), L(5)},
        {"Len of empty", host::Len(""), L(0)},
        {"Len of null", host::Len(nul(VType::String)), nul(VType::Long)},
        {"Replace", host::Replace("abcdef", 2, 3, "XY"), Value("aXYef")},
        {"Replace Chinese", host::Replace("中文", 2, 1, "国"), Value("中国")},
        {"Replace past the end appends", host::Replace("abc", 10, 1, "Z"), Value("abcZ")},
        {"Replace more than there is", host::Replace("abc", 2, 10, "Z"), Value("aZ")},
        {"Replace nothing inserts", host::Replace("abc", 2, 0, "Z"), Value("aZbc")},
        {"Replace of null", host::Replace("abc", 1, 1, nul(VType::String)), nul(VType::String)},
        {"Fill", host::Fill("ab", 5), Value("ababa")},
        {"Fill Chinese", host::Fill("中", 2), Value("中中")},
        {"Fill of 0", host::Fill("*", 0), Value("")},
        {"Fill with nothing", host::Fill("", 3), Value("")},
        {"Fill of null", host::Fill("*", nul(VType::Long)), nul(VType::String)},
        {"Space", host::Space(3), Value("   ")},
        {"Space of a negative count", host::Space(-1), Value("")},
        {"Space of null", host::Space(nul()), nul(VType::String)},
    });
}

TEST(HostFunctions, GbkBytePositions) {
    // These count GBK bytes, two for a Chinese character and one for an ASCII letter, so "中文abc"
    // has 2 + 2 + 3 = 7. A character that is only half inside the range is left out: LeftA with 3
    // bytes gives only "中", and MidA from 2 for 3 bytes covers bytes 2 to 4, skips the second half
    // of "中" and keeps "文" at 3 and 4. In "a中a" the second "a" is at byte 4.
    check({
        {"LenA", host::LenA("中文abc"), L(7)},
        {"LenA of null", host::LenA(nul()), nul(VType::Long)},
        {"LeftA whole characters", host::LeftA("中文abc", 4), Value("中文")},
        {"LeftA does not cut a character", host::LeftA("中文abc", 3), Value("中")},
        {"LeftA past the end", host::LeftA("中文abc", 30), Value("中文abc")},
        {"RightA", host::RightA("ab中文", 4), Value("中文")},
        {"RightA does not cut a character", host::RightA("ab中文", 3), Value("文")},
        {"MidA", host::MidA("中文abc", 3, 3), Value("文a")},
        {"MidA starting inside a character", host::MidA("中文abc", 2, 3), Value("文")},
        {"MidA to the end", host::MidA("中文abc", 5), Value("abc")},
        {"MidA past the end", host::MidA("中文abc", 8), Value("")},
        {"PosA", host::PosA("中文abc", "a"), L(5)},
        {"PosA of Chinese", host::PosA("ab中文", "文"), L(5)},
        {"PosA not found", host::PosA("中文", "x"), L(0)},
        {"PosA from a byte start", host::PosA("a中a", "a", 2), L(4)},
    });
}

TEST(HostFunctions, Tests) {
    // IsNull is the one test here that answers true or false for a null; IsNumber and IsDate pass
    // it on as a null Boolean. IsNumber takes the same grouped and blank-padded text that Dec
    // reads, and IsDate checks the calendar, not just the shape.
    check({
        {"IsNumber", host::IsNumber("1,000.5"), Value(true)},
        {"IsNumber with blanks", host::IsNumber(" 12 "), Value(true)},
        {"IsNumber of letters", host::IsNumber("abc"), Value(false)},
        {"IsNumber of empty", host::IsNumber(""), Value(false)},
        {"IsNumber of a number", host::IsNumber(Value(3)), Value(true)},
        {"IsNumber of null", host::IsNumber(nul(VType::String)), nul(VType::Boolean)},
        {"IsDate", host::IsDate("2024-02-29"), Value(true)},
        {"IsDate not a leap year", host::IsDate("2023-02-29"), Value(false)},
        {"IsDate with slashes", host::IsDate("2024/01/05"), Value(true)},
        {"IsDate month 13", host::IsDate("2024-13-01"), Value(false)},
        {"IsDate of letters", host::IsDate("abc"), Value(false)},
        {"IsDate of null", host::IsDate(nul(VType::String)), nul(VType::Boolean)},
        {"IsNull of null", host::IsNull(nul(VType::Decimal)), Value(true)},
        {"IsNull of empty text", host::IsNull(""), Value(false)},
    });
}

TEST(HostFunctions, Dates) {
    // Date{...} builds the host type, while fn::Date calls the script function of the same name;
    // the prefix is what tells them apart.
    const Value mar5(Date{2024, 3, 5});
    const Value at(DateTime{{2024, 3, 5}, {10, 20, 30, 0}});
    // Text or parts that are no real date give 1900-01-01, and a time out of range gives the
    // default Time, whereas a null part gives null. DaysAfter is the second date minus the first:
    // 1 January to 1 March 2024 is 31 + 29 = 60, and the reverse is -60. RelativeDate of a
    // datetime drops the time, and 5 March plus 30 days is 4 April.
    check({
        {"Date of text", fn::Date("2024-03-05"), mar5},
        {"Date of a datetime text", fn::Date("2024-03-05 10:20:30"), mar5},
        {"Date of bad text", fn::Date("bad"), Value(Date{1900, 1, 1})},
        {"Date of a datetime", fn::Date(at), mar5},
        {"Date of y, m, d", fn::Date(2024, 3, 5), mar5},
        {"Date of an invalid day", fn::Date(2024, 2, 30), Value(Date{1900, 1, 1})},
        {"Date of null", fn::Date(nul(VType::String)), nul(VType::Date)},
        {"Date with a null part", fn::Date(2024, nul(), 5), nul(VType::Date)},
        {"DateTime of text", fn::DateTime("2024-03-05 10:20:30"), at},
        {"DateTime of a date", fn::DateTime(mar5), Value(DateTime{{2024, 3, 5}, {}})},
        {"DateTime of date and time", fn::DateTime(mar5, Value(Time{10, 20, 30, 0})), at},
        {"DateTime of null", fn::DateTime(nul(VType::Date)), nul(VType::DateTime)},
        {"Time of text", fn::Time("10:20:30"), Value(Time{10, 20, 30, 0})},
        {"Time of a datetime", fn::Time(at), Value(Time{10, 20, 30, 0})},
        {"Time of h, m, s", fn::Time(23, 59, 59), Value(Time{23, 59, 59, 0})},
        {"Time out of range", fn::Time(25, 0, 0), Value(Time{})},
        {"RelativeDate back over a leap day", host::RelativeDate(Value(Date{2024, 3, 1}), -1), Value(Date{2024, 2, 29})},
        {"RelativeDate over a year end", host::RelativeDate(Value(Date{2023, 12, 31}), 1), Value(Date{2024, 1, 1})},
        {"RelativeDate of a datetime", host::RelativeDate(at, 30), Value(Date{2024, 4, 4})},
        {"RelativeDate of null", host::RelativeDate(mar5, nul(VType::Long)), nul(VType::Date)},
        {"DaysAfter", host::DaysAfter(Value(Date{2024, 1, 1}), Value(Date{2024, 3, 1})), L(60)},
        {"DaysAfter backward", host::DaysAfter(Value(Date{2024, 3, 1}), Value(Date{2024, 1, 1})), L(-60)},
        {"DaysAfter of null", host::DaysAfter(nul(VType::Date), mar5), nul(VType::Long)},
        {"Year", host::Year(mar5), Value::integer(2024)},
        {"Month of a datetime", host::Month(at), Value::integer(3)},
        {"Day of text", host::Day("2024-03-05"), Value::integer(5)},
        {"Year of null", host::Year(nul(VType::Date)), nul(VType::Integer)},
    });
}

TEST(HostFunctions, TodayAndNowReadThePinnedClock) {
    // The chosen moment is two seconds before a year ends, so the result of adding a day to today
    // must change day, month and year together.
    host::setClock(DateTime{{2024, 12, 31}, {23, 59, 58, 0}});
    EXPECT_TRUE(host::Today().same(Value(Date{2024, 12, 31})));
    EXPECT_TRUE(host::Now().same(Value(Time{23, 59, 58, 0})));
    EXPECT_TRUE(host::RelativeDate(host::Today(), 1).same(Value(Date{2025, 1, 1})));
    // Clears the pinned time, which would otherwise stay in force for tests that run later in the
    // same process. The checks above are EXPECTs and do not leave the test on failure, so this
    // line is still reached.
    host::setClock(std::nullopt);
    // The real date is not known in advance, so only a plausible year can be expected.
    EXPECT_GT(host::Today().date().year, 2000);
}

TEST(HostFunctions, Numbers) {
    // Round gives a decimal even for a double or a whole number, and 2.675 rounds to 2.68 because
    // it is first read as its short decimal. Abs keeps the type of its argument. Mod takes the
    // sign of x: -7 is 3 * -2 - 1, so the answer is -1 and not 2. Mod by 0 gives a typed null
    // instead of an exception.
    check({
        {"Round", host::Round(dec("2.345"), 2), dec("2.35")},
        {"Round negative half", host::Round(dec("-2.5"), 0), dec("-3")},
        {"Round of a double", host::Round(Value(2.675), 2), dec("2.68")},
        {"Round to tens", host::Round(Value(1250), -2), dec("1300")},
        {"Round of null", host::Round(nul(VType::Decimal), 2), nul(VType::Decimal)},
        {"Round with null places", host::Round(dec("1"), nul()), nul(VType::Decimal)},
        {"Truncate", host::Truncate(dec("-2.349"), 2), dec("-2.34")},
        {"Abs of long", host::Abs(Value(-3)), L(3)},
        {"Abs of decimal", host::Abs(dec("-2.5")), dec("2.5")},
        {"Abs of null", host::Abs(nul(VType::Decimal)), nul(VType::Decimal)},
        {"Mod", host::Mod(7, 3), L(1)},
        {"Mod keeps the sign of x", host::Mod(-7, 3), L(-1)},
        {"Mod of decimals", host::Mod(dec("7.5"), 2), dec("1.5")},
        {"Mod by 0", host::Mod(5, 0), nul(VType::Long)},
        {"Mod of null", host::Mod(nul(VType::Decimal), dec("2")), nul(VType::Decimal)},
    });
}
