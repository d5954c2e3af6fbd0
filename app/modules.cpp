// The modules of the program. A module declares itself in its folder's
// module.cpp (framework/module.h) and is taken in from there; a module of
// the older kind adds an #ifdef block here until it does.
#include "app/menu.h"

#include "framework/register.h"
#include "grids/grids.h"

namespace app {

namespace {
std::vector<MenuEntry>& added() {
    static std::vector<MenuEntry> e;
    return e;
}
}  // namespace

std::vector<MenuEntry> menuEntries() {
    std::vector<MenuEntry> all;
    for (const framework::Module& m : framework::installedModules())
        all.insert(all.end(), m.menu.begin(), m.menu.end());
    all.insert(all.end(), added().begin(), added().end());
    return all;
}

void addMenuEntry(MenuEntry e) { added().push_back(std::move(e)); }

void registerModules() {
    static bool done = false;
    if (done) return;
    done = true;
    framework::registerWindows();
    grids::registerAll();
    framework::installModules(framework::collectedModules());
}

}  // namespace app
