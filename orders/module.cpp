// The order windows as the program takes them in.
#include "framework/module.h"
#include "orders/register.h"

namespace orders {

framework::Module module() {
    return {"orders",
            registerWindows,
            {{"co_t_order_main", "co_t_order_child"}},
            {{"订单", "采购订单", "co_w_sheet_orderinfo", "/PO"}, {"订单", "销售订单", "co_w_sheet_orderinfo", "/SS"}}};
}

}  // namespace orders
