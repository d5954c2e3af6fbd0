// Registers the pick-up bill windows (and the grid definitions) with the host.
// Safe to call more than once.
#pragma once

namespace pickup_bills {

void registerWindows();

}  // namespace pickup_bills
