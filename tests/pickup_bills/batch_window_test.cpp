// The batch window vrel_sm_w_sheet_saleaudit_batch through the host's
// operator calls: each statement of its writes failing in turn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/global.h"
#include "host/ui.h"
#include "host/window.h"
#include "pickup_bills/register.h"
#include "pickup_bills/vrel_sm_w_grant.h"
#include "pickup_bills/vrel_sm_w_sheet_saleaudit_batch.h"
#include "tests/pickup_bills/workstations.h"
#include "tests/support/fault_walk.h"
#include "tests/support/session.h"

namespace {

using pickup_bills::vrel_sm_w_sheet_saleaudit_batch;

class BatchWindowTest : public testsupport::SessionTest {
protected:
    BatchWindowTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(removeDemoPickupBills());
        pickup_bills::registerWindows();
        framework::loadSettings(&tx(), "");
        takePlainMessages();
        exec("insert into sa_t_operator_i (oper_id, oper_name, branch_no, oper_status) values ('6616', '管理员', '001', '1')");
        exec("insert into sa_t_operator_right (oper_id, win_name) values ('6616', '*')");
        for (int n = 1; n <= 5; ++n)
            exec("insert into bi_t_item_info (item_no, item_name, base_price, display_flag) values (?, ?, ?, '1')",
                 {host::Value("000" + std::to_string(n)), host::Value("提货券" + std::to_string(n)),
                  host::Value(host::Decimal(100 * n))});
        ASSERT_EQ(tx().commit(), 0);
        framework::gvar.operinfo.operid = "6616";
        framework::gvar.g_branch_no = "001";
    }

    vrel_sm_w_sheet_saleaudit_batch& open() {
        return openWindow<vrel_sm_w_sheet_saleaudit_batch>("vrel_sm_w_sheet_saleaudit_batch", "");
    }
    // A fresh window (the former one closed without a question) showing the
    // stored batch of that number, or a new sheet for "".
    vrel_sm_w_sheet_saleaudit_batch* reopen(vrel_sm_w_sheet_saleaudit_batch* w, const std::string& sheetNo) {
        if (w) host::resetWindows();
        w = &open();
        if (!sheetNo.empty()) {
            EXPECT_GE(w->tv_1.OperatorSelect(w->tv_1.findLabel(sheetNo)), 0) << sheetNo;
        }
        return w;
    }
    // A statement of the test's own rows (no row touched is fine).
    void run(const std::string& sql, const host::Values& params = {}) {
        ASSERT_GE(tx().execute(sql, params), 0) << sql << ": " << tx().SQLErrText;
    }
    // The batch table and the bills of batch PB0001 as a test starts them.
    void resetRows(const std::string& batchState, const std::string& billState) {
        run("delete from sm_t_salesheet_batch");
        run("delete from sm_t_salesheet where voucher_no = 'PB0001'");
        run("delete from sm_t_salesheet_get where bill_no like 'P00%'");
        exec("insert into sm_t_salesheet_batch (sheet_no, customer_no, branch_no, sheet_amt, approve_flag, oper_date) "
             "values ('PB0001', 'C001', '001', 300, ?, getdate())",
             {host::Value(batchState)});
        for (int n = 1; n <= 3; ++n)
            exec("insert into sm_t_salesheet (sheet_no, voucher_no, other1, approve_flag) values (?, 'PB0001', ?, ?)",
                 {host::Value("BL000" + std::to_string(n)), host::Value("P00" + std::to_string(n)),
                  host::Value(billState)});
        ASSERT_EQ(tx().commit(), 0);
    }
    std::string batchRows() {
        return testsupport::rowsText(tx(), "select sheet_no, customer_no, sheet_amt, par1_num, approve_flag, approve_id "
                                           "from sm_t_salesheet_batch order by sheet_no");
    }
    std::string billRows() {
        return testsupport::rowsText(tx(), "select sheet_no, approve_flag from sm_t_salesheet "
                                           "where voucher_no = 'PB0001' order by sheet_no");
    }

    // The window of a walk and its grid as the command found it.
    vrel_sm_w_sheet_saleaudit_batch* w = nullptr;
    std::string gridBefore;

    // A fault walk of one command on the stored batch PB0001: `rows` puts the
    // rows in place, a fresh window shows the batch, `act` runs the command.
    // The database is the batch and its bills; after each failure the grid
    // is as it was and, when `failed` is given, the last message holds it.
    testsupport::FaultWalk batchWalk(std::function<void()> rows, std::function<void()> act, std::string failed = "") {
        testsupport::FaultWalk walk;
        walk.prepare = [this, rows] {
            rows();
            w = reopen(w, "PB0001");
            gridBefore = testsupport::gridText(w->dw_1);
        };
        walk.act = std::move(act);
        walk.database = [this] { return batchRows() + billRows(); };
        walk.checkWindow = [this, failed](const std::string& step) {
            EXPECT_EQ(testsupport::gridText(w->dw_1), gridBefore) << step;
            if (!failed.empty()) {
                EXPECT_NE(op.boxes().back().text.find(failed), std::string::npos) << step;
            }
        };
        return walk;
    }
};

TEST_P(BatchWindowTest, EveryStatementOfTheSaveFailsCleanly) {
    testsupport::FaultWalk save;
    save.prepare = [&] {
        run("delete from sm_t_salesheet_batch");
        ASSERT_EQ(tx().commit(), 0);
        w = reopen(w, "");
        ASSERT_EQ(w->dw_1.OperatorSelectDropDown(1, "customer_no", "C001"), 1);
        ASSERT_EQ(typeInto(w->dw_1, 1, "sheet_amt", "300"), 1);
        ASSERT_EQ(typeInto(w->dw_1, 1, "par1_num", "3"), 1);
        gridBefore = testsupport::gridText(w->dw_1);
    };
    save.act = [&] { w->cb_save.OperatorClick(); };
    save.database = [&] { return batchRows(); };
    save.checkWindow = [&](const std::string& step) { EXPECT_EQ(testsupport::gridText(w->dw_1), gridBefore) << step; };
    EXPECT_GE(testsupport::walkFaults(tx(), op, save), 2);
    EXPECT_NE(batchRows().find("|C001|300|3|0|"), std::string::npos) << batchRows();
}

TEST_P(BatchWindowTest, EveryStatementOfTheDeleteFailsCleanly) {
    testsupport::FaultWalk del = batchWalk([&] { resetRows("0", "0"); }, [&] { w->cb_delete.OperatorClick(); });
    EXPECT_GE(testsupport::walkFaults(tx(), op, del), 3);
    EXPECT_EQ(batchRows(), "");
    EXPECT_EQ(w->dw_1.GetItemStatus(1, 0), host::ItemStatus::New);
}

// Approval and voiding are one unit each, the batch row and its bills: a
// failure anywhere leaves the batch, its bills and the grid as they were.
TEST_P(BatchWindowTest, EveryStatementOfTheApprovalFailsCleanly) {
    testsupport::FaultWalk approve =
        batchWalk([&] { resetRows("0", "0"); }, [&] { w->cb_audit.OperatorClick(); }, "单据审核失败！\r\n");
    EXPECT_GE(testsupport::walkFaults(tx(), op, approve), 4);
    EXPECT_EQ(billRows(), "BL0001|1\nBL0002|1\nBL0003|1\n");
    EXPECT_EQ(w->dw_1.GetItemString(1, "approve_flag").str(), "1");
}

TEST_P(BatchWindowTest, EveryStatementOfTheVoidingFailsCleanly) {
    testsupport::FaultWalk voiding = batchWalk(
        [&] {
            resetRows("2", "1");
            exec("insert into sm_t_salesheet_get (sheet_no, bill_no, approve_flag) values ('202601010001', 'P002', '0')");
            ASSERT_EQ(tx().commit(), 0);
        },
        [&] {
            op.answer(1);  // Yes to the question
            w->cb_end.OperatorClick();
        },
        "单据作废失败！\r\n");
    EXPECT_GE(testsupport::walkFaults(tx(), op, voiding), 6);
    // The bill handed in on a redemption sheet stays issued.
    EXPECT_EQ(billRows(), "BL0001|3\nBL0002|1\nBL0003|3\n");
    EXPECT_EQ(w->dw_1.GetItemString(1, "approve_flag").str(), "3");
}

// A failed save, approval, voiding or deletion is told once its unit of
// work has ended: while the box is open another workstation writes the
// batch row that the unit had marked, at once.
TEST_P(BatchWindowTest, WhileAFailureIsToldAnotherWorkstationWritesTheBatch) {
    struct Case {
        const char* command;
        const char* batchState;
        const char* billState;
        long failing;  // 0: the commit
    };
    const Case cases[] = {
        {"save", "0", "0", 2},    // the grid's update
        {"approve", "0", "0", 3},  // a bill, after the batch row
        {"approve", "0", "0", 0},
        {"void", "2", "1", 4},    // a bill, after the batch row
        {"void", "2", "1", 0},
        {"delete", "0", "0", 0},
    };
    auto other = pickuptest::impatientWorkstation(database());
    ASSERT_TRUE(other);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.failing));
        resetRows(c.batchState, c.billState);
        if (std::string(c.command) == "save") {
            // A new batch, as the save test fills it.
            w = reopen(w, "");
            ASSERT_EQ(w->dw_1.OperatorSelectDropDown(1, "customer_no", "C001"), 1);
            ASSERT_EQ(typeInto(w->dw_1, 1, "sheet_amt", "300"), 1);
            ASSERT_EQ(typeInto(w->dw_1, 1, "par1_num", "3"), 1);
        } else {
            w = reopen(w, "PB0001");
        }
        const std::string before = batchRows() + billRows();
        int depth = -1;
        std::string written = "not told";
        op.setHandler([&](const host::ShownBox& box) {
            if (box.text.find("失败") != std::string::npos) {
                depth = tx().unitDepth();
                written = pickuptest::writesAtOnce(
                    *other, "update sm_t_salesheet_batch set machine_no = 'X' where sheet_no = 'PB0001'");
            }
            return 1;  // also Yes to the voiding's question
        });
        tx().armFaults({c.failing, c.failing == 0});
        const std::string command(c.command);
        if (command == "save") {
            w->cb_save.OperatorClick();
        } else if (command == "approve") {
            w->cb_audit.OperatorClick();
        } else if (command == "void") {
            w->cb_end.OperatorClick();
        } else {
            w->cb_delete.OperatorClick();
        }
        EXPECT_TRUE(tx().faultFired());
        tx().disarmFaults();
        takePlainMessages();
        EXPECT_EQ(depth, 0);
        EXPECT_EQ(written, "written");
        run("update sm_t_salesheet_batch set machine_no = null");
        ASSERT_EQ(tx().commit(), 0);
        EXPECT_EQ(batchRows() + billRows(), before);
    }
}

// A batch's amounts, face values and counts cannot be negative: the save
// refuses them, writes nothing, and the grid keeps what was typed.
TEST_P(BatchWindowTest, NegativeAmountsAndCountsAreRefused) {
    struct Case {
        const char* column;
        const char* typed;
        const char* told;
    };
    const Case cases[] = {
        {"cash_amt", "400", "支票金额不能为负数！"},  // the cheque part is the rest: -100
        {"par1_num", "-3", "数量1不能为负数！"},
        {"sheet_amt", "-300", "总金额不能为负数！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        run("delete from sm_t_salesheet_batch");
        ASSERT_EQ(tx().commit(), 0);
        w = reopen(w, "");
        ASSERT_EQ(w->dw_1.OperatorSelectDropDown(1, "customer_no", "C001"), 1);
        ASSERT_EQ(typeInto(w->dw_1, 1, "sheet_amt", "300"), 1);
        ASSERT_EQ(typeInto(w->dw_1, 1, "par1_num", "3"), 1);
        ASSERT_EQ(typeInto(w->dw_1, 1, c.column, c.typed), 1);
        w->cb_save.OperatorClick();
        EXPECT_EQ(op.boxes().back().text, c.told);
        EXPECT_EQ(batchRows(), "");
    }
}

TEST_P(BatchWindowTest, TheLayoutFollowsTheWindowAndThePrintBufferTakesTheLayoutThereIs) {
    auto& w = open();
    // Without the optional bill layout the print buffer keeps the system's own.
    EXPECT_EQ(w.dw_print.DataObject(), vrel_sm_w_sheet_saleaudit_batch::kPrintLayout);
    EXPECT_FALSE(w.dw_print.Visible);
    // The designed size: the heights and the button row as designed, the
    // grid and the close button follow the right edge.
    w.resize(0, 2862, 1590);
    EXPECT_EQ(w.tv_1.Height, 1476);
    EXPECT_EQ(w.dw_1.Height, 1376);
    EXPECT_EQ(w.dw_1.Width, 1970);
    EXPECT_EQ(w.cb_close.X, 2519);
    for (host::Control* b : {static_cast<host::Control*>(&w.cb_add), static_cast<host::Control*>(&w.cb_grant),
                             static_cast<host::Control*>(&w.cb_close)})
        EXPECT_EQ(b->Y, 1420) << b->ClassName();
    EXPECT_EQ(w.cb_grant.X, 2665);
    EXPECT_EQ(w.cb_query.Y, 4);
    // Smaller than the tree's top: negative sizes, as the arithmetic gives them.
    w.resize(0, 0, 0);
    EXPECT_EQ(w.tv_1.Height, -114);
    EXPECT_EQ(w.cb_close.X, -343);
}

BACKOFFICE_INSTANTIATE_BACKENDS(BatchWindowTest);

}  // namespace

// The grants tree's items pick their pictures by index from the dialog's
// own list: the root LibraryOpen!, a role Custom050!, an operator Custom076!.
TEST(GrantsDialog, TreePictureListIsTheDialogsOwn) {
    pickup_bills::vrel_sm_w_grant w;
    EXPECT_EQ(w.tv_1.pictures(), (std::vector<std::string>{"LibraryOpen!", "Custom050!", "Custom076!"}));
}
