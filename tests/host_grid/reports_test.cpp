// The order reports: lists by approval and period, the deposit list with
// its customer trailers, and the item summaries.
#include "host/functions.h"
#include "tests/host_grid/grid_fixture.h"

using host::DataStore;
using host::DateTime;
using host::Value;

namespace {

// Fills the order tables with two purchase and four sales orders that differ in approval, status,
// deposit and validity, and stops the clock at a fixed moment. The expected colours depend on that
// moment, so dates in the data and the clock have to be changed together.
class OrderReports : public testsupport::BackendTest {
protected:
    void SetUp() override {
        testsupport::BackendTest::SetUp();
        if (HasFatalFailure()) return;
        gridtest::createOrderTables(tx(), backend());
        // The reports colour a validity date by comparing it with the current time. With the clock
        // fixed at 10 June 2024, 09:00, PO1 runs out on the same day, PO2 is still valid tomorrow,
        // and SO2 to SO4 ran out yesterday.
        host::setClock(DateTime{{2024, 6, 10}, {9, 0, 0}});
        // The bound values come in pairs, valid_date then oper_date, in the order of the rows. PO1
        // takes the first pair, 10 June 18:00 and 1 June 08:00, so a row added in the middle needs
        // its pair at the same place.
        gridtest::exec(tx(),
                       "insert into co_t_order_main (sheet_no, sup_no, order_man, oper_id, valid_date, oper_date, "
                       "total_amount, paid_amount, trans_no, order_status, coin_code, branch_no, approve_flag) values "
                       "('PO1', 'S01', '1001', '1002', ?, ?, 100, 0, 'P', '2', 'RMB', '01', '1'), "
                       "('PO2', 'S01', '1001', '1002', ?, ?, 50, 0, 'P', '0', 'RMB', '01', '0'), "
                       "('SO1', 'C01', '1001', '1001', ?, ?, 80, 30, 'S', '1', 'RMB', '02', '1'), "
                       "('SO2', 'C01', '1001', '1001', ?, ?, 40, 10, 'S', '0', 'RMB', '02', '1'), "
                       "('SO3', 'C01', '1001', '1001', ?, ?, 70, 0, 'S', '0', 'RMB', '02', '1'), "
                       "('SO4', 'C02', '1002', '1001', ?, ?, 20, 5, 'S', '2', 'RMB', '02', '1')",
                       {Value(DateTime{{2024, 6, 10}, {18, 0, 0}}), Value(DateTime{{2024, 6, 1}, {8, 0, 0}}),
                        Value(DateTime{{2024, 6, 11}, {0, 0, 0}}), Value(DateTime{{2024, 6, 2}, {8, 0, 0}}),
                        Value(DateTime{{2024, 6, 10}, {18, 0, 0}}), Value(DateTime{{2024, 6, 3}, {8, 0, 0}}),
                        Value(DateTime{{2024, 6, 9}, {0, 0, 0}}), Value(DateTime{{2024, 6, 4}, {8, 0, 0}}),
                        Value(DateTime{{2024, 6, 9}, {0, 0, 0}}), Value(DateTime{{2024, 6, 5}, {8, 0, 0}}),
                        Value(DateTime{{2024, 6, 9}, {0, 0, 0}}), Value(DateTime{{2024, 6, 6}, {8, 0, 0}})});
        // The deposit list needs a second customer to form two groups.
        gridtest::exec(tx(), "insert into bi_t_supcust_info values ('C02', '客户丙', '丙街', 'C')");
        // PO1 holds item I001 twice, which makes the per-line and the per-item summary differ in
        // their row counts. No sales order has lines.
        gridtest::exec(tx(),
                       "insert into co_t_order_child (sheet_no, item_no, order_qnty, real_qty, sub_amount) values "
                       "('PO1', 'I001', 2, 1, 10), ('PO1', 'I001', 3, 0, 15), ('PO1', 'I002', 1, 1, 4), "
                       "('PO2', 'I001', 9, 0, 9)");
        ASSERT_EQ(tx().commit(), 0);
    }
    void TearDown() override {
        // The clock set in SetUp is not a member of this fixture and would stay at the fixed
        // moment for the tests that run afterwards.
        host::setClock(std::nullopt);
        testsupport::BackendTest::TearDown();
    }
    // The period runs from the first to the last second of June 2024, so all six orders lie inside
    // it and the row counts depend on the other conditions alone.
    Value from = Value(DateTime{{2024, 6, 1}, {0, 0, 0}});
    Value to = Value(DateTime{{2024, 6, 30}, {23, 59, 59}});
    gridtest::MessageScope scope;
};

TEST_P(OrderReports, OrderListsMatchTheApprovalWithLike) {
    // The approval argument is a LIKE pattern, so "%" takes approved and unapproved orders alike.
    // PO1 is approved and PO2 is not, giving 2, 1 and 1 rows. The four sales orders are all
    // approved, so "0" finds none of them.
    struct Case {
        const char* grid;
        const char* approve;
        long rows;
    } cases[] = {
        {"co_dw_order", "%", 2}, {"co_dw_order", "0", 1}, {"co_dw_order", "1", 1},
        {"sm_dw_saleorder", "%", 4}, {"sm_dw_saleorder", "0", 0},
    };
    for (auto& c : cases) {
        DataStore ds;
        ASSERT_EQ(ds.SetDataObject(c.grid), 1);
        ds.SetTransObject(tx());
        EXPECT_EQ(ds.Retrieve(Value(c.approve), from, to), c.rows) << c.grid << " " << c.approve << " " << tx().SQLErrText << ds.lastMessage();
    }
    DataStore po;
    po.SetDataObject("co_dw_order");
    po.SetTransObject(tx());
    ASSERT_EQ(po.Retrieve(Value("%"), from, to), 2);
    // Fixes the rows for the checks below: row 1 is PO1 and row 2 is PO2.
    po.SetSort("co_t_order_main_sheet_no A");
    po.Sort();
    // propertyFor answers the property as it applies to one row, so the same object can differ
    // from row to row. PO1 is valid until 18:00 and the clock stands at 09:00, yet its date is
    // red: this list compares days, not times.
    struct Shown {
        long row;
        const char* object;
        const char* prop;
        const char* value;
    } shown[] = {
        {1, "c_order_status", "color", "16711680"},  // '2' blue
        {2, "c_order_status", "color", "0"},
        {1, "co_t_order_main_valid_date", "color", "255"},  // valid until today, late in the day: already red
        {2, "co_t_order_main_valid_date", "color", "0"},
    };
    for (auto& s : shown) EXPECT_EQ(po.propertyFor(s.object, s.prop, s.row), s.value) << s.object << " " << s.row;
    EXPECT_EQ(po.GetItemString(1, "c_order_status").str(), "完全进货");
    EXPECT_EQ(po.GetItemString(2, "c_order_status").str(), "未进货");
    EXPECT_EQ(po.GetItemString(1, "c_flag").str(), "√");
    // The flag column shows a tick for the approved PO1 and stays empty for the unapproved PO2.
    EXPECT_EQ(po.GetItemString(2, "c_flag").str(), "");
    EXPECT_EQ(po.LookupDisplay(1, "co_t_order_main_oper_id"), "李四");
    // The stored value carries 18:00 as well. The display text shows the date part alone.
    EXPECT_EQ(po.displayText(1, po.columnNumber("co_t_order_main_valid_date")), "2024-06-10");
    EXPECT_EQ(po.GetItemString(1, "bi_t_currency_info_coin_name").str(), "人民币");
}

TEST_P(OrderReports, DepositListGroupsByCustomerWithTrailers) {
    DataStore ds;
    ASSERT_EQ(ds.SetDataObject("sm_dw_saleorder_pelta"), 1);
    ds.SetTransObject(tx());
    ASSERT_EQ(ds.Retrieve(from, to), 3) << tx().SQLErrText;  // SO3 has no deposit
    EXPECT_EQ(ds.GetItemString(1, "sup_name").str(), "客户丙");  // 丙 before 乙 in the code page
    // Rows 2 and 3 belong to the same customer. SO2 with status 0 comes before SO1 with status 1,
    // although its number is higher.
    EXPECT_EQ(ds.GetItemString(2, "sheet_no").str(), "SO2");     // then by status
    EXPECT_EQ(ds.GetItemString(3, "c_order_status").str(), "部分售货");
    std::vector<std::string> trailers;
    // Keeps the group trailers and the summary in the order they are rendered and joins the item
    // texts of a band with a bar, so one string shows label, amount and deposit together.
    for (auto& b : ds.Render()) {
        if (b.kind != host::RenderedBand::Kind::GroupTrailer && b.kind != host::RenderedBand::Kind::Summary) continue;
        std::string line;
        for (auto& i : b.items) line += i.text + "|";
        trailers.push_back(line);
    }
    // The trailer of C02 covers SO4 alone, 20 and 5. The one of C01 adds SO1 and SO2, 80 + 40 =
    // 120 and 30 + 10 = 40. The closing line adds both groups, 140 and 45, without the 70 of SO3.
    EXPECT_EQ(trailers, (std::vector<std::string>{"客户丙小计：|20.00|5.00|", "客户乙小计：|120.00|40.00|",
                                                  "合计：|140.00|45.00|"}));
    // valid until yesterday: red; the deposit list compares the whole datetime
    EXPECT_EQ(ds.propertyFor("valid_date", "color", 1), "255");
}

TEST_P(OrderReports, ItemSummariesGiveLinesAndItems) {
    // Both purchase reports count the lines of PO1 and leave out the line of PO2. Quantity is 2 +
    // 3 + 1 = 6 and money 10 + 15 + 4 = 29. The detail gives three lines, while the total folds
    // the two I001 lines into one and gives two. The expected texts differ in form, "6" against
    // "6.00", because they are compared as displayed.
    struct Case {
        const char* grid;
        long rows;
        const char* qty;
        const char* money;
    } cases[] = {
        {"co_dw_item_detail", 3, "6", "29.00"},
        {"co_dw_item_total", 2, "6.00", "29.00"},
        {"sm_dw_orderitem_detail", 0, "", ""},
    };
    for (auto& c : cases) {
        DataStore ds;
        ASSERT_EQ(ds.SetDataObject(c.grid), 1);
        ds.SetTransObject(tx());
        EXPECT_EQ(ds.Retrieve(from, to), c.rows) << c.grid << " " << tx().SQLErrText;
        // An empty report has no totals to compare, so its case ends with the row count.
        if (!c.rows) continue;
        auto bands = ds.Render();
        std::string qty, money;
        // The totals are expected in the last band but one and found there by item name. A band
        // added after them in the grid would shift this position and leave both texts empty.
        for (auto& i : bands[bands.size() - 2].items) {
            if (i.name == "c_qty") qty = i.text;
            if (i.name == "c_money") money = i.text;
        }
        EXPECT_EQ(qty, c.qty) << c.grid;
        EXPECT_EQ(money, c.money) << c.grid;
    }
}

BACKOFFICE_INSTANTIATE_BACKENDS(OrderReports);

}  // namespace

namespace {

class Crosstab : public testsupport::BackendTest {};

TEST_P(Crosstab, OneRowPerItemAndValueColumnsPerMonth) {
    gridtest::MessageScope scope;
    gridtest::exec(tx(), "create table t_sale (item_no " + type("char(13)") + ", item_name " + type("varchar(40)") +
                             ", operdate " + type("char(7)") + ", qty " + type("decimal(12,4)") + ", amt " +
                             type("decimal(12,4)") + ")");
    // I1 has two sales in January, so a cell has to add up source rows, and I2 has none, so one
    // cell stays without data.
    gridtest::exec(tx(), "insert into t_sale values ('I1', '可乐', '2024/01', 2, 10), ('I1', '可乐', '2024/01', 3, 20), "
                         "('I1', '可乐', '2024/02', 4, 8), ('I2', '雪碧', '2024/02', 1, 5)");
    tx().commit();
    host::DataStore ds;
    std::string err;
    // The column key has two parts cut from operdate: '2024/01' gives '2024' and '01'. Each
    // distinct key gets three value columns, in the order of the crosstab.value lines.
    // crosstabsum(n) refers to that same order, so 1 is the quantity and 3 the amount.
    ASSERT_EQ(ds.Create(R"(grid t_bymonth
  style: crosstab
  select: SELECT item_no, item_name, operdate, qty, amt FROM t_sale
  crosstab.columns: mid(operdate, 1, 4), mid(operdate, 6, 2)
  crosstab.rows: item_no, item_name
  crosstab.value: sum(qty for crosstab) | 数量
  crosstab.value: sum(amt for crosstab) / sum(qty for crosstab) | 平均价
  crosstab.value: sum(amt for crosstab) | 金额
column item_no
  type: char(13)
column item_name
  type: char(40)
column operdate
  type: char(7)
column qty
  type: decimal(4)
column amt
  type: decimal(4)
compute grand_sum_qty
  expression: crosstabsum(1)
compute grand_sum_amt
  expression: crosstabsum(3)
compute c_subqty
  band: summary
  expression: sum(qty for all)
compute c_totalamt
  band: summary
  expression: sum(grand_sum_amt for all)
)",
                        err),
              1)
        << err;
    ds.SetTransObject(tx());
    ASSERT_EQ(ds.Retrieve(), 2) << tx().SQLErrText;
    // item, name, then per month: quantity, average price, amount
    EXPECT_EQ(ds.columnCount(), 2 + 2 * 3);
    // Columns 1 and 2 are the row keys, 3 to 5 belong to January and 6 to 8 to February. The first
    // month keeps the plain column name and the second gets the suffix _1.
    EXPECT_EQ(ds.columnName(3), "qty");
    EXPECT_EQ(ds.columnName(6), "qty_1");
    // The key headers count from 1 while the value columns start without a suffix, so
    // crosstab_key_2 stands over qty_1. The two parts of the key are joined with a space.
    EXPECT_EQ(ds.Describe("crosstab_key_1.text"), "2024 01");
    EXPECT_EQ(ds.Describe("crosstab_key_2.text"), "2024 02");
    EXPECT_EQ(ds.Describe("qty_1_t.text"), "数量");
    EXPECT_EQ(ds.GetItemString(1, "item_no").str(), "I1");
    EXPECT_EQ(ds.GetItemDecimal(1, "qty").dec().toString(), "5");
    // Column 4 is the average price, taken as total amount over total quantity of the cell. It is
    // not the mean of the single prices 10 / 2 and 20 / 3.
    EXPECT_EQ(ds.GetItemDecimal(1, 4).dec().toString(), "6");    // 30 / 5
    EXPECT_EQ(ds.GetItemDecimal(1, "qty_1").dec().toString(), "4");
    EXPECT_TRUE(ds.GetItemDecimal(2, "qty").isNull());           // 雪碧 sold nothing in January
    // The row sums run across the months: quantity 5 + 4 = 9 and amount 30 + 8 = 38.
    EXPECT_EQ(ds.GetItemDecimal(1, "grand_sum_qty").dec().toString(), "9");
    EXPECT_EQ(ds.GetItemDecimal(1, "grand_sum_amt").dec().toString(), "38");
    EXPECT_EQ(ds.GetItemDecimal(2, "grand_sum_amt").dec().toString(), "5");
    // An aggregate over a crosstabsum column adds the row sums of both items, 38 + 5 = 43.
    EXPECT_EQ(ds.GetItemDecimal(1, "c_totalamt").dec().toString(), "43");
    EXPECT_EQ(ds.GetItemDecimal(1, "c_subqty").dec().toString(), "5");  // the first month's column
    // a second retrieve starts again from the source rows
    ASSERT_EQ(ds.Retrieve(), 2);
    // The month columns are rebuilt by the second retrieve. If it added to the existing ones, the
    // count would grow beyond 2 + 2 * 3.
    EXPECT_EQ(ds.columnCount(), 8);
}

BACKOFFICE_INSTANTIATE_BACKENDS(Crosstab);

}  // namespace
