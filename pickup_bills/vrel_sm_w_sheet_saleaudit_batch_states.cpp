// The batch window's state commands: approving a batch (which issues its
// bills), deleting a batch that is not approved, and voiding an approved or
// printed batch with its bills that were not handed in.
//
// Approving and voiding are each one unit of work: the batch row first, then
// all its bills. A failure anywhere leaves the batch and its bills as they
// were; the grid is reloaded and shows the batch as stored. Every message
// about a unit of work is shown once the unit has ended, so that no row
// stays locked while the operator reads it.
#include <functional>
#include <string>

#include "data/pickup_batch.h"
#include "db/cursor.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/functions.h"
#include "host/ui.h"
#include "framework/sheet_helpers.h"
#include "pickup_bills/vrel_sm_w_sheet_saleaudit_batch.h"
#include "pickup_bills/pickup_windows.h"

namespace pickup_bills {

using framework::gvar;
using host::Value;

namespace {

// The batch row's part of the action's unit: `mark` changes its state
// (SQLCode, 100 when the stored batch is no longer in a state it changes).
// false when the batch was not changed: the operator was told (`stale` for
// a batch changed meanwhile elsewhere, which the grid then shows as stored)
// and the unit ends without keeping anything once the caller returns.
bool markBatch(host::Transaction& tx, db::UnitOfWork& unit, host::DataWindow& dw, const Value& sheetNo,
               const std::function<int()>& mark, const std::string& failed, const std::string& stale) {
    const int rc = mark();
    if (rc < 0) {
        framework::tellAfterUnit(tx, failed + framework::dbErrorText(tx), host::Icon::Information);
        return false;
    }
    if (rc == 100) {
        unit.rollback();
        tell(stale);
        dw.Retrieve(sheetNo);
        return false;
    }
    return true;
}

// The end of the action's unit of work: a failure (`ok` false, or the bill
// list could not be read) is told and rolled back with the batch row;
// otherwise the unit commits and `success` is told. The cursor is closed
// and the grid shows the batch as stored. Answers whether the unit committed.
bool finishBills(host::Transaction& tx, db::UnitOfWork& unit, db::Cursor& cbill, host::DataWindow& dw,
                 const Value& sheetNo, bool ok, const std::string& failed, const std::function<std::string()>& success) {
    if (!ok) {
        framework::tellAfterUnit(tx, failed + framework::dbErrorText(tx), host::Icon::Information);
        unit.rollback();
    } else if (!unit.commit()) {
        tell(failed + framework::dbErrorText(tx));
    } else {
        tell(success());
    }
    if (cbill.isOpen()) cbill.close();
    dw.Retrieve(sheetNo);
    return unit.committed();
}

}  // namespace

// ============================================================================
// Approving
// ============================================================================

long vrel_sm_w_sheet_saleaudit_batch::cb_audit_clicked() {
    const Value when = stampNow();
    // Only a saved batch without unsaved changes, not yet approved.
    const long row = savedRow(dw_1);
    if (row <= 0) return host::defaultResult();
    const Value state = dw_1.GetItemString(row, "approve_flag");
    if (!state.isNull() && state >= Value(data::kBatchApproved)) {
        tell("单据已经审核！");
        return host::defaultResult();
    }
    const Value sheetNo = dw_1.GetItemString(row, "sheet_no");
    host::Transaction& tx = framework::sqlca();
    const std::string failed = "单据审核失败！\r\n";

    // One unit of work: the batch row, then its bills.
    db::UnitOfWork unit(tx);
    // The batch row. Only a batch still entered in the table is approved:
    // one approved meanwhile elsewhere is not approved twice.
    if (!markBatch(
            tx, unit, dw_1, sheetNo,
            [&] { return data::markBatchApproved(tx, sheetNo, Value(gvar.operinfo.operid), when); }, failed,
            "单据已经审核！"))
        return host::defaultResult();

    // The bills: each becomes issued.
    db::Cursor cbill(tx, data::batchBillsQuery(), {sheetNo});
    int rc = cbill.open();
    bool ok = rc == 0;
    Value billNo;
    while (ok && (rc = cbill.fetch({&billNo})) == 0) ok = data::issueBill(tx, billNo) >= 0;
    // The tree then shows the batch approved.
    if (finishBills(tx, unit, cbill, dw_1, sheetNo, ok && rc == 100, failed,
                    [] { return std::string("审核成功！"); }))
        cb_refresh.TriggerEvent("clicked");
    return host::defaultResult();
}

// ============================================================================
// Deleting
// ============================================================================

long vrel_sm_w_sheet_saleaudit_batch::cb_delete_clicked() {
    const long row = dw_1.GetRow();
    const Value sheetNo = row > 0 ? dw_1.GetItemString(row, "sheet_no") : Value(std::string());
    host::Transaction& tx = framework::sqlca();
    const std::string failed = "单据删除失败！\r\n";
    db::UnitOfWork unit(tx);
    // Only a stored batch (a failed count finds none).
    Value stored(0L);
    data::countBatches(tx, sheetNo, stored);
    if (stored.lng() == 0) {
        framework::tellAfterUnit(tx, "单据未保存，不可删除！", host::Icon::Information);
        return host::defaultResult();
    }
    // Not approved, as the table has it.
    Value state = Value::null(host::VType::String);
    if (data::readBatchState(tx, sheetNo, state) < 0) {
        framework::tellAfterUnit(tx, failed + framework::dbErrorText(tx), host::Icon::Information);
        return host::defaultResult();
    }
    if (!state.isNull() && state > Value(data::kBatchEntered)) {
        framework::tellAfterUnit(tx, "单据已审核，不可删除！", host::Icon::Information);
        return host::defaultResult();
    }
    const int rc = data::deleteEnteredBatch(tx, sheetNo);
    if (rc == 100) {
        framework::tellAfterUnit(tx, "查无数据！", host::Icon::Information);
        return host::defaultResult();
    }
    if (rc < 0 || !unit.commit()) {
        framework::tellAfterUnit(tx, failed + framework::dbErrorText(tx), host::Icon::Information);
        return host::defaultResult();
    }
    tell("单据删除成功！");
    // The tree without the batch, then a new sheet in the emptied grid.
    cb_refresh.TriggerEvent("clicked");
    dw_1.Reset();
    cb_add.TriggerEvent("clicked");
    return host::defaultResult();
}

// ============================================================================
// Voiding
// ============================================================================

long vrel_sm_w_sheet_saleaudit_batch::cb_end_clicked() {
    const Value ldt_date = stampNow();
    // Only a saved batch without unsaved changes, approved or printed.
    const long row = savedRow(dw_1);
    if (row <= 0) return host::defaultResult();
    const Value state = dw_1.GetItemString(row, "approve_flag");
    if (state < Value(data::kBatchApproved)) {
        tell("单据未审核！");
        return host::defaultResult();
    }
    if (state == Value(data::kBatchVoided)) {
        tell("单据已作废！");
        return host::defaultResult();
    }
    if (!ask("确定要作废当前单据吗？")) return host::defaultResult();
    const Value sheetNo = dw_1.GetItemString(row, "sheet_no");
    host::Transaction& tx = framework::sqlca();
    const std::string failed = "单据作废失败！\r\n";

    // One unit of work: the batch row, then its issued bills.
    db::UnitOfWork unit(tx);
    // The batch row: only an approved or printed batch is voided.
    if (!markBatch(
            tx, unit, dw_1, sheetNo,
            [&] { return data::markBatchVoided(tx, sheetNo, Value(gvar.operinfo.operid), ldt_date); }, failed,
            "单据已作废！"))
        return host::defaultResult();

    // The issued bills: a bill not handed in on any redemption sheet is
    // voided; the others stay issued.
    db::Cursor cbill(tx, data::issuedBatchBillsQuery(), {sheetNo});
    int li_tol = 0, li_cnt = 0;
    int rc = cbill.open();
    Value billSheetNo, billNo;
    bool ok = rc == 0;
    while (ok && (rc = cbill.fetch({&billSheetNo, &billNo})) == 0) {
        ++li_tol;
        Value li_num(0L);
        if (data::countRedemptionsOfBill(tx, billNo, li_num) != 0) {
            ok = false;
            break;
        }
        if (li_num.lng() != 0) continue;
        const int voided = data::voidIssuedBill(tx, billSheetNo);
        if (voided < 0) {
            ok = false;
            break;
        }
        if (voided == 0) ++li_cnt;
    }
    finishBills(tx, unit, cbill, dw_1, sheetNo, ok && rc == 100, failed, [&] {
        if (li_tol == li_cnt) return std::string("作废成功！");
        return "部分提货单已经回收，仅作废了" + std::to_string(li_cnt) + "/" + std::to_string(li_tol) + "张提货单！";
    });
    return host::defaultResult();
}

}  // namespace pickup_bills
