// The business queries as the program takes them in: the query windows and
// their menu entries. They only read the database, so they save no sheet.
#include "framework/module.h"
#include "queries/register.h"

namespace queries {

framework::Module module() {
    return {"queries",
            registerWindows,
            {},
            {{"查询", "综合业务查询", "st_w_flow_query", ""}, {"查询", "综合单据查询", "st_w_parent_query", ""}}};
}

}  // namespace queries
