// The order sheet's roads into a line: the named line rules of the window
// (wf_rule_*), the operator's entry (itemchanged of dw_2), the entry by code
// (ue_itemchanged of dw_2) and the framework's line import
// (ue_update_detail, once per imported line).
#include "orders/co_w_sheet_orderinfo.h"
#include "data/master_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"

namespace orders {

using framework::cellText;
using framework::gfunc;
using framework::gvar;
using host::Decimal;
using host::Value;
namespace lines = framework::lines;
using lines::greaterThanZero;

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
        framework::tell("此商品‘" + is_itemno + "’不是此供应商‘" + supNo.str() +
                                "’提供的商品，在此供应商的单据中不能输入或选择此商品！");
        lines::itemClear(dw_2, row);
        return true;
    }
    return false;
}

void co_w_sheet_orderinfo::wf_rule_item_fill(long row, const framework::ItemInfo& item) {
    lines::itemFill(dw_2, row, item);
    Value num1 = framework::decimalOrNull(item.num1);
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
        dw_2.SetItem(row, "base_price", framework::decimalOrNull(item.basePrice));
    }
    lines::itemTexts(dw_2, row, item);
}

void co_w_sheet_orderinfo::wf_rule_restate_units(long row, const std::string& textFormat) {
    if (dw_2.GetItemString(row, "other2").isNull() && dw_2.GetItemString(row, "other3").isNull()) return;
    const Value f(lines::unitFactor(dw_2, row));
    Value qty = dw_2.GetItemDecimal(row, "order_qnty");
    Value amt = lines::product(qty, dw_2.GetItemNumber(row, "base_price"), framework::LineArithmetic::GridDouble);
    dw_2.SetItem(row, "other2", host::String(lines::quotient(qty, f), Value(textFormat)));
    dw_2.SetItem(row, "other3", host::String(amt, Value(textFormat)));
    dw_2.SetItem(row, "sub_amount", amt);
}

bool co_w_sheet_orderinfo::wf_rule_sale_price_note(long row, const std::string& itemNo) {
    Value price = Value(Decimal(0));
    host::Transaction& tx = framework::sqlca();
    data::readItemSalePrice(tx, Value(itemNo), price);
    if (tx.SQLCode != 0) {
        host::MessageBox(gvar.appname, tx.SQLErrText);
        return false;
    }
    dw_2.SetItem(row, "other1", host::String(price, Value("#,###0.00")));
    return true;
}

void co_w_sheet_orderinfo::wf_rule_stock_lookup(long row, const std::string& itemNo, const std::string& branch) {
    Value stock = Value(Decimal(0));
    host::Transaction& tx = framework::sqlca();
    data::readBranchStock(tx, Value(itemNo), Value(branch), stock);
    // A branch without a stock row holds none of the item; the line must
    // not keep the stock of an item it held before.
    if (tx.SQLCode == 0)
        dw_2.SetItem(row, "item_stock", framework::decimalOrNull(stock));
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
    const std::string col = host::text::lowerAscii(column);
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
            host::text::lowerAscii(column) == "item_no" ? host::text::trimBlankChars(data) : cellText(dw_2.GetItemString(row, "item_no"));
        if (!wf_rule_sale_price_note(row, itemNo)) return 0;
        wf_rule_stock_lookup(row, itemNo, branch);
    }
    return 0;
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
    const Value qty = framework::decimalOrNull(il_check_qty);
    dw_2.SetItem(line, "order_qnty", qty);
    // Unit factor of the item.
    Value factor = framework::decimalOrNull(item.num1);
    if (factor.isNull() || factor.dec().sign() <= 0) factor = Value(Decimal(1));
    dw_2.SetItem(line, "num1", factor);
    // Amount: the new price times the imported quantity.
    const Value amount = framework::decimalOrNull(dw_2.GetItemDecimal(line, "sub_amount_tmp"));
    // Big-unit texts.
    dw_2.SetItem(line, "other2", host::String(framework::decimalOrNull(qty / factor), Value(gvar.numbermask)));
    dw_2.SetItem(line, "other3", host::String(amount, Value(gvar.moneymask)));
    return host::defaultResult();
}

}  // namespace orders
