// Choosing many items at once for the order's lines (ue_other2): the sales
// item chooser in a sales order, the master-data chooser in a purchase
// order.
#include "orders/co_w_sheet_orderinfo.h"
#include "data/master_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "framework/structures.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"

namespace orders {

using framework::gfunc;
using framework::gvar;
using host::Decimal;
using host::Value;
namespace lines = framework::lines;

// ============================================================================
// Choosing items (ue_other2)
// ============================================================================

long co_w_sheet_orderinfo::ue_other2() {
    pub_w_sheetno_input::ue_other2();
    // The head's pending edit, the head row.
    if (dw_1.AcceptText() == -1) return host::defaultResult();
    const long ll_row = dw_1.GetRow();
    if (ll_row < 1) return host::defaultResult();
    const bool sales = wf_mode() == "SS";
    const std::string partnerColumn = sales ? "customer_no" : "sup_no";
    host::Transaction& tx = framework::sqlca();
    // A partner is required.
    const Value guest = dw_1.GetItemString(ll_row, partnerColumn);
    if (guest.isNull() || guest.str().empty()) {
        framework::warn("请先选择订单的对象！");
        return host::defaultResult();
    }
    const std::string ls_guest = guest.str();
    // The partner must exist (a supplier or a customer).
    Value ls_name;
    data::readPartnerName(tx, Value(ls_guest), ls_name);
    const long partnerCode = tx.SQLCode;
    if (partnerCode != 0) {
        framework::warn("对象[" + ls_guest + "]不存在，请重新输入(选择)！");
        dw_1.SetItem(ll_row, partnerColumn, Value(std::string()));
        return host::defaultResult();
    }
    // The branch: the head's, else the operator's; it must exist.
    const Value headBranch = dw_1.GetItemString(ll_row, "branch_no");
    std::string ls_branch = headBranch.isNull() ? std::string() : headBranch.str();
    if (ls_branch.empty()) ls_branch = gvar.g_branch_no;
    data::readBranchName(tx, Value(ls_branch), ls_name);
    const long branchCode = tx.SQLCode;
    if (branchCode != 0) {
        framework::warn("仓库[" + ls_branch + "]不存在，请重新输入(选择)！");
        dw_1.SetItem(ll_row, "branch_no", Value(std::string()));
        return host::defaultResult();
    }
    // The chooser's parameter, and the chooser of the mode.
    framework::pub_s_dwobject lst_dwobject;
    lst_dwobject.dw_control = &dw_2;
    lst_dwobject.x = host::text::trimBlankChars(is_sheettype);
    std::string chooser;
    if (sales) {
        lst_dwobject.objectname = ls_guest + "^" + ls_branch;
        chooser = "sm_w_item_choose";
    } else {
        lst_dwobject.objectname = ls_branch;
        lst_dwobject.border = ls_guest;
        chooser = "bi_w_item_choose";
    }
    if (host::OpenWithParm(chooser, host::Parm::object(lst_dwobject)) == -1) return host::defaultResult();
    // Lines were added: the totals follow, the sheet can be saved.
    const std::string ls_rtn = host::Message().StringParm;
    if (ls_rtn.empty()) return host::defaultResult();
    wf_set_amount();
    uo_1.uf_cb_enabled(2, true);
    return host::defaultResult();
}

}  // namespace orders
