// The one SQL text of the system, turned into what each backend parses.
//
// Callers write '?' placeholders and the Transact-SQL functions the scripts
// use; this file rewrites:
//   ?                          -> $1, $2 ... (PostgreSQL)
//   isnull(a, b)               -> coalesce(a, b)
//   left(s, n), right(s, n)    -> bo_left / bo_right (SQLite, whose parser
//                                 takes LEFT and RIGHT for join keywords)
//   dateadd(month, n, x)       -> dateadd('month', n, x)   (also datediff; the
//                                 unit may be written unquoted or quoted,
//                                 and by its short names dd, mm, yy ...)
//   convert(char(10), x, 111)  -> bo_convert_text(x, 111, 10)
//   convert(datetime, x)       -> bo_datetime(x)
//   convert(int, x), convert(decimal(p,s), x) -> casts with T-SQL rounding
//   a LIKE p                   -> (a)::text LIKE p ESCAPE ''   (PostgreSQL:
//                                 no backslash escape, blank-padded char
//                                 values match without their padding)
//   ORDER BY a, b DESC         -> ORDER BY a NULLS FIRST, b DESC NULLS LAST
//                                 (PostgreSQL: nulls sort as the original
//                                 server and SQLite sort them)
// String literals, quoted names and comments are never touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db::sql {

enum class Flavour { SQLite, PostgreSQL };

struct Token {
    enum Kind { Space, Comment, String, QuotedName, Word, Number, Param, Punct };
    Kind kind;
    std::string text;
};

std::vector<Token> tokenize(std::string_view sql);

struct Rewritten {
    std::string text;
    int paramCount = 0;
    std::string firstWord;  // lower-cased first keyword ("select", "insert", ...)
};

Rewritten rewrite(std::string_view sql, Flavour flavour);

// Splits a text holding several statements at the ';' between them (not
// inside literals, comments or a trigger's BEGIN ... END body). Empty statements are dropped.
std::vector<std::string> splitStatements(std::string_view sql);

// Number of '?' placeholders outside literals and comments.
int countParams(std::string_view sql);

// One text split into statements, with each one's placeholder count and
// lower-cased first keyword.
struct Statements {
    std::vector<std::string> text;
    std::vector<int> params;
    std::vector<std::string> firstWord;
};
Statements statements(std::string_view sql);

}  // namespace db::sql
