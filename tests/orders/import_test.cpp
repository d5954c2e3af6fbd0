// The order sheet's handler of the framework's line import, one imported
// line at a time, on the line grid states the scenario files cannot set up.
#include <gtest/gtest.h>

#include "framework/global.h"
#include "framework/login.h"
#include "framework/register.h"
#include "host/window.h"
#include "orders/co_w_sheet_orderinfo.h"
#include "orders/register.h"
#include "tests/support/session.h"

namespace {

using host::Value;
using orders::co_w_sheet_orderinfo;

class ImportLineTest : public testsupport::SessionTest {
protected:
    ImportLineTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        orders::registerWindows();
        ASSERT_NO_FATAL_FAILURE(logIn());
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('TS01', 'S', '测试供应商')");
        exec("insert into bi_t_item_info (item_no, item_name, unit_no, num1, price, base_price, display_flag, sup_no) "
             "values ('T01', '商品T01', '个', 6, 3, 4, '1', 'TS01')");
        ASSERT_EQ(tx().commit(), 0);
    }

    co_w_sheet_orderinfo& open() {
        co_w_sheet_orderinfo& sheet = openWindow<co_w_sheet_orderinfo>("co_w_sheet_orderinfo", "/PO");
        sheet.dw_1.SetItem(1, "sup_no", Value("TS01"));
        return sheet;
    }
    static void importLine(co_w_sheet_orderinfo& w, const std::string& code, long qty) {
        w.is_import_itemno = code;
        w.il_check_qty = Value(host::Decimal(qty));
        w.TriggerEvent("ue_update_detail");
    }
};

// Only a last line whose code is empty or null is reused: a code of blanks
// is an item code, so the imported item gets a line of its own after it.
TEST_P(ImportLineTest, ALastLineWithABlankCodeIsNotReused) {
    co_w_sheet_orderinfo& w = open();
    ASSERT_EQ(w.dw_2.RowCount(), 1);
    w.dw_2.SetItem(1, "item_no", Value("  "));
    importLine(w, "T01", 12);
    ASSERT_EQ(w.dw_2.RowCount(), 2);
    EXPECT_EQ(w.dw_2.GetItemString(1, "item_no").str(), "  ");
    EXPECT_EQ(w.dw_2.GetItemString(2, "item_no").str(), "T01");
    EXPECT_EQ(w.dw_2.GetItemDecimal(2, "order_qnty").dec().toString(), "12");
    // An empty code is reused.
    w.dw_2.SetItem(1, "item_no", Value(std::string()));
    w.dw_2.InsertRow(0);
    importLine(w, "T01", 6);
    EXPECT_EQ(w.dw_2.RowCount(), 3);
    EXPECT_EQ(w.dw_2.GetItemString(3, "item_no").str(), "T01");
}

BACKOFFICE_INSTANTIATE_BACKENDS(ImportLineTest);

}  // namespace
