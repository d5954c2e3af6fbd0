// The item that the framework's item look-up finds for a line: one
// structure in place of the look-up's many output arguments.
#pragma once

#include <string>

#include "host/value.h"

namespace framework {

// The found item, as the item look-up answers it.
struct ItemInfo {
    std::string itemNo, subNo, name, unit, size;
    host::Value custNewPrice = host::Value(host::Decimal(0));    // the customer's own wholesale price
    host::Value custDiscount = host::Value(host::Decimal(0));    // the customer's discount on the wholesale price
    host::Value wholesalePrice = host::Value(host::Decimal(0));  // the item's wholesale price
    host::Value basePrice = host::Value(host::Decimal(0));       // the item's base (purchase) price
    std::string subName, productArea, other1, other2, other3;
    host::Value num1 = host::Value(host::Decimal(0));            // small units per big unit
    host::Value num2 = host::Value(host::Decimal(0));
    host::Value vipPrice = host::Value(host::Decimal(0));
    std::string displayFlag;
};

}  // namespace framework
