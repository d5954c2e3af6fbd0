#include "pickup_bills/vrel_sm_w_grant.h"

#include "data/pickup_grants.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/functions.h"
#include "host/ui.h"
#include "pickup_bills/pickup_windows.h"
#include "host/window.h"

namespace pickup_bills {

using framework::gvar;
using host::Value;

vrel_sm_w_grant::vrel_sm_w_grant()
    : w_response("vrel_sm_w_grant"),
      cb_cancel("cb_cancel", "取消(&C)"),
      cb_close("cb_close", "退出(&C)"),
      cb_save("cb_save", "保存(&S)"),
      dw_1("dw_1"),
      tv_1("tv_1") {
    Title = "操作授权";
    Width = 2917;
    Height = 1808;
    // The tree at the left, the grid beside it, the buttons under the grid.
    tv_1.X = 0, tv_1.Y = 0, tv_1.Width = 905, tv_1.Height = 1712;
    dw_1.X = 914, dw_1.Y = 0, dw_1.Width = 1979, dw_1.Height = 1512;
    cb_save.X = 987, cb_save.Y = 1544, cb_save.Width = 343, cb_save.Height = 104;
    cb_cancel.X = 1371, cb_cancel.Y = 1544, cb_cancel.Width = 343, cb_cancel.Height = 104;
    cb_close.X = 2354, cb_close.Y = 1544, cb_close.Width = 343, cb_close.Height = 104;
    cb_close.Cancel = true;
    dw_1.SetDataObject("vrel_sm_dw_grant");
    // The tree's pictures: the root, a role, an operator.
    tv_1.AddPicture("LibraryOpen!");
    tv_1.AddPicture("Custom050!");
    tv_1.AddPicture("Custom076!");
    // In tab order: the tree, the grid, Save, Cancel, Close.
    add(tv_1);
    add(dw_1);
    add(cb_save);
    add(cb_cancel);
    add(cb_close);

    cb_save.onClicked([this] { return cb_save_clicked(); });
    cb_cancel.onClicked([this] { return cb_cancel_clicked(); });
    cb_close.onClicked([this] { return cb_close_clicked(); });
    tv_1.on("selectionchanging", [this](const host::Values& a) {
        return Value(tv_1_selectionchanging(a.at(0).lng(), a.at(1).lng()));
    });
    tv_1.on("selectionchanged", [this](const host::Values& a) {
        return Value(tv_1_selectionchanged(a.at(0).lng(), a.at(1).lng()));
    });
}

// Creating the controls builds the tree (its constructor), for the
// administrator only: nobody else reaches the operator table through it.
long vrel_sm_w_grant::create() {
    w_response::create();
    refused_ = !framework::isAdministrator(gvar.operinfo.operid);
    if (!refused_) tv_1_constructor();
    return host::defaultResult();
}

// Opening: the grid on the transaction (for the operator column's list),
// showing no operator until one is chosen in the tree.
long vrel_sm_w_grant::open() {
    w_response::open();
    if (refused_) {
        tell("您没有对本窗口的操作权限！");
        host::Close(this);
        return host::defaultResult();
    }
    dw_1.SetTransObject(framework::sqlca());
    wf_retrieve("");
    return host::defaultResult();
}

void vrel_sm_w_grant::wf_retrieve(std::string as_user) {
    host::Transaction& tx = framework::sqlca();
    dw_1.Reset();
    // The operator as the operator table stores him; "" when there is none.
    Value ls_value("");
    data::readOperatorCode(tx, Value(as_user), ls_value);
    as_user = ls_value.isNull() ? std::string() : ls_value.str();

    for (const char* ls_func : {data::kGrantBatch, data::kGrantRedeem}) {
        const long ll_row = dw_1.InsertRow(0);
        dw_1.SetItem(ll_row, "oper_id", Value(as_user));
        dw_1.SetItem(ll_row, "func_id", Value(std::string(ls_func)));
        // The stored string; none, or one of fewer than four characters,
        // shows as "000000". A missing position gives an empty box value.
        Value ls_grant(data::operatorGrantString(tx, as_user, ls_func));
        if (host::fn::Len(ls_grant).lng() < 4) ls_grant = Value("000000");
        for (int n = 1; n <= 6; ++n)
            dw_1.SetItem(ll_row, kGrantBoxes[n - 1], host::fn::Mid(ls_grant, Value(static_cast<long>(n)), Value(1L)));
        dw_1.SetItemStatus(ll_row, 0, host::Buffer::Primary, host::ItemStatus::NotModified);
    }

    // The boxes can be changed only while an operator is shown; then Tab
    // goes through them in position order.
    for (int n = 1; n <= 6; ++n) dw_1.SetTabOrder(kGrantBoxes[n - 1], as_user.empty() ? 0 : n * 10);
}

// Closing at once: edits not saved are lost.
long vrel_sm_w_grant::cb_close_clicked() {
    host::Close(this);
    return host::defaultResult();
}

}  // namespace pickup_bills
