// The price tables: price adjustment sheets (head pm_t_flow_main, lines
// pm_t_price_flow_detial) and quotation / inquiry sheets (head
// pm_t_price_rep_master, lines pm_t_price_rep_detail). The customers' own
// prices (bi_t_cust_price) are master data and come with the master step.
#include "data/schema.h"

namespace data {

SchemaStep pricingSchemaStep() {
    SchemaStep s;
    s.id = "0005_pricing";
    s.owner = "pricing";
    s.tables = {
        // One head per price adjustment sheet; branch_no is written by cost
        // sheets only ("*" all branches).
        {"pm_t_flow_main",
         {{"sheet_no", "char(14)", true},
          {"price_type", "char(1)"},
          {"oper_date", "datetime"},
          {"oper_id", "char(4)"},
          {"approve_flag", "char(1)"},
          {"memo", "char(20)"},
          {"other1", "char(20)"},
          {"other2", "char(20)"},
          {"branch_no", "char(6)"}},
         "sheet_no",
         {{"ix_pm_t_flow_main_date", "oper_date"}}},
        // Lines: two lines may name one item, so the database-numbered
        // flow_id is the physical key.
        {"pm_t_price_flow_detial",
         {{"flow_id", "identity"},
          {"sheet_no", "char(14)", true},
          {"item_no", "char(13)", true},
          {"start_date", "datetime"},
          {"end_date", "datetime"},
          {"old_price", "decimal(18,4)"},
          {"new_price", "decimal(18,4)"},
          {"discount", "decimal(18,2)"},
          {"buy_qnty", "decimal(18,4)"},
          {"other1", "char(20)"},
          {"other2", "char(20)"},
          {"other3", "char(20)"},
          {"price_type", "char(1)"}},
         "flow_id",
         {{"ix_pm_t_price_flow_detial_sheet", "sheet_no, item_no"}}},
        // Quotations (type_flag '0', a customer in cust_id) and inquiries
        // ('1', a supplier).
        {"pm_t_price_rep_master",
         {{"sheet_no", "char(14)", true},
          {"cust_id", "char(8)"},
          {"price_date", "datetime"},
          {"value_day", "decimal(18,0)"},
          {"oper_id", "char(4)"},
          {"oper_date", "datetime"},
          {"other1", "char(20)"},
          {"other2", "char(20)"},
          {"other3", "char(20)"},
          {"approve_flag", "char(1)"},
          {"type_flag", "char(1)"}},
         "sheet_no",
         {{"ix_pm_t_price_rep_master_cust", "cust_id"}}},
        // One line per item of a sheet.
        {"pm_t_price_rep_detail",
         {{"sheet_no", "char(14)", true},
          {"item_no", "char(13)", true},
          {"item_qnty", "decimal(18,2)"},
          {"rep_price", "decimal(18,2)"},
          {"other1", "char(20)"},
          {"other2", "char(20)"},
          {"other3", "char(20)"}},
         "sheet_no, item_no",
         {}},
    };
    return s;
}

}  // namespace data
