// Registers the item chooser (and the grid definitions) with the host.
// Safe to call more than once.
#pragma once

namespace item_chooser {

void registerWindows();

}  // namespace item_chooser
