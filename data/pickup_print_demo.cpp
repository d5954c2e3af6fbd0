// The demo company's own data on the printed pick-up bills.
#include "data/demo.h"

namespace data {

int loadPickupPrintDemo(host::Transaction& tx, std::string& error) {
    return demoExec(tx,
                    "INSERT INTO sys_t_customer_i (man, address, tel, email, acct_back) VALUES (?, ?, ?, ?, ?)",
                    {"和信连锁超市提货单", "上海市浦东新区张杨路500号", "021-58881234",
                     "凭本单在有效期内到各门店提货，过期作废，遗失不补。",
                     "开户行：工商银行浦东支行  账号：1001234509876543210"},
                    error)
               ? 0
               : -1;
}

}  // namespace data
