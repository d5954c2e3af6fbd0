/*
 * Enters the pick-up bill windows in the host's registry, so that they can be opened by class
 * name.
 */
#include "pickup_bills/register.h"

#include "grids/grids.h"
#include "host/window.h"
#include "pickup_bills/vrel_sm_w_grant.h"
#include "pickup_bills/vrel_sm_w_salesheet_batch_input.h"
#include "pickup_bills/vrel_sm_w_salesheet_batch_date.h"
#include "pickup_bills/vrel_sm_dw_salesheet_get.h"
#include "pickup_bills/vrel_sm_w_sheet_saleaudit_batch.h"

namespace pickup_bills {

void registerWindows() {
    grids::registerAll();
    host::WindowRegistry::add<vrel_sm_w_salesheet_batch_input>("vrel_sm_w_salesheet_batch_input");
    host::WindowRegistry::add<vrel_sm_w_grant>("vrel_sm_w_grant");
    // askPeriod opens the dialog by exactly this text, so the two must change together.
    host::WindowRegistry::add<vrel_sm_w_salesheet_batch_date>("vrel_sm_w_salesheet_batch_date");
    host::WindowRegistry::add<vrel_sm_dw_salesheet_get>("vrel_sm_dw_salesheet_get");
    // The menu entry in pickup_bills/module.cpp names the batch window by this same text.
    host::WindowRegistry::add<vrel_sm_w_sheet_saleaudit_batch>("vrel_sm_w_sheet_saleaudit_batch");
}

}  // namespace pickup_bills
