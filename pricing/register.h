// Registers the price sheets (and the grid definitions) with the host.
// Safe to call more than once.
#pragma once

namespace pricing {

void registerWindows();

}  // namespace pricing
