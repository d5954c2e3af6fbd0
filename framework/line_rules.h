// The line rules that every sheet's line entry shares: the guard of an
// edit, the partner check, the disabled-item check, the unit factor, the
// four column cases that keep quantity, price, big-unit quantity and
// big-unit amount of a line consistent, the toolbar update, the empty line
// at the end, the branch of a line, the item look-up and the filling of a
// found item, and the price of a line from the customer's and the item's
// prices.
//
// A sheet describes its line grid once (LineColumns: which columns are the
// quantity, the price, the big-unit texts and the stored amount, which head
// column holds the partner, how the sheet is named in messages) and chooses
// how amounts are formed (LineArithmetic). Its handlers then call the rules
// in the order of their own steps.
#pragma once

#include <string>

#include "framework/item_info.h"
#include "framework/windows.h"
#include "host/value.h"

namespace framework {

// How the column cases form amounts and quantities.
enum class LineArithmetic {
    // Decimals read from the grid, exact products and quotients.
    Exact,
    // The product of the grid's numbers formed in double precision and then
    // made a decimal (the purchase and sales orders' amounts).
    GridDouble,
};

// What a big-unit amount typed into a line changes.
enum class BigAmountCase {
    // The price follows (amount / quantity, 0 without a quantity); nothing
    // else is written.
    PriceOnly,
    // The price follows, or without a quantity the quantity is recovered
    // from the price; quantity, big-unit quantity, price and the stored
    // amount are all written again.
    RestateLine,
};

// The line grid of a sheet as the shared rules see it.
struct LineColumns {
    std::string quantity;                 // small-unit quantity ("order_qnty", "sale_qnty")
    std::string price;                    // small-unit price ("base_price", "real_price")
    std::string bigQuantity = "other2";   // big-unit quantity, a number held as text
    std::string bigAmount = "other3";     // big-unit amount, a number held as text
    std::string amount;                   // stored line amount the cases write; "" for none
    std::string partner;                  // head column of the partner; "" when not checked
    std::string sheetLabel;               // the sheet's name in messages ("销售单")
    LineArithmetic arithmetic = LineArithmetic::Exact;
    BigAmountCase bigAmountCase = BigAmountCase::PriceOnly;
    // The two quantity cases run the framework's stock check (when
    // gvar.stock_check is on) with the new quantity.
    bool stockCheckOnQuantity = false;
};

namespace lines {

// --- values as the line scripts form them ------------------------------------------

host::Value nullDecimal();
// A value as a decimal; null stays null, a value beyond the decimal range
// becomes null.
host::Value toDecimal(const host::Value& v);
// A decimal read from the grid, normalised by the services' pub_f_dec2dec.
host::Value gridDecimal(const host::DataGrid& dw, long row, const std::string& column);
// Product and quotient in the chosen arithmetic (null with a null operand,
// on a division by zero or on overflow).
host::Value product(const host::Value& a, const host::Value& b, LineArithmetic arithmetic);
host::Value quotient(const host::Value& a, const host::Value& b);
bool greaterThanZero(const host::Value& v);
// The text of a value in a display format; null gives null.
host::Value formatted(const host::Value& v, const std::string& format);

// --- the rules -------------------------------------------------------------------------

// Edit guard: false ends the entry (no valid line row, the head's pending
// edit refused, or no head row). headRow receives the head row.
bool editGuard(pub_w_sheetno_input& w, long row, long& headRow);

// Partner check of the head: 0 passed (guest receives the partner code;
// "" when the sheet checks no partner), 2 refused after its message: no
// partner chosen ("请先选择[<sheet>]的客户！"), or a code that no partner
// has (also emptied in the head). The partner's kind is not looked at.
long partnerCheck(pub_w_sheetno_input& w, const LineColumns& cols, long headRow, std::string& guest);

// Disabled-item check: true when a text typed into item_no names an item
// that is not in use (message shown). Unknown codes pass.
bool disabledItem(const std::string& column, const std::string& data);

// Unit factor: the line's num1, 1 when null, 0 or negative.
host::Decimal unitFactor(const host::DataGrid& dw, long row);

// The column case of the typed column (quantity, price, big-unit quantity,
// big-unit amount; any other column does nothing). `data` is the typed
// text; the big-unit texts are written in textFormat.
void columnCase(pub_w_sheetno_input& w, const LineColumns& cols, long row, const std::string& column,
                const std::string& data, const host::Decimal& factor, const std::string& textFormat);

// Toolbar update: save enabled, approve disabled.
void toolbarUpdate(pub_w_sheetno_input& w);

// Empty-line append: a non-empty text on the last line appends a line.
void emptyLineAppend(pub_w_sheetno_input& w, long row, const std::string& data);

// Branch of a line: the head's branch (right blanks removed), the
// operator's when it is empty or the head has no branch column; null
// stays null (answered as "").
std::string branchChoice(pub_w_sheetno_input& w, long headRow);

// Item look-up through the framework: "1" found (the window's is_itemno
// ... is_itemsize and `item` filled), "0" not found, "2" not an item column.
std::string itemLookup(pub_w_sheetno_input& w, const std::string& column, const std::string& data,
                       const std::string& guest, const std::string& branch, ItemInfo& item);

// Empties item_no, item_subno and item_name of the line.
void itemClear(host::DataGrid& dw, long row);

// The found item's code, name, unit, sub code and size into the line.
void itemFill(host::DataGrid& dw, long row, const ItemInfo& item);

// The found item's short name, place of origin and three remarks.
void itemTexts(host::DataGrid& dw, long row, const ItemInfo& item);

// The price of a sales line before any sheet discount: the customer's own
// price, the customer's discount times the wholesale price, the wholesale
// price, the base price: the first above zero; null when none is.
host::Value salePriceChoice(const ItemInfo& item);

// The lines' total as it will be stored: the grid's total (`totalColumn`
// of row 1) less the amounts (`amountColumn`) of the lines without an item,
// which the save drops. Null when the total is null.
host::Value storedLinesTotal(const host::DataGrid& dw, const std::string& totalColumn,
                             const std::string& amountColumn);

}  // namespace lines

}  // namespace framework
