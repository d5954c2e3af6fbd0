// The redemption dialog: entering the handed-in bills. A typed bill number
// is checked against the other rows, the stored redemption rows, the bill,
// its batch and its validity; an accepted bill brings its customer and face
// value. The row buttons add and remove rows of an entered sheet.
#include <set>
#include <string>
#include <vector>

#include "data/pickup_redeem.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/functions.h"
#include "host/ui.h"
#include "pickup_bills/vrel_sm_dw_salesheet_get.h"
#include "pickup_bills/pickup_windows.h"

namespace pickup_bills {

using framework::gvar;
using host::Value;

bool vrel_sm_dw_salesheet_get::firstRowApproved() {
    return dw_1.RowCount() > 0 && dw_1.GetItemString(1, "approve_flag") > Value("0");
}

// The bill number check. Every refusal tells why and answers 1 (the value
// is refused, the focus stays); an accepted bill fills the row's customer
// and face value.
long vrel_sm_dw_salesheet_get::dw_1_itemchanged(long row, const std::string& column, const std::string& data) {
    if (column != "bill_no") return host::defaultResult();
    host::Transaction& tx = framework::sqlca();
    const Value ls_bill = Value(data);

    // Not twice on this sheet (the edited row itself does not count).
    for (long i = 1; i <= dw_1.RowCount(); ++i) {
        if (i == row) continue;
        const Value other = dw_1.GetItemString(i, "bill_no");
        if (!other.isNull() && other.str() == data) {
            tell("该单据已经录入！");
            return 1;
        }
    }

    // Not on a redemption sheet already.
    Value ls_sheet = Value(std::string()), ls_state = Value(std::string());
    if (data::readRedeemOfBill(tx, ls_bill, ls_sheet, ls_state) == 0) {
        if (ls_state >= Value("1"))
            tell("该单据已经提货！");
        else
            tell("该单据已经录入提货单，但没有审核！\r\n单据号：" + ls_sheet.str());
        return 1;
    }

    // The bill exists, is approved and not voided.
    data::PickupBill bill;
    bill.custNo = Value(std::string());
    bill.faceValue = Value(0.0);
    bill.billNo = Value(std::string());
    bill.state = Value(std::string());
    if (data::readPickupBill(tx, ls_bill, bill) == 100) {
        tell("查无此单据！");
        return 1;
    }
    if (bill.state == Value("0")) {
        tell("单据未审核，不可使用！");
        return 1;
    }
    if (bill.state == Value("3")) {
        tell("单据已作废，不可使用！");
        return 1;
    }

    // Its batch exists and has been printed. A bill whose batch cannot be
    // found may still be taken when the operator says so; there is no
    // batch state to test then.
    Value ls_batch_state = bill.state;
    if (data::readBatchStateOfBill(tx, bill.billNo, ls_batch_state) == 100) {
        if (!ask("异常单据！查不到原制单单据！\r\n继续吗？")) return 1;
    } else if (ls_batch_state < Value("2")) {
        tell("单据尚未打印，无法使用！");
        return 1;
    }

    // Within its validity, both days included (the workstation's date).
    const Value today = host::Today();
    const bool early = !bill.validFrom.isNull() && today < host::fn::Date(bill.validFrom);
    const bool late = !bill.validTo.isNull() && today > host::fn::Date(bill.validTo);
    if ((early || late) && !ask("单据不在有效期内！\r\n允许提货吗？")) return 1;

    // The bill's customer and face value.
    dw_1.SetItem(row, "cust_no", bill.custNo);
    dw_1.SetItem(row, "bill_amt", bill.faceValue);
    return host::defaultResult();
}

// The batches of the bills, each taken once and in the order of their
// numbers (two units that take the same batches never wait for each other
// crosswise). A bill of no batch takes none.
int vrel_sm_dw_salesheet_get::holdBatchesOfBills(host::Transaction& tx, const std::vector<Value>& bills) {
    std::set<std::string> batches;
    for (const Value& bill : bills) {
        Value batch = Value::null(host::VType::String);
        if (data::readBatchOfBill(tx, bill, batch) < 0) return -1;
        if (!blank(batch)) batches.insert(batch.str());
    }
    for (const std::string& batch : batches)
        if (data::holdBatch(tx, Value(batch)) < 0) return -1;
    return 0;
}

// The bill check once more, on what is stored at the time of the save or
// the approval and without the questions the operator has answered at
// entry: the bill exists, is issued and not voided, its batch (when it has
// one) has been printed, and, with `redeemed`, no other redemption sheet
// than `ownSheet` (null: none) holds it. `refusal` names the first bill
// refused and why; -1 when a read failed.
int vrel_sm_dw_salesheet_get::recheckBills(host::Transaction& tx, const std::vector<Value>& bills,
                                           const Value& ownSheet, bool redeemed, std::string& refusal) {
    refusal.clear();
    for (const Value& ls_bill : bills) {
        auto refuse = [&](const std::string& why) {
            refusal = "提货单" + ls_bill.str() + "：" + why;
            return 0;
        };
        if (redeemed) {
            Value ls_sheet = Value(std::string()), ls_state = Value(std::string());
            const int rc = data::readRedeemOfBill(tx, ls_bill, ls_sheet, ls_state);
            if (rc < 0) return -1;
            if (rc == 0 && (ownSheet.isNull() || ls_sheet.str() != ownSheet.str())) {
                if (ls_state >= Value("1")) return refuse("该单据已经提货！");
                return refuse("该单据已经录入提货单，但没有审核！\r\n单据号：" + ls_sheet.str());
            }
        }
        data::PickupBill bill;
        bill.state = Value(std::string());
        const int found = data::readPickupBill(tx, ls_bill, bill);
        if (found < 0) return -1;
        if (found == 100) return refuse("查无此单据！");
        if (bill.state == Value("0")) return refuse("单据未审核，不可使用！");
        if (bill.state == Value("3")) return refuse("单据已作废，不可使用！");
        Value ls_batch_state = Value(std::string());
        const int batch = data::readBatchStateOfBill(tx, ls_bill, ls_batch_state);
        if (batch < 0) return -1;
        if (batch == 0 && ls_batch_state < Value("2")) return refuse("单据尚未打印，无法使用！");
    }
    return 0;
}

// The check has told the operator already: no second message.
long vrel_sm_dw_salesheet_get::dw_1_itemerror(long, const std::string&, const std::string&) { return 1; }

// A new row at the end of an entered sheet, with the sheet's number and
// entry time; an empty grid starts a new sheet instead.
long vrel_sm_dw_salesheet_get::cb_addrow_clicked() {
    if (dw_1.RowCount() == 0) {
        cb_add_clicked();
        return host::defaultResult();
    }
    if (firstRowApproved()) {
        tell("单据已审核，不可修改！");
        return host::defaultResult();
    }
    const Value ls_sheetno = dw_1.GetItemString(1, "sheet_no");
    dw_1.SetFocus();
    const long ll_row = dw_1.InsertRow(0);
    dw_1.ScrollToRow(ll_row);
    dw_1.SetItem(ll_row, "sheet_no", ls_sheetno);
    dw_1.SetItem(ll_row, "branch_no", Value(gvar.g_branch_no));
    dw_1.SetItem(ll_row, "approve_flag", Value("0"));
    dw_1.SetItem(ll_row, "oper_id", Value(gvar.operinfo.operid));
    dw_1.SetItem(ll_row, "oper_date", dw_1.GetItemDateTime(1, "oper_date"));
    return host::defaultResult();
}

// Removes the current row of an entered sheet; the next save deletes it
// from the table when it was stored.
long vrel_sm_dw_salesheet_get::cb_delrow_clicked() {
    if (firstRowApproved()) {
        tell("单据已审核，不可修改！");
        return host::defaultResult();
    }
    const long ll_row = dw_1.GetRow();
    if (ll_row > 0) {
        dw_1.DeleteRow(ll_row);
        dw_1.SetFocus();
    }
    return host::defaultResult();
}

}  // namespace pickup_bills
