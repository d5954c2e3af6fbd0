// Reads and writes of the receipt/payment sheet on the account tables
// (rp_t_accout_payrec_flow, rp_t_recpay_record_info) and the payment ways
// and currencies it checks; the row count of a record for one settled
// document is data::countReceiptRows (data/account_items.h). Every value
// goes to the database bound.
//
// Reads answer the transaction's SQLCode: 0 a row, 100 no row, -1 an error
// or more than one row (outputs left as they were). Writes answer the
// number of rows touched, or -1 on a database error. Nothing here commits
// or rolls back: the caller's unit of work does.
#pragma once

#include <string>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// --- look-ups -----------------------------------------------------------------------

// A payment way code that bi_t_payment_info holds.
inline int readPaymentWay(host::Transaction& tx, const host::Value& code, host::Value& way) {
    return tx.selectInto("select distinct pay_way from bi_t_payment_info where pay_way = ?", {code}, {&way});
}

// The distinct name of a partner (any partner flag).
inline int readPartnerDistinctName(host::Transaction& tx, const host::Value& code, host::Value& name) {
    return tx.selectInto("select distinct sup_name from bi_t_supcust_info where supcust_no = ?", {code}, {&name});
}

// A currency's rate into the base currency and its name.
inline int readCurrencyRate(host::Transaction& tx, const host::Value& coin, host::Value& rate, host::Value& name) {
    return tx.selectInto("select coin_rate, coin_name from bi_t_currency_info where coin_no = ?", {coin},
                         {&rate, &name});
}

// --- record rows ----------------------------------------------------------------------

// One row of rp_t_recpay_record_info as the sheet writes it (sell_way "A").
struct RecordRow {
    std::string sheetNo, settleNo, supcustNo, coinNo, payWay, approveFlag, operId;
    host::Value other1, other2, other3;  // the remarks as entered; null stays null
    host::Value settleDate, operDate, sheetAmount, discount, totalAmount;
};

inline long insertRecordRow(host::Transaction& tx, const RecordRow& r) {
    int rc = tx.execute(
        "insert into rp_t_recpay_record_info (sheet_no, settle_no, sell_way, supcust_no, settle_date, sheet_amount, "
        "coin_no, pay_way, approve_flag, oper_id, oper_date, flag_post, other1, other2, other3, discount, "
        "total_amount) values (?, ?, 'A', ?, ?, ?, ?, ?, ?, ?, ?, '0', ?, ?, ?, ?, ?)",
        {host::Value(r.sheetNo), host::Value(r.settleNo), host::Value(r.supcustNo), r.settleDate, r.sheetAmount,
         host::Value(r.coinNo), host::Value(r.payWay), host::Value(r.approveFlag), host::Value(r.operId),
         r.operDate, r.other1, r.other2, r.other3, r.discount,
         r.totalAmount});
    return rc < 0 ? -1 : tx.SQLNRows;
}

// What a workstation last read or wrote of a stored row: its payment,
// discount and currency. Decimals are compared at their columns' scale
// (the embedded database keeps them in binary floating point).
struct StoredRecordRow {
    host::Value sheetAmount, discount;
    std::string coinNo;
};

// The columns a later save or approval changes in an existing row, only
// while the row still holds what `was` says: 0 rows when another
// workstation changed it since.
inline long updateRecordRow(host::Transaction& tx, const RecordRow& r, const StoredRecordRow& was) {
    int rc = tx.execute(
        "update rp_t_recpay_record_info set sheet_amount = ?, discount = ?, settle_date = ?, coin_no = ?, "
        "pay_way = ?, approve_flag = ?, oper_id = ?, oper_date = ? "
        "where sheet_no = ? and settle_no = ? and sell_way = 'A' and round(sheet_amount, 2) = round(?, 2) "
        "and round(discount, 4) = round(?, 4) and coin_no = ?",
        {r.sheetAmount, r.discount, r.settleDate, host::Value(r.coinNo), host::Value(r.payWay),
         host::Value(r.approveFlag), host::Value(r.operId), r.operDate, host::Value(r.sheetNo),
         host::Value(r.settleNo), was.sheetAmount, was.discount, host::Value(was.coinNo)});
    return rc < 0 ? -1 : tx.SQLNRows;
}

// Removes the row of a record for a settled document (a line no longer
// paid), only while it holds what `was` says: 0 rows when it changed since.
inline long deleteRecordRow(host::Transaction& tx, const std::string& sheetNo, const std::string& settleNo,
                            const StoredRecordRow& was) {
    int rc = tx.execute(
        "delete from rp_t_recpay_record_info where sheet_no = ? and settle_no = ? and sell_way = 'A' "
        "and round(sheet_amount, 2) = round(?, 2) and round(discount, 4) = round(?, 4) and coin_no = ?",
        {host::Value(sheetNo), host::Value(settleNo), was.sheetAmount, was.discount, host::Value(was.coinNo)});
    return rc < 0 ? -1 : tx.SQLNRows;
}

// Marks the stored rows of a record approved, only those not yet approved:
// the rows touched (0 when another workstation approved them first).
inline long markRecordApproved(host::Transaction& tx, const std::string& sheetNo) {
    int rc = tx.execute(
        "update rp_t_recpay_record_info set approve_flag = '1' where sheet_no = ? and approve_flag = '0'",
        {host::Value(sheetNo)});
    return rc < 0 ? -1 : tx.SQLNRows;
}

// The number of rows of a record.
inline int countRecordRows(host::Transaction& tx, const std::string& sheetNo, host::Value& n) {
    return tx.selectInto("select count(*) from rp_t_recpay_record_info where sheet_no = ?", {host::Value(sheetNo)},
                         {&n});
}

// The number of approved rows of a record.
inline int countApprovedRecordRows(host::Transaction& tx, const std::string& sheetNo, host::Value& n) {
    return tx.selectInto("select count(*) from rp_t_recpay_record_info where sheet_no = ? and approve_flag = '1'",
                         {host::Value(sheetNo)}, {&n});
}

// --- account items --------------------------------------------------------------------

// Adds a settled amount (in the base currency) to the paid amount of the
// open account item of a document and keeps the discount and remarks of
// the settlement. The addition is made by the database on the stored value.
inline long addToAccountItem(host::Transaction& tx, const std::string& voucherNo, const host::Value& amount,
                             const host::Value& discount, const std::string& other1, const std::string& other2,
                             const std::string& other3) {
    int rc = tx.execute(
        "update rp_t_accout_payrec_flow set paid_amount = isnull(paid_amount, 0) + ?, discount = ?, "
        "other1 = ?, other2 = ?, other3 = ? where voucher_no = ?",
        {amount, discount, host::Value(other1), host::Value(other2), host::Value(other3), host::Value(voucherNo)});
    return rc < 0 ? -1 : tx.SQLNRows;
}

// What an approval found on the open account item of a line it settles.
enum class ItemSettlement {
    Settled,  // the amount was added
    Exceeds,  // the payment is more than is still open: nothing added
    Gone,     // no item of that document (or more than one)
    Error,    // a database error
};

// Settles one paid line of an approval on the open account item of its
// document, inside the caller's unit of work. The item is locked first (an
// update of nothing), so that a second workstation settling the same item
// waits for this unit and then reads what it wrote; then it is read again.
// `payment` is in the line's currency (2 places), `rate` into the base
// currency, `discount` 0 < d <= 1. The line's amount due is the item's open
// amount (sheet_amount - paid_amount, in the base currency) x discount /
// rate at 2 places, as the line shows it: a payment above it is refused
// (`due` tells it). Otherwise payment x rate / discount, at 4 places, is
// added to paid_amount, but never beyond the open amount: a payment that
// settles the item in full at its 2 places settles it exactly.
inline ItemSettlement settleAccountItem(host::Transaction& tx, const std::string& voucherNo,
                                        const host::Decimal& payment, const host::Decimal& rate,
                                        const host::Decimal& discount, const host::Value& other1,
                                        const host::Value& other2, const host::Value& other3, host::Decimal& due) {
    int rc = tx.execute("update rp_t_accout_payrec_flow set paid_amount = paid_amount where voucher_no = ?",
                        {host::Value(voucherNo)});
    if (rc < 0) return ItemSettlement::Error;
    if (tx.SQLNRows != 1) return ItemSettlement::Gone;
    host::Value open;
    rc = tx.selectInto(
        "select isnull(sheet_amount, 0) - isnull(paid_amount, 0) from rp_t_accout_payrec_flow where voucher_no = ?",
        {host::Value(voucherNo)}, {&open});
    if (rc < 0) return ItemSettlement::Error;
    if (rc != 0 || open.isNull()) return ItemSettlement::Gone;
    const host::Decimal openAmount = open.dec().round(4);
    due = (openAmount * discount / rate).round(2);
    if (payment > due) return ItemSettlement::Exceeds;
    host::Decimal settled = (payment * rate / discount).round(4);
    if (settled > openAmount) settled = openAmount;
    rc = tx.execute(
        "update rp_t_accout_payrec_flow set paid_amount = isnull(paid_amount, 0) + ?, discount = ?, "
        "other1 = ?, other2 = ?, other3 = ? where voucher_no = ?",
        {host::Value(settled), host::Value(discount), other1, other2, other3, host::Value(voucherNo)});
    if (rc < 0) return ItemSettlement::Error;
    return tx.SQLNRows == 1 ? ItemSettlement::Settled : ItemSettlement::Gone;
}

// --- loading a record -----------------------------------------------------------------

// The distinct settled documents of a record with what it pays on each,
// joined with the currency's rate (a row whose currency is unknown gives
// none). Columns: settle_no, sheet_amount, coin_no, coin_rate, discount.
inline const char* recordLinesQuery() {
    return "select distinct r.settle_no, r.sheet_amount, r.coin_no, c.coin_rate, r.discount "
           "from rp_t_recpay_record_info r, bi_t_currency_info c "
           "where r.coin_no = c.coin_no and r.sheet_no = ?";
}

// The figures of the open account item of a document: voucher_no,
// sheet_amount, paid_amount (0 when null), pay_date, the not-paid amount
// on the stored values, tax_amount (0 when null), pay_type.
inline int readAccountItem(host::Transaction& tx, const std::string& voucherNo, host::Value& voucher,
                           host::Value& sheetAmount, host::Value& paidAmount, host::Value& payDate,
                           host::Value& notPaid, host::Value& taxAmount, host::Value& payType) {
    return tx.selectInto(
        "select voucher_no, isnull(sheet_amount, 0), isnull(paid_amount, 0), pay_date, "
        "sheet_amount - paid_amount, isnull(tax_amount, 0), pay_type "
        "from rp_t_accout_payrec_flow where voucher_no = ?",
        {host::Value(voucherNo)}, {&voucher, &sheetAmount, &paidAmount, &payDate, &notPaid, &taxAmount, &payType});
}

// The settled documents of a record and the item's own figures, for the
// read-only view: voucher_no, sheet_amount, discount, paid_amount (0 when
// null), pay_date, the not-paid amount before discount, coin_no,
// tax_amount, pay_type. An item whose discount is 1 or null has no such
// amount (null).
inline int readAccountItemWithDiscount(host::Transaction& tx, const std::string& voucherNo, host::Value& voucher,
                                       host::Value& sheetAmount, host::Value& discount, host::Value& paidAmount,
                                       host::Value& payDate, host::Value& notPaid, host::Value& coin,
                                       host::Value& taxAmount, host::Value& payType) {
    return tx.selectInto(
        "select voucher_no, isnull(sheet_amount, 0), isnull(discount, 0), isnull(paid_amount, 0), pay_date, "
        "case when discount = 1 then null else round(sheet_amount - paid_amount / (1 - discount), 4) end, "
        "coin_no, isnull(tax_amount, 0), pay_type from rp_t_accout_payrec_flow where voucher_no = ?",
        {host::Value(voucherNo)},
        {&voucher, &sheetAmount, &discount, &paidAmount, &payDate, &notPaid, &coin, &taxAmount, &payType});
}

// The settled documents of a record (every row, in the server's order).
inline const char* recordSettledQuery() { return "select settle_no from rp_t_recpay_record_info where sheet_no = ?"; }

}  // namespace data
