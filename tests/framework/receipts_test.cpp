// Receipts against open account items, the approval's account item and a
// customer's open debt, on both backends.
#include <gtest/gtest.h>

#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/receipts.h"
#include "tests/support/fault_walk.h"
#include "tests/support/session.h"

namespace {

using host::Decimal;
using host::Value;

// The parse result is dereferenced unchecked, so pass well-formed number literals only.
Decimal dec(const char* s) { return *Decimal::parse(s); }

// Receipts on a database seeded with currencies and partners. The helpers that add rows commit at
// once, so a rollback inside the code under test cannot take the starting rows with it.
class ReceiptsTest : public testsupport::DatabaseTest {
protected:
    // A fatal failure in the base SetUp returns from that function alone, hence the check before
    // the database is used.
    void SetUp() override {
        DatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        // JPY is left out on purpose: the open debt test needs a currency that has no rate.
        exec("insert into bi_t_currency_info (coin_no, coin_name, coin_rate) values ('RMB', '人民币', 1), "
             "('EUR', '欧元', 8), ('USD', '美元', 7.2)");
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name, credit_amt) values "
             "('C001', 'C', '甲客户', 20000), ('S001', 'S', '乙供应商', 500)");
        ASSERT_EQ(tx().commit(), 0);
    }

    // The sign goes into pay_type, 1 or -1. The paid amount and the memo are Values so that a test
    // can pass a null; the default memo is an empty string, which behaves differently from null
    // when a note is added.
    void item(const char* voucher, const char* partner, int sign, const char* amount, const Value& paid,
              const Value& memo = Value("")) {
        exec("insert into rp_t_accout_payrec_flow (voucher_no, pay_type, supcust_no, sheet_amount, paid_amount, "
             "coin_no, pay_way, memo) values (?, ?, ?, ?, ?, 'RMB', '01', ?)",
             {voucher, sign, partner, dec(amount), paid, memo});
        ASSERT_EQ(tx().commit(), 0);
    }
    // total_amount and other1 are not set and stay null. The failure test puts them back to null
    // after a successful receipt for that reason.
    void record(const char* sheet, const char* settle, const char* partner, const char* amount, const char* coin,
                const char* discount, const char* approve = "1") {
        exec("insert into rp_t_recpay_record_info (sheet_no, settle_no, sell_way, supcust_no, sheet_amount, coin_no, "
             "discount, approve_flag) values (?, ?, 'A', ?, ?, ?, ?, ?)",
             {sheet, settle, partner, dec(amount), coin, dec(discount), approve});
        ASSERT_EQ(tx().commit(), 0);
    }

    // Sheet and customer are fixed, so a test has to create the item SO2612210001 first if the
    // receipt is to find something to pay.
    data::SalesReceiptRow receipt(const char* no, const char* amount, const char* note) {
        return {no, "SO2612210001", "C001", Value(host::DateTime{{2026, 12, 21}, {}}), dec(amount), "02", "0001",
                note};
    }

    // Reads just the item that receipt() pays.
    std::string itemText() {
        return testsupport::rowsText(tx(),
                                     "select paid_amount, memo from rp_t_accout_payrec_flow where voucher_no = ?",
                                     {"SO2612210001"});
    }
    // oper_date is left out because its value is not fixed by the test. The order by sheet_no
    // keeps the text comparable before and after a call.
    std::string recordText() {
        return testsupport::rowsText(
            tx(),
            "select sheet_no, settle_no, sell_way, supcust_no, settle_date, sheet_amount, coin_no, pay_way, "
            "approve_flag, oper_id, flag_post, other1, other2, other3, discount, total_amount "
            "from rp_t_recpay_record_info order by sheet_no");
    }
};

TEST_P(ReceiptsTest, AReceiptSettlesTheItemAndWritesOneApprovedRecordInRmb) {
    item("SO2612210001", "C001", 1, "1234.50", Value::null(host::VType::Decimal));
    ASSERT_EQ(framework::writeSalesReceipt(tx(), receipt("CP2612210001", "1000", "订金:1,000.00")),
              framework::ReceiptResult::Written);
    // A null paid amount becomes the payment itself; the memo gains a blank and the note.
    EXPECT_EQ(itemText(), "1000| 订金:1,000.00\n");
    // The receipt passes neither currency nor discount: RMB and 1 are filled in by the call. The
    // sheet number lands in settle_no and the note in other1.
    EXPECT_EQ(recordText(), "CP2612210001|SO2612210001|A|C001|2026-12-21 00:00:00|1000|RMB|02|1|0001|0|"
                            "订金:1,000.00|||1|1000\n");
    // The time of writing is checked for presence only.
    host::Value when;
    ASSERT_EQ(tx().selectInto("select oper_date from rp_t_recpay_record_info", {}, {&when}), 0);
    EXPECT_FALSE(when.isNull());

    // The same receipt number again: the item grows twice, the row keeps the
    // second amount and gains the second note after a blank.
    ASSERT_EQ(framework::writeSalesReceipt(tx(), receipt("CP2612210001", "200", "再收")),
              framework::ReceiptResult::Written);
    EXPECT_EQ(itemText(), "1200| 订金:1,000.00 再收\n");
    EXPECT_EQ(recordText(), "CP2612210001|SO2612210001|A|C001|2026-12-21 00:00:00|200|RMB|02|1|0001|0|"
                            "订金:1,000.00 再收|||1|200\n");

    // A receipt of 0 with an empty note is written like any other.
    ASSERT_EQ(framework::writeSalesReceipt(tx(), receipt("CP2612210002", "0", "")),
              framework::ReceiptResult::Written);
    EXPECT_EQ(count("select count(*) from rp_t_recpay_record_info where sheet_no = 'CP2612210002' and "
                    "sheet_amount = 0 and approve_flag = '1'"),
              1);
    // Adding 0 leaves the item at 1000 + 200 = 1200.
    EXPECT_EQ(count("select count(*) from rp_t_accout_payrec_flow where paid_amount = 1200"), 1);
}

// An amount with more places than the record's two: the record holds it
// rounded, the item all of it, and the open debt is the same on both
// backends.
TEST_P(ReceiptsTest, ARecordKeepsTwoPlacesOnBothBackends) {
    item("SO2612210001", "C001", 1, "8.4915", Value(Decimal(0)));
    ASSERT_EQ(framework::writeSalesReceipt(tx(), receipt("CP2612210001", "8.4915", "")),
              framework::ReceiptResult::Written);
    EXPECT_EQ(itemText(), "8.4915|\n");
    EXPECT_EQ(testsupport::rowsText(tx(), "select sheet_amount, total_amount from rp_t_recpay_record_info"),
              "8.49|8.4915\n");
    // The debt goes by the record's rounded sheet_amount, not by the item's paid amount: 8.4915 -
    // 8.49 = 0.0015. The start value -1 shows that the call really set the result.
    Decimal debt(-1);
    ASSERT_EQ(framework::customerOpenDebt(tx(), "C001", debt), 0);
    EXPECT_EQ(debt, dec("0.0015"));
    // A second receipt under the same number replaces the record's amount
    // (on an item that has that much open).
    exec("update rp_t_accout_payrec_flow set sheet_amount = 100");
    ASSERT_EQ(tx().commit(), 0);
    ASSERT_EQ(framework::writeSalesReceipt(tx(), receipt("CP2612210001", "1.005", "")),
              framework::ReceiptResult::Written);
    // The half is rounded up, 1.005 to 1.01, while total_amount keeps all the places.
    EXPECT_EQ(testsupport::rowsText(tx(), "select sheet_amount, total_amount from rp_t_recpay_record_info"),
              "1.01|1.005\n");
}

// A null memo swallows the note, but the payment still counts: 10 + 5.5 = 15.5.
TEST_P(ReceiptsTest, ANullMemoStaysNull) {
    item("SO2612210001", "C001", 1, "100", Value(dec("10")), Value::null(host::VType::String));
    ASSERT_EQ(framework::writeSalesReceipt(tx(), receipt("CP2612210001", "5.5", "x")),
              framework::ReceiptResult::Written);
    EXPECT_EQ(itemText(), "15.5|NULL\n");
}

// The item is dealt with before the record, so a missing item ends the call with no record
// inserted.
TEST_P(ReceiptsTest, WithoutAnItemNothingIsWritten) {
    EXPECT_EQ(framework::writeSalesReceipt(tx(), receipt("CP2612210001", "10", "")),
              framework::ReceiptResult::ItemFailed);
    EXPECT_EQ(count("select count(*) from rp_t_recpay_record_info"), 0);
}

// Walks a fault through the four statements of a receipt and then its commit, and compares both
// tables with a snapshot after each one.
TEST_P(ReceiptsTest, AFailureAtAnyStatementOrTheCommitLeavesNothing) {
    item("SO2612210001", "C001", 1, "1234.50", Value(dec("100")));
    // This existing record sends the second receipt number down the update road; the first number
    // has none and is inserted.
    record("CP2612210009", "SO2612210001", "C001", "100", "RMB", "1");
    const std::string before = itemText() + recordText();
    struct Case { long statement; bool commit; framework::ReceiptResult expected; };
    for (const char* no : {"CP2612210001", "CP2612210009"}) {  // the insert and the update road
        // The first two statements answer for the item, the next two and the commit for the
        // record. Adding or reordering statements in writeSalesReceipt means changing these
        // numbers too.
        for (Case c : {Case{1, false, framework::ReceiptResult::ItemFailed},
                       Case{2, false, framework::ReceiptResult::ItemFailed},
                       Case{3, false, framework::ReceiptResult::RecordFailed},
                       Case{4, false, framework::ReceiptResult::RecordFailed},
                       Case{0, true, framework::ReceiptResult::RecordFailed}}) {
            SCOPED_TRACE(std::string(no) + " statement " + std::to_string(c.statement));
            // The count starts anew with each arming. Statement 0 fails no statement and leaves
            // the fault to the commit.
            tx().armFaults({c.statement, c.commit});
            EXPECT_EQ(framework::writeSalesReceipt(tx(), receipt(no, "50", "n")), c.expected);
            // Shows that the armed point was reached, so the result is not due to some other
            // failure.
            EXPECT_TRUE(tx().faultFired());
            // Disarmed before the tables are read, since those queries run on the same tx().
            tx().disarmFaults();
            EXPECT_EQ(itemText() + recordText(), before);
        }
        // The same receipt goes through once no fault is armed, so the failed attempts left the
        // connection usable.
        ASSERT_EQ(framework::writeSalesReceipt(tx(), receipt(no, "50", "n")), framework::ReceiptResult::Written);
        // Back to the snapshot's state for the second number. Only the inserted record is deleted;
        // CP2612210009 has to stay for the update road.
        tx().execute("delete from rp_t_recpay_record_info where sheet_no = 'CP2612210001'", {});
        tx().execute("update rp_t_accout_payrec_flow set paid_amount = 100, memo = ''", {});
        tx().execute("update rp_t_recpay_record_info set sheet_amount = 100, total_amount = null, other1 = null", {});
        ASSERT_EQ(tx().commit(), 0);
    }
}

// The item as it stands when the receipt is written: a receipt that would
// pay it beyond its amount writes nothing and tells what was still open;
// one that settles it exactly is written.
TEST_P(ReceiptsTest, AReceiptNeverPaysAnItemBeyondItsAmount) {
    // 100 - 60 leaves 40 open, so 40.01 is one hundredth too much and 40 settles the item exactly.
    item("SO2612210001", "C001", 1, "100", Value(dec("60")));
    Decimal open(-1);
    EXPECT_EQ(framework::writeSalesReceipt(tx(), receipt("CP2612210001", "40.01", ""), &open),
              framework::ReceiptResult::Overpaid);
    EXPECT_EQ(open, dec("40"));
    EXPECT_EQ(itemText(), "60|\n");
    EXPECT_EQ(count("select count(*) from rp_t_recpay_record_info"), 0);
    EXPECT_EQ(framework::writeSalesReceipt(tx(), receipt("CP2612210001", "40", ""), &open),
              framework::ReceiptResult::Written);
    EXPECT_EQ(itemText(), "100|\n");
}

// Written inside an outer unit means that the statements succeeded, not that they are stored:
// whether the receipt is kept is up to the outer unit's commit.
TEST_P(ReceiptsTest, InsideAnOuterUnitTheReceiptIsPartOfIt) {
    item("SO2612210001", "C001", 1, "100", Value(dec("0")));
    {
        // The inner block matters: the outer unit ends at its brace, before the counts below are
        // read.
        db::UnitOfWork outer(tx());
        ASSERT_EQ(framework::writeSalesReceipt(tx(), receipt("CP2612210001", "40", "")),
                  framework::ReceiptResult::Written);
        // not committed: the outer unit ends without keeping it
    }
    EXPECT_EQ(count("select count(*) from rp_t_recpay_record_info"), 0);
    EXPECT_EQ(itemText(), "0|\n");
}

// Each case fills the two emptied tables through its rows function and names the debt expected
// from them.
TEST_P(ReceiptsTest, OpenDebt) {
    struct Case {
        const char* name;
        std::function<void()> rows;
        const char* debt;
    };
    const Case cases[] = {
        {"no items", [] {}, "0"},
        {"items, no receipts",
         [&] {
             item("SO1", "C001", 1, "12000.00", Value(dec("0")));
             item("SO2", "C001", 1, "11000.00", Value(dec("0")));
         },
         "23000"},
        {"a receipt in the base currency",
         [&] {
             item("SO1", "C001", 1, "12000.00", Value(dec("0")));
             item("SO2", "C001", 1, "11000.00", Value(dec("0")));
             // The record is not approved and is still taken off: 23000 - 2000 = 21000.
             record("CP1", "SO1", "C001", "2000", "RMB", "1", "0");
         },
         "21000"},
        {"rate 8, discount 0.8, on items of either sign",
         [&] {
             // Two equal receipts on items of opposite sign cancel out, leaving 5000 - 500 = 4500.
             // If the receipt on the minus item were subtracted as well, the debt would come out
             // lower.
             item("SO1", "C001", 1, "5000", Value(dec("0")));
             item("QC1", "C001", -1, "500", Value(dec("0")));
             record("CP1", "SO1", "C001", "100", "EUR", "0.8");
             record("CP2", "QC1", "C001", "100", "EUR", "0.8");
         },
         "4500"},
        {"a currency without rate does not count",
         [&] {
             item("SO1", "C001", 1, "300", Value(dec("0")));
             // JPY has no row in the currency table, so the receipt drops out and the full 300
             // stays open.
             record("CP1", "SO1", "C001", "100", "JPY", "1");
         },
         "300"},
        {"a supplier's items are no customer debt",
         [&] { item("PI1", "S001", 1, "900", Value(dec("0"))); },
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the rows of the case before are removed first.
        tx().execute("delete from rp_t_accout_payrec_flow", {});
        tx().execute("delete from rp_t_recpay_record_info", {});
        c.rows();
        // The supplier case is picked out by the word in its name, so that word has to stay there;
        // otherwise the query would ask for C001, which has no rows in that case.
        const char* who = std::string(c.name).find("supplier") != std::string::npos ? "S001" : "C001";
        Decimal debt(-1);
        ASSERT_EQ(framework::customerOpenDebt(tx(), who, debt), 0);
        EXPECT_EQ(debt, dec(c.debt));
    }
}

// approveSheet answers 1 when it approves, 0 when the sheet is approved already and -1 on a
// failure.
TEST_P(ReceiptsTest, TheApprovalOfASalesSheetCreatesItsAccountItemOnce) {
    exec("insert into sm_t_salesheet (sheet_no, cust_no, pay_way, real_amount, approve_flag, coin_no, pay_date, "
         "paid_amount) values ('SO2612210001', 'C001', '03', 1234.56, '0', 'USD', '2027-01-20 00:00:00', 0)");
    ASSERT_EQ(tx().commit(), 0);
    std::string error;
    ASSERT_EQ(framework::approveSheet(tx(), "SO2612210001", "sm_t_salesheet", error), 1) << error;
    const std::string items = "select voucher_no, pay_type, supcust_no, sheet_amount, paid_amount, coin_no, pay_way, "
                              "pay_date, memo from rp_t_accout_payrec_flow";
    // The item takes the sheet's amount in the sheet's own currency, unconverted, with pay_type 1,
    // nothing paid and an empty memo.
    EXPECT_EQ(testsupport::rowsText(tx(), items),
              "SO2612210001|1|C001|1234.56|0|USD|03|2027-01-20 00:00:00|\n");
    EXPECT_EQ(framework::approveSheet(tx(), "SO2612210001", "sm_t_salesheet", error), 0);
    // The refused second approval must not add a second item, which would double the customer's
    // debt.
    EXPECT_EQ(count("select count(*) from rp_t_accout_payrec_flow"), 1);

    // A failure of the item's insert leaves the sheet unapproved.
    exec("update sm_t_salesheet set approve_flag = '0'");
    exec("delete from rp_t_accout_payrec_flow");
    ASSERT_EQ(tx().commit(), 0);
    // Fails the second statement of the approval. The counts below show that the flag and the item
    // stand or fall together.
    tx().armFaults({2, false});
    EXPECT_EQ(framework::approveSheet(tx(), "SO2612210001", "sm_t_salesheet", error), -1);
    tx().disarmFaults();
    EXPECT_EQ(count("select count(*) from sm_t_salesheet where approve_flag = '0'"), 1);
    EXPECT_EQ(count("select count(*) from rp_t_accout_payrec_flow"), 0);
}

// Null, zero or negative paid gives '0', paid equal to the amount '2', and a part of it '1'. With
// a null amount there is nothing to compare with, so a positive payment counts as partial.
TEST(PaidState, FromTheItemsAmounts) {
    const Value null = Value::null(host::VType::Decimal);
    struct Case { Value amount, paid; char state; };
    const Case cases[] = {{Value(dec("100")), null, '0'},          {Value(dec("100")), Value(dec("0")), '0'},
                          {Value(dec("100")), Value(dec("-5")), '0'}, {Value(dec("100")), Value(dec("100")), '2'},
                          {Value(dec("100")), Value(dec("40")), '1'},  {null, Value(dec("40")), '1'}};
    for (const Case& c : cases) EXPECT_EQ(framework::paidState(c.amount, c.paid), c.state);
}

// The TEST_P cases run through this line, once for each backend; PaidState is a plain TEST without
// a database and does not depend on it.
BACKOFFICE_INSTANTIATE_BACKENDS(ReceiptsTest);

}  // namespace
