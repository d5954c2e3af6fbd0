// Two workstations on one price sheet or quotation, with real connections
// on both backends: workstation B holds its unit of work open while this
// workstation (A, the window) approves or saves the same sheet. Whichever
// commits second sees the first: an approval never writes prices of lines
// that another workstation changed meanwhile, and a save never changes the
// lines of a sheet that another workstation approved meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "data/pricing.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/sheet_helpers.h"
#include "host/datawindow.h"
#include "pricing/pm_w_sheet_priceaudit_info.h"
#include "pricing/pm_w_sheet_quoteprice_info.h"
#include "pricing/register.h"
#include "tests/support/fault_walk.h"
#include "tests/support/session.h"

namespace {

using host::Value;

// The two sheets, each with what B changes and what the approval writes.
struct Sheet {
    const char* name;
    const char* window;
    const char* parm;
    const char* head;
    const char* lineTable;
    const char* priceColumn;   // the line's price column
    const char* written;       // what the approval writes, as text
};

const Sheet kSheets[] = {
    {"price adjustment", "pm_w_sheet_priceaudit_info", "/PA/P", "pm_t_flow_main", "pm_t_price_flow_detial",
     "new_price", "select item_no, price from bi_t_item_info where item_no = 'T5901'"},
    {"quotation", "pm_w_sheet_quoteprice_info", "/BJ", "pm_t_price_rep_master", "pm_t_price_rep_detail",
     "rep_price", "select item_no, new_price from bi_t_cust_price where cust_id = 'TC59'"},
};

class PriceRaceTest : public testsupport::SessionTest {
protected:
    PriceRaceTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        pricing::registerWindows();
        ASSERT_NO_FATAL_FAILURE(logIn());
        exec("insert into bi_t_item_info (item_no, item_name, unit_no, price, base_price, sale_price, vip_price, "
             "display_flag) values ('T5901', '商品一', '个', 1, 1, 1, 1, '1')");
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('TC59', 'C', '客户')");
        ASSERT_EQ(tx().commit(), 0);
        std::string error;
        other_ = database().connectAgain(error);
        ASSERT_TRUE(other_) << error;
    }
    void TearDown() override {
        other_.reset();
        testsupport::SessionTest::TearDown();
    }

    // The sheet saved by this workstation with one line of T5901 at 11.
    framework::pub_w_sheetno_input& savedSheet(const Sheet& s) {
        auto& w = openWindow<framework::pub_w_sheetno_input>(s.window, s.parm);
        if (std::string(s.window) == "pm_w_sheet_quoteprice_info") {
            EXPECT_EQ(typeInto(w.dw_1, 1, "customer_no", "TC59"), 1);
        }
        EXPECT_EQ(typeInto(w.dw_2, 1, "item_no", "T5901"), 1);
        EXPECT_EQ(typeInto(w.dw_2, 1, s.priceColumn, "11"), 1);
        save(w);
        EXPECT_EQ(count(std::string("select count(*) from ") + s.head + " where sheet_no = ?", {Value(w.is_sheetno)}),
                  1);
        return w;
    }
    // The save; the price adjustment asks which price it adjusts first.
    int save(framework::pub_w_sheetno_input& w) {
        if (auto* p = dynamic_cast<pricing::pm_w_sheet_priceaudit_info*>(&w)) {
            op.answer("Yes");
            return p->wf_save_sheet();
        }
        return dynamic_cast<pricing::pm_w_sheet_quoteprice_info&>(w).wf_save_sheet();
    }

    // Workstation B: `work` inside a unit of work on its own connection,
    // held open for a while after `started` is told, then committed.
    template <class F>
    std::jthread workstationB(std::promise<void>& started, F work) {
        return std::jthread([this, &started, work] {
            db::UnitOfWork unit(*other_);
            work(*other_);
            started.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (!unit.commit()) ADD_FAILURE() << unit.text();
        });
    }

    std::unique_ptr<db::SqlTransaction> other_;
};

// B saves a new price of the line (taking the head, as a price sheet's save
// does) while A approves the screen that still shows 11: A's approval waits
// for B, finds the line changed and writes nothing.
TEST_P(PriceRaceTest, AnApprovalWhileAnotherWorkstationSavesTheLines) {
    for (const Sheet& s : kSheets) {
        SCOPED_TRACE(s.name);
        auto& w = savedSheet(s);
        const Value no(w.is_sheetno);
        const std::string before = testsupport::rowsText(tx(), s.written);
        std::promise<void> started;
        std::jthread b = workstationB(started, [&](db::SqlTransaction& t) {
            const data::PriceSheet kind = std::string(s.head) == "pm_t_flow_main" ? data::PriceSheet::Adjustment
                                                                                  : data::PriceSheet::Quotation;
            EXPECT_EQ(data::holdUnapprovedSheet(t, kind, no), 0) << t.SQLErrText;
            EXPECT_EQ(t.execute(std::string("update ") + s.lineTable + " set " + s.priceColumn +
                                    " = 13 where sheet_no = ?",
                                {no}),
                      0)
                << t.SQLErrText;
        });
        started.get_future().wait();
        const std::size_t boxes = op.boxes().size();
        w.uo_1.press(3);
        b.join();
        ASSERT_EQ(op.boxes().size(), boxes + 1);
        EXPECT_EQ(op.boxes().back().text, "单据已在其他工作站修改，本次审核没有完成。请关闭单据后重新打开！");
        EXPECT_EQ(w.dw_1.markText("2"), "");
        EXPECT_EQ(testsupport::rowsText(tx(), s.written), before);
        EXPECT_EQ(count(std::string("select count(*) from ") + s.head + " where sheet_no = ? and approve_flag = '1'",
                        {no}),
                  0);
        host::resetWindows();
    }
}

// B approves the sheet while A saves a changed line: A's save waits for B,
// sees the sheet approved and writes nothing; the stored line keeps the
// price that B's approval applied.
TEST_P(PriceRaceTest, ASaveWhileAnotherWorkstationApproves) {
    for (const Sheet& s : kSheets) {
        SCOPED_TRACE(s.name);
        auto& w = savedSheet(s);
        const Value no(w.is_sheetno);
        ASSERT_EQ(typeInto(w.dw_2, 1, s.priceColumn, "12"), 1);
        std::promise<void> started;
        std::jthread b = workstationB(started, [&](db::SqlTransaction& t) {
            std::string why;
            EXPECT_EQ(framework::approveSheet(t, no.str(), s.head, why), 1) << why;
        });
        started.get_future().wait();
        const std::size_t boxes = op.boxes().size();
        EXPECT_EQ(save(w), -1);
        b.join();
        ASSERT_GT(op.boxes().size(), boxes);
        EXPECT_EQ(op.boxes().back().text, "单据[" + no.str() + "]已审核，不能保存！");
        EXPECT_EQ(testsupport::rowsText(tx(), std::string("select ") + s.priceColumn + " from " + s.lineTable +
                                                  " where sheet_no = ?",
                                        {no}),
                  "11\n");
        host::resetWindows();
    }
}

// Both workstations approve at once: B marks first; A waits, is refused and
// writes nothing of its own.
TEST_P(PriceRaceTest, TwoApprovalsAtOnceApproveOnce) {
    for (const Sheet& s : kSheets) {
        SCOPED_TRACE(s.name);
        auto& w = savedSheet(s);
        const Value no(w.is_sheetno);
        std::promise<void> started;
        std::jthread b = workstationB(started, [&](db::SqlTransaction& t) {
            std::string why;
            EXPECT_EQ(framework::approveSheet(t, no.str(), s.head, why), 1) << why;
        });
        started.get_future().wait();
        const std::size_t boxes = op.boxes().size();
        const std::string before = testsupport::rowsText(tx(), s.written);
        w.uo_1.press(3);
        b.join();
        ASSERT_EQ(op.boxes().size(), boxes + 1);
        EXPECT_NE(op.boxes().back().text.find("单据审核失败"), std::string::npos) << op.boxes().back().text;
        EXPECT_EQ(w.dw_1.markText("2"), "");
        EXPECT_EQ(testsupport::rowsText(tx(), s.written), before);
        host::resetWindows();
    }
}

// A failed approval is told once its unit has ended: while the operator
// reads the box, another workstation can change the rows the approval had
// written before it failed.
TEST_P(PriceRaceTest, AFailedApprovalHoldsNoLockWhileTheBoxWaits) {
    exec("insert into bi_t_item_info (item_no, item_name, unit_no, price, display_flag) values ('T5902', '商品二', "
         "'个', 2, '1')");
    ASSERT_EQ(tx().commit(), 0);
    auto& w = openWindow<pricing::pm_w_sheet_priceaudit_info>("pm_w_sheet_priceaudit_info", "/PA/P");
    ASSERT_EQ(typeInto(w.dw_2, 1, "item_no", "T5901"), 1);
    ASSERT_EQ(typeInto(w.dw_2, 1, "new_price", "11"), 1);
    ASSERT_EQ(typeInto(w.dw_2, 2, "item_no", "T5902"), 1);
    ASSERT_EQ(typeInto(w.dw_2, 2, "new_price", "12"), 1);
    ASSERT_EQ(save(w), 1);
    // The other workstation gives up at once where a lock is held.
    if (backend() == "postgresql") {
        ASSERT_EQ(other_->execute("set lock_timeout = 200", {}), 0) << other_->SQLErrText;
        ASSERT_EQ(other_->commit(), 0);
    }
    db::Settings quick = database().settings();
    quick.busyTimeoutMs = 200;
    std::string error;
    auto impatient = backend() == "sqlite" ? db::connect(quick, error) : std::move(other_);
    ASSERT_TRUE(impatient) << error;
    std::string written = "not asked";
    op.setHandler([&](const host::ShownBox& b) {
        if (b.text.rfind("数据库修改错误", 0) == 0) {
            db::UnitOfWork unit(*impatient);
            const int rc = impatient->execute("update bi_t_item_info set price = 5 where item_no = 'T5901'", {});
            written = rc == 0 && unit.commit() ? "written" : "refused: " + impatient->SQLErrText;
        }
        return 1;
    });
    // The mark, the head and lines read back, the first price, then the
    // second price fails.
    tx().armFaults({5, false});
    w.uo_1.press(3);
    EXPECT_TRUE(tx().faultFired());
    tx().disarmFaults();
    EXPECT_EQ(written, "written");
    EXPECT_EQ(testsupport::rowsText(tx(), "select item_no, price from bi_t_item_info where item_no like 'T590%' "
                                          "order by item_no"),
              "T5901|5\nT5902|2\n");
    EXPECT_EQ(w.dw_1.markText("2"), "");
}

// The connection lost in the middle of an approval (PostgreSQL: the server
// ends it while the approval waits for a row): nothing is written, and the
// operator reads the database's own words under the approval's message.
TEST_P(PriceRaceTest, AConnectionLostDuringAnApprovalIsTold) {
    if (backend() != "postgresql") GTEST_SKIP() << "an embedded database has no connection to lose";
    auto& w = savedSheet(kSheets[0]);
    Value pid;
    ASSERT_EQ(tx().selectInto("select pg_backend_pid()", {}, {&pid}), 0) << tx().SQLErrText;
    std::promise<void> started;
    std::jthread b = workstationB(started, [&](db::SqlTransaction& t) {
        // B holds the item's row; while the approval waits for it, the
        // approval's connection ends.
        EXPECT_EQ(t.execute("update bi_t_item_info set item_name = item_name where item_no = 'T5901'", {}), 0);
    });
    std::shared_future<void> holding = started.get_future().share();
    std::jthread killer([&] {
        holding.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string error;
        auto admin = database().connectAgain(error);
        Value done;
        if (!admin || admin->selectInto("select pg_terminate_backend(?)", {pid}, {&done}) != 0)
            ADD_FAILURE() << error;
    });
    const std::size_t boxes = op.boxes().size();
    holding.wait();
    w.uo_1.press(3);
    killer.join();
    b.join();
    ASSERT_EQ(op.boxes().size(), boxes + 1);
    EXPECT_EQ(op.boxes().back().text, "数据库修改错误\r\n" + framework::dbErrorText(tx()));
    EXPECT_NE(tx().SQLState.substr(0, 2), "00") << tx().SQLErrText;
    EXPECT_EQ(w.dw_1.markText("2"), "");
    EXPECT_EQ(testsupport::rowsText(tx(), "select price from bi_t_item_info where item_no = 'T5901'"), "1\n");
    EXPECT_EQ(count("select count(*) from pm_t_flow_main where approve_flag = '1'"), 0);
}

BACKOFFICE_INSTANTIATE_BACKENDS(PriceRaceTest);

}  // namespace
