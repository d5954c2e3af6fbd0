// System tables: operators and their window rights, system variables,
// sheet-number counters and the sheet-type-to-window table.
#include "data/schema.h"

namespace data {

namespace {

// Sheet types with the window that shows their documents. Installation
// data; a type without a window (opening balances, sheets of other modules)
// has a null window class.
struct SheetType {
    const char* id;
    const char* name;
    const char* window;  // nullptr: no document window
    const char* parm;
};

const SheetType kSheetTypes[] = {
    {"PO", "采购订单", "co_w_sheet_orderinfo", "PO"},
    {"SS", "销售订单", "co_w_sheet_orderinfo", "SS"},
    {"SO", "销售单", "sm_w_sheet_saleaudit_info", "SO"},
    {"CP", "收款单", "rp_w_pay_record", "CP"},
    {"RP", "付款单", "rp_w_pay_record", "RP"},
    {"PA", "调价单", "pm_w_sheet_priceaudit_info", "PA"},
    {"BJ", "报价单", "pm_w_sheet_quoteprice_info", "BJ"},
    {"XJ", "询价单", "pm_w_sheet_quoteprice_info", "XJ"},
    {"PI", "进货单", nullptr, nullptr},
    {"GI", "其他进货单", nullptr, nullptr},
    {"RO", "进货退货单", nullptr, nullptr},
    {"QC", "期初帐款", nullptr, nullptr},
};

int seedSystem(host::Transaction& tx, Backend, std::string& error) {
    for (const SheetType& t : kSheetTypes) {
        host::Value window = t.window ? host::Value(t.window) : host::Value::null(host::VType::String);
        host::Value parm = t.parm ? host::Value(t.parm) : host::Value::null(host::VType::String);
        if (tx.execute("INSERT INTO sys_t_sheet_no (sheet_id, sheet_name, w_code, parm) VALUES (?, ?, ?, ?)",
                       {host::Value(t.id), host::Value(t.name), window, parm}) != 0) {
            error = "sys_t_sheet_no: " + tx.SQLErrText;
            return -1;
        }
    }
    // The row that the pick-up bill module reads the server time through.
    if (tx.execute("INSERT INTO sys_t_system (sys_var_id, sys_var_name, sys_var_value) VALUES (?, ?, ?)",
                   {host::Value("database_version"), host::Value("数据库版本"), host::Value("1.0")}) != 0) {
        error = "sys_t_system: " + tx.SQLErrText;
        return -1;
    }
    return 0;
}

}  // namespace

SchemaStep systemSchemaStep() {
    SchemaStep s;
    s.id = "0001_system";
    s.owner = "system";
    s.tables = {
        // Operators. The password is kept only as a salted hash
        // (db::hashPassword); oper_status '1' may log in, '0' may not.
        {"sa_t_operator_i",
         {{"oper_id", "char(4)", true},
          {"oper_name", "char(10)"},
          {"branch_no", "char(6)"},
          {"pwd_hash", "varchar(200)"},
          {"oper_status", "char(1)"}},
         "oper_id",
         {}},
        // Window rights: a row lets the operator open the window class.
        {"sa_t_operator_right",
         {{"oper_id", "char(4)", true}, {"win_name", "varchar(60)", true}},
         "oper_id, win_name",
         {}},
        // System variables, read by name.
        {"sys_t_system",
         {{"sys_var_id", "varchar(40)", true},
          {"sys_var_name", "varchar(60)"},
          {"sys_var_value", "varchar(255)"}},
         "sys_var_id",
         {}},
        // Sheet-number counters, one row per sheet type: the day of the last
        // number drawn ("yymmdd") and its sequence within that day. Drawing
        // raises last_no with an UPDATE, which holds the row until the
        // drawing unit ends, so two workstations never get the same number.
        {"sys_t_sheet_counter",
         {{"sheet_type", "varchar(10)", true},
          {"last_day", "varchar(8)"},
          {"last_no", "integer", true}},
         "sheet_type",
         {}},
        // Which window shows the documents of a sheet type. Not unique on
        // purpose: the look-up treats two rows of one code as an error.
        {"sys_t_sheet_no",
         {{"sheet_id", "char(2)", true},
          {"sheet_name", "varchar(20)"},
          {"w_code", "varchar(60)"},
          {"parm", "varchar(60)"}},
         "",
         {{"ix_sys_t_sheet_no_id", "sheet_id"}}},
    };
    s.apply = seedSystem;
    return s;
}

}  // namespace data
