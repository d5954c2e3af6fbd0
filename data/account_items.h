// Reads and writes of the open account items (rp_t_accout_payrec_flow) and
// the receipt records (rp_t_recpay_record_info) that the sales sheet's
// receipts, its approval and its credit check make. Every value goes to the
// database bound.
//
// Reads answer the transaction's SQLCode: 0 a row, 100 no row, -1 an error
// (outputs left as they were). Writes answer the rows touched, or -1 on a
// database error. Nothing here commits or rolls back: the caller's unit of
// work does.
#pragma once

#include <string>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// --- open account items --------------------------------------------------------------

// Creates the open account item of an approved sales sheet from its head:
// voucher_no the sheet number, pay_type 1, the customer, the sheet's
// amount, currency, payment way and due date, nothing paid yet. The amount
// is the sum of the stored line amounts with all their four places (what
// the approval offers to collect; the head's total keeps two), the head's
// total for a sheet without lines. An item that the sheet already has is
// left as it is (0 rows).
inline long insertSalesSheetAccountItem(host::Transaction& tx, const std::string& sheetNo);

// Adds a receipt to the item of a document: paid_amount = isnull(paid_amount,
// 0) + amount (added by the database on the stored value) and memo = memo +
// one blank + note (a null memo stays null).
inline long addReceiptToAccountItem(host::Transaction& tx, const std::string& voucherNo, const host::Decimal& amount,
                             const std::string& note);

// The amount and the paid amount of a document's item (nulls as they are).
inline int readAccountItemAmounts(host::Transaction& tx, const std::string& voucherNo, host::Value& sheetAmount,
                           host::Value& paidAmount);

// --- receipt records -------------------------------------------------------------------

// One receipt of the sales sheet against one settled document.
struct SalesReceiptRow {
    std::string receiptNo;   // the receipt's CP number (sheet_no)
    std::string settleNo;    // the settled document (settle_no = the item's voucher_no)
    std::string customer;
    host::Value settleDate;  // date of the receipt
    host::Decimal amount;
    std::string payWay;
    std::string operId;
    std::string note;        // other1
};

// The number of rows with this receipt number, settled document and sell
// way 'A' (a null count reads as 0).
inline int countReceiptRows(host::Transaction& tx, const std::string& receiptNo, const std::string& settleNo,
                     host::Value& n);

// A new approved row: sell way 'A', currency 'RMB', discount 1, the amount
// as sheet_amount (at its two places) and total_amount, flag_post '0', other2/other3 empty,
// oper_date the database server's clock.
inline long insertSalesReceiptRow(host::Transaction& tx, const SalesReceiptRow& r);

// The existing row of the same key: amount (replaced), date, payment way,
// operator and the server's clock; other1 gains one blank and the note.
// Customer, currency, discount, approval and flag_post stay.
inline long updateSalesReceiptRow(host::Transaction& tx, const SalesReceiptRow& r);

// --- balance ---------------------------------------------------------------------------

// A customer's balance for the credit check, in one read: the signed sum of
// the amounts of the items of the customer (a partner with flag 'C'), and the
// sum of the receipt records of the customer against those items, each
// converted by its currency's rate, divided by its discount and signed by its
// item (a record whose currency is unknown, or whose discount is null or 0,
// does not count). The sums are exact decimals; a customer without items has
// both at 0, one without receipts has paid 0.
inline int readCustomerBalance(host::Transaction& tx, const std::string& customer, host::Decimal& itemsSum,
                        host::Decimal& receiptsSum);

// A partner's credit limit and name (distinct row by the code; any flag).
inline int readCreditLimit(host::Transaction& tx, const std::string& partner, host::Value& limit, host::Value& name);

// --- definitions ---------------------------------------------------------------------

namespace detail {

inline long rowsOrError(host::Transaction& tx, int rc) { return rc < 0 ? -1 : tx.SQLNRows; }

}  // namespace detail

inline long insertSalesSheetAccountItem(host::Transaction& tx, const std::string& sheetNo) {
    int rc = tx.execute(
        "insert into rp_t_accout_payrec_flow (voucher_no, pay_type, supcust_no, sheet_amount, paid_amount, coin_no, "
        "discount, tax_amount, pay_way, sell_way, pay_date, memo) "
        "select h.sheet_no, 1, h.cust_no, isnull((select sum(d.sale_money) from sm_t_salesheet_detail d "
        "where d.sheet_no = h.sheet_no), isnull(h.real_amount, 0)), 0, isnull(h.coin_no, 'RMB'), 1, 0, h.pay_way, "
        "'A', h.pay_date, '' from sm_t_salesheet h where h.sheet_no = ? "
        "and not exists (select 1 from rp_t_accout_payrec_flow f where f.voucher_no = h.sheet_no)",
        {host::Value(sheetNo)});
    return detail::rowsOrError(tx, rc);
}

inline long addReceiptToAccountItem(host::Transaction& tx, const std::string& voucherNo, const host::Decimal& amount,
                             const std::string& note) {
    int rc = tx.execute(
        "update rp_t_accout_payrec_flow set paid_amount = isnull(paid_amount, 0.0) + ?, memo = memo || ' ' || ? "
        "where voucher_no = ?",
        {host::Value(amount), host::Value(note), host::Value(voucherNo)});
    return detail::rowsOrError(tx, rc);
}

inline int readAccountItemAmounts(host::Transaction& tx, const std::string& voucherNo, host::Value& sheetAmount,
                           host::Value& paidAmount) {
    return tx.selectInto("select sheet_amount, paid_amount from rp_t_accout_payrec_flow where voucher_no = ?",
                         {host::Value(voucherNo)}, {&sheetAmount, &paidAmount});
}

inline int countReceiptRows(host::Transaction& tx, const std::string& receiptNo, const std::string& settleNo,
                     host::Value& n) {
    return tx.selectInto(
        "select isnull(count(*), 0) from rp_t_recpay_record_info where sheet_no = ? and settle_no = ? "
        "and sell_way = 'A'",
        {host::Value(receiptNo), host::Value(settleNo)}, {&n});
}

namespace detail {

// The record's sheet_amount holds two places: the amount is written rounded
// to them, so that both backends store the same value.
inline host::Value recordAmount(const host::Decimal& amount) { return host::Value(amount.round(2)); }

}  // namespace detail

inline long insertSalesReceiptRow(host::Transaction& tx, const SalesReceiptRow& r) {
    int rc = tx.execute(
        "insert into rp_t_recpay_record_info (sheet_no, settle_no, sell_way, supcust_no, settle_date, sheet_amount, "
        "coin_no, pay_way, approve_flag, oper_id, oper_date, flag_post, other1, other2, other3, discount, "
        "total_amount) values (?, ?, 'A', ?, ?, ?, 'RMB', ?, '1', ?, getdate(), '0', ?, '', '', 1, ?)",
        {host::Value(r.receiptNo), host::Value(r.settleNo), host::Value(r.customer), r.settleDate,
         detail::recordAmount(r.amount), host::Value(r.payWay), host::Value(r.operId), host::Value(r.note),
         host::Value(r.amount)});
    return detail::rowsOrError(tx, rc);
}

inline long updateSalesReceiptRow(host::Transaction& tx, const SalesReceiptRow& r) {
    int rc = tx.execute(
        "update rp_t_recpay_record_info set sheet_amount = ?, total_amount = ?, settle_date = ?, pay_way = ?, "
        "oper_date = getdate(), oper_id = ?, other1 = other1 || ' ' || ? "
        "where sheet_no = ? and settle_no = ? and sell_way = 'A'",
        {detail::recordAmount(r.amount), host::Value(r.amount), r.settleDate, host::Value(r.payWay), host::Value(r.operId),
         host::Value(r.note), host::Value(r.receiptNo), host::Value(r.settleNo)});
    return detail::rowsOrError(tx, rc);
}

inline int readCustomerBalance(host::Transaction& tx, const std::string& customer, host::Decimal& itemsSum,
                        host::Decimal& receiptsSum) {
    // One row per item ('I': sign, amount) and per receipt against an item of
    // the customer ('R': the item's sign, amount, rate, discount); summed here
    // in exact decimals.
    auto rs = tx.query(
        "select 'I', a.pay_type, a.sheet_amount, 1, 1 from rp_t_accout_payrec_flow a, bi_t_supcust_info b "
        "where a.supcust_no = b.supcust_no and b.supcust_flag = 'C' and a.supcust_no = ? "
        "union all "
        "select 'R', e.pay_type, d.sheet_amount, c.coin_rate, d.discount "
        "from rp_t_recpay_record_info d, rp_t_accout_payrec_flow e, bi_t_currency_info c "
        "where d.settle_no = e.voucher_no and d.coin_no = c.coin_no and d.supcust_no = ? and e.supcust_no = ?",
        {host::Value(customer), host::Value(customer), host::Value(customer)});
    if (!rs) return -1;
    host::Decimal items(0), receipts(0);
    bool anyItem = false;
    int more;
    while ((more = rs->next()) == 1) {
        host::Value kind = rs->get(0), sign = rs->get(1), amount = rs->get(2), rate = rs->get(3),
                    discount = rs->get(4);
        if (sign.isNull() || amount.isNull()) continue;
        if (kind.str() == "I") {
            anyItem = true;
            items = items + sign.dec() * amount.dec();
            continue;
        }
        if (rate.isNull() || discount.isNull() || discount.dec() == host::Decimal(0)) continue;
        receipts = receipts + sign.dec() * amount.dec() * rate.dec() / discount.dec();
    }
    if (more < 0) return -1;
    if (!anyItem) {
        itemsSum = receiptsSum = host::Decimal(0);
        return 100;
    }
    itemsSum = items;
    receiptsSum = receipts;
    return 0;
}

inline int readCreditLimit(host::Transaction& tx, const std::string& partner, host::Value& limit, host::Value& name) {
    return tx.selectInto("select distinct credit_amt, sup_name from bi_t_supcust_info where supcust_no = ?",
                         {host::Value(partner)}, {&limit, &name});
}

}  // namespace data
