// Reads over any sheet's head and line tables. The table name is written
// into the SQL text: callers pass only a name from the framework's fixed
// list of sheet tables (framework/tables.h). The sheet number is bound.
// Nothing here commits or rolls back.
#pragma once

#include <memory>
#include <string>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// 1 in `n` when the sheet is stored approved (approve_flag '1'), 0 else.
inline int countApprovedSheet(host::Transaction& tx, const std::string& headTable, const host::Value& sheetNo,
                              host::Value& n) {
    return tx.selectInto("select count(*) from " + headTable + " where sheet_no = ? and approve_flag = '1'",
                         {sheetNo}, {&n});
}

// The number of stored lines of a sheet.
inline int countSheetLines(host::Transaction& tx, const std::string& lineTable, const host::Value& sheetNo,
                           host::Value& n) {
    return tx.selectInto("select count(*) from " + lineTable + " where sheet_no = ?", {sheetNo}, {&n});
}

// The item codes of a sheet's stored lines that the item master no longer
// holds, each once, by code. nullptr on a database error (also when the
// line table has no item_no).
inline std::unique_ptr<host::ResultSet> queryMissingItems(host::Transaction& tx, const std::string& lineTable,
                                                          const host::Value& sheetNo) {
    return tx.query("select distinct l.item_no from " + lineTable +
                        " l where l.sheet_no = ? and not exists"
                        " (select 1 from bi_t_item_info i where i.item_no = l.item_no) order by l.item_no",
                    {sheetNo});
}

}  // namespace data
