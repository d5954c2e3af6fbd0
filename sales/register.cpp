/*
 * Enters the sales sheet and its collect-now dialog in the host's window registry by name, after
 * the grid definitions.
 */
#include "sales/register.h"

#include "grids/grids.h"
#include "host/window.h"
#include "sales/sm_w_sheet_paidall_form.h"
#include "sales/sm_w_sheet_saleaudit_info.h"

namespace sales {

void registerWindows() {
    grids::registerAll();
    // The menu entry in sales/module.cpp carries this same string, so change both together.
    host::WindowRegistry::add<sm_w_sheet_saleaudit_info>("sm_w_sheet_saleaudit_info");
    host::WindowRegistry::add<sm_w_sheet_paidall_form>("sm_w_sheet_paidall_form");
}

}  // namespace sales
