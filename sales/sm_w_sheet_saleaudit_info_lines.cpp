// The sales sheet's roads into its lines: the operator's entry in the line
// grid (itemchanged of dw_2), the same entry by code (ue_itemchanged of
// dw_2) and the lines of the framework's import (ue_update_detail). Each
// applies the framework's line rules with this sheet's columns, and the
// sheet's own rules below.
#include "data/sales_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"
#include "sales/sm_w_sheet_saleaudit_info.h"

namespace sales {

using framework::gfunc;
using framework::gvar;
using framework::warn;
using framework::ItemInfo;
using host::text::lowerAscii;
using host::text::trimSpace;
using host::Decimal;
using host::Value;
namespace lines = framework::lines;

namespace {

std::string text(const Value& v) { return v.isNull() ? std::string() : v.str(); }

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

const framework::LineColumns& sm_w_sheet_saleaudit_info::wf_line_columns() {
    static const framework::LineColumns cols = [] {
        framework::LineColumns c;
        c.quantity = "sale_qnty";
        c.price = "real_price";
        c.amount = "";  // the stored amount follows the line on saving
        c.partner = "customer_no";
        c.sheetLabel = "销售单";
        c.arithmetic = framework::LineArithmetic::Exact;
        c.bigAmountCase = framework::BigAmountCase::PriceOnly;
        c.stockCheckOnQuantity = true;
        return c;
    }();
    return cols;
}

// ============================================================================
// The sheet's own line rules
// ============================================================================

int sm_w_sheet_saleaudit_info::wf_line_scale_code(const std::string& column, const std::string& data,
                                                  ScaleCode& code, std::string& why) const {
    if (is_belmora_salebyplu != "1" || lowerAscii(column) != "item_no") return 0;
    const std::string& prefix = is_pos_plu_freshno;
    if (data.compare(0, prefix.size(), prefix) != 0) return 0;
    if (data.size() != 13) {
        // Digits behind the prefix that are not 13 long: a scale barcode
        // misread, unless an item carries the code (the caller asks).
        if (!prefix.empty() && allDigits(data)) {
            why = "称重条码[" + data + "]的长度不正确，应为13位！";
            return -1;
        }
        return 0;
    }
    // prefix, item code up to position 7, five digits of value, a check digit
    if (prefix.size() >= 7) {
        why = "称重条码前缀[" + prefix + "]过长，条码[" + data + "]中没有商品编码！";
        return -1;
    }
    const std::string digits = data.substr(7, 5);
    if (!allDigits(digits)) {
        why = "称重条码[" + data + "]的数值部分[" + digits + "]不是数字！";
        return -1;
    }
    // The count of decimals of the value; empty or not a number counts as 0.
    long places = 0;
    const std::string amt = trimSpace(is_pos_plu_freshamt);
    if (allDigits(amt)) places = amt.size() > 2 ? 99 : std::stol(amt);
    if (places > 9) {
        why = "称重条码的小数位数设置[" + is_pos_plu_freshamt + "]不正确！";
        return -1;
    }
    code.itemNo = data.substr(prefix.size(), 7 - prefix.size());
    Decimal divisor(1);
    for (long i = 0; i < places; ++i) divisor = divisor * Decimal(10);
    code.value = Decimal(std::stoll(digits)) / divisor;
    return 1;
}

Value sm_w_sheet_saleaudit_info::wf_line_discount(long headRow) {
    Value d = lines::toDecimal(dw_1.GetItemDecimal(headRow, "discount"));
    if (d.isNull() || d <= Value(Decimal(0)) || d > Value(Decimal(1))) return Value(Decimal(1));
    return d;
}

void sm_w_sheet_saleaudit_info::wf_line_price(long row, const ItemInfo& item, const Value& discount,
                                              const std::string& formerItem) {
    const Value chosen = lines::salePriceChoice(item);
    if (!chosen.isNull()) {
        dw_2.SetItem(row, "real_price", lines::product(chosen, discount, framework::LineArithmetic::Exact));
        dw_2.SetItem(row, "sale_price", chosen);
        return;
    }
    // No price holds for the item: a line that held another item does not
    // keep that item's prices.
    if (!trimSpace(formerItem).empty() && trimSpace(formerItem) != trimSpace(item.itemNo)) {
        dw_2.SetItem(row, "real_price", Value(Decimal(0)));
        dw_2.SetItem(row, "sale_price", Value(Decimal(0)));
    }
}

void sm_w_sheet_saleaudit_info::wf_line_retail_price(long row, const std::string& branch) {
    // The branch's own retail price, else the item master's; neither
    // gives 0. The reads' failures count as no price.
    Value price = Value(Decimal(0));
    host::Transaction& tx = framework::sqlca();
    data::readBranchRetailPrice(tx, Value(is_itemno), Value(branch), price);
    if (price.isNull() || price == Value(Decimal(0))) {
        price = Value(Decimal(0));
        data::readItemRetailPrice(tx, Value(is_itemno), price);
    }
    dw_2.SetItem(row, "other4", lines::toDecimal(price.isNull() ? Value(Decimal(0)) : price));
}

long sm_w_sheet_saleaudit_info::refuseTold() {
    ib_line_told = true;
    return 1;
}

long sm_w_sheet_saleaudit_info::dw_2_itemerror(long row, const std::string& column, const std::string& data) {
    if (ib_line_told) {
        ib_line_told = false;
        return 1;
    }
    return pub_w_sheetno_input::dw_2_itemerror(row, column, data);
}

bool sm_w_sheet_saleaudit_info::wf_line_refused_approved() {
    if (!wf_is_approved()) return false;
    warn("单据[" + trimSpace(is_sheetno) + "]已审核，不能修改！");
    return true;
}

// ============================================================================
// Line entry by the operator (itemchanged of dw_2)
// ============================================================================

long sm_w_sheet_saleaudit_info::dw_2_itemchanged(long row, const std::string& column, const std::string& data) {
    const framework::LineColumns& cols = wf_line_columns();
    const std::string col = lowerAscii(column);
    // The edit needs a line, the head's accepted edit and its row. The
    // typed text is the edited cell's new value.
    long headRow = 0;
    if (!lines::editGuard(*this, row, headRow)) return host::defaultResult();
    ib_line_told = false;
    if (wf_line_refused_approved()) return refuseTold();
    const Decimal pack = lines::unitFactor(dw_2, row);
    const Value discount = wf_line_discount(headRow);
    // A known customer is chosen.
    std::string guest;
    if (lines::partnerCheck(*this, cols, headRow, guest) == 2) return 2;
    is_guest = guest;
    // A typed item is in use.
    if (lines::disabledItem(column, data)) return refuseTold();
    // A scale barcode is decoded before anything changes; one that does not
    // decode, or whose item is unknown, is refused.
    ScaleCode scale;
    std::string why;
    const int scaleKind = wf_line_scale_code(column, data, scale, why);
    const std::string branch = lines::branchChoice(*this, headRow);
    ItemInfo item;
    std::string found;
    if (scaleKind == -1) {
        if (lines::itemLookup(*this, column, data, is_guest, branch, item) != "1") {
            warn(why);
            return refuseTold();
        }
        found = "1";  // an item carries the code itself
    } else if (scaleKind == 1) {
        found = lines::itemLookup(*this, column, scale.itemNo, is_guest, branch, item);
        if (found != "1") {
            warn("称重条码[" + data + "]中的商品[" + scale.itemNo + "]不存在！");
            return refuseTold();
        }
    }
    // Big-unit quantities and amounts are never negative.
    if ((col == cols.bigQuantity || col == cols.bigAmount) && host::Dec(Value(data)).dec().sign() < 0) {
        warn(std::string(col == cols.bigQuantity ? "大单位数量" : "大单位金额") + "不能为负数，请重新输入！");
        return refuseTold();
    }
    lines::toolbarUpdate(*this);
    lines::emptyLineAppend(*this, row, data);
    // Quantity, price, big-unit quantity or big-unit amount keep each other
    // in step.
    lines::columnCase(*this, cols, row, column, data, pack, gvar.numbermask);

    // The item: looked up for every column ("2" for those that are not the
    // item's).
    const std::string formerItem = text(dw_2.GetItemString(row, "item_no"));
    if (found.empty()) found = lines::itemLookup(*this, column, data, is_guest, branch, item);
    if (found == "0") {
        lines::itemClear(dw_2, row);
        // An emptied item code is taken: the line is left without an item
        // (and not written).
        return trimSpace(data).empty() ? host::defaultResult() : 1;
    }
    if (found != "1") return host::defaultResult();

    dw_2.SetRedraw(false);
    lines::itemFill(dw_2, row, item);
    dw_2.SetItem(row, "price", lines::toDecimal(item.basePrice));
    Value num1 = lines::toDecimal(item.num1);
    if (num1.isNull() || num1.dec().isZero()) num1 = Value(Decimal(1));
    dw_2.SetItem(row, "num1", num1);
    dw_2.SetItem(row, "discount", discount);
    wf_line_price(row, item, discount, formerItem);
    // The scale's value: the quantity, or the unit price (without the
    // head discount) of one piece.
    if (scaleKind == 1) {
        if (is_pos_bal_barcodeflag == "Z") {
            dw_2.SetItem(row, "sale_qnty", Value(scale.value));
        } else {
            dw_2.SetItem(row, "sale_qnty", Value(Decimal(1)));
            dw_2.SetItem(row, "real_price", Value(scale.value));
            dw_2.SetItem(row, "sale_price", Value(scale.value));
        }
    }
    // The big-unit texts of the line as it now stands.
    const Value qty = lines::gridDecimal(dw_2, row, "sale_qnty");
    const Value amount = lines::gridDecimal(dw_2, row, "real_amt");
    dw_2.SetItem(row, "other3", lines::formatted(amount, gvar.numbermask));
    dw_2.SetItem(row, "other2", lines::formatted(lines::quotient(qty, num1), gvar.numbermask));
    lines::itemTexts(dw_2, row, item);
    wf_line_retail_price(row, branch);
    // After a scale barcode the next scan goes into the next line.
    if (scaleKind == 1 && dw_2.RowCount() > row) {
        dw_2.SetColumn("item_no");
        dw_2.SetRow(row + 1);
    }
    if (gvar.stock_check)
        wf_check_qnty(text(dw_1.GetItemString(1, "branch_no")), is_itemno, dw_2.GetItemDecimal(row, "sale_qnty"));
    dw_2.SetRedraw(true);
    // An item found by another text than its code (a scale barcode, its
    // second code) keeps the found code in the line.
    const bool keepFilled = (col == "item_no" && data != is_itemno) || (col == "item_subno" && data != is_subitemno);
    return keepFilled ? 2 : host::defaultResult();
}

// ============================================================================
// Line entry by code (ue_itemchanged of dw_2)
// ============================================================================

long sm_w_sheet_saleaudit_info::dw_2_ue_itemchanged(long row, const std::string& column, const std::string& data) {
    const framework::LineColumns& cols = wf_line_columns();
    // A line that exists, the head's accepted edit and its row.
    long headRow = 0;
    if (row > dw_2.RowCount()) return 0;
    if (!lines::editGuard(*this, row, headRow)) return 0;
    if (wf_line_refused_approved()) return 0;
    const Value discount = wf_line_discount(headRow);
    std::string guest;
    if (lines::partnerCheck(*this, cols, headRow, guest) == 2) return 0;
    is_guest = guest;
    lines::toolbarUpdate(*this);
    lines::emptyLineAppend(*this, row, data);
    // A quantity set by code: only the stock check.
    if (gvar.stock_check && lowerAscii(column) == "sale_qnty") {
        dw_2.AcceptText();
        wf_check_qnty(text(dw_1.GetItemString(1, "branch_no")), text(dw_2.GetItemString(row, "item_no")),
                      dw_2.GetItemDecimal(row, "sale_qnty"));
        return 0;
    }
    const std::string branch = lines::branchChoice(*this, headRow);
    const std::string formerItem = text(dw_2.GetItemString(row, "item_no"));
    ItemInfo item;
    const std::string found = lines::itemLookup(*this, column, data, is_guest, branch, item);
    if (found == "0") {
        lines::itemClear(dw_2, row);
        return 0;
    }
    if (found != "1") return 0;
    lines::itemFill(dw_2, row, item);
    dw_2.SetItem(row, "price", lines::toDecimal(item.basePrice));
    dw_2.SetItem(row, "discount", discount);
    wf_line_price(row, item, discount, formerItem);
    wf_line_retail_price(row, branch);
    lines::itemTexts(dw_2, row, item);
    if (gvar.stock_check)
        wf_check_qnty(text(dw_1.GetItemString(1, "branch_no")), text(dw_2.GetItemString(row, "item_no")),
                      dw_2.GetItemDecimal(row, "sale_qnty"));
    return 0;
}

// ============================================================================
// Lines from imported item codes (ue_update_detail, once per imported line)
// ============================================================================

long sm_w_sheet_saleaudit_info::ue_update_detail() {
    const framework::LineColumns& cols = wf_line_columns();
    if (dw_1.AcceptText() == -1) return host::defaultResult();
    const long headRow = dw_1.GetRow();
    if (headRow <= 0) return host::defaultResult();
    if (wf_line_refused_approved()) {
        il_import_row = -1;
        return host::defaultResult();
    }
    const Value discount = wf_line_discount(headRow);
    // A known customer is chosen (the partner's kind is not looked at).
    std::string guest;
    if (lines::partnerCheck(*this, cols, headRow, guest) == 2) {
        il_import_row = -1;
        return host::defaultResult();
    }
    is_guest = guest;
    lines::toolbarUpdate(*this);
    // The line: the last one when it has no item yet, else a new one.
    long line = dw_2.RowCount();
    if (line >= 1) {
        is_itemno = text(dw_2.GetItemString(line, "item_no"));
        if (!is_itemno.empty()) line = dw_2.InsertRow(0);
    } else {
        line = dw_2.InsertRow(0);
    }
    dw_2.ScrollToRow(line);
    // The branch of the head's first row, else the operator's.
    const Value headBranch = dw_1.GetItemString(1, "branch_no");
    std::string branch = text(headBranch);
    if (!headBranch.isNull() && branch.empty()) branch = gvar.g_branch_no;
    ItemInfo item;
    if (lines::itemLookup(*this, "item_no", is_import_itemno, is_guest, branch, item) != "1") {
        // Not an item: the line stays empty for the next one, and the import
        // counts this line as not taken.
        il_import_row = -1;
        return host::defaultResult();
    }
    lines::itemFill(dw_2, line, item);
    dw_2.SetItem(line, "discount", discount);
    wf_line_price(line, item, discount, std::string());
    lines::itemTexts(dw_2, line, item);
    // The quantity as imported, in the line's unit.
    dw_2.SetItem(line, "sale_qnty", lines::toDecimal(il_check_qty));
    if (gvar.stock_check) wf_check_qnty(branch, is_import_itemno, il_check_qty);
    return host::defaultResult();
}

}  // namespace sales
