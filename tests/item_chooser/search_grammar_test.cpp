// The chooser's search grammar as a table: what each text is read as, and
// the expressions the list's filter and the find-next make of it.
#include <gtest/gtest.h>

#include <string>

#include "item_chooser/search_grammar.h"

namespace {

using item_chooser::filterExpression;
using item_chooser::findExpression;
using item_chooser::parseSearch;
using Kind = item_chooser::SearchText::Kind;

// The column, op and number are looked at only for Compare rows; rows of the other kinds leave
// them "" as fillers.
struct Case {
    const char* text;
    Kind kind;
    const char* column;  // Compare: the one column, "" for stock or wholesale price
    const char* op;
    const char* number;
};

// An operator counts only as the very first character or directly after one of the letters v, s, p
// and b, in either case. A blank before it therefore turns " <5" and "v <5" into plain text, while
// a blank after it stays in the number: "v< 5" gives " 5".
TEST(SearchGrammar, ReadsEveryFormOfTheText) {
    const Case cases[] = {
        {"*", Kind::All, "", "", ""},
        {"*a", Kind::Text, "", "", ""},
        {"<5", Kind::Compare, "", "<", "5"},
        {"<=5", Kind::Compare, "", "<=", "5"},
        {">=5", Kind::Compare, "", ">=", "5"},
        {"=0", Kind::Compare, "", "=", "0"},
        {"<>5", Kind::Compare, "", "<", ">5"},   // no operator of its own
        {"=>5", Kind::Compare, "", "=", ">5"},
        {"<", Kind::Compare, "", "<", ""},
        {"v>=100", Kind::Compare, "stock_qty", ">=", "100"},
        {"V>=100", Kind::Compare, "stock_qty", ">=", "100"},
        {"s<12.5", Kind::Compare, "pifanew_price", "<", "12.5"},
        {"p<=5", Kind::Compare, "pifajz_price", "<=", "5"},
        {"B=0", Kind::Compare, "base_price", "=", "0"},
        {"v>=", Kind::Compare, "stock_qty", ">=", ""},
        {"v< 5", Kind::Compare, "stock_qty", "<", " 5"},
        {"v5", Kind::Text, "", "", ""},
        {"b", Kind::Text, "", "", ""},
        {"x<5", Kind::Text, "", "", ""},
        {"v <5", Kind::Text, "", "", ""},
        {" <5", Kind::Text, "", "", ""},
        {"测试", Kind::Text, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto s = parseSearch(c.text, true);
        EXPECT_EQ(s.kind, c.kind);
        // What the parser leaves in the other fields for All and Text is not pinned down.
        if (c.kind != Kind::Compare) continue;
        EXPECT_EQ(s.column, c.column);
        EXPECT_EQ(s.op, c.op);
        EXPECT_EQ(s.number, c.number);
    }
    // The find-next knows no column letters.
    EXPECT_EQ(parseSearch("v>=100", false).kind, Kind::Text);
    EXPECT_EQ(parseSearch(">=100", false).op, ">=");
}

TEST(SearchGrammar, BuildsTheFilterAndTheFindNext) {
    // An empty text gives an empty expression, unlike "*", which gives a condition true for every
    // row.
    EXPECT_EQ(filterExpression("", false), "");
    EXPECT_EQ(findExpression(""), "");
    EXPECT_EQ(filterExpression("*", true), "1=1");
    EXPECT_EQ(findExpression("*"), "1=1");
    EXPECT_EQ(filterExpression("v>=100", false), "(stock_qty >= DEC('100'))");
    // Without a column letter a row matches when either its stock or its pifajz_price satisfies
    // the comparison.
    EXPECT_EQ(filterExpression("<5", false), "(stock_qty < DEC('5')) or (pifajz_price < DEC('5'))");
    EXPECT_EQ(findExpression("<5"), "(stock_qty < DEC('5')) or (pifajz_price < DEC('5'))");
    // The filter looks in four columns, the find-next below in two.
    EXPECT_EQ(filterExpression("abc", false),
              "(pos(item_name, 'abc')>0) or (pos(item_no, 'abc')>0) or (pos(item_subno, 'abc')>0) or "
              "(pos(unit_no, 'abc')>0) ");
    // the dictionary's answer: the values within the text
    EXPECT_EQ(filterExpression("abc", true),
              "(pos('abc', item_name)>0) or (pos('abc', item_no)>0) or (pos('abc', unit_no)>0) or "
              "(pos('abc', item_subno)>0) ");
    // The same kind of text the filter turns into a comparison is here searched for literally,
    // letter and operator included.
    EXPECT_EQ(findExpression("v<5"), "(pos(item_name, 'v<5')>0) or (pos(item_no, 'v<5')>0) ");
    // quotes stay literals, in the number text too
    EXPECT_EQ(findExpression("无'价"), "(pos(item_name, '无~'价')>0) or (pos(item_no, '无~'价')>0) ");
    // The quote is escaped with ~ because it would otherwise end the literal inside DEC.
    EXPECT_EQ(filterExpression("<'5", false), "(stock_qty < DEC('~'5')) or (pifajz_price < DEC('~'5'))");
}

}  // namespace
