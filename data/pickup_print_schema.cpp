// The user company's own data printed on every pick-up bill: one row in
// sys_t_customer_i (title line, address, telephone and two foot lines),
// written by the system's set-up, read by the bill layouts.
#include "data/schema.h"

namespace data {

SchemaStep pickupPrintSchemaStep() {
    SchemaStep s;
    s.id = "0014_pickup_print";
    s.owner = "pickup_bills";
    s.tables = {
        {"sys_t_customer_i",
         {{"man", "char(18)"},
          {"address", "char(40)"},
          {"tel", "char(18)"},
          {"email", "char(50)"},
          {"acct_back", "char(50)"}},
         "",
         {}},
    };
    return s;
}

}  // namespace data
