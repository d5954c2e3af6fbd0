// Two workstations at once on real connections of both databases: a batch
// voided while its bill is being redeemed, one bill redeemed at two
// workstations, and a failure box read while another workstation writes.
// One workstation is the window on the framework's connection; the other
// runs the same statements on a connection of its own in a thread and holds
// its unit of work open for a while before it commits.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "data/pickup_batch.h"
#include "data/pickup_redeem.h"
#include "db/unit_of_work.h"
#include "tests/pickup_bills/redeem_dialog.h"
#include "tests/support/fault_walk.h"

namespace {

using host::Value;
using pickup_bills::vrel_sm_dw_salesheet_get;

class RedeemRaceTest : public redeemtest::RedeemDialogTest {
protected:
    std::unique_ptr<db::SqlTransaction> other() {
        std::string error;
        auto c = database().connectAgain(error);
        EXPECT_TRUE(c) << error;
        return c;
    }
    // A new sheet in the dialog with bill T0001 typed and accepted by the
    // bill check (the bill is issued and its batch printed).
    void typeBill(vrel_sm_dw_salesheet_get& d) {
        d.dw_1.Reset();
        d.TriggerEvent("ue_insert");
        ASSERT_EQ(typeInto(d.dw_1, 1, "bill_no", "T0001"), 1);
        ASSERT_EQ(d.dw_1.GetItemString(1, "cust_no").str(), "C001");
    }
    std::string redemptions() {
        return testsupport::rowsText(tx(), "select sheet_no, bill_no, approve_flag from sm_t_salesheet_get "
                                           "order by bill_no");
    }
    std::string billStates() {
        return testsupport::rowsText(tx(), "select other1, approve_flag from sm_t_salesheet where voucher_no = 'PB0009' "
                                           "order by other1");
    }
};

// The other workstation voids batch PB0009 (its statements as the batch
// window runs them) while this one saves a redemption of its bill T0001:
// the save waits for the voiding, then finds the bill voided and stores
// nothing. A bill is never redeemed after it was voided.
TEST_P(RedeemRaceTest, ASaveWaitingForAVoidingOfTheBatchRefusesTheVoidedBill) {
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        typeBill(d);
        auto ws = other();
        ASSERT_TRUE(ws);
        std::promise<void> voided;
        std::thread voiding([&] {
            db::UnitOfWork unit(*ws);
            if (data::markBatchVoided(*ws, Value("PB0009"), Value("1002"), Value(host::DateTime{})) != 0)
                ADD_FAILURE() << ws->SQLErrText;
            Value n(0L);
            if (data::countRedemptionsOfBill(*ws, Value("T0001"), n) != 0 || n.lng() != 0) ADD_FAILURE();
            if (data::voidIssuedBill(*ws, Value("BT0001")) != 0) ADD_FAILURE() << ws->SQLErrText;
            voided.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (!unit.commit()) ADD_FAILURE() << unit.text();
        });
        voided.get_future().wait();
        d.cb_save.OperatorClick();
        voiding.join();
        EXPECT_EQ(op.boxes().back().text, "数据保存失败！\r\n提货单T0001：单据已作废，不可使用！");
        EXPECT_EQ(redemptions(), "");
        EXPECT_EQ(d.dw_1.GetItemStatus(1, 0), host::ItemStatus::NewModified);
    });
    EXPECT_EQ(billStates(), "T0001|3\nT0002|1\n");
}

// This workstation voids the batch (the batch window's own command) while
// the other saves a redemption of T0001: the voiding waits for it, sees the
// bill handed in and leaves it issued.
TEST_P(RedeemRaceTest, AVoidingWaitingForARedemptionLeavesTheBillIssued) {
    auto& w = openWindow<pickup_bills::vrel_sm_w_sheet_saleaudit_batch>("vrel_sm_w_sheet_saleaudit_batch", "");
    ASSERT_EQ(w.dw_1.Retrieve(Value("PB0009")), 1);
    auto ws = other();
    ASSERT_TRUE(ws);
    std::promise<void> saved;
    std::thread redeeming([&] {
        db::UnitOfWork unit(*ws);
        if (data::holdBatch(*ws, Value("PB0009")) < 0) ADD_FAILURE() << ws->SQLErrText;
        if (ws->execute("insert into sm_t_salesheet_get (sheet_no, bill_no, cust_no, bill_amt, approve_flag) "
                        "values ('209901010001', 'T0001', 'C001', 100, '0')",
                        {}) != 0)
            ADD_FAILURE() << ws->SQLErrText;
        saved.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (!unit.commit()) ADD_FAILURE() << unit.text();
    });
    saved.get_future().wait();
    op.answer(1);  // Yes to the question
    w.cb_end.OperatorClick();
    redeeming.join();
    EXPECT_EQ(op.boxes().back().text, "部分提货单已经回收，仅作废了1/2张提货单！");
    EXPECT_EQ(billStates(), "T0001|1\nT0002|3\n");
}

// The same bill saved on two sheets at once: the other workstation's sheet
// holds it first; this save waits, finds it on that sheet and stores nothing.
TEST_P(RedeemRaceTest, OneBillSavedAtTwoWorkstationsIsTakenOnce) {
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        typeBill(d);
        auto ws = other();
        ASSERT_TRUE(ws);
        std::promise<void> saved;
        std::thread redeeming([&] {
            db::UnitOfWork unit(*ws);
            if (data::holdBatch(*ws, Value("PB0009")) < 0) ADD_FAILURE() << ws->SQLErrText;
            if (ws->execute("insert into sm_t_salesheet_get (sheet_no, bill_no, cust_no, bill_amt, approve_flag) "
                            "values ('209901010001', 'T0001', 'C001', 100, '0')",
                            {}) != 0)
                ADD_FAILURE() << ws->SQLErrText;
            saved.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (!unit.commit()) ADD_FAILURE() << unit.text();
        });
        saved.get_future().wait();
        d.cb_save.OperatorClick();
        redeeming.join();
        EXPECT_EQ(op.boxes().back().text,
                  "数据保存失败！\r\n提货单T0001：该单据已经录入提货单，但没有审核！\r\n单据号：209901010001");
        EXPECT_EQ(redemptions(), "209901010001|T0001|0\n");
    });
}

// The same sheet approved at two workstations at once: the other one marks
// it first; this approval waits, finds no entered row and changes nothing.
TEST_P(RedeemRaceTest, OneSheetApprovedAtTwoWorkstationsIsApprovedOnce) {
    exec("insert into sm_t_salesheet_get (sheet_no, bill_no, cust_no, bill_amt, approve_flag, oper_id) "
         "values ('209901010001', 'T0001', 'C001', 100, '0', '1001')");
    ASSERT_EQ(tx().commit(), 0);
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        ASSERT_EQ(d.dw_1.Retrieve(Value("209901010001")), 1);
        auto ws = other();
        ASSERT_TRUE(ws);
        std::promise<void> approved;
        std::thread approving([&] {
            db::UnitOfWork unit(*ws);
            if (data::holdBatch(*ws, Value("PB0009")) < 0) ADD_FAILURE() << ws->SQLErrText;
            if (data::approveRedeemSheet(*ws, Value("209901010001"), Value("1002"), Value(host::DateTime{})) != 0)
                ADD_FAILURE() << ws->SQLErrText;
            approved.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (!unit.commit()) ADD_FAILURE() << unit.text();
        });
        approved.get_future().wait();
        d.cb_audit.OperatorClick();
        approving.join();
        EXPECT_EQ(op.boxes().back().text.rfind("单据审核失败！\r\n", 0), 0u) << op.boxes().back().text;
        EXPECT_EQ(testsupport::rowsText(tx(), "select approve_flag, approve_id from sm_t_salesheet_get"), "1|1002\n");
    });
}

// A failed save, deletion or approval of the dialog is told once its unit
// of work has ended: while the box is open another workstation writes the
// rows that the unit had written or taken, at once.
TEST_P(RedeemRaceTest, WhileAFailureIsToldAnotherWorkstationWrites) {
    inDialog([&](vrel_sm_dw_salesheet_get& d) {
        struct Case {
            const char* what;
            long failing;  // 0: the commit
        };
        // The save after its hold on the batch, the deletion at its commit,
        // the approval after its hold and at its commit.
        for (const Case& c : {Case{"save", 5}, Case{"save", 0}, Case{"delete", 0}, Case{"approve", 5},
                              Case{"approve", 0}}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.failing));
            ASSERT_GE(tx().execute("delete from sm_t_salesheet_get", {}), 0);
            ASSERT_EQ(tx().commit(), 0);
            if (std::string(c.what) == "save") {
                typeBill(d);
            } else {
                exec("insert into sm_t_salesheet_get (sheet_no, bill_no, cust_no, bill_amt, approve_flag, oper_id) "
                     "values ('209901010001', 'T0001', 'C001', 100, '0', '1001')");
                ASSERT_EQ(tx().commit(), 0);
                ASSERT_EQ(d.dw_1.Retrieve(Value("209901010001")), 1);
            }
            auto ws = pickuptest::impatientWorkstation(database());
            ASSERT_TRUE(ws);
            std::string written = "not asked";
            int depth = -1;
            op.setHandler([&](const host::ShownBox& box) {
                if (box.text.find("失败") != std::string::npos) {
                    depth = tx().unitDepth();
                    written = pickuptest::writesAtOnce(*ws, "update sm_t_salesheet_batch set machine_no = 'X'");
                    if (written == "written")
                        written = pickuptest::writesAtOnce(*ws, "update sm_t_salesheet_get set oper_id = '1002'");
                }
                return 1;
            });
            tx().armFaults({c.failing, c.failing == 0});
            if (std::string(c.what) == "save") {
                d.cb_save.OperatorClick();
            } else if (std::string(c.what) == "delete") {
                d.cb_delete.OperatorClick();
            } else {
                d.cb_audit.OperatorClick();
            }
            EXPECT_TRUE(tx().faultFired());
            tx().disarmFaults();
            takePlainMessages();
            EXPECT_EQ(depth, 0);
            EXPECT_EQ(written, "written");
        }
    });
}

BACKOFFICE_INSTANTIATE_BACKENDS(RedeemRaceTest);

}  // namespace
