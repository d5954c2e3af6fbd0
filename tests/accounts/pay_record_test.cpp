// The receipt/payment sheet rp_w_pay_record through the host's operator
// calls, on both backends: the save and the approval walked with a failure
// at each of their statements, two workstations approving one record, the lines' sums,
// the pointer over a voucher number, and loading edge cases.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "accounts/register.h"
#include "accounts/rp_w_pay_record.h"
#include "data/recpay_records.h"
#include "db/cursor.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/login.h"
#include "framework/open_by_number.h"
#include "framework/sheet_helpers.h"
#include "host/datawindow.h"
#include "host/format.h"
#include "host/ui.h"
#include "host/window.h"
#include "tests/support/fault_walk.h"
#include "tests/support/session.h"

namespace {

using accounts::rp_w_pay_record;
using host::Decimal;
using host::Value;

// The fixture gives each test a customer TC01 with three open items: 1000 and 720 with sign 1 and
// a return of 100 with sign -1. The tests drive the sheet through typed values, button presses and
// queued answers to its message boxes. They then compare the database through the text helpers
// below and the window through its public fields.
class PayRecordTest : public testsupport::SessionTest {
protected:
    PayRecordTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the flag is
        // checked here before anything uses the session.
        if (HasFatalFailure()) return;
        accounts::registerWindows();
        ASSERT_NO_FATAL_FAILURE(logIn());
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('TC01', 'C', '测试客户')");
        item("SO2612010001", 1, "1000");
        item("SO2612020001", 1, "720");
        item("RO2612030001", -1, "100");
        // The rows must be committed: several tests read and lock them from further connections,
        // which would not see them otherwise, and a rollback during a test would take them away.
        ASSERT_EQ(tx().commit(), 0);
    }

    // Adds one open item for TC01 with nothing paid yet. The sign goes into pay_type and decides
    // whether a payment on the item adds to the sheet's total or subtracts from it. The caller
    // commits.
    void item(const std::string& voucher, int sign, const std::string& amount) {
        exec("insert into rp_t_accout_payrec_flow (voucher_no, pay_type, sheet_amount, paid_amount, tax_amount, "
             "coin_no, pay_way, sell_way, pay_date, supcust_no) values (?, ?, ?, 0, 0, 'RMB', '01', 'A', "
             "'2026-12-01 00:00:00', 'TC01')",
             {Value(voucher), Value(static_cast<long>(sign)), host::Dec(Value(amount))});
    }

    // The parameter is either "/CP" for a new record of that mode or "number/CP" to load a saved
    // one.
    rp_w_pay_record& open(const std::string& parm) {
        return openWindow<rp_w_pay_record>("rp_w_pay_record", parm);
    }
    // A receipt of 950 at 0.95 on the first item and 100 USD on the second.
    void fillReceipt(rp_w_pay_record& w) {
        EXPECT_EQ(typeInto(w.dw_1, 1, "supcust_no", "TC01"), 1);
        EXPECT_EQ(w.dw_2.RowCount(), 3);
        EXPECT_EQ(typeInto(w.dw_2, 1, "sheet_discount", "0.95"), 1);
        // 950 at discount 0.95 settles 950 / 0.95 = 1000, the whole first item. The 100 USD on the
        // second line settle 720 in RMB, also the whole item, which is why the approval tests
        // expect 1000.0000 and 720.0000.
        EXPECT_EQ(typeInto(w.dw_2, 1, "payment", "950"), 1);
        EXPECT_EQ(w.dw_2.OperatorSelectDropDown(2, "coin_no", "USD"), 1);
        EXPECT_EQ(typeInto(w.dw_2, 2, "payment", "100"), 1);
        EXPECT_EQ(w.dw_1.OperatorSelectDropDown(1, "pay_way", "01"), 1);
    }
    // The same receipt saved and not approved. Answers its number.
    std::string savedReceipt(rp_w_pay_record& w) {
        fillReceipt(w);
        // The answers are queued before the press because the save asks while it runs: OK confirms
        // the total, No declines the approval offered afterwards. Answering Yes there would
        // approve the record at once.
        op.answer("OK").answer("No");
        w.uo_1.press(2);
        // The boxes of the save are dropped so that a test's own takeBoxes afterwards holds just
        // what its approval showed.
        op.takeBoxes();
        EXPECT_FALSE(w.is_sheetno.empty());
        return w.is_sheetno;
    }
    // A receipt paying `amount` on the first item only, saved and not
    // approved, its window closed. Answers its number.
    std::string savedOnFirstItem(const std::string& amount) {
        rp_w_pay_record& w = open("/CP");
        EXPECT_EQ(typeInto(w.dw_1, 1, "supcust_no", "TC01"), 1);
        EXPECT_EQ(w.dw_2.GetItemString(1, "voucher_no").str(), "SO2612010001");
        EXPECT_EQ(typeInto(w.dw_2, 1, "payment", amount), 1);
        EXPECT_EQ(w.dw_1.OperatorSelectDropDown(1, "pay_way", "01"), 1);
        op.answer("OK").answer("No");
        w.uo_1.press(2);
        op.takeBoxes();
        // The number is copied out before Close, since w refers to the window being closed.
        const std::string no = w.is_sheetno;
        EXPECT_FALSE(no.empty());
        host::Close(&w);
        return no;
    }
    // Another workstation's approval of a saved record on the first item,
    // as the sheet's approval writes it, on its own connection.
    static data::ItemSettlement approveElsewhere(db::SqlTransaction& other, const std::string& no,
                                                 const std::function<void()>& beforeCommit = {}) {
        // The record is marked first and the item settled second, both in one unit. When the item
        // cannot be settled, the function returns without committing, so the mark on the record
        // does not stay either.
        db::UnitOfWork unit(other);
        // A record saved by savedOnFirstItem has one row, so any other count means it was not
        // there to approve or was already approved.
        if (data::markRecordApproved(other, no) != 1) return data::ItemSettlement::Error;
        Decimal due;
        // The payment of 1000 is fixed here and not read from the record, so this helper fits just
        // the records that pay 1000 on the first item.
        const data::ItemSettlement r = data::settleAccountItem(other, "SO2612010001", Decimal(1000), Decimal(1),
                                                               Decimal(1), Value(), Value(), Value(), due);
        // The hook runs after both writes and before the commit, while this connection still holds
        // its locks. A test uses it to signal that the rows are held and to keep them held for a
        // while.
        if (beforeCommit) beforeCommit();
        if (r == data::ItemSettlement::Settled && !unit.commit()) return data::ItemSettlement::Error;
        return r;
    }
    // Gives the record's rows as text, for example "SO2612010001=300.00/0 " for 300 not approved.
    // Each entry ends with a blank, which the expected strings must carry too. Sorting by
    // settle_no puts the return RO... ahead of the SO... items.
    std::string recordRows(const std::string& no) {
        std::string out;
        db::Cursor c(tx(), "select settle_no, sheet_amount, approve_flag from rp_t_recpay_record_info "
                           "where sheet_no = ? order by settle_no",
                     {Value(no)});
        c.open();
        Value v, a, f;
        while (c.fetch({&v, &a, &f}) == 0) out += v.str() + "=" + a.dec().toString(2) + "/" + f.str() + " ";
        c.close();
        return out;
    }
    // Gives the paid amount of all TC01 items at four places, sorted by voucher number whatever
    // the order of the lines on screen. Four places are needed to tell 1000.0050 from 1000.0100.
    std::string paid() {
        std::string out;
        db::Cursor c(tx(), "select voucher_no, paid_amount from rp_t_accout_payrec_flow where supcust_no = 'TC01' "
                           "order by voucher_no");
        c.open();
        Value v, p;
        while (c.fetch({&v, &p}) == 0) out += v.str() + "=" + p.dec().toString(4) + " ";
        c.close();
        return out;
    }
    long approvedRows(const std::string& no) {
        return count("select count(*) from rp_t_recpay_record_info where sheet_no = ? and approve_flag = '1'",
                     {Value(no)});
    }
};

// --- saving and approving with a failure at each statement -------------------------

TEST_P(PayRecordTest, SaveAndApprovalFailingAtAnyStatementWriteNothing) {
    // A second workstation writes the rows the save and the approval touch
    // whenever a message is shown: no unit may hold them while a box waits.
    db::Settings settings = database().settings();
    settings.busyTimeoutMs = 200;  // a held lock shows as a failure, not as a wait
    std::string error;
    auto second = db::connect(settings, error);
    ASSERT_TRUE(second) << error;
    // On PostgreSQL the wait for a row lock is limited by this session setting. It is committed
    // because a SET is undone when its transaction rolls back, and the writes below may fail.
    if (backend() == "postgresql") {
        ASSERT_EQ(second->execute("set lock_timeout = '500ms'", {}), 0) << second->SQLErrText;
        ASSERT_EQ(second->commit(), 0);
    }
    // Failures are collected instead of asserted on the spot, because the writes run inside the
    // message box handler, in the middle of the sheet's own work. The test checks the list once at
    // its end.
    std::vector<std::string> locked;
    auto secondWrites = [&](const host::ShownBox& b) {
        // Each statement sets a column to itself: no value changes, so the comparison of the
        // stored state is not disturbed, yet the database still has to take the write locks on the
        // rows.
        for (const char* sql : {"update rp_t_accout_payrec_flow set memo = memo where supcust_no = 'TC01'",
                                "update rp_t_recpay_record_info set other3 = other3",
                                "update sys_t_sheet_counter set last_no = last_no"}) {
            if (second->execute(sql, {}) < 0) locked.push_back(b.text + " / " + sql + ": " + second->SQLErrText);
            // Ending the transaction after each statement, failed or not, keeps the second
            // connection from holding locks that would block the sheet once the box is closed.
            second->commit();
        }
    };
    rp_w_pay_record* w = nullptr;
    // Puts database and window back to the same start before each run of the walk. The counter is
    // cleared as well, because the stored state includes sheet_no and a number that moved on would
    // make equal runs look different.
    auto reset = [&] {
        host::resetWindows();
        // The result is compared with 0 from below because deleting no rows, as on the first run,
        // is fine; a negative result is a failure.
        ASSERT_GE(tx().execute("delete from rp_t_recpay_record_info", {}), 0);
        ASSERT_GE(tx().execute("delete from sys_t_sheet_counter", {}), 0);
        exec("update rp_t_accout_payrec_flow set paid_amount = 0, discount = null where supcust_no = 'TC01'");
        ASSERT_EQ(tx().commit(), 0);
        w = &open("/CP");
    };
    // The text covers everything the save and the approval may write: the record's rows and the
    // items' paid amounts and discounts. Equal texts before and after a failed run mean that
    // nothing was left behind.
    auto stored = [&] {
        return testsupport::rowsText(tx(), "select sheet_no, settle_no, sheet_amount, coin_no, approve_flag, discount, "
                                           "total_amount from rp_t_recpay_record_info order by settle_no") +
               testsupport::rowsText(tx(), "select voucher_no, paid_amount, discount from rp_t_accout_payrec_flow "
                                           "where supcust_no = 'TC01' order by voucher_no");
    };
    // The first save: confirmed, numbered, two rows.
    testsupport::FaultWalk save;
    save.prepare = [&] {
        reset();
        fillReceipt(*w);
        // The two questions are told apart by their buttons and answered directly: 1 takes OK, 2
        // takes No. At other boxes, such as the failure message, the second workstation first
        // tries its writes, and the box is then closed with 1.
        op.setHandler([&](const host::ShownBox& b) {
            if (b.buttons == host::Buttons::OKCancel) return 1;  // the total confirmed
            if (b.buttons == host::Buttons::YesNo) return 2;     // no approval yet
            secondWrites(b);
            return 1;
        });
    };
    save.act = [&] { w->uo_1.press(2); };
    save.database = stored;
    // After a failed save the window must still be an unsaved new record: no number taken, mode
    // ADD, save enabled and the typed 950 in place, so that the operator can simply press save
    // again.
    save.checkWindow = [&](const std::string& step) {
        EXPECT_EQ(w->is_sheetno, "") << step;
        EXPECT_EQ(w->is_optype, "ADD") << step;
        EXPECT_TRUE(w->dw_1.GetItemString(1, "sheet_no").isNull()) << step;
        EXPECT_TRUE(w->uo_1.cb_save.Enabled) << step;
        EXPECT_EQ(w->dw_2.GetItemDecimal(1, "payment").dec(), Decimal(950)) << step;
    };
    // The lower bound keeps the walk from passing by doing too little: a save that stopped early
    // would meet fewer failure points than the 8 expected here.
    EXPECT_GE(testsupport::walkFaults(tx(), op, save), 8);

    // The approval: the rows marked, both items' paid amounts raised.
    testsupport::FaultWalk approve;
    // Builds on the save's preparation and then saves without a fault. The handler set there
    // answers No to the approval question, so the record is stored unapproved, and it stays in
    // place to probe the locks during the approval's boxes as well.
    approve.prepare = [&] {
        save.prepare();
        w->uo_1.press(2);
        ASSERT_FALSE(w->is_sheetno.empty());
    };
    approve.act = [&] { w->uo_1.ue_confirm(true); };
    approve.database = stored;
    // A failed approval must leave no approved stamp and nothing locked on screen: both grids stay
    // editable and the buttons for approving and for paying everything stay enabled.
    approve.checkWindow = [&](const std::string& step) {
        EXPECT_EQ(w->dw_1.markText("2"), "") << step;
        EXPECT_EQ(w->dw_1.Describe("datawindow.readonly"), "no") << step;
        EXPECT_EQ(w->dw_2.Describe("datawindow.readonly"), "no") << step;
        EXPECT_TRUE(w->uo_1.cb_confirm.Enabled) << step;
        EXPECT_TRUE(w->uo_1.cb_other2.Enabled) << step;
    };
    EXPECT_GE(testsupport::walkFaults(tx(), op, approve), 10);
    // These checks see the walk's last run, in which the approval went through. Were any earlier
    // failed run to leave its amounts behind, the items would show more than 1000 and 720. The
    // return had no payment and stays at 0.
    EXPECT_EQ(paid(), "RO2612030001=0.0000 SO2612010001=1000.0000 SO2612020001=720.0000 ");
    EXPECT_EQ(w->dw_1.markText("2"), "已审核");
    EXPECT_TRUE(locked.empty()) << locked.front();
}

// A failed statement or commit is told with the database's words.
TEST_P(PayRecordTest, AFailedApprovalTellsTheDatabasesWords) {
    rp_w_pay_record& w = open("/CP");
    savedReceipt(w);
    tx().armFaults({0, true});
    w.uo_1.ue_confirm(true);
    // The faults are switched off before the expectations are built, which read the error text
    // still kept on the same transaction.
    tx().disarmFaults();
    std::vector<host::ShownBox> boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "保存失败\r\n" + framework::dbErrorText(tx()));
    // This check alone would also pass with an empty error text, since find locates an empty
    // string at position 0. The next line rules that out.
    EXPECT_NE(boxes[0].text.find(tx().SQLErrText), std::string::npos);
    EXPECT_FALSE(tx().SQLErrText.empty());
}

// A payment of 10.005 has one place more than the record keeps. It is rounded to 10.01 before the
// question is asked, so the operator confirms the same amount that then goes into sheet_amount,
// total_amount and the item's paid amount.
TEST_P(PayRecordTest, ThePaymentIsWrittenAsTheRecordKeepsIt) {
    rp_w_pay_record& w = open("/CP");
    ASSERT_EQ(typeInto(w.dw_1, 1, "supcust_no", "TC01"), 1);
    ASSERT_EQ(typeInto(w.dw_2, 1, "payment", "10.005"), 1);
    ASSERT_EQ(w.dw_1.OperatorSelectDropDown(1, "pay_way", "01"), 1);
    // Yes to the second question lets the save go straight on to the approval, which is why the
    // item's paid amount is checked too.
    op.answer("OK").answer("Yes");
    w.uo_1.press(2);
    std::vector<host::ShownBox> boxes = op.takeBoxes();
    // The question asks about the amount that is written.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, "确定收客户或供应商[测试客户]人民币: " +
                                 host::FormatValue(Value(*Decimal::parse("10.01")), framework::gvar.moneymask) + "?");
    // Row and item tell the same 10.01, on both backends.
    EXPECT_EQ(testsupport::rowsText(
                  tx(), "select sheet_amount, total_amount from rp_t_recpay_record_info where supcust_no = 'TC01'"),
              "10.01|10.01\n");
    EXPECT_EQ(paid(), "RO2612030001=0.0000 SO2612010001=10.0100 SO2612020001=0.0000 ");
    // Remarks left empty are written as null, in the record and the item.
    EXPECT_EQ(testsupport::rowsText(tx(), "select other1, other2, other3 from rp_t_recpay_record_info "
                                          "where supcust_no = 'TC01'"),
              "NULL|NULL|NULL\n");
    EXPECT_EQ(testsupport::rowsText(tx(), "select other1, other2, other3 from rp_t_accout_payrec_flow "
                                          "where voucher_no = 'SO2612010001'"),
              "NULL|NULL|NULL\n");
}

// The three texts stand for the ways to break the rule: not a number, the excluded lower bound 0,
// and just above the allowed upper bound 1. Each gets the same message, and the discount stays at
// its earlier value 1.
TEST_P(PayRecordTest, ADiscountThatIsNoNumberGetsTheRulesMessage) {
    for (const char* text : {"abc", "0", "1.01"}) {
        SCOPED_TRACE(text);
        rp_w_pay_record& w = open("/CP");
        ASSERT_EQ(typeInto(w.dw_1, 1, "supcust_no", "TC01"), 1);
        EXPECT_NE(typeInto(w.dw_2, 1, "sheet_discount", text), 1);
        std::vector<host::ShownBox> boxes = op.takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "折扣率的值必须大于0小于等于1");
        EXPECT_EQ(w.dw_2.GetItemDecimal(1, "sheet_discount").dec(), Decimal(1));
        // Each text starts with a fresh window, so a refused entry left in the edit field cannot
        // influence the next one.
        host::resetWindows();
    }
}

TEST_P(PayRecordTest, AConnectionLostDuringAnApprovalIsToldWithTheDatabasesWords) {
    if (backend() != "postgresql") GTEST_SKIP() << "an embedded database has no connection to lose";
    rp_w_pay_record& w = open("/CP");
    const std::string no = savedReceipt(w);
    Value pid;
    // The process id has to be asked on the approval's own connection, since it names the server
    // session that is ended later.
    ASSERT_EQ(tx().selectInto("select pg_backend_pid()", {}, {&pid}), 0) << tx().SQLErrText;
    std::string error;
    auto other = database().connectAgain(error);
    ASSERT_TRUE(other) << error;
    // Another workstation holds the first item; while the approval waits
    // for it, the approval's connection ends.
    std::promise<void> holding;
    // The holder takes the lock and keeps it for 800 ms, while the killer acts after 300 ms. The
    // approval is therefore still waiting for the item when its connection ends. The update
    // changes no value and is not committed.
    auto holder = std::async(std::launch::async, [&] {
        db::UnitOfWork unit(*other);
        EXPECT_EQ(other->execute("update rp_t_accout_payrec_flow set memo = memo where voucher_no = 'SO2612010001'",
                                 {}),
                  0);
        holding.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    });
    // The approval may start only once the lock is held; otherwise it could finish before the
    // holder gets to the row and nothing would be interrupted.
    holding.get_future().wait();
    auto killer = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::string why;
        // A third connection is needed: the approval's own is blocked by then, and the holder's is
        // in use by another thread.
        auto admin = database().connectAgain(why);
        Value done;
        if (!admin || admin->selectInto("select pg_terminate_backend(?)", {pid}, {&done}) != 0) ADD_FAILURE() << why;
    });
    w.uo_1.ue_confirm(true);
    // Both threads work on local variables of this test by reference, so they are joined before
    // anything else can leave the function.
    killer.get();
    holder.get();
    std::vector<host::ShownBox> boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "保存失败\r\n" + framework::dbErrorText(tx()));
    EXPECT_EQ(w.dw_1.markText("2"), "");
    // These reads go through tx() again, so they also show that the session can be used after the
    // lost connection. No row is approved and no item is paid: the server discarded the unfinished
    // transaction.
    EXPECT_EQ(approvedRows(no), 0);
    EXPECT_EQ(paid(), "RO2612030001=0.0000 SO2612010001=0.0000 SO2612020001=0.0000 ");
}

// --- two workstations -----------------------------------------------------------------

TEST_P(PayRecordTest, SecondWorkstationApprovingTheSameRecordAddsNothing) {
    if (backend() != "postgresql") GTEST_SKIP() << "row locks between two servers' sessions";
    rp_w_pay_record& w = open("/CP");
    const std::string no = savedReceipt(w);
    std::string error;
    auto other = database().connectAgain(error);
    ASSERT_TRUE(other) << error;
    // The other workstation approves the record and holds its unit open.
    std::promise<void> marked;
    // std::launch::async is required. A deferred task would first run at get(), and the wait for
    // the promise before that would never end.
    auto first = std::async(std::launch::async, [&] {
        long rows = data::markRecordApproved(*other, no);
        data::addToAccountItem(*other, "SO2612010001", Value(Decimal(1000)), Value(*Decimal::parse("0.95")), "",
                               "", "");
        data::addToAccountItem(*other, "SO2612020001", Value(Decimal(720)), Value(Decimal(1)), "", "", "");
        // The signal is given after the last write and before the commit, so from here on the rows
        // are changed, locked and not yet visible to the sheet's connection.
        marked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other->commit();
        return rows;
    });
    marked.get_future().wait();
    // This one started before the other committed: it waits, then finds the
    // record approved and writes nothing.
    w.uo_1.ue_confirm(true);
    // The receipt has two rows, one for each paid item, and the other workstation marked both.
    EXPECT_EQ(first.get(), 2);
    std::vector<host::ShownBox> boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "此单据已审核，不可再对其操作!");
    // The amounts are there once: a second approval going through would have given 2000 and 1440.
    // The window gets no stamp, because this workstation did not approve the record itself.
    EXPECT_EQ(paid(), "RO2612030001=0.0000 SO2612010001=1000.0000 SO2612020001=720.0000 ");
    EXPECT_EQ(w.dw_1.markText("2"), "");
}

// --- what is still open -----------------------------------------------------------------

TEST_P(PayRecordTest, RecordsOnOneOpenItemApprovedInTurnNeverPayItBeyondWhatIsOpen) {
    const std::string first = savedOnFirstItem("800"), second = savedOnFirstItem("300"),
                      third = savedOnFirstItem("200");
    // Opens, approves and closes one record. It answers whether the sheet was stamped and the text
    // of its single box; with any other number of boxes the count takes the text's place, so that
    // a failed comparison tells what happened.
    auto approve = [&](const std::string& no) {
        rp_w_pay_record& w = open(no + "/CP");
        w.uo_1.ue_confirm(true);
        std::vector<host::ShownBox> boxes = op.takeBoxes();
        const bool stamped = w.dw_1.markText("2") == "已审核";
        host::Close(&w);
        return std::make_pair(stamped, boxes.size() == 1 ? boxes[0].text : "boxes: " + std::to_string(boxes.size()));
    };
    EXPECT_EQ(approve(first), std::make_pair(true, std::string("审核成功!")));
    // 200 is still open: the 300 is refused after its rollback, nothing written.
    rp_w_pay_record& w = open(second + "/CP");
    w.uo_1.ue_confirm(true);
    std::vector<host::ShownBox> boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "第1行单据[SO2612010001]的现付金额300.00大于尚欠金额200.00，本次审核没有完成！");
    EXPECT_EQ(w.dw_1.markText("2"), "");
    EXPECT_TRUE(w.uo_1.cb_confirm.Enabled);
    EXPECT_EQ(w.dw_2.Describe("datawindow.readonly"), "no");
    EXPECT_EQ(recordRows(second), "SO2612010001=300.00/0 ");
    EXPECT_EQ(paid(), "RO2612030001=0.0000 SO2612010001=800.0000 SO2612020001=0.0000 ");
    host::Close(&w);
    // The 200 settles the item exactly.
    EXPECT_EQ(approve(third), std::make_pair(true, std::string("审核成功!")));
    EXPECT_EQ(paid(), "RO2612030001=0.0000 SO2612010001=1000.0000 SO2612020001=0.0000 ");
}

TEST_P(PayRecordTest, APaymentOfTheAmountDueAtItsPlacesSettlesTheItemExactly) {
    // An item of four places: its amount due shows 1000.01, more than is open.
    exec("update rp_t_accout_payrec_flow set sheet_amount = ? where voucher_no = 'SO2612010001'",
         {Value(*Decimal::parse("1000.005"))});
    ASSERT_EQ(tx().commit(), 0);
    const std::string no = savedOnFirstItem("1000.01");
    rp_w_pay_record& w = open(no + "/CP");
    w.uo_1.ue_confirm(true);
    std::vector<host::ShownBox> boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "审核成功!");
    // The item takes the 1000.005 that was open and not the 1000.01 that was paid, so it is not
    // overpaid by 0.005. The record keeps the payment as entered.
    EXPECT_EQ(paid(), "RO2612030001=0.0000 SO2612010001=1000.0050 SO2612020001=0.0000 ");
    EXPECT_EQ(recordRows(no), "SO2612010001=1000.01/1 ");
}

// Two records each pay the full 1000 on one item. The window is opened before the other
// workstation settles, so what it loaded still shows 1000 open; the approval must read the item
// again after its wait. The test runs on both backends, with row locks or without.
TEST_P(PayRecordTest, AnApprovalWaitsForAnotherSettlingTheSameItemAndReadsWhatItLeft) {
    const std::string mine = savedOnFirstItem("1000"), theirs = savedOnFirstItem("1000");
    rp_w_pay_record& w = open(mine + "/CP");
    std::string error;
    auto other = database().connectAgain(error);
    ASSERT_TRUE(other) << error;
    // The other workstation settles the item and holds its unit open.
    std::promise<void> settled;
    auto first = std::async(std::launch::async, [&] {
        return approveElsewhere(*other, theirs, [&] {
            settled.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        });
    });
    settled.get_future().wait();
    // This approval started before the other committed: it waits, then
    // finds nothing open and writes nothing.
    w.uo_1.ue_confirm(true);
    EXPECT_EQ(first.get(), data::ItemSettlement::Settled);
    std::vector<host::ShownBox> boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "第1行单据[SO2612010001]的现付金额1,000.00大于尚欠金额0.00，本次审核没有完成！");
    EXPECT_EQ(paid(), "RO2612030001=0.0000 SO2612010001=1000.0000 SO2612020001=0.0000 ");
    // The flag is still 0: marking the record and settling the item stand or fall together, so the
    // refusal of the item also takes back the mark.
    EXPECT_EQ(recordRows(mine), "SO2612010001=1000.00/0 ");
    EXPECT_EQ(w.dw_1.markText("2"), "");
}

TEST_P(PayRecordTest, ThreeWorkstationsApprovingAtOnceSettleTheItemOnce) {
    const std::string mine = savedOnFirstItem("1000");
    const std::string theirs[2] = {savedOnFirstItem("1000"), savedOnFirstItem("1000")};
    rp_w_pay_record& w = open(mine + "/CP");
    std::string error;
    std::unique_ptr<db::SqlTransaction> others[2];
    for (auto& o : others) {
        o = database().connectAgain(error);
        ASSERT_TRUE(o) << error;
    }
    std::promise<void> go;
    // A shared future lets both threads wait for the one signal; a plain future can be handed to
    // just one of them. The threads stand ready, and set_value releases them right before this
    // thread starts its own approval.
    std::shared_future<void> start = go.get_future().share();
    std::future<data::ItemSettlement> results[2];
    // The index is captured by value, because the loop changes k while the tasks may still be
    // starting.
    for (int k = 0; k < 2; ++k)
        results[k] = std::async(std::launch::async, [&, k] {
            start.wait();
            return approveElsewhere(*others[k], theirs[k]);
        });
    go.set_value();
    w.uo_1.ue_confirm(true);
    // Which of the three wins is left to chance, so the successes are added up: one for a stamp on
    // the sheet and one for each thread that reports Settled.
    int settledCount = w.dw_1.markText("2") == "已审核" ? 1 : 0;
    for (auto& r : results) {
        const data::ItemSettlement got = r.get();
        // A loser must be told that the amount exceeds what is open. An Error, for example from a
        // lock that could not be had, fails the test.
        EXPECT_TRUE(got == data::ItemSettlement::Settled || got == data::ItemSettlement::Exceeds);
        if (got == data::ItemSettlement::Settled) ++settledCount;
    }
    // The sheet's box depends on who won, so it is dropped unread.
    op.takeBoxes();
    EXPECT_EQ(settledCount, 1);
    EXPECT_EQ(paid(), "RO2612030001=0.0000 SO2612010001=1000.0000 SO2612020001=0.0000 ");
    EXPECT_EQ(count("select count(*) from rp_t_recpay_record_info where settle_no = 'SO2612010001' "
                    "and approve_flag = '1'"),
              1);
}

TEST_P(PayRecordTest, ApprovingWritesTheLinesAsTheyStandOnScreen) {
    rp_w_pay_record* w = nullptr;
    std::string no;
    testsupport::FaultWalk approve;
    approve.prepare = [&] {
        host::resetWindows();
        ASSERT_GE(tx().execute("delete from rp_t_recpay_record_info", {}), 0);
        ASSERT_GE(tx().execute("delete from sys_t_sheet_counter", {}), 0);
        exec("update rp_t_accout_payrec_flow set paid_amount = 0, discount = null where supcust_no = 'TC01'");
        ASSERT_EQ(tx().commit(), 0);
        w = &open("/CP");
        no = savedReceipt(*w);
        // Since the save: the second line pays 50 USD instead of 100, the
        // return is paid, nothing saved.
        ASSERT_EQ(typeInto(w->dw_2, 2, "payment", "50"), 1);
        ASSERT_EQ(typeInto(w->dw_2, 3, "payment", "100"), 1);
        // An enabled save button shows that the window really holds unsaved changes at the moment
        // of the approval.
        ASSERT_TRUE(w->uo_1.cb_save.Enabled);
        // Set after the save, whose answers were queued by savedReceipt; from here on each box of
        // the approval is closed with 1.
        op.setHandler([](const host::ShownBox&) { return 1; });
    };
    approve.act = [&] { w->uo_1.ue_confirm(true); };
    approve.database = [&] {
        return recordRows(no) + testsupport::rowsText(tx(), "select voucher_no, paid_amount from "
                                                           "rp_t_accout_payrec_flow where supcust_no = 'TC01' "
                                                           "order by voucher_no");
    };
    // A failed approval must not lose the unsaved edits: the 50 and the 100 are still on screen
    // and the save is still offered, although the database has gone back to the saved lines.
    approve.checkWindow = [&](const std::string& step) {
        EXPECT_EQ(w->dw_1.markText("2"), "") << step;
        EXPECT_TRUE(w->uo_1.cb_save.Enabled) << step;
        EXPECT_EQ(w->dw_2.GetItemDecimal(2, "payment").dec(), Decimal(50)) << step;
        EXPECT_EQ(w->dw_2.GetItemDecimal(3, "payment").dec(), Decimal(100)) << step;
    };
    EXPECT_GE(testsupport::walkFaults(tx(), op, approve), 10);
    // Approved as shown: no "save first", every line's row and item.
    EXPECT_EQ(w->dw_1.markText("2"), "已审核");
    // The return had no row in the saved record and gets one now. The record keeps the 50 in USD
    // as typed, while the item rises by its RMB value: if 100 USD are 720, 50 are 360.
    EXPECT_EQ(recordRows(no), "RO2612030001=100.00/1 SO2612010001=950.00/1 SO2612020001=50.00/1 ");
    EXPECT_EQ(paid(), "RO2612030001=100.0000 SO2612010001=1000.0000 SO2612020001=360.0000 ");
}

// --- the mode table ---------------------------------------------------------------------

TEST_P(PayRecordTest, TheModeSetsNamesLabelsPartnerListAndPayAllCaption) {
    // The last two flags tell which kinds of partner the drop-down list must still offer after the
    // mode's filter. Find answers the row it found, so a result above 0 means that at least one
    // partner of that kind is listed.
    struct Case {
        const char* parm;
        const char* tag;
        const char* amountLabel;
        const char* dueLabel;
        const char* partnerLabel;
        const char* caption;
        bool customers, suppliers;
    } cases[] = {
        {"/CP", "收款单", "现收金额", "应收金额", "客户名称：", "全部收清", true, false},
        {"/RP", "付款单", "现付金额", "应付金额", "供应商名称：", "全部付清", false, true},
        // Any other type keeps the definitions' texts and filters nothing.
        {"/XX", "", "收/付金额:", "应收/付金额", "供应商:", "全部收清", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parm);
        rp_w_pay_record& w = open(c.parm);
        EXPECT_EQ(w.Tag, c.tag);
        EXPECT_EQ(w.dw_1.Describe("sheet_amount_t.text"), c.amountLabel);
        EXPECT_EQ(w.dw_2.Describe("rp_yfamt_t.text"), c.dueLabel);
        EXPECT_EQ(w.dw_1.Describe("supcust_no_t.text"), c.partnerLabel);
        EXPECT_EQ(w.uo_1.cb_other2.Text(), c.caption);
        host::DataGrid* partners = nullptr;
        ASSERT_EQ(w.dw_1.GetChild("supcust_no", partners), 1);
        EXPECT_EQ(partners->Find("supcust_flag = 'C'", 1, partners->RowCount()) > 0, c.customers);
        EXPECT_EQ(partners->Find("supcust_flag = 'S'", 1, partners->RowCount()) > 0, c.suppliers);
        // A new record: the operator, today's dates, nothing to save or approve.
        EXPECT_EQ(w.dw_1.RowCount(), 1);
        EXPECT_EQ(w.dw_1.GetItemString(1, "oper_id").str(), "1001");
        EXPECT_FALSE(w.dw_1.GetItemDateTime(1, "settle_date").isNull());
        EXPECT_FALSE(w.uo_1.cb_save.Enabled);
        EXPECT_FALSE(w.uo_1.cb_confirm.Enabled);
        EXPECT_FALSE(w.uo_1.cb_detail.Visible);
        EXPECT_TRUE(w.uo_1.cb_other2.Visible && w.uo_1.cb_other2.Enabled);
        host::Close(&w);
    }
}

// --- totals and lines -------------------------------------------------------------------

TEST_P(PayRecordTest, TheTotalCountsEachPaymentByDiscountRateAndSign) {
    rp_w_pay_record& w = open("/CP");
    ASSERT_EQ(typeInto(w.dw_1, 1, "supcust_no", "TC01"), 1);
    ASSERT_EQ(w.dw_2.RowCount(), 3);
    // 90 at 0.9 in RMB adds 100; 10 USD on the return (sign -1) at rate 6.5
    // subtracts 65; a line at payment 0 without a currency is skipped.
    exec("update bi_t_currency_info set coin_rate = 6.5 where coin_no = 'USD'");
    ASSERT_EQ(typeInto(w.dw_2, 1, "sheet_discount", "0.9"), 1);
    ASSERT_EQ(typeInto(w.dw_2, 1, "payment", "90"), 1);
    ASSERT_EQ(w.dw_2.OperatorSelectDropDown(3, "coin_no", "USD"), 1);
    ASSERT_EQ(typeInto(w.dw_2, 3, "payment", "10"), 1);
    // SetItem puts in the empty currency directly, a state reached here without the drop-down
    // list. It does no harm while the line pays 0 and becomes an error once the line has a
    // payment.
    w.dw_2.SetItem(2, "coin_no", Value(""));
    EXPECT_EQ(w.wf_paid_amt(), 1);
    EXPECT_EQ(w.id_payamt, Decimal(35));
    EXPECT_EQ(w.ii_amtflag, 1);
    EXPECT_EQ(w.dw_1.GetItemDecimal(1, "sheet_amount").dec(), Decimal(35));
    EXPECT_EQ(w.st_amount.Text(), "合计金额(RMB)：35.00");
    EXPECT_TRUE(op.takeBoxes().empty());
    // The same line with a payment and no currency stops with its row.
    w.dw_2.SetItem(2, "payment", Value(Decimal(5)));
    EXPECT_EQ(w.wf_paid_amt(), -1);
    std::vector<host::ShownBox> boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "第2行没有选择(输入)币种！");
}

// The amount due is a computed column: not paid times discount, divided by the rate and rounded to
// two places. For 100 at 0.95 and rate 6.8 that is 95 / 6.8 = 13.9705..., shown as 13.97.
TEST_P(PayRecordTest, AmountDueFollowsDiscountAndRate) {
    rp_w_pay_record& w = open("/CP");
    ASSERT_EQ(typeInto(w.dw_1, 1, "supcust_no", "TC01"), 1);
    struct Case {
        const char* notPaid;
        const char* discount;
        const char* rate;
        const char* due;
    } cases[] = {
        {"100", "0.95", "1", "95"},
        {"100", "0.95", "6.8", "13.97"},
        {"100", "0.95", "0", "95"},  // a rate of 0 divides by nothing
        {"33.333", "1", "1", "33.33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.notPaid) + " " + c.discount + " " + c.rate);
        w.dw_2.SetItem(1, "notpaid_amount", host::Dec(Value(c.notPaid)));
        w.dw_2.SetItem(1, "sheet_discount", host::Dec(Value(c.discount)));
        w.dw_2.SetItem(1, "rate", host::Dec(Value(c.rate)));
        EXPECT_EQ(w.dw_2.GetItem(1, "rp_yfamt").dec(), host::Dec(Value(c.due)).dec());
    }
}

TEST_P(PayRecordTest, ThePointerOverAVoucherMakesItsLineCurrent) {
    rp_w_pay_record& w = open("/CP");
    ASSERT_EQ(typeInto(w.dw_1, 1, "supcust_no", "TC01"), 1);
    w.dw_2.SetRow(1);
    // The row under the pointer comes from OperatorPointAt. The coordinates passed with the event
    // are the same in all three calls, so they do not decide the outcome.
    w.dw_2.OperatorPointAt(3, "voucher_no");
    w.dw_2.TriggerEvent("ue_mousemove", {Value(0L), Value(10L), Value(10L)});
    EXPECT_EQ(w.dw_2.GetRow(), 3);
    // Another column, or nothing under the pointer, changes nothing.
    w.dw_2.OperatorPointAt(1, "payment");
    w.dw_2.TriggerEvent("ue_mousemove", {Value(0L), Value(10L), Value(10L)});
    w.dw_2.OperatorPointAt(0, "");
    w.dw_2.TriggerEvent("ue_mousemove", {Value(0L), Value(10L), Value(10L)});
    EXPECT_EQ(w.dw_2.GetRow(), 3);
    EXPECT_EQ(w.dw_2.TriggerEvent("ue_dwkey", {Value(13L), Value(0L)}).lng(), 0);
}

// --- loading ------------------------------------------------------------------------------

TEST_P(PayRecordTest, LoadingShowsOneLinePerDistinctRowWithAKnownCurrency) {
    exec("insert into rp_t_recpay_record_info (sheet_no, settle_no, sell_way, supcust_no, settle_date, sheet_amount, "
         "coin_no, pay_way, approve_flag, oper_id, oper_date, flag_post, discount, total_amount) values "
         "('CP2612010001', 'SO2612010001', 'A', 'TC01', '2026-12-01 00:00:00', 50, 'RMB', '01', '0', '1001', "
         "'2026-12-01 00:00:00', '0', 1, 50)");
    exec("insert into rp_t_recpay_record_info (sheet_no, settle_no, sell_way, supcust_no, settle_date, sheet_amount, "
         "coin_no, pay_way, approve_flag, oper_id, oper_date, flag_post, discount, total_amount) values "
         "('CP2612010001', 'SO2612020001', 'A', 'TC01', '2026-12-01 00:00:00', 20, 'XXX', '01', '0', '1001', "
         "'2026-12-01 00:00:00', '0', 1, 20)");
    exec("update rp_t_accout_payrec_flow set paid_amount = null where voucher_no = 'SO2612010001'");
    ASSERT_EQ(tx().commit(), 0);
    // The record was inserted directly with two rows, 50 in RMB and 20 in a currency the tables do
    // not know. The second drops out of the lines and also out of the total, which is 50 and not
    // 70 further down.
    rp_w_pay_record& w = open("CP2612010001/CP");
    // The row in an unknown currency gives no line.
    ASSERT_EQ(w.dw_2.RowCount(), 1);
    EXPECT_EQ(w.dw_2.GetItemString(1, "voucher_no").str(), "SO2612010001");
    EXPECT_EQ(w.dw_2.GetItemDecimal(1, "payment").dec(), Decimal(50));
    // A null paid amount shows 0.00 but no amount not paid.
    EXPECT_EQ(w.dw_2.GetItemDecimal(1, "paid_amount").dec(), Decimal(0));
    EXPECT_TRUE(w.dw_2.GetItem(1, "notpaid_amount").isNull());
    // The record is not approved, so it opens for editing and can be approved at once; with
    // nothing changed since loading there is nothing to save.
    EXPECT_EQ(w.dw_1.Describe("datawindow.readonly"), "no");
    EXPECT_TRUE(w.uo_1.cb_confirm.Enabled);
    EXPECT_FALSE(w.uo_1.cb_save.Enabled);
    EXPECT_EQ(w.id_payamt, Decimal(50));
    // A number is matched exactly, never as a pattern.
    rp_w_pay_record& x = open("CP%/CP");
    EXPECT_EQ(x.dw_1.RowCount(), 0);
    EXPECT_EQ(x.dw_2.RowCount(), 0);
}

TEST_P(PayRecordTest, TheReadOnlyViewShowsTheItemsOwnDiscountAndNoPayment) {
    exec("insert into rp_t_recpay_record_info (sheet_no, settle_no, sell_way, supcust_no, settle_date, sheet_amount, "
         "coin_no, pay_way, approve_flag, oper_id, oper_date, flag_post, discount, total_amount) values "
         "('CP2612010001', 'SO2612010001', 'A', 'TC01', '2026-12-01 00:00:00', 50, 'RMB', '01', '1', '1001', "
         "'2026-12-01 00:00:00', '0', 1, 50)");
    exec("insert into rp_t_recpay_record_info (sheet_no, settle_no, sell_way, supcust_no, settle_date, sheet_amount, "
         "coin_no, pay_way, approve_flag, oper_id, oper_date, flag_post, discount, total_amount) values "
         "('CP2612010001', 'SO2612020001', 'A', 'TC01', '2026-12-01 00:00:00', 20, 'RMB', '01', '1', '1001', "
         "'2026-12-01 00:00:00', '0', 1, 20)");
    exec("update rp_t_accout_payrec_flow set paid_amount = 90, discount = 0.9 where voucher_no = 'SO2612010001'");
    exec("update rp_t_accout_payrec_flow set paid_amount = 20, discount = 1 where voucher_no = 'SO2612020001'");
    ASSERT_EQ(tx().commit(), 0);
    rp_w_pay_record& w = open("/CP");
    // wf_mod is called directly on a window opened for a new record, so the empty starting row and
    // any lines are removed first and the number is set by hand.
    w.dw_1.Reset();
    w.dw_2.Reset();
    w.is_sheetno = "CP2612010001";
    w.wf_mod();
    ASSERT_EQ(w.dw_2.RowCount(), 2);
    // The order of the two lines is not relied on: r is the line of the first item, and 3 - r is
    // the other one.
    const long r = w.dw_2.GetItemString(1, "voucher_no").str() == "SO2612010001" ? 1 : 2;
    EXPECT_EQ(w.dw_2.GetItemDecimal(r, "notpaid_amount").dec(), Decimal(100));  // 1000 - 90 / (1 - 0.9)
    EXPECT_EQ(w.dw_2.GetItemDecimal(r, "sheet_discount").dec(), *Decimal::parse("0.9"));
    EXPECT_EQ(w.dw_2.GetItemDecimal(r, "payment").dec(), Decimal(0));
    // An item at discount 1 has no such amount: shown empty, nothing fails.
    EXPECT_TRUE(w.dw_2.GetItem(3 - r, "notpaid_amount").isNull());
    EXPECT_EQ(w.dw_2.Describe("datawindow.readonly"), "yes");
    EXPECT_EQ(w.st_amount.Text(), "合计金额(RMB)：50.00");
}

// --- opening by sheet number -----------------------------------------------------------

TEST(OpenByNumber, ParameterTakesTheFirstFieldOfTheTablesText) {
    struct Case {
        const char* number;
        const char* parm;
        const char* expected;
    } cases[] = {
        {"SO2612010001", "SO", "SO2612010001/SO"},
        {"SO2612010001", "SO/X/Y", "SO2612010001/SO"},
        {" PA1 ", "PA/P", " PA1 /PA"},  // the number as given, blanks kept
        {"PO1", "", "PO1"},
        {"PO1", "/", "PO1/"},
    };
    for (const Case& c : cases) EXPECT_EQ(framework::sheetOpenParameter(c.number, c.parm), c.expected) << c.parm;
}

// The demo data already has a row for sheet code CP, so the inserted one makes the code ambiguous.
// Opening then answers 0 and picks neither row; the second argument decides whether the operator
// is told.
TEST_P(PayRecordTest, TwoRowsOfOneSheetCodeAreADataError) {
    exec("insert into sys_t_sheet_no (sheet_id, sheet_name, w_code, parm) values ('CP', '重复', 'rp_w_pay_record', 'CP')");
    ASSERT_EQ(tx().commit(), 0);
    EXPECT_EQ(framework::wf_open_sheet("CP2612010001", true), 0);
    std::vector<host::ShownBox> boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "数据错误");
    // Without the message for the windows that stay silent.
    EXPECT_EQ(framework::wf_open_sheet("CP2612010001", false), 0);
    EXPECT_TRUE(op.takeBoxes().empty());
}

// The TEST_P cases run only through this instantiation, once for each backend. The skips inside
// single tests depend on the backend chosen here.
BACKOFFICE_INSTANTIATE_BACKENDS(PayRecordTest);

}  // namespace
