// Master data as the windows read it: items and their groups, partners,
// branches, stock per branch, currencies, customer and branch prices,
// regions and payment ways.
#include "data/schema.h"

namespace data {

SchemaStep masterSchemaStep() {
    SchemaStep s;
    s.id = "0002_master";
    s.owner = "master data";
    s.tables = {
        {"bi_t_branch_info",
         {{"branch_no", "char(6)", true}, {"branch_name", "char(30)"}},
         "branch_no",
         {}},
        // Suppliers ('S') and customers ('C') in one table.
        {"bi_t_supcust_info",
         {{"supcust_no", "char(8)", true},
          {"supcust_flag", "char(1)", true},
          {"sup_name", "char(30)"},
          {"sup_addr", "char(40)"},
          {"region_no", "char(4)"},
          {"credit_amt", "decimal(18,4)"},
          {"check_out_flag", "char(1)"},
          {"check_out_day", "decimal(18,0)"},
          {"check_out_date", "decimal(18,0)"},
          {"zip", "char(10)"},
          {"sup_tel", "char(20)"},
          {"sup_fax", "char(20)"}},
         "supcust_no",
         {{"ix_bi_t_supcust_info_flag", "supcust_flag"}}},
        {"bi_t_item_info",
         {{"item_no", "char(13)", true},
          {"item_subno", "char(15)"},
          {"item_name", "char(40)"},
          {"item_subname", "char(20)"},
          {"item_size", "char(20)"},
          {"unit_no", "char(4)"},
          {"num1", "decimal(18,4)"},
          {"num2", "decimal(18,4)"},
          {"other1", "char(20)"},
          {"other2", "char(20)"},
          {"other3", "char(20)"},
          {"product_area", "char(18)"},
          {"item_clsno", "char(6)"},
          {"item_brand", "char(6)"},
          {"item_brandname", "char(6)"},
          {"price", "decimal(18,4)"},
          {"base_price", "decimal(18,4)"},
          {"sale_price", "decimal(18,4)"},
          {"vip_price", "decimal(18,4)"},
          {"display_flag", "char(1)"},
          {"sup_no", "char(20)"}},
         "item_no",
         {{"ix_bi_t_item_info_cls", "item_clsno"},
          {"ix_bi_t_item_info_sup", "sup_no"},
          {"ix_bi_t_item_info_subno", "item_subno"}}},
        // Classes ('0'), brands ('1') and name groups ('2') in one table; a
        // class code is its parent's code and one more segment.
        {"bi_t_item_cls",
         {{"item_clsno", "char(6)", true}, {"item_flag", "char(1)", true}, {"item_clsname", "char(20)"}},
         "item_clsno, item_flag",
         {}},
        // A missing row means the branch holds none of the item.
        {"ic_t_branch_stock",
         {{"item_no", "char(13)", true},
          {"branch_no", "char(6)", true},
          {"stock_qty", "decimal(18,4)"},
          {"cost_price", "decimal(18,4)"}},
         "item_no, branch_no",
         {{"ix_ic_t_branch_stock_branch", "branch_no"}}},
        // 'RMB' is the base currency with rate 1.
        {"bi_t_currency_info",
         {{"coin_no", "char(3)", true}, {"coin_name", "char(10)"}, {"coin_rate", "decimal(18,4)"}},
         "coin_no",
         {}},
        // Customers' own prices; discount 1 means none.
        {"bi_t_cust_price",
         {{"cust_id", "char(8)", true},
          {"item_no", "char(13)", true},
          {"new_price", "decimal(18,4)"},
          {"discount", "decimal(18,4)"},
          {"oper_id", "char(4)"},
          {"oper_date", "datetime"}},
         "cust_id, item_no",
         {{"ix_bi_t_cust_price_item", "item_no"}}},
        // Retail prices that differ per branch.
        {"bi_t_item_price",
         {{"item_no", "char(13)", true}, {"branch_no", "char(6)", true}, {"sale_price", "decimal(18,4)"}},
         "item_no, branch_no",
         {}},
        {"bi_t_region_info",
         {{"region_no", "char(4)", true}, {"region_name", "char(20)"}},
         "region_no",
         {}},
        {"bi_t_payment_info",
         {{"pay_way", "char(2)", true}, {"pay_name", "char(20)"}},
         "pay_way",
         {}},
    };
    return s;
}

}  // namespace data
