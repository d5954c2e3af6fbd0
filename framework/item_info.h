// The item that the framework's item look-up finds for a line: one
// structure in place of the look-up's many output arguments.
#pragma once

#include <string>

#include "host/value.h"

namespace framework {

// The found item, as the item look-up answers it. Its texts keep what the
// item master holds: without trailing blanks, and null where it is null,
// so that a line filled from it stores null as well.
struct ItemInfo {
    std::string itemNo;                                          // the item's code
    host::Value subNo, name, unit, size;                         // texts
    host::Value custNewPrice = host::Value(host::Decimal(0));    // the customer's own wholesale price
    host::Value custDiscount = host::Value(host::Decimal(0));    // the customer's discount on the wholesale price
    host::Value wholesalePrice = host::Value(host::Decimal(0));  // the item's wholesale price
    host::Value basePrice = host::Value(host::Decimal(0));       // the item's base (purchase) price
    host::Value salePrice = host::Value(host::Decimal(0));       // the item's retail price
    host::Value subName, productArea, other1, other2, other3;    // texts
    host::Value num1 = host::Value(host::Decimal(0));            // small units per big unit
    host::Value num2 = host::Value(host::Decimal(0));
    host::Value vipPrice = host::Value(host::Decimal(0));
    host::Value displayFlag;                                     // a text
};

// A text of the item as a plain string ("" for null).
inline std::string itemText(const host::Value& v) { return v.isNull() ? std::string() : v.str(); }

}  // namespace framework
