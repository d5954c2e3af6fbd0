// The operator tree of the grants dialog: the root "用户列表", the roles
// under it and each operator under the role that precedes him by code.
#include "pickup_bills/vrel_sm_w_grant.h"

#include "data/pickup_grants.h"
#include "db/cursor.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/window.h"

namespace pickup_bills {

using framework::gvar;
using host::Value;

// Builds the tree anew from the operators and roles in service, by code,
// leaving out the administrator. An operator read before any role stands
// at the top level after the root.
long vrel_sm_w_grant::tv_1_constructor() {
    db::Cursor cuser(framework::sqlca(), data::grantOperatorsQuery(),
                     {Value(std::string(data::kOperatorActive)), Value(gvar.admin_oper_id)});

    const long ll_first = tv_1.FindItem(host::TreeNavigation::RootTreeItem, 0);
    if (ll_first > 0) tv_1.DeleteItem(ll_first);

    host::TreeViewItem ltvi_root;
    ltvi_root.Label = "用户列表";
    ltvi_root.Data = Value("");
    ltvi_root.PictureIndex = 1;
    ltvi_root.SelectedPictureIndex = 1;
    ltvi_root.Children = true;
    ltvi_root.Expanded = true;
    const long ll_root = tv_1.InsertItemLast(0, ltvi_root);

    host::TreeViewItem ltvi_role;
    ltvi_role.PictureIndex = 2;
    ltvi_role.SelectedPictureIndex = 2;
    host::TreeViewItem ltvi_user;
    ltvi_user.PictureIndex = 3;
    ltvi_user.SelectedPictureIndex = 3;
    long ll_role = 0;

    // A failed open or fetch ends the loop like the end of the rows.
    cuser.open();
    Value ls_code(""), ls_name(""), ls_type("");
    while (cuser.fetch({&ls_code, &ls_name, &ls_type}) == 0) {
        const std::string label = "[" + ls_code.str() + "]" + ls_name.str();
        if (!ls_type.isNull() && ls_type.str() == data::kOperatorRole) {
            ltvi_role.Data = Value(ls_code.str());
            ltvi_role.Label = label;
            ll_role = tv_1.InsertItemLast(ll_root, ltvi_role);
        } else {
            ltvi_user.Data = Value(ls_code.str());
            ltvi_user.Label = label;
            tv_1.InsertItemLast(ll_role, ltvi_user);
        }
    }
    if (cuser.isOpen()) cuser.close();
    return 0;
}

// The selection stays where it is while the grid holds unsaved edits.
long vrel_sm_w_grant::tv_1_selectionchanging(long, long) {
    return dw_1.ModifiedCount() > 0 ? 1 : 0;
}

// The selected operator's grants, or the grid of no operator for the root,
// a role or an operator at the top level.
long vrel_sm_w_grant::tv_1_selectionchanged(long, long newhandle) {
    wf_retrieve(wf_item_operator(newhandle));
    return host::defaultResult();
}

std::string vrel_sm_w_grant::wf_item_operator(long handle) const {
    host::TreeViewItem ltvi;
    if (tv_1.GetItem(handle, ltvi) != 1) return {};
    return ltvi.Level == 3 ? ltvi.Data.str() : std::string();
}

}  // namespace pickup_bills
