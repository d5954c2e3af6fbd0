// The order sheet's approval: a purchase order's zero-quantity lines
// removed and the sheet approved in one unit of work.
#include "orders/co_w_sheet_orderinfo.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/ui.h"

namespace orders {

using framework::gfunc;
using framework::gvar;
using host::Decimal;
using host::Value;
namespace lines = framework::lines;

namespace {

// The text of a failed write of the lines: a line that another workstation
// changed or deleted since the sheet was loaded says so, any other failure
// is the database's, in the system's words with its detail.
std::string lineWriteFailure(host::Transaction& tx, long gridCode) {
    if (gridCode == host::kRowChangedDbCode || tx.SQLDBCode == host::kRowChangedDbCode)
        return framework::changedElsewhereText(true);
    return framework::dbErrorText(tx);
}

}  // namespace

// ============================================================================
// Approval
// ============================================================================

long co_w_sheet_orderinfo::ue_approve() {
    // The framework's part of the approval.
    pub_w_sheetno_input::ue_approve();
    // Only a stored sheet without unsaved changes is approved, however the
    // approval was started: the framework's gate (which the toolbar's
    // approve command has passed already) tells the operator why not.
    if (!wf_approve_ready()) return host::defaultResult();
    // The removal of the zero-quantity lines and the approval are one unit
    // of work; when it fails the lines are back as they were.
    host::Transaction& tx = framework::sqlca();
    db::UnitOfWork unit(tx);
    const host::GridSnapshot linesBefore = dw_2.snapshot();
    auto giveUp = [&] {
        unit.rollback();
        dw_2.restore(linesBefore);
        return host::defaultResult();
    };
    // A purchase order loses its zero-quantity lines first.
    if (wf_mode() == "PO") {
        long n = dw_2.RowCount();
        const long startCount = n;
        long i = 1;
        while (i <= n) {
            Value qty = dw_2.GetItemDecimal(i, "order_qnty");
            if (!qty.isNull() && qty.dec().isZero()) {
                dw_2.DeleteRow(i);
                --n;
            } else {
                ++i;
            }
        }
        if (wf_update() == 0) return giveUp();
        // Lines removed by an earlier approval whose write failed are still
        // waiting in the grid: they are written now as well, or the order
        // would be approved with them still stored.
        if (n < startCount || dw_2.DeletedCount() > 0) {
            dw_2.il_dberror_code = 0;
            dw_2.is_dberror_text.clear();
            ib_check_told = false;
            if (dw_2.Update(true, false) != 1) {
                // A check of the write that told the operator already is not
                // told twice; any other failure is told once the unit has
                // ended.
                if (!ib_check_told)
                    framework::tellAfterUnit(tx, "单据保存失败!\r\n\n删除数量为0的商品行失败，单据没有审核。\r\n" +
                                                     lineWriteFailure(tx, dw_2.il_dberror_code));
                return giveUp();
            }
        }
    }
    // The approval itself, inside this unit; its failure (a deadlock with
    // another workstation's write too) is told once the unit has ended.
    std::string why;
    const int approved = framework::approveSheet(tx, is_sheetno, "co_t_order_main", why);
    if (approved != 1) {
        framework::tellAfterUnit(tx, "单据审核失败！\r\n" + (approved < 0 && tx.SQLCode < 0 ? framework::dbErrorText(tx) : why));
        return giveUp();
    }
    if (!unit.commit()) {
        dw_2.restore(linesBefore);
        framework::tellAfterUnit(tx, "单据审核失败！\r\n" + framework::dbErrorText(tx));
        return host::defaultResult();
    }
    dw_2.ResetUpdate();
    // The approved sheet: read-only and stamped.
    uo_1.uf_cb_enabled(3, false);
    dw_1.Modify("datawindow.readonly=yes");
    dw_2.Modify("datawindow.readonly=yes");
    dw_1.uf_mark(true, "已审核", "2");
    return host::defaultResult();
}

}  // namespace orders
