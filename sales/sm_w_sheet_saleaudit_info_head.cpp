// The head's entry rules of the sales sheet (itemchanged of dw_1).
#include "host/ui.h"
#include "sales/sm_w_sheet_saleaudit_info.h"

namespace sales {

long sm_w_sheet_saleaudit_info::dw_1_itemchanged(long row, const std::string& column, const std::string& data) {
    // Every head edit can be saved (and must be, before approval).
    pub_w_sheetno_input::dw_1_itemchanged(row, column, data);
    return host::defaultResult();
}

}  // namespace sales
