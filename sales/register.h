// Registers the sales sheet sm_w_sheet_saleaudit_info, its collect-now
// dialog sm_w_sheet_paidall_form (and the grid definitions) with the host.
// Safe to call more than once.
#pragma once

namespace sales {

void registerWindows();

}  // namespace sales
