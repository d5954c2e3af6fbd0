/*
 * Rewrites the grid's SQL by regular expression, once for the branch and once for the customer,
 * and leaves the OR form where the code is "%".
 */
#include "item_chooser/list_statement.h"

#include <regex>

namespace item_chooser {

namespace {

// "(column = :argument OR :argument = '%')" becomes "column = :argument".
std::string keyed(const std::string& sql, const std::string& argument) {
    // The argument name is pasted into the pattern, so it must contain no regex metacharacters.
    const std::regex either("\\(\\s*([A-Za-z_][A-Za-z0-9_.]*)\\s*=\\s*:" + argument + "\\s+[Oo][Rr]\\s+:" + argument +
                            "\\s*=\\s*'%'\\s*\\)");
    return std::regex_replace(sql, either, "$1 = :" + argument);
}

}  // namespace

std::string listStatement(const std::string& gridSelect, const std::string& branch, const std::string& customer) {
    std::string sql = gridSelect;
    if (branch != "%") sql = keyed(sql, "as_branchno");
    if (customer != "%") sql = keyed(sql, "as_custid");
    return sql;
}

}  // namespace item_chooser
