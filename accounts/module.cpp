// The receipt/payment sheet as the program takes it in.
#include "accounts/register.h"
#include "framework/module.h"

namespace accounts {

framework::Module module() {
    return {"accounts",
            registerWindows,
            {{"rp_t_recpay_record_info", "rp_t_recpay_record_info"}},
            {{"收付款", "收款单", "rp_w_pay_record", "/CP"}, {"收付款", "付款单", "rp_w_pay_record", "/RP"}}};
}

}  // namespace accounts
