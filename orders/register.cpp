/*
 * Binds the sheet's class to the name that both order menu entries carry.
 */
#include "orders/register.h"

#include "grids/grids.h"
#include "host/window.h"
#include "orders/co_w_sheet_orderinfo.h"

namespace orders {

void registerWindows() {
    grids::registerAll();
    host::WindowRegistry::add<co_w_sheet_orderinfo>("co_w_sheet_orderinfo");
}

}  // namespace orders
