// The business windows the main frame offers: one line per menu entry.
// A module that adds a window adds its entries in modules.cpp; an entry
// whose window class is not registered is not shown.
#pragma once

#include <string>
#include <vector>

namespace app {

struct MenuEntry {
    std::string group;        // top-level menu ("订单", "销售", ...)
    std::string title;        // menu and toolbar text
    std::string windowClass;  // a registered host window class
    std::string parm;         // open parameter ("/PO"); sheets take "number/type"
    bool toolbar = true;      // also a toolbar button
};

// Every entry, in menu order.
const std::vector<MenuEntry>& menuEntries();
void addMenuEntry(MenuEntry e);

// Registers the host's, framework's, grids' and every built module's
// window classes, grid definitions and menu entries (once).
void registerModules();

}  // namespace app
