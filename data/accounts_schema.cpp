// The receipt records: one row per receipt or payment number, settled
// document and sell way. The open account items they settle
// (rp_t_accout_payrec_flow) are defined with the sales sheet tables.
#include "data/schema.h"

namespace data {

SchemaStep accountsSchemaStep() {
    SchemaStep s;
    s.id = "0006_accounts";
    s.owner = "accounts";
    s.tables = {
        {"rp_t_recpay_record_info",
         {{"sheet_no", "char(14)", true},
          {"settle_no", "char(14)", true},
          {"sell_way", "char(1)", true},
          {"supcust_no", "char(8)"},
          {"settle_date", "datetime"},
          {"sheet_amount", "decimal(18,2)"},
          {"coin_no", "char(3)"},
          {"discount", "decimal(18,4)"},
          {"total_amount", "decimal(18,4)"},
          {"pay_way", "char(2)"},
          {"approve_flag", "char(1)"},
          {"oper_id", "char(4)"},
          {"oper_date", "datetime"},
          {"flag_post", "char(1)"},
          {"other1", "char(20)"},
          {"other2", "char(20)"},
          {"other3", "char(20)"}},
         "sheet_no, settle_no, sell_way",
         {{"ix_rp_t_recpay_record_info_settle", "settle_no"},
          {"ix_rp_t_recpay_record_info_supcust", "supcust_no"}}},
    };
    return s;
}

}  // namespace data
