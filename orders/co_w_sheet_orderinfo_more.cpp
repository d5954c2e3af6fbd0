// Choosing items, importing lines and the order-suggestion conversion of the
// order sheet. Placeholders until those parts are written: each does what
// the framework's event does.
#include "orders/co_w_sheet_orderinfo.h"

namespace orders {

long co_w_sheet_orderinfo::ue_other2() { return pub_w_sheetno_input::ue_other2(); }

long co_w_sheet_orderinfo::ue_update_detail() { return pub_w_sheetno_input::ue_update_detail(); }

int co_w_sheet_orderinfo::wf_co_convert() { return 0; }

}  // namespace orders
