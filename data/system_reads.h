// Single-row reads of the system tables as the framework reads them. Every
// value goes to the database bound.
//
// Each read answers the transaction's SQLCode: 0 a row was read, 100 no
// row, -1 a database error or more than one row (outputs left as they
// were). Nothing here commits or rolls back.
#pragma once

#include <string>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// The window class and the parameter text of a sheet type code
// (sys_t_sheet_no); two rows of one code are an error.
inline int readSheetWindow(host::Transaction& tx, const std::string& sheetId, host::Value& windowClass,
                           host::Value& parm) {
    return tx.selectInto("select w_code, parm from sys_t_sheet_no where sheet_id = ?", {host::Value(sheetId)},
                         {&windowClass, &parm});
}

}  // namespace data
