// The reads of the sales item chooser: its branch and partner pick-lists,
// the look-ups that find the caller's customer and branch in them, and the
// reference retail price of a chosen item. Every code goes to the database
// as a bound value; nothing here commits or rolls back.
#pragma once

#include <memory>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// Every branch, code and name, by code.
inline std::unique_ptr<host::ResultSet> queryBranchList(host::Transaction& tx) {
    return tx.query(
        "SELECT bi_t_branch_info.branch_no, bi_t_branch_info.branch_name FROM bi_t_branch_info "
        "ORDER BY bi_t_branch_info.branch_no ASC",
        {});
}

// Every partner (customers and suppliers alike), code and name, by code.
inline std::unique_ptr<host::ResultSet> queryPartnerList(host::Transaction& tx) {
    return tx.query(
        "SELECT supcust_no, sup_name FROM bi_t_supcust_info ORDER BY bi_t_supcust_info.supcust_no ASC", {});
}

// The greatest code and the greatest name (each by itself) of the partners
// with the code, or of all of them for "%"; both null when none matches. A
// code with "_" or "%" in it is that code, not a pattern.
inline int readPartnerLike(host::Transaction& tx, const host::Value& pattern, host::Value& code,
                           host::Value& name) {
    return tx.selectInto(
        "SELECT max(supcust_no), max(sup_name) FROM bi_t_supcust_info WHERE supcust_no = ? OR ? = '%'",
        {pattern, pattern}, {&code, &name});
}

// The same for the branches.
inline int readBranchLike(host::Transaction& tx, const host::Value& pattern, host::Value& code,
                          host::Value& name) {
    return tx.selectInto(
        "SELECT max(branch_no), max(branch_name) FROM bi_t_branch_info WHERE branch_no = ? OR ? = '%'",
        {pattern, pattern}, {&code, &name});
}

// The retail price of an item in a branch, 0 for a null price.
inline int readBranchSalePrice(host::Transaction& tx, const host::Value& item, const host::Value& branch,
                               host::Value& price) {
    return tx.selectInto(
        "SELECT COALESCE(sale_price, 0) FROM bi_t_item_price WHERE item_no = ? AND branch_no = ?", {item, branch},
        {&price});
}

// The retail price of the item master, 0 for a null price.
inline int readItemSalePriceOrZero(host::Transaction& tx, const host::Value& item, host::Value& price) {
    return tx.selectInto("SELECT COALESCE(sale_price, 0) FROM bi_t_item_info WHERE item_no = ?", {item}, {&price});
}

}  // namespace data
