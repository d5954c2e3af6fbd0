// The batch sheets of prepaid pick-up bills: one row per batch sold to one
// customer, with up to six face values (item, price, number of bills), the
// total and its cash and cheque parts, the validity of the bills and the
// batch state ('0' entered, '1' approved, '2' printed, '3' voided). The
// bills themselves are rows of the sales-sheet tables (sm_t_salesheet with
// voucher_no = the batch number, one line each in sm_t_salesheet_detail),
// which already carry every column the bills use.
#include "data/schema.h"

namespace data {

SchemaStep pickupBatchSchemaStep() {
    SchemaStep s;
    s.id = "0011_pickup_batch";
    s.owner = "pickup_bills";
    TableDef batch{"sm_t_salesheet_batch",
                   {{"sheet_no", "char(14)", true},
                    {"customer_no", "char(8)"},
                    {"branch_no", "char(8)"},
                    {"sheet_amt", "decimal(18,2)"},
                    {"cash_amt", "decimal(18,2)"},
                    {"cheque_amt", "decimal(18,2)"},
                    {"cheque_num", "integer"},
                    {"valid_from", "datetime"},
                    {"valid_to", "datetime"}},
                   "sheet_no",
                   {{"ix_sm_t_salesheet_batch_date", "oper_date"}}};
    for (int n = 1; n <= 6; ++n) {
        const std::string p = std::to_string(n);
        batch.columns.push_back({"item_par" + p, "char(13)"});
        batch.columns.push_back({"par" + p + "_price", "decimal(18,2)"});
        batch.columns.push_back({"par" + p + "_num", "integer"});
    }
    batch.columns.insert(batch.columns.end(), {{"oper_id", "char(8)"},
                                               {"oper_date", "datetime"},
                                               {"approve_flag", "char(1)"},
                                               {"machine_no", "char(30)"},
                                               {"cheque_nos", "char(255)"},
                                               {"approve_id", "char(8)"},
                                               {"approve_date", "datetime"}});
    s.tables = {batch};
    return s;
}

}  // namespace data
