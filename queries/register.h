// Registers the query windows (and the grid definitions) with the host.
// Safe to call more than once.
#pragma once

namespace queries {

void registerWindows();

}  // namespace queries
