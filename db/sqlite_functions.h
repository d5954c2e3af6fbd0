// Internal: the T-SQL functions as SQLite application functions.
#pragma once

struct sqlite3;

namespace db::detail {
// Registers getdate, dateadd, datediff, len, bo_left, bo_right, substring
// (T-SQL semantics), bo_datetime and bo_convert_text. Answers the SQLite
// result code.
int registerSqliteFunctions(sqlite3* db);
// Subtype of a function result that is text even when it reads like a
// stored date-time.
inline constexpr unsigned kPlainTextSubtype = 'T';
}  // namespace db::detail
