// Reads and writes of the redemption records sm_t_salesheet_get (one row
// per pick-up bill handed in; the rows of one sheet_no form a redemption
// sheet) and the pick-up bill and batch reads of the bill check.
// Every value goes to the database as a bound value; each call answers the
// transaction's SQLCode (0 done or a row read, 100 no row, -1 error;
// outputs are left as they were unless a row was read). Nothing here
// commits or rolls back.
#pragma once

#include <string>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// The day's highest redemption sheet number among those that begin with
// `dayText` ("yyyymmdd").
inline int readHighestRedeemSheet(host::Transaction& tx, const std::string& dayText, host::Value& sheetNo) {
    return tx.selectInto("select max(sheet_no) from sm_t_salesheet_get where sheet_no like ?",
                         {host::Value(dayText + "%")}, {&sheetNo});
}

// How many rows of a redemption sheet are stored, and how many of them are
// approved.
inline int countRedeemSheetRows(host::Transaction& tx, const host::Value& sheetNo, host::Value& stored,
                                host::Value& approved) {
    return tx.selectInto(
        "select count(*), coalesce(sum(case when approve_flag > '0' then 1 else 0 end), 0)"
        " from sm_t_salesheet_get where sheet_no = ?",
        {sheetNo}, {&stored, &approved});
}

// The redemption row that holds a bill number: its sheet and state.
inline int readRedeemOfBill(host::Transaction& tx, const host::Value& billNo, host::Value& sheetNo,
                            host::Value& approveFlag) {
    return tx.selectInto("select sheet_no, approve_flag from sm_t_salesheet_get where bill_no = ?", {billNo},
                         {&sheetNo, &approveFlag});
}

// The pick-up bill of a printed bill number (other1 of sm_t_salesheet).
struct PickupBill {
    host::Value custNo, faceValue = host::Value::null(host::VType::Double), validFrom, validTo, billNo,
        state;
};
inline int readPickupBill(host::Transaction& tx, const host::Value& billNo, PickupBill& bill) {
    return tx.selectInto(
        "select cust_no, real_amount, trans_date, pay_date, other1, approve_flag from sm_t_salesheet"
        " where other1 = ?",
        {billNo}, {&bill.custNo, &bill.faceValue, &bill.validFrom, &bill.validTo, &bill.billNo, &bill.state});
}

// The state of the batch sheet that issued a pick-up bill.
inline int readBatchStateOfBill(host::Transaction& tx, const host::Value& billNo, host::Value& batchState) {
    return tx.selectInto(
        "select sm_t_salesheet_batch.approve_flag from sm_t_salesheet_batch, sm_t_salesheet"
        " where sm_t_salesheet.voucher_no = sm_t_salesheet_batch.sheet_no and sm_t_salesheet.other1 = ?",
        {billNo}, {&batchState});
}

// The batch that issued a pick-up bill (the bill's voucher_no; null when
// it names none).
inline int readBatchOfBill(host::Transaction& tx, const host::Value& billNo, host::Value& batchNo) {
    return tx.selectInto("select voucher_no from sm_t_salesheet where other1 = ?", {billNo}, {&batchNo});
}

// Takes a batch row for the unit of work without changing it: the voiding
// of that batch at another workstation waits for the end of this unit, or
// this unit for the end of the voiding, so that the one that commits second
// sees what the first one wrote. The unit's first write, before its reads.
inline int holdBatch(host::Transaction& tx, const host::Value& batchNo) {
    return tx.execute("update sm_t_salesheet_batch set approve_flag = approve_flag where sheet_no = ?", {batchNo});
}

// Deletes the rows of a redemption sheet that are still entered ('0').
inline int deleteEnteredRedeemSheet(host::Transaction& tx, const host::Value& sheetNo) {
    return tx.execute("delete from sm_t_salesheet_get where sheet_no = ? and approve_flag = '0'", {sheetNo});
}

// The lowest flow_id of a redemption sheet's stored rows.
inline int readFirstRedeemRow(host::Transaction& tx, const host::Value& sheetNo, host::Value& flowId) {
    return tx.selectInto("select min(flow_id) from sm_t_salesheet_get where sheet_no = ?", {sheetNo}, {&flowId});
}

// Approves the sheet's first row (found by its flow_id) while it is still
// entered.
inline int approveFirstRedeemRow(host::Transaction& tx, const host::Value& sheetNo, const host::Value& flowId) {
    return tx.execute(
        "update sm_t_salesheet_get set approve_flag = '1' where sheet_no = ? and flow_id = ? and approve_flag = '0'",
        {sheetNo, flowId});
}

// Approves every row of the sheet and stamps approver and time.
inline int approveRedeemSheet(host::Transaction& tx, const host::Value& sheetNo, const host::Value& approver,
                              const host::Value& when) {
    return tx.execute(
        "update sm_t_salesheet_get set approve_flag = '1', approve_id = ?, approve_date = ? where sheet_no = ?",
        {approver, when, sheetNo});
}

// The bill numbers on a redemption sheet.
inline const char* redeemBillsSql() { return "select bill_no from sm_t_salesheet_get where sheet_no = ?"; }

}  // namespace data
