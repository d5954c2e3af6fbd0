// The demo's pick-up bill grants: the system manager 1001 may use every
// command of the batch window and of the redemption dialog. The role 1000
// heads the demo operators (who follow it in code order), so that the
// grants dialog lists them as operators it can grant rights to.
#include "data/demo.h"
#include "data/pickup_grants.h"

namespace data {

int loadPickupGrantsDemo(host::Transaction& tx, std::string& error) {
    for (const char* func : {kGrantBatch, kGrantRedeem})
        if (!demoExec(tx, "INSERT INTO sa_t_oper_grant (oper_id, func_id, grant_string) VALUES ('1001', ?, '111111')",
                      {std::string(func)}, error))
            return -1;
    if (!demoExec(tx,
                  "INSERT INTO sa_t_operator_i (oper_id, oper_name, branch_no, oper_status, oper_type) "
                  "VALUES ('1000', '门店业务', '000', ?, ?)",
                  {std::string(kOperatorActive), std::string(kOperatorRole)}, error))
        return -1;
    return 0;
}

}  // namespace data
