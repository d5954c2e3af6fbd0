// The order grids over the order tables, on both backends.
#include "tests/host_grid/grid_fixture.h"

using host::Buffer;
using host::DataStore;
using host::DataWindow;
using host::Decimal;
using host::ItemStatus;
using host::Value;
using host::Values;

namespace {

// Reads a number from text for use as a cell value. It takes the parse result with no check of its
// own, so the argument must be a well-formed number.
Decimal dec(const char* s) { return Decimal::parse(s).value(); }

// Gives the tests two committed orders, the purchase order PO0001 with three lines and the sales
// order SO0001 with one. Both sit in co_t_order_main and differ in trans_no, 'P' against 'S',
// which is what the two head grids are told apart by further down.
class OrderGrids : public testsupport::BackendTest {
protected:
    void SetUp() override {
        testsupport::BackendTest::SetUp();
        // An ASSERT that fails inside the base SetUp leaves just that function. Without this check
        // the inserts below would run on a set-up that had already failed.
        if (HasFatalFailure()) return;
        gridtest::createOrderTables(tx(), backend());
        // a purchase order and a sales order with their lines
        gridtest::exec(tx(),
                       "insert into co_t_order_main (p_sheet_no, sheet_no, sup_no, order_man, oper_id, trans_no, "
                       "approve_flag, total_amount, paid_amount, branch_no) values "
                       "(' ', 'PO0001', 'S01', '1001', '1002', 'P', '0', 0, 0, '01'), "
                       "(' ', 'SO0001', 'C01', '1001', '1001', 'S', '0', 0, 50, '02')");
        gridtest::exec(tx(),
                       "insert into co_t_order_child (sheet_no, item_no, in_price, order_qnty, tax_rate, other2, other3) "
                       "values ('PO0001', 'I001', 2.5, 12, 0.13, '5', '100'), "
                       "('PO0001', 'I002', 1.2, 10, 0, null, null), "
                       "('PO0001', 'I009', 9, 9, 0, null, null), "  // its item is missing
                       "('SO0001', 'I001', 3, 1, 0, null, null)");
        // The rows are committed because a test may end with a rollback, as
        // RetrieveEventsCanStopAndAppend does. Left uncommitted, they would vanish along with the
        // failed statement.
        ASSERT_EQ(tx().commit(), 0);
    }
    gridtest::MessageScope scope;
};

TEST_P(OrderGrids, LinesRetrieveOnlyWithTheirItemsAndCompute) {
    DataStore lines;
    ASSERT_EQ(lines.SetDataObject("co_dw_orderdetail"), 1);
    ASSERT_EQ(lines.SetTransObject(tx()), 1);
    ASSERT_EQ(lines.Retrieve("PO0001"), 2);  // the line of the missing item is not retrieved
    // The checks below address lines by row number, so the order has to be fixed first: row 1 is
    // I001 and row 2 is I002.
    lines.SetSort("item_no A");
    lines.Sort();
    EXPECT_EQ(lines.GetItemString(1, "item_name").str(), "可乐");
    EXPECT_EQ(lines.GetItemDecimal(1, "base_price").dec().toString(4), "2.5000");
    // The line amount is price times quantity, 2.5 * 12 = 30.
    EXPECT_EQ(lines.GetItemDecimal(1, "sub_amount_tmp").dec().toString(2), "30.00");
    EXPECT_EQ(lines.GetItemDecimal(1, "unit_price").dec().toString(2), "20.00");  // 100 / 5
    EXPECT_EQ(lines.GetItemDecimal(2, "unit_price").dec().toString(2), "28.80");  // 24 small units of 1.2
    EXPECT_EQ(lines.GetItemStatus(1, 0), ItemStatus::NotModified);
    EXPECT_FALSE(lines.GetItem(1, "co_t_order_child_flow_id").isNull());
    // the six sums
    struct Sum {
        const char* name;
        const char* value;
    } sums[] = {
        {"compute_1", "22.00"},       // 12 + 10
        {"c_total_amount", "42.00"},  // 30 + 12
        {"compute_5", "42.00"},
        {"compute_2", "3.45"},        // 30 * 0.13 / 1.13
        {"compute_3", "38.55"},       // 12 * 2.5 / 1.13 + 12
        {"compute_4", "1.42"},        // 12 / 12 + 10 / 24
    };
    for (auto& s : sums) EXPECT_EQ(lines.GetItemDecimal(1, s.name).dec().toString(2), s.value) << s.name;
    EXPECT_EQ(lines.Retrieve("SO0001"), 1);
    EXPECT_EQ(lines.Retrieve("NONE"), 0);
    EXPECT_EQ(lines.GetItemDecimal(1, "c_total_amount").dec().toString(), "0");  // no rows: a sum of nothing
}

TEST_P(OrderGrids, BigUnitPriceCases) {
    DataStore lines;
    ASSERT_EQ(lines.SetDataObject("co_dw_orderdetail"), 1);
    // The big-unit price is other3 / other2 when both give a usable number, as in 100 / 5 = 20.
    // Otherwise it falls back to base_price times num1, here 2 * 12 = 24. A num1 that is null,
    // zero or negative counts as 1, which leaves the base price of 2. A zero other2 therefore
    // takes the fallback and is not divided by.
    struct Case {
        Value other2, other3, num1;
        const char* expected;
    } cases[] = {
        {Value("5"), Value("100"), Value(dec("12")), "20"},
        {Value::null(), Value("100"), Value(dec("12")), "24"},
        {Value("5"), Value::null(), Value(dec("12")), "24"},
        {Value("0"), Value("100"), Value(dec("12")), "24"},
        {Value("5"), Value("0"), Value(dec("12")), "24"},
        {Value(""), Value(""), Value(dec("12")), "24"},
        {Value::null(), Value::null(), Value::null(), "2"},
        {Value::null(), Value::null(), Value(dec("0")), "2"},
        {Value::null(), Value::null(), Value(dec("-3")), "2"},
        {Value("abc"), Value("100"), Value(dec("12")), "24"},  // dec of a bad text is 0
    };
    for (auto& c : cases) {
        // No transaction is set, so the prices are computed purely from rows in memory. The rows
        // pile up from case to case, so the returned row number has to be used rather than a fixed
        // 1.
        long r = lines.InsertRow(0);
        lines.SetItem(r, "base_price", Value(dec("2")));
        lines.SetItem(r, "other2", c.other2);
        lines.SetItem(r, "other3", c.other3);
        lines.SetItem(r, "num1", c.num1);
        EXPECT_EQ(lines.GetItemDecimal(r, "unit_price").dec().toString(), c.expected)
            << c.other2.str() << "/" << c.other3.str() << "/" << c.num1.str();
    }
    // a new line starts with quantity 0, tax 0, num1 1: amount and big-unit quantity 0
    DataStore fresh;
    fresh.SetDataObject("co_dw_orderdetail");
    fresh.InsertRow(0);
    EXPECT_EQ(fresh.GetItemDecimal(1, "order_qnty").dec().toString(), "0");
    EXPECT_EQ(fresh.GetItemDecimal(1, "tax_rate").dec().toString(), "0");
    EXPECT_EQ(fresh.GetItemDecimal(1, "num1").dec().toString(), "1");
    // The initial value is two quote characters, not an empty text. It is also stored and read
    // back in that form by the save test below.
    EXPECT_EQ(fresh.GetItemString(1, "pack_unit").str(), "''");
    EXPECT_EQ(fresh.GetItemString(1, "unit_no").str(), " ");
    fresh.SetItem(1, "base_price", Value(dec("3")));
    EXPECT_EQ(fresh.GetItemDecimal(1, "sub_amount_tmp").dec().toString(), "0");
    EXPECT_EQ(fresh.GetItemDecimal(1, "compute_4").dec().toString(), "0");
}

TEST_P(OrderGrids, EachHeadGridSelectsItsOwnKindAndFillsItsDefaults) {
    // Both grids read co_t_order_main. A number of the other kind is no error for Retrieve, it
    // answers 0 rows.
    DataStore po, so;
    ASSERT_EQ(po.SetDataObject("co_dw_orderhead"), 1);
    ASSERT_EQ(so.SetDataObject("sm_dw_saleorder_head"), 1);
    po.SetTransObject(tx());
    so.SetTransObject(tx());
    EXPECT_EQ(po.Retrieve("PO0001"), 1);
    EXPECT_EQ(so.Retrieve("PO0001"), 0);
    EXPECT_EQ(po.Retrieve("SO0001"), 0);
    EXPECT_EQ(so.Retrieve("SO0001"), 1);
    EXPECT_EQ(so.GetItemString(1, "customer_no").str(), "C01");
    EXPECT_EQ(so.GetItemString(1, "t_supcust_t").str(), "乙路 8 号");
    EXPECT_EQ(so.GetItemDecimal(1, "paid_amount").dec().toString(), "50");
    EXPECT_EQ(so.LookupDisplay(1, "order_man"), "张三");  // through sa_d_worker
    EXPECT_EQ(so.LookupDisplay(1, "customer_no"), "客户乙");
    // The purchase grid is empty after the retrieve of SO0001 above, so it has to be filled again
    // before its lookups can be checked.
    EXPECT_EQ(po.Retrieve("PO0001"), 1);
    // The display of a lookup is whatever its list shows, so the supplier appears as number and
    // name together, while the branch and the customer appear by name alone.
    EXPECT_EQ(po.LookupDisplay(1, "sup_no"), "[S01]供应商甲");
    EXPECT_EQ(po.LookupDisplay(1, "branch_no"), "总仓");
    struct Initial {
        const char* column;
        const char* po;
        const char* so;
    } initial[] = {
        {"trans_no", "P", "S"}, {"p_sheet_no", " ", " "},     {"order_status", "0", "0"}, {"coin_no", "RMB", "RMB"},
        {"sale_way", "A", "A"}, {"approve_flag", "0", "0"},  {"paid_amount", "0", "0"},  {"agree_inhand", "", ""},
    };
    // The new rows are added next to retrieved ones, hence the row numbers kept in pr and sr.
    long pr = po.InsertRow(0), sr = so.InsertRow(0);
    for (auto& i : initial) {
        EXPECT_EQ(po.GetItemString(pr, i.column).str(), i.po) << i.column;
        EXPECT_EQ(so.GetItemString(sr, i.column).str(), i.so) << i.column;
    }
    // str() of a null value is the empty text, so the table above cannot tell null from empty.
    // This line settles that agree_inhand starts as null.
    EXPECT_TRUE(po.GetItemString(pr, "agree_inhand").isNull());
}

TEST_P(OrderGrids, TheListOfADropDownColumnHasItsOwnFilter) {
    DataWindow head;
    ASSERT_EQ(head.SetDataObject("sm_dw_saleorder_head"), 1);
    head.SetTransObject(tx());
    head.InsertRow(0);
    host::DataGrid* list = nullptr;
    ASSERT_EQ(head.GetChild("customer_no", list), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(head.GetChild("memo", list), -1);
    // The list is fetched again, so the calls below do not depend on what the failed GetChild for
    // memo left in the pointer.
    ASSERT_EQ(head.GetChild("customer_no", list), 1);
    // The list already holds its rows although the test never retrieves it.
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_EQ(list->SetTransObject(tx()), 1);  // fetches nothing new
    // SetFilter stores the expression, and the rows move when Filter runs. Of the two rows one
    // stays in the list and the other goes to the filter buffer, so RowCount and FilteredCount are
    // 1 each.
    EXPECT_EQ(list->SetFilter("supcust_flag = 'C'"), 1);
    EXPECT_EQ(list->Filter(), 1);
    EXPECT_EQ(list->RowCount(), 1);
    EXPECT_EQ(list->GetItemString(1, "sup_name").str(), "客户乙");
    EXPECT_EQ(list->FilteredCount(), 1);
}

TEST_P(OrderGrids, LinesSaveWithIdentityReadBackAndTwoLinesOfOneItem) {
    DataStore lines;
    ASSERT_EQ(lines.SetDataObject("co_dw_orderdetail"), 1);
    lines.SetTransObject(tx());
    ASSERT_EQ(lines.Retrieve("PO0002"), 0);
    // The two lines share sheet and item and differ in quantity, 2 and 4. That leaves the flow id
    // as what tells them apart in the table.
    for (int i = 0; i < 2; ++i) {
        long r = lines.InsertRow(0);
        lines.SetItem(r, "sheet_no", Value("PO0002"));
        lines.SetItem(r, "item_no", Value("I003"));
        lines.SetItem(r, "base_price", Value(dec("1.5")));
        lines.SetItem(r, "order_qnty", Value(dec(i ? "4" : "2")));
        // sub_amount_tmp is computed and sub_amount is the stored column, so the amount has to be
        // copied over before Update, and after price and quantity are set.
        lines.SetItem(r, "sub_amount", lines.GetItemDecimal(r, "sub_amount_tmp"));
        lines.SetItem(r, "item_name", Value("改名"));  // an item column: never written
    }
    ASSERT_EQ(lines.Update(), 1) << tx().SQLErrText;
    ASSERT_EQ(tx().commit(), 0);
    // The ids are read before any new retrieve, so it is Update itself that must have put them
    // into the rows.
    Value id1 = lines.GetItem(1, "co_t_order_child_flow_id"), id2 = lines.GetItem(2, "co_t_order_child_flow_id");
    ASSERT_FALSE(id1.isNull());
    ASSERT_FALSE(id2.isNull());
    EXPECT_NE(id1.str(), id2.str());
    EXPECT_EQ(lines.GetItemStatus(1, 0), ItemStatus::NotModified);
    EXPECT_EQ(lines.Retrieve("PO0002"), 2);
    // Both lines have the same item, so quantity is the one usable order here. Row 2 becomes the
    // line with 4 pieces and the amount 1.5 * 4 = 6.
    lines.SetSort("order_qnty A");
    lines.Sort();
    EXPECT_EQ(lines.GetItemDecimal(2, "sub_amount").dec().toString(), "6");
    // After the retrieve the name comes from the item table again, and the text set by script
    // before the save is gone.
    EXPECT_EQ(lines.GetItemString(1, "item_name").str(), "芬达");
    EXPECT_EQ(lines.GetItemString(1, "pack_unit").str(), "''");
    // a change of a retrieved line finds it by its key
    lines.SetItem(2, "order_qnty", Value(dec("5")));
    ASSERT_EQ(lines.Update(), 1) << tx().SQLErrText;
    tx().commit();
    Value q;
    // The check goes to the table by the line's own flow id, since sheet and item would match both
    // lines.
    ASSERT_EQ(tx().selectInto("select order_qnty from co_t_order_child where flow_id = ?",
                              {lines.GetItem(2, "co_t_order_child_flow_id")}, {&q}),
              0);
    EXPECT_EQ(q.dec().toString(), "5");
}

TEST_P(OrderGrids, FilterAndSortSurviveARetrieve) {
    DataStore lines;
    ASSERT_EQ(lines.SetDataObject("co_dw_orderdetail"), 1);
    lines.SetTransObject(tx());
    lines.SetFilter("order_qnty > 10");
    lines.Filter();
    // Retrieve applies the stored filter and answers the count of rows left in view. The
    // quantities are 12 and 10, so I001 passes and I002 goes to the filter buffer.
    ASSERT_EQ(lines.Retrieve("PO0001"), 1);
    EXPECT_EQ(lines.GetItemString(1, "item_no").str(), "I001");
    EXPECT_EQ(lines.FilteredCount(), 1);
    lines.SetFilter("");
    lines.Filter();
    // Sort is not called here. The retrieve applies the stored order by itself and puts quantity
    // 10 before 12.
    lines.SetSort("order_qnty A");
    ASSERT_EQ(lines.Retrieve("PO0001"), 2);
    EXPECT_EQ(lines.GetItemString(1, "item_no").str(), "I002");
}

TEST_P(OrderGrids, RetrieveEventsCanStopAndAppend) {
    DataStore lines;
    ASSERT_EQ(lines.SetDataObject("co_dw_orderdetail"), 1);
    lines.SetTransObject(tx());
    std::vector<std::string> log;
    // The handler captures this variable by reference, so changing it between calls gives the next
    // retrieve another answer without a new handler.
    long startAnswer = 0;
    lines.on("retrievestart", [&](const Values&) {
        log.push_back("start");
        return Value(startAnswer);
    });
    lines.on("retrieverow", [&](const Values& a) {
        log.push_back("row " + a[0].str());
        return Value(0);
    });
    lines.on("retrieveend", [&](const Values& a) {
        log.push_back("end " + a[0].str());
        return Value(0);
    });
    EXPECT_EQ(lines.Retrieve("PO0001"), 2);
    startAnswer = 2;  // keep the rows
    // With answer 2 the two rows of PO0001 stay and the line of SO0001 is appended. The result
    // counts all rows present, and the row event goes on with number 3.
    EXPECT_EQ(lines.Retrieve("SO0001"), 3);
    startAnswer = 1;  // no retrieve
    // Answer 1 stops before any row is touched: the result is -1, the three rows stay, and neither
    // retrieverow nor retrieveend fires. That is why the log ends with a lone start.
    EXPECT_EQ(lines.Retrieve("PO0001"), -1);
    EXPECT_EQ(lines.RowCount(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "row 1", "row 2", "end 2", "start", "row 3", "end 3", "start"}));
    // a broken statement fires dberror and answers -1
    int dberrors = 0;
    lines.on("dberror", [&](const Values&) {
        ++dberrors;
        return Value(1);
    });
    lines.SetSQLSelect("select no_such_column from co_t_order_child");
    startAnswer = 0;
    EXPECT_EQ(lines.Retrieve("PO0001"), -1);
    EXPECT_EQ(dberrors, 1);
    EXPECT_TRUE(gridtest::shown().empty());  // the handler answered 1: no message
    // Ends the transaction in which the statement failed, so that nothing later runs inside it.
    tx().rollback();
}

BACKOFFICE_INSTANTIATE_BACKENDS(OrderGrids);

}  // namespace
