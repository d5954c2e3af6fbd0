// The modules of the program: what each built layer registers, and its
// menu entries. A new business window adds one addMenuEntry line here.
#include "app/menu.h"

#include "framework/register.h"
#include "grids/grids.h"
#ifdef BACKOFFICE_HAVE_ORDERS
#include "orders/co_w_sheet_orderinfo.h"
#endif
#ifdef BACKOFFICE_HAVE_PRICING
#include "pricing/register.h"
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
#ifdef BACKOFFICE_HAVE_PRICING
    pricing::registerWindows();
    addMenuEntry({"价格", "调进货价单", "pm_w_sheet_priceaudit_info", "/PA/P"});
    addMenuEntry({"价格", "调批发价单", "pm_w_sheet_priceaudit_info", "/PA/B"});
    addMenuEntry({"价格", "调零售价单", "pm_w_sheet_priceaudit_info", "/PA/R"});
    addMenuEntry({"价格", "调成本价单", "pm_w_sheet_priceaudit_info", "/PA/C"});
    addMenuEntry({"价格", "调会员价单", "pm_w_sheet_priceaudit_info", "/PA/V"});
    addMenuEntry({"价格", "报价单", "pm_w_sheet_quoteprice_info", "/BJ"});
    addMenuEntry({"价格", "询价单", "pm_w_sheet_quoteprice_info", "/XJ"});
#endif
}

}  // namespace app
