// Approval of the sales sheet.
#include "framework/func.h"
#include "host/ui.h"
#include "sales/sm_w_sheet_saleaudit_info.h"

namespace sales {

using framework::gfunc;

long sm_w_sheet_saleaudit_info::ue_approve() {
    pub_w_sheetno_input::ue_approve();
    // A stored sheet without unsaved changes, with lines that can be sold.
    if (!wf_approve_ready()) return host::defaultResult();
    if (!wf_approve_check("branch_no", "item_no", "sale_qnty")) return host::defaultResult();
    if (!gfunc.pub_f_approve(is_sheetno, "sm_t_salesheet")) return host::defaultResult();
    // The approved sheet: read only, stamped, no sales order to take over.
    uo_1.uf_cb_enabled(3, false);
    uo_1.uf_cb_enabled(4, false);
    dw_1.Modify("datawindow.readonly=yes");
    dw_2.Modify("datawindow.readonly=yes");
    dw_1.Modify("cb_voucher_no.visible='0'");
    dw_1.uf_mark(true, "已审核", "2");
    if (dw_1.GetRow() > 0) {
        dw_1.SetItem(dw_1.GetRow(), "approve_flag", host::Value("1"));
        dw_1.ResetUpdate();
    }
    return host::defaultResult();
}

}  // namespace sales
