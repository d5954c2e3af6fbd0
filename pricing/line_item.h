// The item columns of a price line (both price sheets' lines carry the
// same ones): the framework's item look-up of a line cell, and what the
// found item puts into the line.
#pragma once

#include <string>

#include "framework/windows.h"
#include "host/datawindow.h"
#include "host/value.h"

namespace pricing {

// The outputs of the item look-up that are local to one entry.
struct ItemExtras {
    host::Value purchasePrice, salePrice, vipPrice;
    std::string subName, area, other1, other2, other3, displayFlag;
};

// The item look-up of a line cell into the sheet's shared outputs and `x`:
// "1" found, "0" not found, "2" not an item column.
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

}  // namespace pricing
