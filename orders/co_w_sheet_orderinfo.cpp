#include "orders/co_w_sheet_orderinfo.h"

#include <stdexcept>

#include "data/master_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "grids/grids.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/griddef.h"
#include "host/ui.h"
#include "host/window.h"
#include "framework/text.h"
#include "orders/script_support.h"

namespace orders {

using framework::gfunc;
using framework::gvar;
using host::Decimal;
using host::Value;
using namespace script;

namespace {

// A product with a value read from the grid: formed in double precision,
// then made a decimal.
Value gridProduct(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return nullDecimal();
    return toDecimal(Value(a.dbl() * b.dbl()));
}

// Decimal product and quotient (null with a null operand or on overflow).
Value decProduct(const Value& a, const Value& b) { return toDecimal(toDecimal(a) * toDecimal(b)); }
Value decQuotient(const Value& a, const Value& b) { return toDecimal(toDecimal(a) / toDecimal(b)); }

bool isNullOrEmpty(const Value& v) { return v.isNull() || v.str().empty(); }

bool greaterThanZero(const Value& v) { return !v.isNull() && v > Value(Decimal(0)); }

// The error text of the transaction's last failure, for the operator.
std::string dbErrorText(host::Transaction& tx, long gridCode, const std::string& gridText) {
    long code = tx.SQLDBCode != 0 ? tx.SQLDBCode : gridCode;
    std::string text = !tx.SQLErrText.empty() ? tx.SQLErrText : gridText;
    return "错误代码：" + std::to_string(code) + "\r\n错误信息：" + text;
}

}  // namespace

co_w_sheet_orderinfo::co_w_sheet_orderinfo() : pub_w_sheetno_input("co_w_sheet_orderinfo") {
    Title = "采购订单";
    Tag = "采购订单";
    dw_1.SetDataObject("sm_dw_saleorder_head");
    dw_2.SetDataObject("co_dw_orderdetail");
    // ue_settext(as_type, as_data) has no script.
    declare("ue_settext");
}

std::string co_w_sheet_orderinfo::wf_mode() const { return upper(is_sheettype); }

// ============================================================================
// The window: opening, new sheet, loaded sheet, saving, deleting
// ============================================================================

long co_w_sheet_orderinfo::open() {
    // 1-2. The open parameter: sheet number / sheet type.
    const std::string parm = host::Message().StringParm;
    is_sheetno = gfunc.pub_f_xsubs(parm, "/", 1);
    is_sheettype = gfunc.pub_f_xsubs(parm, "/", 2);
    // 3.
    is_sheetname = Title;
    is_tempname = "缺省";
    // 4.
    is_optype = trim(is_sheetno).empty() ? "ADD" : "MOD";
    // 5. The mode.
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
            warn("单据类型[" + is_sheettype + "]不正确，只能打开采购订单(PO)或销售订单(SS)！");
        host::Close(this);
        return host::defaultResult();
    }
    // 6.
    SetTitle(is_sheetname);
    SetTag(is_sheetname);
    // 7.
    if (!wf_checkdate()) {
        host::Close(this);
        return host::defaultResult();
    }
    // 8.
    if (wf_oper_grant(this, 1) == 0) return host::defaultResult();
    // 9. The head grid prepared for the mode's definition.
    dw_1.TriggerEvent("constructor");
    // 10.
    dw_2.uf_display_mask();
    if (framework::hasSqlca()) dw_2.SetTransObject(framework::sqlca());
    // 11.
    const long row = dw_1.GetRow();
    if (row <= 0) {
        host::Close(this);
        return host::defaultResult();
    }
    // 12. A new order's head defaults.
    if (upper(is_optype) == "ADD") {
        setHeadDefaults(row);
        wf_textset("branch_no", gvar.g_branch_no);
    }
    // 13.
    wf_open_init();
    wf_set_amount();
    // 14. The order suggestion and the stock column of a purchase order.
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
    // Entered now by the signed-in operator, valid for order_valid_day
    // days, for the operator's branch.
    const host::DateTime now = host::clockNow();
    dw_1.SetItem(row, "oper_date", Value(now));
    dw_1.SetItem(row, "oper_id", Value(gvar.operinfo.operid));
    Value valid = host::RelativeDate(Value(now.date), Value(static_cast<long>(gvar.order_valid_day)));
    dw_1.SetItem(row, "valid_date", Value(host::DateTime{valid.date(), host::Time{}}));
    dw_1.SetItem(row, "branch_no", Value(gvar.g_branch_no));
}

long co_w_sheet_orderinfo::ue_sheet() {
    pub_w_sheetno_input::ue_sheet();
    if (wf_mode() == "PO") wf_textset("sup_no", trim(dw_1.GetItemString(dw_1.GetRow(), "sup_no").str()));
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
// The line rules
// ============================================================================

bool co_w_sheet_orderinfo::wf_rule_edit_guard(long row, long& headRow) {
    headRow = 0;
    if (row < 1) return false;
    if (dw_1.AcceptText() == -1) return false;
    headRow = dw_1.GetRow();
    return headRow > 0;
}

long co_w_sheet_orderinfo::wf_rule_customer_check(long headRow, std::string& guest) {
    guest.clear();
    if (wf_mode() != "SS") return 0;
    Value code = dw_1.GetItemString(headRow, "customer_no");
    if (isNullOrEmpty(code)) {
        warn("请先选择[销售订单]的客户！");
        return 2;
    }
    guest = code.str();
    Value name;
    data::readPartnerName(framework::sqlca(), code, name);
    if (framework::sqlca().SQLCode != 0) {
        warn("客户[" + guest + "]不存在，请重新输入(选择)！");
        dw_1.SetItem(headRow, "customer_no", Value(std::string()));
        guest.clear();
        return 2;
    }
    return 0;
}

bool co_w_sheet_orderinfo::wf_rule_disabled_item(const std::string& column, const std::string& data) {
    if (lower(column) != "item_no") return false;
    Value flag = Value(std::string());
    data::readItemDisplayFlag(framework::sqlca(), Value(data), flag);
    if (framework::sqlca().SQLCode == 0 && !flag.isNull() && flag.str() != "1") {
        tell(gvar.apptitle, "商品" + data + "在基本档案中已经停用，不能进行业务操作！");
        return true;
    }
    return false;
}

Decimal co_w_sheet_orderinfo::wf_rule_unit_factor(long row) {
    Value f = dw_2.GetItemDecimal(row, "num1");
    if (f.isNull() || f.dec().sign() <= 0) return Decimal(1);
    return f.dec();
}

void co_w_sheet_orderinfo::wf_rule_unit_arithmetic(long row, const std::string& column, const std::string& data,
                                                   const Decimal& factor, const std::string& textFormat) {
    const Value f(factor);
    const std::string col = lower(column);
    if (col == "order_qnty") {
        // The small-unit quantity was typed.
        Value smallQty = toDecimal(host::Dec(Value(data)));
        Value smallAmt = gridProduct(smallQty, dw_2.GetItemNumber(row, "base_price"));
        Value bigQty = decQuotient(smallQty, f);
        dw_2.SetItem(row, "other2", formatted(bigQty, textFormat));
        dw_2.SetItem(row, "other3", formatted(smallAmt, textFormat));
        dw_2.SetItem(row, "sub_amount", smallAmt);
    } else if (col == "base_price") {
        // The price was typed.
        Value smallPrice = toDecimal(host::Dec(Value(data)));
        Value smallAmt = gridProduct(dw_2.GetItemNumber(row, "order_qnty"), smallPrice);
        dw_2.SetItem(row, "other3", formatted(smallAmt, textFormat));
        dw_2.SetItem(row, "sub_amount", smallAmt);
    } else if (col == "other2") {
        // The big-unit quantity was typed.
        Value bigQty = toDecimal(host::Dec(Value(data)));
        Value bigPrice = dw_2.GetItemNumber(row, "base_price");
        Value smallAmt = bigPrice.isNull() || bigQty.isNull()
                             ? nullDecimal()
                             : toDecimal(Value(bigQty.dbl() * (bigPrice.dbl() * factor.toDouble())));
        Value smallQty = decProduct(bigQty, f);
        dw_2.SetItem(row, "order_qnty", smallQty);
        dw_2.SetItem(row, "sub_amount", smallAmt);
        dw_2.SetItem(row, "other3", formatted(smallAmt, textFormat));
    } else if (col == "other3") {
        // The amount was typed.
        Value smallAmt = toDecimal(host::Dec(Value(data)));
        Value smallQty = dw_2.GetItemDecimal(row, "order_qnty");
        Value smallPrice = nullDecimal();
        if (smallQty.isNull() || smallQty <= Value(Decimal(0))) {
            smallPrice = dw_2.GetItemDecimal(row, "base_price");
            if (greaterThanZero(smallPrice)) smallQty = decQuotient(smallAmt, smallPrice);
        } else {
            smallPrice = decQuotient(smallAmt, smallQty);
        }
        Value bigQty = decQuotient(smallQty, f);
        dw_2.SetItem(row, "order_qnty", smallQty);
        dw_2.SetItem(row, "other2", formatted(bigQty, textFormat));
        dw_2.SetItem(row, "base_price", smallPrice);
        dw_2.SetItem(row, "sub_amount", smallAmt);
    }
}

void co_w_sheet_orderinfo::wf_rule_toolbar_update() {
    uo_1.uf_cb_enabled(2, true);
    uo_1.uf_cb_enabled(3, false);
}

void co_w_sheet_orderinfo::wf_rule_empty_line_append(long row, const std::string& data) {
    const long rowCount = dw_2.RowCount();
    if (row == rowCount && !data.empty()) dw_2.InsertRow(0);
}

std::string co_w_sheet_orderinfo::wf_rule_branch_choice(long headRow) {
    std::string objects = lower(dw_1.Describe("DataWindow.Objects"));
    if (objects.find("branch_no") == std::string::npos) return gvar.g_branch_no;
    Value branch = gfunc.pub_f_str2str(dw_1.GetItemString(headRow, "branch_no"));
    if (branch.isNull()) return {};
    if (branch.str().empty()) return gvar.g_branch_no;
    return branch.str();
}

std::string co_w_sheet_orderinfo::wf_rule_item_lookup(const std::string& column, const std::string& data,
                                                      const std::string& guest, const std::string& branch,
                                                      ItemLookup& out) {
    return wf_item_info(column, data, is_itemno, is_subitemno, is_itemname, is_itemunit, is_itemsize, out.ld_pifanew,
                        out.ld_pifadicount, out.ld_pifabase, out.ld_base, out.ls_subname, out.ls_prdarea,
                        out.ls_itemother1, out.ls_itemother2, out.ls_itemother3, guest, branch, out.ld_num1,
                        out.ld_num2, out.ld_vipprice, out.ls_displayflag);
}

void co_w_sheet_orderinfo::wf_rule_item_clear(long row) {
    dw_2.SetItem(row, "item_no", Value(std::string()));
    dw_2.SetItem(row, "item_subno", Value(std::string()));
    dw_2.SetItem(row, "item_name", Value(std::string()));
}

bool co_w_sheet_orderinfo::wf_rule_supplier_item(long row, long headRow) {
    if (is_popi_checkitem != "YES") return false;
    if (wf_mode().empty() || std::string("PO,PI,GI,RO").find(wf_mode()) == std::string::npos) return false;
    Value supNo = dw_1.GetItemString(headRow, "sup_no");
    Value tmp = Value::integer(0);
    data::readItemOfSupplier(framework::sqlca(), Value(is_itemno), supNo, tmp);
    if (tmp.isNull() || tmp.lng() != 1) {
        tell(gvar.apptitle, "此商品‘" + is_itemno + "’不是此供应商‘" + supNo.str() +
                                "’提供的商品，在此供应商的单据中不能输入或选择此商品！");
        wf_rule_item_clear(row);
        return true;
    }
    return false;
}

void co_w_sheet_orderinfo::wf_rule_item_fill(long row, const ItemLookup& item) {
    dw_2.SetItem(row, "item_name", Value(is_itemname));
    dw_2.SetItem(row, "unit_no", Value(is_itemunit));
    dw_2.SetItem(row, "item_no", Value(is_itemno));
    dw_2.SetItem(row, "item_subno", Value(is_subitemno));
    dw_2.SetItem(row, "item_size", Value(is_itemsize));
    Value num1 = toDecimal(item.ld_num1);
    if (!greaterThanZero(num1)) num1 = Value(Decimal(1));
    dw_2.SetItem(row, "num1", num1);
}

void co_w_sheet_orderinfo::wf_rule_line_price(long row, const ItemLookup& item) {
    if (wf_mode() == "SS") {
        // The customer's new price, the discounted wholesale price, the
        // wholesale price, the base price: the first above zero.
        Value discounted = decProduct(item.ld_pifadicount, item.ld_pifabase);
        if (greaterThanZero(item.ld_pifanew))
            dw_2.SetItem(row, "base_price", toDecimal(item.ld_pifanew));
        else if (greaterThanZero(discounted))
            dw_2.SetItem(row, "base_price", discounted);
        else if (greaterThanZero(item.ld_pifabase))
            dw_2.SetItem(row, "base_price", toDecimal(item.ld_pifabase));
        else if (greaterThanZero(item.ld_base))
            dw_2.SetItem(row, "base_price", toDecimal(item.ld_base));
    } else {
        dw_2.SetItem(row, "base_price", toDecimal(item.ld_base));
    }
    dw_2.SetItem(row, "item_subname", Value(item.ls_subname));
    dw_2.SetItem(row, "product_area", Value(item.ls_prdarea));
    dw_2.SetItem(row, "item_other1", Value(item.ls_itemother1));
    dw_2.SetItem(row, "item_other2", Value(item.ls_itemother2));
    dw_2.SetItem(row, "item_other3", Value(item.ls_itemother3));
}

void co_w_sheet_orderinfo::wf_rule_restate_units(long row, const std::string& textFormat) {
    if (dw_2.GetItemString(row, "other2").isNull() && dw_2.GetItemString(row, "other3").isNull()) return;
    const Value f(wf_rule_unit_factor(row));
    Value qty = dw_2.GetItemDecimal(row, "order_qnty");
    Value amt = gridProduct(qty, dw_2.GetItemNumber(row, "base_price"));
    dw_2.SetItem(row, "other2", formatted(decQuotient(qty, f), textFormat));
    dw_2.SetItem(row, "other3", formatted(amt, textFormat));
    dw_2.SetItem(row, "sub_amount", amt);
}

bool co_w_sheet_orderinfo::wf_rule_sale_price_note(long row, const std::string& itemNo) {
    Value price = Value(Decimal(0));
    host::Transaction& tx = framework::sqlca();
    data::readItemSalePrice(tx, Value(itemNo), price);
    if (tx.SQLCode != 0) {
        tell(gvar.appname, tx.SQLErrText);
        return false;
    }
    dw_2.SetItem(row, "other1", formatted(price, "#,###0.00"));
    return true;
}

void co_w_sheet_orderinfo::wf_rule_stock_lookup(long row, const std::string& itemNo, const std::string& branch) {
    Value stock = Value(Decimal(0));
    host::Transaction& tx = framework::sqlca();
    data::readBranchStock(tx, Value(itemNo), Value(branch), stock);
    // A branch without a stock row holds none of the item; the line must
    // not keep the stock of an item it held before.
    if (tx.SQLCode == 0)
        dw_2.SetItem(row, "item_stock", toDecimal(stock));
    else if (tx.SQLCode == 100)
        dw_2.SetItem(row, "item_stock", Value(Decimal(0)));
}

// ============================================================================
// Line item entry by the operator (itemchanged of dw_2)
// ============================================================================

long co_w_sheet_orderinfo::dw_2_itemchanged(long row, const std::string& column, const std::string& data) {
    // 1. Edit guard.
    long headRow = 0;
    if (!wf_rule_edit_guard(row, headRow)) return host::defaultResult();
    // 2. Customer check.
    std::string guest;
    if (wf_rule_customer_check(headRow, guest) == 2) return 2;
    // 3. Disabled-item check.
    if (wf_rule_disabled_item(column, data)) return 1;
    // 4. Unit factor. 5. Unit arithmetic, with the quantity mask.
    const Decimal factor = wf_rule_unit_factor(row);
    wf_rule_unit_arithmetic(row, column, data, factor, gvar.numbermask);
    // 6. Toolbar update. 7. Empty-line append.
    wf_rule_toolbar_update();
    wf_rule_empty_line_append(row, data);
    // 8. Branch choice. 9. Item look-up.
    const std::string branch = wf_rule_branch_choice(headRow);
    ItemLookup item;
    const std::string found = wf_rule_item_lookup(column, data, guest, branch, item);
    if (found == "0") {
        wf_rule_item_clear(row);
        return 1;
    }
    if (found != "1") return host::defaultResult();
    // 10. Supplier-item check.
    if (wf_rule_supplier_item(row, headRow)) return 1;
    // 11. Item fill. 12. Line price rule.
    wf_rule_item_fill(row, item);
    wf_rule_line_price(row, item);
    wf_rule_restate_units(row, gvar.numbermask);
    // The item was found by another text than its code (its own second
    // code, or the code with blanks): the line keeps the code that the
    // item fill wrote, not the typed text, so that the stored line names
    // the item.
    const std::string col = lower(column);
    const bool keepFilled = (col == "item_no" && data != is_itemno) || (col == "item_subno" && data != is_subitemno);
    const long result = keepFilled ? 2 : host::defaultResult();
    // 13. Sale price note. 14. Stock look-up.
    if (wf_mode() == "PO") {
        const std::string itemNo = is_itemno;
        if (!wf_rule_sale_price_note(row, itemNo)) return result;
        wf_rule_stock_lookup(row, itemNo, branch);
    }
    return result;
}

// ============================================================================
// Line entry by code (ue_itemchanged of dw_2)
// ============================================================================

long co_w_sheet_orderinfo::dw_2_ue_itemchanged(long row, const std::string& column, const std::string& data) {
    // 1. Edit guard. 2. Customer check.
    long headRow = 0;
    if (!wf_rule_edit_guard(row, headRow)) return 0;
    std::string guest;
    if (wf_rule_customer_check(headRow, guest) == 2) return 0;
    // 3. No disabled-item check. 4. Unit factor. 5. Unit arithmetic, fixed format.
    const Decimal factor = wf_rule_unit_factor(row);
    wf_rule_unit_arithmetic(row, column, data, factor, "#0.0000");
    // 6. Toolbar update. 7. Empty-line append.
    wf_rule_toolbar_update();
    wf_rule_empty_line_append(row, data);
    // 8. Branch choice. 9. Item look-up.
    const std::string branch = wf_rule_branch_choice(headRow);
    ItemLookup item;
    const std::string found = wf_rule_item_lookup(column, data, guest, branch, item);
    if (found == "0") {
        wf_rule_item_clear(row);
        return 0;
    }
    if (found != "1") return 0;
    // 10. No supplier-item check. 11. Item fill. 12. Line price rule.
    wf_rule_item_fill(row, item);
    wf_rule_line_price(row, item);
    wf_rule_restate_units(row, "#0.0000");
    // 13. Sale price note, for the code given (or the line's own). 14. Stock look-up.
    if (wf_mode() == "PO") {
        const std::string itemNo =
            lower(column) == "item_no" ? trim(data) : trim(dw_2.GetItemString(row, "item_no").str());
        if (!wf_rule_sale_price_note(row, itemNo)) return 0;
        wf_rule_stock_lookup(row, itemNo, branch);
    }
    return 0;
}

// ============================================================================
// Line checks and totals
// ============================================================================

long co_w_sheet_orderinfo::dw_2_updatestart() {
    long rowCount = dw_2.RowCount();
    for (long row = 1; row <= rowCount; ++row) {
        // A line without an item is dropped.
        if (trim(dw_2.GetItemString(row, "item_no").str()).empty()) {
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

// ============================================================================
// Head entry and checks
// ============================================================================

long co_w_sheet_orderinfo::dw_1_itemchanged(long row, const std::string& column, const std::string& data) {
    // 1.
    pub_w_sheetno_input::dw_1_itemchanged(row, column, data);
    // 2.
    if (column.empty()) return host::defaultResult();
    const std::string col = lower(column);
    // 3-4. The code must be known.
    const std::string known = wf_textset(col, data);
    if (known == "0") return 1;
    // A code typed with blanks or a tab around it was found by its trimmed
    // text: the column keeps that code, not the typed text.
    const std::string code = framework::text::trim(data);
    const bool retyped = known == "1" && code != data;
    if (retyped) dw_1.SetItem(row, col, Value(code));
    // 5. A known supplier of a purchase order offers the quick order.
    if (known == "1" && col == "sup_no" && wf_mode() == "PO" && !code.empty())
        wf_short_setitem_sup(code);
    // 6. A sales order's customer address.
    if (col == "customer_no") {
        Value address;
        data::readCustomerAddress(framework::sqlca(), Value(code), address);
        if (framework::sqlca().SQLCode == 0) dw_1.SetItem(row, "t_supcust_t", address);
    }
    // 7. A sales order's deposit between zero and the lines' total.
    if (wf_mode() == "SS") {
        Value total = gfunc.pub_f_dec2dec(toDecimal(dw_2.GetItemNumber(1, "c_total_amount")));
        if (col == "paid_amount") {
            Value deposit = host::Dec(Value(data));
            if (!deposit.isNull() && !total.isNull() && deposit > total) {
                warn("订金金额不能大于单据金额，请重新输入!");
                return 2;
            }
            if (!deposit.isNull() && deposit < Value(Decimal(0))) {
                warn("订金金额不能为负，请重新输入!");
                return 2;
            }
        }
    }
    // 8. The found code is already in the column.
    if (retyped) return 2;
    return host::defaultResult();
}

long co_w_sheet_orderinfo::dw_1_buttonclicked(long row, long actionReturnCode, const std::string& object) {
    pub_w_sheetno_input::dw_1_buttonclicked(row, actionReturnCode, object);
    if (row < 1) return host::defaultResult();
    if (lower(object) == "cb_sup_cust") {
        const std::string mode = wf_mode();
        if (mode == "PO") {
            if (wf_set_supcust("通用选择供应商信息", "S", "supcust_no", dw_1, "sup_no", row) == 1) {
                wf_textset("sup_no", dw_1.GetItemString(row, "sup_no").str());
                wf_short_setitem_sup(dw_1.GetItemString(row, "sup_no").str());
            }
        } else if (mode == "SS") {
            wf_set_supcust("通用选择客户信息", "C", "supcust_no", dw_1, "customer_no", row);
        }
    }
    return host::defaultResult();
}

long co_w_sheet_orderinfo::dw_1_updatestart() {
    // 1.
    dw_1.AcceptText();
    // 2-3. A head row and a current line.
    const long headRow = dw_1.GetRow();
    if (headRow < 1) return 1;
    if (dw_2.GetRow() < 1) return 1;
    // 4. The head carries the lines' total. Lines without an item are
    // dropped when the lines are written, so their amounts leave the total
    // too: the stored total is always that of the stored lines.
    Value total = dw_2.GetItemDecimal(1, "c_total_amount");
    for (long r = 1; r <= dw_2.RowCount() && !total.isNull(); ++r) {
        if (!trim(dw_2.GetItemString(r, "item_no").str()).empty()) continue;
        Value dropped = dw_2.GetItemDecimal(r, "sub_amount_tmp");
        if (!dropped.isNull()) total = total - dropped;
    }
    dw_1.SetItem(headRow, "total_amount", total);
    // 5. The partner is required, 6. the branch too.
    const std::string mode = wf_mode();
    if (mode == "PO" && !wf_update_check(dw_1, headRow, "sup_no/S")) return 1;
    if (mode == "SS" && !wf_update_check(dw_1, headRow, "customer_no/S")) return 1;
    if (!wf_update_check(dw_1, headRow, "branch_no/S")) return 1;
    // A deposit taken when the lines were worth more must not outgrow them.
    if (mode == "SS") {
        Value deposit = dw_1.GetItemDecimal(headRow, "paid_amount");
        Value limit = gfunc.pub_f_dec2dec(total);
        if (!deposit.isNull() && !limit.isNull() && deposit > limit) {
            warn("订金金额不能大于单据金额，请重新输入!");
            ib_check_told = true;
            dw_1.SetFocus();
            dw_1.SetColumn("paid_amount");
            return 1;
        }
    }
    // 7.
    return host::defaultResult();
}

long co_w_sheet_orderinfo::dw_1_constructor() {
    pub_w_sheetno_input::dw_1_constructor();
    dw_1.Modify("destroy rep");
    return host::defaultResult();
}

// ============================================================================
// Approval
// ============================================================================

long co_w_sheet_orderinfo::ue_approve() {
    // 1.
    pub_w_sheetno_input::ue_approve();
    // Only a stored sheet without unsaved changes is approved, however the
    // approval was started: the framework's gate (which the toolbar's
    // approve command has passed already) tells the operator why not.
    if (!wf_approve_ready()) return host::defaultResult();
    // 2. A purchase order loses its zero-quantity lines first.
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
        if (wf_update() == 0) return host::defaultResult();
        // Lines removed by an earlier approval whose write failed are still
        // waiting in the grid: they are written now as well, or the order
        // would be approved with them still stored.
        if (n < startCount || dw_2.DeletedCount() > 0) {
            host::Transaction& tx = framework::sqlca();
            dw_2.il_dberror_code = 0;
            dw_2.is_dberror_text.clear();
            if (dw_2.Update(true, false) == 1) {
                tx.commit();
                dw_2.ResetUpdate();
            } else {
                const std::string error = dbErrorText(tx, dw_2.il_dberror_code, dw_2.is_dberror_text);
                tx.rollback();
                tell(gvar.apptitle, "单据保存失败!\r\n\n" + error);
                return host::defaultResult();
            }
        }
    }
    // 3. The approval itself.
    if (!gfunc.pub_f_approve(is_sheetno, "co_t_order_main")) return host::defaultResult();
    // 4-6. The approved sheet.
    uo_1.uf_cb_enabled(3, false);
    dw_1.Modify("datawindow.readonly=yes");
    dw_2.Modify("datawindow.readonly=yes");
    dw_1.uf_mark(true, "已审核", "2");
    return host::defaultResult();
}

// ============================================================================
// Supplier quick order
// ============================================================================

int co_w_sheet_orderinfo::wf_short_setitem_sup(const std::string& as_sup) {
    // 1.
    if (host::MessageBox(gvar.apptitle, "是否对于当前选择的供应商[" + as_sup + "]进行快速检索订货？",
                         host::Icon::Question, host::Buttons::YesNo, 1) != 1)
        return 0;
    if (!framework::hasSqlca()) return 0;
    host::Transaction& tx = framework::sqlca();
    // 2-4. A data store of the supplier's items, built at run time; the
    // supplier code is its retrieve argument.
    host::DataStore lds_items;
    std::string error;
    const std::string syntax = host::SyntaxFromSQL(tx, data::supplierItemsQuery(), "", error);
    if (!error.empty()) {
        warn("SQL语法不正确: " + error);
        return 0;
    }
    lds_items.Create(syntax, error);
    if (!error.empty()) {
        warn("SQL语法不正确: " + error);
        return 0;
    }
    // 5.
    lds_items.SetTransObject(tx);
    if (lds_items.Retrieve(Value(as_sup)) <= 0) return 0;
    // 6. The lines are replaced. Deleted rather than reset, so that the
    // stored lines of a saved order go with the next save.
    for (long r = dw_2.RowCount(); r >= 1; --r) dw_2.DeleteRow(r);
    // 7.
    gfunc.pub_f_process_init("系统正在处理......");
    // 8.
    const long n = lds_items.RowCount();
    for (long i = 1; i <= n; ++i) {
        const std::string code = lds_items.GetItemString(i, "item_no").str();
        long row = dw_2.RowCount();
        if (row < 1 || !trim(dw_2.GetItemString(row, "item_no").str()).empty()) row = dw_2.InsertRow(0);
        dw_2.ScrollToRow(row);
        dw_2.SetItem(row, "item_no", Value(code));
        dw_2.TriggerEvent("ue_itemchanged", {Value(row), Value("item_no"), Value(code)});
        gfunc.pub_f_process("系统正在处理" + std::to_string(i) + "/" + std::to_string(n),
                            static_cast<double>(i) / static_cast<double>(n));
    }
    // 9-10.
    gfunc.pub_f_process_stop();
    tell(gvar.apptitle, "检索完毕!");
    return 1;
}

// ============================================================================

void registerWindows() {
    grids::registerAll();
    host::WindowRegistry::add<co_w_sheet_orderinfo>("co_w_sheet_orderinfo");
}

}  // namespace orders
