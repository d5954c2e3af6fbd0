// The redemption dialog: the sheet buttons. Save writes the grid, delete
// removes a stored entered sheet, approve marks every row of a stored sheet
// approved (its bills are then redeemed), each as one unit of work that has
// ended before the operator is told how it went; print prints the grid; new
// starts a new sheet; close closes the dialog.
#include <vector>

#include "data/pickup_redeem.h"
#include "db/cursor.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/functions.h"
#include "host/ui.h"
#include "host/window.h"
#include "pickup_bills/vrel_sm_dw_salesheet_get.h"
#include "pickup_bills/pickup_windows.h"

namespace pickup_bills {

using framework::gvar;
using host::Value;

bool vrel_sm_dw_salesheet_get::neverStored() {
    const struct {
        host::Buffer buffer;
        long rows;
    } buffers[] = {{host::Buffer::Primary, dw_1.RowCount()}, {host::Buffer::Delete, dw_1.DeletedCount()}};
    for (const auto& b : buffers)
        for (long i = 1; i <= b.rows; ++i) {
            const host::ItemStatus s = dw_1.GetItemStatus(i, 0, b.buffer);
            if (s == host::ItemStatus::NotModified || s == host::ItemStatus::DataModified) return false;
        }
    return true;
}

// Save: an entered sheet whose every row has a bill and its customer is
// written by the grid, in one unit of work. The unit first takes the
// batches of its bills, so that a voiding of one of them at another
// workstation is either seen here or sees this sheet, and checks every bill
// again as stored now: a bill voided, taken in on another sheet or no longer
// usable meanwhile is refused. A sheet approved meanwhile at another
// workstation is refused; a new sheet whose number another workstation has
// used since it was formed takes the day's next number. On failure nothing
// is written, the grid keeps its unsaved rows, and the operator is told once
// the unit has ended.
long vrel_sm_dw_salesheet_get::cb_save_clicked() {
    if (dw_1.RowCount() == 0) return host::defaultResult();
    if (firstRowApproved()) {
        tell("单据已审核，不能修改！");
        return host::defaultResult();
    }
    for (long i = 1; i <= dw_1.RowCount(); ++i) {
        if (blank(dw_1.GetItemString(i, "bill_no")) || blank(dw_1.GetItemString(i, "cust_no"))) {
            tell("输入不完整！");
            return host::defaultResult();
        }
    }
    // The value being typed goes through the bill check first.
    if (dw_1.AcceptText() != 1) {
        tell("数据保存失败！");
        return host::defaultResult();
    }

    host::Transaction& tx = framework::sqlca();
    const host::GridSnapshot before = dw_1.snapshot();
    const std::string failed = "数据保存失败！";
    db::UnitOfWork unit(tx);
    // Every failure below: the grid as before, the unit rolled back, then the box.
    auto fail = [&](const std::string& text) {
        dw_1.restore(before);
        framework::tellAfterUnit(tx, text, host::Icon::Information);
        return host::defaultResult();
    };
    auto dbFailed = [&] { return fail(failed + "\r\n" + framework::dbErrorText(tx)); };

    std::vector<Value> bills;
    for (long i = 1; i <= dw_1.RowCount(); ++i) bills.push_back(dw_1.GetItemString(i, "bill_no"));
    if (holdBatchesOfBills(tx, bills) < 0) return dbFailed();

    const Value ls_sheetno = dw_1.GetItemString(1, "sheet_no");
    Value ll_stored = Value(0L), ll_approved = Value(0L);
    if (data::countRedeemSheetRows(tx, ls_sheetno, ll_stored, ll_approved) < 0) return dbFailed();
    // Stored rows under the number of a sheet never saved belong to
    // another workstation's sheet: the number moves on, whatever the
    // state of that sheet.
    const bool fresh = neverStored();
    if (ll_approved.lng() > 0 && !fresh) return fail("单据已审核，不能修改！");

    // Each bill as stored now; the rows of this sheet itself (when it has
    // been stored) do not count as another sheet's.
    std::string refusal;
    if (recheckBills(tx, bills, fresh ? Value() : ls_sheetno, true, refusal) < 0) return dbFailed();
    if (!refusal.empty()) return fail(failed + "\r\n" + refusal);

    if (ll_stored.lng() > 0 && fresh) {
        std::string ls_new;
        const std::string day = host::Left(ls_sheetno, Value(8)).str();
        Value ls_max = Value(std::string());
        if (data::readHighestRedeemSheet(tx, day, ls_max) < 0) return dbFailed();
        ls_new = nextDayNumber(day, ls_max);
        if (ls_new.empty()) return fail("当日收款单已满9999张，不能再新增！");
        for (long i = 1; i <= dw_1.RowCount(); ++i) dw_1.SetItem(i, "sheet_no", Value(ls_new));
    }
    if (dw_1.Update(false, false) != 1) return dbFailed();
    if (!unit.commit()) return fail(failed + "\r\n" + framework::dbErrorText(tx));
    dw_1.ResetUpdate();
    tell("数据保存成功！");
    return host::defaultResult();
}

// Delete: the stored rows of an entered sheet, without a question; then
// the tree is rebuilt and a new sheet follows. A failure is told once its
// unit of work has been rolled back.
long vrel_sm_dw_salesheet_get::cb_delete_clicked() {
    if (dw_1.RowCount() == 0) {
        tell("查无数据！");
        return host::defaultResult();
    }
    if (firstRowApproved()) {
        tell("单据已审核，不可删除！");
        return host::defaultResult();
    }
    const Value ls_sheetno = dw_1.GetItemString(1, "sheet_no");
    host::Transaction& tx = framework::sqlca();
    {
        db::UnitOfWork unit(tx);
        const int rc = data::deleteEnteredRedeemSheet(tx, ls_sheetno);
        if (rc == 100) {
            framework::tellAfterUnit(tx, "查无数据！", host::Icon::Information);
            return host::defaultResult();
        }
        if (rc != 0 || !unit.commit()) {
            framework::tellAfterUnit(tx, "单据删除失败！\r\n" + framework::dbErrorText(tx), host::Icon::Information);
            return host::defaultResult();
        }
    }
    tell("单据删除成功！");
    cb_refresh_clicked();
    dw_1.Reset();
    cb_add_clicked();
    return host::defaultResult();
}

// Approve: the current row must be saved and not yet approved. In one unit
// of work: the batches of the sheet's bills are taken (as the save takes
// them), every bill is checked again as stored now (a bill voided meanwhile
// is never redeemed), then the sheet's first stored row (while still
// entered, so that a sheet approved meanwhile elsewhere is not approved
// twice) and every row are marked approved with the approver and the time.
// The grid then shows the stored sheet again. A failure is told once the
// unit has been rolled back.
long vrel_sm_dw_salesheet_get::cb_audit_clicked() {
    const Value ldt_approve = stampNow();
    const long ll_row = savedRow(dw_1);
    if (ll_row < 1) return host::defaultResult();
    if (dw_1.GetItemString(ll_row, "approve_flag") >= Value("1")) {
        tell("单据已经审核！");
        return host::defaultResult();
    }
    const Value ls_sheetno = dw_1.GetItemString(ll_row, "sheet_no");
    host::Transaction& tx = framework::sqlca();
    {
        db::UnitOfWork unit(tx);
        const std::string failed = "单据审核失败！\r\n";
        auto fail = [&](const std::string& text) {
            framework::tellAfterUnit(tx, failed + text, host::Icon::Information);
            return host::defaultResult();
        };
        auto dbFailed = [&] { return fail(framework::dbErrorText(tx)); };

        // The sheet's bills as stored.
        std::vector<Value> bills;
        {
            db::Cursor cbill(tx, data::redeemBillsSql(), {ls_sheetno});
            if (cbill.open() != 0) return dbFailed();
            Value bill;
            int rc;
            while ((rc = cbill.fetch({&bill})) == 0) bills.push_back(bill);
            if (rc < 0) return dbFailed();
        }
        if (holdBatchesOfBills(tx, bills) < 0) return dbFailed();
        std::string refusal;
        if (recheckBills(tx, bills, ls_sheetno, false, refusal) < 0) return dbFailed();
        if (!refusal.empty()) return fail(refusal);

        Value ll_flow = Value::null(host::VType::Long);
        if (data::readFirstRedeemRow(tx, ls_sheetno, ll_flow) < 0) return dbFailed();
        const int first = data::approveFirstRedeemRow(tx, ls_sheetno, ll_flow);
        if (first < 0) return dbFailed();
        // No entered first row: the sheet was approved or deleted meanwhile.
        if (first == 100 || tx.SQLNRows != 1) return fail("单据已审核或已删除！");
        if (data::approveRedeemSheet(tx, ls_sheetno, Value(gvar.operinfo.operid), ldt_approve) != 0) return dbFailed();
        if (!unit.commit()) return dbFailed();
    }
    tell("审核成功！");
    dw_1.Retrieve(ls_sheetno);
    return host::defaultResult();
}

// Print: the grid as it shows the sheet.
long vrel_sm_dw_salesheet_get::cb_print_clicked() {
    dw_1.Print();
    return host::defaultResult();
}

long vrel_sm_dw_salesheet_get::cb_add_clicked() {
    TriggerEvent("ue_insert");
    return host::defaultResult();
}

// Close: unsaved rows are dropped without a question.
long vrel_sm_dw_salesheet_get::cb_close_clicked() {
    host::Close(this);
    return host::defaultResult();
}

}  // namespace pickup_bills
