// The order tables: purchase orders (trans_no 'P') and sales orders ('S')
// share one head table and one line table.
#include "data/schema.h"

namespace data {

SchemaStep ordersSchemaStep() {
    SchemaStep s;
    s.id = "0003_orders";
    s.owner = "orders";
    s.tables = {
        {"co_t_order_main",
         {{"p_sheet_no", "char(14)"},
          {"sheet_no", "char(14)", true},
          {"sup_no", "char(8)"},
          {"order_man", "char(4)"},
          {"oper_id", "char(4)"},
          {"valid_date", "datetime"},
          {"oper_date", "datetime"},
          {"total_amount", "decimal(18,4)"},
          {"paid_amount", "decimal(18,4)"},
          {"trans_no", "char(1)"},
          {"order_status", "char(1)"},
          {"agree_inhand", "char(1)"},
          {"coin_code", "char(3)"},
          {"branch_no", "char(6)"},
          {"sale_way", "char(1)"},
          // the sales-order head takes 100 characters, the purchase head 20
          {"memo", "char(100)"},
          {"approve_flag", "char(1)"},
          {"other1", "char(20)"},
          {"other2", "char(20)"}},
         "sheet_no",
         {{"ix_co_t_order_main_date", "oper_date"}, {"ix_co_t_order_main_sup", "sup_no"}}},
        // flow_id is assigned by the database and is unique by itself, so it
        // alone is the physical key; the logical key (flow_id, sheet_no,
        // item_no) follows from it.
        {"co_t_order_child",
         {{"flow_id", "identity"},
          {"sheet_no", "char(14)", true},
          {"item_no", "char(13)", true},
          {"pack_unit", "char(4)"},
          {"unit_no", "char(4)"},
          {"unit_factor", "decimal(18,2)"},
          {"in_price", "decimal(18,4)"},
          {"order_qnty", "decimal(18,4)"},
          {"sub_amount", "decimal(18,4)"},
          {"real_qty", "decimal(18,4)"},
          {"tax_rate", "decimal(18,4)"},
          {"other1", "char(20)"},
          {"other2", "char(20)"},
          {"other3", "char(20)"},
          {"item_stock", "decimal(18,4)"}},
         "flow_id",
         {{"ix_co_t_order_child_sheet", "sheet_no, item_no"}}},
    };
    return s;
}

}  // namespace data
