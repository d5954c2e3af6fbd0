// The grid expression language, as tables of (expression, row, expected).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/expr.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/value.h"

using host::AggScope;
using host::Decimal;
using host::EvalContext;
using host::Expression;
using host::NameRef;
using host::NameResolver;
using host::Value;
using host::VType;

namespace {

// Decimal::parse's result is dereferenced unchecked, so the text passed to D must be a valid
// decimal. Bad number text is tested through S and the dec and number functions instead.
Value D(const char* s) { return Value(*Decimal::parse(s)); }
Value S(const char* s) { return Value(std::string(s)); }
// A null still carries a type, which lets a table row hold a typed null that matches its column.
Value N(VType t = VType::Any) { return Value::null(t); }

// Results are compared as text, so a null shows as "null" while an empty text shows as "". That
// keeps cases such as left('abc', -1) distinct from a null result.
std::string show(const Value& v) { return v.isNull() ? "null" : v.str(); }

// A small in-memory grid: typed columns, rows, computed fields compiled
// against the grid itself, and one group level on a key column.
class Grid : public EvalContext, public NameResolver {
public:
    // The names and types run in parallel and must have equal length, since resolve() reads
    // types_[i] for the name it finds at i. Names are lowered here because resolve() is handed
    // lower-case names: a column declared as "Flag" is found by flag and by FLAG.
    Grid(std::vector<std::string> names, std::vector<VType> types) : cols_(std::move(names)), types_(std::move(types)) {
        for (auto& n : cols_) n = host::text::lowerAscii(n);
    }

    // Values must come in column order, one for each column. The width is not checked here; a
    // short row makes columnValue() throw when a missing cell is read.
    void addRow(std::vector<Value> r) { rows_.push_back(std::move(r)); }
    // A computed field's name, resolvable before its expression compiles.
    void declareComputed(const std::string& name) {
        // The name and its empty slot are pushed together so that one index serves both vectors.
        // Until addComputed() fills the slot, computedValue() answers null for it.
        computedNames_.push_back(name);
        computed_.emplace_back();
    }
    // A name declared earlier keeps its index, so expressions already compiled against it pick up
    // the new slot contents. Names are stored as given and resolve() compares them with lower-case
    // text, so they must be passed in lower case.
    void addComputed(const std::string& name, const std::string& text) {
        auto it = std::find(computedNames_.begin(), computedNames_.end(), name);
        if (it == computedNames_.end()) {
            declareComputed(name);
            it = computedNames_.end() - 1;
        }
        std::string err;
        auto& slot = computed_[it - computedNames_.begin()];
        // The grid is its own resolver here, and the name is already registered, so every other
        // field used in the text must be declared or added before this call.
        slot = Expression::compile(text, *this, err);
        // ASSERT_TRUE leaves only this method; the calling test carries on, with the slot still
        // null.
        ASSERT_TRUE(slot) << name << ": " << err;
    }
    void groupBy(int column) { groupCol_ = column; }

    // NameResolver
    NameRef resolve(const std::string& lowerName) const override {
        // Columns are searched first, so a computed field with the same name as a column is never
        // reached.
        for (size_t i = 0; i < cols_.size(); ++i)
            if (cols_[i] == lowerName) return {NameRef::Column, static_cast<int>(i), types_[i]};
        for (size_t i = 0; i < computedNames_.size(); ++i)
            if (computedNames_[i] == lowerName) return {NameRef::Computed, static_cast<int>(i), VType::Any};
        // A default NameRef is the answer for an unknown name; compile turns it into the "unknown
        // name" error that ExprErrors expects.
        return {};
    }

    // EvalContext
    Value columnValue(int index, long row) const override { return rows_.at(row - 1).at(index); }
    // The field is evaluated afresh on each call, with this grid as the context, so a field that
    // uses another comes back through here. No depth is counted here: stopping a cycle is left to
    // Expression.
    Value computedValue(int index, long row) const override {
        const auto& e = computed_.at(index);
        return e ? e->evaluate(*this, row) : Value::null();
    }
    long rowCount() const override { return static_cast<long>(rows_.size()); }
    long currentRow() const override { return current; }
    Value editText() const override { return edit; }
    // Only group level 1 on a real row narrows the range; page, all, other levels, row 0 and a
    // grid without a group column get the whole grid. On an empty grid that is {1, 0}, a range
    // whose end lies before its start. For a group scope, row must not exceed rowCount().
    std::pair<long, long> aggregateRange(AggScope scope, int level, long row) const override {
        if (scope != AggScope::Group || groupCol_ < 0 || level != 1 || row < 1) return {1, rowCount()};
        auto key = [&](long r) { return rows_[r - 1][groupCol_].str(); };
        // The range grows outward from the row while the neighbour has the same key, so a group is
        // a run of adjacent rows. With keys A, A, A, B, B, row 2 gives {1, 3} and row 5 gives {4,
        // 5}. The same key further down, after another one, would be a separate group.
        long first = row, last = row;
        while (first > 1 && key(first - 1) == key(row)) --first;
        while (last < rowCount() && key(last + 1) == key(row)) ++last;
        return {first, last};
    }
    // This and the next two methods echo their arguments, so a test can see which ones the
    // evaluator passed: crosstabsum(2) on row 3 must give 2 * 100 + 3 = 203.
    std::string describe(const std::string& what) const override { return "described " + what; }
    Value lookupDisplay(int columnIndex, long row) const override {
        return Value("name of " + columnValue(columnIndex, row).str());
    }
    Value crosstabSum(int n, long row) const override { return Value(static_cast<long>(n * 100 + row)); }

    // Tests set these two directly. current is what currentrow() reads, apart from the row being
    // evaluated, and edit is what gettext() reads.
    long current = 0;
    Value edit = Value(std::string());

private:
    std::vector<std::string> cols_;
    std::vector<VType> types_;
    std::vector<std::vector<Value>> rows_;
    std::vector<std::string> computedNames_;
    std::vector<std::unique_ptr<Expression>> computed_;
    int groupCol_ = -1;
};

// Compiles against `g` (failing the test with the message if it does not
// compile) and evaluates on `row`.
std::string run(const Grid& g, const std::string& text, long row) {
    std::string err;
    auto e = Expression::compile(text, g, err);
    // The compile error is returned as the result, so it never equals an expected value and the
    // failing EXPECT_EQ prints the message with its position.
    if (!e) return "ERROR: " + err;
    return show(e->evaluate(g, row));
}

// Constant expressions need no columns or rows; the tests evaluate them on row 0.
Grid empty() { return Grid({}, {}); }

// expected is compared with the output of run() in most tables, but in
// BrokenExpressionsNamePosition it is a part of the error message.
struct Case {
    const char* text;
    const char* expected;
};

// ------------------------------------------------------------ constants

TEST(ExprOperators, PrecedenceAndArithmetic) {
    // Several rules differ from common languages. Unary minus binds tighter than ^, so -2 ^ 2 is
    // 4, and 2 ^ 3 ^ 2 is 8 ^ 2 = 64. AND and OR share one level and go left to right: 1 = 1 or 1
    // = 2 and 1 = 2 is (true or false) and false, hence false. NOT takes everything to its right:
    // not 1 = 2 and 1 = 2 is not (false and false), hence true.
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 - 4 - 3", "3"},
        {"2 ^ 3 ^ 2", "64"},           // equal ones left to right
        {"2 * 3 ^ 2", "18"},
        {"-2 ^ 2", "4"},
        {"9 ^ 0.5", "3"},
        {"20.0 / 3", "6.666666666666667"},
        {"1 / 3", "0.3333333333333333"},
        {"2 / 3 * 3", "2"},
        {"10 / 4", "2.5"},
        {"0.1 + 0.2", "0.3"},
        {"1.5 * 1.5", "2.25"},
        {"123456789012.345678 * 1000000", "123456789012345678"},
        {"1 / 0", "null"},
        {"1 / (2 - 2) + 5", "null"},
        {"'ab' + 'cd' + 'e'", "abcde"},
        {"'ab' + 1", "null"},
        {"'a' - 'b'", "null"},
        {"- - 3", "3"},
        {"+3", "3"},
        {"1e3 + .5", "1000.5"},
        // relational below + and IN; AND and OR equal; NOT loosest
        {"1 + 1 = 2", "true"},
        {"1 + 1 in (2, 3)", "true"},
        {"1 = 1 or 1 = 2 and 1 = 2", "false"},
        {"1 = 2 and 1 = 2 or 1 = 1", "true"},
        {"not 1 = 2 and 1 = 2", "true"},
        {"not (1 = 2) and 1 = 2", "true"},   // still NOT over the whole rest
        {"(not 1 = 2) and 1 = 2", "false"},
        {"1 = 1 and not 1 = 2 or 1 = 1", "false"},
        {"NOT 2 > 1", "false"},
        {"3 > 2 = true", "true"},
        {"2 between 1 and 3 and 1 = 2", "false"},
        {"'b' > 'a'", "true"},
        {"'abc' = 'abc'", "true"},
        {"'abc' <> 'abd'", "true"},
        {"'啊' < '吧'", "true"},       // GBK order: a before ba
        {"1 <> 1", "false"},
        {"2 >= 2 and 2 <= 2", "true"},
        {"1 < 'a'", "false"},           // not comparable
        {"true and false", "false"},
    };
    // The arithmetic is decimal: 0.1 + 0.2 is exactly 0.3, and the 18-digit product keeps all its
    // digits, while the endless quotients show 16 significant digits. Mixed or unsuitable types
    // fail softly: 'ab' + 1 gives null, but the comparison 1 < 'a' gives false.
    Grid g = empty();
    for (const Case& c : cases) EXPECT_EQ(run(g, c.text, 0), c.expected) << c.text;
}

TEST(ExprOperators, LikeInBetween) {
    // In LIKE, % matches any run, even an empty one, and _ matches exactly one character, so 中 or
    // 文 counts once here although len() counts it as two. Matching is case-sensitive. BETWEEN
    // includes both ends, and the items of an IN list may be expressions.
    const Case cases[] = {
        {"'abc' like 'a%'", "true"},
        {"'abc' like '%c'", "true"},
        {"'abc' like 'a_c'", "true"},
        {"'abc' like 'a_'", "false"},
        {"'abc' like '%'", "true"},
        {"'' like '%'", "true"},
        {"'abc' like 'ABC'", "false"},
        {"'a%c' like 'a%%c'", "true"},
        {"'中文字' like '中_字'", "true"},
        {"'中文字' like '%文%'", "true"},
        {"'abc' not like 'b%'", "true"},
        {"3 in (1, 2, 3)", "true"},
        {"4 in (1, 2, 3)", "false"},
        {"'b' not in ('a', 'c')", "true"},
        {"2 in (1 + 1)", "true"},
        {"5 between 1 and 10", "true"},
        {"10 between 1 and 10", "true"},
        {"11 between 1 and 10", "false"},
        {"5 not between 1 and 4", "true"},
        {"'b' between 'a' and 'c'", "true"},
    };
    Grid g = empty();
    for (const Case& c : cases) EXPECT_EQ(run(g, c.text, 0), c.expected) << c.text;
}

TEST(ExprLiterals, TextEscapes) {
    const Case cases[] = {
        {"'it~'s'", "it's"},
        {"\"say ~\"hi~\"\"", "say \"hi\""},
        {"'a~~b'", "a~b"},
        {"'a~tb'", "a\tb"},
        {"'a~nb'", "a\nb"},
        {"\"it's\"", "it's"},
        {"'bitmap\\select.bmp'", "bitmap\\select.bmp"},  // backslash is no escape
        {"'√'", "√"},
    };
    Grid g = empty();
    for (const Case& c : cases) EXPECT_EQ(run(g, c.text, 0), c.expected) << c.text;
}

TEST(ExprFunctions, EachFunction) {
    // Text positions start at 1 and count bytes of the code page, two for a Chinese character. In
    // 中文ab bytes 3 and 4 are 文, so mid(..., 3, 2) returns it and pos finds a at 5. left('中文', 3)
    // would cut 文 in half and returns 中 alone. The padding idiom keeps the last four characters,
    // so '0000' + '10000' gives 0000.
    const Case cases[] = {
        {"isnull(1)", "false"},
        {"dec('12.50')", "12.5"},
        {"dec('abc')", "0"},
        {"dec('1,000.00')", "1000"},
        {"DEC(' 7 ')", "7"},
        {"number('3.25')", "3.25"},
        {"long('12.7')", "12"},
        {"integer('70000')", "4464"},
        {"real('2.5') * 2", "5"},
        {"string(1.50)", "1.5"},
        {"string(100.0000)", "100"},
        {"string(date('2024-03-05'))", "2024-03-05"},
        {"len('abc')", "3"},
        {"len('中文')", "4"},         // a Chinese character counts two
        {"len('')", "0"},
        {"left('abcdef', 2)", "ab"},
        {"left('abc', 10)", "abc"},
        {"left('abc', -1)", ""},
        {"left('中文', 3)", "中"},    // half a character is left out
        {"right('abcdef', 2)", "ef"},
        {"right('0000' + string(50), 4)", "0050"},
        {"right('0000' + string(10000), 4)", "0000"},
        {"mid('abcdef', 2, 3)", "bcd"},
        {"mid('abcdef', 3)", "cdef"},
        {"mid('abc', 5)", ""},
        {"mid('abc', 0, 2)", ""},
        {"mid('中文ab', 3, 2)", "文"},
        {"mid('2024/05', 6, 2)", "05"},
        {"pos('abcabc', 'c')", "3"},
        {"pos('abcabc', 'c', 4)", "6"},
        {"pos('abc', 'x')", "0"},
        {"pos('中文ab', 'a')", "5"},
        {"trim('  a b  ')", "a b"},
        {"ltrim('  a  ')", "a  "},
        {"rtrim('  a  ')", "  a"},
        {"upper('abC中')", "ABC中"},
        {"lower('ABc')", "abc"},
        {"fill('ab', 5)", "ababa"},
        {"fill('*', 0)", ""},
        {"space(3) + 'x'", "   x"},
        {"replace('abcdef', 2, 3, 'XY')", "aXYef"},
        {"isnumber('12.5')", "true"},
        {"isnumber('12a')", "false"},
        {"isdate('2024-02-30')", "false"},
        {"isdate('2024-02-29')", "true"},
        {"date('2024-03-05')", "2024-03-05"},
        {"date(2024, 2, 29)", "2024-02-29"},
        {"date(2023, 2, 29)", "1900-01-01"},
        {"date('no date')", "1900-01-01"},
        {"string(1234.5, '#,##0.00')", "1,234.50"},
        {"string(date('2024-03-05'), 'yyyy/mm/dd')", "2024/03/05"},
        {"string(0.5, '0.##')", "0.5"},
        {"10 ^ 40 + 1", "null"},
        {"datetime(date('2024-03-05'), time('10:20:30'))", "2024-03-05 10:20:30"},
        {"date(datetime('2024-03-05 10:20:30'))", "2024-03-05"},
        {"relativedate(date('2024-02-28'), 2)", "2024-03-01"},
        {"relativedate(date('2024-01-10'), -10)", "2023-12-31"},
        {"daysafter(date('2024-01-01'), date('2024-03-01'))", "60"},
        {"daysafter(date('2024-03-01'), date('2024-01-01'))", "-60"},
        {"year(date('2024-03-05'))", "2024"},
        {"month(date('2024-03-05'))", "3"},
        {"day(datetime('2024-03-05 23:59:59'))", "5"},
        {"daynumber(date('2024-03-03'))", "1"},  // a Sunday
        {"round(2.345, 2)", "2.35"},
        {"round(-2.345, 2)", "-2.35"},
        {"round(1234.5, -2)", "1200"},
        {"truncate(2.349, 2)", "2.34"},
        {"truncate(-2.349, 2)", "-2.34"},
        {"abs(-3.5)", "3.5"},
        {"mod(7, 3)", "1"},
        {"mod(-7, 3)", "-1"},
        {"mod(7.5, 2)", "1.5"},
        {"mod(7, 0)", "null"},
        {"int(-2.5)", "-3"},
        {"ceiling(2.1)", "3"},
        {"sign(-4)", "-1"},
        {"rgb(0, 221, 0)", "56576"},
        {"rgb(255, 0, 0)", "255"},
        {"if(1 > 2, 'a', 'b')", "b"},
        {"IF (2 > 1, 'a', 'b')", "a"},
        {"if(1 > 2, 'a', if(2 > 1, 'c', 'd'))", "c"},
        {"case(2 when 1 then 'a' when 2, 3 then 'b' else 'c')", "b"},
        {"case(7 when 1 to 5 then 'low' when is > 5 then 'high')", "high"},
        {"case(9 when 1 then 'a')", "null"},
        {"case('x' when 'x' then 1 else 2)", "1"},
        {"describe('t_1.text')", "described t_1.text"},
        {"bitmap('bitmap\\flag' + right('0000' + string(100.0000), 4) + '.jpg')", "bitmap\\flag0100.jpg"},
    };
    // Some expected numbers worked out: integer wraps at 16 bits, 70000 - 65536 = 4464; rgb holds
    // red in the lowest byte, so green 221 is 221 * 256 = 56576. round moves halves away from
    // zero, truncate cuts towards zero and int goes down, so int(-2.5) is -3. mod takes the sign
    // of the first number, mod(-7, 3) = -1. Text that is no date becomes 1900-01-01, not null.
    Grid g = empty();
    for (const Case& c : cases) EXPECT_EQ(run(g, c.text, 0), c.expected) << c.text;
}

// One table of functions serves scripts and grid expressions: each case
// runs through host::callFunction (the scripts' functions) and through a
// grid expression over typed columns, and both must give the expected text.
TEST(ExprFunctions, ScriptsAndGridExpressionsShareOneTable) {
    // Arguments are ready-made values rather than expression text, so a case can pass a typed null
    // or a Date without relying on how a literal is parsed.
    struct FnCase {
        const char* name;
        std::vector<Value> args;
        const char* expected;
    };
    const Value I3(3L), I0(0L), I1(1L), I2(2L);
    // The long day count checks out by hand: 24 years of 365 days are 8760, the leap days of 2000
    // to 2020 add 6, and 1 January to 1 March 2024 adds 60, giving 8826. A replace that starts
    // past the end appends, so abc with start 9 becomes abcx.
    const FnCase cases[] = {
        {"replace", {S("abc"), I0, I1, S("x")}, "xbc"},  // a start before 1 counts as 1
        {"replace", {S("abcdef"), I2, I3, S("XY")}, "aXYef"},
        {"replace", {S("abc"), Value(9L), I1, S("x")}, "abcx"},
        {"date", {S("24-01-05")}, "2024-01-05"},         // a two-digit year is 1950..2049
        {"date", {S("20240105")}, "2024-01-05"},
        {"date", {S("2024/01/05 10:20:30")}, "2024-01-05"},
        {"date", {S("2024-02-30")}, "1900-01-01"},
        {"isdate", {S("20240229")}, "true"},
        {"isdate", {S("2023-02-29")}, "false"},
        {"datetime", {S("2024-01-05 10:20:30")}, "2024-01-05 10:20:30"},
        {"relativedate", {Value(host::Date{2024, 12, 31}), I1}, "2025-01-01"},
        {"daysafter", {Value(host::Date{2000, 1, 1}), Value(host::Date{2024, 3, 1})}, "8826"},
        {"daynumber", {Value(host::Date{1970, 1, 1})}, "5"},  // a Thursday
        {"mida", {S("中文ab"), I3, I2}, "文"},            // bytes of the code page
        {"lena", {S("中文ab")}, "6"},
        {"lefta", {S("中文"), I3}, "中"},
        {"posa", {S("中文ab"), S("a")}, "5"},
        {"trim", {S("  a  ")}, "a"},
        {"fill", {S("ab"), Value(5L)}, "ababa"},
        {"fill", {S("x"), Value(100000000L)}, "null"},  // beyond the longest text
        {"space", {N(VType::Long)}, "null"},
        {"round", {D("2.345"), I2}, "2.35"},
        {"mod", {D("-7"), D("3")}, "-1"},
        {"int", {D("-2.5")}, "-3"},
        {"hour", {S("10:20:30")}, "10"},
        {"rgb", {I0, Value(221L), I0}, "56576"},
        {"isnumber", {S("12a")}, "false"},
    };
    for (const FnCase& c : cases) {
        // The script side is called by name with the values directly, so no parsing or name lookup
        // of the grid takes part in this half.
        EXPECT_EQ(show(host::callFunction(c.name, c.args)), c.expected) << "script " << c.name;
        std::vector<std::string> names;
        std::vector<VType> types;
        std::string text = std::string(c.name) + "(";
        // Each argument becomes a column a1, a2 and so on, typed after its value, and the call
        // text refers to those columns: four arguments to replace give replace(a1, a2, a3, a4. The
        // closing bracket is added when the text is run, on the single row that holds the
        // arguments.
        for (size_t i = 0; i < c.args.size(); ++i) {
            names.push_back("a" + std::to_string(i + 1));
            types.push_back(c.args[i].type());
            text += (i ? ", a" : "a") + std::to_string(i + 1);
        }
        Grid g(names, types);
        g.addRow(c.args);
        EXPECT_EQ(run(g, text + ")", 1), c.expected) << "grid " << text << ")";
    }
    // Scripts count characters; the grid's len/left/right/mid/pos are the
    // byte functions.
    EXPECT_EQ(show(host::callFunction("mid", {S("中文ab"), I2, I2})), "文a");
    EXPECT_EQ(show(host::callFunction("len", {S("中文ab")})), "4");
    Grid g = empty();
    EXPECT_EQ(run(g, "len('中文ab')", 0), show(host::fn::LenA(S("中文ab"))));
    EXPECT_EQ(run(g, "mid('中文ab', 3, 2)", 0), show(host::fn::MidA(S("中文ab"), I3, I2)));
    EXPECT_EQ(show(host::callFunction("nosuch", {})), "null");
    EXPECT_EQ(show(host::callFunction("mid", {S("a")})), "null");  // too few arguments
}

TEST(ExprFunctions, TodayAndNowReadTheHostClock) {
    // The clock is set outside the grid and outlives this test's objects, so it must be reset
    // before the test ends. The date is a leap day so that adding one day has to cross into March.
    host::setClock(host::DateTime{host::Date{2024, 2, 29}, host::Time{13, 45, 10, 0}});
    Grid g = empty();
    EXPECT_EQ(run(g, "today()", 0), "2024-02-29");
    EXPECT_EQ(run(g, "now()", 0), "13:45:10");
    EXPECT_EQ(run(g, "relativedate(today(), 1)", 0), "2024-03-01");
    EXPECT_EQ(run(g, "string(datetime(today(), now()), 'yyyy-mm-dd hh:mm:ss')", 0), "2024-02-29 13:45:10");
    // nullopt removes the fixed time. The next check asks only for a year after 2000, because the
    // real date is not known in advance.
    host::setClock(std::nullopt);
    EXPECT_EQ(run(g, "year(today()) > 2000", 0), "true");
}

TEST(ExprFunctions, ResultTypes) {
    // The result type is known from compiling alone, so this grid has no rows. An IF takes the
    // type of its branches, count is Long whatever it counts, and real() turns the whole product
    // into Double.
    Grid g({"qty", "name"}, {VType::Decimal, VType::String});
    const std::pair<const char*, VType> cases[] = {
        {"qty * 2", VType::Decimal},
        {"name + 'x'", VType::String},
        {"qty > 1", VType::Boolean},
        {"count(qty for all)", VType::Long},
        {"sum(qty for all)", VType::Decimal},
        {"if(qty > 1, 'a', 'b')", VType::String},
        {"today()", VType::Date},
        {"real(qty) * 2", VType::Double},
    };
    for (const auto& [text, type] : cases) {
        std::string err;
        auto e = Expression::compile(text, g, err);
        ASSERT_TRUE(e) << err;
        EXPECT_EQ(e->resultType(), type) << text;
    }
}

// ----------------------------------------------------------- null logic

TEST(ExprNulls, GridNullLogic) {
    // A comparison with null is false, not null, so it can be negated: x > 5 and x <= 5 are both
    // false, and NOT of either is true. For the same reason x not in (1, 2) is true. Arithmetic
    // and ordinary functions pass the null on, even in x * 0; isnull() is the way to detect it.
    Grid g({"x", "s", "y"}, {VType::Decimal, VType::String, VType::Decimal});
    g.addRow({N(VType::Decimal), N(VType::String), D("3")});
    const Case cases[] = {
        {"x > 5", "false"},
        {"NOT x > 5", "true"},
        {"not (x <= 5)", "true"},
        {"x = x", "false"},
        {"x <> 5", "false"},
        {"x + 1", "null"},
        {"-x", "null"},
        {"x * 0", "null"},
        {"isnull(x + 1)", "true"},
        {"isnull(x)", "true"},
        {"isnull(y)", "false"},
        {"x > 5 or y = 3", "true"},
        {"x > 5 and y = 3", "false"},
        {"not (x > 5 and y = 3)", "true"},
        {"x in (1, 2)", "false"},
        {"x not in (1, 2)", "true"},
        {"x between 1 and 2", "false"},
        {"s like '%'", "false"},
        {"s + 'a'", "null"},
        {"'a' + s", "null"},
        {"if(x > 5, 'big', 'small')", "small"},
        {"if(isnull(x), 0, x) + y", "3"},
        {"dec(s)", "null"},
        {"string(x)", "null"},
        {"len(s)", "null"},
        {"left(s, 2)", "null"},
        {"round(x, 2)", "null"},
        {"year(date(s))", "null"},
        {"case(x when 1 then 'a' else 'other')", "other"},
        {"y / (y - 3)", "null"},         // run-time division by zero
    };
    for (const Case& c : cases) EXPECT_EQ(run(g, c.text, 1), c.expected) << c.text;

    std::string err;
    // test() gives the condition as a plain bool and must follow the same null rule as evaluate().
    auto e = Expression::compile("x > 5", g, err);
    EXPECT_FALSE(e->test(g, 1));
    e = Expression::compile("not x > 5", g, err);
    EXPECT_TRUE(e->test(g, 1));
}

// ---------------------------------------------------- the order lines

// The order line grid: big-unit price and the summary fields.
class ExprOrderLines : public ::testing::Test {
protected:
    // addRow() calls in these tests must follow this column order: price, quantity, num1, other2,
    // other3, tax rate.
    ExprOrderLines()
        : g({"base_price", "order_qnty", "num1", "other2", "other3", "tax_rate"},
            {VType::Decimal, VType::Decimal, VType::Decimal, VType::String, VType::String, VType::Decimal}) {}

    void SetUp() override {
        // The order matters, because a name must exist when an expression using it compiles:
        // sub_amount_tmp comes before c_tax_amount, and base_price_notax before amt_notax.
        g.addComputed("sub_amount_tmp", " base_price*order_qnty ");
        g.addComputed("c_tax_amount", " sub_amount_tmp  *   tax_rate / (1+ tax_rate )");
        g.addComputed("base_price_notax", " base_price /  (1+ tax_rate )");
        g.addComputed("amt_notax", " order_qnty  *  base_price_notax ");
        // If other2 or other3 is null or converts to zero, the price is base_price times num1,
        // with 1 in place of a null, zero or negative num1; otherwise it is other3 / other2. The
        // isnull tests are needed because dec(null) = 0 is false, not true.
        g.addComputed("unit_price",
                      "if (dec(other2) = 0 or isnull(other2) or dec(other3) = 0 or isnull(other3),  base_price *  "
                      "if(num1 <= 0 or isnull(num1), 1, num1 ) ,  dec(other3)  /  dec(other2 ))");
    }
    Grid g;
};

TEST_F(ExprOrderLines, BigUnitPrice) {
    struct Line {
        Value base, num1, other2, other3;
        const char* expected;
    };
    // The first line gives 100 / 5 = 20 and ignores 3 * 12. The next four each spoil one of other2
    // and other3 and fall back to 2.5 * 12 = 30. The three after them have no usable num1 either,
    // so the base price stays 2.5.
    const Line lines[] = {
        {D("3"), D("12"), S("5"), S("100"), "20"},
        {D("2.5"), D("12"), S(""), S("100"), "30"},
        {D("2.5"), D("12"), S("5"), N(VType::String), "30"},
        {D("2.5"), D("12"), S("0"), S("100"), "30"},
        {D("2.5"), D("12"), S("5"), S("0"), "30"},
        {D("2.5"), N(VType::Decimal), N(VType::String), N(VType::String), "2.5"},
        {D("2.5"), D("0"), S(""), S(""), "2.5"},
        {D("2.5"), D("-3"), S(""), S(""), "2.5"},
        {D("1"), D("1"), S("3"), S("10"), "3.333333333333333"},
    };
    // Quantity and tax rate are fixed at 2 and 0 because unit_price reads neither. Rows count from
    // 1, so the loop below pairs row r with lines[r - 1].
    for (const Line& l : lines) g.addRow({l.base, D("2"), l.num1, l.other2, l.other3, D("0")});
    for (long r = 1; r <= g.rowCount(); ++r)
        EXPECT_EQ(run(g, "unit_price", r), lines[r - 1].expected) << "line " << r;
}

TEST_F(ExprOrderLines, LineAmountsAndSums) {
    // Row 1 has the only tax: 30 * 0.17 / 1.17 = 4.3589..., so the sum over all rows equals that
    // row's own tax. The amounts are 30, 60 and 20, together 110. Quantity over num1 gives 3 / 12
    // + 24 / 12 + 5 / 1 = 7.25, the last divisor being 1 because num1 is 0.
    g.addRow({D("10"), D("3"), D("12"), S(""), S(""), D("0.17")});
    g.addRow({D("2.5"), D("24"), D("12"), S("2"), S("60"), D("0")});
    g.addRow({D("4"), D("5"), D("0"), S(""), S(""), D("0")});
    EXPECT_EQ(run(g, "sub_amount_tmp", 1), "30");
    EXPECT_EQ(run(g, "c_tax_amount", 1), "4.358974358974359");
    EXPECT_EQ(run(g, "base_price_notax", 1), "8.547008547008547");
    EXPECT_EQ(run(g, "sum(order_qnty for all)", 1), "32");
    EXPECT_EQ(run(g, "  sum(base_price*order_qnty for all) ", 2), "110");
    EXPECT_EQ(run(g, "sum(  order_qnty / (if (num1 > 0, num1, 1))  for all)", 3), "7.25");
    EXPECT_EQ(run(g, "sum( sub_amount_tmp  *   tax_rate / (1+ tax_rate ) for all)", 1), "4.358974358974359");
}

TEST_F(ExprOrderLines, ValidationRulesReadTheEditText) {
    // The accepted range includes 0 and excludes 1. Text that is no number converts to 0, so abc
    // passes the rule.
    const Case cases[] = {
        {"0.5", "true"}, {"0", "true"}, {"1", "false"}, {"-0.01", "false"}, {"abc", "true"},
    };
    for (const Case& c : cases) {
        // No row is added: the rule depends only on the edit text, which evaluation reads through
        // editText().
        g.edit = S(c.text);
        EXPECT_EQ(run(g, "number(gettext())>=0 and number(gettext())< 1", 0), c.expected) << c.text;
    }
    g.edit = S("-5");
    EXPECT_EQ(run(g, "number(gettext())>=0", 0), "false");
}

// ---------------------------------------------------------- aggregates

class ExprAggregates : public ::testing::Test {
protected:
    ExprAggregates() : g({"grp", "v", "sheet", "amt"}, {VType::String, VType::Decimal, VType::String, VType::Decimal}) {
        // two batches of sheet amounts repeated once per face value
        g.addRow({S("A"), D("1"), S("S1"), D("100")});
        // Rows of one group are kept next to each other, since aggregateRange() looks only at
        // neighbours: A is rows 1 to 3 and B is rows 4 and 5.
        g.addRow({S("A"), D("2"), S("S1"), D("100")});
        g.addRow({S("A"), N(VType::Decimal), S("S2"), D("50")});
        g.addRow({S("B"), D("4"), S("S3"), D("70")});
        g.addRow({S("B"), D("4"), S("S3"), D("70")});
        g.groupBy(0);
    }
    Grid g;
};

TEST_F(ExprAggregates, RangesDistinctAndNulls) {
    struct Agg {
        const char* text;
        long row;
        const char* expected;
    };
    // Nulls are left out of the count as well as the sum, so avg is 11 / 4 = 2.75. The plain amt
    // sum is 390; distinct sheet takes each sheet once, 100 + 50 + 70 = 220. A bare distinct uses
    // the summed value itself, which gives the same 220 here. The nested sum adds each row's group
    // sum: three times 3 plus twice 8 is 25.
    const Agg cases[] = {
        {"sum(v for all)", 1, "11"},
        {"count(v for all)", 1, "4"},           // the null is not counted
        {"count(grp for all)", 1, "5"},
        {"avg(v for all)", 1, "2.75"},
        {"max(v for all)", 1, "4"},
        {"min(v for all)", 1, "1"},
        {"max(sheet for all)", 1, "S3"},
        {"sum(v for group 1)", 2, "3"},
        {"sum(v for group 1)", 5, "8"},
        {"count(v for group 1)", 3, "2"},
        {"sum(v for page)", 1, "11"},
        {"sum(amt for all)", 1, "390"},
        {"sum(amt for all distinct sheet)", 1, "220"},
        {"sum(amt for all distinct)", 1, "220"},
        {"count(v for all distinct)", 1, "3"},
        {"count(sheet for group 1 distinct)", 4, "1"},
        {"sum(amt for all distinct grp, sheet)", 1, "220"},
        {"sum(v * 2 for all) / count(v for all)", 1, "5.5"},
        {"sum( if (grp = 'A', v, - v) for all)", 1, "-5"},
        {"sum(v for all) + v", 4, "15"},
        {"sum(sum(v for group 1) for all)", 1, "25"},
        {"crosstabsum(2)", 3, "203"},
        {"lookupdisplay(   grp  ) ", 4, "name of B"},
        {"getrow()", 4, "4"},
    };
    for (const Agg& c : cases) EXPECT_EQ(run(g, c.text, c.row), c.expected) << c.text << " @ " << c.row;
}

TEST_F(ExprAggregates, EmptyRangeAndFlags) {
    // With no rows the range is {1, 0}. Sum and count have a natural zero, while avg and max have
    // no value to give and answer null.
    Grid none({"v"}, {VType::Decimal});
    EXPECT_EQ(run(none, "sum(v for all)", 0), "0");
    EXPECT_EQ(run(none, "count(v for all)", 0), "0");
    EXPECT_EQ(run(none, "avg(v for all)", 0), "null");
    EXPECT_EQ(run(none, "max(v for all)", 0), "null");

    std::string err;
    // crosstabsum counts as an aggregate although it has no range clause, because it too reads
    // more than the current row's columns.
    EXPECT_TRUE(Expression::compile("1 + sum(v for all)", g, err)->hasAggregate());
    EXPECT_TRUE(Expression::compile("crosstabsum(1)", g, err)->hasAggregate());
    EXPECT_FALSE(Expression::compile("v > 1 and sheet like 'S%'", g, err)->hasAggregate());

    // names() lists a name once, in order of first use: v is column 1, amt 3, sheet 2, and the
    // second v adds nothing. Subtracting the text column still compiles; unsuitable types show up
    // only in evaluation, as null.
    auto e = Expression::compile("v + amt * v - sheet", g, err);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->names().size(), 3u);
    EXPECT_EQ(e->names()[0].index, 1);
    EXPECT_EQ(e->names()[1].index, 3);
    EXPECT_EQ(e->names()[2].index, 2);
}

// ----------------------------------------------- rows, names, context

TEST(ExprRows, OffsetsCurrentRowAndNames) {
    Grid g({"qty", "Flag"}, {VType::Decimal, VType::String});
    g.addRow({D("1"), S("0")});
    g.addRow({D("2"), S("1")});
    g.addRow({D("3"), S("2")});
    // The current row stays at 2 while the cases evaluate other rows, so getrow() and currentrow()
    // agree on row 2 only.
    g.current = 2;
    struct R {
        const char* text;
        long row;
        const char* expected;
    };
    // An offset is relative to the evaluated row, and one that leaves the grid gives null rather
    // than an error: qty[-1] is null on row 1 and 1 on row 2. On row 3 the nested IF reaches
    // rgb(221, 221, 0), which is 221 + 221 * 256 = 56797.
    const R cases[] = {
        {"qty[-1]", 1, "null"},
        {"qty[-1]", 2, "1"},
        {"qty[1]", 2, "3"},
        {"qty[1]", 3, "null"},
        {"qty[ -2 ] + qty", 3, "4"},
        {"isnull(qty[-1])", 1, "true"},
        {"QTY * 2", 2, "4"},
        {"flag", 2, "1"},
        {"IF (getrow()=currentrow(),700,400)", 2, "700"},
        {"IF (getrow()=currentrow(),700,400)", 3, "400"},
        {"if(flag='0',0,if(flag='1',rgb(0,221,0),if(flag='2',rgb(221,221,0),rgb(221,0,0))))", 3, "56797"},
        {"if(flag = '1', '√','')", 2, "√"},
        {"if(flag = '1', '√','')", 1, ""},
    };
    for (const R& c : cases) EXPECT_EQ(run(g, c.text, c.row), c.expected) << c.text << " @ " << c.row;
}

TEST(ExprRows, ComputedFieldCycleGivesNullNotACrash) {
    Grid g({"qty"}, {VType::Decimal});
    g.addRow({D("2")});
    // c_b is declared first so that c_a can compile against it; giving c_b its expression
    // afterwards closes the loop. The cycle therefore appears only in evaluation, where it must
    // end in null.
    g.declareComputed("c_b");
    g.addComputed("c_a", "qty + c_b");
    g.addComputed("c_b", "c_a * 2");
    g.addComputed("c_ok", "qty * 3");
    EXPECT_EQ(run(g, "c_a", 1), "null");
    EXPECT_EQ(run(g, "isnull(c_b)", 1), "true");
    // This field is outside the cycle and must evaluate normally after it: 2 * 3 + 1 = 7.
    EXPECT_EQ(run(g, "c_ok + 1", 1), "7");  // nothing left behind by the cycle
}

// -------------------------------------------------------------- errors

TEST(ExprErrors, BrokenExpressionsNamePosition) {
    Grid g({"x", "s"}, {VType::Decimal, VType::String});
    g.addRow({D("1"), S("a")});
    // Positions count characters from 1, and text that stops too early is reported one past its
    // end: "1 +" has three characters, so position 4. A wrong number of arguments points at the
    // function name, and an unexpected token at itself. A literal too large for a number is
    // refused here, while 10 ^ 40 compiles and becomes null when evaluated.
    const Case cases[] = {
        {"(1 + 2", "at position 7"},
        {"1 + 2)", "at position 6"},
        {"1 + * 2", "at position 5"},
        {"1 +", "at position 4"},
        {"1 2", "at position 3"},
        {")", "at position 1"},
        {"", "at position 1"},
        {"   ", "at position 4"},
        {"nosuch(1)", "unknown function 'nosuch' at position 1"},
        {"x + nosuch", "unknown name 'nosuch' at position 5"},
        {"'abc", "unterminated text literal at position 1"},
        {"x = \"abc", "at position 5"},
        {"if(1, 2)", "at position 1"},
        {"left('a')", "at position 1"},
        {"sum(x for)", "at position 10"},
        {"sum(x for group)", "at position 16"},
        {"sum(x for group 0)", "at position 17"},
        {"sum(x for all", "at position 14"},
        {"sum()", "at position 5"},
        {"x between 1", "at position 12"},
        {"x between 1 or 2", "at position 13"},
        {"x in 1", "at position 6"},
        {"x in (1, 2", "at position 11"},
        {"x not 1", "at position 3"},
        {"case(x)", "at position 7"},
        {"case(x when 1 'a')", "at position 15"},
        {"x[1.5]", "at position 3"},
        {"x[1", "at position 4"},
        {"lookupdisplay(1)", "at position 15"},
        {"@", "unexpected character '@' at position 1"},
        {"中 + 1", "at position 1"},
        {"'中文' + 中", "at position 8"},    // counted in characters
        {"x = = 1", "at position 5"},
        {"and", "at position 1"},
        {"x and", "at position 6"},
        {"not", "at position 4"},
        {"1.2.3", "at position 4"},
        {"12abc", "at position 3"},
        {"1 + 1e400", "invalid number '1e400' at position 5"},
        {"123456789012345678901234567890123456789012345", "at position 1"},
        {"x(1)", "unknown function 'x' at position 1"},
        {"1 +\x01 2", "byte 0x01 at position 4"},
    };
    for (const Case& c : cases) {
        // The starting text holds none of the expected parts, so a compile that fails without
        // setting err is caught by the search below.
        std::string err = "unchanged";
        auto e = Expression::compile(c.text, g, err);
        EXPECT_FALSE(e) << c.text;
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.text << " -> " << err;
    }
}

TEST(ExprErrors, HugeNestingAndLengthAreRefused) {
    Grid g({"x"}, {VType::Decimal});
    g.addRow({D("1")});
    // Each text strains the parser in its own way: open brackets, balanced brackets, signs, NOT,
    // nested IF, and long flat chains of + and AND. The balanced one and the chains follow the
    // grammar, so they must be refused for size alone, with an error instead of an exhausted
    // stack.
    const std::vector<std::string> hostile = {
        std::string(100000, '('),
        std::string(100000, '(') + "1" + std::string(100000, ')'),
        std::string(50000, '-') + "1",
        [] { std::string s; for (int i = 0; i < 20000; ++i) s += "not "; return s + "1 = 1"; }(),
        [] { std::string s; for (int i = 0; i < 20000; ++i) s += "if(1,"; return s; }(),
        [] { std::string s = "1"; for (int i = 0; i < 50000; ++i) s += "+1"; return s; }(),
        [] { std::string s = "x"; for (int i = 0; i < 50000; ++i) s += " and x"; return s; }(),
    };
    for (const std::string& text : hostile) {
        std::string err;
        auto e = Expression::compile(text, g, err);
        EXPECT_FALSE(e) << text.substr(0, 40);
        EXPECT_NE(err.find("at position"), std::string::npos) << err;
    }
    // Nesting within the limits still works.
    std::string deep = std::string(150, '(') + "x" + std::string(150, ')');
    EXPECT_EQ(run(g, deep + " + 1", 1), "2");
    std::string chain = "0";
    for (int i = 0; i < 500; ++i) chain += "+x";
    EXPECT_EQ(run(g, chain, 1), "500");
}

// Random bytes and mutations of real expressions: every input either
// compiles and evaluates, or answers an error with a position.
TEST(ExprErrors, FuzzNeverCrashes) {
    Grid g({"base_price", "order_qnty", "num1", "other2", "other3", "grp"},
           {VType::Decimal, VType::Decimal, VType::Decimal, VType::String, VType::String, VType::String});
    // The first row has usable values throughout; the second mixes nulls, a zero and an empty
    // text, so the same compiled input also meets null handling and division by zero.
    g.addRow({D("3"), D("2"), D("12"), S("5"), S("100"), S("A")});
    g.addRow({N(VType::Decimal), D("0"), N(VType::Decimal), S(""), N(VType::String), S("B")});
    g.groupBy(5);
    // Together the seeds cover functions, aggregates with group and distinct, CASE, row offsets,
    // text escapes and the edit text, so that a few small edits land near real syntax.
    const std::vector<std::string> seeds = {
        "if (dec(other2) = 0 or isnull(other2) or dec(other3) = 0 or isnull(other3),  base_price *  if(num1 <= 0 "
        "or isnull(num1), 1, num1 ) ,  dec(other3)  /  dec(other2 ))",
        "sum(  order_qnty / (if (num1 > 0, num1, 1))  for all)",
        "number(gettext())>=0 and number(gettext())< 1",
        "sum(base_price for group 1 distinct grp, other2) + count(grp for all distinct)",
        "case(grp when 'A' then 1 when 'B', 'C' then 2 when is > 'x' then 3 else 4)",
        "grp like 'A%' and not order_qnty between 1 and 3 or grp not in ('a', 'b')",
        "bitmap('bitmap\\flag' + right('0000' + string(base_price, '#,##0.00'), 4) + '.jpg')",
        "base_price[-1] ^ 2 - mod(order_qnty, 0) / relativedate(today(), 3) + 'it~'s'",
    };
    const std::string alphabet = "()[],+-*/^=<>'\"~ .0123456789abcdefxyz%_\t";
    const std::vector<std::string> words = {" and ", " or ", " not ", " in ", " like ", " between ", " for ",
                                            " all ", " group ", " distinct ", " when ", " then ", " else ",
                                            "sum(", "if(", "case(", "(", ")", ",", "'", "\"", "[-1]", "~"};
    const char* seedEnv = std::getenv("HOST_EXPR_FUZZ_SEED");
    // The default seed is fixed so that a failure comes back on the next run with the same
    // standard library; HOST_EXPR_FUZZ_SEED picks another sequence.
    std::mt19937 rng(seedEnv ? static_cast<unsigned>(std::atoi(seedEnv)) : 20240521u);
    // Both ends are inclusive, so pick(n) gives 0 to n - 1. n must not be 0, since n - 1 would
    // wrap round to the largest size.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    int compiled = 0;
    // HOST_EXPR_FUZZ=n runs n inputs instead of the quick default.
    const char* env = std::getenv("HOST_EXPR_FUZZ");
    const int rounds = env ? std::max(1, std::atoi(env)) : 4000;
    for (int i = 0; i < rounds; ++i) {
        std::string s;
        // Every tenth input is 0 to 39 raw bytes, which may include zero bytes and broken
        // character sequences; the others are edited seeds.
        if (i % 10 == 0) {
            size_t n = pick(40);
            for (size_t k = 0; k < n; ++k) s += static_cast<char>(pick(256));
        } else {
            s = seeds[pick(seeds.size())];
            int edits = 1 + static_cast<int>(pick(4));
            // Erasing can empty the text, and the loop stops then because case 3 calls
            // pick(s.size()).
            for (int k = 0; k < edits && !s.empty(); ++k) {
                // The position may equal the length, so an insert can also append.
                size_t at = pick(s.size() + 1);
                switch (pick(4)) {
                    case 0: s.insert(at, 1, alphabet[pick(alphabet.size())]); break;
                    // The position is pulled back to the last character, so an erase always
                    // removes at least one.
                    case 1: s.erase(std::min(at, s.size() - 1), 1 + pick(6)); break;
                    case 2: s.insert(at, words[pick(words.size())]); break;
                    case 3: {
                        // A piece of up to 19 characters is copied to another place, which yields
                        // doubled operators and unbalanced brackets. substr stops at the end of
                        // the text, so from + len may run past it.
                        size_t from = pick(s.size()), len = pick(20);
                        s.insert(at, s.substr(from, len));
                        break;
                    }
                }
            }
        }
        std::string err;
        auto e = Expression::compile(s, g, err);
        if (e) {
            ++compiled;
            EXPECT_TRUE(err.empty());
            // Row 0 belongs to no record, and rows 1 and 2 are the two added above. The results
            // are discarded, since the check is that evaluation returns at all.
            for (long r = 0; r <= 2; ++r) {
                (void)e->evaluate(g, r);
                (void)e->test(g, r);
            }
        } else {
            EXPECT_NE(err.find("at position "), std::string::npos) << s << " -> " << err;
        }
    }
    // Without this, a parser that refused nearly everything would pass. compiled cannot exceed
    // rounds, so HOST_EXPR_FUZZ has to be above 50 for the check to be met.
    EXPECT_GT(compiled, 50);  // the mutations still reach the evaluator
}

}  // namespace
