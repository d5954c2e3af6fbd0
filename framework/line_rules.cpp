/*
 * Keeps the quantities, price and amounts of a sheet line in step while the operator types, and
 * fills a line from a found item. Most rules work on one window, with dw_1 as the head and dw_2 as
 * the lines. editGuard supplies the head row that partnerCheck and branchChoice take; the guest
 * and branch they answer are inputs of itemLookup, whose ItemInfo serves itemFill, itemTexts and
 * salePriceChoice. columnCase handles a typed number, with a factor such as unitFactor gives.
 * Results pass through toDecimal, so one beyond the decimal range becomes null rather than 0.
 */
#include "framework/line_rules.h"

#include <exception>

#include "data/master_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework::lines {

using host::Decimal;
using host::Value;
using host::text::lowerAscii;

namespace {

// Null is tested first, so the text is read only from a real value. Blanks are not trimmed: a text
// of spaces counts as filled.
bool isNullOrEmpty(const Value& v) { return v.isNull() || v.str().empty(); }

// A typed text as a decimal: text that is not a number counts as 0.
Value typed(const std::string& data) { return toDecimal(host::Dec(Value(data))); }

// A number of the line as the arithmetic reads it: a normalised decimal,
// or the grid's number for the double product.
Value lineNumber(const host::DataWindow& dw, long row, const std::string& column, LineArithmetic arithmetic) {
    // In Exact arithmetic the number is rounded to four decimals before use: 1.23456 enters the
    // product as 1.2346.
    return arithmetic == LineArithmetic::Exact ? gridDecimal(dw, row, column) : dw.GetItemNumber(row, column);
}

// The same number as the line holds it, without the normalisation.
Value lineValue(const host::DataWindow& dw, long row, const std::string& column, LineArithmetic arithmetic) {
    return arithmetic == LineArithmetic::Exact ? toDecimal(dw.GetItemDecimal(row, column))
                                               : dw.GetItemNumber(row, column);
}

// The stock check of a quantity case: the head's branch of row 1 and the
// line's item. Its answer changes nothing here.
void stockCheck(pub_w_sheetno_input& w, long row, const Value& qty) {
    // Without the setting the window's check is not called at all, and the grids are not read for
    // it.
    if (!gvar.stock_check) return;
    Value branch = w.dw_1.GetItemString(1, "branch_no");
    Value item = w.dw_2.GetItemString(row, "item_no");
    w.wf_check_qnty(branch.isNull() ? std::string() : branch.str(), item.isNull() ? std::string() : item.str(),
                    qty);
}

}  // namespace

// --- values ---------------------------------------------------------------------------

Value nullDecimal() { return Value::null(host::VType::Decimal); }

Value toDecimal(const Value& v) {
    // Null and decimal values leave early; other types are converted, and a conversion that throws
    // answers null. Callers can therefore test for null instead of catching exceptions.
    if (v.isNull()) return nullDecimal();
    if (v.type() == host::VType::Decimal) return v;
    try {
        // A double beyond the decimal range is no amount (not 0).
        if (v.type() == host::VType::Double) return Value(Decimal::fromDouble(v.dbl()));
        return Value(v.dec());
    } catch (const std::exception&) {
        return nullDecimal();
    }
}

Value gridDecimal(const host::DataGrid& dw, long row, const std::string& column) {
    return gfunc.pub_f_dec2dec(toDecimal(dw.GetItemDecimal(row, column)));
}

namespace {
// A product or quotient of two numbers that is beyond the decimal range:
// the operator is told, and the line keeps no amount rather than 0.
Value outOfRange(const Value& a, const Value& b, Value result) {
    // The overflow is recognised by its trace: the result is null although both operands held a
    // number or a text. A null operand explains a null result by itself and brings no message.
    if (result.isNull() && !a.isNull() && !b.isNull() && (a.isNumeric() || a.isText()) &&
        (b.isNumeric() || b.isText()))
        warn("计算结果超出数值范围，金额无法计算，请检查数量和单价！");
    return result;
}
}  // namespace

// GridDouble multiplies in binary floating point and converts only the result, while Exact
// converts both operands first and multiplies as decimals. The two can differ in the last digits,
// so the choice has to stay with the line's own setting.
Value product(const Value& a, const Value& b, LineArithmetic arithmetic) {
    if (a.isNull() || b.isNull()) return nullDecimal();
    if (arithmetic == LineArithmetic::GridDouble) return outOfRange(a, b, toDecimal(Value(a.dbl() * b.dbl())));
    return outOfRange(a, b, toDecimal(toDecimal(a) * toDecimal(b)));
}

Value quotient(const Value& a, const Value& b) {
    // 10 by 4 gives 2.5. 10 by 0 gives null and skips the message below, since the divisor is
    // zero.
    Value r = toDecimal(toDecimal(a) / toDecimal(b));
    // Division by zero answers null without a message; only a result too
    // large to hold is told.
    if (r.isNull() && !a.isNull() && !b.isNull() && !toDecimal(b).isNull() && !toDecimal(b).dec().isZero())
        return outOfRange(a, b, r);
    return r;
}

// Null counts as not greater, so callers may pass a value straight from the grid.
bool greaterThanZero(const Value& v) { return !v.isNull() && v > Value(Decimal(0)); }

Value formatted(const Value& v, const std::string& format) {
    // A null amount becomes a null text, leaving the cell empty instead of showing a formatted
    // zero.
    if (v.isNull()) return Value::null(host::VType::String);
    return host::String(v, Value(format));
}

// --- the rules -----------------------------------------------------------------------------

bool editGuard(pub_w_sheetno_input& w, long row, long& headRow) {
    // headRow is set to 0 first, so a false answer never leaves an old row number with the caller.
    headRow = 0;
    if (row < 1) return false;
    // Takes over an edit still pending in the head, so that the rules reading the head afterwards
    // see what was typed there. A refused edit stops the line's edit as well.
    if (w.dw_1.AcceptText() == -1) return false;
    headRow = w.dw_1.GetRow();
    return headRow > 0;
}

// Answers 0 to go on and 2 to stop. `guest` is filled only when the code was found; it stays empty
// when the sheet has no partner column, which also answers 0.
long partnerCheck(pub_w_sheetno_input& w, const LineColumns& cols, long headRow, std::string& guest) {
    guest.clear();
    if (cols.partner.empty()) return 0;
    Value code = w.dw_1.GetItemString(headRow, cols.partner);
    if (isNullOrEmpty(code)) {
        warn("请先选择[" + cols.sheetLabel + "]的客户！");
        return 2;
    }
    Value name;
    data::readPartnerName(sqlca(), code, name);
    if (sqlca().SQLCode != 0) {
        warn("客户[" + code.str() + "]不存在，请重新输入(选择)！");
        // The unknown code is removed from the head, so the next edit of a line meets the empty
        // case above and asks for a partner again.
        w.dw_1.SetItem(headRow, cols.partner, Value(std::string()));
        return 2;
    }
    guest = code.str();
    return 0;
}

bool disabledItem(const std::string& column, const std::string& data) {
    if (lowerAscii(column) != "item_no") return false;
    Value flag = Value(std::string());
    data::readItemDisplayFlag(sqlca(), Value(data), flag);
    // Only an item that was read and has a flag other than "1" is stopped. An unknown item, a
    // failed read or a null flag answers false, so this is no test that the item exists.
    if (sqlca().SQLCode == 0 && !flag.isNull() && flag.str() != "1") {
        host::MessageBox(gvar.apptitle, "商品" + data + "在基本档案中已经停用，不能进行业务操作！");
        return true;
    }
    return false;
}

// A missing, zero or negative num1 counts as 1, so the factor is positive and columnCase can
// divide by it.
Decimal unitFactor(const host::DataGrid& dw, long row) {
    Value f = dw.GetItemDecimal(row, "num1");
    if (f.isNull() || f.dec().sign() <= 0) return Decimal(1);
    return f.dec();
}

void columnCase(pub_w_sheetno_input& w, const LineColumns& cols, long row, const std::string& column,
                const std::string& data, const Decimal& factor, const std::string& textFormat) {
    host::DataWindow& dw = w.dw_2;
    const Value f(factor);
    // Only the incoming name is lowered; the names in `cols` must be lower case already or no
    // branch matches. Each branch takes the new number from `data`, not from the grid, and a
    // column outside the four changes nothing.
    const std::string col = lowerAscii(column);
    const LineArithmetic arith = cols.arithmetic;
    if (col == cols.quantity) {
        // The small-unit quantity was typed: the big-unit quantity and the
        // amount follow.
        Value qty = typed(data);
        if (cols.stockCheckOnQuantity) stockCheck(w, row, qty);
        // With factor 12 and price 2.5, a typed 24 gives a big-unit quantity of 2 and an amount of
        // 60.
        Value bigQty = quotient(qty, f);
        Value amount = product(qty, lineNumber(dw, row, cols.price, arith), arith);
        dw.SetItem(row, cols.bigQuantity, formatted(bigQty, textFormat));
        dw.SetItem(row, cols.bigAmount, formatted(amount, textFormat));
        // The big-unit columns receive formatted text, the plain amount column the unformatted
        // decimal. A sheet without that column leaves its name empty.
        if (!cols.amount.empty()) dw.SetItem(row, cols.amount, amount);
    } else if (col == cols.price) {
        // The price was typed: the amount follows.
        Value price = typed(data);
        // Takes the quantity as the line holds it, without rounding it to four decimals.
        Value amount = product(lineValue(dw, row, cols.quantity, arith), price, arith);
        dw.SetItem(row, cols.bigAmount, formatted(amount, textFormat));
        if (!cols.amount.empty()) dw.SetItem(row, cols.amount, amount);
    } else if (col == cols.bigQuantity) {
        // The big-unit quantity was typed: the small-unit quantity and the
        // amount follow.
        Value bigQty = typed(data);
        // With factor 12, a typed 3 gives 36 small units; at price 2.5 the amount is 90.
        Value qty = toDecimal(toDecimal(bigQty) * toDecimal(f));
        Value price = lineValue(dw, row, cols.price, arith);
        Value amount = nullDecimal();
        if (arith == LineArithmetic::Exact)
            amount = product(qty, price, arith);
        else if (!price.isNull() && !bigQty.isNull())
            amount = outOfRange(bigQty, price, toDecimal(Value(bigQty.dbl() * (price.dbl() * factor.toDouble()))));
        if (cols.stockCheckOnQuantity) stockCheck(w, row, qty);
        dw.SetItem(row, cols.quantity, qty);
        if (!cols.amount.empty()) dw.SetItem(row, cols.amount, amount);
        dw.SetItem(row, cols.bigAmount, formatted(amount, textFormat));
    } else if (col == cols.bigAmount) {
        // The big-unit amount was typed: the price follows.
        Value amount = typed(data);
        // Here the quantity is taken as given: 60 for 24 units sets the price to 2.5. Without a
        // positive quantity the price becomes 0, and the quantities and the plain amount column
        // are not touched.
        if (cols.bigAmountCase == BigAmountCase::PriceOnly) {
            Value qty = gridDecimal(dw, row, cols.quantity);
            Value price = greaterThanZero(qty) ? quotient(amount, qty) : Value(Decimal(0));
            dw.SetItem(row, cols.price, price);
            return;
        }
        // Without a quantity the quantity is what the amount buys at the
        // line's price.
        Value qty = dw.GetItemDecimal(row, cols.quantity);
        Value price = nullDecimal();
        // An amount of 60 at price 2.5 gives a quantity of 24, and with factor 12 a big-unit
        // quantity of 2. If the price is not positive either, quantity and price are written back
        // as they were.
        if (qty.isNull() || qty <= Value(Decimal(0))) {
            price = dw.GetItemDecimal(row, cols.price);
            if (greaterThanZero(price)) qty = quotient(amount, price);
        } else {
            // A positive quantity stays fixed and the price gives way, even when the line already
            // had one.
            price = quotient(amount, qty);
        }
        Value bigQty = quotient(qty, f);
        dw.SetItem(row, cols.quantity, qty);
        dw.SetItem(row, cols.bigQuantity, formatted(bigQty, textFormat));
        dw.SetItem(row, cols.price, price);
        if (!cols.amount.empty()) dw.SetItem(row, cols.amount, amount);
    }
}

void toolbarUpdate(pub_w_sheetno_input& w) {
    w.uo_1.uf_cb_enabled(2, true);
    w.uo_1.uf_cb_enabled(3, false);
}

void emptyLineAppend(pub_w_sheetno_input& w, long row, const std::string& data) {
    // Row 0 makes InsertRow append at the end. Only an entry in the last line does so; editing an
    // earlier line or clearing a cell adds nothing.
    if (row == w.dw_2.RowCount() && !data.empty()) w.dw_2.InsertRow(0);
}

std::string branchChoice(pub_w_sheetno_input& w, long headRow) {
    // The head's column is looked for first, because not every head has one; without it the
    // operator's own branch applies.
    std::string objects = lowerAscii(w.dw_1.Describe("DataWindow.Objects"));
    if (objects.find("branch_no") == std::string::npos) return gvar.g_branch_no;
    Value branch = gfunc.pub_f_str2str(w.dw_1.GetItemString(headRow, "branch_no"));
    // Null and empty differ: a null branch answers "", while an empty one, or one of blanks only,
    // falls back to the operator's branch.
    if (branch.isNull()) return {};
    if (branch.str().empty()) return gvar.g_branch_no;
    return branch.str();
}

std::string itemLookup(pub_w_sheetno_input& w, const std::string& column, const std::string& data,
                       const std::string& guest, const std::string& branch, ItemInfo& item) {
    std::string found = w.wf_item_lookup(column, data, guest, branch, item);
    // The window's item fields change only for the answer "1"; after any other answer they still
    // describe the item found before. Nulls become "" there but stay null in `item`.
    if (found == "1") {
        w.is_itemno = item.itemNo;
        w.is_subitemno = itemText(item.subNo);
        w.is_itemname = itemText(item.name);
        w.is_itemunit = itemText(item.unit);
        w.is_itemsize = itemText(item.size);
    }
    return found;
}

void itemClear(host::DataGrid& dw, long row) {
    // Empties only the code, sub-number and name; unit, size, quantities and price keep their
    // values. With its code empty the line no longer counts in storedLinesTotal.
    dw.SetItem(row, "item_no", Value(std::string()));
    dw.SetItem(row, "item_subno", Value(std::string()));
    dw.SetItem(row, "item_name", Value(std::string()));
}

void itemFill(host::DataGrid& dw, long row, const ItemInfo& item) {
    // Texts go in as the look-up gave them, null included; itemText would turn a null into "".
    dw.SetItem(row, "item_name", item.name);
    dw.SetItem(row, "unit_no", item.unit);
    dw.SetItem(row, "item_no", Value(item.itemNo));
    dw.SetItem(row, "item_subno", item.subNo);
    dw.SetItem(row, "item_size", item.size);
}

void itemTexts(host::DataGrid& dw, long row, const ItemInfo& item) {
    dw.SetItem(row, "item_subname", item.subName);
    dw.SetItem(row, "product_area", item.productArea);
    dw.SetItem(row, "item_other1", item.other1);
    dw.SetItem(row, "item_other2", item.other2);
    dw.SetItem(row, "item_other3", item.other3);
}

Value salePriceChoice(const ItemInfo& item) {
    // The first positive price wins: the customer's own, the discounted wholesale, the wholesale,
    // then the base price. With no own price, discount 0.9 on 20 gives 18; a discount of 0 makes
    // the product 0, so the full 20 is taken. The retail price plays no part, and null means that
    // no price was found.
    Value discounted = product(item.custDiscount, item.wholesalePrice, LineArithmetic::Exact);
    if (greaterThanZero(item.custNewPrice)) return toDecimal(item.custNewPrice);
    if (greaterThanZero(discounted)) return discounted;
    if (greaterThanZero(item.wholesalePrice)) return toDecimal(item.wholesalePrice);
    if (greaterThanZero(item.basePrice)) return toDecimal(item.basePrice);
    return nullDecimal();
}

Value storedLinesTotal(const host::DataGrid& dw, const std::string& totalColumn,
                       const std::string& amountColumn) {
    // Starts from the grid's own total in row 1 and takes off the lines without an item code: 100
    // in total with such a line of 10 gives 90. A null total ends the loop and is answered as
    // null.
    Value total = dw.GetItemDecimal(1, totalColumn);
    for (long r = 1; r <= dw.RowCount() && !total.isNull(); ++r) {
        if (!host::text::trimSpace(dw.GetItemString(r, "item_no").str()).empty()) continue;
        Value dropped = dw.GetItemDecimal(r, amountColumn);
        // A null amount is skipped, since subtracting it would turn the whole total null.
        if (!dropped.isNull()) total = total - dropped;
    }
    return toDecimal(total);
}

}  // namespace framework::lines
