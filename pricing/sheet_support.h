// What the two price sheets' scripts share (not part of the library's
// interface): texts of cells, today's date, the item columns of a line and
// the approved sheet's display.
#pragma once

#include <compare>
#include <string>
#include <vector>

#include "framework/global.h"
#include "framework/windows.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/griddef.h"
#include "host/text.h"
#include "host/transaction.h"
#include "host/ui.h"
#include "host/value.h"

namespace pricing::support {

// The text of a value without its blanks; "" for null.
inline std::string cellText(const host::Value& v) {
    return v.isNull() ? std::string() : host::text::trimSpace(v.str());
}

// A value as a decimal; null stays a null decimal.
inline host::Value asDecimal(const host::Value& v) {
    return v.isNull() ? host::Value::null(host::VType::Decimal) : host::Value(v.dec());
}

// Today at 00:00:00.
inline host::DateTime startOfToday() { return host::DateTime{host::clockNow().date, host::Time{}}; }

// The outputs of the item look-up that are local to one entry.
struct ItemExtras {
    host::Value purchasePrice, salePrice, vipPrice;
    std::string subName, area, other1, other2, other3, displayFlag;
};

// The 17-argument item look-up of a line cell into the sheet's shared
// outputs and `x`: "1" found, "0" not found, "2" not an item column.
inline std::string lookUpItem(framework::pub_w_sheetno_input& w, const std::string& column, const std::string& data,
                              ItemExtras& x) {
    return w.wf_item_info(column, data, w.is_itemno, w.is_subitemno, w.is_itemname, w.is_itemunit, w.is_itemsize,
                          w.id_itemprice, x.purchasePrice, x.salePrice, x.subName, x.area, x.other1, x.other2,
                          x.other3, x.vipPrice, x.displayFlag);
}

// An item not found: the line's item code, custom code and name emptied.
inline void clearItem(host::DataWindow& dw, long row) {
    dw.SetItem(row, "item_no", host::Value(std::string()));
    dw.SetItem(row, "item_subno", host::Value(std::string()));
    dw.SetItem(row, "item_name", host::Value(std::string()));
}

// The found item's name, unit, code, custom code and size.
inline void fillItem(framework::pub_w_sheetno_input& w, long row) {
    w.dw_2.SetItem(row, "item_name", host::Value(w.is_itemname));
    w.dw_2.SetItem(row, "unit_no", host::Value(w.is_itemunit));
    w.dw_2.SetItem(row, "item_no", host::Value(w.is_itemno));
    w.dw_2.SetItem(row, "item_subno", host::Value(w.is_subitemno));
    w.dw_2.SetItem(row, "item_size", host::Value(w.is_itemsize));
}

// The found item's short name, place of origin and remarks.
inline void fillItemExtras(host::DataWindow& dw, long row, const ItemExtras& x) {
    dw.SetItem(row, "item_subname", host::Value(x.subName));
    dw.SetItem(row, "product_area", host::Value(x.area));
    dw.SetItem(row, "item_other1", host::Value(x.other1));
    dw.SetItem(row, "item_other2", host::Value(x.other2));
    dw.SetItem(row, "item_other3", host::Value(x.other3));
}

// Whether the entry found its item under another text than the item's
// code (its second code, blanks around it): the line keeps the code.
inline bool foundUnderOtherText(const framework::pub_w_sheetno_input& w, const std::string& column,
                                const std::string& data) {
    return (column == "item_no" && data != w.is_itemno) || (column == "item_subno" && data != w.is_subitemno);
}

// The approved sheet: approve and choose buttons off, both grids read-only,
// the head stamped.
inline void showApproved(framework::pub_w_sheetno_input& w) {
    w.uo_1.uf_cb_enabled(3, false);
    w.uo_1.cb_select.SetEnabled(false);
    w.dw_1.Modify("datawindow.readonly=yes");
    w.dw_2.Modify("datawindow.readonly=yes");
    w.dw_1.uf_mark(true, "已审核", "2");
}

// Two values of a column alike as stored: texts without trailing blanks,
// decimals at the column's scale, nulls only alike to nulls.
inline bool sameStored(const host::ColumnDef& c, const host::Value& a, const host::Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (c.type == host::VType::String) return host::text::trimSpaceRight(a.str()) == host::text::trimSpaceRight(b.str());
    if (c.type == host::VType::Decimal && c.scale >= 0) return a.dec().round(c.scale) == b.dec().round(c.scale);
    const auto order = compare(a, b);
    return order && *order == std::strong_ordering::equal;
}

// Whether the stored rows of a saved grid are still the ones it shows: the
// sheet retrieved again must hold exactly the rows the grid has written
// (every row but the new, never written ones), alike in every written
// column. 1 alike, 0 changed at another workstation since, -1 the read
// failed.
inline int storedAsShown(host::DataWindow& dw, host::Transaction& tx, const host::Value& sheetNo) {
    const host::GridDef* def = dw.definition();
    if (!def) return 1;
    host::DataStore stored;
    if (stored.SetDataObject(dw.DataObject()) != 1) return -1;
    // The store only compares values: its drop-down lists are not read (a
    // list with a row counts as filled).
    for (const host::ColumnDef& c : def->columns) {
        host::DataGrid* list = nullptr;
        if (c.edit.style == "dddw" && stored.GetChild(c.name, list) == 1 && list) list->InsertRow(0);
    }
    stored.SetTransObject(tx);
    stored.on("dberror", [](const host::Values&) { return host::Value(1L); });  // the caller tells
    const long count = stored.Retrieve(sheetNo);
    if (count < 0) return -1;
    std::vector<long> shown;
    for (long r = 1; r <= dw.RowCount(); ++r)
        if (dw.GetItemStatus(r, 0, host::Buffer::Primary) != host::ItemStatus::New) shown.push_back(r);
    if (static_cast<long>(shown.size()) != count) return 0;
    std::vector<bool> matched(static_cast<std::size_t>(count) + 1, false);
    for (long r : shown) {
        long found = 0;
        for (long s = 1; s <= count && !found; ++s) {
            if (matched[static_cast<std::size_t>(s)]) continue;
            bool alike = true;
            for (const host::ColumnDef& c : def->columns)
                if ((c.key || c.updatable) && !sameStored(c, dw.GetItem(r, c.name), stored.GetItem(s, c.name))) {
                    alike = false;
                    break;
                }
            if (alike) found = s;
        }
        if (!found) return 0;
        matched[static_cast<std::size_t>(found)] = true;
    }
    return 1;
}

// Whether the sheet being approved is still the one stored: head and lines
// as the screen shows them. Another workstation's change since the sheet
// was loaded is told here (answer 0); -1 the read failed (untold).
inline int approvingAsStored(framework::pub_w_sheetno_input& w, host::Transaction& tx) {
    const host::Value no(host::text::trimSpace(w.is_sheetno));
    int state = storedAsShown(w.dw_1, tx, no);
    if (state == 1) state = storedAsShown(w.dw_2, tx, no);
    if (state == 0)
        host::MessageBox(framework::gvar.apptitle,
                         "单据已在其他工作站修改，本次审核没有完成。请关闭单据后重新打开！", host::Icon::StopSign,
                         host::Buttons::OK, 1);
    return state;
}

}  // namespace pricing::support
