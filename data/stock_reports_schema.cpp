// What the purchase reports over the in/out sheets need beyond the stock
// module's tables: the second price of a sheet line (orgi_price), from
// which the reports take the difference to the price the line is valued at.
#include "data/schema.h"

namespace data {

SchemaStep stockReportsSchemaStep() {
    SchemaStep s;
    s.id = "0010_stock_reports";
    s.owner = "stock";
    s.apply = [](host::Transaction& tx, Backend backend, std::string& error) {
        return addColumnIfMissing(tx, backend, "ic_t_inout_store_detail", {"orgi_price", "decimal(18,4)"}, error);
    };
    return s;
}

}  // namespace data
