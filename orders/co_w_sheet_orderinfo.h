// The order sheet co_w_sheet_orderinfo: one sheet window in two modes,
// chosen once at opening by the sheet type of the open parameter
// ("<sheet number>/<type>"):
//
//   PO  purchase order to a supplier  head co_dw_orderhead       "采购订单"
//   SS  sales order to a customer     head sm_dw_saleorder_head  "销售订单"
//
// Both store their head in co_t_order_main and their lines (grid
// co_dw_orderdetail) in co_t_order_child. The window is a
// pub_w_sheetno_input of the framework; its events are the methods below,
// in the order of the sheet's life: opening, new sheet, loaded sheet,
// saving, deleting; the line grid's entry by the operator and by code; the
// line grid's update checks and totals; the head's entry and checks;
// approval; the supplier quick order. One source file per concern:
//
//   co_w_sheet_orderinfo.cpp           opening, new sheet, loaded sheet, saving, deleting;
//                                      the line grid's checks before saving and its totals
//   co_w_sheet_orderinfo_lines.cpp     the line rules, line entry by the operator and by
//                                      code, lines from imported item codes
//   co_w_sheet_orderinfo_head.cpp      the head's entry rules, its buttons and its checks
//   co_w_sheet_orderinfo_approve.cpp   approval
//   co_w_sheet_orderinfo_choose.cpp    choosing many items through an item chooser
//   co_w_sheet_orderinfo_convert.cpp   the supplier quick order, the order suggestion
//
// register.cpp registers the window class (orders/register.h).
//
// Line rules. The entry of a line value runs named rules top to bottom.
// The rules every sheet shares are the framework's (framework/line_rules.h,
// over the columns of wf_line_columns: quantity order_qnty, price
// base_price, stored amount sub_amount, the customer of a sales order, and
// the orders' double products); the order sheet's own are wf_rule_*:
//
//   rule                   function                       operator  by code  import
//   edit guard             lines::editGuard                  yes      yes      yes
//   customer check         lines::partnerCheck               yes      yes      yes
//   disabled-item check    lines::disabledItem               yes      no
//   unit factor            lines::unitFactor                 yes      yes
//   unit arithmetic        lines::columnCase                 mask     #0.0000
//   toolbar update         lines::toolbarUpdate              yes      yes      yes
//   empty-line append      lines::emptyLineAppend            yes      yes
//   branch choice          lines::branchChoice               yes      yes      yes
//   item look-up           lines::itemLookup                 yes      yes      yes
//   supplier-item check    wf_rule_supplier_item             yes      no
//   item fill              wf_rule_item_fill                 yes      yes      yes
//   line price rule        wf_rule_line_price                yes      yes      yes
//   sale price note        wf_rule_sale_price_note           PO       PO
//   stock look-up          wf_rule_stock_lookup              PO       PO
//
// "operator" is the line grid's itemchanged (dw_2_itemchanged), "by code"
// its user event ue_itemchanged (dw_2_ue_itemchanged, used by the quick
// order), "import" the import's ue_update_detail. lines::itemClear is the
// emptying of a line's item columns that the look-up and the supplier-item
// check share; wf_rule_restate_units brings a line's big-unit texts and
// amount in step with a new item's factor and price.
#pragma once

#include <string>

#include "framework/line_rules.h"
#include "framework/windows.h"
#include "host/value.h"

namespace orders {

class co_w_sheet_orderinfo : public framework::pub_w_sheetno_input {
public:
    co_w_sheet_orderinfo();

    // The system variable POPI_CHECKITEM, read at the end of opening;
    // "YES" turns the supplier-item check of the operator's entry on.
    std::string is_popi_checkitem;

    // --- the window ------------------------------------------------------------------
    long open() override;
    long ue_new() override;
    long ue_sheet() override;
    long ue_save() override;
    // -1 when the framework's save failed, otherwise 1.
    int wf_save_sheet();
    long ue_delsheet() override;

    // --- line item entry by the operator: itemchanged of dw_2 -----------------------
    long dw_2_itemchanged(long row, const std::string& column, const std::string& data) override;
    // --- line entry by code: ue_itemchanged of dw_2 ----------------------------------
    long dw_2_ue_itemchanged(long row, const std::string& column, const std::string& data) override;

    // --- line checks and totals ---------------------------------------------------------
    long dw_2_updatestart() override;
    long dw_2_itemfocuschanged(long row, const std::string& column) override;
    long dw_2_losefocus() override;

    // --- head entry and checks ------------------------------------------------------------
    long dw_1_itemchanged(long row, const std::string& column, const std::string& data) override;
    long dw_1_buttonclicked(long row, long actionReturnCode, const std::string& object) override;
    long dw_1_updatestart() override;
    long dw_1_constructor() override;

    // --- approval -----------------------------------------------------------------------------
    long ue_approve() override;

    // --- supplier quick order ----------------------------------------------------------------
    // Replaces the lines with every item of the supplier, after a question.
    // 1 entered, 0 declined, no definition or no item.
    int wf_short_setitem_sup(const std::string& as_sup);

    // --- choosing items (co_w_sheet_orderinfo_choose.cpp) --------------------------------
    long ue_other2() override;
    // --- the line import, once per imported line (co_w_sheet_orderinfo_lines.cpp) ----------
    long ue_update_detail() override;
    // --- the order suggestion (co_w_sheet_orderinfo_convert.cpp) ---------------------------
    // Takes over the main frame's order suggestion into a purchase order.
    virtual int wf_co_convert();

    // --- the line rules ---------------------------------------------------------------------
    // The line grid as the framework's line rules see it, for the mode.
    framework::LineColumns wf_line_columns() const;
    // Supplier-item check (POPI_CHECKITEM "YES", purchase sheets): true
    // when the found item is not the head supplier's (message shown, the
    // line's item columns emptied).
    bool wf_rule_supplier_item(long row, long headRow);
    // Item fill: the found item's code, names, unit, size and factor.
    void wf_rule_item_fill(long row, const framework::ItemInfo& item);
    // Line price rule (four steps in a sales order, the base price in a
    // purchase order), then the item's descriptive columns.
    void wf_rule_line_price(long row, const framework::ItemInfo& item);
    // After an item change: other2, other3 and sub_amount of a line that
    // carries big-unit texts are computed again from its quantity with the
    // new item's factor and price.
    void wf_rule_restate_units(long row, const std::string& textFormat);
    // Sale price note (purchase orders): other1 = the item's retail price.
    // false when it could not be read (message shown): the entry ends.
    bool wf_rule_sale_price_note(long row, const std::string& itemNo);
    // Stock look-up (purchase orders): item_stock = the branch's stock, 0
    // when the branch holds none.
    void wf_rule_stock_lookup(long row, const std::string& itemNo, const std::string& branch);

    // The sheet type in upper case ("PO", "SS", or another code).
    std::string wf_mode() const;

private:
    // A new order's head: oper_date, oper_id, valid_date, branch_no.
    void setHeadDefaults(long row);
};

}  // namespace orders
