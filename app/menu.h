// The business windows the main frame offers: the menu entries of the
// installed modules (framework/module.h), then those added here. An entry
// whose window class is not registered is not shown.
#pragma once

#include <string>
#include <vector>

#include "framework/module.h"

namespace app {

using MenuEntry = framework::MenuEntry;

// Every entry, in menu order.
std::vector<MenuEntry> menuEntries();
// An entry of a module that does not yet declare itself in a module.cpp.
void addMenuEntry(MenuEntry e);

// Registers the framework's windows, every grid definition and every
// module the build collected (windows, sheet tables, menu entries), once.
void registerModules();

}  // namespace app
