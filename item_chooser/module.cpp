// The sales item chooser as the program takes it in: a dialog the sales
// windows open, without a menu entry of its own.
#include "framework/module.h"
#include "item_chooser/register.h"

namespace item_chooser {

framework::Module module() { return {"item_chooser", registerWindows, {}, {}}; }

}  // namespace item_chooser
