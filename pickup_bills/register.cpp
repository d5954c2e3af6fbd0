#include "pickup_bills/register.h"

#include "grids/grids.h"
#include "host/window.h"

namespace pickup_bills {

void registerWindows() {
    grids::registerAll();
}

}  // namespace pickup_bills
