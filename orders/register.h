// Registers the order sheet co_w_sheet_orderinfo (and the grid
// definitions it uses) with the host. Safe to call more than once.
#pragma once

namespace orders {

void registerWindows();

}  // namespace orders
