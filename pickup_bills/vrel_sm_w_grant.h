// The grants dialog vrel_sm_w_grant ("操作授权"): the operators of the
// pick-up bill module in a tree of roles (left), the selected operator's
// two grant rows in dw_1 (QX01 the batch window, QX02 the redemption
// dialog, six check boxes each), Save, Cancel and Close. Opened without a
// parameter from the batch window's grants button; answers nothing. Only
// the administrator (framework::isAdministrator) may use it: for anybody
// else it builds nothing, says so and closes.
//
// The grid's modified rows are the only marker of unsaved edits: the tree
// keeps its selection while there are some, Cancel asks before it drops
// them, Save clears them row by row.
#pragma once

#include <string>

#include "framework/user_objects.h"
#include "framework/uo_dw.h"
#include "framework/windows.h"
#include "host/controls.h"

namespace pickup_bills {

// The grid's check boxes in grant-string order: position N is warrant0N.
inline constexpr const char* kGrantBoxes[6] = {"warrant01", "warrant02", "warrant03",
                                               "warrant04", "warrant05", "warrant06"};

class vrel_sm_w_grant : public framework::w_response {
public:
    vrel_sm_w_grant();

    // --- controls, in the order of creation ------------------------------------------
    framework::uo_cb cb_cancel;  // "取消(&C)"
    framework::uo_cb cb_close;   // "退出(&C)", the window's cancel button (Esc)
    framework::uo_cb cb_save;    // "保存(&S)"
    framework::uo_dw dw_1;       // vrel_sm_dw_grant
    host::TreeView tv_1;         // the operator tree (its pictures are the dialog's own three)

    // --- window events and functions (vrel_sm_w_grant.cpp) -----------------------------
    long create() override;
    long open() override;
    // Replaces the grid's rows with the two grant rows of the operator
    // `as_user`, or with two rows of no operator (boxes locked) when it is
    // empty or names no operator; both rows not modified.
    void wf_retrieve(std::string as_user);
    long cb_close_clicked();

    // --- the operator tree (vrel_sm_w_grant_tree.cpp) --------------------------------
    long tv_1_constructor();
    long tv_1_selectionchanging(long oldhandle, long newhandle);
    long tv_1_selectionchanged(long oldhandle, long newhandle);

    // --- saving and cancelling (vrel_sm_w_grant_save.cpp) ------------------------------
    long cb_save_clicked();
    long cb_cancel_clicked();

private:
    // The operator an item stands for: its data at level 3, else none ("").
    std::string wf_item_operator(long handle) const;

    bool refused_ = false;  // not the administrator: the dialog does nothing
};

}  // namespace pickup_bills
