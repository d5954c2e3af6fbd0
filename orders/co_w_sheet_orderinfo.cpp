#include "orders/co_w_sheet_orderinfo.h"

#include <stdexcept>

#include "data/master_reads.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "grids/grids.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/griddef.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"
#include "orders/script_support.h"

namespace orders {

using framework::gfunc;
using framework::gvar;
using host::Decimal;
using host::Value;
using namespace script;
namespace lines = framework::lines;
using lines::greaterThanZero;

namespace {

// The error text of the transaction's last failure, for the operator.
// The database's code is named only where it gave one; a line changed at
// another workstation since the sheet was loaded says so.
std::string dbErrorText(host::Transaction& tx, long gridCode, const std::string& gridText) {
    long code = tx.SQLDBCode != 0 ? tx.SQLDBCode : gridCode;
    std::string text = !tx.SQLErrText.empty() ? tx.SQLErrText : gridText;
    if (text.empty()) text = "数据库没有给出原因";
    if (code == host::kRowChangedDbCode)
        return "单据已在其他工作站修改，请关闭单据后重新打开！\r\n错误信息：" + text;
    if (code == 0) return "错误信息：" + text;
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

std::string co_w_sheet_orderinfo::wf_mode() const { return upperAscii(is_sheettype); }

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
    is_optype = trimBlankChars(is_sheetno).empty() ? "ADD" : "MOD";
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
            warn("单据类型[" + is_sheettype + "]不正确，只能打开采购订单(PO)或销售订单(SS)！");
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
    if (upperAscii(is_optype) == "ADD") {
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
    if (wf_mode() == "PO") wf_textset("sup_no", trimBlankChars(dw_1.GetItemString(dw_1.GetRow(), "sup_no").str()));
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

bool co_w_sheet_orderinfo::wf_rule_supplier_item(long row, long headRow) {
    if (is_popi_checkitem != "YES") return false;
    if (wf_mode().empty() || std::string("PO,PI,GI,RO").find(wf_mode()) == std::string::npos) return false;
    Value supNo = dw_1.GetItemString(headRow, "sup_no");
    Value tmp = Value::integer(0);
    data::readItemOfSupplier(framework::sqlca(), Value(is_itemno), supNo, tmp);
    if (tmp.isNull() || tmp.lng() != 1) {
        tell(gvar.apptitle, "此商品‘" + is_itemno + "’不是此供应商‘" + supNo.str() +
                                "’提供的商品，在此供应商的单据中不能输入或选择此商品！");
        lines::itemClear(dw_2, row);
        return true;
    }
    return false;
}

void co_w_sheet_orderinfo::wf_rule_item_fill(long row, const framework::ItemInfo& item) {
    lines::itemFill(dw_2, row, item);
    Value num1 = toDecimal(item.num1);
    if (!greaterThanZero(num1)) num1 = Value(Decimal(1));
    dw_2.SetItem(row, "num1", num1);
}

void co_w_sheet_orderinfo::wf_rule_line_price(long row, const framework::ItemInfo& item) {
    if (wf_mode() == "SS") {
        // The customer's new price, the discounted wholesale price, the
        // wholesale price, the base price: the first above zero.
        const Value price = lines::salePriceChoice(item);
        if (!price.isNull()) dw_2.SetItem(row, "base_price", price);
    } else {
        dw_2.SetItem(row, "base_price", toDecimal(item.basePrice));
    }
    lines::itemTexts(dw_2, row, item);
}

void co_w_sheet_orderinfo::wf_rule_restate_units(long row, const std::string& textFormat) {
    if (dw_2.GetItemString(row, "other2").isNull() && dw_2.GetItemString(row, "other3").isNull()) return;
    const Value f(lines::unitFactor(dw_2, row));
    Value qty = dw_2.GetItemDecimal(row, "order_qnty");
    Value amt = lines::product(qty, dw_2.GetItemNumber(row, "base_price"), framework::LineArithmetic::GridDouble);
    dw_2.SetItem(row, "other2", formatted(lines::quotient(qty, f), textFormat));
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
    const framework::LineColumns cols = wf_line_columns();
    // Edit guard.
    long headRow = 0;
    if (!lines::editGuard(*this, row, headRow)) return host::defaultResult();
    // Customer check (sales orders).
    std::string guest;
    if (lines::partnerCheck(*this, cols, headRow, guest) == 2) return 2;
    // Disabled-item check.
    if (lines::disabledItem(column, data)) return 1;
    // Unit factor; the unit arithmetic of the typed column, with the quantity mask.
    const Decimal factor = lines::unitFactor(dw_2, row);
    lines::columnCase(*this, cols, row, column, data, factor, gvar.numbermask);
    // Toolbar update; empty-line append.
    lines::toolbarUpdate(*this);
    lines::emptyLineAppend(*this, row, data);
    // Branch choice; item look-up.
    const std::string branch = lines::branchChoice(*this, headRow);
    framework::ItemInfo item;
    const std::string found = lines::itemLookup(*this, column, data, guest, branch, item);
    if (found == "0") {
        lines::itemClear(dw_2, row);
        return 1;
    }
    if (found != "1") return host::defaultResult();
    // Supplier-item check.
    if (wf_rule_supplier_item(row, headRow)) return 1;
    // Item fill; line price rule.
    wf_rule_item_fill(row, item);
    wf_rule_line_price(row, item);
    wf_rule_restate_units(row, gvar.numbermask);
    // The item was found by another text than its code (its own second
    // code, or the code with blanks): the line keeps the code that the
    // item fill wrote, not the typed text, so that the stored line names
    // the item.
    const std::string col = lowerAscii(column);
    const bool keepFilled = (col == "item_no" && data != is_itemno) || (col == "item_subno" && data != is_subitemno);
    const long result = keepFilled ? 2 : host::defaultResult();
    // Sale price note; stock look-up.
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
    const framework::LineColumns cols = wf_line_columns();
    // Edit guard; customer check.
    long headRow = 0;
    if (!lines::editGuard(*this, row, headRow)) return 0;
    std::string guest;
    if (lines::partnerCheck(*this, cols, headRow, guest) == 2) return 0;
    // No disabled-item check. Unit factor; unit arithmetic, fixed format.
    const Decimal factor = lines::unitFactor(dw_2, row);
    lines::columnCase(*this, cols, row, column, data, factor, "#0.0000");
    // Toolbar update; empty-line append.
    lines::toolbarUpdate(*this);
    lines::emptyLineAppend(*this, row, data);
    // Branch choice; item look-up.
    const std::string branch = lines::branchChoice(*this, headRow);
    framework::ItemInfo item;
    const std::string found = lines::itemLookup(*this, column, data, guest, branch, item);
    if (found == "0") {
        lines::itemClear(dw_2, row);
        return 0;
    }
    if (found != "1") return 0;
    // No supplier-item check. Item fill; line price rule.
    wf_rule_item_fill(row, item);
    wf_rule_line_price(row, item);
    wf_rule_restate_units(row, "#0.0000");
    // Sale price note, for the code given (or the line's own); stock look-up.
    if (wf_mode() == "PO") {
        const std::string itemNo =
            lowerAscii(column) == "item_no" ? trimBlankChars(data) : trimBlankChars(dw_2.GetItemString(row, "item_no").str());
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
        if (trimBlankChars(dw_2.GetItemString(row, "item_no").str()).empty()) {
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
    // The framework's part: the sheet can be saved, not approved.
    pub_w_sheetno_input::dw_1_itemchanged(row, column, data);
    // A change without a column changes nothing more.
    if (column.empty()) return host::defaultResult();
    const std::string col = lowerAscii(column);
    // The code must be known.
    const std::string known = wf_textset(col, data);
    if (known == "0") return 1;
    // A code typed with blanks or a tab around it was found by its trimmed
    // text: the column keeps that code, not the typed text.
    const std::string code = host::text::trimSpace(data);
    const bool retyped = known == "1" && code != data;
    if (retyped) dw_1.SetItem(row, col, Value(code));
    // A known supplier of a purchase order offers the quick order.
    if (known == "1" && col == "sup_no" && wf_mode() == "PO" && !code.empty())
        wf_short_setitem_sup(code);
    // A sales order's customer address.
    if (col == "customer_no") {
        Value address;
        data::readCustomerAddress(framework::sqlca(), Value(code), address);
        if (framework::sqlca().SQLCode == 0) dw_1.SetItem(row, "t_supcust_t", address);
    }
    // A sales order's deposit between zero and the lines' total.
    if (wf_mode() == "SS") {
        Value total = gfunc.pub_f_dec2dec(toDecimal(dw_2.GetItemDecimal(1, "c_total_amount")));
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
    // The found code is already in the column.
    if (retyped) return 2;
    return host::defaultResult();
}

long co_w_sheet_orderinfo::dw_1_buttonclicked(long row, long actionReturnCode, const std::string& object) {
    pub_w_sheetno_input::dw_1_buttonclicked(row, actionReturnCode, object);
    if (row < 1) return host::defaultResult();
    if (lowerAscii(object) == "cb_sup_cust") {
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
    // The head's pending edit first.
    dw_1.AcceptText();
    // A head row and a current line.
    const long headRow = dw_1.GetRow();
    if (headRow < 1) return 1;
    if (dw_2.GetRow() < 1) return 1;
    // The head carries the lines' total. Lines without an item are
    // dropped when the lines are written, so their amounts leave the total
    // too: the stored total is always that of the stored lines.
    Value total = lines::storedLinesTotal(dw_2, "c_total_amount", "sub_amount_tmp");
    dw_1.SetItem(headRow, "total_amount", total);
    // The partner is required, the branch too.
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
    // Every check passed: the head is written.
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
                const std::string error = dbErrorText(tx, dw_2.il_dberror_code, dw_2.is_dberror_text);
                giveUp();
                // A check of the write that told the operator already is not told twice.
                if (!ib_check_told)
                    host::MessageBox(gvar.apptitle, "单据保存失败!\r\n\n删除数量为0的商品行失败，单据没有审核。\r\n" + error,
                                     host::Icon::StopSign);
                return host::defaultResult();
            }
        }
    }
    // The approval itself, inside this unit; it tells its own failure.
    if (!gfunc.pub_f_approve(is_sheetno, "co_t_order_main")) return giveUp();
    if (!unit.commit()) {
        dw_2.restore(linesBefore);
        tell(gvar.apptitle, "单据审核失败！\r\n\n错误代码：" + std::to_string(unit.code()) + "\r\n错误信息：" + unit.text());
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

// ============================================================================
// Supplier quick order
// ============================================================================

int co_w_sheet_orderinfo::wf_short_setitem_sup(const std::string& as_sup) {
    // The operator confirms the quick order.
    if (host::MessageBox(gvar.apptitle, "是否对于当前选择的供应商[" + as_sup + "]进行快速检索订货？",
                         host::Icon::Question, host::Buttons::YesNo, 1) != 1)
        return 0;
    if (!framework::hasSqlca()) return 0;
    host::Transaction& tx = framework::sqlca();
    // A data store of the supplier's items, built at run time; the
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
    // Retrieved for the supplier; without items there is nothing to order.
    lds_items.SetTransObject(tx);
    if (lds_items.Retrieve(Value(as_sup)) <= 0) return 0;
    // The lines are replaced. Deleted rather than reset, so that the
    // stored lines of a saved order go with the next save.
    for (long r = dw_2.RowCount(); r >= 1; --r) dw_2.DeleteRow(r);
    // The progress display.
    gfunc.pub_f_process_init("系统正在处理......");
    // Each item becomes a line, entered as if its code were typed.
    const long n = lds_items.RowCount();
    for (long i = 1; i <= n; ++i) {
        const std::string code = lds_items.GetItemString(i, "item_no").str();
        long row = dw_2.RowCount();
        if (row < 1 || !trimBlankChars(dw_2.GetItemString(row, "item_no").str()).empty()) row = dw_2.InsertRow(0);
        dw_2.ScrollToRow(row);
        dw_2.SetItem(row, "item_no", Value(code));
        dw_2.TriggerEvent("ue_itemchanged", {Value(row), Value("item_no"), Value(code)});
        gfunc.pub_f_process("系统正在处理" + std::to_string(i) + "/" + std::to_string(n),
                            static_cast<double>(i) / static_cast<double>(n));
    }
    // Done: the progress ends and the operator is told.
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
