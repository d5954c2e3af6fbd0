#include "pickup_bills/register.h"

#include "grids/grids.h"
#include "host/window.h"
#include "pickup_bills/vrel_sm_w_sheet_saleaudit_batch.h"

namespace pickup_bills {

void registerWindows() {
    grids::registerAll();
    registerBatchWindow();
}

}  // namespace pickup_bills
