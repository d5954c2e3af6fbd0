// The head's buttons of the sales sheet: the customer chooser
// (cb_sup_cust) and the taking over of a sales order (cb_voucher_no).
#include "framework/global.h"
#include "framework/text.h"
#include "host/ui.h"
#include "sales/sm_w_sheet_saleaudit_info.h"

namespace sales {

long sm_w_sheet_saleaudit_info::dw_1_buttonclicked(long row, long actionReturnCode, const std::string& object) {
    pub_w_sheetno_input::dw_1_buttonclicked(row, actionReturnCode, object);
    if (row < 1) return host::defaultResult();
    if (framework::text::lower(object) == "cb_sup_cust") {
        // An approved sheet keeps its customer.
        if (wf_line_refused_approved()) return host::defaultResult();
        wf_set_supcust("通用选择客户信息", "C", "supcust_no", dw_1, "customer_no", row);
    }
    return host::defaultResult();
}

}  // namespace sales
