// The documents the document query lists besides the in/out and sales
// sheets: stock-take sheets (head and lines), the point-of-sale sales flow
// and its cashiers. They are written by the stock and point-of-sale sides
// of the system; here they are only read. The step also gives the in/out
// sheets the columns the query's grid reads (the direction of the movement,
// the sheet amount).
#include "data/schema.h"

namespace data {

namespace {

int addDocumentQueryColumns(host::Transaction& tx, Backend backend, std::string& error) {
    const struct {
        const char* table;
        ColumnDef column;
    } added[] = {
        // '+' counts the sheet's lines positive in totals, any other value negative.
        {"ic_t_inout_store_master", {"db_no", "char(1)"}},
        {"ic_t_inout_store_master", {"sub_amount", "decimal(18,4)"}},
    };
    for (const auto& a : added)
        if (addColumnIfMissing(tx, backend, a.table, a.column, error) != 0) return -1;
    return 0;
}

}  // namespace

SchemaStep documentQuerySchemaStep() {
    SchemaStep s;
    s.id = "0009_document_query";
    s.owner = "queries";
    s.tables = {
        {"ic_t_check_master",
         {{"sheet_no", "char(14)", true},
          {"branch_no", "char(6)"},
          {"approve_flag", "char(1)"},
          {"oper_id", "char(4)"},
          {"oper_date", "datetime"},
          {"meno", "varchar(100)"}},
         "sheet_no",
         {{"ix_ic_t_check_master_date", "oper_date"}}},
        // stock_qty as the system held it, real_qty as counted, balance_qty
        // the gain (positive) or loss.
        {"ic_t_check_detail",
         {{"flow_id", "identity"},
          {"sheet_no", "char(14)", true},
          {"item_no", "char(13)", true},
          {"stock_qty", "decimal(18,4)"},
          {"real_qty", "decimal(18,4)"},
          {"balance_qty", "decimal(18,4)"},
          {"in_price", "decimal(18,4)"},
          {"sale_price", "decimal(18,4)"}},
         "flow_id",
         {{"ix_ic_t_check_detail_sheet", "sheet_no, item_no"}}},
        // One line sold at a till: sell_way 'A' sale, 'B' return, 'C' gift,
        // 'D' change given; oper_id is the cashier.
        {"pos_t_saleflow",
         {{"flow_id", "identity"},
          {"flow_no", "char(14)", true},
          {"sell_way", "char(1)"},
          {"branch_no", "char(6)"},
          {"oper_id", "char(4)"},
          {"oper_date", "datetime"},
          {"item_no", "char(13)", true},
          {"sale_qnty", "decimal(18,4)"},
          {"source_price", "decimal(18,4)"},
          {"sale_price", "decimal(18,4)"},
          {"sale_money", "decimal(18,4)"}},
         "flow_id",
         {{"ix_pos_t_saleflow_no", "flow_no"}, {"ix_pos_t_saleflow_date", "oper_date"}}},
        {"pos_t_cashier",
         {{"cashier_id", "char(4)", true}, {"cashier_name", "char(20)"}},
         "cashier_id",
         {}},
    };
    s.apply = addDocumentQueryColumns;
    return s;
}

}  // namespace data
