// The sales sheet tables: one head row per sheet in sm_t_salesheet, its
// lines in sm_t_salesheet_detail, and the open account items that the
// sheets' receipts settle (rp_t_accout_payrec_flow, one item per source
// document, created by the accounting side of the system).
#include "data/schema.h"

namespace data {

SchemaStep salesSchemaStep() {
    SchemaStep s;
    s.id = "0004_sales";
    s.owner = "sales";
    s.tables = {
        {"sm_t_salesheet",
         {{"sheet_no", "char(14)", true},
          {"voucher_no", "char(14)"},
          {"trans_date", "datetime"},
          {"branch_no", "char(6)"},
          {"cust_no", "char(8)"},
          {"pay_way", "char(2)"},
          {"real_amount", "decimal(18,2)"},
          {"total_amount", "decimal(18,2)"},
          {"approve_flag", "char(1)"},
          {"source_flag", "char(1)"},
          {"oper_id", "char(4)"},
          {"sale_man", "char(4)"},
          {"oper_date", "datetime"},
          {"pay_date", "datetime"},
          {"other1", "char(20)"},
          {"other2", "char(20)"},
          {"other3", "char(20)"},
          {"coin_no", "char(3)"},
          {"discount", "decimal(18,4)"},
          {"paid_amount", "decimal(18,2)"}},
         "sheet_no",
         {{"ix_sm_t_salesheet_cust", "cust_no"}, {"ix_sm_t_salesheet_date", "oper_date"},
          {"ix_sm_t_salesheet_voucher", "voucher_no"}}},
        // flow_id alone is the physical key, as in the order lines.
        {"sm_t_salesheet_detail",
         {{"flow_id", "identity"},
          {"sheet_no", "char(14)", true},
          {"item_no", "char(13)", true},
          {"unit_no", "char(4)"},
          {"unit_factor", "decimal(18,2)"},
          {"sale_price", "decimal(18,4)"},
          {"real_price", "decimal(18,4)"},
          {"sale_qnty", "decimal(18,4)"},
          {"sale_money", "decimal(18,4)"},
          {"sale_tax", "decimal(18,4)"},
          {"is_tax", "char(1)"},
          {"other1", "char(20)"},
          {"other2", "char(20)"},
          {"other3", "char(20)"},
          {"other4", "decimal(18,4)"}},
         "flow_id",
         {{"ix_sm_t_salesheet_detail_sheet", "sheet_no, item_no"}}},
        {"rp_t_accout_payrec_flow",
         {{"flow_no", "identity"},
          {"voucher_no", "char(14)"},
          {"pay_type", "integer"},
          {"supcust_no", "char(8)"},
          {"sheet_amount", "decimal(18,4)"},
          {"paid_amount", "decimal(18,4)"},
          {"coin_no", "char(3)"},
          {"discount", "decimal(18,4)"},
          {"tax_amount", "decimal(18,4)"},
          {"pay_way", "char(2)"},
          {"sell_way", "char(1)"},
          {"pay_date", "datetime"},
          {"memo", "char(30)"},
          {"other1", "char(20)"},
          {"other2", "char(20)"},
          {"other3", "char(20)"}},
         "flow_no",
         {{"ix_rp_t_accout_payrec_flow_voucher", "voucher_no"},
          {"ix_rp_t_accout_payrec_flow_supcust", "supcust_no"}}},
    };
    return s;
}

// The shops' counters, which a sales sheet may name in its head (other2
// holds the counter's code). Filled by the tills' system; the demo data set
// has a few.
SchemaStep salesCountersSchemaStep() {
    SchemaStep s;
    s.id = "0015_sales_counters";
    s.owner = "sales";
    s.tables = {
        {"pos_t_counter", {{"counter_no", "char(4)", true}, {"counter_name", "char(20)"}}, "counter_no", {}},
    };
    return s;
}

}  // namespace data
