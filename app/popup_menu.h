// Host popup menus on screen: the entries the operator can see (submenus
// as Qt submenus, "-" as a separator) at the mouse pointer, and the chosen
// entry handed back to the host, which runs its clicked.
#pragma once

class QWidget;

namespace host {
class Menu;
}

namespace app {

// Shows the menu's entries at the pointer and waits for the choice;
// nullptr when the operator dismissed it.
host::Menu* execPopupMenu(host::Menu& menu, QWidget* parent);

}  // namespace app
