// The item columns of a price line (both price sheets' lines carry the
// same ones): the framework's item look-up of a line cell, and what the
// found item puts into the line (its texts as the item master holds them,
// null where they are null).
#pragma once

#include <string>

#include "framework/item_info.h"
#include "framework/windows.h"
#include "host/datawindow.h"
#include "host/value.h"

namespace pricing {

// The item look-up of a line cell: "1" found (`item` filled), "0" not
// found, "2" not an item column. The price sheets read no customer price
// here.
inline std::string lookUpItem(framework::pub_w_sheetno_input& w, const std::string& column, const std::string& data,
                              framework::ItemInfo& item) {
    return w.wf_item_lookup(column, data, "", "", item);
}

// An item not found: the line's item code, custom code and name emptied.
inline void clearItem(host::DataWindow& dw, long row) {
    dw.SetItem(row, "item_no", host::Value(std::string()));
    dw.SetItem(row, "item_subno", host::Value(std::string()));
    dw.SetItem(row, "item_name", host::Value(std::string()));
}

// The found item's name, unit, code, custom code and size.
inline void fillItem(host::DataWindow& dw, long row, const framework::ItemInfo& item) {
    dw.SetItem(row, "item_name", item.name);
    dw.SetItem(row, "unit_no", item.unit);
    dw.SetItem(row, "item_no", host::Value(item.itemNo));
    dw.SetItem(row, "item_subno", item.subNo);
    dw.SetItem(row, "item_size", item.size);
}

// The found item's short name, place of origin and remarks.
inline void fillItemExtras(host::DataWindow& dw, long row, const framework::ItemInfo& item) {
    dw.SetItem(row, "item_subname", item.subName);
    dw.SetItem(row, "product_area", item.productArea);
    dw.SetItem(row, "item_other1", item.other1);
    dw.SetItem(row, "item_other2", item.other2);
    dw.SetItem(row, "item_other3", item.other3);
}

// Whether the entry found its item under another text than the item's
// code (its second code, blanks around it): the line keeps the code.
inline bool foundUnderOtherText(const framework::ItemInfo& item, const std::string& column, const std::string& data) {
    return (column == "item_no" && data != item.itemNo) ||
           (column == "item_subno" && data != framework::itemText(item.subNo));
}

}  // namespace pricing
