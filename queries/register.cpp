#include "queries/register.h"

#include "grids/grids.h"
#include "host/window.h"

namespace queries {

void registerWindows() {
    grids::registerAll();
}

}  // namespace queries
