// The sales item chooser sm_w_item_choose opened on caller grids of the
// test's own: how the parameter is read, the prices a sales sheet's lines
// receive, the column writer's presence test, the list's statement and its
// count label.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/global.h"
#include "framework/structures.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/ui.h"
#include "host/window.h"
#include "item_chooser/list_statement.h"
#include "item_chooser/register.h"
#include "item_chooser/sm_w_item_choose.h"
#include "tests/support/session.h"

namespace {

using host::Value;
using item_chooser::sm_w_item_choose;

// A sales sheet's line columns as the chooser writes them, a quantity of 6
// on a new line.
const char* kSalesLines = R"(grid t_sales_lines
  style: grid
column item_no
  type: char(13)
column branch_no
  type: char(6)
column sale_qnty
  type: decimal(4)
  initial: 6
column price
  type: decimal(4)
column new_price
  type: decimal(4)
column discount
  type: decimal(4)
column num1
  type: decimal(4)
column other2
  type: char(20)
column real_price
  type: decimal(4)
column other3
  type: char(20)
column sale_price
  type: decimal(4)
column base_price
  type: decimal(4)
column other4
  type: decimal(4)
column item_name
  type: char(40)
column unit_no
  type: char(4)
column cust_id
  type: char(10)
column oper_id
  type: char(4)
column oper_date
  type: date
)";

class SalesChooserTest : public testsupport::SessionTest {
protected:
    SalesChooserTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        framework::gvar.apptitle = "商业管理系统";
        framework::gvar.g_branch_no = "000";
        framework::gvar.operinfo.operid = "1001";
        item_chooser::registerWindows();
        std::string error;
        ASSERT_EQ(lines.Create(kSalesLines, error), 1) << error;
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('TC01', 'C', '测试客户')");
        exec("insert into bi_t_item_cls (item_clsno, item_flag, item_clsname) values ('T9', '0', '测试类')");
        // item, base price (price), wholesale base price (base_price), retail, pack size
        exec("insert into bi_t_item_info (item_no, item_name, unit_no, item_clsno, price, base_price, sale_price, "
             "num1, display_flag) values "
             "('TA', '甲', '瓶', 'T9', 8, 10, 15, 12, '1'), ('TB', '乙', '瓶', 'T9', 8, 10, 15, 0, '1'), "
             "('TC', '丙', '瓶', 'T9', 8, 10, 15, 6, '1'), ('TD', '丁', '瓶', 'T9', 8, 0, 15, null, '1'), "
             "('TE', '戊', '瓶', 'T9', 0, 0, null, null, '1')");
        exec("insert into bi_t_cust_price (cust_id, item_no, new_price, discount) values "
             "('TC01', 'TB', 0, 0.9), ('TC01', 'TC', 12, 0.9), ('TC01', 'TD', 0, 0.9)");
        exec("insert into bi_t_item_price (item_no, branch_no, sale_price) values "
             "('TA', '001', 20), ('TB', '001', 0), ('TD', '001', -1)");
    }

    // Opens the chooser on the lines with the parameter; `act` plays the
    // operator inside it.
    void choose(const std::string& sheetType, const std::string& objectname,
                const std::function<void(sm_w_item_choose&)>& act, host::DataGrid* grid = nullptr) {
        op.onDialog("sm_w_item_choose", [&](host::Window& w) { act(dynamic_cast<sm_w_item_choose&>(w)); });
        framework::pub_s_dwobject parm;
        parm.dw_control = grid ? grid : &lines;
        parm.x = sheetType;
        parm.objectname = objectname;
        ASSERT_EQ(host::OpenWithParm("sm_w_item_choose", host::Parm::object(parm)), 1);
        EXPECT_EQ(host::Message().StringParm, "OK");
    }

    // Lists the test class and selects every row.
    static void selectAll(sm_w_item_choose& d) {
        long root = d.tv_1.FindItem(host::TreeNavigation::RootTreeItem, 0);
        long node = -1;
        for (long h : d.tv_1.children(root)) {
            host::TreeViewItem it;
            d.tv_1.GetItem(h, it);
            if (it.Data.str() == "T9") node = h;
        }
        ASSERT_GT(node, 0);
        d.tv_1.OperatorSelect(node);
        d.cbx_all.OperatorClick();
    }

    std::string text(long row, const char* column) {
        Value v = lines.GetItem(row, column);
        return v.isNull() ? "null" : v.type() == host::VType::Decimal ? v.dec().toString() : v.str();
    }

    host::DataStore lines;
};

TEST_P(SalesChooserTest, ParameterGivesCustomerBranchAndDiscount) {
    struct Case {
        const char* parm;
        const char* branch;
        const char* discount;
    } cases[] = {
        {"TC01^001^0.95", "001", "0.95"}, {"TC01^001", "001", "1"},   {"TC01^^0.95", "000", "0.95"},
        {"TC01^001^1", "001", "1"},       {"TC01^001^0", "001", "1"}, {"TC01^001^1.2", "001", "1"},
        {"TC01^001^-0.5", "001", "1"},    {"TC01^001^abc", "001", "1"}, {"TC01", "000", "1"},
        {"TC01^001^0.5^9", "001", "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parm);
        choose("SO", c.parm, [&](sm_w_item_choose& d) {
            EXPECT_EQ(d.is_cust, "TC01");
            EXPECT_EQ(d.is_branch, c.branch);
            EXPECT_EQ(d.id_discount.toString(), c.discount);
            EXPECT_EQ(d.is_transno, "SO");
            EXPECT_FALSE(d.ddplb_guest.Enabled);
            EXPECT_EQ(d.dw_1.RowCount(), 0);
            EXPECT_EQ(d.il_currentrow, 1);
            EXPECT_EQ(d.il_lastclickedrow, 0);
            d.cb_cancel.OperatorClick();
        });
    }
}

TEST_P(SalesChooserTest, SalesSheetLinesGetThePriceOfTheFirstPositiveAlternative) {
    host::setClock(host::DateTime{{2026, 12, 21}, {10, 0, 0}});
    choose("SO", "TC01^001^0.95", [&](sm_w_item_choose& d) {
        selectAll(d);
        ASSERT_EQ(d.dw_1.RowCount(), 5);
        d.dw_1.SetSort("item_no A");
        d.dw_1.Sort();
        d.cbx_all.OperatorClick();
        d.cbx_all.OperatorClick();
        d.cb_ok.OperatorClick();
    });
    // The five items, and the empty entry line after them.
    ASSERT_EQ(lines.RowCount(), 6);
    EXPECT_TRUE(lines.GetItemString(6, "item_no").isNull());
    // row: item, price, new_price, num1, other2, real_price, other3, sale_price, base_price, other4
    const char* expected[][10] = {
        // no customer price: the wholesale base price; pack 12 of a quantity 6
        {"TA", "8", "10", "12", "0.5000", "9.5", "9.5000", "10", "10", "20"},
        // the customer's discount on the wholesale base price; pack 0; branch price 0
        {"TB", "8", "10", "0", "null", "8.55", "8.5500", "9", "9", "15"},
        // the customer's own price, its discount not applied
        {"TC", "8", "10", "6", "1.0000", "11.4", "11.4000", "12", "12", "15"},
        // discount on a wholesale base price 0: the base price; branch price -1 kept
        {"TD", "8", "0", "null", "null", "7.6", "7.6000", "8", "8", "-1"},
        // nothing above 0: the price columns stay as the line had them
        {"TE", "0", "0", "null", "null", "null", "null", "null", "null", "0"},
    };
    const char* columns[] = {"item_no", "price", "new_price", "num1", "other2",
                             "real_price", "other3", "sale_price", "base_price", "other4"};
    for (long r = 1; r <= 5; ++r) {
        SCOPED_TRACE(expected[r - 1][0]);
        for (int c = 0; c < 10; ++c) EXPECT_EQ(text(r, columns[c]), expected[r - 1][c]) << columns[c];
        EXPECT_EQ(text(r, "discount"), "0.95");
        EXPECT_EQ(text(r, "cust_id"), "TC01");
        EXPECT_EQ(text(r, "oper_id"), "1001");
        EXPECT_EQ(host::String(lines.GetItemDate(r, "oper_date"), Value("yyyy-mm-dd")).str(), "2026-12-21");
        EXPECT_EQ(text(r, "sale_qnty"), "6");
    }
}

TEST_P(SalesChooserTest, ColumnWriterTestsTheCallersObjectNames) {
    choose("SO", "TC01^001", [&](sm_w_item_choose& d) {
        const Value today = host::Today();
        const Value none{std::string()};
        lines.InsertRow(0);
        // A row below 1 is refused whatever the kind.
        EXPECT_EQ(d.wf_pos_column(lines, "item_name", 0, Value("x"), Value(0), "S", today), -1);
        EXPECT_EQ(d.wf_pos_column(lines, "item_name", -1, Value("x"), Value(0), "Q", today), -1);
        // Kinds in either case; anything else writes nothing.
        EXPECT_EQ(d.wf_pos_column(lines, "item_name", 1, Value("甲"), Value(0), "s", today), 1);
        EXPECT_EQ(lines.GetItemString(1, "item_name").str(), "甲");
        EXPECT_EQ(d.wf_pos_column(lines, "item_name", 1, Value("乙"), Value(0), "SX", today), 1);
        EXPECT_EQ(d.wf_pos_column(lines, "item_name", 1, Value("乙"), Value(0), "", today), 1);
        EXPECT_EQ(lines.GetItemString(1, "item_name").str(), "甲");
        // A name with a capital is never found.
        EXPECT_EQ(d.wf_pos_column(lines, "Item_name", 1, Value("乙"), Value(0), "S", today), 1);
        EXPECT_EQ(lines.GetItemString(1, "item_name").str(), "甲");
        // A null value makes the cell null.
        EXPECT_EQ(d.wf_pos_column(lines, "item_name", 1, Value::null(host::VType::String), Value(0), "S", today), 1);
        EXPECT_TRUE(lines.GetItemString(1, "item_name").isNull());
        EXPECT_EQ(d.wf_pos_column(lines, "real_price", 1, none, Value(host::Decimal(3)), "N", today), 1);
        EXPECT_EQ(text(1, "real_price"), "3");
        lines.Reset();
        d.cb_cancel.OperatorClick();
    });
}

TEST_P(SalesChooserTest, GridWithoutItemCodeTakesNothing) {
    host::DataStore bare;
    ASSERT_EQ(bare.Create("grid t_bare\n  style: grid\ncolumn item_name\n  type: char(40)\n"), 1);
    choose(
        "SO", "TC01^001",
        [&](sm_w_item_choose& d) {
            selectAll(d);
            EXPECT_EQ(d.wf_item_choose("add"), -1);
            EXPECT_EQ(d.il_selectrow, 0);
            d.cb_ok.OperatorClick();
        },
        &bare);
    EXPECT_EQ(bare.RowCount(), 0);
}

TEST_P(SalesChooserTest, CallerGridWithoutDefinitionLeavesTheDialogEmpty) {
    host::DataStore empty;
    choose(
        "SO", "TC01^001",
        [&](sm_w_item_choose& d) {
            EXPECT_EQ(d.tv_1.TotalItems(), 0);
            EXPECT_TRUE(d.il_dwstr.empty());
            EXPECT_TRUE(d.ddplb_guest.Enabled);
            d.cb_ok.OperatorClick();
        },
        &empty);
}

TEST_P(SalesChooserTest, FindNextSearchesFromTheStartRow) {
    choose("SO", "TC01^001", [&](sm_w_item_choose& d) {
        EXPECT_EQ(d.wf_find_item(Value("*"), 1), 0);  // no rows yet
        selectAll(d);
        d.dw_1.SetSort("item_no A");
        d.dw_1.Sort();
        EXPECT_EQ(d.wf_find_item(Value(std::string()), 1), 0);
        EXPECT_EQ(d.wf_find_item(Value("*"), 3), 3);
        EXPECT_EQ(d.wf_find_item(Value("丙"), 1), 3);
        EXPECT_EQ(d.wf_find_item(Value(">=10"), 2), 2);  // stock 0, wholesale base price 10
        EXPECT_EQ(d.wf_find_item(Value("<0"), 1), 0);
        d.il_findrow = 7;
        EXPECT_EQ(d.wf_find_item(Value("TA"), 5), 1);    // from the last row: starts again at 1
        EXPECT_EQ(d.il_findrow, 1);
        d.il_findrow = 7;
        EXPECT_EQ(d.wf_find_item(Value("无'"), 1), 0);
        EXPECT_EQ(d.il_findrow, 1);
        d.cb_cancel.OperatorClick();
    });
}

// For given codes the list's statement reaches the stock and price rows by
// their whole key, and lists what the grid's own statement lists: the same
// rows with the same values in the same order, for given codes, "%" and
// codes with "_" in them.
TEST_P(SalesChooserTest, ListStatementForGivenCodesListsWhatTheGridsOwnLists) {
    exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('TX01', 'C', '另一客户'), "
         "('T_01', 'C', '下划线客户')");
    exec("insert into bi_t_cust_price (cust_id, item_no, new_price, discount) values ('TX01', 'TA', 11, 0.8), "
         "('TX01', 'TB', 7, 1), ('T_01', 'TB', 6, 1)");
    exec("insert into ic_t_branch_stock (item_no, branch_no, stock_qty) values ('TA', '000', 5), ('TA', '001', 7), "
         "('TC', '001', 3), ('TB', '0_1', 2), ('TB', '001', null)");
    host::DataStore own;
    ASSERT_EQ(own.SetDataObject("sm_dw_item_select_info"), 1);
    own.SetTransObject(tx());
    const std::string grid = own.GetSQLSelect();
    const std::string keyed = item_chooser::listStatement(grid, "001", "TC01");
    EXPECT_EQ(keyed.find(":as_branchno = '%'"), std::string::npos) << keyed;
    EXPECT_EQ(keyed.find(":as_custid = '%'"), std::string::npos) << keyed;
    EXPECT_EQ(item_chooser::listStatement(grid, "%", "%"), grid);

    auto shown = [](const Value& v) {
        return v.isNull() ? std::string("null") : v.type() == host::VType::Decimal ? v.dec().toString() : v.str();
    };
    const struct {
        const char* branch;
        const char* customer;
    } cases[] = {{"000", "TC01"}, {"001", "TX01"}, {"%", "TX01"}, {"001", "%"},
                 {"%", "%"},      {"0_1", "T_01"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.branch) + " " + c.customer);
        host::DataStore list;
        ASSERT_EQ(list.SetDataObject("sm_dw_item_select_info"), 1);
        ASSERT_EQ(list.SetSQLSelect(item_chooser::listStatement(grid, c.branch, c.customer)), 1);
        list.SetTransObject(tx());
        const Value b{std::string(c.branch)}, cu{std::string(c.customer)}, cls{std::string("T9")},
            none{std::string()}, display{std::string("1")};
        const long rows = own.Retrieve(b, cu, cls, none, none, display);
        ASSERT_GT(rows, 0);
        ASSERT_EQ(list.Retrieve(b, cu, cls, none, none, display), rows);
        for (long r = 1; r <= rows; ++r)
            for (int col = 1; col <= own.columnCount(); ++col)
                EXPECT_EQ(shown(list.GetItem(r, col)), shown(own.GetItem(r, col))) << "row " << r << " column " << col;
    }
}

// The count label shows the rows the retrieve read, also those that the
// filter in force hides; a retrieve that shows none refreshes it to 0.
TEST_P(SalesChooserTest, CountLabelShowsTheRowsRead) {
    choose("SO", "TC01^001", [&](sm_w_item_choose& d) {
        selectAll(d);
        EXPECT_EQ(d.st_row.Text(), "已选：0 共：5");
        EXPECT_EQ(d.il_rowcount, 5);
        d.em_find.OperatorKeyDown("甲");
        ASSERT_EQ(d.dw_1.RowCount(), 1);
        d.cbx_display.OperatorClick();
        EXPECT_EQ(d.dw_1.RowCount(), 1);
        EXPECT_EQ(d.st_row.Text(), "已选：0 共：5");
        EXPECT_EQ(d.il_rowcount, 1);
        d.em_find.OperatorKeyDown("无此商品");
        d.cbx_display.OperatorClick();
        EXPECT_EQ(d.dw_1.RowCount(), 0);
        EXPECT_EQ(d.st_row.Text(), "已选：0 共：0");
        EXPECT_EQ(d.il_rowcount, 0);
        d.cb_cancel.OperatorClick();
    });
}

BACKOFFICE_INSTANTIATE_BACKENDS(SalesChooserTest);

}  // namespace
