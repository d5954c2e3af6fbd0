/*
 * Runs the SQL behind the price sheets on the caller's transaction and keeps nothing between
 * calls. Single-row reads and plain updates return the statement's code as it comes, while the
 * list read, the customer price write and the sheet hold turn row counts and codes into their own
 * answer. A hold lasts only as long as the caller's unit of work, so it has to come before the
 * writes that depend on it, in the same transaction.
 */
#include "data/pricing.h"

namespace data {

using host::Value;

int readPriceSheetType(host::Transaction& tx, const Value& sheetNo, Value& priceType) {
    return tx.selectInto("select price_type from pm_t_flow_main where sheet_no = ?", {sheetNo}, {&priceType});
}

int readPriceSheetBranch(host::Transaction& tx, const Value& sheetNo, Value& branch) {
    return tx.selectInto("select branch_no from pm_t_flow_main where sheet_no = ?", {sheetNo}, {&branch});
}

int readItemPrices(host::Transaction& tx, const Value& item, Value& basePrice, Value& salePrice, Value& price,
                   Value& vipPrice) {
    return tx.selectInto("select base_price, sale_price, price, vip_price from bi_t_item_info where item_no = ?",
                         {item}, {&basePrice, &salePrice, &price, &vipPrice});
}

// A sum without grouping yields one row even when nothing matches, so an item without stock shows
// as a null total, not as code 100.
int readItemStockTotal(host::Transaction& tx, const Value& item, Value& total) {
    return tx.selectInto("select sum(stock_qty) from ic_t_branch_stock where item_no = ?", {item}, {&total});
}

// The 0 stands in only for a null price in an existing row; without a row the code is 100 and
// newPrice is not set.
int readCustomerPrice(host::Transaction& tx, const Value& customer, const Value& item, Value& newPrice) {
    return tx.selectInto("select isnull(new_price, 0) from bi_t_cust_price where item_no = ? and cust_id = ?",
                         {item, customer}, {&newPrice});
}

// Rows are appended to what the vector already holds, and a customer without prices gives 0, not
// 100.
int readCustomerPriceList(host::Transaction& tx, const Value& customer, std::vector<CustomerPriceRow>& rows) {
    auto rs = tx.query(
        "select bi_t_cust_price.item_no, bi_t_item_info.item_subno, bi_t_item_info.item_name,"
        " bi_t_item_info.unit_no, bi_t_item_info.item_size, bi_t_cust_price.new_price,"
        " bi_t_item_info.base_price * bi_t_cust_price.discount, bi_t_item_info.base_price,"
        " bi_t_item_info.price, bi_t_item_info.sale_price"
        " from bi_t_cust_price inner join bi_t_item_info on bi_t_item_info.item_no = bi_t_cust_price.item_no"
        " where bi_t_cust_price.cust_id = ? order by bi_t_cust_price.item_no",
        {customer});
    if (!rs) return -1;
    int rc;
    while ((rc = rs->next()) == 1) {
        CustomerPriceRow r;
        // The indexes follow the select list, so a column added there shifts those after it.
        r.itemNo = rs->get(0);
        r.itemSubno = rs->get(1);
        r.itemName = rs->get(2);
        r.unitNo = rs->get(3);
        r.itemSize = rs->get(4);
        r.newPrice = rs->get(5);
        r.discountedPrice = rs->get(6);
        r.basePrice = rs->get(7);
        r.price = rs->get(8);
        r.salePrice = rs->get(9);
        rows.push_back(std::move(r));
    }
    return rc < 0 ? -1 : 0;
}

int updateItemPrice(host::Transaction& tx, ItemPrice which, const Value& item, const Value& price) {
    const char* sql = nullptr;
    // A column name cannot be bound, so each price has its own complete statement; a new
    // enumerator needs a case here.
    switch (which) {
        case ItemPrice::Purchase: sql = "update bi_t_item_info set price = ? where item_no = ?"; break;
        case ItemPrice::Wholesale: sql = "update bi_t_item_info set base_price = ? where item_no = ?"; break;
        case ItemPrice::Retail: sql = "update bi_t_item_info set sale_price = ? where item_no = ?"; break;
        case ItemPrice::Member: sql = "update bi_t_item_info set vip_price = ? where item_no = ?"; break;
    }
    return tx.execute(sql, {price, item});
}

int updateCostPrice(host::Transaction& tx, const Value& item, const Value& price, const std::string& branch) {
    // Only the exact text "*" drops the branch condition; other text, even an empty one, is
    // matched as a branch code.
    if (branch == "*") return tx.execute("update ic_t_branch_stock set cost_price = ? where item_no = ?", {price, item});
    return tx.execute("update ic_t_branch_stock set cost_price = ? where item_no = ? and branch_no = ?",
                      {price, item, Value(branch)});
}

// The insert runs first so that the update also reaches the new rows and replaces their 0. With
// places 2, lines of 12.344 and 12.5 for one item give one row priced 12.5. A line of 0.004 rounds
// to 0: it creates no row, but an existing row is set to 0.
int writeCustomerPrices(host::Transaction& tx, const Value& sheetNo, const Value& customer, const Value& operId,
                        const Value& when, int places) {
    // The places are the caller's whole number, never a text from outside.
    const std::string quoted =
        places >= 0 ? "round(d.rep_price, " + std::to_string(places) + ")" : std::string("d.rep_price");
    int rc = tx.execute(
        "insert into bi_t_cust_price (item_no, new_price, discount, oper_id, cust_id)"
        " select d.item_no, 0, 1, ?, ? from pm_t_price_rep_detail d"
        " where d.sheet_no = ? and d.rep_price is not null and " + quoted + " <> 0"
        " and not exists (select 1 from bi_t_cust_price c where c.cust_id = ? and c.item_no = d.item_no)"
        " group by d.item_no",
        {operId, customer, sheetNo, customer});
    // Code 100 is normal here, when the customer already has a row for each quoted item, so only
    // an error stops the update.
    if (rc < 0) return rc;
    // The item filter matters: without it, the customer's items that are not on the sheet would
    // get a null price from the empty max.
    rc = tx.execute(
        "update bi_t_cust_price set new_price = (select max(" + quoted + ") from pm_t_price_rep_detail d"
        " where d.sheet_no = ? and d.item_no = bi_t_cust_price.item_no),"
        " discount = 1, oper_id = ?, oper_date = ?"
        " where cust_id = ? and item_no in (select d.item_no from pm_t_price_rep_detail d"
        " where d.sheet_no = ? and d.rep_price is not null)",
        {sheetNo, operId, when, customer, sheetNo});
    return rc < 0 ? rc : 0;
}

// The null test is needed because a comparison with null is not true, which would make a sheet
// with no flag look approved.
int holdUnapprovedSheet(host::Transaction& tx, PriceSheet sheet, const Value& sheetNo) {
    const char* sql = sheet == PriceSheet::Adjustment
                          ? "update pm_t_flow_main set approve_flag = approve_flag"
                            " where sheet_no = ? and (approve_flag is null or approve_flag <> '1')"
                          : "update pm_t_price_rep_master set approve_flag = approve_flag"
                            " where sheet_no = ? and (approve_flag is null or approve_flag <> '1')";
    const int rc = tx.execute(sql, {sheetNo});
    if (rc < 0) return -1;
    // The count of matched rows decides the answer.
    return tx.SQLNRows == 1 ? 0 : 100;
}

}  // namespace data
