// The batch window's print command on both backends: a failure at each
// statement of gathering the bills and marking the batch printed leaves the
// batch as it was, prints nothing and tells the operator once; a print job
// that fails still leaves the batch printed (a reprint is the
// administrator's).
#include <gtest/gtest.h>

#include "pickup_bills/register.h"
#include "pickup_bills/vrel_sm_w_sheet_saleaudit_batch.h"
#include "tests/pickup_bills/workstations.h"
#include "tests/support/fault_walk.h"
#include "tests/support/session.h"

namespace {

using host::Value;
using pickup_bills::vrel_sm_w_sheet_saleaudit_batch;

class BatchPrintTest : public testsupport::SessionTest {
protected:
    BatchPrintTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        SessionTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(removeDemoPickupBills());
        pickup_bills::registerWindows();
        std::string error;
        ASSERT_EQ(framework::addOperator(tx(), "6616", "提货单管理员", "001", "6616", error), 0) << error;
        ASSERT_EQ(framework::grantWindow(tx(), "6616", "*", error), 0) << error;
        exec("insert into bi_t_item_info (item_no, item_name, base_price, display_flag) values "
             "('0001', '提货券50元', 50, '1'), ('0002', '提货券100元', 100, '1')");
        exec("insert into sm_t_salesheet_batch (sheet_no, customer_no, branch_no, sheet_amt, approve_flag, oper_date) "
             "values ('PB0002', 'C001', '001', 250, '1', ?)",
             {host::fn::DateTime(host::Today(), host::Now())});
        const char* bills[][3] = {{"BL0023", "0002", "100"}, {"BL0021", "0002", "100"}, {"BL0022", "0001", "50"}};
        for (auto& b : bills) {
            exec("insert into sm_t_salesheet (sheet_no, voucher_no, branch_no, other1, approve_flag) "
                 "values (?, 'PB0002', '001', ?, '1')",
                 {Value(b[0]), Value(std::string("P") + b[0])});
            exec("insert into sm_t_salesheet_detail (sheet_no, item_no, sale_price, sale_qnty, sale_money) "
                 "values (?, ?, ?, 1, ?)",
                 {Value(b[0]), Value(b[1]), host::Dec(Value(b[2])), host::Dec(Value(b[2]))});
        }
        ASSERT_EQ(tx().commit(), 0);
        framework::loadSettings(&tx(), "");
        takePlainMessages();
        ASSERT_EQ(framework::login(tx(), "6616", "6616"), framework::LoginResult::Ok);
    }
    // A fresh window showing the approved batch PB0002, as its tree item loads it.
    vrel_sm_w_sheet_saleaudit_batch& windowWithTheBatch() {
        if (window_) host::Close(window_);
        window_ = &openWindow<vrel_sm_w_sheet_saleaudit_batch>("vrel_sm_w_sheet_saleaudit_batch", "");
        EXPECT_EQ(window_->dw_1.Retrieve(Value("PB0002")), 1);
        tx().rollback();
        return *window_;
    }
    std::string database() {
        return testsupport::rowsText(tx(), "select sheet_no, approve_flag from sm_t_salesheet_batch order by sheet_no") +
               testsupport::rowsText(tx(), "select sheet_no, approve_flag from sm_t_salesheet order by sheet_no");
    }

    vrel_sm_w_sheet_saleaudit_batch* window_ = nullptr;
};

TEST_P(BatchPrintTest, EveryStatementOfPrintingABatchFailsWithoutATrace) {
    std::string gridBefore;
    std::size_t printsBefore = 0;
    testsupport::FaultWalk walk;
    walk.prepare = [&] {
        exec("update sm_t_salesheet_batch set approve_flag = '1' where sheet_no = 'PB0002'");
        ASSERT_EQ(tx().commit(), 0);
        vrel_sm_w_sheet_saleaudit_batch& w = windowWithTheBatch();
        gridBefore = testsupport::gridText(w.dw_1);
        printsBefore = op.printJobs().size();
    };
    walk.act = [&] { window_->cb_print.OperatorClick(); };
    walk.database = [&] { return database(); };
    walk.checkWindow = [&](const std::string& step) {
        EXPECT_EQ(testsupport::gridText(window_->dw_1), gridBefore) << step;
        EXPECT_EQ(op.printJobs().size(), printsBefore) << step << ": printed";
        EXPECT_EQ(window_->dw_print.RowCount(), 0) << step;
    };
    long statements = testsupport::walkFaults(tx(), op, walk);
    EXPECT_GE(statements, 5);  // the bills' cursor, three bills, the mark
    // The clean run and every retry printed the three bills in the order of their lines, once each.
    ASSERT_FALSE(op.printJobs().empty());
    const host::PrintJob& job = op.printJobs().back();
    ASSERT_EQ(job.grids.size(), 1u);
    EXPECT_FALSE(job.askPrinter);
    std::string order;
    for (long r = 1; r <= job.grids[0]->RowCount(); ++r)
        order += job.grids[0]->GetItemString(r, "sm_t_salesheet_sheet_no").str() + " ";
    EXPECT_EQ(order, "BL0023 BL0021 BL0022 ");
    EXPECT_EQ(window_->dw_1.GetItemString(1, "approve_flag").str(), "2");
}

// A failure while gathering the bills or marking the batch is told once the
// unit of work has ended: while the box is open another workstation marks
// the batch at once.
TEST_P(BatchPrintTest, WhileAFailureIsToldAnotherWorkstationWritesTheBatch) {
    auto other = pickuptest::impatientWorkstation(DatabaseTest::database());
    ASSERT_TRUE(other);
    for (long failing : {2L, 5L, 0L}) {  // a bill, the mark, the commit
        SCOPED_TRACE(failing);
        vrel_sm_w_sheet_saleaudit_batch& w = windowWithTheBatch();
        const std::string before = database();
        int depth = -1;
        std::string written = "not told";
        op.setHandler([&](const host::ShownBox& box) {
            if (box.text.rfind("单据打印失败！\r\n", 0) == 0) {
                depth = tx().unitDepth();
                written = pickuptest::writesAtOnce(
                    *other, "update sm_t_salesheet_batch set machine_no = 'X' where sheet_no = 'PB0002'");
            }
            return 1;
        });
        tx().armFaults({failing, failing == 0});
        w.cb_print.OperatorClick();
        EXPECT_TRUE(tx().faultFired());
        tx().disarmFaults();
        takePlainMessages();
        EXPECT_EQ(depth, 0);
        EXPECT_EQ(written, "written");
        exec("update sm_t_salesheet_batch set machine_no = null");
        ASSERT_EQ(tx().commit(), 0);
        EXPECT_EQ(database(), before);
    }
}

TEST_P(BatchPrintTest, AFailedPrintJobStillLeavesTheBatchPrinted) {
    vrel_sm_w_sheet_saleaudit_batch& w = windowWithTheBatch();
    op.setPrintAnswer(-1);
    w.cb_print.OperatorClick();
    EXPECT_EQ(op.printJobs().size(), 1u);
    EXPECT_EQ(database().substr(0, 9), "PB0002|2\n");
    EXPECT_EQ(w.dw_1.GetItemString(1, "approve_flag").str(), "2");
    EXPECT_TRUE(op.boxes().empty());
}

TEST_P(BatchPrintTest, NoCurrentRowDoesNothing) {
    vrel_sm_w_sheet_saleaudit_batch& w = windowWithTheBatch();
    w.dw_1.Reset();
    const std::string before = database();
    w.cb_print.OperatorClick();
    EXPECT_TRUE(op.boxes().empty());
    EXPECT_TRUE(op.printJobs().empty());
    EXPECT_EQ(database(), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, BatchPrintTest, ::testing::ValuesIn(testsupport::backends()),
                         testsupport::backendName);

}  // namespace
