// The reads of the document query's advanced-condition dialog: the tills'
// cashiers and the back-office operators for its operator list, and the
// look-up of the signed-in operator. Every value goes to the database
// bound; a list read answers as data/query_reads.h's do. Nothing here
// commits or rolls back.
#pragma once

#include <string>
#include <vector>

#include "data/query_reads.h"

namespace data {

// The cashiers of the tills, by code.
inline int readCashiers(host::Transaction& tx, std::vector<CodeName>& rows) {
    return detail::readCodeNames(
        tx, "SELECT cashier_id, cashier_name FROM pos_t_cashier ORDER BY pos_t_cashier.cashier_id ASC", rows);
}

// The operators that are no role ('角色'), of every status, by code. An
// operator without a type is no role.
inline int readOperatorsNotRoles(host::Transaction& tx, std::vector<CodeName>& rows) {
    return detail::readCodeNames(tx,
                                 "SELECT sa_t_operator_i.oper_id, sa_t_operator_i.oper_name FROM sa_t_operator_i "
                                 "WHERE sa_t_operator_i.oper_type <> '角色' OR sa_t_operator_i.oper_type IS NULL "
                                 "ORDER BY sa_t_operator_i.oper_id ASC",
                                 rows);
}

// The greatest code and the greatest name of the operators whose code is
// like the pattern (both null when none is).
inline int readOperatorLike(host::Transaction& tx, const host::Value& pattern, host::Value& code,
                            host::Value& name) {
    return tx.selectInto("SELECT max(oper_id), max(oper_name) FROM sa_t_operator_i WHERE oper_id LIKE ?", {pattern},
                         {&code, &name});
}

}  // namespace data
