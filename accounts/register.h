// Registers the receipt/payment sheet (and the grid definitions) with the
// host. Safe to call more than once.
#pragma once

namespace accounts {

void registerWindows();

}  // namespace accounts
