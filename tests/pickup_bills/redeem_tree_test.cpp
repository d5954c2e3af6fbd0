// The redemption dialog's tree of sheets: built from the period at opening,
// by refresh and by query (through the date-range dialog), one node per day,
// per sheet (its state's picture) and per bill; selecting a sheet loads it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/functions.h"
#include "pickup_bills/vrel_sm_w_salesheet_batch_date.h"
#include "tests/pickup_bills/redeem_dialog.h"
#include "tests/support/tree_text.h"

namespace {

using host::Value;
using pickup_bills::vrel_sm_dw_salesheet_get;

class RedeemTreeTest : public redeemtest::RedeemDialogTest {
protected:
    void SetUp() override {
        RedeemDialogTest::SetUp();
        if (HasFatalFailure()) return;
        // 0001 approved with three bills and 0002 entered late on the first
        // of March, 0005 in another state on the fifth.
        exec("insert into sm_t_salesheet_get (sheet_no, branch_no, bill_no, cust_no, bill_amt, approve_flag, oper_id, "
             "oper_date) values "
             "('200903010001', '000', 'A1', 'C001', 10, '1', '1001', '2009-03-01 09:00:00'), "
             "('200903010001', '000', 'A2', 'C001', 10, '1', '1001', '2009-03-01 09:00:00'), "
             "('200903010001', '000', 'A3', 'C001', 10, '1', '1001', '2009-03-01 09:00:00'), "
             "('200903010002', '000', 'B1', 'C002', 20, '0', '1001', '2009-03-01 23:30:00'), "
             "('200903050001', '000', '200903050009', 'C002', 30, '2', '1001', '2009-03-05 08:00:00')");
        ASSERT_EQ(tx().commit(), 0);
    }

    // The tree as text: label#picture, children in parentheses.
    static std::string treeText(const host::TreeView& tv) { return testsupport::treeText(tv, 0, true); }

    // The operator asks for a new period in the date-range dialog.
    void query(vrel_sm_dw_salesheet_get& d, const std::string& from, const std::string& to) {
        op.onDialog("vrel_sm_w_salesheet_batch_date", [from, to](host::Window& w) {
            auto& dd = dynamic_cast<pickup_bills::vrel_sm_w_salesheet_batch_date&>(w);
            if (from.empty()) {
                dd.cb_2.OperatorClick();
                return;
            }
            dd.em_from.OperatorType(from);
            dd.em_to.OperatorType(to);
            dd.cb_1.OperatorClick();
        });
        d.cb_query.OperatorClick();
        EXPECT_EQ(op.pendingDialogs(), 0u);
    }
};

const char* kRootOnly = "批量收款单据列表#1";
const char* kMarch = "批量收款单据列表#1 (2009/03/01日#2 (200903010001#4 (A1#6, A2#6, A3#6), 200903010002#3 (B1#6)), "
                     "2009/03/05日#2 (200903050001#5 (200903050009#6)))";

// At opening: a month back on the server to the workstation's tomorrow;
// the stored sheets of 2009 are older, so only the root shows.
TEST_P(RedeemTreeTest, OpeningListsTheLastMonthUpToTomorrow) {
    Value serverFrom = Value(host::DateTime{});
    ASSERT_EQ(tx().selectInto("select dateadd(month, -1, getdate()) from sys_t_system"
                              " where lower(sys_var_id) = 'database_version'",
                              {}, {&serverFrom}),
              0);
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        EXPECT_EQ(treeText(d.tv_1), kRootOnly);
        EXPECT_EQ(d.idt_to.datetime(),
                  (host::DateTime{host::RelativeDate(host::Today(), Value(1)).date(), host::Time{}}));
        // The server's clock moves on between the two reads: within a minute.
        const long long apart = host::DaysAfter(d.idt_from, serverFrom).lng();
        EXPECT_EQ(apart, 0);
        EXPECT_EQ(d.idt_from.datetime().time.hour, serverFrom.datetime().time.hour);
        EXPECT_EQ(d.dw_1.RowCount(), 1);
        EXPECT_EQ(d.tv_1.FindItem(host::TreeNavigation::CurrentTreeItem, 0), -1);
    });
}

// Without the server's version row the period starts in 1900: every sheet
// up to the end of today is listed.
TEST_P(RedeemTreeTest, WithoutTheServerDateEverySheetUpToTodayIsListed) {
    exec("delete from sys_t_system where sys_var_id = 'database_version'");
    ASSERT_EQ(tx().commit(), 0);
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        EXPECT_EQ(d.idt_from.datetime(), host::DateTime{});
        EXPECT_EQ(treeText(d.tv_1), kMarch);
    });
}

// Querying: days in order, sheets of a day in their entry order, a sheet of
// three bills once with its three bills, the pictures by state; a period of
// one day takes the whole day; Cancel keeps period and tree; a first day
// after the last lists nothing.
TEST_P(RedeemTreeTest, QueryListsTheSheetsOfThePeriodByDay) {
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        query(d, "2009/03/01", "2009/03/05");
        EXPECT_EQ(treeText(d.tv_1), kMarch);
        EXPECT_EQ(d.idt_from.datetime(), (host::DateTime{host::Date{2009, 3, 1}, host::Time{}}));
        EXPECT_EQ(d.idt_to.datetime(), (host::DateTime{host::Date{2009, 3, 6}, host::Time{}}));

        query(d, "", "");
        EXPECT_EQ(treeText(d.tv_1), kMarch);
        EXPECT_EQ(d.idt_to.datetime(), (host::DateTime{host::Date{2009, 3, 6}, host::Time{}}));

        query(d, "2009/03/01", "2009/03/01");
        EXPECT_EQ(treeText(d.tv_1), "批量收款单据列表#1 (2009/03/01日#2 (200903010001#4 (A1#6, A2#6, A3#6), "
                                    "200903010002#3 (B1#6)))");
        query(d, "2009/03/05", "2009/03/01");
        EXPECT_EQ(treeText(d.tv_1), kRootOnly);
    });
}

// Selecting: a sheet node loads its sheet, dropping unsaved edits; the root
// and a day load nothing; a bill whose number has twelve characters loads
// that number as a sheet. A sheet stored since the last build shows after
// a refresh, and its new state only then.
TEST_P(RedeemTreeTest, SelectingASheetLoadsItAndRefreshShowsNewSheets) {
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        query(d, "2009/03/01", "2009/03/05");
        auto pick = [&](const std::string& label) {
            const long h = d.tv_1.findLabel(label);
            ASSERT_GT(h, 0) << label;
            d.tv_1.OperatorSelect(h);
        };
        pick("200903010001");
        ASSERT_EQ(d.dw_1.RowCount(), 3);
        EXPECT_EQ(d.dw_1.GetItemString(1, "approve_flag").str(), "1");
        pick("2009/03/05日");
        pick("批量收款单据列表");
        EXPECT_EQ(d.dw_1.RowCount(), 3);
        pick("200903010002");
        ASSERT_EQ(d.dw_1.RowCount(), 1);
        d.dw_1.SetItem(1, "cust_no", Value("C003"));
        pick("A1");
        EXPECT_EQ(d.dw_1.RowCount(), 1);
        pick("200903050009");
        EXPECT_EQ(d.dw_1.RowCount(), 0);
        // The empty grid: saving and removing a row do nothing, deleting
        // finds nothing, adding a row starts a new sheet.
        d.cb_save.OperatorClick();
        d.cb_delrow.OperatorClick();
        EXPECT_TRUE(op.boxes().empty());
        d.cb_delete.OperatorClick();
        ASSERT_EQ(op.boxes().size(), 1u);
        EXPECT_EQ(op.boxes().back().text, "查无数据！");
        d.cb_addrow.OperatorClick();
        ASSERT_EQ(d.dw_1.RowCount(), 1);
        EXPECT_EQ(d.dw_1.GetItemString(1, "sheet_no").str().substr(0, 8),
                  host::String(host::Today(), Value("yyyymmdd")).str());
        pick("200903010002");
        EXPECT_EQ(d.dw_1.GetItemString(1, "cust_no").str(), "C002");
        EXPECT_EQ(op.boxes().size(), 1u);
        // A loaded bill is on the sheet: typed again in a new row it is
        // refused as entered twice.
        d.cb_addrow.OperatorClick();
        EXPECT_EQ(typeInto(d.dw_1, 2, "bill_no", "B1"), -1);
        ASSERT_EQ(op.boxes().size(), 2u);
        EXPECT_EQ(op.boxes().back().text, "该单据已经录入！");
        d.dw_1.OperatorEscape();

        exec("update sm_t_salesheet_get set approve_flag = '1' where sheet_no = '200903010002'");
        exec("insert into sm_t_salesheet_get (sheet_no, branch_no, bill_no, cust_no, bill_amt, approve_flag, oper_id, "
             "oper_date) values ('200903050002', '000', 'C1', 'C001', 10, '0', '1001', '2009-03-05 09:00:00')");
        ASSERT_EQ(tx().commit(), 0);
        EXPECT_EQ(treeText(d.tv_1), kMarch);
        d.cb_refresh.OperatorClick();
        EXPECT_EQ(treeText(d.tv_1), "批量收款单据列表#1 (2009/03/01日#2 (200903010001#4 (A1#6, A2#6, A3#6), "
                                    "200903010002#4 (B1#6)), 2009/03/05日#2 (200903050001#5 (200903050009#6), "
                                    "200903050002#3 (C1#6)))");
    });
}

BACKOFFICE_INSTANTIATE_BACKENDS(RedeemTreeTest);

}  // namespace
