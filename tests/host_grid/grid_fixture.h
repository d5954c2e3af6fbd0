// Shared pieces of the grid tests: a message recorder and the order tables.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/transaction.h"
#include "grids/grids.h"
#include "host/datawindow.h"
#include "tests/support/backends.h"

namespace gridtest {

// Messages the grids showed, in order.
inline std::vector<std::string>& shown() {
    // One vector serves every source file that includes this header, because a static inside an
    // inline function is shared across the program. It outlives each MessageScope, so messages can
    // still be read after a scope ends.
    static std::vector<std::string> m;
    return m;
}

// Keeps only the text; the other arguments are dropped, so tests can't check them through shown().
// The caller gets 1 for every message, whatever was asked.
inline int recordMessage(const std::string&, const std::string& text, int, int, int) {
    shown().push_back(text);
    return 1;
}

// Installs the recorder and registers the definitions once per test.
class MessageScope {
public:
    MessageScope() {
        grids::registerAll();
        // The list is emptied before the hook goes in, so each scope starts at zero messages.
        // Creating a scope also discards whatever an earlier one recorded.
        shown().clear();
        host::gridMessageHook = &recordMessage;
    }
    // Sets the hook to null instead of restoring an earlier value, so keep one scope alive at a
    // time: the end of an inner scope would also stop recording for the outer one.
    ~MessageScope() { host::gridMessageHook = nullptr; }
};

// Runs one statement and records a fatal test failure with the SQL and the database's error text
// if the result is negative. Zero passes, so a statement that affects no rows is accepted.
inline void exec(db::SqlTransaction& tx, const std::string& sql, const host::Values& params = {}) {
    // ASSERT_GE returns from exec only. The caller goes on to its next statement unless it checks
    // for a fatal failure itself.
    ASSERT_GE(tx.execute(sql, params), 0) << sql << ": " << tx.SQLErrText;
}

// The order tables and the master data the order grids read.
inline void createOrderTables(db::SqlTransaction& tx, const std::string& be) {
    // Column types are looked up per backend, so be must name the backend that tx is connected to.
    auto T = [&](const char* d) { return db::ddlType(be, d); };
    std::string main = "create table co_t_order_main (p_sheet_no " + T("char(14)") + ", sheet_no " + T("char(14)") +
                       " not null primary key, sup_no " + T("char(8)") + ", order_man " + T("char(4)") +
                       ", oper_id " + T("char(4)") + ", valid_date " + T("datetime") + ", oper_date " + T("datetime") +
                       ", total_amount " + T("decimal(16,4)") + ", paid_amount " + T("decimal(16,4)") +
                       ", trans_no " + T("char(1)") + ", order_status " + T("char(1)") + ", agree_inhand " +
                       T("char(1)") + ", coin_code " + T("char(3)") + ", branch_no " + T("char(6)") +
                       ", sale_way " + T("char(1)") + ", memo " + T("varchar(100)") + ", approve_flag " +
                       T("char(1)") + ", other1 " + T("char(20)") + ", other2 " + T("char(20)") + ")";
    std::string child = "create table co_t_order_child (flow_id " + T("identity") + ", sheet_no " + T("char(14)") +
                        " not null, item_no " + T("char(13)") + " not null, pack_unit " + T("char(4)") +
                        ", unit_no " + T("char(4)") + ", unit_factor " + T("decimal(16,2)") + ", in_price " +
                        T("decimal(16,4)") + ", order_qnty " + T("decimal(16,4)") + ", sub_amount " +
                        T("decimal(16,4)") + ", real_qty " + T("decimal(16,4)") + ", tax_rate " +
                        T("decimal(16,4)") + ", other1 " + T("char(20)") + ", other2 " + T("char(20)") +
                        ", other3 " + T("char(20)") + ", item_stock " + T("decimal(16,4)") + ")";
    std::string item = "create table bi_t_item_info (item_no " + T("char(13)") + " not null primary key, item_subno " +
                       T("char(15)") + ", item_name " + T("varchar(40)") + ", item_subname " + T("varchar(20)") +
                       ", item_size " + T("varchar(20)") + ", product_area " + T("varchar(18)") + ", unit_no " +
                       T("char(4)") + ", other1 " + T("varchar(20)") + ", other2 " + T("varchar(20)") +
                       ", other3 " + T("varchar(20)") + ", num1 " + T("decimal(16,4)") + ", num2 " +
                       T("decimal(16,4)") + ", item_brand " + T("varchar(10)") + ", item_clsno " + T("varchar(10)") + ")";
    std::string sup = "create table bi_t_supcust_info (supcust_no " + T("char(8)") + " not null primary key, sup_name " +
                      T("varchar(30)") + ", sup_addr " + T("varchar(40)") + ", supcust_flag " + T("char(1)") + ")";
    std::string branch = "create table bi_t_branch_info (branch_no " + T("char(6)") +
                         " not null primary key, branch_name " + T("varchar(30)") + ")";
    std::string oper = "create table sa_t_operator_i (oper_id " + T("char(4)") + " not null primary key, oper_name " +
                       T("varchar(20)") + ", oper_type " + T("varchar(20)") + ")";
    std::string coin = "create table bi_t_currency_info (coin_no " + T("char(3)") + " not null primary key, coin_name " +
                       T("varchar(10)") + ")";
    // No table declares a foreign key, so the creation order is free. There is no existence check
    // either: the database must not already hold these tables.
    for (auto* s : {&main, &child, &item, &sup, &branch, &oper, &coin}) exec(tx, *s);
    exec(tx, "insert into bi_t_currency_info values ('RMB', '人民币')");
    // I003 has a null num1 beside 12 and 24, which gives tests an item without that value. Columns
    // not listed here, such as item_size, stay null.
    exec(tx, "insert into bi_t_item_info (item_no, item_subno, item_name, unit_no, other3, num1, num2) values "
             "('I001', 'S1', '可乐', '瓶', '箱', 12, 1), ('I002', 'S2', '雪碧', '瓶', '箱', 24, 1), "
             "('I003', 'S3', '芬达', '瓶', '箱', null, 1)");
    // There is no column list, so the values must follow the column order of the create statement
    // above. Supplier and customer rows share this table and differ in supcust_flag, 'S' or 'C'.
    exec(tx, "insert into bi_t_supcust_info values ('S01', '供应商甲', '甲地', 'S'), ('C01', '客户乙', '乙路 8 号', 'C')");
    exec(tx, "insert into bi_t_branch_info values ('01', '总仓'), ('02', '门店')");
    exec(tx, "insert into sa_t_operator_i (oper_id, oper_name) values ('1001', '张三'), ('1002', '李四')");
    // After this commit, a rollback in a test leaves the master data in place. Both order tables
    // are still empty, so tests insert their own orders.
    ASSERT_EQ(tx.commit(), 0) << tx.SQLErrText;
}

}  // namespace gridtest
