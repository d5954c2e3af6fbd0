// Reads and writes of printing the pick-up bills: the bills of a batch in
// print order, the batch marked printed, a bill found by the end of its
// printed number. Every value is bound; each call answers the
// transaction's SQLCode (0 done, 100 no row touched, -1 error). Nothing here
// commits or rolls back.
#pragma once

#include <string>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// The bills of a batch as they print (one bound value: the batch number):
// each bill's own number, once for each of its lines, by the line's serial.
inline const char* batchPrintBillsQuery() {
    return "select sm_t_salesheet.sheet_no from sm_t_salesheet, sm_t_salesheet_detail"
           " where sm_t_salesheet.voucher_no = ? and sm_t_salesheet.sheet_no = sm_t_salesheet_detail.sheet_no"
           " order by sm_t_salesheet_detail.flow_id";
}

// Marks a batch printed, if its stored state is still `loaded` (the state
// the window showed; an empty one also stands for a missing state); 100
// when the batch changed meanwhile (or is gone).
inline int markBatchPrinted(host::Transaction& tx, const host::Value& sheetNo, const std::string& loaded) {
    if (loaded.empty())
        return tx.execute("update sm_t_salesheet_batch set approve_flag = '2'"
                          " where sheet_no = ? and (approve_flag is null or approve_flag = '')",
                          {sheetNo});
    return tx.execute("update sm_t_salesheet_batch set approve_flag = '2' where sheet_no = ? and approve_flag = ?",
                      {sheetNo, host::Value(loaded)});
}

// The bills whose printed number (other1) ends with a text of digits (one
// bound value: "%" followed by the digits): their own number and state.
inline const char* billsByNumberEndQuery() {
    return "select sheet_no, approve_flag from sm_t_salesheet where other1 like ? order by other1, sheet_no";
}

}  // namespace data
