/*
 * Keeps the program-wide list of installed modules, registering a module's sheet tables and window
 * classes before appending it.
 */
#include "framework/module.h"

namespace framework {

namespace {
std::vector<Module>& installed() {
    static std::vector<Module> list;
    return list;
}
}  // namespace

void installModules(const std::vector<Module>& modules) {
    for (const Module& m : modules) {
        bool known = false;
        // The list grows inside the outer loop, so a name repeated within one call is skipped too.
        for (const Module& k : installed()) known = known || k.name == m.name;
        if (known) continue;
        for (const SheetTables& t : m.sheetTables) addSheetTables(t.head, t.line);
        if (m.registerWindows) m.registerWindows();
        installed().push_back(m);
    }
}

const std::vector<Module>& installedModules() { return installed(); }

}  // namespace framework
