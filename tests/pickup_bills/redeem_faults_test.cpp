// The redemption dialog's writing paths with the transaction's fault plan:
// the save (both rows of a new sheet), the deletion of an entered sheet and
// its approval, each statement and the commit failing in turn. After each
// failure the table holds what it held, the grid is as the operator left it,
// and saving, deleting or approving again does what a clean run does.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/pickup_bills/redeem_dialog.h"
#include "tests/support/fault_walk.h"

namespace {

using host::Value;
using pickup_bills::vrel_sm_dw_salesheet_get;

const char* kSheet = "200903010001";

class RedeemFaultsTest : public redeemtest::RedeemDialogTest {
protected:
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

    // Walks the faults of a button on the stored, entered sheet loaded in
    // the grid: the grid stays as loaded and the failure message begins
    // with `told`. Answers the number of statements walked.
    long walkOnStoredSheet(vrel_sm_dw_salesheet_get& d, host::CommandButton& button, const std::string& told) {
        std::string grid;
        testsupport::FaultWalk walk;
        walk.prepare = [&] {
            storeEnteredSheet();
            ASSERT_EQ(d.dw_1.Retrieve(Value(kSheet)), 2);
            d.dw_1.SetRow(1);
            grid = testsupport::gridText(d.dw_1);
        };
        walk.act = [&] { button.OperatorClick(); };
        walk.database = [&] { return stored(); };
        walk.checkWindow = [&](const std::string& step) {
            EXPECT_EQ(testsupport::gridText(d.dw_1), grid) << step;
            EXPECT_EQ(op.boxes().back().text.rfind(told, 0), 0u) << step;
        };
        return testsupport::walkFaults(tx(), op, walk);
    }

    // Walks the save of the new sheet that `prepare` puts into the grid:
    // each statement and then the commit fail in turn. After each failure
    // the table holds what it held, the save's last message is one that
    // `toldFailure` accepts, the grid is as prepared, and the retry stores
    // what a clean save stores. Answers the number of statements walked.
    long walkSave(vrel_sm_dw_salesheet_get& d, const std::function<void()>& prepare,
                  const std::function<bool(const std::string&)>& toldFailure) {
        prepare();
        const std::string before = stored();
        tx().armFaults({});
        d.cb_save.OperatorClick();
        const long statements = tx().faultStatements();
        tx().disarmFaults();
        EXPECT_EQ(op.boxes().back().text, "数据保存成功！");
        const std::string clean = stored();
        EXPECT_NE(clean, before);

        for (long n = 1; n <= statements + 1 && !HasFailure(); ++n) {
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
            EXPECT_EQ(stored(), before) << step;
            EXPECT_TRUE(toldFailure(op.boxes().back().text)) << step << ": " << op.boxes().back().text;
            EXPECT_EQ(testsupport::gridText(d.dw_1), grid) << step;
            d.cb_save.OperatorClick();
            EXPECT_EQ(op.boxes().back().text, "数据保存成功！") << step;
            EXPECT_EQ(stored(), clean) << step;
        }
        return statements;
    }
};

// A new sheet of two checked bills: every statement of the save (the reads
// of the bills' batches, the hold on the batch, the read of the stored
// rows, the check of each bill as stored, both inserts) and the commit fail
// in turn. The save tells the failure with the database's text; nothing is
// stored, the grid keeps its new rows, and the next save stores the sheet
// once.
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
        EXPECT_EQ(walkSave(d, prepare, [](const std::string& told) { return told.rfind("数据保存失败！\r\n", 0) == 0; }),
                  12);
    });
}

// A new sheet whose number another workstation has stored meanwhile: the
// reads and the hold before, the read of the stored rows, the check of the
// bill, the read of the day's highest number, the insert under the next
// number and the commit fail in turn. Only the other sheet
// stays stored, the grid keeps its number and rows, and the retry stores
// the sheet under the next number.
TEST_P(RedeemFaultsTest, EveryStatementOfARenumberedSaveFailingKeepsTheNewSheet) {
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        std::string number;
        auto prepare = [&] {
            clearTable();
            d.dw_1.Reset();
            d.TriggerEvent("ue_insert");
            ASSERT_EQ(d.dw_1.RowCount(), 1);
            number = d.dw_1.GetItemString(1, "sheet_no").str();
            exec("insert into sm_t_salesheet_get (sheet_no, branch_no, bill_no, cust_no, bill_amt, approve_flag, "
                 "oper_id, oper_date) values (?, '000', 'X0009', 'C002', 1, '1', '1002', '2009-03-01 10:00:00')",
                 {Value(number)});
            ASSERT_EQ(tx().commit(), 0);
            d.dw_1.SetItem(1, "bill_no", Value("T0001"));
            d.dw_1.SetItem(1, "cust_no", Value("C001"));
            d.dw_1.SetItem(1, "bill_amt", Value(host::Decimal(100)));
        };
        auto told = [](const std::string& text) { return text.rfind("数据保存失败！\r\n", 0) == 0; };
        EXPECT_EQ(walkSave(d, prepare, told), 8);
        EXPECT_NE(d.dw_1.GetItemString(1, "sheet_no").str(), number);
    });
}

// Deleting the stored, entered sheet shown in the grid.
TEST_P(RedeemFaultsTest, EveryStatementOfTheDeletionFailingKeepsTheSheet) {
    inDialog([&](vrel_sm_dw_salesheet_get& d) { EXPECT_EQ(walkOnStoredSheet(d, d.cb_delete, "单据删除失败！\r\n"), 1); });
}

// Approving the stored, entered sheet: the read of its bills, of their
// batches, the hold on the batch, the check of each bill as stored, the
// read of its first row, the mark of that row, the mark of every row and
// the commit fail in turn; the sheet stays entered in the table and in the
// grid.
TEST_P(RedeemFaultsTest, EveryStatementOfTheApprovalFailingKeepsTheSheetEntered) {
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        EXPECT_EQ(walkOnStoredSheet(d, d.cb_audit, "单据审核失败！\r\n"), 11);
        EXPECT_EQ(stored(), "200903010001|T0001|C001|100|1|1001\n200903010001|T0002|C002|50.5|1|1001\n");
    });
}

// A failed deletion or approval tells the database's text once its unit of
// work has been rolled back: no lock is held while the operator reads it.
TEST_P(RedeemFaultsTest, DeletionAndApprovalTellTheFailureAfterTheRollback) {
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        struct Case { host::CommandButton* button; long failing; std::string told; };
        for (const Case& c : {Case{&d.cb_delete, 1, "单据删除失败！\r\n"}, Case{&d.cb_audit, 2, "单据审核失败！\r\n"}}) {
            storeEnteredSheet();
            const std::string before = stored();
            ASSERT_EQ(d.dw_1.Retrieve(Value(kSheet)), 2);
            d.dw_1.SetRow(1);
            int depthWhenTold = -1;
            op.setHandler([&](const host::ShownBox& box) {
                if (box.text.rfind(c.told, 0) == 0) depthWhenTold = tx().unitDepth();
                return 1;
            });
            db::SqlTransaction::FaultPlan plan;
            plan.failStatement = c.failing;
            tx().armFaults(plan);
            c.button->OperatorClick();
            EXPECT_TRUE(tx().faultFired()) << c.told;
            tx().disarmFaults();
            op.setHandler(nullptr);
            EXPECT_EQ(depthWhenTold, 0) << c.told;
            EXPECT_EQ(tx().unitDepth(), 0) << c.told;
            EXPECT_EQ(stored(), before) << c.told;
        }
    });
}

BACKOFFICE_INSTANTIATE_BACKENDS(RedeemFaultsTest);

}  // namespace
