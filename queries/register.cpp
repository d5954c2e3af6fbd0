/*
 * Ties each query window class to a name string, once the grid definitions that the flow and
 * document queries' constructors select by name are registered.
 */
#include "queries/register.h"

#include "grids/grids.h"
#include "host/window.h"
#include "queries/st_w_flow_query.h"
#include "queries/st_w_parent_query.h"
#include "queries/st_w_parent_query_condition.h"

namespace queries {

void registerWindows() {
    grids::registerAll();
    host::WindowRegistry::add<st_w_flow_query>("st_w_flow_query");
    host::WindowRegistry::add<st_w_parent_query>("st_w_parent_query");
    // The document query's cb_advquery_clicked opens this window by the same string, so change
    // both together.
    host::WindowRegistry::add<st_w_parent_query_condition>("st_w_parent_query_condition");
}

}  // namespace queries
