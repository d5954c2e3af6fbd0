// The purchase order's item chooser bi_w_item_choose opened with a
// parameter of the test's own: the items in use of every supplier when no
// supplier is given, a caller's grid with only some of the item columns,
// and a parameter without a grid.
#include <gtest/gtest.h>

#include "data/demo.h"
#include "framework/bi_w_item_choose.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/register.h"
#include "framework/structures.h"
#include "host/datawindow.h"
#include "host/ui.h"
#include "host/window.h"
#include "orders/co_w_sheet_orderinfo.h"
#include "orders/register.h"
#include "tests/support/session.h"

namespace {

using host::Value;
using framework::bi_w_item_choose;

// A caller's line grid with the item code, its name and a quantity only.
const char* kCallerGrid = R"(grid t_caller_lines
  style: grid
column item_no
  type: char(13)
column item_name
  type: char(40)
column order_qnty
  type: decimal(4)
  initial: 0
)";

// Each test opens the dialog modally: the onDialog handler plays the operator while OpenWithParm
// runs, and the results are checked on the caller's grid once it has returned.
class ItemChooserTest : public testsupport::SessionTest {
protected:
    ItemChooserTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so this one has to stop
        // by itself.
        if (HasFatalFailure()) return;
        framework::gvar.apptitle = "商业管理系统";
        framework::gvar.g_branch_no = "000";
        orders::registerWindows();
        takePlainMessages();
        std::string error;
        ASSERT_EQ(caller.Create(kCallerGrid, error), 1) << error;
    }

    // The parameter carries only a pointer to this grid, so it must outlive the dialog.
    host::DataStore caller;
};

TEST_P(ItemChooserTest, WithoutSupplierListsEveryItemInUseAndWritesOnlyTheCallersColumns) {
    // The expected number is read from the database, so it follows the demo data; the check above
    // 10 also makes sure that rows 1 and 2 exist to be ticked.
    const long inUse = count("select count(*) from bi_t_item_info where display_flag = '1'");
    ASSERT_GT(inUse, 10);
    std::string first, second;
    // No row count is -1, so a handler that never ran cannot pass the comparison with inUse.
    long listed = -1;
    op.onDialog("bi_w_item_choose", [&](host::Window& w) {
        auto& dlg = dynamic_cast<bi_w_item_choose&>(w);
        listed = dlg.dw_list.RowCount();
        first = dlg.dw_list.GetItemString(1, "item_no").str();
        second = dlg.dw_list.GetItemString(2, "item_no").str();
        dlg.dw_list.SetItem(1, "cbx_select", Value("1"));
        dlg.dw_list.SetItem(2, "cbx_select", Value("1"));
        dlg.wf_ok();
    });
    // The border field, which carries the supplier code in the next test, is left unset here.
    framework::pub_s_dwobject parm;
    parm.dw_control = &caller;
    parm.x = "PO";
    parm.objectname = "001";
    ASSERT_EQ(host::OpenWithParm("bi_w_item_choose", host::Parm::object(parm)), 1);
    EXPECT_EQ(listed, inUse);
    EXPECT_EQ(host::Message().StringParm, "OK");
    ASSERT_EQ(caller.RowCount(), 3);  // and the empty line for the next item
    EXPECT_TRUE(caller.GetItemString(3, "item_no").isNull());
    EXPECT_EQ(caller.GetItemString(1, "item_no").str(), first);
    EXPECT_EQ(caller.GetItemString(2, "item_no").str(), second);
    EXPECT_FALSE(caller.GetItemString(1, "item_name").str().empty());
    EXPECT_EQ(caller.GetItemDecimal(1, "order_qnty").dec().toString(), "0");
}

// The list is narrowed three times and ticks are set under two of the filters, so the result shows
// whether ticks survive while their rows are hidden.
TEST_P(ItemChooserTest, FilterByCodeOrNameKeepsTicksAndShowsTheBranchStock) {
    tx().execute("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('TS01', 'S', '测试')", {});
    tx().execute("insert into bi_t_item_info (item_no, item_name, num1, price, display_flag, sup_no) values "
                 "('T1', '绿茶', -2, 3, '1', 'TS01'), ('T2', '红茶', 6, 4, '1', 'TS01'), ('T3', '咖啡', 1, 5, '1', 'TS01')",
                 {});
    // Only T2 has stock, and only in branch 001, the one passed as objectname; the 8 read later
    // can come from no other row.
    tx().execute("insert into ic_t_branch_stock (item_no, branch_no, stock_qty) values ('T2', '001', 8)", {});
    ASSERT_EQ(tx().commit(), 0);
    host::DataStore lines;
    ASSERT_EQ(lines.SetDataObject("co_dw_orderdetail"), 1);
    lines.InsertRow(0);
    // T3 is on a line before the dialog opens, and is ticked there as well, to show that it is not
    // entered twice.
    lines.SetItem(1, "item_no", Value("T3"));
    std::vector<long> shown;
    Value stock;
    op.onDialog("bi_w_item_choose", [&](host::Window& w) {
        auto& dlg = dynamic_cast<bi_w_item_choose&>(w);
        shown.push_back(dlg.dw_list.RowCount());
        dlg.wf_filter("茶");
        shown.push_back(dlg.dw_list.RowCount());
        dlg.wf_tick_all();
        dlg.wf_filter("t3");
        shown.push_back(dlg.dw_list.RowCount());
        dlg.dw_list.SetItem(1, "cbx_select", Value("1"));
        // This leaves only T2 on screen, so wf_ok has to pick up the tick of T1 from a hidden row.
        dlg.wf_filter("t2");
        stock = dlg.dw_list.GetItemDecimal(1, "stock_qty");
        dlg.wf_ok();
    });
    framework::pub_s_dwobject parm;
    parm.dw_control = &lines;
    parm.objectname = "001";
    parm.border = "TS01";
    ASSERT_EQ(host::OpenWithParm("bi_w_item_choose", host::Parm::object(parm)), 1);
    // Three items of TS01, then the two whose names contain 茶, then T3 alone, found although its
    // code was typed in lower case.
    EXPECT_EQ(shown, (std::vector<long>{3, 2, 1}));
    EXPECT_EQ(stock.dec().toString(), "8");
    EXPECT_EQ(host::Message().StringParm, "OK");
    // T3 was on a line; T1 and T2 appended, in code order; T1's factor of
    // -2 counts as 1.
    ASSERT_EQ(lines.RowCount(), 4);  // and the empty line for the next item
    // One line was there, T1 and T2 were added and an empty one follows: 1 + 2 + 1 = 4.
    EXPECT_TRUE(lines.GetItemString(4, "item_no").isNull());
    EXPECT_EQ(lines.GetItemString(2, "item_no").str(), "T1");
    EXPECT_EQ(lines.GetItemDecimal(2, "num1").dec().toString(), "1");
    // The line's base_price is filled from the item's price, 3 for T1; the insert above gives the
    // items no base_price.
    EXPECT_EQ(lines.GetItemDecimal(2, "base_price").dec().toString(), "3");
    EXPECT_EQ(lines.GetItemString(3, "item_no").str(), "T2");
    EXPECT_EQ(lines.GetItemDecimal(3, "num1").dec().toString(), "6");
}

TEST_P(ItemChooserTest, WithoutAGridTheChooserTellsAndAnswersNothing) {
    // A leftover answer is planted so that the check for "" proves the dialog clears it.
    host::Message().StringParm = "left over";
    framework::pub_s_dwobject parm;  // no dw_control
    // The open still returns 1, so a caller can tell this case only by the empty StringParm.
    ASSERT_EQ(host::OpenWithParm("bi_w_item_choose", host::Parm::object(parm)), 1);
    EXPECT_EQ(host::Message().StringParm, "");
    ASSERT_EQ(op.boxes().size(), 1u);
    EXPECT_EQ(op.boxes()[0].text, "商品选择没有收到要填写的单据明细！");
    EXPECT_FALSE(host::FindOpenWindow("bi_w_item_choose"));
}

// Tests written with TEST_P run only for the parameters instantiated here; without this line none
// of them would run.
BACKOFFICE_INSTANTIATE_BACKENDS(ItemChooserTest);

}  // namespace
