// Saving and cancelling the grants dialog's edits.
#include "pickup_bills/vrel_sm_w_grant.h"

#include "data/pickup_grants.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/ui.h"
#include "pickup_bills/pickup_windows.h"

namespace pickup_bills {

using framework::gvar;
using host::Value;

// Save: every row with an operator and a function is written again as a
// six-character string ("1" for a box holding exactly "1", else "0"),
// updated where the pair has a row and inserted where it has none, all in
// one unit of work. A failed statement or commit rolls the whole unit back,
// leaves the grid as it was (values and unsaved marks) and tells the
// database's text; nothing written, nothing said.
long vrel_sm_w_grant::cb_save_clicked() {
    if (refused_) return host::defaultResult();
    host::Transaction& tx = framework::sqlca();
    const host::GridSnapshot before = dw_1.snapshot();
    db::UnitOfWork unit(tx);
    long ll_count = 0;

    // A failure: the grid as before, the unit rolled back, then the box
    // with the database's code and text.
    auto failed = [&] {
        dw_1.restore(before);
        framework::tellAfterUnit(tx, "数据保存失败！\r\n" + framework::dbErrorText(tx), host::Icon::Information);
        return host::defaultResult();
    };

    for (long ll_row = 1; ll_row <= dw_1.RowCount(); ++ll_row) {
        const Value ls_oper = dw_1.GetItemString(ll_row, "oper_id");
        const Value ls_func = dw_1.GetItemString(ll_row, "func_id");
        if (blank(ls_oper) || blank(ls_func)) continue;

        std::string ls_grant;
        for (const char* col : kGrantBoxes) {
            const Value v = dw_1.GetItemString(ll_row, col);
            ls_grant += (!v.isNull() && v.str() == "1") ? "1" : "0";
        }

        Value ll_rows(0LL);
        int rc = data::countOperatorGrants(tx, ls_oper, ls_func, ll_rows);
        if (rc == 0) {
            rc = ll_rows.lng() > 0 ? data::updateOperatorGrant(tx, ls_oper, ls_func, Value(ls_grant))
                                   : data::insertOperatorGrant(tx, ls_oper, ls_func, Value(ls_grant));
        }
        if (rc != 0) return failed();
        ++ll_count;
        dw_1.SetItemStatus(ll_row, 0, host::Buffer::Primary, host::ItemStatus::NotModified);
    }

    if (ll_count > 0) {
        if (!unit.commit()) return failed();
        tell("数据保存成功！");
    }
    return host::defaultResult();
}

// Cancel: after a question when there are unsaved edits, the stored grants
// of the operator the tree's current item stands for.
long vrel_sm_w_grant::cb_cancel_clicked() {
    if (refused_) return host::defaultResult();
    if (dw_1.ModifiedCount() > 0 && !ask("数据未保存，确定要取消吗？")) return host::defaultResult();
    const long ll_handle = tv_1.FindItem(host::TreeNavigation::CurrentTreeItem, 0);
    if (ll_handle <= 0) return host::defaultResult();
    wf_retrieve(wf_item_operator(ll_handle));
    return host::defaultResult();
}

}  // namespace pickup_bills
