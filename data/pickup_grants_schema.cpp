// The operator grants of the pick-up bill module: one grant string per
// operator and function (QX01 the batch window, QX02 the redemption dialog).
// The step also gives the operator table its type column, which marks the
// role rows ('角色') the grants dialog groups its operators under.
#include "data/schema.h"

namespace data {

namespace {

// Adds sa_t_operator_i.oper_type unless another step has added it already.
int addOperatorType(host::Transaction& tx, Backend backend, std::string& error) {
    return addColumnIfMissing(tx, backend, "sa_t_operator_i", {"oper_type", "varchar(20)"}, error);
}

}  // namespace

SchemaStep pickupGrantsSchemaStep() {
    SchemaStep s;
    s.id = "0013_pickup_grants";
    s.owner = "pickup_bills";
    s.tables = {
        // One row per operator and function id; the key keeps it so even
        // when two workstations save the same operator's grants at once.
        {"sa_t_oper_grant",
         {{"oper_id", "char(10)", true},
          {"func_id", "char(10)", true},
          {"grant_string", "varchar(20)"}},
         "oper_id, func_id",
         {}},
    };
    s.apply = addOperatorType;
    return s;
}

}  // namespace data
