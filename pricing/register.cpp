/*
 * Registers the grid definitions first, then the two price sheet windows under the class names by
 * which the host looks them up.
 */
#include "pricing/register.h"

#include "grids/grids.h"
#include "host/window.h"
#include "pricing/pm_w_sheet_priceaudit_info.h"
#include "pricing/pm_w_sheet_quoteprice_info.h"

namespace pricing {

void registerWindows() {
    grids::registerAll();
    host::WindowRegistry::add<pm_w_sheet_priceaudit_info>("pm_w_sheet_priceaudit_info");
    host::WindowRegistry::add<pm_w_sheet_quoteprice_info>("pm_w_sheet_quoteprice_info");
}

}  // namespace pricing
