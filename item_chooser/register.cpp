/*
 * Registers the grids and the chooser's window class, so the dialog can be opened by name.
 */
#include "item_chooser/register.h"

#include "grids/grids.h"
#include "host/window.h"
#include "item_chooser/sm_w_item_choose.h"

namespace item_chooser {

void registerWindows() {
    grids::registerAll();
    host::WindowRegistry::add<sm_w_item_choose>("sm_w_item_choose");
}

}  // namespace item_chooser
