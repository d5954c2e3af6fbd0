// Single-row reads of the master data and the branch stock, as the order
// sheet and the other windows read them. Every code goes to the database as
// a bound value.
//
// Each read answers the transaction's SQLCode: 0 a row was read and the
// output holds its value, 100 no row (the output is left as it was), -1 a
// database error (the output is left as it was; SQLErrText tells why).
// Nothing here commits or rolls back.
#pragma once

#include <memory>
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

// The wholesale price of an item (the face value of a pick-up bill of it).
inline int readItemBasePrice(host::Transaction& tx, const host::Value& item, host::Value& price) {
    return tx.selectInto("select base_price from bi_t_item_info where item_no = ?", {item}, {&price});
}

// The stock of an item in a branch; 100 when the branch has no stock row
// for it (it holds none).
inline int readBranchStock(host::Transaction& tx, const host::Value& item, const host::Value& branch,
                           host::Value& qty) {
    return tx.selectInto("select stock_qty from ic_t_branch_stock where item_no = ? and branch_no = ?",
                         {item, branch}, {&qty});
}

// The name of an operator.
inline int readOperatorName(host::Transaction& tx, const host::Value& code, host::Value& name) {
    return tx.selectInto("select oper_name from sa_t_operator_i where oper_id = ?", {code}, {&name});
}

// The name of a currency.
inline int readCurrencyName(host::Transaction& tx, const host::Value& code, host::Value& name) {
    return tx.selectInto("select coin_name from bi_t_currency_info where coin_no = ?", {code}, {&name});
}

// A customer's own price of an item and its discount (bi_t_cust_price).
inline int readCustomerItemPrice(host::Transaction& tx, const host::Value& customer, const host::Value& item,
                                 host::Value& newPrice, host::Value& discount) {
    return tx.selectInto("select new_price, discount from bi_t_cust_price where cust_id = ? and item_no = ?",
                         {customer, item}, {&newPrice, &discount});
}

// The partners of one kind ('S' suppliers, 'C' customers), code and name by
// code, as the text of a chooser's select; any other kind gives the
// customers.
inline std::string partnerChoiceQuery(char kind) {
    return std::string("select supcust_no, sup_name from bi_t_supcust_info where supcust_flag = '") +
           (kind == 'S' ? "S" : "C") + "' order by supcust_no";
}

// The item master rows whose code (bySubCode false: item_no) or second
// code (bySubCode true: item_subno) is `code`, with the columns item_no,
// item_subno, item_name, unit_no, item_size, price, base_price, sale_price,
// vip_price, item_subname, product_area, other1, other2, other3, num1, num2,
// display_flag in that order. nullptr on a database error.
inline std::unique_ptr<host::ResultSet> queryItemsByCode(host::Transaction& tx, const host::Value& code,
                                                         bool bySubCode) {
    static const std::string cols =
        "select item_no, item_subno, item_name, unit_no, item_size, price, base_price, sale_price, vip_price,"
        " item_subname, product_area, other1, other2, other3, num1, num2, display_flag from bi_t_item_info where ";
    return tx.query(cols + (bySubCode ? "item_subno = ?" : "item_no = ?"), {code});
}

// The query of every item of a supplier, in the order the database
// returns them, with the supplier code as the retrieve argument as_sup
// (a grid generated from it with SyntaxFromSQL takes the code bound).
inline const char* supplierItemsQuery() { return "select item_no from bi_t_item_info where sup_no = :as_sup"; }

}  // namespace data
