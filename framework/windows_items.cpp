/*
 * Turns a code typed in an item column into the item's texts and prices. lookUpItem settles which
 * columns and codes count, findItem runs the queries, and the result travels in an ItemRow that
 * the public forms unpack. wf_item_lookup fills an ItemInfo and adds the customer's own price; the
 * longer wf_item_info wraps it and turns the texts into plain strings, while the shorter one goes
 * to lookUpItem itself. The outcome is "1", "0" or "2", and the caller's outputs are written on
 * "1" alone.
 */
#include "framework/windows.h"

#include <algorithm>

#include "data/master_reads.h"
#include "data/sheet_reads.h"
#include "data/system_reads.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/line_rules.h"
#include "framework/tables.h"
#include "framework/windows_internal.h"
#include "host/format.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework {

using namespace windows_internal;

// --- item look-up ------------------------------------------------------------------------------------

namespace {

// The price names here differ from those the callers get: basePrice goes out as the wholesale
// price, and price as the base or purchase price.
struct ItemRow {
    std::string itemNo;
    host::Value subNo, name, unit, size, subName, area, other1, other2, other3, displayFlag;
    host::Value price, basePrice, salePrice, vipPrice, num1, num2;
};

// Finds an item by its code, then by its own second code. 1 found, 0 not, -1 error.
int findItem(host::Transaction& tx, const std::string& column, const std::string& text, ItemRow& out) {
    // A typed code may be either of the item's two codes, so both are tried, starting with the
    // kind the column holds. For "item_subno" the swap gives {true, false}: second code first,
    // then item code. The name is compared as it stands, so it must arrive in lower case, as
    // lookUpItem passes it.
    bool order[2] = {false, true};  // by the item code, then by the second code
    if (column == "item_subno") std::swap(order[0], order[1]);
    for (bool bySubCode : order) {
        auto rs = data::queryItemsByCode(tx, host::Value(text), bySubCode);
        // A failed query ends the search at once instead of passing for no match and going on to
        // the other code.
        if (!rs) return -1;
        int n = 0;
        ItemRow r;
        while (rs->next() == 1) {
            // A code must fit exactly one item. A second row leaves n at 2, so the match is
            // dropped and the search goes on: two items sharing a second code are not found by it.
            if (++n > 1) break;
            // Texts without trailing blanks, null kept.
            auto s = [&](int i) { return gfunc.pub_f_str2str(rs->get(i)); };
            r.itemNo = itemText(s(0));
            r.subNo = s(1);
            r.name = s(2);
            r.unit = s(3);
            r.size = s(4);
            r.price = rs->get(5);
            r.basePrice = rs->get(6);
            r.salePrice = rs->get(7);
            r.vipPrice = rs->get(8);
            r.subName = s(9);
            r.area = s(10);
            r.other1 = s(11);
            r.other2 = s(12);
            r.other3 = s(13);
            r.num1 = rs->get(14);
            r.num2 = rs->get(15);
            r.displayFlag = s(16);
        }
        if (n == 1) {
            // The caller's row is written here alone, so a miss or an ambiguous code leaves it as
            // it was.
            out = r;
            return 1;
        }
    }
    return 0;
}

host::Value asDecimal(const host::Value& v) {
    // Null stays null, typed as a decimal, so an item without a price can still be told from one
    // priced 0.
    return v.isNull() ? host::Value::null(host::VType::Decimal) : host::Value(v.dec());
}

// The look-up both forms of wf_item_info share: "2" for a column that is
// not an item column, "0" not found (or no database), "1" found into `r`.
std::string lookUpItem(bool refused, const std::string& column, const std::string& text, ItemRow& r) {
    std::string col = lowerAscii(trimSpace(column));
    // Judged before the refusal and the database, so a column such as "qty" gives "2" even in a
    // refused window.
    if (col != "item_no" && col != "item_subno") return "2";
    if (refused || !hasSqlca()) return "0";
    std::string code = trimSpace(text);
    if (code.empty()) return "0";
    // An error (-1) comes out as "0", just like no match.
    return findItem(sqlca(), col, code, r) == 1 ? "1" : "0";
}

// The outputs of the 17-argument form, as texts.
void copyItem(const ItemRow& r, std::string& itemNo, std::string& subNo, std::string& itemName,
              std::string& unit, std::string& size, std::string& subName, std::string& productArea,
              std::string& other1, std::string& other2, std::string& other3, host::Value& vipPrice,
              std::string& displayFlag) {
    itemNo = r.itemNo;
    subNo = itemText(r.subNo);
    itemName = itemText(r.name);
    unit = itemText(r.unit);
    size = itemText(r.size);
    subName = itemText(r.subName);
    productArea = itemText(r.area);
    other1 = itemText(r.other1);
    other2 = itemText(r.other2);
    other3 = itemText(r.other3);
    // The one price copied here; the other three are left to the caller, which has its own names
    // for them.
    vipPrice = asDecimal(r.vipPrice);
    displayFlag = itemText(r.displayFlag);
}

}  // namespace

std::string pub_w_sheetno_input::wf_item_lookup(const std::string& column, const std::string& text,
                                                const std::string& customer, const std::string& branch,
                                                ItemInfo& item) {
    (void)branch;
    ItemRow r;
    std::string found = lookUpItem(ib_refused, column, text, r);
    if (found != "1") return found;
    item.itemNo = r.itemNo;
    item.subNo = r.subNo;
    item.name = r.name;
    item.unit = r.unit;
    item.size = r.size;
    item.subName = r.subName;
    item.productArea = r.area;
    item.other1 = r.other1;
    item.other2 = r.other2;
    item.other3 = r.other3;
    item.vipPrice = asDecimal(r.vipPrice);
    item.displayFlag = r.displayFlag;
    // The names cross over here: a row with price 8 and basePrice 10 gives the caller basePrice 8
    // and wholesalePrice 10.
    item.wholesalePrice = asDecimal(r.basePrice);
    item.basePrice = asDecimal(r.price);
    item.salePrice = asDecimal(r.salePrice);
    item.num1 = asDecimal(r.num1);
    item.num2 = asDecimal(r.num2);
    // The window keeps the wholesale price of the item found last. A failed look-up has returned
    // before this line, so the former value stays.
    id_itemprice = item.wholesalePrice;
    // The customer's own price of the item; none gives 0 and 0.
    item.custNewPrice = host::Value(host::Decimal(0));
    item.custDiscount = host::Value(host::Decimal(0));
    if (!trimSpace(customer).empty()) {
        host::Value np, disc;
        // Asked with the code found, not the text typed, so an item entered by its second code
        // gets its customer price too. A result other than 0 leaves both values at 0, and a null
        // in either becomes 0 as well.
        if (data::readCustomerItemPrice(sqlca(), host::Value(trimSpace(customer)), host::Value(r.itemNo), np, disc) == 0) {
            item.custNewPrice = np.isNull() ? host::Value(host::Decimal(0)) : host::Value(np.dec());
            item.custDiscount = disc.isNull() ? host::Value(host::Decimal(0)) : host::Value(disc.dec());
        }
    }
    return "1";
}

std::string pub_w_sheetno_input::wf_item_info(const std::string& column, const std::string& text, std::string& itemNo,
                                              std::string& subNo, std::string& itemName, std::string& unit,
                                              std::string& size, host::Value& custNewPrice,
                                              host::Value& custDiscount, host::Value& wholesalePrice,
                                              host::Value& basePrice, std::string& subName, std::string& productArea,
                                              std::string& other1, std::string& other2, std::string& other3,
                                              const std::string& customer, const std::string& branch,
                                              host::Value& num1, host::Value& num2, host::Value& vipPrice,
                                              std::string& displayFlag) {
    ItemInfo item;
    // Going through wf_item_lookup means that this form sets id_itemprice too.
    std::string found = wf_item_lookup(column, text, customer, branch, item);
    if (found != "1") return found;
    itemNo = item.itemNo;
    subNo = itemText(item.subNo);
    itemName = itemText(item.name);
    unit = itemText(item.unit);
    size = itemText(item.size);
    custNewPrice = item.custNewPrice;
    custDiscount = item.custDiscount;
    wholesalePrice = item.wholesalePrice;
    basePrice = item.basePrice;
    subName = itemText(item.subName);
    productArea = itemText(item.productArea);
    other1 = itemText(item.other1);
    other2 = itemText(item.other2);
    other3 = itemText(item.other3);
    num1 = item.num1;
    num2 = item.num2;
    vipPrice = item.vipPrice;
    displayFlag = itemText(item.displayFlag);
    return "1";
}

std::string pub_w_sheetno_input::wf_item_info(const std::string& column, const std::string& text, std::string& itemNo,
                                              std::string& subNo, std::string& itemName, std::string& unit,
                                              std::string& size, host::Value& wholesalePrice,
                                              host::Value& purchasePrice, host::Value& salePrice,
                                              std::string& subName, std::string& productArea, std::string& other1,
                                              std::string& other2, std::string& other3, host::Value& vipPrice,
                                              std::string& displayFlag) {
    // This form bypasses wf_item_lookup: it reads no customer price and leaves id_itemprice alone.
    ItemRow r;
    std::string found = lookUpItem(ib_refused, column, text, r);
    if (found != "1") return found;
    copyItem(r, itemNo, subNo, itemName, unit, size, subName, productArea, other1, other2, other3, vipPrice,
             displayFlag);
    // The same crossing of names as in wf_item_lookup; here the row's price goes out as the
    // purchase price.
    wholesalePrice = asDecimal(r.basePrice);
    purchasePrice = asDecimal(r.price);
    salePrice = asDecimal(r.salePrice);
    return "1";
}

}  // namespace framework
