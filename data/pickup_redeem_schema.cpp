// The redemption records of the pick-up bills: one row of
// sm_t_salesheet_get per bill handed in, the rows of one sheet_no forming a
// redemption sheet. flow_id, assigned by the database, is the physical key
// and finds a sheet's first row; a bill number is stored at most once, so
// that two workstations cannot both take in the same bill.
#include "data/schema.h"

namespace data {

SchemaStep pickupRedeemSchemaStep() {
    SchemaStep s;
    s.id = "0012_pickup_redeem";
    s.owner = "pickup_bills";
    s.tables = {
        {"sm_t_salesheet_get",
         {{"flow_id", "identity"},
          {"sheet_no", "char(20)", true},
          {"branch_no", "char(8)"},
          {"bill_no", "char(20)", true},
          {"cust_no", "char(8)"},
          {"bill_amt", "decimal(18,2)"},
          {"approve_flag", "char(1)"},
          {"oper_id", "char(8)"},
          {"oper_date", "datetime"},
          {"approve_id", "char(8)"},
          {"approve_date", "datetime"}},
         "flow_id",
         {{"ux_sm_t_salesheet_get_bill", "bill_no", true},
          {"ix_sm_t_salesheet_get_sheet", "sheet_no"},
          {"ix_sm_t_salesheet_get_date", "oper_date"}}},
    };
    return s;
}

}  // namespace data
