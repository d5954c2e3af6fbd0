#include "queries/register.h"

#include "grids/grids.h"
#include "host/window.h"
#include "queries/st_w_flow_query.h"

namespace queries {

void registerWindows() {
    grids::registerAll();
    registerFlowQuery();
}

}  // namespace queries
