// The order sheet's other roads into its lines: choosing many items at once
// (ue_other2), the framework's line import (ue_update_detail) and the
// conversion of the main frame's order suggestion (wf_co_convert). Each
// applies the named line rules of the window (wf_rule_*) with its own
// differences.
#include <vector>

#include "data/master_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/main_frame.h"
#include "framework/structures.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/ui.h"
#include "host/window.h"
#include "orders/co_w_sheet_orderinfo.h"
#include "orders/script_support.h"

namespace orders {

using framework::gfunc;
using framework::gvar;
using host::Decimal;
using host::Value;

using namespace script;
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
        warn("请先选择订单的对象！");
        return host::defaultResult();
    }
    const std::string ls_guest = guest.str();
    // The partner must exist (a supplier or a customer).
    Value ls_name;
    data::readPartnerName(tx, Value(ls_guest), ls_name);
    const long partnerCode = tx.SQLCode;
    if (partnerCode != 0) {
        warn("对象[" + ls_guest + "]不存在，请重新输入(选择)！");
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
        warn("仓库[" + ls_branch + "]不存在，请重新输入(选择)！");
        dw_1.SetItem(ll_row, "branch_no", Value(std::string()));
        return host::defaultResult();
    }
    // The chooser's parameter, and the chooser of the mode.
    framework::pub_s_dwobject lst_dwobject;
    lst_dwobject.dw_control = &dw_2;
    lst_dwobject.x = trimBlankChars(is_sheettype);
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

// ============================================================================
// Importing lines (ue_update_detail, once per imported line)
// ============================================================================

long co_w_sheet_orderinfo::ue_update_detail() {
    pub_w_sheetno_input::ue_update_detail();
    // Edit guard (the head part).
    long headRow = 0;
    if (!lines::editGuard(*this, 1, headRow)) {
        il_import_row = -1;
        return host::defaultResult();
    }
    // Customer check of a sales order.
    std::string guest;
    if (lines::partnerCheck(*this, wf_line_columns(), headRow, guest) == 2) {
        il_import_row = -1;
        return host::defaultResult();
    }
    // Toolbar update.
    lines::toolbarUpdate(*this);
    // Line choice: the last line when its item code is empty or null,
    // else a new one (a code of blanks counts as an item).
    long line = dw_2.RowCount();
    if (line >= 1) {
        const Value lastItem = dw_2.GetItemString(line, "item_no");
        is_itemno = lastItem.isNull() ? std::string() : lastItem.str();
        if (!is_itemno.empty()) line = dw_2.InsertRow(0);
    } else {
        line = dw_2.InsertRow(0);
    }
    dw_2.ScrollToRow(line);
    // Branch choice. Item look-up of the imported code.
    const std::string branch = lines::branchChoice(*this, headRow);
    framework::ItemInfo item;
    if (lines::itemLookup(*this, "item_no", is_import_itemno, guest, branch, item) != "1") {
        // Not an item: the line stays as it was; the import counts the
        // line as not taken.
        il_import_row = -1;
        return host::defaultResult();
    }
    // Item fill (with the item's unit factor, set below). Line price rule.
    wf_rule_item_fill(line, item);
    wf_rule_line_price(line, item);
    // The quantity as imported.
    const Value qty = toDecimal(il_check_qty);
    dw_2.SetItem(line, "order_qnty", qty);
    // Unit factor of the item.
    Value factor = toDecimal(item.num1);
    if (factor.isNull() || factor.dec().sign() <= 0) factor = Value(Decimal(1));
    dw_2.SetItem(line, "num1", factor);
    // Amount: the new price times the imported quantity.
    const Value amount = toDecimal(dw_2.GetItemDecimal(line, "sub_amount_tmp"));
    // Big-unit texts.
    dw_2.SetItem(line, "other2", formatted(toDecimal(qty / factor), gvar.numbermask));
    dw_2.SetItem(line, "other3", formatted(amount, gvar.moneymask));
    return host::defaultResult();
}

// ============================================================================
// Order-suggestion conversion (wf_co_convert, at the opening of a purchase order)
// ============================================================================

int co_w_sheet_orderinfo::wf_co_convert() {
    // Only while the main frame holds a suggestion.
    framework::sys_w_main_frame* frame = framework::mainFrame();
    if (!frame || !frame->ib_coorder) return 1;
    if (dw_1.RowCount() < 1) return 1;
    // Supplier and branch of the suggestion into the head.
    const std::string supplier = gfunc.pub_f_xsubs(frame->Tag, "|", 1);
    const std::string branch = gfunc.pub_f_xsubs(frame->Tag, "|", 2);
    dw_1.SetItem(1, "sup_no", Value(supplier));
    wf_textset("sup_no", text(dw_1.GetItemString(1, "sup_no")));
    dw_1.SetItem(1, "branch_no", Value(branch));
    // The head shows the name of the branch it now holds, not the one set
    // at opening.
    wf_textset("branch_no", text(dw_1.GetItemString(1, "branch_no")));
    // Every ticked row becomes a line.
    host::DataStore& lds_coorder = frame->idw_coorder;
    const long rowCount = lds_coorder.RowCount();
    long taken = 0;
    std::vector<std::string> unknown;
    for (long i = 1; i <= rowCount; ++i) {
        const Value select = lds_coorder.GetItemString(i, "cbx_select");
        if (!select.isNull() && select.str() == "0") continue;
        is_itemno = text(lds_coorder.GetItemString(i, "item_no"));
        const Value qty = toDecimal(lds_coorder.GetItemNumber(i, "c_bal"));
        framework::ItemInfo item;
        if (lines::itemLookup(*this, "item_no", is_itemno, "", branch, item) != "1") {
            // No such item: no line is written from stale look-up outputs.
            unknown.push_back(is_itemno);
            continue;
        }
        // The first line in place, every further one appended.
        long line = taken == 0 && dw_2.RowCount() >= 1 ? 1 : dw_2.InsertRow(0);
        ++taken;
        // Item columns and unit factor, the purchase price, the quantity,
        // the item's texts.
        wf_rule_item_fill(line, item);
        wf_rule_line_price(line, item);
        dw_2.SetItem(line, "order_qnty", qty);
    }
    // The converted order is a change of the sheet: it shows its total and
    // can be saved.
    lines::toolbarUpdate(*this);
    wf_set_amount();
    if (!unknown.empty()) {
        std::string codes;
        for (const std::string& c : unknown) codes += (codes.empty() ? "" : "、") + c;
        warn("订货建议中的商品[" + codes + "]在商品档案中不存在，没有转入订单！");
    }
    // The suggestion is taken in.
    return 1;
}

}  // namespace orders
