// The order sheet's life: opening in its mode, a new sheet, a loaded
// sheet, saving and deleting; the line grid's checks before saving and its
// totals.
#include "orders/co_w_sheet_orderinfo.h"

#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"

namespace orders {

using framework::cellText;
using framework::gfunc;
using framework::gvar;
using host::Decimal;
using host::Value;
namespace lines = framework::lines;

co_w_sheet_orderinfo::co_w_sheet_orderinfo() : pub_w_sheetno_input("co_w_sheet_orderinfo") {
    Title = "采购订单";
    Tag = "采购订单";
    dw_1.SetDataObject("sm_dw_saleorder_head");
    dw_2.SetDataObject("co_dw_orderdetail");
    // ue_settext(as_type, as_data) has no script.
    declare("ue_settext");
}

std::string co_w_sheet_orderinfo::wf_mode() const { return host::text::upperAscii(is_sheettype); }

framework::LineColumns co_w_sheet_orderinfo::wf_line_columns() const {
    framework::LineColumns c;
    c.quantity = "order_qnty";
    c.price = "base_price";
    c.amount = "sub_amount";
    // Only a sales order checks its customer.
    c.partner = wf_mode() == "SS" ? "customer_no" : "";
    c.sheetLabel = "销售订单";
    c.arithmetic = framework::LineArithmetic::GridDouble;
    c.bigAmountCase = framework::BigAmountCase::RestateLine;
    return c;
}

// ============================================================================
// The window: opening, new sheet, loaded sheet, saving, deleting
// ============================================================================

long co_w_sheet_orderinfo::open() {
    // The open parameter: sheet number / sheet type.
    const std::string parm = host::Message().StringParm;
    is_sheetno = gfunc.pub_f_xsubs(parm, "/", 1);
    is_sheettype = gfunc.pub_f_xsubs(parm, "/", 2);
    // The sheet name until the mode names it; the default template.
    is_sheetname = Title;
    is_tempname = "缺省";
    // A sheet number opens the stored sheet, none a new one.
    is_optype = host::text::trimBlankChars(is_sheetno).empty() ? "ADD" : "MOD";
    // The mode chooses the head grid: purchase (PO) or sales (SS) order.
    const std::string mode = wf_mode();
    if (mode == "PO" || mode == "SS") {
        const bool po = mode == "PO";
        dw_1.SetDataObject(po ? "co_dw_orderhead" : "sm_dw_saleorder_head");
        if (framework::hasSqlca()) dw_1.SetTransObject(framework::sqlca());
        if (wf_data_init(po ? "sup_no/branch_no" : "customer_no/branch_no") == 0) {
            host::Close(this);
            return host::defaultResult();
        }
        is_sheetname = po ? "采购订单" : "销售订单";
        is_sheetcode = po ? "PO" : "SS";
    } else {
        // No mode: the window would save nothing. Tell the operator and close.
        if (!refused())
            framework::warn("单据类型[" + is_sheettype + "]不正确，只能打开采购订单(PO)或销售订单(SS)！");
        host::Close(this);
        return host::defaultResult();
    }
    // The title shows the sheet's name.
    SetTitle(is_sheetname);
    SetTag(is_sheetname);
    // The business date must be right.
    if (!wf_checkdate()) {
        host::Close(this);
        return host::defaultResult();
    }
    // The operator's right to the window.
    if (wf_oper_grant(this, 1) == 0) return host::defaultResult();
    // The head grid prepared for the mode's definition.
    dw_1.TriggerEvent("constructor");
    // The line grid's quantity masks and its transaction.
    dw_2.uf_display_mask();
    if (framework::hasSqlca()) dw_2.SetTransObject(framework::sqlca());
    // Without a head row the window cannot go on.
    const long row = dw_1.GetRow();
    if (row <= 0) {
        host::Close(this);
        return host::defaultResult();
    }
    // A new order's head defaults.
    if (host::text::upperAscii(is_optype) == "ADD") {
        setHeadDefaults(row);
        wf_textset("branch_no", gvar.g_branch_no);
    }
    // The sheet's own opening, and the total shown.
    wf_open_init();
    wf_set_amount();
    // The order suggestion and the stock column of a purchase order.
    if (wf_mode() == "PO") {
        wf_co_convert();
        dw_2.Modify("item_stock.Visible = '1'");
        dw_2.Modify("item_stock_t.Visible = '1'");
    } else {
        dw_2.Modify("item_stock.Visible = '0'");
        dw_2.Modify("item_stock_t.Visible = '0'");
    }
    is_popi_checkitem = gfunc.pub_f_get_sysvar("POPI_CHECKITEM");
    dw_1.SetFocus();
    return host::defaultResult();
}

long co_w_sheet_orderinfo::ue_new() {
    pub_w_sheetno_input::ue_new();
    setHeadDefaults(dw_1.GetRow());
    return host::defaultResult();
}

void co_w_sheet_orderinfo::setHeadDefaults(long row) {
    // Entered now (in whole seconds) by the signed-in operator, valid for
    // order_valid_day days, for the operator's branch.
    const Value now = framework::stampNow();
    dw_1.SetItem(row, "oper_date", now);
    dw_1.SetItem(row, "oper_id", Value(gvar.operinfo.operid));
    Value valid = host::RelativeDate(Value(now.datetime().date), Value(static_cast<long>(gvar.order_valid_day)));
    dw_1.SetItem(row, "valid_date", Value(host::DateTime{valid.date(), host::Time{}}));
    dw_1.SetItem(row, "branch_no", Value(gvar.g_branch_no));
}

long co_w_sheet_orderinfo::ue_sheet() {
    pub_w_sheetno_input::ue_sheet();
    if (wf_mode() == "PO") wf_textset("sup_no", cellText(dw_1.GetItemString(dw_1.GetRow(), "sup_no")));
    return host::defaultResult();
}

long co_w_sheet_orderinfo::ue_save() {
    wf_save_sheet();
    return host::defaultResult();
}

int co_w_sheet_orderinfo::wf_save_sheet() {
    // The mode was chosen on the upper-cased code; saving compares it the
    // same way, so that a code passed in lower case saves too.
    const std::string mode = wf_mode();
    if (mode == "PO") {
        if (wf_save("PO") == -1) return -1;
    } else if (mode == "SS") {
        if (wf_save("SS") == -1) return -1;
    }
    return 1;
}

long co_w_sheet_orderinfo::ue_delsheet() {
    pub_w_sheetno_input::ue_delsheet();
    wf_delete_sheet("co_t_order_child", "co_t_order_main");
    return host::defaultResult();
}

// ============================================================================
// Line checks and totals
// ============================================================================

long co_w_sheet_orderinfo::dw_2_updatestart() {
    long rowCount = dw_2.RowCount();
    for (long row = 1; row <= rowCount; ++row) {
        // A line without an item is dropped.
        if (cellText(dw_2.GetItemString(row, "item_no")).empty()) {
            dw_2.DeleteRow(row);
            --row;
            --rowCount;
            continue;
        }
        if (!wf_update_check(dw_2, row, "order_qnty/N")) return 1;
        dw_2.SetItem(row, "pack_unit", Value("0"));
        dw_2.SetItem(row, "sub_amount", dw_2.GetItemDecimal(row, "sub_amount_tmp"));
    }
    if (wf_update() == 0) return 1;
    return 0;
}

long co_w_sheet_orderinfo::dw_2_itemfocuschanged(long, const std::string&) {
    wf_set_amount();
    return host::defaultResult();
}

long co_w_sheet_orderinfo::dw_2_losefocus() {
    wf_set_amount();
    return host::defaultResult();
}

}  // namespace orders
