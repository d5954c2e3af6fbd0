// Reads and writes of the pick-up bill batches (sm_t_salesheet_batch) and
// of the state of their bills (the sm_t_salesheet rows whose voucher_no is
// the batch number). Every value goes to the database as a bound value; each
// call answers the transaction's SQLCode (0 done or a row read, 100 no row
// read or touched, -1 error; outputs are left as they were unless a row was
// read). Nothing here commits or rolls back.
#pragma once

#include <string>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// Batch states (approve_flag of the batch table).
inline constexpr const char* kBatchEntered = "0";
inline constexpr const char* kBatchApproved = "1";
inline constexpr const char* kBatchPrinted = "2";
inline constexpr const char* kBatchVoided = "3";

// The highest batch number that begins with a date text ("yyyymmdd"); a
// null answer when the day has none.
inline int readHighestBatchNumber(host::Transaction& tx, const host::Value& dateText, host::Value& highest) {
    return tx.selectInto("select max(sheet_no) from sm_t_salesheet_batch where sheet_no like ? || '%'", {dateText},
                         {&highest});
}

// The number of stored batch rows with a number (0 or 1).
inline int countBatches(host::Transaction& tx, const host::Value& sheetNo, host::Value& n) {
    return tx.selectInto("select count(*) from sm_t_salesheet_batch where sheet_no = ?", {sheetNo}, {&n});
}

// The stored state of a batch.
inline int readBatchState(host::Transaction& tx, const host::Value& sheetNo, host::Value& state) {
    return tx.selectInto("select approve_flag from sm_t_salesheet_batch where sheet_no = ?", {sheetNo}, {&state});
}

// Marks a batch not yet approved (state null or below '1' as text, the
// entered '0' and an empty one) approved with the approver and the time;
// touches nothing (100) when the stored batch is approved meanwhile.
inline int markBatchApproved(host::Transaction& tx, const host::Value& sheetNo, const host::Value& operId,
                             const host::Value& when) {
    return tx.execute(
        "update sm_t_salesheet_batch set approve_flag = '1', approve_id = ?, approve_date = ?"
        " where sheet_no = ? and (approve_flag is null or approve_flag < '1')",
        {operId, when, sheetNo});
}

// Marks an approved or printed batch voided with the operator and the
// time; touches nothing (100) when the stored batch is in another state.
inline int markBatchVoided(host::Transaction& tx, const host::Value& sheetNo, const host::Value& operId,
                           const host::Value& when) {
    return tx.execute(
        "update sm_t_salesheet_batch set approve_flag = '3', approve_id = ?, approve_date = ?"
        " where sheet_no = ? and approve_flag in ('1', '2')",
        {operId, when, sheetNo});
}

// Deletes a batch that is not approved (stored state null or not above
// '0' as text: '0' or an empty one); 100 when no such row is there.
inline int deleteEnteredBatch(host::Transaction& tx, const host::Value& sheetNo) {
    return tx.execute(
        "delete from sm_t_salesheet_batch where sheet_no = ? and (approve_flag is null or approve_flag <= '0')",
        {sheetNo});
}

// The bill rows of a batch (one bound value: the batch number): their own
// numbers, for the approval.
inline const char* batchBillsQuery() {
    return "select sheet_no from sm_t_salesheet where voucher_no = ? order by sheet_no";
}

// The issued bills of a batch (one bound value: the batch number): own
// number and printed bill number, for the voiding.
inline const char* issuedBatchBillsQuery() {
    return "select sheet_no, other1 from sm_t_salesheet where voucher_no = ? and approve_flag = '1' order by sheet_no";
}

// The bills of a batch as its tree lists them (one bound value: the batch
// number): printed bill number and bill state.
inline const char* batchBillStatesQuery() {
    return "select other1, approve_flag from sm_t_salesheet where voucher_no = ? order by sheet_no";
}

// Issues one bill (bill state '1').
inline int issueBill(host::Transaction& tx, const host::Value& billSheetNo) {
    return tx.execute("update sm_t_salesheet set approve_flag = '1' where sheet_no = ?", {billSheetNo});
}

// Voids one issued bill (bill state '1' to '3'); 100 when it is no longer issued.
inline int voidIssuedBill(host::Transaction& tx, const host::Value& billSheetNo) {
    return tx.execute("update sm_t_salesheet set approve_flag = '3' where sheet_no = ? and approve_flag = '1'",
                      {billSheetNo});
}

// The number of redemption rows that name a printed bill number, whatever
// their state.
inline int countRedemptionsOfBill(host::Transaction& tx, const host::Value& billNo, host::Value& n) {
    return tx.selectInto("select count(*) from sm_t_salesheet_get where bill_no = ?", {billNo}, {&n});
}

}  // namespace data
