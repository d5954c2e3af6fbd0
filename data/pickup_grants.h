// Reads and writes of the pick-up bill module's operator grants
// (sa_t_oper_grant) and of the operator table as the grants dialog lists it.
// Every value goes to the database as a bound value; each call answers the
// transaction's SQLCode (0 done or a row read, 100 no row, -1 error;
// outputs are left as they were unless a row was read). Nothing here
// commits or rolls back.
#pragma once

#include <string>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// Function ids of the grant table: batch sheet making (the batch window)
// and recycling (the redemption dialog).
inline constexpr const char* kGrantBatch = "QX01";
inline constexpr const char* kGrantRedeem = "QX02";

// oper_status of an operator who is in service (the one who may sign in).
inline constexpr const char* kOperatorActive = "1";
// oper_type of a role row.
inline constexpr const char* kOperatorRole = "角色";

// Whether position `n` (1 to 6) of a grant string grants its right: only
// the character "1" does; a position beyond the end grants nothing.
inline bool grantAt(const std::string& grant, int n) {
    return n >= 1 && static_cast<std::size_t>(n) <= grant.size() && grant[n - 1] == '1';
}

// One operator's grant string for a function id (100: no row).
inline int readOperatorGrant(host::Transaction& tx, const host::Value& operId, const host::Value& funcId,
                             host::Value& grantString) {
    return tx.selectInto("select grant_string from sa_t_oper_grant where oper_id = ? and func_id = ?",
                         {operId, funcId}, {&grantString});
}

// The grant string as the windows test it: "" when there is no row, the
// column is null or it cannot be read.
inline std::string operatorGrantString(host::Transaction& tx, const std::string& operId, const std::string& funcId) {
    host::Value grant = host::Value(std::string());
    readOperatorGrant(tx, host::Value(operId), host::Value(funcId), grant);
    return grant.isNull() ? std::string() : grant.str();
}

// The number of grant rows of an operator and function id.
inline int countOperatorGrants(host::Transaction& tx, const host::Value& operId, const host::Value& funcId,
                               host::Value& n) {
    return tx.selectInto("select count(*) from sa_t_oper_grant where oper_id = ? and func_id = ?",
                         {operId, funcId}, {&n});
}

// Replaces the grant string of an operator and function id.
inline int updateOperatorGrant(host::Transaction& tx, const host::Value& operId, const host::Value& funcId,
                               const host::Value& grantString) {
    return tx.execute("update sa_t_oper_grant set grant_string = ? where oper_id = ? and func_id = ?",
                      {grantString, operId, funcId});
}

// Writes the first grant row of an operator and function id.
inline int insertOperatorGrant(host::Transaction& tx, const host::Value& operId, const host::Value& funcId,
                               const host::Value& grantString) {
    return tx.execute("insert into sa_t_oper_grant (oper_id, func_id, grant_string) values (?, ?, ?)",
                      {operId, funcId, grantString});
}

// The code of an operator as the operator table stores it.
inline int readOperatorCode(host::Transaction& tx, const host::Value& code, host::Value& stored) {
    return tx.selectInto("select oper_id from sa_t_operator_i where oper_id = ?", {code}, {&stored});
}

// The operators and roles that may be granted rights, by code: code, name
// and type of every row in service other than the administrator. Bound
// values: the status in service (kOperatorActive) and the administrator's code.
inline const char* grantOperatorsQuery() {
    return "select oper_id, oper_name, oper_type from sa_t_operator_i"
           " where oper_status = ? and oper_id <> ? order by oper_id";
}

}  // namespace data
