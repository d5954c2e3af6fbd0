// The sales sheet's approval with its deposit receipt and its collection
// receipt, each statement failed in turn; two workstations approving the
// same sheet; the payment due date of each settlement mode.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "data/account_items.h"
#include "data/sales_money_reads.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/login.h"
#include "framework/receipts.h"
#include "framework/sheet_helpers.h"
#include "host/functions.h"
#include "host/ui.h"
#include "host/window.h"
#include "sales/register.h"
#include "sales/sm_w_sheet_saleaudit_info.h"
#include "tests/support/fault_walk.h"
#include "tests/support/session.h"

namespace {

using host::Decimal;
using host::Value;
using sales::sm_w_sheet_saleaudit_info;

const char* kSheet = "SO2612200001";

class SalesMoneyTest : public testsupport::SessionTest {
protected:
    SalesMoneyTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        sales::registerWindows();
        ASSERT_NO_FATAL_FAILURE(logIn());
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name, credit_amt, check_out_flag) "
             "values ('TC00', 'C', '当日客户', 0, '0')");
        exec("insert into bi_t_item_info (item_no, item_name, unit_no, num1, price, base_price, sale_price, "
             "display_flag) values ('T0001', '测试饼干', '袋', 1, 100, 123.45, 150, '1')");
        ASSERT_EQ(tx().commit(), 0);
    }

    // The stored sheet of 1,234.50 with a deposit of 200, not approved, and
    // nothing of it in the account tables.
    void storedSheet() {
        for (const char* sql : {"delete from rp_t_recpay_record_info where settle_no = 'SO2612200001'",
                                "delete from rp_t_accout_payrec_flow where voucher_no = 'SO2612200001'",
                                "delete from sm_t_salesheet_detail where sheet_no = 'SO2612200001'",
                                "delete from sm_t_salesheet where sheet_no = 'SO2612200001'",
                                "delete from sys_t_sheet_counter where sheet_type = 'CP'"})
            ASSERT_GE(tx().execute(sql, {}), 0) << sql << ": " << tx().SQLErrText;
        exec("insert into sm_t_salesheet (sheet_no, voucher_no, trans_date, branch_no, cust_no, pay_way, real_amount, "
             "approve_flag, oper_id, sale_man, oper_date, pay_date, coin_no, discount, paid_amount) values "
             "('SO2612200001', 'SS2612010001', '2026-12-20 09:00:00', '000', 'TC00', '01', 1234.5, '0', '1001', "
             "'1001', '2026-12-20 09:00:00', '2026-12-31 00:00:00', 'RMB', 1, 200)");
        exec("insert into sm_t_salesheet_detail (sheet_no, item_no, unit_no, sale_price, real_price, sale_qnty, "
             "sale_money, sale_tax, is_tax, other2) values ('SO2612200001', 'T0001', '袋', 123.45, 123.45, 10, "
             "1234.5, 0, '0', '1')");
        ASSERT_EQ(tx().commit(), 0);
    }

    sm_w_sheet_saleaudit_info* openSheet(const std::string& no = kSheet) {
        host::resetWindows();
        return &openWindow<sm_w_sheet_saleaudit_info>("sm_w_sheet_saleaudit_info", no + "/SO");
    }

    // The sales order SS2612010001 of TC00 with a deposit of 200, and a
    // second stored sheet SO2612200002 taken over from it that carries the
    // same deposit (both were taken over before either was saved).
    void orderTakenOverTwice() {
        exec("insert into co_t_order_main (sheet_no, sup_no, trans_no, approve_flag, order_status, paid_amount, "
             "valid_date, oper_date) values ('SS2612010001', 'TC00', 'S', '1', '0', 200, '2026-12-31 00:00:00', "
             "'2026-12-01 09:00:00')");
        exec("insert into sm_t_salesheet (sheet_no, voucher_no, trans_date, branch_no, cust_no, pay_way, real_amount, "
             "approve_flag, oper_id, sale_man, oper_date, pay_date, coin_no, discount, paid_amount) values "
             "('SO2612200002', 'SS2612010001', '2026-12-20 09:00:00', '000', 'TC00', '01', 1234.5, '0', '1002', "
             "'1002', '2026-12-20 09:00:00', '2026-12-31 00:00:00', 'RMB', 1, 200)");
        exec("insert into sm_t_salesheet_detail (sheet_no, item_no, unit_no, sale_price, real_price, sale_qnty, "
             "sale_money, sale_tax, is_tax, other2) values ('SO2612200002', 'T0001', '袋', 123.45, 123.45, 10, "
             "1234.5, 0, '0', '1')");
        ASSERT_EQ(tx().commit(), 0);
    }

    // Another workstation that does not wait long: SQLite gives up on a
    // locked database after a second, PostgreSQL on a locked row.
    std::unique_ptr<db::SqlTransaction> impatientWorkstation() {
        db::Settings settings = database().settings();
        settings.busyTimeoutMs = 1000;
        std::string error;
        auto other = db::connect(settings, error);
        EXPECT_TRUE(other) << error;
        if (other && GetParam() == "postgresql") {
            EXPECT_GE(other->execute("set lock_timeout = 1000", {}), 0) << other->SQLErrText;
            EXPECT_EQ(other->commit(), 0);
        }
        return other;
    }

    // The deposit receipts of both sheets of the order.
    long depositReceipts() {
        return count("select count(*) from rp_t_recpay_record_info where other1 like '订金%' "
                     "and settle_no like 'SO261220%'");
    }

    std::string accounts(host::Transaction& on) {
        return testsupport::rowsText(on, "select approve_flag from sm_t_salesheet where sheet_no = ?", {kSheet}) +
               testsupport::rowsText(on,
                                     "select voucher_no, pay_type, supcust_no, sheet_amount, paid_amount, coin_no, "
                                     "pay_way, pay_date, memo from rp_t_accout_payrec_flow where voucher_no = ?",
                                     {kSheet}) +
               testsupport::rowsText(on,
                                     "select sheet_no, supcust_no, settle_date, sheet_amount, total_amount, coin_no, "
                                     "discount, pay_way, approve_flag, oper_id, flag_post, other1 "
                                     "from rp_t_recpay_record_info where settle_no = ? order by sheet_no",
                                     {kSheet}) +
               testsupport::rowsText(on, "select last_no from sys_t_sheet_counter where sheet_type = 'CP'");
    }
};

// The approval, the sheet's account item and its deposit receipt are one
// unit: a failure anywhere leaves the sheet unapproved, without item or
// receipt, and the window editable.
TEST_P(SalesMoneyTest, EveryStatementOfTheApprovalWithItsDepositFailsCleanly) {
    sm_w_sheet_saleaudit_info* w = nullptr;
    testsupport::FaultWalk walk;
    walk.prepare = [&] {
        storedSheet();
        w = openSheet();
    };
    walk.act = [&] { w->uo_1.press(3); };
    walk.database = [&] { return accounts(tx()); };
    walk.checkWindow = [&](const std::string& step) {
        EXPECT_EQ(w->dw_1.markText("2"), "") << step;
        EXPECT_EQ(w->dw_1.Describe("datawindow.readonly"), "no") << step;
        EXPECT_EQ(w->dw_1.GetItemString(1, "approve_flag").str(), "0") << step;
    };
    EXPECT_GE(testsupport::walkFaults(tx(), op, walk), 8);
    EXPECT_EQ(accounts(tx()),
              "1\n"
              "SO2612200001|1|TC00|1234.5|200|RMB|01|2026-12-31 00:00:00| 订金:200.00\n"
              "CP" + framework::todayYYMMDD() + "0001|TC00|2026-12-31 00:00:00|200|200|RMB|1|01|1|1001|0|订金:200.00\n"
              "1\n");
}

// The collection after the approval is a unit of its own: a failure leaves
// the approved sheet, its item and its deposit receipt as they were.
TEST_P(SalesMoneyTest, EveryStatementOfTheCollectionFailsCleanly) {
    sm_w_sheet_saleaudit_info* w = nullptr;
    testsupport::FaultWalk walk;
    walk.prepare = [&] {
        storedSheet();
        w = openSheet();
        w->uo_1.press(3);
        ASSERT_EQ(w->dw_1.markText("2"), "已审核");
    };
    walk.act = [&] {
        w->wf_collect("TC00", *Decimal::parse("1034.5"), Value(host::DateTime{{2026, 12, 31}, {}}), "01");
    };
    walk.database = [&] { return accounts(tx()); };
    walk.checkWindow = [&](const std::string& step) { EXPECT_EQ(w->dw_1.markText("2"), "已审核") << step; };
    EXPECT_GE(testsupport::walkFaults(tx(), op, walk), 6);
    EXPECT_EQ(count("select count(*) from rp_t_recpay_record_info where settle_no = 'SO2612200001'"), 2);
    EXPECT_EQ(count("select count(*) from rp_t_accout_payrec_flow where voucher_no = 'SO2612200001' "
                    "and paid_amount = sheet_amount"),
              1);
}

// What the operator is told when a statement of the collection receipt
// fails: the account item's update or its reading again, or the record row
// (its count, its insert, the commit).
TEST_P(SalesMoneyTest, AFailedReceiptTellsWhichStepFailed) {
    storedSheet();
    sm_w_sheet_saleaudit_info* w = openSheet();
    w->uo_1.press(3);
    const std::string item = "数据库错误, 销售单[SO2612200001]审核失败!";
    const std::string record = "数据库错误,销售单[SO2612200001]审核失败!";
    struct Case { long statement; bool commit; const std::string& told; };
    for (const Case& c : {Case{4, false, item}, Case{5, false, item}, Case{6, false, record}, Case{7, false, record},
                          Case{0, true, record}}) {
        SCOPED_TRACE(c.statement);
        const std::size_t before = op.boxes().size();
        tx().armFaults({c.statement, c.commit});
        EXPECT_EQ(w->wf_collect("TC00", Decimal(5), Value(host::DateTime{{2026, 12, 31}, {}}), "01"), -1);
        EXPECT_TRUE(tx().faultFired());
        tx().disarmFaults();
        ASSERT_EQ(op.boxes().size(), before + 1);
        EXPECT_EQ(op.boxes().back().text, c.told);
        EXPECT_EQ(count("select count(*) from rp_t_recpay_record_info where settle_no = 'SO2612200001'"), 1);
    }
}

// Two workstations approve the same sheet at once: the one that marks it
// first wins; the other waits for it, is refused, and adds nothing.
TEST_P(SalesMoneyTest, TwoWorkstationsApprovingOneSheetMakeOneItemAndOneReceipt) {
    storedSheet();
    sm_w_sheet_saleaudit_info* w = openSheet();
    std::string error;
    auto other = database().connectAgain(error);
    ASSERT_TRUE(other) << error;
    std::promise<void> marked;
    std::thread first([&] {
        db::UnitOfWork unit(*other);
        std::string why;
        if (framework::approveSheet(*other, kSheet, "sm_t_salesheet", why) != 1) ADD_FAILURE() << why;
        const std::string no = framework::drawSheetNumber(*other, "CP", why);
        data::SalesReceiptRow deposit{no,  kSheet, "TC00", Value(host::DateTime{{2026, 12, 31}, {}}),
                                      Decimal(200), "01", "1002", "订金:200.00"};
        if (framework::writeSalesReceipt(*other, deposit) != framework::ReceiptResult::Written) ADD_FAILURE();
        marked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (!unit.commit()) ADD_FAILURE() << unit.text();
    });
    marked.get_future().wait();
    w->uo_1.press(3);
    first.join();
    // This workstation was told and left the sheet as it was on screen.
    ASSERT_FALSE(op.boxes().empty());
    EXPECT_NE(op.boxes().back().text.find("审核失败"), std::string::npos) << op.boxes().back().text;
    EXPECT_EQ(w->dw_1.markText("2"), "");
    EXPECT_EQ(count("select count(*) from rp_t_accout_payrec_flow where voucher_no = 'SO2612200001'"), 1);
    EXPECT_EQ(testsupport::rowsText(tx(),
                                    "select supcust_no, sheet_amount, oper_id from rp_t_recpay_record_info "
                                    "where settle_no = 'SO2612200001'"),
              "TC00|200|1002\n");
    EXPECT_EQ(count("select count(*) from rp_t_accout_payrec_flow where voucher_no = 'SO2612200001' "
                    "and paid_amount = 200"),
              1);
}

// A failed approval is told once its unit of work has ended: while the box
// waits, another workstation writes the same sheet at once (nothing of the
// unit holds the database or the sheet's row).
TEST_P(SalesMoneyTest, AFailedApprovalIsToldAfterItsUnitHasEnded) {
    auto other = impatientWorkstation();
    ASSERT_TRUE(other);
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* told;
    };
    // In this order: the last one breaks the receipt table for good.
    const Case cases[] = {
        {"the approval's commit fails", [&] { tx().armFaults({0, true}); }, "数据库错误,销售单[SO2612200001]审核失败!"},
        {"the order's deposit was taken by another sheet",
         [&] {
             orderTakenOverTwice();
             exec("update sm_t_salesheet set approve_flag = '1' where sheet_no = 'SO2612200002'");
             ASSERT_EQ(tx().commit(), 0);
         },
         "~订金"},
        {"the deposit receipt cannot be written",
         [&] {
             exec("drop table rp_t_recpay_record_info");
             exec("create table rp_t_recpay_record_info (sheet_no char(14))");
             ASSERT_EQ(tx().commit(), 0);
         },
         "数据库错误,销售单[SO2612200001]审核失败!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storedSheet();
        sm_w_sheet_saleaudit_info* w = openSheet();
        c.breakIt();
        std::vector<std::string> written;
        op.setHandler([&](const host::ShownBox& b) {
            if (other->execute("update sm_t_salesheet set other1 = 'elsewhere' where sheet_no = ?", {kSheet}) >= 0 &&
                other->commit() == 0)
                written.push_back(b.text);
            else
                other->rollback();
            return host::buttonCount(b.buttons) == 1 ? 1 : 0;
        });
        w->uo_1.press(3);
        tx().disarmFaults();
        ASSERT_EQ(written.size(), 1u) << "the box was shown while the unit held the database";
        if (c.told[0] == '~')
            EXPECT_NE(written[0].find(c.told + 1), std::string::npos) << written[0];
        else
            EXPECT_EQ(written[0], c.told);
        EXPECT_EQ(w->dw_1.markText("2"), "");
        EXPECT_EQ(testsupport::rowsText(tx(), "select approve_flag, other1 from sm_t_salesheet where sheet_no = ?",
                                        {kSheet}),
                  "0|elsewhere\n");
        EXPECT_EQ(count("select count(*) from rp_t_accout_payrec_flow where voucher_no = 'SO2612200001'"), 0);
        takePlainMessages();
        for (const char* sql : {"delete from sm_t_salesheet_detail where sheet_no = 'SO2612200002'",
                                "delete from sm_t_salesheet where sheet_no = 'SO2612200002'",
                                "delete from co_t_order_main where sheet_no = 'SS2612010001'"})
            ASSERT_GE(tx().execute(sql, {}), 0) << sql << ": " << tx().SQLErrText;
        ASSERT_EQ(tx().commit(), 0);
    }
}

// A failed collection is told once its unit has ended: while the box
// waits, another workstation writes the sheet's account item at once.
TEST_P(SalesMoneyTest, AFailedCollectionIsToldAfterItsUnitHasEnded) {
    storedSheet();
    sm_w_sheet_saleaudit_info* w = openSheet();
    w->uo_1.press(3);
    ASSERT_EQ(w->dw_1.markText("2"), "已审核");
    auto other = impatientWorkstation();
    ASSERT_TRUE(other);
    std::vector<std::string> written;
    op.setHandler([&](const host::ShownBox& b) {
        if (other->execute("update rp_t_accout_payrec_flow set other1 = 'elsewhere' where voucher_no = ?", {kSheet}) >=
                0 &&
            other->commit() == 0)
            written.push_back(b.text);
        else
            other->rollback();
        return host::buttonCount(b.buttons) == 1 ? 1 : 0;
    });
    // The record row's insert fails, after the item was updated and read.
    tx().armFaults({7, false});
    EXPECT_EQ(w->wf_collect("TC00", Decimal(5), Value(host::DateTime{{2026, 12, 31}, {}}), "01"), -1);
    EXPECT_TRUE(tx().faultFired());
    tx().disarmFaults();
    ASSERT_EQ(written.size(), 1u) << "the box was shown while the unit held the account item";
    EXPECT_EQ(written[0], "数据库错误,销售单[SO2612200001]审核失败!");
    EXPECT_EQ(testsupport::rowsText(tx(), "select paid_amount, other1 from rp_t_accout_payrec_flow where voucher_no = ?",
                                    {kSheet}),
              "200|elsewhere\n");
}

// Two sheets that took over the same order's deposit (each before the
// other was saved): the first approved takes the deposit, the second is
// refused with the amounts and writes nothing, one after the other and
// when both workstations approve at the same moment.
TEST_P(SalesMoneyTest, AnOrdersDepositIsTakenByOneSheetOnly) {
    storedSheet();
    orderTakenOverTwice();
    sm_w_sheet_saleaudit_info* w = openSheet("SO2612200002");
    w->uo_1.press(3);
    EXPECT_EQ(w->dw_1.markText("2"), "已审核");
    w = openSheet();
    const std::size_t before = op.boxes().size();
    w->uo_1.press(3);
    ASSERT_EQ(op.boxes().size(), before + 1);
    EXPECT_EQ(op.boxes().back().text,
              "销售订单[SS2612010001]的订金已有200.00元由其他已审核的销售单收取，尚余0.00元，本单订金200.00元超出，"
              "单据没有审核。请修改订金后重新审核！");
    EXPECT_EQ(w->dw_1.markText("2"), "");
    EXPECT_EQ(count("select count(*) from sm_t_salesheet where approve_flag = '1' and sheet_no like 'SO261220%'"),
              1);
    EXPECT_EQ(count("select count(*) from rp_t_accout_payrec_flow where voucher_no = 'SO2612200001'"), 0);
    EXPECT_EQ(depositReceipts(), 1);
}

TEST_P(SalesMoneyTest, TwoWorkstationsTakingOneDepositAtOnceTakeItOnce) {
    storedSheet();
    orderTakenOverTwice();
    sm_w_sheet_saleaudit_info* w = openSheet();
    std::string error;
    auto other = database().connectAgain(error);
    ASSERT_TRUE(other) << error;
    std::promise<void> taken;
    // The other workstation approves SO2612200002 as the sheet does: marked,
    // the order held and its deposit read, the receipt written; it commits
    // a little later.
    std::thread first([&] {
        db::UnitOfWork unit(*other);
        std::string why;
        if (framework::approveSheet(*other, "SO2612200002", "sm_t_salesheet", why) != 1) ADD_FAILURE() << why;
        Value deposit, left;
        if (data::lockSalesOrder(*other, Value("SS2612010001")) != 1) ADD_FAILURE() << other->SQLErrText;
        if (data::readOrderDepositTaken(*other, Value("SS2612010001"), Value("SO2612200002"), deposit, left) != 0)
            ADD_FAILURE() << other->SQLErrText;
        const std::string no = framework::drawSheetNumber(*other, "CP", why);
        data::SalesReceiptRow receipt{no,           "SO2612200002", "TC00", Value(host::DateTime{{2026, 12, 31}, {}}),
                                      Decimal(200), "01",           "1002", "订金:200.00"};
        if (framework::writeSalesReceipt(*other, receipt) != framework::ReceiptResult::Written) ADD_FAILURE();
        taken.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (!unit.commit()) ADD_FAILURE() << unit.text();
    });
    taken.get_future().wait();
    w->uo_1.press(3);
    first.join();
    ASSERT_FALSE(op.boxes().empty());
    EXPECT_NE(op.boxes().back().text.find("订金"), std::string::npos) << op.boxes().back().text;
    EXPECT_EQ(w->dw_1.markText("2"), "");
    EXPECT_EQ(testsupport::rowsText(tx(), "select sheet_no, approve_flag from sm_t_salesheet where sheet_no like 'SO261220%' order by sheet_no"),
              "SO2612200001|0\nSO2612200002|1\n");
    EXPECT_EQ(depositReceipts(), 1);
}

// A sheet whose stored deposit another workstation changed after it was
// opened is not approved from the stale screen.
TEST_P(SalesMoneyTest, AnApprovalFromAStaleScreenIsRefused) {
    storedSheet();
    sm_w_sheet_saleaudit_info* w = openSheet();
    std::string error;
    auto other = database().connectAgain(error);
    ASSERT_TRUE(other) << error;
    ASSERT_GE(other->execute("update sm_t_salesheet set paid_amount = 100 where sheet_no = ?", {kSheet}), 0);
    ASSERT_EQ(other->commit(), 0);
    w->uo_1.press(3);
    ASSERT_FALSE(op.boxes().empty());
    EXPECT_EQ(op.boxes().back().text, framework::changedElsewhereText(true));
    EXPECT_EQ(w->dw_1.markText("2"), "");
    EXPECT_EQ(count("select count(*) from sm_t_salesheet where approve_flag = '1' and sheet_no = ?", {kSheet}), 0);
    EXPECT_EQ(count("select count(*) from rp_t_recpay_record_info where settle_no = 'SO2612200001'"), 0);
}

// The collection re-reads the item inside its unit: what another
// workstation's receipt paid meanwhile (here while the collection waits
// for it) is no longer open, and a collection above what is open is
// refused and writes nothing; what is still open can be collected.
TEST_P(SalesMoneyTest, ACollectionNeverPaysTheItemBeyondWhatIsOpen) {
    storedSheet();
    sm_w_sheet_saleaudit_info* w = openSheet();
    w->uo_1.press(3);
    ASSERT_EQ(w->dw_1.markText("2"), "已审核");
    std::string error;
    auto other = database().connectAgain(error);
    ASSERT_TRUE(other) << error;
    std::promise<void> paid;
    std::thread receiptSheet([&] {
        db::UnitOfWork unit(*other);
        if (data::addReceiptToAccountItem(*other, kSheet, Decimal(1000), "收款单") != 1) ADD_FAILURE();
        paid.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (!unit.commit()) ADD_FAILURE() << unit.text();
    });
    paid.get_future().wait();
    const Value payDate(host::DateTime{{2026, 12, 31}, {}});
    EXPECT_EQ(w->wf_collect("TC00", *Decimal::parse("1034.5"), payDate, "01"), -1);
    receiptSheet.join();
    ASSERT_FALSE(op.boxes().empty());
    EXPECT_EQ(op.boxes().back().text,
              "收款金额1,034.50元大于销售单[SO2612200001]的尚欠金额34.50元，本次收款没有完成！\r\n"
              "该单据可能已在其他工作站收款，请在[收款单]中查看。");
    EXPECT_EQ(count("select count(*) from rp_t_recpay_record_info where settle_no = 'SO2612200001'"), 1);
    EXPECT_EQ(count("select count(*) from rp_t_accout_payrec_flow where voucher_no = 'SO2612200001' "
                    "and paid_amount = 1200"),
              1);
    EXPECT_EQ(w->wf_collect("TC00", *Decimal::parse("34.5"), payDate, "01"), 1);
    EXPECT_EQ(count("select count(*) from rp_t_accout_payrec_flow where voucher_no = 'SO2612200001' "
                    "and paid_amount = sheet_amount"),
              1);
}

BACKOFFICE_INSTANTIATE_BACKENDS(SalesMoneyTest);

// The payment due date of each settlement mode, from today.
TEST(SalesPayDate, BySettlementMode) {
    const Value none = Value::null(host::VType::Decimal);
    struct Case {
        const char* mode;
        host::Date today;
        Value dayOfMonth, days;
        const char* due;  // "" no date set; "NULL" an empty date
    };
    const Case cases[] = {
        {"0", {2025, 1, 15}, none, none, "2025-01-15"},
        {"3", {2025, 1, 15}, none, none, "2025-01-15"},
        {"1", {2025, 1, 15}, none, Value(Decimal(30)), "2025-02-14"},
        {"1", {2025, 1, 15}, none, Value(Decimal(-5)), "2025-01-10"},
        {"1", {2025, 1, 15}, none, none, "NULL"},
        {"2", {2025, 1, 15}, Value(Decimal(30)), none, "2025-02-28"},
        {"2", {2025, 1, 15}, Value(Decimal(31)), none, "2025-02-28"},
        {"2", {2025, 1, 15}, Value(Decimal(20)), none, "2025-02-20"},
        {"2", {2024, 1, 10}, Value(Decimal(29)), none, "2024-02-28"},
        {"2", {2025, 3, 10}, Value(Decimal(31)), none, "2025-04-30"},
        {"2", {2025, 3, 10}, Value(Decimal(30)), none, "2025-04-30"},
        {"2", {2025, 7, 10}, Value(Decimal(31)), none, "2025-08-31"},
        {"2", {2025, 2, 10}, Value(Decimal(31)), none, "2025-03-31"},
        {"2", {2025, 12, 5}, Value(Decimal(10)), none, "2026-01-10"},
        {"2", {2025, 12, 5}, Value(Decimal(0)), none, "NULL"},
        {"2", {2025, 12, 5}, none, none, "NULL"},
        {"5", {2025, 12, 5}, none, none, ""},
        {"", {2025, 12, 5}, none, none, ""},
    };
    for (const Case& c : cases) {
        Value due(std::string("unchanged"));
        const bool set = sm_w_sheet_saleaudit_info::wf_pay_date(c.mode, c.today, c.dayOfMonth, c.days, due);
        const std::string got = !set ? "" : due.isNull() ? "NULL" : host::String(due, Value("yyyy-mm-dd")).str();
        EXPECT_EQ(got, c.due) << "mode " << c.mode << " day " << c.today.day;
        if (!set) {
            EXPECT_EQ(due.str(), "unchanged");
        }
    }
}

}  // namespace
