// The SQL rewrite and the DDL types, without a database.
#include <gtest/gtest.h>

#include <stdexcept>

#include "db/datetime_sql.h"
#include "db/sql_rewrite.h"
#include "db/transaction.h"

using db::sql::Flavour;
using db::sql::rewrite;

TEST(SqlRewrite, PlaceholdersSkipLiteralsAndComments) {
    // Four question marks sit inside a string, a quoted name, a line comment and a block comment
    // and must survive as they are. The line comment ends at the newline, so the mark after it
    // counts again: the two real placeholders become $1 and $2, in order of appearance.
    auto r = rewrite("select '?', \"a?\" -- ?\n from t where a = ? /* ? */ and b = ?", Flavour::PostgreSQL);
    EXPECT_EQ(r.text, "select '?', \"a?\" -- ?\n from t where a = $1 /* ? */ and b = $2");
    EXPECT_EQ(r.paramCount, 2);
    // SQLite keeps its plain question marks, so the text comes back unchanged; the doubled quote
    // belongs to the literal.
    EXPECT_EQ(rewrite("select 'it''s ?' , ?", Flavour::SQLite).text, "select 'it''s ?' , ?");
}

TEST(SqlRewrite, TsqlFunctionsBecomeTheSharedForms) {
    // The expected texts are exact down to the blanks. In convert(char(10), d, 111) each argument
    // keeps its own leading blank and is joined with a comma and a blank, hence two blanks before
    // 111; the length 10 moves to the end. Without a style NULL is passed, and a varchar without a
    // length counts as 30.
    struct Case {
        const char* in;
        const char* sqlite;
        const char* pg;
    } cases[] = {
        {"select isnull(a, 0) from t", "select coalesce(a, 0) from t", "select coalesce(a, 0) from t"},
        {"select dateadd ( dd , - 5 , getdate ( ) )", "select dateadd ( 'day' , - 5 , getdate ( ) )",
         "select dateadd ( 'day' , - 5 , getdate ( ) )"},
        {"select datediff(month, a, b)", "select datediff('month', a, b)", "select datediff('month', a, b)"},
        {"select convert(char(10), d, 111)", "select bo_convert_text( d,  111, 10)",
         "select bo_convert_text( d,  111, 10)"},
        {"select convert(datetime, convert(char(10), x.d, 111))",
         "select bo_datetime( bo_convert_text( x.d,  111, 10))", "select bo_datetime( bo_convert_text( x.d,  111, 10))"},
        {"select convert(varchar, n)", "select bo_convert_text( n, NULL, 30)", "select bo_convert_text( n, NULL, 30)"},
        {"select convert(decimal(18,2), ?)", "select round(cast( ? as real), 2)",
         "select cast( $1 as numeric(18,2))"},
        {"select right(a, 2), b from t left join u on 1 = 1", "select bo_right(a, 2), b from t left join u on 1 = 1",
         "select right(a, 2), b from t left join u on 1 = 1"},
        {"where name like ?", "where name like ?", "where (name)::text like $1 ESCAPE ''"},
        {"where substring(t.no, 1, 2) not like 'S%' and x = 1",
         "where substring(t.no, 1, 2) not like 'S%' and x = 1",
         "where (substring(t.no, 1, 2))::text not like 'S%' ESCAPE '' and x = 1"},
        {"where a like '%' || ? || '%' escape '!'", "where a like '%' || ? || '%' escape '!'",
         "where (a)::text like '%' || $1 || '%' escape '!'"},
        {"case when a like 'x%' then 1 end", "case when a like 'x%' then 1 end",
         "case when (a)::text like 'x%' ESCAPE '' then 1 end"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rewrite(c.in, Flavour::SQLite).text, c.sqlite) << c.in;
        // PostgreSQL treats a backslash in a LIKE pattern as an escape unless told otherwise, and
        // SQLite does not. The appended ESCAPE '' levels this, and a pattern with its own escape
        // clause keeps that one. The clause has to land right after the pattern, before "and" or
        // "then".
        EXPECT_EQ(rewrite(c.in, Flavour::PostgreSQL).text, c.pg) << c.in;
    }
}

// PostgreSQL ranks nulls above all values and SQLite below them, so an ascending key needs NULLS
// FIRST and a descending key NULLS LAST to give the same row order on both.
TEST(SqlRewrite, OrderByPlacesNullsAsSQLiteDoes) {
    struct Case {
        const char* in;
        const char* pg;
    } cases[] = {
        {"select a from t order by a", "select a from t order by a NULLS FIRST"},
        {"select a from t order by t.a asc, b desc, coalesce(c, 0)",
         "select a from t order by t.a asc NULLS FIRST, b desc NULLS LAST, coalesce(c, 0) NULLS FIRST"},
        {"select a from t order by a nulls last, b", "select a from t order by a nulls last, b NULLS FIRST"},
        {"select * from (select a from t order by a limit 5) x order by 1 desc",
         "select * from (select a from t order by a NULLS FIRST limit 5) x order by 1 desc NULLS LAST"},
        {"select row_number() over (order by a rows unbounded preceding), string_agg(b, ',' order by b) from t",
         "select row_number() over (order by a NULLS FIRST rows unbounded preceding), "
         "string_agg(b, ',' order by b NULLS FIRST) from t"},
        {"select a from t order by a -- last\n", "select a from t order by a NULLS FIRST -- last\n"},
        {"select 'order by x' from t", "select 'order by x' from t"},
    };
    for (const auto& c : cases) {
        // Each sort key gets its own clause, placed before a limit, a window frame, a closing
        // parenthesis or a trailing comment. The comma inside coalesce(c, 0) does not start a new
        // key, and a key that already says where its nulls go is left alone.
        EXPECT_EQ(rewrite(c.in, Flavour::PostgreSQL).text, c.pg) << c.in;
        EXPECT_EQ(rewrite(c.in, Flavour::SQLite).text, c.in) << c.in;
    }
}

TEST(SqlRewrite, SplitsStatementsOutsideLiterals) {
    auto s = db::sql::splitStatements("insert into t values ('a;b'); -- x;\n update t set a = ?;  ; ");
    // The semicolons in the literal and in the comment do not split, and the blank pieces at the
    // end are dropped.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], "insert into t values ('a;b')");
    EXPECT_EQ(db::sql::countParams(s[1]), 1);

    // A trigger's body keeps its own statements; CASE ... END inside it
    // does not end the body.
    auto t = db::sql::splitStatements(
        "create trigger tr before insert on t begin select case when new.a < 0 then raise(abort, 'x') end; "
        "update u set n = n + 1; end; insert into t values (1)");
    // Splitting at every semicolon would give four pieces. The trigger runs on to the end that
    // closes its begin, so only the insert follows it.
    ASSERT_EQ(t.size(), 2u);
    // The blank after the separating semicolon stays with the next statement.
    EXPECT_EQ(t[1], " insert into t values (1)");
    EXPECT_NE(t[0].find("n + 1; end"), std::string::npos);
}

// SQLite's RTRIM collation ignores trailing blanks in comparisons, which matches how PostgreSQL
// compares char columns. The identity type already carries the primary key, so a column declared
// with it needs no further key clause.
TEST(DdlType, MapsDeclaredTypesPerBackend) {
    struct Case {
        const char* declared;
        const char* sqlite;
        const char* pg;
    } cases[] = {
        {"char(8)", "char(8) COLLATE RTRIM", "char(8)"},
        {"varchar(40)", "varchar(40)", "varchar(40)"},
        {"decimal(18,4)", "decimal(18,4)", "numeric(18,4)"},
        {"numeric(12, 2)", "decimal(12,2)", "numeric(12,2)"},
        {"datetime", "datetime", "timestamp"},
        {"int", "integer", "integer"},
        {"identity", "INTEGER PRIMARY KEY AUTOINCREMENT", "integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db::ddlType("sqlite", c.declared), c.sqlite);
        EXPECT_EQ(db::ddlType("postgresql", c.declared), c.pg);
    }
    // A length that is no number, an unknown type and an unknown backend all throw instead of
    // reaching the DDL text.
    EXPECT_THROW(db::ddlType("sqlite", "char(x)"), std::invalid_argument);
    EXPECT_THROW(db::ddlType("sqlite", "blobby"), std::invalid_argument);
    EXPECT_THROW(db::ddlType("oracle", "int"), std::invalid_argument);
}

TEST(SqlRewrite, BrokenTextIsPassedOnForTheServerToRefuse) {
    const char* broken[] = {"convert(", "convert(char(10)", "convert(char(10), x", "select 'abc", "like", "a like",
                            "like ?", "dateadd(", "dateadd(dd", "isnull(", ")", "((", "/* open", "$$ x", "$t$ x $t",
                            "x like (", "x like right(", "x not like", "a) like b)", "select \"q", "?? ? ?", ";;;"};
    for (const char* sql : broken) {
        for (auto f : {Flavour::SQLite, Flavour::PostgreSQL}) {
            auto r = rewrite(sql, f);
            // For SQLite the rewritten text may grow but not shrink, which would show that part of
            // a broken statement had been swallowed.
            EXPECT_FALSE(f == Flavour::SQLite && r.text.size() < std::string_view(sql).size()) << sql;
        }
        // The result is not looked at: the call only has to return on unfinished quotes, comments
        // and parentheses.
        db::sql::splitStatements(sql);
    }
    // Random token salads: no crash, no hang.
    unsigned seed = 12345;
    const char* pieces[] = {"convert", "(", ")", ",", "?", "'x'", " like ", " not ", " escape ", "isnull", "dateadd",
                            "dd", "char(10)", ";", "--c\n", "/*", "*/", "$$", "a", ".", "||", " ", "right", "'",
                            "\"", "111"};
    for (int n = 0; n < 5000; ++n) {
        std::string s;
        for (int k = 0; k < 30; ++k) {
            // A fixed seed and a linear congruential step give the same 5000 texts on every run,
            // so a failure can be repeated. The unsigned product wraps by definition. The index
            // comes from the upper bits, since the low bits of such a generator repeat after short
            // cycles.
            seed = seed * 1103515245 + 12345;
            s += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
        }
        rewrite(s, Flavour::PostgreSQL);
        rewrite(s, Flavour::SQLite);
    }
}

TEST(StoredDateTimes, ReadTheStoredFormsAndRefuseDaysThatDoNotExist) {
    // For an invalid text only the missing result is compared, so want stays empty there. The last
    // time field counts millionths of a second: a fraction of .5 reads as 500000.
    struct Case { const char* text; bool valid; host::DateTime want; };
    const Case cases[] = {
        {"2026-06-01 08:30:05", true, {{2026, 6, 1}, {8, 30, 5, 0}}},
        {"  2026-06-01 08:30:05  ", true, {{2026, 6, 1}, {8, 30, 5, 0}}},  // blanks around it
        {"2026/06/01", true, {{2026, 6, 1}, {0, 0, 0, 0}}},
        {"2026-06-01T23:59", true, {{2026, 6, 1}, {23, 59, 0, 0}}},
        {"2026-06-01 08:30:05.5", true, {{2026, 6, 1}, {8, 30, 5, 500000}}},
        {"2024-02-29 00:00:00", true, {{2024, 2, 29}, {0, 0, 0, 0}}},
        {"2000-02-29", true, {{2000, 2, 29}, {0, 0, 0, 0}}},
        {"2023-02-29", false, {}},
        {"1900-02-29", false, {}},
        {"2026-04-31", false, {}},
        {"2026-13-01", false, {}},
        {"2026-06-01 24:00:00", false, {}},
        {"2026-06-01 08:30:05 BC", false, {}},
        {"2026-06-01 08:30:05.", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = db::dt::parse(c.text);
        // Stops at the first text whose validity is judged wrongly; the trace names it.
        ASSERT_EQ(d.has_value(), c.valid);
        if (d) {
            EXPECT_EQ(*d, c.want);
        }
    }
    EXPECT_EQ(db::dt::daysInMonth(2024, 2), 29);
    // 2100 divides by 100 but not by 400, so it is no leap year, unlike 2000 in the cases above.
    EXPECT_EQ(db::dt::daysInMonth(2100, 2), 28);
    EXPECT_EQ(db::dt::daysInMonth(2026, 12), 31);
    // A month outside the calendar has zero days, so no day number can fit it.
    EXPECT_EQ(db::dt::daysInMonth(2026, 13), 0);
}
