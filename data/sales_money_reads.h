// Reads of the sales sheet's head rules, its approval and its taking over
// of a sales order: the customer's settlement mode, the sales orders that
// can be taken over, an order's head, deposit and lines, and the deposits
// that stored sales sheets already carry. Every value goes to the database
// bound; each single-row read answers the transaction's SQLCode (0 read,
// 100 no row, -1 error; outputs left as they were). Nothing here commits or
// rolls back.
#pragma once

#include <memory>
#include <string>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// A customer's settlement mode (check_out_flag) and its two parameters
// (check_out_date the day of the month, check_out_day a number of days);
// only a partner with flag 'C'.
inline int readSettlementMode(host::Transaction& tx, const host::Value& customer, host::Value& mode,
                              host::Value& dayOfMonth, host::Value& days) {
    return tx.selectInto(
        "select check_out_flag, check_out_date, check_out_day from bi_t_supcust_info "
        "where supcust_no = ? and supcust_flag = 'C'",
        {customer}, {&mode, &dayOfMonth, &days});
}

// The sales orders that a sales sheet may take over, as the pick list
// shows them: approved sales orders, with their sale status as text.
// Which of them are still valid and not fully sold the list's filter
// decides on the fetched rows.
inline const char* salesOrderPickStatement() {
    return "SELECT (CASE order_status  WHEN '2' then '全部销售'    WHEN '1' then '部分销售'   ELSE '未销售'   END) "
           "AS order_status1,  sheet_no, sup_no, oper_date, total_amount, oper_id, valid_date    "
           "FROM co_t_order_main WHERE (approve_flag = '1') and (trans_no = 'S')";
}

// The number of sales orders of that number that can be taken over:
// approved, valid later than `lastPastMoment` (23:59:59 of the day before
// yesterday, so that a valid day stored without its time counts as the
// whole day), not fully sold.
inline int countTakeableSalesOrders(host::Transaction& tx, const host::Value& orderNo,
                                    const host::Value& lastPastMoment, host::Value& n) {
    return tx.selectInto(
        "select count(*) from co_t_order_main where sheet_no = ? and trans_no = 'S' and approve_flag = '1' "
        "and valid_date > ? and (order_status is null or order_status <> '2')",
        {orderNo, lastPastMoment}, {&n});
}

// The head values a sales sheet takes from a sales order: customer,
// branch, salesman, deposit (null as 0) and memo.
inline int readSalesOrderHead(host::Transaction& tx, const host::Value& orderNo, host::Value& customer,
                              host::Value& branch, host::Value& salesman, host::Value& deposit,
                              host::Value& memo) {
    return tx.selectInto(
        "select distinct sup_no, branch_no, order_man, isnull(paid_amount, 0), memo from co_t_order_main "
        "where sheet_no = ?",
        {orderNo}, {&customer, &branch, &salesman, &deposit, &memo});
}

// The deposits that the stored sales sheets made from an order carry,
// leaving out one sheet (the one being edited; "" leaves out none); 0 when
// there are none.
inline int readTakenDeposits(host::Transaction& tx, const host::Value& orderNo, const host::Value& exceptSheet,
                             host::Value& sum) {
    return tx.selectInto(
        "select isnull(sum(paid_amount), 0) from sm_t_salesheet where voucher_no = ? and sheet_no <> ?",
        {orderNo, exceptSheet}, {&sum});
}

// What the approval of a stored sales sheet takes from its head row as
// stored: the source order, the customer and the deposit (nulls as they are).
inline int readSalesSheetDeposit(host::Transaction& tx, const host::Value& sheetNo, host::Value& orderNo,
                                 host::Value& customer, host::Value& deposit) {
    return tx.selectInto("select voucher_no, cust_no, paid_amount from sm_t_salesheet where sheet_no = ?", {sheetNo},
                         {&orderNo, &customer, &deposit});
}

// Holds a sales order's row until the caller's unit of work ends (a write
// that changes nothing), so that the approvals of the sheets taken over
// from it take its deposit one after the other. The rows touched (0: no
// such order), -1 on a database error.
inline long lockSalesOrder(host::Transaction& tx, const host::Value& orderNo) {
    if (tx.execute("update co_t_order_main set sheet_no = sheet_no where sheet_no = ?", {orderNo}) < 0) return -1;
    return tx.SQLNRows;
}

// The order's deposit (null as 0) and the deposits that the approved sales
// sheets made from it carry, one sheet left out (the one being approved).
inline int readOrderDepositTaken(host::Transaction& tx, const host::Value& orderNo, const host::Value& exceptSheet,
                                 host::Value& deposit, host::Value& taken) {
    return tx.selectInto(
        "select isnull(o.paid_amount, 0), (select isnull(sum(s.paid_amount), 0) from sm_t_salesheet s "
        "where s.voucher_no = o.sheet_no and s.sheet_no <> ? and s.approve_flag = '1') "
        "from co_t_order_main o where o.sheet_no = ?",
        {exceptSheet, orderNo}, {&deposit, &taken});
}

// The lines of an order with their items (an inner join: a line whose item
// left the item master is not read). Columns: item_no, item_name,
// item_subno, item_size, unit_no, in_price, order_qnty, item_subname,
// product_area, item other1, other2, other3, num1, line other1, price.
inline std::unique_ptr<host::ResultSet> querySalesOrderLines(host::Transaction& tx, const host::Value& orderNo) {
    return tx.query(
        "select c.item_no, i.item_name, i.item_subno, i.item_size, c.unit_no, c.in_price, c.order_qnty, "
        "i.item_subname, i.product_area, i.other1, i.other2, i.other3, i.num1, c.other1, i.price "
        "from co_t_order_child c, bi_t_item_info i where c.item_no = i.item_no and c.sheet_no = ? "
        "order by c.flow_id",
        {orderNo});
}

}  // namespace data
