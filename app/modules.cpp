// The modules of the program: what each built layer registers, and its
// menu entries. A new business window adds one addMenuEntry line here.
#include "app/menu.h"

#include "framework/register.h"
#include "grids/grids.h"
#ifdef BACKOFFICE_HAVE_ORDERS
#include "orders/co_w_sheet_orderinfo.h"
#endif
#ifdef BACKOFFICE_HAVE_ACCOUNTS
#include "accounts/rp_w_pay_record.h"
#endif

namespace app {

namespace {
std::vector<MenuEntry>& entries() {
    static std::vector<MenuEntry> e;
    return e;
}
}  // namespace

const std::vector<MenuEntry>& menuEntries() { return entries(); }

void addMenuEntry(MenuEntry e) { entries().push_back(std::move(e)); }

void registerModules() {
    static bool done = false;
    if (done) return;
    done = true;
    framework::registerWindows();
    grids::registerAll();
#ifdef BACKOFFICE_HAVE_ORDERS
    orders::registerWindows();
    addMenuEntry({"订单", "采购订单", "co_w_sheet_orderinfo", "/PO"});
    addMenuEntry({"订单", "销售订单", "co_w_sheet_orderinfo", "/SS"});
#endif
#ifdef BACKOFFICE_HAVE_ACCOUNTS
    accounts::registerWindows();
    addMenuEntry({"收付款", "收款单", "rp_w_pay_record", "/CP"});
    addMenuEntry({"收付款", "付款单", "rp_w_pay_record", "/RP"});
#endif
}

}  // namespace app
