// Single-row reads of the sales sheet's line entry. Every code goes to the
// database as a bound value; each read answers the transaction's SQLCode
// (0 read, 100 no row, -1 error; the output is left as it was unless a row
// was read). Nothing here commits or rolls back.
#pragma once

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// The retail price of an item in a branch (bi_t_item_price); a null price
// reads as 0.
inline int readBranchRetailPrice(host::Transaction& tx, const host::Value& item, const host::Value& branch,
                                 host::Value& price) {
    return tx.selectInto("select isnull(sale_price, 0) from bi_t_item_price where item_no = ? and branch_no = ?",
                         {item, branch}, {&price});
}

// The item master's retail price; a null price reads as 0.
inline int readItemRetailPrice(host::Transaction& tx, const host::Value& item, host::Value& price) {
    return tx.selectInto("select isnull(sale_price, 0) from bi_t_item_info where item_no = ?", {item}, {&price});
}

}  // namespace data
