// The schema steps, the demo data set, the benchmark generator and the
// sheet-number counter, on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <string>

#include "data/demo.h"
#include "data/generator.h"
#include "data/schema.h"
#include "db/password.h"
#include "db/transaction.h"
#include "framework/func.h"
#include "tests/support/backends.h"

namespace {

using host::Value;

// Fixture for the tests that run on both backends. The database starts without the schema: a first
// installSchema applies the full list of steps. A test therefore calls installSchema or
// installDemo before it touches a table.
class DataTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so control still
        // arrives here. The test keeps tx_ null then instead of taking a transaction from a
        // database that did not open.
        if (!HasFatalFailure()) tx_ = &tx();
    }

    // Another workstation on the same database.
    std::unique_ptr<db::SqlTransaction> open() {
        std::string error;
        auto other = database().connectAgain(error);
        // ASSERT needs a function that returns void, so a failed connect is only recorded here and
        // the null pointer goes back. Callers check it with ASSERT_TRUE before they use it.
        EXPECT_TRUE(other) << error;
        return other;
    }

    // Runs on tx_, so it also sees what the test's own unit has not committed yet. A failing
    // statement leaves n at 0 but records a failure, so an expected count of 0 cannot hide a
    // broken select.
    long long count(const std::string& sql, const host::Values& params = {}) {
        Value n(0LL);
        EXPECT_EQ(tx_->selectInto(sql, params, {&n}), 0) << sql << ": " << tx_->SQLErrText;
        return n.lng();
    }

    // loadDemoData returns 1 when it loaded, 0 when the data was already there and -1 on failure,
    // so 1 is right just once per database. It brings the schema with it; no installSchema is
    // needed before. The ASSERT leaves this helper, not the calling test.
    void installDemo() {
        std::string error;
        ASSERT_EQ(data::loadDemoData(*tx_, error), 1) << error;
    }

    // Borrowed from the base fixture, which owns the transaction; not to be deleted here.
    db::SqlTransaction* tx_ = nullptr;
};

BACKOFFICE_INSTANTIATE_BACKENDS(DataTest);

TEST_P(DataTest, SchemaInstallsOnceAndAgainIsANoOp) {
    std::string error;
    // installSchema returns how many steps it applied in this call. On a new database that is the
    // whole list, afterwards 0, and a negative value means failure.
    const int steps = static_cast<int>(data::schemaSteps().size());
    ASSERT_EQ(data::installSchema(*tx_, error), steps) << error;
    for (const std::string& t : data::schemaTables()) {
        bool exists = false;
        ASSERT_TRUE(data::tableExists(*tx_, t, exists, error)) << error;
        EXPECT_TRUE(exists) << t;
    }
    // Kept to compare with the count after the repeated installs: a step that ran twice would show
    // here as additional rows or as a key error.
    const long long sheetTypes = count("SELECT count(*) FROM sys_t_sheet_no");
    EXPECT_GT(sheetTypes, 0);

    // A second install, also from another connection, changes nothing.
    ASSERT_EQ(data::installSchema(*tx_, error), 0) << error;
    // A new connection sees committed work only, so the 0 it gets below also proves that the first
    // install was committed.
    auto other = open();
    ASSERT_TRUE(other);
    ASSERT_EQ(data::installSchema(*other, error), 0) << error;
    // One version row per step, still the same number after three calls.
    EXPECT_EQ(count("SELECT count(*) FROM sys_t_schema_version"), steps);
    EXPECT_EQ(count("SELECT count(*) FROM sys_t_sheet_no"), sheetTypes);
    EXPECT_EQ(count("SELECT count(*) FROM sys_t_system WHERE sys_var_id = 'database_version'"), 1);
}

TEST_P(DataTest, TwoInstallersAtOnceInstallEachStepOnce) {
    auto other = open();
    ASSERT_TRUE(other);
    // One error text per thread, as the two installs write theirs at the same time.
    std::string e1, e2;
    // Each thread works on its own connection. Nothing else may use tx_ until both futures have
    // been read, because a transaction object serves one thread at a time here.
    auto a = std::async(std::launch::async, [&] { return data::installSchema(*tx_, e1); });
    auto b = std::async(std::launch::async, [&] { return data::installSchema(*other, e2); });
    const int ra = a.get(), rb = b.get();
    ASSERT_GE(ra, 0) << e1;
    ASSERT_GE(rb, 0) << e2;
    const int steps = static_cast<int>(data::schemaSteps().size());
    // How the steps are divided depends on timing: one installer may get them all and the other 0,
    // or they may share them. Only the sum is fixed; a step applied twice would make it too large.
    EXPECT_EQ(ra + rb, steps);
    EXPECT_EQ(count("SELECT count(*) FROM sys_t_schema_version"), steps);
    EXPECT_EQ(count("SELECT count(*) FROM sys_t_sheet_no WHERE sheet_id = 'PO'"), 1);

    // The same for two programs that load the demo data at once.
    auto c = std::async(std::launch::async, [&] { return data::loadDemoData(*tx_, e1); });
    auto d = std::async(std::launch::async, [&] { return data::loadDemoData(*other, e2); });
    // Both loads must have ended before count uses tx_ again below.
    const int rc = c.get(), rd = d.get();
    ASSERT_GE(rc, 0) << e1;
    ASSERT_GE(rd, 0) << e2;
    // One load returns 1 and the other 0, in either order. 2 would mean that both believed they
    // had loaded the data.
    EXPECT_EQ(rc + rd, 1);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info"), data::demoCounts().items);
}

TEST_P(DataTest, TablesKeepTheDeclaredTypes) {
    std::string error;
    ASSERT_GE(data::installSchema(*tx_, error), 0) << error;
    // char(n) ignores trailing blanks; decimals come back exact at their scale.
    ASSERT_EQ(tx_->execute("INSERT INTO bi_t_currency_info (coin_no, coin_name, coin_rate) VALUES (?, ?, ?)",
                           {"US", "美元", *host::Decimal::parse("7.12345")}),
              0)
        << tx_->SQLErrText;
    // The row was stored as 'US' and is looked up with a trailing blank, as a padded char value
    // would arrive.
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_currency_info WHERE coin_no = ?", {"US "}), 1);
    Value rate;
    ASSERT_EQ(tx_->selectInto("SELECT coin_rate FROM bi_t_currency_info WHERE coin_no = 'US'", {}, {&rate}), 0);
    // 7.12345 has one place more than the column keeps. The half is rounded up, giving 7.1235 and
    // not 7.1234, and the comparison is exact, without a tolerance.
    EXPECT_EQ(rate.dec(), *host::Decimal::parse("7.1235"));  // decimal(18,4)

    std::vector<host::ColumnInfo> cols;
    // No order has been inserted at this point, so the types, the length and the scale must come
    // from the declared columns and not from stored values.
    ASSERT_TRUE(tx_->describe("SELECT sheet_no, total_amount, oper_date FROM co_t_order_main", {}, cols))
        << tx_->SQLErrText;
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].type, host::VType::String);
    EXPECT_EQ(cols[0].length, 14);
    EXPECT_EQ(cols[1].type, host::VType::Decimal);
    EXPECT_EQ(cols[1].scale, 4);
    EXPECT_EQ(cols[2].type, host::VType::DateTime);

    // The order lines' identity numbers each inserted line.
    Value id1, id2;
    // flow_id is left out of the column list so that the database numbers the row. insertIdentity
    // is told the column's name and hands the number back in its last argument.
    const char* ins = "INSERT INTO co_t_order_child (sheet_no, item_no, order_qnty) VALUES (?, ?, ?)";
    ASSERT_EQ(tx_->insertIdentity(ins, {"PO2612210001", "6901", host::Decimal(2)}, "flow_id", id1), 0)
        << tx_->SQLErrText;
    ASSERT_EQ(tx_->insertIdentity(ins, {"PO2612210001", "6901", host::Decimal(3)}, "flow_id", id2), 0)
        << tx_->SQLErrText;
    // Both lines carry the same sheet and item, so flow_id is what tells them apart. The test asks
    // for growth, not for a step of exactly 1.
    EXPECT_GT(id2.lng(), id1.lng());
    // Takes back the currency row and both order lines, which belong to one uncommitted unit.
    tx_->rollback();
}

// A later step adds a column to an earlier step's table; adding it again
// (another step that needs the same column) leaves the table as it is.
TEST_P(DataTest, ColumnAddedToAnEarlierTableOnce) {
    std::string error;
    ASSERT_GE(data::installSchema(*tx_, error), 0) << error;
    bool exists = false;
    // The return value says whether the question could be answered; the answer itself is in
    // exists. A missing column is thus true with exists false, not an error.
    ASSERT_TRUE(data::columnExists(*tx_, "ic_t_inout_store_detail", "orgi_price", exists, error)) << error;
    EXPECT_TRUE(exists);
    ASSERT_TRUE(data::columnExists(*tx_, "ic_t_inout_store_detail", "no_such_column", exists, error)) << error;
    EXPECT_FALSE(exists);
    // 0 means the column was there and nothing was changed. The scale read back below shows that
    // it still has its declared type.
    EXPECT_EQ(data::addColumnIfMissing(*tx_, data::backendOf(*tx_), "ic_t_inout_store_detail",
                                       {"orgi_price", "decimal(18,4)"}, error),
              0)
        << error;
    std::vector<host::ColumnInfo> cols;
    ASSERT_TRUE(tx_->describe("SELECT orgi_price FROM ic_t_inout_store_detail", {}, cols)) << tx_->SQLErrText;
    ASSERT_EQ(cols.size(), 1u);
    EXPECT_EQ(cols[0].type, host::VType::Decimal);
    EXPECT_EQ(cols[0].scale, 4);
    EXPECT_EQ(data::addColumnIfMissing(*tx_, data::backendOf(*tx_), "no_such_table", {"c", "decimal(18,4)"}, error),
              -1);
    // The message has to name the table, so that a failing step can be traced to the table it
    // wanted to change.
    EXPECT_NE(error.find("no_such_table"), std::string::npos) << error;
    tx_->rollback();
}

// The grant step gives the operator table its type column once: meeting the
// column already there (another step added it first) is no error. The grant
// table holds one row per operator and function id.
TEST_P(DataTest, GrantStepAddsTheOperatorTypeOnceAndKeysEachPair) {
    std::string error;
    ASSERT_GE(data::installSchema(*tx_, error), 0) << error;
    ASSERT_EQ(tx_->execute("INSERT INTO sa_t_operator_i (oper_id, oper_name, oper_type) VALUES ('10', ?, ?)",
                           {"店长", "角色"}),
              0)
        << tx_->SQLErrText;
    EXPECT_EQ(count("SELECT count(*) FROM sa_t_operator_i WHERE oper_type = ?", {"角色"}), 1);
    std::string why;
    // Calls the step directly and so goes past the record of installed steps, which makes
    // installSchema skip it. The step itself must find the column and the table in place and still
    // return 0.
    EXPECT_EQ(data::pickupGrantsSchemaStep().apply(*tx_, data::backendOf(*tx_), why), 0) << why;

    const char* ins = "INSERT INTO sa_t_oper_grant (oper_id, func_id, grant_string) VALUES (?, ?, ?)";
    ASSERT_EQ(tx_->execute(ins, {"1002", "QX01", "110000"}), 0) << tx_->SQLErrText;
    // The same operator with a second function id is accepted, so oper_id alone is not the key.
    ASSERT_EQ(tx_->execute(ins, {"1002", "QX02", "100000"}), 0) << tx_->SQLErrText;
    // The pair 1002 and QX01 exists already. A different grant_string does not make it a new row;
    // changing a grant takes an update, not a second insert.
    EXPECT_LT(tx_->execute(ins, {"1002", "QX01", "111111"}), 0);
    tx_->rollback();
}

// Tables are declared once with neutral type names and columnType turns each into the backend's
// own. SQLite needs the RTRIM collation to ignore trailing blanks in char columns, which
// PostgreSQL does by itself. In SQLite the identity type carries the primary key, because
// AUTOINCREMENT is allowed only there.
TEST(DataDdl, ColumnTypesPerBackend) {
    struct Case { data::Backend backend; const char* type; const char* physical; };
    const Case cases[] = {
        {data::Backend::SQLite, "char(8)", "char(8) COLLATE RTRIM"},
        {data::Backend::PostgreSQL, "char(8)", "char(8)"},
        {data::Backend::SQLite, "decimal(18,4)", "decimal(18,4)"},
        {data::Backend::PostgreSQL, "decimal(18,4)", "numeric(18,4)"},
        {data::Backend::PostgreSQL, "datetime", "timestamp"},
        {data::Backend::SQLite, "identity", "INTEGER PRIMARY KEY AUTOINCREMENT"},
        {data::Backend::SQLite, "varchar(40)", "varchar(40)"},
    };
    for (const Case& c : cases) {
        std::string out, error;
        EXPECT_TRUE(data::columnType(c.backend, c.type, out, error)) << c.type << ": " << error;
        EXPECT_EQ(out, c.physical) << c.type;
    }
    std::string out, error;
    // An unknown type is refused with its name in the message. SQLite itself would accept nearly
    // any type name, so a typing error in a declaration must be caught here.
    EXPECT_FALSE(data::columnType(data::Backend::SQLite, "money(4)", out, error));
    EXPECT_NE(error.find("money(4)"), std::string::npos);
    // Four decimal places do not fit into two digits in total, so the declaration is refused
    // although its form is right.
    EXPECT_FALSE(data::columnType(data::Backend::SQLite, "decimal(2,4)", out, error));

    // An identity column is the key; another key next to it is refused.
    std::vector<std::string> sql;
    // The column id is already the key through its type, and the table names the column a as its
    // key too. That would give two primary keys.
    EXPECT_FALSE(data::createTableSql(data::Backend::SQLite,
                                      {"t", {{"id", "identity"}, {"a", "char(2)", true}}, "a", {}}, sql, error));
}

TEST_P(DataTest, DemoDataHasTheDesignedContentAndLoadsOnce) {
    installDemo();
    // These are the sizes the data set itself reports. They are checked twice: first against the
    // literal numbers, then against the rows actually found in the tables.
    const data::DemoCounts c = data::demoCounts();
    // The designed sizes, spelled out so that a change of the data set is a
    // deliberate one.
    EXPECT_EQ(c.branches, 5);
    EXPECT_EQ(c.suppliers, 12);
    EXPECT_EQ(c.customers, 20);
    EXPECT_EQ(c.items, 266);  // 261 goods and the pick-up bills' 5 face-value items
    EXPECT_EQ(c.operators, 2);
    EXPECT_EQ(c.roles, 1);
    EXPECT_EQ(c.currencies, 3);

    EXPECT_EQ(count("SELECT count(*) FROM bi_t_branch_info"), c.branches);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_supcust_info WHERE supcust_flag = 'S'"), c.suppliers);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_supcust_info WHERE supcust_flag = 'C'"), c.customers);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info"), c.items);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info WHERE display_flag = '0'"), c.itemsNotInUse);
    // Without this the equality above would also hold for 0 and 0, and the data set could lose its
    // items that are out of use unnoticed.
    EXPECT_GT(c.itemsNotInUse, 0);
    // One table holds three kinds of group, told apart by item_flag: '0' for classes, '1' for
    // brands and '2' for name groups. A lookup by item_clsno needs the flag as well, as the joins
    // below have it.
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_cls WHERE item_flag = '0'"), c.classes);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_cls WHERE item_flag = '1'"), c.brands);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_cls WHERE item_flag = '2'"), c.nameGroups);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_branch_stock"), c.stockRows);
    // The full grid would be 266 items times 5 branches, 1330 rows. Fewer rows make sure that the
    // case of an item without a stock row occurs in the data.
    EXPECT_LT(c.stockRows, c.items * c.branches);  // some branches hold none of some items
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_currency_info"), c.currencies);
    // Roles are rows of the operator table, so 2 operators and 1 role make 3 rows.
    EXPECT_EQ(count("SELECT count(*) FROM sa_t_operator_i"), c.operators + c.roles);
    EXPECT_EQ(count("SELECT count(*) FROM sa_t_operator_right"), c.rights);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_cust_price"), c.custPrices);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_price"), c.branchPrices);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_region_info"), c.regions);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_payment_info"), c.paymentWays);

    // Referential sanity: every item's class, brand and supplier exists;
    // every stock row and customer price names an item; every class code
    // of an item extends an existing top class. The face-value items of the
    // pick-up bills (four-digit codes) are vouchers: no class, no supplier,
    // one price.
    const std::string goods = " length(i.item_no) <> 4 ";
    // The checks of this group count the rows that break the rule, so 0 is the good result. The
    // goods condition takes out the four-digit codes, which have no class.
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info i WHERE" + goods + "AND NOT EXISTS (SELECT 1 FROM "
                    "bi_t_item_cls c WHERE c.item_clsno = i.item_clsno AND c.item_flag = '0')"),
              0);
    // An item may have no brand, so a null is left out before the lookup; a brand that is given
    // must exist.
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info i WHERE i.item_brand IS NOT NULL AND NOT EXISTS "
                    "(SELECT 1 FROM bi_t_item_cls c WHERE c.item_clsno = i.item_brand AND c.item_flag = '1')"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info i WHERE" + goods + "AND NOT EXISTS (SELECT 1 FROM "
                    "bi_t_supcust_info s WHERE s.supcust_no = i.sup_no AND s.supcust_flag = 'S')"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_branch_stock s WHERE NOT EXISTS (SELECT 1 FROM bi_t_item_info i "
                    "WHERE i.item_no = s.item_no)"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_cust_price p WHERE NOT EXISTS (SELECT 1 FROM bi_t_supcust_info s "
                    "WHERE s.supcust_no = p.cust_id AND s.supcust_flag = 'C')"),
              0);
    // Prices go purchase < wholesale < retail; big-unit factors are set on
    // packaged goods, loose goods keep null or 0 (counted as 1).
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info i WHERE" + goods +
                    "AND NOT (price < base_price AND base_price < sale_price)"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info WHERE item_no IN ('0001', '0002', '0003', '0004', '0005') "
                    "AND base_price IN (50, 100, 200, 500, 1000)"),
              5);
    // The factor has to occur in its three forms, 12, null and 0, so that code which treats null
    // and 0 as 1 meets both.
    EXPECT_GT(count("SELECT count(*) FROM bi_t_item_info WHERE num1 = 12"), 0);
    EXPECT_GT(count("SELECT count(*) FROM bi_t_item_info WHERE num1 IS NULL"), 0);
    EXPECT_GT(count("SELECT count(*) FROM bi_t_item_info WHERE num1 = 0"), 0);

    // Texts fit their columns also as the 8-bit code page counts them
    // (a Chinese character takes two of the n characters).
    const struct { const char* table; const char* column; std::size_t width; } widths[] = {
        {"bi_t_item_info", "item_name", 40},      {"bi_t_item_info", "item_subname", 20},
        {"bi_t_item_info", "item_size", 20},      {"bi_t_item_info", "unit_no", 4},
        {"bi_t_item_info", "other3", 20},         {"bi_t_item_info", "product_area", 18},
        {"bi_t_supcust_info", "sup_name", 30},    {"bi_t_supcust_info", "sup_addr", 40},
        {"bi_t_branch_info", "branch_name", 30},  {"bi_t_item_cls", "item_clsname", 20},
        {"sa_t_operator_i", "oper_name", 10},     {"bi_t_currency_info", "coin_name", 10},
    };
    for (const auto& w : widths) {
        // Names of tables and columns cannot be bound as values, so the text is put together, from
        // the fixed list above. The databases do not catch a text that is too long here:
        // PostgreSQL counts characters, SQLite does not enforce the length. A name of 40 may hold
        // 20 Chinese characters by this count.
        auto rs = tx_->query(std::string("SELECT ") + w.column + " FROM " + w.table, {});
        ASSERT_TRUE(rs) << tx_->SQLErrText;
        while (rs->next() == 1)
            EXPECT_LE(host::gbkLength(rs->get(0).str()), w.width) << w.table << "." << w.column << ": " << rs->get(0).str();
    }

    Value rate, popi;
    ASSERT_EQ(tx_->selectInto("SELECT coin_rate FROM bi_t_currency_info WHERE coin_no = 'RMB'", {}, {&rate}), 0);
    EXPECT_EQ(rate.dec(), host::Decimal(1));
    ASSERT_EQ(tx_->selectInto("SELECT sys_var_value FROM sys_t_system WHERE sys_var_id = ?", {"POPI_CHECKITEM"},
                              {&popi}),
              0);
    EXPECT_EQ(popi.str(), "NO");
    for (const char* name : {"pos_plu_freshno", "pos_plu_freshamt", "pos_bal_barcodeflag"})
        EXPECT_EQ(count("SELECT count(*) FROM sys_t_system WHERE sys_var_id = ?", {name}), 1) << name;
    Value branch;
    ASSERT_EQ(tx_->selectInto("SELECT branch_name FROM bi_t_branch_info WHERE branch_no = '000'", {}, {&branch}), 0);
    EXPECT_EQ(branch.str(), "总部仓库");

    // Loading again leaves the data as it is.
    std::string error;
    // A repeated load is not an error: it returns 0, and the counts below show that no row was
    // added.
    ASSERT_EQ(data::loadDemoData(*tx_, error), 0) << error;
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info"), c.items);
    EXPECT_EQ(count("SELECT count(*) FROM sa_t_operator_i"), c.operators + c.roles);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_branch_stock"), c.stockRows);
}

TEST_P(DataTest, DemoOperatorsKeepOnlyPasswordHashes) {
    installDemo();
    // Each operator's password is its code; the table must not hold it.
    for (const char* id : {"1001", "1002"}) {
        Value hash, branch;
        ASSERT_EQ(tx_->selectInto("SELECT pwd_hash, branch_no FROM sa_t_operator_i WHERE oper_id = ?", {id},
                                  {&hash, &branch}),
                  0)
            << id;
        EXPECT_NE(hash.str(), id);
        EXPECT_GT(hash.str().size(), 20u);
        EXPECT_TRUE(db::verifyPassword(id, hash.str())) << id;
        // The counter-check: a verifyPassword that accepts everything would pass the line before,
        // but not this one.
        EXPECT_FALSE(db::verifyPassword(std::string(id) + "x", hash.str())) << id;
        EXPECT_FALSE(branch.str().empty());
    }
    EXPECT_EQ(count("SELECT count(*) FROM sa_t_operator_i WHERE pwd_hash = oper_id OR oper_name = oper_id"), 0);
    // The second operator may not open the price adjustment sheet; the
    // administrator may open every window.
    EXPECT_EQ(count("SELECT count(*) FROM sa_t_operator_right WHERE oper_id = '1002' AND win_name = ?",
                    {"pm_w_sheet_priceaudit_info"}),
              0);
    // The administrator has one row with '*' in place of a row for each window, so a check of
    // rights must look for both.
    EXPECT_EQ(count("SELECT count(*) FROM sa_t_operator_right WHERE oper_id = '1001' AND win_name = '*'"), 1);
    // A right is refused by having no row. This row shows that operator 1002 does have rights, so
    // the 0 above is not just an empty list.
    EXPECT_EQ(count("SELECT count(*) FROM sa_t_operator_right WHERE oper_id = '1002' AND win_name = ?",
                    {"co_w_sheet_orderinfo"}),
              1);
}

TEST_P(DataTest, FailedDemoLoadLeavesNothingBehind) {
    std::string error;
    ASSERT_GE(data::installSchema(*tx_, error), 0) << error;
    // A branch code that the demo data also uses makes the load fail.
    ASSERT_EQ(tx_->execute("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('004', '旧批发部')", {}), 0);
    // The planted branch must be committed first. Otherwise it would belong to the unit that the
    // failing load rolls back and would disappear with it.
    ASSERT_EQ(tx_->commit(), 0);
    EXPECT_EQ(data::loadDemoData(*tx_, error), -1);
    EXPECT_NE(error.find("bi_t_branch_info"), std::string::npos) << error;
    // The 1 is the planted row. Branches that the load wrote before it met the duplicate code are
    // gone again.
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_branch_info"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info"), 0);
    // Starts as true so that a call which forgets to set it is noticed.
    bool loaded = true;
    ASSERT_TRUE(data::demoDataLoaded(*tx_, loaded, error)) << error;
    EXPECT_FALSE(loaded);
}

TEST_P(DataTest, SheetCounterGivesDistinctNumbers) {
    std::string error;
    ASSERT_GE(data::installSchema(*tx_, error), 0) << error;
    std::set<std::string> seen;
    for (int i = 1; i <= 30; ++i) {
        // Odd rounds draw for PO and even ones for SS, so 30 draws give 15 numbers for each kind.
        // The two kinds count separately.
        std::string no = framework::drawSheetNumber(*tx_, i % 2 ? "PO" : "SS", error, "261221");
        ASSERT_FALSE(no.empty()) << error;
        EXPECT_TRUE(seen.insert(no).second) << no;
    }
    ASSERT_EQ(tx_->commit(), 0);
    // The set is sorted and the numbers have a fixed width, so the first entry is PO with counter
    // 0001 and the last is SS with 0015. A number is the kind, the six-digit day and a four-digit
    // counter.
    EXPECT_EQ(*seen.begin(), "PO2612210001");
    EXPECT_EQ(*seen.rbegin(), "SS2612210015");
    // A new day starts again at 1.
    EXPECT_EQ(framework::drawSheetNumber(*tx_, "PO", error, "261222"), "PO2612220001") << error;
    ASSERT_EQ(tx_->commit(), 0);

    // Two workstations: the second draws while the first has not committed;
    // it waits for the first and then gets the next number.
    const std::string first = framework::drawSheetNumber(*tx_, "PO", error, "261222");
    // The number before was 0001 and is committed. This one stays uncommitted on purpose: until
    // the commit below, tx_ holds the counter.
    ASSERT_EQ(first, "PO2612220002") << error;
    auto other = open();
    ASSERT_TRUE(other);
    auto second = std::async(std::launch::async, [&] {
        std::string err;
        std::string no = framework::drawSheetNumber(*other, "PO", err, "261222");
        // The second unit ends in its own thread, so the counter is released before the result is
        // handed back.
        other->commit();
        return no.empty() ? "error: " + err : no;
    });
    // A timeout is the good result: after 300 milliseconds the second draw is still waiting. Had
    // it read the old counter without waiting, it would be finished by now, with 0002 as well.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // Must come before second.get(). The other thread waits for this commit, and get() waits for
    // the other thread.
    ASSERT_EQ(tx_->commit(), 0);
    EXPECT_EQ(second.get(), "PO2612220003");
}

TEST_P(DataTest, GeneratorWritesTheAskedSizesAndReplacesItsRows) {
    installDemo();
    const long long demoItems = count("SELECT count(*) FROM bi_t_item_info");
    std::string error;
    data::GenReport rep;
    // The second round runs over the rows of the first. The same counts must hold again, which
    // they would not if the generator added to its rows instead of replacing them.
    for (int round = 0; round < 2; ++round) {
        // The sizes are items, partners and order lines, in this order.
        ASSERT_EQ(data::generate(*tx_, {50, 11, 45}, error, &rep), 0) << error;
        EXPECT_EQ(rep.items, 50);
        EXPECT_EQ(rep.partners, 11);
        EXPECT_EQ(rep.orders, 3);  // 20 + 20 + 5 lines
        EXPECT_EQ(rep.orderLines, 45);
        EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info"), demoItems + 50);
        // 50 items with 4 stock rows each. The G prefix marks generated items and keeps them apart
        // from the demo items.
        EXPECT_EQ(count("SELECT count(*) FROM ic_t_branch_stock WHERE item_no LIKE 'G%'"), 200);
        // 11 partners do not divide evenly: the suppliers get 6 and the customers 5.
        EXPECT_EQ(count("SELECT count(*) FROM bi_t_supcust_info WHERE supcust_no LIKE 'GS%'"), 6);
        EXPECT_EQ(count("SELECT count(*) FROM bi_t_supcust_info WHERE supcust_no LIKE 'GC%'"), 5);
        EXPECT_EQ(count("SELECT count(*) FROM co_t_order_child"), 45);
        // Replaced lines must not share a number either: 45 lines, 45 different flow_id values.
        EXPECT_EQ(count("SELECT count(DISTINCT flow_id) FROM co_t_order_child"), 45);
    }
    // Each head's total is the sum of its lines (SQLite sums its stored
    // decimals as floating point, hence the tolerance).
    EXPECT_EQ(count("SELECT count(*) FROM co_t_order_main m WHERE abs(m.total_amount - "
                    "(SELECT sum(c.sub_amount) FROM co_t_order_child c WHERE c.sheet_no = m.sheet_no)) > 0.00005"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM co_t_order_main WHERE trans_no = 'S' AND sup_no NOT LIKE 'GC%'"), 0);

    // Order lines cannot be made without items and partners, so the request is refused with a
    // message. The report argument may be left out, as here.
    EXPECT_EQ(data::generate(*tx_, {0, 0, 10}, error), -1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(count("SELECT count(*) FROM co_t_order_child"), 45);  // the failed run rolled back
}

}  // namespace
