// The redemption dialog's writing paths with the transaction's fault plan:
// the save (both rows of a new sheet), the deletion of an entered sheet and
// its approval, each statement and the commit failing in turn. After each
// failure the table holds what it held, the grid is as the operator left it,
// and saving, deleting or approving again does what a clean run does.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/global.h"
#include "host/ui.h"
#include "host/window.h"
#include "pickup_bills/register.h"
#include "pickup_bills/vrel_sm_dw_salesheet_get.h"
#include "tests/support/fault_walk.h"
#include "tests/support/session.h"

namespace {

using host::Value;
using pickup_bills::vrel_sm_dw_salesheet_get;

const char* kSheet = "200903010001";

class RedeemFaultsTest : public testsupport::SessionTest {
protected:
    RedeemFaultsTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        pickup_bills::registerWindows();
        ASSERT_NO_FATAL_FAILURE(logIn());
        exec("insert into sa_t_oper_grant (oper_id, func_id, grant_string) values ('1001', 'QX02', '111111')");
        ASSERT_EQ(tx().commit(), 0);
    }

    // The rows of the table the dialog writes, without time stamps.
    std::string stored() {
        return testsupport::rowsText(tx(),
                                     "select sheet_no, bill_no, cust_no, bill_amt, approve_flag, approve_id"
                                     " from sm_t_salesheet_get order by bill_no");
    }

    void clearTable() {
        ASSERT_GE(tx().execute("delete from sm_t_salesheet_get", {}), 0) << tx().SQLErrText;
        ASSERT_EQ(tx().commit(), 0);
    }

    // An entered sheet of two bills, stored.
    void storeEnteredSheet() {
        clearTable();
        exec("insert into sm_t_salesheet_get (sheet_no, branch_no, bill_no, cust_no, bill_amt, approve_flag, oper_id, "
             "oper_date) values (?, '000', 'T0001', 'C001', 100, '0', '1001', '2009-03-01 10:00:00'), "
             "(?, '000', 'T0002', 'C002', 50.5, '0', '1001', '2009-03-01 10:00:00')",
             {Value(kSheet), Value(kSheet)});
        ASSERT_EQ(tx().commit(), 0);
    }

    // Runs `body` inside the open dialog, then closes it.
    void inDialog(const std::function<void(vrel_sm_dw_salesheet_get&)>& body) {
        op.onDialog("vrel_sm_dw_salesheet_get", [&](host::Window& w) {
            body(dynamic_cast<vrel_sm_dw_salesheet_get&>(w));
            host::Close(&w);
        });
        ASSERT_EQ(host::Open("vrel_sm_dw_salesheet_get"), 1);
        EXPECT_EQ(op.pendingDialogs(), 0u);
    }
};

// A new sheet of two checked bills: every statement of the save (the read
// of the stored rows, both inserts) and the commit fail in turn. The grid
// tells the database's message, the save its own; nothing is stored, the
// grid keeps its new rows, and the next save stores the sheet once.
TEST_P(RedeemFaultsTest, EveryStatementOfTheSaveFailingKeepsTheNewSheet) {
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        auto prepare = [&] {
            clearTable();
            d.dw_1.Reset();
            d.TriggerEvent("ue_insert");
            ASSERT_EQ(d.dw_1.RowCount(), 1);
            d.dw_1.SetItem(1, "bill_no", Value("T0001"));
            d.dw_1.SetItem(1, "cust_no", Value("C001"));
            d.dw_1.SetItem(1, "bill_amt", Value(host::Decimal(100)));
            d.cb_addrow.OperatorClick();
            d.dw_1.SetItem(2, "bill_no", Value("T0002"));
            d.dw_1.SetItem(2, "cust_no", Value("C002"));
            d.dw_1.SetItem(2, "bill_amt", Value(*host::Decimal::parse("50.5")));
        };
        prepare();
        const std::string empty = stored();
        tx().armFaults({});
        d.cb_save.OperatorClick();
        const long statements = tx().faultStatements();
        tx().disarmFaults();
        ASSERT_EQ(op.boxes().back().text, "数据保存成功！");
        const std::string clean = stored();
        ASSERT_NE(clean, empty);
        EXPECT_EQ(statements, 3);

        for (long n = 1; n <= statements + 1; ++n) {
            const bool commit = n > statements;
            const std::string step = commit ? "failed commit" : "failed statement " + std::to_string(n);
            prepare();
            const std::string grid = testsupport::gridText(d.dw_1);
            db::SqlTransaction::FaultPlan plan;
            if (commit)
                plan.failCommit = true;
            else
                plan.failStatement = n;
            tx().armFaults(plan);
            d.cb_save.OperatorClick();
            EXPECT_TRUE(tx().faultFired()) << step;
            tx().disarmFaults();
            EXPECT_EQ(stored(), empty) << step;
            EXPECT_EQ(op.boxes().back().text, "数据保存失败！") << step;
            EXPECT_EQ(testsupport::gridText(d.dw_1), grid) << step;
            d.cb_save.OperatorClick();
            EXPECT_EQ(op.boxes().back().text, "数据保存成功！") << step;
            EXPECT_EQ(stored(), clean) << step;
            if (HasFailure()) break;
        }
    });
}

// Deleting the stored, entered sheet shown in the grid.
TEST_P(RedeemFaultsTest, EveryStatementOfTheDeletionFailingKeepsTheSheet) {
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        std::string grid;
        testsupport::FaultWalk walk;
        walk.prepare = [&] {
            storeEnteredSheet();
            ASSERT_EQ(d.dw_1.Retrieve(Value(kSheet)), 2);
            grid = testsupport::gridText(d.dw_1);
        };
        walk.act = [&] { d.cb_delete.OperatorClick(); };
        walk.database = [&] { return stored(); };
        walk.checkWindow = [&](const std::string& step) {
            EXPECT_EQ(testsupport::gridText(d.dw_1), grid) << step;
            EXPECT_EQ(op.boxes().back().text.rfind("单据删除失败！\r\n", 0), 0u) << step;
        };
        EXPECT_EQ(testsupport::walkFaults(tx(), op, walk), 1);
    });
}

// Approving the stored, entered sheet: the read of its first row, the mark
// of that row, the mark of every row and the commit fail in turn; the
// sheet stays entered in the table and in the grid.
TEST_P(RedeemFaultsTest, EveryStatementOfTheApprovalFailingKeepsTheSheetEntered) {
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        std::string grid;
        testsupport::FaultWalk walk;
        walk.prepare = [&] {
            storeEnteredSheet();
            ASSERT_EQ(d.dw_1.Retrieve(Value(kSheet)), 2);
            d.dw_1.SetRow(1);
            grid = testsupport::gridText(d.dw_1);
        };
        walk.act = [&] { d.cb_audit.OperatorClick(); };
        walk.database = [&] { return stored(); };
        walk.checkWindow = [&](const std::string& step) {
            EXPECT_EQ(testsupport::gridText(d.dw_1), grid) << step;
            EXPECT_EQ(op.boxes().back().text.rfind("单据审核失败！\r\n", 0), 0u) << step;
        };
        EXPECT_EQ(testsupport::walkFaults(tx(), op, walk), 3);
        EXPECT_EQ(stored(), "200903010001|T0001|C001|100|1|1001\n200903010001|T0002|C002|50.5|1|1001\n");
    });
}

BACKOFFICE_INSTANTIATE_BACKENDS(RedeemFaultsTest);

}  // namespace
