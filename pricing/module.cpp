// The price sheets as the program takes them in: one menu entry per price
// kind of the adjustment sheet, and the quotation and the inquiry.
#include "framework/module.h"
#include "pricing/register.h"

namespace pricing {

framework::Module module() {
    return {"pricing",
            registerWindows,
            {{"pm_t_flow_main", "pm_t_price_flow_detial"}, {"pm_t_price_rep_master", "pm_t_price_rep_detail"}},
            {{"价格", "调进货价单", "pm_w_sheet_priceaudit_info", "/PA/P"},
             {"价格", "调批发价单", "pm_w_sheet_priceaudit_info", "/PA/B"},
             {"价格", "调零售价单", "pm_w_sheet_priceaudit_info", "/PA/R"},
             {"价格", "调成本价单", "pm_w_sheet_priceaudit_info", "/PA/C"},
             {"价格", "调会员价单", "pm_w_sheet_priceaudit_info", "/PA/V"},
             {"价格", "报价单", "pm_w_sheet_quoteprice_info", "/BJ"},
             {"价格", "询价单", "pm_w_sheet_quoteprice_info", "/XJ"}}};
}

}  // namespace pricing
