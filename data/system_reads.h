// Reads and writes of the system tables (operators, rights, system
// variables and the server's clock, sheet-number counters). Every value goes to the database as a
// bound value; each call answers the transaction's SQLCode (0 done or a row
// read, 100 no row, -1 error; outputs are left as they were unless a row was
// read). Nothing here commits or rolls back.
#pragma once

#include <string>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// The sign-in columns of an operator.
inline int readOperatorSignIn(host::Transaction& tx, const host::Value& code, host::Value& name,
                              host::Value& branch, host::Value& pwdHash, host::Value& status) {
    return tx.selectInto("select oper_name, branch_no, pwd_hash, oper_status from sa_t_operator_i where oper_id = ?",
                         {code}, {&name, &branch, &pwdHash, &status});
}

// The right rows that let an operator open a window class (given in lower
// case): its own row or the row '*'.
inline int countOperatorRights(host::Transaction& tx, const host::Value& operId, const host::Value& windowClass,
                               host::Value& n) {
    return tx.selectInto(
        "select count(*) from sa_t_operator_right where oper_id = ? and (lower(win_name) = ? or win_name = '*')",
        {operId, windowClass}, {&n});
}

// The value of a system variable.
inline int readSystemVariable(host::Transaction& tx, const host::Value& name, host::Value& value) {
    return tx.selectInto("select sys_var_value from sys_t_system where sys_var_id = ?", {name}, {&value});
}

// How far back from the server's current date and time a period starts.
enum class ServerDateStep { FiveDaysBack, OneMonthBack };

// The server's current date and time moved back by the step, read with the
// database_version row of sys_t_system (no row: 100, `out` unchanged).
inline int readServerDateBack(host::Transaction& tx, ServerDateStep step, host::Value& out) {
    const std::string back =
        step == ServerDateStep::FiveDaysBack ? "dateadd(dd, -5, getdate())" : "dateadd(month, -1, getdate())";
    return tx.selectInto("select " + back + " from sys_t_system where lower(sys_var_id) = 'database_version'", {},
                         {&out});
}

// A counter row for a sheet type, made when it is missing (two workstations
// that meet a new type at once both succeed).
inline int ensureSheetCounter(host::Transaction& tx, const host::Value& type, const host::Value& day) {
    return tx.execute(
        "insert into sys_t_sheet_counter (sheet_type, last_day, last_no) values (?, ?, 0) on conflict do nothing",
        {type, day});
}

// Counts the type's counter on (from 1 on a new day); the row stays locked
// until the unit of work ends. SQLNRows 1 when the row is there.
inline int raiseSheetCounter(host::Transaction& tx, const host::Value& type, const host::Value& day) {
    return tx.execute(
        "update sys_t_sheet_counter set last_no = case when last_day = ? then last_no + 1 else 1 end, last_day = ?"
        " where sheet_type = ?",
        {day, day, type});
}

// The last number a type's counter gave.
inline int readSheetCounter(host::Transaction& tx, const host::Value& type, host::Value& lastNo) {
    return tx.selectInto("select last_no from sys_t_sheet_counter where sheet_type = ?", {type}, {&lastNo});
}

// The window class and the parameter text of a sheet type code
// (sys_t_sheet_no); two rows of one code are an error (-1).
inline int readSheetWindow(host::Transaction& tx, const std::string& sheetId, host::Value& windowClass,
                           host::Value& parm) {
    return tx.selectInto("select w_code, parm from sys_t_sheet_no where sheet_id = ?", {host::Value(sheetId)},
                         {&windowClass, &parm});
}

}  // namespace data
