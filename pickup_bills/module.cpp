// The prepaid pick-up bills as the program takes them in: the batch window
// and its menu entry. Its sheets save through their own windows.
#include "framework/module.h"
#include "pickup_bills/register.h"

namespace pickup_bills {

framework::Module module() {
    return {"pickup_bills", registerWindows, {}, {}};
}

}  // namespace pickup_bills
