// Internal: the T-SQL functions as PostgreSQL functions.
#pragma once

#include <string>
#include <vector>

namespace db::detail {

// Marks the installed set; bumped whenever a function below changes.
inline constexpr const char* kPgFunctionsVersion = "backoffice-functions-5";

// CREATE OR REPLACE statements for the functions, in schema `schema`.
std::vector<std::string> pgFunctionStatements(const std::string& schema);

}  // namespace db::detail
