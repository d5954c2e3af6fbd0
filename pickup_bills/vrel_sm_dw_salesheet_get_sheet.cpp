// The redemption dialog: the sheet buttons. Save writes the grid, delete
// removes a stored entered sheet, approve marks every row of a stored sheet
// approved (its bills are then redeemed), each as one unit of work; print
// prints the grid; new starts a new sheet; close closes the dialog.
#include "data/pickup_redeem.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/functions.h"
#include "host/ui.h"
#include "host/window.h"
#include "pickup_bills/vrel_sm_dw_salesheet_get.h"
#include "pickup_bills/support.h"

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
// written by the grid, in one unit of work. A sheet approved meanwhile at
// another workstation is refused; a new sheet whose number another
// workstation has used since it was formed takes the day's next number.
// On failure nothing is written and the grid keeps its unsaved rows.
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
    bool saved = false;
    {
        db::UnitOfWork unit(tx);
        const Value ls_sheetno = dw_1.GetItemString(1, "sheet_no");
        Value ll_stored = Value(0L), ll_approved = Value(0L);
        if (data::countRedeemSheetRows(tx, ls_sheetno, ll_stored, ll_approved) < 0) {
            unit.rollback();
            dw_1.restore(before);
            tell("数据保存失败！");
            return host::defaultResult();
        }
        // Stored rows under the number of a sheet never saved belong to
        // another workstation's sheet: the number moves on, whatever the
        // state of that sheet.
        const bool fresh = neverStored();
        if (ll_approved.lng() > 0 && !fresh) {
            unit.rollback();
            tell("单据已审核，不能修改！");
            return host::defaultResult();
        }
        if (ll_stored.lng() > 0 && fresh) {
            std::string ls_new;
            if (!nextSheetNumber(host::Left(ls_sheetno, Value(8)).str(), ls_new)) {
                unit.rollback();
                dw_1.restore(before);
                return host::defaultResult();
            }
            for (long i = 1; i <= dw_1.RowCount(); ++i) dw_1.SetItem(i, "sheet_no", Value(ls_new));
        }
        saved = dw_1.Update(false, false) == 1 && unit.commit();
    }
    if (!saved) {
        dw_1.restore(before);
        tell("数据保存失败！");
        return host::defaultResult();
    }
    dw_1.ResetUpdate();
    tell("数据保存成功！");
    return host::defaultResult();
}

// Delete: the stored rows of an entered sheet, without a question; then
// the tree is rebuilt and a new sheet follows.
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
            unit.rollback();
            tell("查无数据！");
            return host::defaultResult();
        }
        if (rc != 0) {
            // The database's text is told before the rollback.
            tell("单据删除失败！\r\n" + tx.SQLErrText);
            unit.rollback();
            return host::defaultResult();
        }
        if (!unit.commit()) {
            tell("单据删除失败！\r\n" + unit.text());
            return host::defaultResult();
        }
    }
    tell("单据删除成功！");
    cb_refresh_clicked();
    dw_1.Reset();
    cb_add_clicked();
    return host::defaultResult();
}

// Approve: the current row must be saved and not yet approved; the sheet's
// first stored row (while still entered) and then every row are marked
// approved with the approver and the time, in one unit of work; the grid
// then shows the stored sheet again.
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
        // The database's text is told before the rollback.
        auto fail = [&](const std::string& text) {
            tell("单据审核失败！\r\n" + text);
            unit.rollback();
            return host::defaultResult();
        };
        Value ll_flow = Value::null(host::VType::Long);
        data::readFirstRedeemRow(tx, ls_sheetno, ll_flow);
        if (data::approveFirstRedeemRow(tx, ls_sheetno, ll_flow) != 0 || tx.SQLNRows != 1) return fail(tx.SQLErrText);
        if (data::approveRedeemSheet(tx, ls_sheetno, Value(gvar.operinfo.operid), ldt_approve) != 0)
            return fail(tx.SQLErrText);
        if (!unit.commit()) {
            tell("单据审核失败！\r\n" + unit.text());
            return host::defaultResult();
        }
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
