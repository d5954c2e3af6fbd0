// The operator grants of the pick-up bill module: one grant string per
// operator and function (QX01 the batch window, QX02 the redemption dialog).
// The step also gives the operator table its type column, which marks the
// role rows ('角色') the grants dialog groups its operators under.
#include "data/schema.h"

#include "host/text.h"

namespace data {

namespace {

// Whether a table of the connected database has a column.
bool columnExists(host::Transaction& tx, Backend backend, const std::string& table, const std::string& column,
                  bool& exists, std::string& error) {
    host::Value n(0LL);
    const char* sql = backend == Backend::PostgreSQL
        ? "SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema()"
          " AND table_name = ? AND column_name = ?"
        : "SELECT count(*) FROM pragma_table_info(?) WHERE name = ?";
    if (tx.selectInto(sql, {host::Value(table), host::Value(column)}, {&n}) != 0) {
        error = "cannot read the columns of " + table + ": " + tx.SQLErrText;
        return false;
    }
    exists = n.lng() > 0;
    return true;
}

// Adds sa_t_operator_i.oper_type unless another step has added it already.
int addOperatorType(host::Transaction& tx, Backend backend, std::string& error) {
    bool exists = false;
    if (!columnExists(tx, backend, "sa_t_operator_i", "oper_type", exists, error)) return -1;
    if (exists) return 0;
    std::string type;
    if (!columnType(backend, "varchar(20)", type, error)) return -1;
    if (tx.execute("ALTER TABLE sa_t_operator_i ADD COLUMN oper_type " + type, {}) < 0) {
        error = "sa_t_operator_i.oper_type: " + tx.SQLErrText;
        return -1;
    }
    return 0;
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
