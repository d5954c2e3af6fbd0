// The prepaid pick-up bills as the program takes them in: the batch window
// and its menu entry. Its sheets save through their own windows.
#include "framework/module.h"
#include "pickup_bills/register.h"

namespace pickup_bills {

framework::Module module() {
    return {"pickup_bills", registerWindows, {}, {{"提货单", "批量制单", "vrel_sm_w_sheet_saleaudit_batch", ""}}};
}

}  // namespace pickup_bills
