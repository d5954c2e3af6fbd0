// The price adjustment and quotation sheets on both backends: the validity
// dates of a line (entered by code), the question when the kind of a sheet
// with lines changes, and every statement of both approvals failed in turn.
#include <gtest/gtest.h>

#include <string>

#include "framework/global.h"
#include "framework/login.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/ui.h"
#include "host/window.h"
#include "pricing/pm_w_sheet_priceaudit_info.h"
#include "pricing/pm_w_sheet_quoteprice_info.h"
#include "pricing/register.h"
#include "tests/support/fault_walk.h"
#include "tests/support/session.h"

namespace {

using host::Value;
using pricing::pm_w_sheet_priceaudit_info;
using pricing::pm_w_sheet_quoteprice_info;

class PriceSheetTest : public testsupport::SessionTest {
protected:
    PriceSheetTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        pricing::registerWindows();
        ASSERT_NO_FATAL_FAILURE(logIn());
        for (int i = 1; i <= 5; ++i) {
            const std::string n = std::to_string(i);
            exec("insert into bi_t_item_info (item_no, item_name, unit_no, price, base_price, sale_price, vip_price, "
                 "display_flag) values ('T590" + n + "', '商品" + n + "', '个', " + n + ", " + n + ", " + n + ", " +
                 n + ", '1')");
        }
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('TC59', 'C', '客户')");
        ASSERT_EQ(tx().commit(), 0);
    }

    template <class W>
    W& open(const std::string& cls, const std::string& parm) {
        return openWindow<W>(cls, parm);
    }
    // A statement that may touch no row.
    void run(const std::string& sql) { ASSERT_GE(tx().execute(sql, {}), 0) << sql << ": " << tx().SQLErrText; }
    static void byCode(host::DataWindow& dw, long row, const std::string& column, const std::string& data) {
        dw.TriggerEvent("ue_itemchanged", {Value(row), Value(column), Value(data)});
    }
    static std::string day(const Value& v) {
        return v.isNull() ? "NULL" : host::String(v, Value("yyyy-mm-dd hh:mm:ss")).str();
    }
};

// The range runs from the start day's 00:00:00 to the end day's 23:59:59;
// a refused date leaves the cell empty and tells the operator.
TEST_P(PriceSheetTest, LineDatesAreCheckedAsWholeDays) {
    host::setClock(host::DateTime{{2027, 1, 31}, {10, 0, 0}});
    auto& w = open<pm_w_sheet_priceaudit_info>("pm_w_sheet_priceaudit_info", "/PA/B");
    // A new wholesale sheet opened on 31 January: valid to 2 March.
    EXPECT_EQ(day(w.dw_2.GetItemDateTime(1, "start_date")), "2027-01-31 00:00:00");
    EXPECT_EQ(day(w.dw_2.GetItemDateTime(1, "end_date")), "2027-03-02 00:00:00");
    EXPECT_EQ(day(w.dw_1.GetItemDateTime(1, "oper_date")), "2027-01-31 00:00:00");

    struct Case {
        const char* column;
        const char* entered;
        bool refused;
    };
    const Case cases[] = {
        {"start_date", "2027-03-02", false},  // the end's day
        {"start_date", "2027-03-03", true},   // a day after the end
        {"end_date", "2027-01-31", false},    // the start's day, counted to 23:59:59
        {"end_date", "2027-01-30", true},
    };
    for (const Case& c : cases) {
        w.dw_2.SetItem(1, "start_date", Value(host::DateTime{{2027, 1, 31}, {}}));
        w.dw_2.SetItem(1, "end_date", Value(host::DateTime{{2027, 3, 2}, {}}));
        const std::size_t before = op.boxes().size();
        byCode(w.dw_2, 1, c.column, c.entered);
        EXPECT_EQ(op.boxes().size() - before, c.refused ? 1u : 0u) << c.column << " " << c.entered;
        if (c.refused) {
            EXPECT_EQ(op.lastBox()->text, "开始日期不能大于结束日期");
            EXPECT_TRUE(w.dw_2.GetItemDateTime(1, c.column).isNull()) << c.column;
        }
    }
    // With no end, any start passes.
    w.dw_2.SetItem(1, "end_date", Value::null(host::VType::DateTime));
    const std::size_t before = op.boxes().size();
    byCode(w.dw_2, 1, "start_date", "2030-01-01");
    EXPECT_EQ(op.boxes().size(), before);
}

// Changing the kind of a sheet with lines asks first; Yes refills the old
// prices for the new kind, No and Cancel keep the kind and the prices. One
// line without an item counts as no lines.
TEST_P(PriceSheetTest, KindChangeAsksWhenLinesHoldItems) {
    auto& w = open<pm_w_sheet_priceaudit_info>("pm_w_sheet_priceaudit_info", "/PA/B");
    EXPECT_EQ(w.dw_1.Describe("price_type.protect"), "1");
    w.dw_1.Modify("price_type.protect='0'");  // as when the opening could not protect it
    ASSERT_EQ(w.dw_1.OperatorSelectDropDown(1, "price_type", "2"), 1);
    EXPECT_TRUE(op.boxes().empty());  // one empty line: no question
    ASSERT_EQ(w.dw_1.OperatorSelectDropDown(1, "price_type", "1"), 1);

    ASSERT_EQ(typeInto(w.dw_2, 1, "item_no", "T5903"), 1);
    w.dw_2.SetItem(1, "vip_price", Value(host::Decimal(0)));
    tx().execute("update bi_t_item_info set vip_price = null, sale_price = 3.5 where item_no = 'T5903'", {});
    tx().commit();
    EXPECT_EQ(w.dw_2.GetItemDecimal(1, "old_price").dec(), host::Decimal(3));

    struct Case {
        const char* answer;
        const char* code;
        const char* kindAfter;
        const char* oldPrice;
    };
    const Case cases[] = {
        {"No", "2", "1", "3"},
        {"Cancel", "2", "1", "3"},
        {"Yes", "2", "2", "3.5"},
        {"Yes", "V", "V", "NULL"},  // no member price: the old price empties
        {"Yes", "C", "C", "NULL"},  // the cost kind refills nothing
    };
    for (const Case& c : cases) {
        const std::size_t before = op.boxes().size();
        op.answer(c.answer);
        w.dw_1.OperatorSelectDropDown(1, "price_type", c.code);
        ASSERT_GT(op.boxes().size(), before);
        const host::ShownBox& question = op.boxes()[before];
        EXPECT_EQ(question.text, "您是否要改变当前单据的[调价类型],\n注意:选[是],价格将随着改变!");
        EXPECT_EQ(question.icon, host::Icon::Exclamation);
        EXPECT_EQ(question.buttons, host::Buttons::YesNoCancel);
        EXPECT_EQ(question.defaultButton, 2);
        EXPECT_EQ(w.dw_1.GetItemString(1, "price_type").str(), c.kindAfter) << c.answer << " " << c.code;
        const Value old = w.dw_2.GetItemDecimal(1, "old_price");
        EXPECT_EQ(old.isNull() ? std::string("NULL") : old.str(), c.oldPrice) << c.answer << " " << c.code;
        if (std::string(c.answer) != "Yes") w.dw_1.OperatorEscape();
    }
}

// Every statement of the price approval (the stored head and lines read
// back, the mark, one update per line) fails in turn: nothing is applied,
// the sheet stays unapproved and editable, and a retry applies every line.
TEST_P(PriceSheetTest, EveryStatementOfThePriceApprovalFailsCleanly) {
    pm_w_sheet_priceaudit_info* w = nullptr;
    testsupport::FaultWalk walk;
    walk.prepare = [&] {
        host::resetWindows();
        run("delete from pm_t_price_flow_detial");
        run("delete from pm_t_flow_main");
        run("update bi_t_item_info set price = 1 where item_no like 'T590%'");
        ASSERT_EQ(tx().commit(), 0);
        w = &open<pm_w_sheet_priceaudit_info>("pm_w_sheet_priceaudit_info", "/PA/P");
        for (long i = 1; i <= 5; ++i) {
            ASSERT_EQ(typeInto(w->dw_2, i, "item_no", "T590" + std::to_string(i)), 1);
            ASSERT_EQ(typeInto(w->dw_2, i, "new_price", std::to_string(10 + i)), 1);
        }
        op.answer("Yes");
        ASSERT_EQ(w->wf_save_sheet(), 1);
    };
    walk.act = [&] { w->uo_1.cb_confirm.OperatorClick(); };
    walk.database = [&] {
        return testsupport::rowsText(tx(), "select item_no, price from bi_t_item_info where item_no like 'T590%' "
                                           "order by item_no") +
               testsupport::rowsText(tx(), "select approve_flag from pm_t_flow_main");
    };
    walk.checkWindow = [&](const std::string& step) {
        EXPECT_EQ(w->dw_1.markText("2"), "") << step;
        EXPECT_EQ(w->dw_2.Describe("datawindow.readonly"), "no") << step;
        EXPECT_TRUE(w->uo_1.cb_confirm.Enabled) << step;
    };
    EXPECT_EQ(testsupport::walkFaults(tx(), op, walk), 8);
}

// A stored cost sheet taken up in the wholesale window: its branch scope is
// read from the stored head. Every statement (the sheet read back, the
// mark, the scope, one update per line) fails in turn and leaves nothing.
TEST_P(PriceSheetTest, EveryStatementOfACostApprovalInAnotherKindsWindowFailsCleanly) {
    pm_w_sheet_priceaudit_info* w = nullptr;
    testsupport::FaultWalk walk;
    walk.prepare = [&] {
        host::resetWindows();
        run("delete from pm_t_price_flow_detial");
        run("delete from pm_t_flow_main");
        run("delete from ic_t_branch_stock where item_no like 'T590%'");
        exec("insert into ic_t_branch_stock (item_no, branch_no, stock_qty, cost_price) values ('T5901', '000', 1, 1)");
        exec("insert into ic_t_branch_stock (item_no, branch_no, stock_qty, cost_price) values ('T5901', '001', 1, 1)");
        ASSERT_EQ(tx().commit(), 0);
        auto& cost = open<pm_w_sheet_priceaudit_info>("pm_w_sheet_priceaudit_info", "/PA/C");
        ASSERT_EQ(typeInto(cost.dw_2, 1, "item_no", "T5901"), 1);
        ASSERT_EQ(typeInto(cost.dw_2, 1, "new_price", "7"), 1);
        ASSERT_EQ(typeInto(cost.dw_2, 2, "item_no", "T5902"), 1);  // no stock row: nothing to change
        ASSERT_EQ(typeInto(cost.dw_2, 2, "new_price", "8"), 1);
        op.answer("Yes");
        ASSERT_EQ(cost.wf_save_sheet(), 1);
        w = &open<pm_w_sheet_priceaudit_info>("pm_w_sheet_priceaudit_info", "/PA/B");
        ASSERT_EQ(w->wf_load_sheet(cost.is_sheetno), 1);
    };
    walk.act = [&] { w->uo_1.cb_confirm.OperatorClick(); };
    walk.database = [&] {
        return testsupport::rowsText(tx(), "select item_no, branch_no, cost_price from ic_t_branch_stock "
                                           "where item_no like 'T590%' order by item_no, branch_no") +
               testsupport::rowsText(tx(), "select approve_flag from pm_t_flow_main");
    };
    walk.checkWindow = [&](const std::string& step) {
        EXPECT_EQ(w->dw_1.markText("2"), "") << step;
        EXPECT_TRUE(w->uo_1.cb_confirm.Enabled) << step;
    };
    EXPECT_EQ(testsupport::walkFaults(tx(), op, walk), 6);
    EXPECT_EQ(testsupport::rowsText(tx(), "select branch_no, cost_price from ic_t_branch_stock where item_no = 'T5901' "
                                          "order by branch_no"),
              "000|7\n001|7\n");
}

// The quotation's approval: the stored sheet read back, the mark and both
// customer-price statements.
TEST_P(PriceSheetTest, EveryStatementOfTheQuotationApprovalFailsCleanly) {
    pm_w_sheet_quoteprice_info* w = nullptr;
    testsupport::FaultWalk walk;
    walk.prepare = [&] {
        host::resetWindows();
        run("delete from pm_t_price_rep_detail");
        run("delete from pm_t_price_rep_master");
        run("delete from bi_t_cust_price where cust_id = 'TC59'");
        exec("insert into bi_t_cust_price (cust_id, item_no, new_price, discount) values ('TC59', 'T5902', 4, 0.5)");
        ASSERT_EQ(tx().commit(), 0);
        w = &open<pm_w_sheet_quoteprice_info>("pm_w_sheet_quoteprice_info", "/BJ");
        ASSERT_EQ(typeInto(w->dw_1, 1, "customer_no", "TC59"), 1);
        ASSERT_EQ(typeInto(w->dw_2, 1, "item_no", "T5901"), 1);
        ASSERT_EQ(typeInto(w->dw_2, 2, "item_no", "T5902"), 1);
        ASSERT_EQ(typeInto(w->dw_2, 2, "rep_price", "6.5"), 1);
        ASSERT_EQ(w->wf_save_sheet(), 1);
    };
    walk.act = [&] { w->uo_1.cb_confirm.OperatorClick(); };
    walk.database = [&] {
        return testsupport::rowsText(tx(), "select item_no, new_price, discount, oper_id from bi_t_cust_price "
                                           "where cust_id = 'TC59' order by item_no") +
               testsupport::rowsText(tx(), "select approve_flag from pm_t_price_rep_master");
    };
    walk.checkWindow = [&](const std::string& step) {
        EXPECT_EQ(w->dw_1.markText("2"), "") << step;
        EXPECT_TRUE(w->uo_1.cb_confirm.Enabled) << step;
    };
    EXPECT_EQ(testsupport::walkFaults(tx(), op, walk), 5);
    EXPECT_EQ(testsupport::rowsText(tx(), "select item_no, new_price, discount from bi_t_cust_price where cust_id = "
                                          "'TC59' order by item_no"),
              "T5901|1|1\nT5902|6.5|1\n");
}

// The browse lists: by approval state and period, only heads whose operator
// is known; the price list leaves out the codes from "3" to "B", the
// quotation list inquiries and partners that are not customers.
TEST_P(PriceSheetTest, BrowseListsShowOnlyTheirOwnSheets) {
    const char* heads[] = {
        "insert into pm_t_flow_main (sheet_no, price_type, oper_date, oper_id, approve_flag) values "
        "('PA2701010001', '1', '2027-01-01 10:00:00', '1001', '1')",
        "insert into pm_t_flow_main (sheet_no, price_type, oper_date, oper_id, approve_flag) values "
        "('PA2701010002', 'C', '2027-01-02 10:00:00', '1001', '0')",
        "insert into pm_t_flow_main (sheet_no, price_type, oper_date, oper_id, approve_flag) values "
        "('PA2701010003', '5', '2027-01-02 10:00:00', '1001', '0')",
        "insert into pm_t_flow_main (sheet_no, price_type, oper_date, oper_id, approve_flag) values "
        "('PA2701010004', '0', '2027-01-02 10:00:00', '9999', '0')",
        "insert into pm_t_flow_main (sheet_no, price_type, oper_date, oper_id, approve_flag) values "
        "('PA2701010005', 'V', '2027-02-02 10:00:00', '1001', '0')",
        "insert into pm_t_price_rep_master (sheet_no, cust_id, oper_date, oper_id, approve_flag, type_flag) values "
        "('BJ2701010001', 'TC59', '2027-01-01 10:00:00', '1001', '0', '0')",
        "insert into pm_t_price_rep_master (sheet_no, cust_id, oper_date, oper_id, approve_flag, type_flag) values "
        "('XJ2701010001', 'TC59', '2027-01-01 10:00:00', '1001', '0', '1')",
        "insert into pm_t_price_rep_master (sheet_no, cust_id, oper_date, oper_id, approve_flag, type_flag) values "
        "('BJ2701010002', 'NONE', '2027-01-01 10:00:00', '1001', '0', '0')",
    };
    for (const char* sql : heads) exec(sql);
    ASSERT_EQ(tx().commit(), 0);
    auto list = [&](const std::string& grid, const std::string& flag) {
        host::DataStore ds;
        EXPECT_EQ(ds.SetDataObject(grid), 1) << grid;
        ds.SetTransObject(tx());
        EXPECT_GE(ds.Retrieve(Value(flag), Value(host::DateTime{{2027, 1, 1}, {}}),
                              Value(host::DateTime{{2027, 1, 31}, {23, 59, 59}})),
                  0)
            << grid << ": " << tx().SQLErrText;
        std::string out;
        for (long r = 1; r <= ds.RowCount(); ++r) out += ds.GetItemString(r, "sheet_no").str() + " ";
        return out;
    };
    EXPECT_EQ(list("pm_dw_price", "%"), "PA2701010001 PA2701010002 ");
    EXPECT_EQ(list("pm_dw_price", "0"), "PA2701010002 ");
    EXPECT_EQ(list("pm_dw_quote_browse", "%"), "BJ2701010001 ");
    EXPECT_EQ(list("pm_dw_inquire_browse", "%"), "");  // TC59 is a customer
}

// A customer's price list into the lines: the first price above 0 of the
// customer's, the discounted wholesale, the wholesale and the purchase price.
TEST_P(PriceSheetTest, CustomerPriceListFillsTheLines) {
    exec("update bi_t_item_info set base_price = 10 where item_no = 'T5901'");
    exec("update bi_t_item_info set base_price = 0, price = 0 where item_no = 'T5903'");
    exec("insert into bi_t_cust_price (cust_id, item_no, new_price, discount) values ('TC59', 'T5901', 0, 0.9)");
    exec("insert into bi_t_cust_price (cust_id, item_no, new_price, discount) values ('TC59', 'T5902', 7.25, 1)");
    exec("insert into bi_t_cust_price (cust_id, item_no, new_price, discount) values ('TC59', 'T5903', null, 1)");
    exec("insert into bi_t_cust_price (cust_id, item_no, new_price, discount) values ('TC59', 'GONE', 5, 1)");
    ASSERT_EQ(tx().commit(), 0);
    auto& w = open<pm_w_sheet_quoteprice_info>("pm_w_sheet_quoteprice_info", "/BJ");
    EXPECT_EQ(w.wf_quote_data("NOBODY"), 1);
    EXPECT_EQ(w.dw_2.RowCount(), 1);
    EXPECT_EQ(w.wf_quote_data("TC59"), 1);
    std::string lines;
    for (long r = 1; r <= w.dw_2.RowCount(); ++r)
        lines += w.dw_2.GetItemString(r, "item_no").str() + "=" + w.dw_2.GetItemDecimal(r, "rep_price").str() + " ";
    EXPECT_EQ(lines, "T5901=9 T5902=7.25 T5903=0 ");
    EXPECT_EQ(w.wf_quote_data("TC59"), 1);  // items on the sheet are not taken twice
    EXPECT_EQ(w.dw_2.RowCount(), 3);
}

BACKOFFICE_INSTANTIATE_BACKENDS(PriceSheetTest);

}  // namespace
