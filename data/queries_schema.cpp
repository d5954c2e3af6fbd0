// Tables of the business queries: the business codes of the stock flow
// (what a movement was), the stored column layouts of the query grids, and
// the direction flag of a stock movement.
#include "data/schema.h"

namespace data {

SchemaStep queriesSchemaStep() {
    SchemaStep s;
    s.id = "0008_queries";
    s.owner = "queries";
    s.tables = {
        // One row per business code of the stock flow (ic_t_flow.trans_no);
        // trans_flag orders them in lists.
        {"sys_t_trans_code",
         {{"trans_no", "char(2)", true}, {"trans_name", "char(20)"}, {"trans_flag", "varchar(4)"}},
         "trans_no",
         {}},
        // A stored column layout: one row per layout name (a window's title,
        // with a suffix per kind where the window has several) and template
        // name; type_flag '2' marks the layouts of the query grids.
        {"sys_t_sheet_master_info",
         {{"main_name", "varchar(60)", true},
          {"template_name", "varchar(20)", true},
          {"type_flag", "char(1)"}},
         "main_name, template_name",
         {}},
        // The grid objects of a stored layout: a column, its heading object
        // and what the layout sets of them. masterdetail_flag "0" is a column
        // of the window's result grid. Positions and sizes are in the grid's
        // units, kept as text. One column may have several rows.
        {"sys_t_sheet_detail_info",
         {{"main_name", "varchar(60)", true},
          {"template_name", "varchar(20)", true},
          {"column_code", "varchar(40)"},
          {"head_name", "varchar(40)"},
          {"head_code", "varchar(40)"},
          {"print_flag", "char(1)"},
          {"display_flag", "char(1)"},
          {"masterdetail_flag", "char(1)"},
          {"order_no", "integer"},
          {"x", "varchar(10)"},
          {"y", "varchar(10)"},
          {"width", "varchar(10)"},
          {"height", "varchar(10)"},
          {"font", "varchar(40)"},
          {"fontsize", "varchar(10)"},
          {"other_property", "varchar(255)"}},
         "",
         {{"ix_sys_t_sheet_detail_info_name", "main_name, template_name"}}},
    };
    // ic_t_flow gets the direction of a movement: '+' into the branch's
    // stock, anything else (also null) out of it.
    s.apply = [](host::Transaction& tx, Backend backend, std::string& error) {
        return addColumnIfMissing(tx, backend, "ic_t_flow", {"db_no", "char(1)"}, error);
    };
    return s;
}

}  // namespace data
