// The scenario runner's own checks: parsing, matching and how failures
// are reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "host/value.h"
#include "tests/scenario/scenario.h"

using namespace scenario;

// Pins down the scenario runner from three sides: parse() on texts held in strings and on include
// files written to a temporary folder, matches() and valueText() on single values, and run() on
// whole scenarios with default options. The parse tests look at the steps, lines and rows that
// come out and at the wording of the first error. The run test goes through both halves, parsing a
// text and then counting the failures the session recorded, in order. Sizes are asserted before
// elements are indexed, so a wrong count ends the test instead of reading past a vector.
TEST(ScenarioParse, CasesTablesAndIncludes) {
    // The process id keeps test processes running at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("scn_parse_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // parse() opens the file.
    std::ofstream((dir / "fx.inc").string()) << "sql: insert into t values (1)\ninclude fx2.inc\n";
    std::ofstream((dir / "fx2.inc").string()) << "set x = 1\n";
    std::ofstream((dir / "loop.inc").string()) << "include loop.inc\n";
    Scenario sc;
    std::vector<std::string> errors;
    // No a.scn is written: parse() gets the text directly, and the path serves to find the
    // includes in the same folder.
    std::string file = (dir / "a.scn").string();
    ASSERT_TRUE(parse("include fx.inc\nlogin 1001\ncase first\n  click a\nend\n"
                      "table q amount\n  type dw_1 1 qty ${q}\n----\n1 | 2\n\n3 | 6\nend\n",
                      file, sc, errors))
        << errors[0];
    // Five steps: sql from fx.inc, set from fx2.inc, login, case and table. The include lines
    // leave no step of their own.
    ASSERT_EQ(sc.steps.size(), 5u);
    // Included steps keep the place they were written.
    EXPECT_EQ(sc.steps[0].file, (dir / "fx.inc").string());
    EXPECT_EQ(sc.steps[1].verb, "set");
    EXPECT_EQ(sc.steps[1].line, 1);
    EXPECT_EQ(sc.steps[2].verb, "login");
    EXPECT_EQ(sc.steps[3].verb, "case");
    ASSERT_EQ(sc.steps[3].body.size(), 1u);
    EXPECT_EQ(sc.steps[4].args, (std::vector<std::string>{"q", "amount"}));
    // The blank line between the two rows is skipped, because a table runs up to its end line.
    EXPECT_EQ(sc.steps[4].rows, (std::vector<std::vector<std::string>>{{"1", "2"}, {"3", "6"}}));
    ASSERT_EQ(sc.steps[4].body.size(), 1u);

    errors.clear();
    EXPECT_FALSE(parse("include loop.inc\n", file, sc, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("includes itself"), std::string::npos) << errors[0];
    std::filesystem::remove_all(dir);
}

TEST(ScenarioParse, StepsHeadersBlocksAndErrors) {
    Scenario sc;
    std::vector<std::string> errors;
    ASSERT_TRUE(parse("# comment\nbackends: sqlite pg\n\nsql 2: update t set a = 1\n"
                      "type sle_name \"张 三\"\ndialog scn_w_pick\n  click cb_ok\nend\n"
                      "query select a, b from t\n----\n1 | x\nNULL | ''\n\ncell dw_1 1 a = 5\n",
                      "a.scn", sc, errors))
        << errors[0];
    // The short name pg is stored as postgresql, the form Options::backend uses.
    EXPECT_EQ(sc.backends, (std::vector<std::string>{"sqlite", "postgresql"}));
    ASSERT_EQ(sc.steps.size(), 5u);
    EXPECT_EQ(sc.steps[0].verb, "sql");
    // What stands before the colon becomes arguments; the statement after it stays unsplit in
    // text.
    EXPECT_EQ(sc.steps[0].args, (std::vector<std::string>{"2"}));
    EXPECT_EQ(sc.steps[0].text, "update t set a = 1");
    EXPECT_EQ(sc.steps[1].args, (std::vector<std::string>{"sle_name", "张 三"}));
    EXPECT_EQ(sc.steps[2].verb, "dialog");
    ASSERT_EQ(sc.steps[2].body.size(), 1u);
    EXPECT_EQ(sc.steps[2].body[0].line, 7);
    // Unlike in a table, a blank line ends the rows of a query. NULL and '' are kept as written,
    // since their meaning is settled by matches().
    EXPECT_EQ(sc.steps[3].rows, (std::vector<std::vector<std::string>>{{"1", "x"}, {"NULL", "''"}}));
    EXPECT_EQ(sc.steps[4].line, 14);

    struct Bad {
        const char* text;
        const char* error;
    };
    // An unclosed block is reported at the line that opened it, a bad row at its own line: the
    // three-cell row is the fourth line of its text.
    const Bad bad[] = {
        {"sql update t\n", "a.scn:1: sql needs a ':'"},
        {"query select 1\n1\n", "a.scn:1: query needs a \"----\""},
        {"dialog w\nclick x\n", "a.scn:1: dialog without end"},
        {"end\n", "a.scn:1: end without a dialog"},
        {"type x \"open\n", "a.scn:1: unterminated quote"},
        {"click x\nbackends: sqlite\n", "a.scn:2: header lines come before"},
        {"backends: oracle\n", "a.scn:1: unknown backend"},
        {"case one\nclick x\nend\nclick y\n", "a.scn:4: steps after the first case belong inside a case"},
        {"case one\ncase two\nend\nend\n", "a.scn:2: a case stands at the top"},
        {"table a b\nclick ${a}\n----\n1 | 2 | 3\nend\n", "a.scn:4: this row has 3 cells, the table 2"},
        {"table a\nclick ${a}\nend\n", "a.scn:1: the table has no rows"},
        {"include nosuch.inc\n", "a.scn:1: cannot read the included file nosuch.inc"},
    };
    for (const Bad& b : bad) {
        errors.clear();
        EXPECT_FALSE(parse(b.text, "a.scn", sc, errors)) << b.text;
        ASSERT_FALSE(errors.empty()) << b.text;
        // rfind from position 0 tests for a prefix, so a message may go on after the part given
        // here.
        EXPECT_EQ(errors[0].rfind(b.error, 0), 0u) << errors[0];
    }
}

TEST(ScenarioMatch, ExpectedTexts) {
    struct Case {
        const char* expected;
        const char* actual;
        bool match;
    };
    // Numbers compare by value, but only in plain form: 10 equals 10.00, while 001 and 1 differ,
    // as codes with leading zeros must. A date matches a datetime only at midnight.
    const Case cases[] = {
        {"*", "anything", true},       {"~保存", "保存成功", true},   {"~失败", "保存成功", false},
        {"''", "", true},              {"''", "x", false},            {"10", "10.00", true},
        {"10.5", "10.50", true},       {"10", "10.01", false},        {"2024-01-05", "2024-01-05 00:00:00", true},
        {"2024-01-05", "2024-01-05 10:00:00", false},                 {"NULL", "NULL", true},
        {"001", "1", false}, {"0.5", ".5", false}, {"-2", "-2.0", true},            {"PO001", "PO1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(matches(c.expected, c.actual), c.match) << c.expected << " / " << c.actual;
    EXPECT_EQ(valueText(host::Value::null(host::VType::String)), "NULL");
    EXPECT_EQ(valueText(host::Value("PO  ")), "PO");
    EXPECT_EQ(valueText(host::Value(host::DateTime{{2024, 1, 5}, {8, 3, 0}})), "2024-01-05 08:03:00");
    EXPECT_EQ(valueText(host::Value(host::Decimal::parse("12.5000").value())), "12.5");
}

TEST(ScenarioRun, FailuresNameTheirLineAndChecksGoOn) {
    Scenario sc;
    std::vector<std::string> errors;
    ASSERT_TRUE(parse("open scn_w_demo x\n"
                      "title = \"演示 y\"\n"        // fails, goes on
                      "click cb_greet\n"            // an OK box: answered, must be checked
                      "click cb_delete\n"           // line 4: the unchecked box is reported; YesNo unanswered
                      "text st_result = never\n",   // not reached
                      "f.scn", sc, errors));
    auto failures = run(sc, Options{});
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].where, "f.scn:2");
    EXPECT_NE(failures[0].message.find("演示 x"), std::string::npos);
    EXPECT_EQ(failures[1].where, "f.scn:4");
    EXPECT_NE(failures[1].message.find("not checked"), std::string::npos);
    EXPECT_EQ(failures[2].where, "f.scn:4");
    EXPECT_NE(failures[2].message.find("nothing answered"), std::string::npos);

    // An unknown step and a refused class stop the scenario where they are.
    ASSERT_TRUE(parse("frobnicate x\n", "g.scn", sc, errors));
    // An unknown verb passes the parser and is found only when the step runs.
    failures = run(sc, Options{});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].where, "g.scn:1");
    ASSERT_TRUE(parse("open w_not_registered\nclick x\n", "h.scn", sc, errors));
    failures = run(sc, Options{});
    // A count of one shows that the click after the refused open was not tried.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].where, "h.scn:1");
    EXPECT_NE(failures[0].message.find("refused"), std::string::npos);
}
