// Printing the bills of a batch. Until the printed bill layouts are in the
// system, the two print buttons only say so.
#include "framework/global.h"
#include "host/message.h"
#include "host/ui.h"
#include "pickup_bills/vrel_sm_w_sheet_saleaudit_batch.h"

namespace pickup_bills {

long vrel_sm_w_sheet_saleaudit_batch::cb_print_clicked() {
    host::MessageBox(framework::gvar.apptitle, "提货单打印暂不可用！");
    return host::defaultResult();
}

long vrel_sm_w_sheet_saleaudit_batch::cb_singleprint_clicked() {
    host::MessageBox(framework::gvar.apptitle, "提货单打印暂不可用！");
    return host::defaultResult();
}

long vrel_sm_w_sheet_saleaudit_batch::dw_print_retrievestart() { return 2; }

}  // namespace pickup_bills
