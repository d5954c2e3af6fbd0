// What a subsystem brings to the program, declared once in its folder's
// module.cpp; the build finds every folder with a module.cpp, compiles it as
// a library and collects the descriptions (framework::collectedModules()).
//
//   // orders/module.cpp
//   #include "framework/module.h"
//   #include "orders/co_w_sheet_orderinfo.h"
//   namespace orders {
//   framework::Module module() {
//       return {"orders", registerWindows,
//               {{"co_t_order_main", "co_t_order_child"}},
//               {{"订单", "采购订单", "co_w_sheet_orderinfo", "/PO"},
//                {"订单", "销售订单", "co_w_sheet_orderinfo", "/SS"}}};
//   }
//   }  // namespace orders
//
// Grid definitions need no entry: every grids/**/*.grd file is registered
// by grids::registerAll(). Scenario steps of a module live in
// tests/scenario/<module>_steps.cpp (see tests/scenarios/README.md).
#pragma once

#include <string>
#include <vector>

#include "framework/tables.h"

namespace framework {

// One entry of the main frame's menu (and toolbar).
struct MenuEntry {
    std::string group;        // top-level menu ("订单", "销售", ...)
    std::string title;        // menu and toolbar text
    std::string windowClass;  // a registered host window class
    std::string parm;         // open parameter ("/PO"); sheets take "number/type"
    bool toolbar = true;      // also a toolbar button
};

struct Module {
    std::string name;                     // the folder, also the library's name
    void (*registerWindows)() = nullptr;  // registers the module's window classes
    std::vector<SheetTables> sheetTables; // head and line tables its sheets save, approve and delete
    std::vector<MenuEntry> menu;          // its entries in the main frame, in menu order
};

// Every module the build collected, in folder order. Defined by the
// generated library `backoffice_modules`; only what links it may call it.
std::vector<Module> collectedModules();

// Registers each module's window classes and sheet tables and keeps its
// menu entries; a module already installed (by name) is skipped.
void installModules(const std::vector<Module>& modules);
// The modules installed so far, in order.
const std::vector<Module>& installedModules();

}  // namespace framework
