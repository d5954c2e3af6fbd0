// The reads of the document query and its advanced-condition dialog: the
// tills' cashiers and the back-office operators for the operator list, and
// the look-up of the signed-in operator. Every value goes to the database
// bound; nothing here commits or rolls back.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

using CodeNames = std::vector<std::pair<std::string, std::string>>;

namespace detail {
inline int readCodeNames(host::Transaction& tx, const std::string& sql, CodeNames& out) {
    auto rs = tx.query(sql, {});
    if (!rs) return -1;
    int r;
    while ((r = rs->next()) == 1) {
        host::Value code = rs->get(0), name = rs->get(1);
        out.emplace_back(code.isNull() ? std::string() : code.str(), name.isNull() ? std::string() : name.str());
    }
    return r < 0 ? -1 : 0;
}
}  // namespace detail

// The cashiers of the tills, by code. 0, or -1 (the rows read before the
// failure stay in `out`).
inline int readCashiers(host::Transaction& tx, CodeNames& out) {
    return detail::readCodeNames(
        tx, "SELECT cashier_id, cashier_name FROM pos_t_cashier ORDER BY pos_t_cashier.cashier_id ASC", out);
}

// The operators that are no role ('角色'), of every status, by code.
inline int readOperatorsNotRoles(host::Transaction& tx, CodeNames& out) {
    return detail::readCodeNames(tx,
                                 "SELECT sa_t_operator_i.oper_id, sa_t_operator_i.oper_name FROM sa_t_operator_i "
                                 "WHERE sa_t_operator_i.oper_type <> '角色' OR sa_t_operator_i.oper_type IS NULL "
                                 "ORDER BY sa_t_operator_i.oper_id ASC",
                                 out);
}

// The greatest code and the greatest name of the operators whose code is
// like the pattern (both null when none is).
inline int readOperatorLike(host::Transaction& tx, const host::Value& pattern, host::Value& code,
                            host::Value& name) {
    return tx.selectInto("SELECT max(oper_id), max(oper_name) FROM sa_t_operator_i WHERE oper_id LIKE ?", {pattern},
                         {&code, &name});
}

}  // namespace data
