// Single-row reads of the master data and the branch stock, as the order
// sheet and the other windows read them. Every code goes to the database as
// a bound value.
//
// Each read answers the transaction's SQLCode: 0 a row was read and the
// output holds its value, 100 no row (the output is left as it was), -1 a
// database error (the output is left as it was; SQLErrText tells why).
// Nothing here commits or rolls back.
#pragma once

#include <string>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// The name of a partner (supplier or customer; the flag is not tested).
inline int readPartnerName(host::Transaction& tx, const host::Value& code, host::Value& name) {
    return tx.selectInto("select sup_name from bi_t_supcust_info where supcust_no = ?", {code}, {&name});
}

// The address of a customer (only partners flagged 'C').
inline int readCustomerAddress(host::Transaction& tx, const host::Value& code, host::Value& address) {
    return tx.selectInto("select sup_addr from bi_t_supcust_info where supcust_no = ? and supcust_flag = 'C'",
                         {code}, {&address});
}

// The name of a branch.
inline int readBranchName(host::Transaction& tx, const host::Value& code, host::Value& name) {
    return tx.selectInto("select branch_name from bi_t_branch_info where branch_no = ?", {code}, {&name});
}

// Whether an item is in use: its display_flag ('1' in use).
inline int readItemDisplayFlag(host::Transaction& tx, const host::Value& item, host::Value& flag) {
    return tx.selectInto("select display_flag from bi_t_item_info where item_no = ?", {item}, {&flag});
}

// Whether the item master assigns an item to a supplier: `one` receives 1
// when it does (answer 0); 100 when it does not.
inline int readItemOfSupplier(host::Transaction& tx, const host::Value& item, const host::Value& supplier,
                              host::Value& one) {
    return tx.selectInto("select 1 from bi_t_item_info where item_no = ? and sup_no = ?", {item, supplier}, {&one});
}

// The retail price of an item.
inline int readItemSalePrice(host::Transaction& tx, const host::Value& item, host::Value& price) {
    return tx.selectInto("select sale_price from bi_t_item_info where item_no = ?", {item}, {&price});
}

// The stock of an item in a branch; 100 when the branch has no stock row
// for it (it holds none).
inline int readBranchStock(host::Transaction& tx, const host::Value& item, const host::Value& branch,
                           host::Value& qty) {
    return tx.selectInto("select stock_qty from ic_t_branch_stock where item_no = ? and branch_no = ?",
                         {item, branch}, {&qty});
}

// The query of every item of a supplier, in the order the database
// returns them, with the supplier code as the retrieve argument as_sup
// (a grid generated from it with SyntaxFromSQL takes the code bound).
inline const char* supplierItemsQuery() { return "select item_no from bi_t_item_info where sup_no = :as_sup"; }

}  // namespace data
