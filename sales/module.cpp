// The sales sheet module: its window, its sheet tables and its menu entry.
#include "framework/module.h"
#include "sales/register.h"

namespace sales {

framework::Module module() {
    return {"sales", registerWindows,
            {{"sm_t_salesheet", "sm_t_salesheet_detail"}},
            {{"销售", "销售单", "sm_w_sheet_saleaudit_info", "/SO"}}};
}

}  // namespace sales
