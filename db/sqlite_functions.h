// Internal: the T-SQL functions as SQLite application functions.
#pragma once

struct sqlite3;

namespace db::detail {
// Registers getdate, dateadd, datediff, len, left, right, substring
// (T-SQL semantics), bo_datetime and bo_convert_text. Answers the SQLite
// result code.
int registerSqliteFunctions(sqlite3* db);
}  // namespace db::detail
