// The stock module's records that the sales reports read: the stock flow
// (one row per stock movement, with the business code of the movement and
// the number of the sheet that caused it) and the heads and lines of the
// in/out sheets, of which a sales return ('D') is one kind.
#include "data/schema.h"

namespace data {

SchemaStep stockFlowSchemaStep() {
    SchemaStep s;
    s.id = "0007_stock_flow";
    s.owner = "stock";
    s.tables = {
        // trans_no: 'I' a sale, 'D' a sales return, 'S' another sale movement.
        {"ic_t_flow",
         {{"flow_id", "identity"},
          {"item_no", "char(13)", true},
          {"branch_no", "char(6)"},
          {"supcust_no", "char(8)"},
          {"trans_no", "char(2)", true},
          {"oper_date", "datetime"},
          {"oper_id", "char(4)"},
          {"voucher_no", "char(14)"},
          {"real_qty", "decimal(18,4)"},
          {"sale_price", "decimal(18,4)"}},
         "flow_id",
         {{"ix_ic_t_flow_date", "oper_date"},
          {"ix_ic_t_flow_item", "item_no"},
          {"ix_ic_t_flow_voucher", "voucher_no"}}},
        // other3 is the salesman of a sales return (an operator code).
        {"ic_t_inout_store_master",
         {{"sheet_no", "char(14)", true},
          {"trans_no", "char(2)"},
          {"branch_no", "char(6)"},
          {"supcust_no", "char(8)"},
          {"approve_flag", "char(1)"},
          {"oper_id", "char(4)"},
          {"oper_date", "datetime"},
          {"other1", "char(20)"},
          {"other2", "char(20)"},
          {"other3", "char(20)"}},
         "sheet_no",
         {{"ix_ic_t_inout_store_master_date", "oper_date"}}},
        {"ic_t_inout_store_detail",
         {{"flow_id", "identity"},
          {"sheet_no", "char(14)", true},
          {"item_no", "char(13)", true},
          {"in_qty", "decimal(18,4)"},
          {"valid_price", "decimal(18,4)"}},
         "flow_id",
         {{"ix_ic_t_inout_store_detail_sheet", "sheet_no, item_no"}}},
    };
    return s;
}

}  // namespace data
