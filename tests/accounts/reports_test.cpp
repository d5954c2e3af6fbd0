// The account reports and the record browse list on a small fixture, with
// exact totals, on both backends.
#include <gtest/gtest.h>

#include "grids/grids.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "tests/support/session.h"

namespace {

using host::Decimal;
using host::Value;

// Turns date text into a date-time value, so that fixture rows and report arguments are bound as
// date-times and not as strings.
Value at(const std::string& dt) { return host::fn::DateTime(Value(dt)); }

// Commits one set of items and records before each test. The expected totals are sums over these
// rows, so a row added or changed here shifts figures in several tests at once.
class AccountReportsTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this check keeps
        // the inserts from running without a database.
        if (HasFatalFailure()) return;
        grids::registerAll();
        exec("insert into bi_t_currency_info (coin_no, coin_name, coin_rate) values ('RMB', '人民币', 1)");
        exec("insert into bi_t_payment_info (pay_way, pay_name) values ('01', '现金')");
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name, credit_amt) values "
             "('TC01', 'C', '客户一', 5000)");
        // The flag 1 with 30 days produces the settlement text that the supplier item list is
        // checked for.
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name, check_out_flag, check_out_day, "
             "check_out_date) values ('TS01', 'S', '供应商一', '1', 30, 0)");
        // A customer's items around the period of March 2026.
        item("SO0001", 1, "500", "200", "2026-02-15 00:00:00", "TC01");  // before: owes 300
        item("SO0002", 1, "100", "100", "2026-02-20 00:00:00", "TC01");  // before, fully paid
        item("SO0003", 1, "100", "0", "2026-03-31 00:00:00", "TC01");    // age 1-30
        item("RO0004", -1, "80", "0", "2026-03-31 10:00:00", "TC01");    // age 30-60
        item("SO0005", 1, "50", "0", "2026-06-30 00:00:00", "TC01");     // after the period, age > 90
        // A sales sheet saved with its payment way at the column's initial
        // value, which the payment-way list does not hold.
        item("SO0006", 1, "40", "0", "2026-03-10 00:00:00", "TC01", "A");
        item("PI0001", 1, "200", "50", "2026-03-02 00:00:00", "TS01");
        // Records of 5 March: CP0001 settles two sales sheets and a return,
        // CP0002 one at a discount (not approved), CP0003 one with a zero total.
        record("CP0001", "SO0003", "100", "1", "100", "1");
        record("CP0001", "SO0001", "50", "1", "50", "1");
        record("CP0001", "RO0004", "30", "1", "30", "1");
        record("CP0002", "SO0003", "95", "0.95", "100", "0");
        // The flow summary goes by the zero total and counts 100 + 50 - 30 + 95 + 0 = 215; the
        // record list goes by the amount and shows 10.
        record("CP0003", "SO0001", "10", "1", "0", "1");
        ASSERT_EQ(tx().commit(), 0);
    }
    // The sign goes into pay_type while the amounts stay positive: RO0004 is stored as -1 and 80,
    // and the reports show -80. The bound values follow the order of the column list, with tax,
    // discount, coin and sell way fixed in the statement.
    void item(const std::string& voucher, int sign, const std::string& amount, const std::string& paid,
              const std::string& date, const std::string& partner, const std::string& way = "01") {
        exec("insert into rp_t_accout_payrec_flow (voucher_no, pay_type, sheet_amount, paid_amount, tax_amount, "
             "discount, coin_no, pay_way, sell_way, pay_date, supcust_no, memo) values (?, ?, ?, ?, 0, 1, 'RMB', ?, "
             "'A', ?, ?, '')",
             {Value(voucher), Value(static_cast<long>(sign)), host::Dec(Value(amount)), host::Dec(Value(paid)),
              Value(way), at(date), Value(partner)});
    }
    // One call adds one settled item; calls with the same number form one record sheet, as the
    // three of CP0001 do. The values are bound in column order, which differs from the parameter
    // order: flag comes before discount and total. settle_date is midnight and oper_date 09:00, so
    // a test can tell by which of them a period selects.
    void record(const std::string& no, const std::string& settle, const std::string& amount,
                const std::string& discount, const std::string& total, const std::string& flag) {
        exec("insert into rp_t_recpay_record_info (sheet_no, settle_no, sell_way, supcust_no, settle_date, "
             "sheet_amount, coin_no, pay_way, approve_flag, oper_id, oper_date, flag_post, discount, total_amount) "
             "values (?, ?, 'A', 'TC01', ?, ?, 'RMB', '01', ?, '1001', ?, '0', ?, ?)",
             {Value(no), Value(settle), at("2026-03-05 00:00:00"), host::Dec(Value(amount)), Value(flag),
              at("2026-03-05 09:00:00"), host::Dec(Value(discount)), host::Dec(Value(total))});
    }
    // Retrieves a report for March 2026 into ds.
    long retrieve(host::DataStore& ds, const std::string& name) {
        // EXPECT and not ASSERT, since ASSERT needs a function returning void. The report is set
        // before the transaction, and the result is the row count that callers check.
        EXPECT_EQ(ds.SetDataObject(name), 1) << name;
        ds.SetTransObject(tx());
        return ds.Retrieve(at("2026-03-01 00:00:00"), at("2026-03-31 23:59:59"));
    }
    // Maps null to a number that no total here reaches, so a missing total fails against its
    // expected figure instead of passing for 0.
    static Decimal dec(const Value& v) { return v.isNull() ? Decimal(-999999) : v.dec(); }
    // The text must be a valid number, since the parse result is dereferenced at once.
    static Decimal d(const char* s) { return *Decimal::parse(s); }
};

TEST_P(AccountReportsTest, FlowSummaryGivesOpeningPeriodAndClosingBalances) {
    host::DataStore ds;
    ASSERT_EQ(retrieve(ds, "rp_d_cust_masterflow"), 1);
    EXPECT_EQ(ds.GetItemString(1, "supcust_no").str(), "TC01");
    // SO0001 leaves 500 - 200 = 300 and SO0002 leaves 100 - 100 = 0.
    EXPECT_EQ(dec(ds.GetItem(1, "before_amount")), d("300"));
    // In the period: 100 - 80 + 40 (its payment way unknown still counts).
    EXPECT_EQ(dec(ds.GetItem(1, "sheet_amount")), d("60"));
    EXPECT_EQ(dec(ds.GetItem(1, "paid_amount")), d("0"));
    EXPECT_EQ(dec(ds.GetItem(1, "sq_amount")), d("60"));
    // Opening 300 plus 60 still owed from the period. SO0005 of June stays out; with it the
    // balance would be 410.
    EXPECT_EQ(dec(ds.GetItem(1, "after_amount")), d("360"));
    EXPECT_EQ(dec(ds.GetItem(1, "credit_amt")), d("5000"));
    // Record rows signed by their item's sign; a zero total counts 0.
    EXPECT_EQ(dec(ds.GetItem(1, "real_paid_amount")), d("215"));
    EXPECT_EQ(dec(ds.GetItem(1, "sum_after_amount")), d("360"));

    host::DataStore sup;
    ASSERT_EQ(retrieve(sup, "rp_d_sup_masterflow"), 1);
    EXPECT_EQ(dec(sup.GetItem(1, "sheet_amount")), d("200"));
    EXPECT_EQ(dec(sup.GetItem(1, "paid_amount")), d("50"));
    EXPECT_EQ(dec(sup.GetItem(1, "after_amount")), d("150"));
}

TEST_P(AccountReportsTest, ItemListsShowEveryItemTheSummaryCountsAndSumPerPartner) {
    host::DataStore ds;
    // Three of TC01's six items: two are from February and one from June. A join that dropped
    // unknown payment ways would give 2.
    ASSERT_EQ(retrieve(ds, "rp_d_cust_detailflow"), 3);
    // The row numbers below depend on the grid's own sort order: RO0004, SO0003, SO0006.
    ds.Sort();
    EXPECT_EQ(ds.GetItemString(1, "sheet_no").str(), "RO0004");
    EXPECT_EQ(dec(ds.GetItem(1, "sheet_amount")), d("-80"));
    EXPECT_EQ(dec(ds.GetItem(1, "needpaid_amount")), d("-80"));
    EXPECT_EQ(ds.GetItemString(1, "pay_name").str(), "现金");
    EXPECT_EQ(ds.GetItemString(2, "sheet_no").str(), "SO0003");
    // The item whose payment way is not in the list is listed, its way's
    // name empty.
    EXPECT_EQ(ds.GetItemString(3, "sheet_no").str(), "SO0006");
    EXPECT_TRUE(ds.GetItemString(3, "pay_name").isNull());
    EXPECT_EQ(dec(ds.GetItem(3, "needpaid_amount")), d("40"));
    // The list adds up to what the summary and the aging report count.
    host::DataStore summary, aging;
    ASSERT_EQ(retrieve(summary, "rp_d_cust_masterflow"), 1);
    ASSERT_EQ(retrieve(aging, "rp_d_custagemaster"), 1);
    // The totals are read from row 1 but cover the whole list.
    EXPECT_EQ(dec(ds.GetItem(1, "sum_sheet_amount_a")), dec(summary.GetItem(1, "sheet_amount")));
    EXPECT_EQ(dec(ds.GetItem(1, "sum_needpaid_amount_a")), dec(summary.GetItem(1, "sq_amount")));
    EXPECT_EQ(dec(ds.GetItem(1, "sum_needpaid_amount_a")), dec(aging.GetItem(1, "sd_amt")));
    // The comparisons above show only that the reports agree; this one pins the figure, 100 - 80 +
    // 40.
    EXPECT_EQ(dec(ds.GetItem(1, "sum_needpaid_amount_g")), d("60"));

    host::DataStore sup;
    // Inserted directly because item() binds the payment way as a string, and this row needs NULL
    // there.
    exec("insert into rp_t_accout_payrec_flow (voucher_no, pay_type, sheet_amount, paid_amount, tax_amount, discount, "
         "coin_no, pay_way, sell_way, pay_date, supcust_no, memo) values ('PI0002', 1, 30, 0, 0, 1, 'RMB', NULL, 'A', "
         "?, 'TS01', '')",
         {at("2026-03-03 00:00:00")});
    ASSERT_EQ(tx().commit(), 0);
    ASSERT_EQ(retrieve(sup, "rp_d_sup_detailflow"), 2);
    sup.Sort();
    EXPECT_EQ(sup.GetItem(1, "settle_date").str(), "周期: 30 天");
    EXPECT_EQ(dec(sup.GetItem(1, "needpaid_amount")), d("150"));
    EXPECT_EQ(sup.GetItemString(2, "sheet_no").str(), "PI0002");
    host::DataStore supSummary;
    ASSERT_EQ(retrieve(supSummary, "rp_d_sup_masterflow"), 1);
    // Both give 150 + 30 = 180, so an item without a payment way counts in the list and in the
    // summary.
    EXPECT_EQ(dec(sup.GetItem(1, "sum_needpaid_amount_a")), dec(supSummary.GetItem(1, "sq_amount")));
}

TEST_P(AccountReportsTest, AgingBucketsCountWholeDaysFromTheStart) {
    host::DataStore ds;
    ASSERT_EQ(retrieve(ds, "rp_d_custagemaster"), 1);
    EXPECT_EQ(dec(ds.GetItem(1, "sheet_amount")), d("60"));
    // Covers the period only, while the buckets below add up to 140 - 80 + 0 + 50 = 110; the
    // difference is SO0005, dated after the period.
    EXPECT_EQ(dec(ds.GetItem(1, "sd_amt")), d("60"));
    // 31 March 00:00 and 10 March in 1-30 days, 31 March 10:00 in 30-60,
    // 30 June (after the period) beyond 90; February's items in none.
    EXPECT_EQ(dec(ds.GetItem(1, "thirtpay_amount")), d("140"));
    // 31 March 00:00 is exactly 30 days after the start and stays in the first bucket; ten hours
    // more move RO0004 into this one, negative because it is a return.
    EXPECT_EQ(dec(ds.GetItem(1, "sixtypay_amount")), d("-80"));
    EXPECT_EQ(dec(ds.GetItem(1, "nintypay_amount")), d("0"));
    // 30 June is 121 days after 1 March.
    EXPECT_EQ(dec(ds.GetItem(1, "overnintypay_amount")), d("50"));
    EXPECT_EQ(dec(ds.GetItem(1, "sum_overnintypay_amount")), d("50"));

    host::DataStore sup;
    ASSERT_EQ(retrieve(sup, "rp_d_supagemaster"), 1);
    // PI0001 is one day past the start with 200 - 50 unpaid.
    EXPECT_EQ(dec(sup.GetItem(1, "thirtpay_amount")), d("150"));
}

TEST_P(AccountReportsTest, RecordListShowsTheAmountBeforeDiscount) {
    host::DataStore ds;
    // One row per settled item, not per sheet. The record's date decides, so SO0001 appears
    // although the item itself is from February.
    ASSERT_EQ(retrieve(ds, "rp_d_custagedetail"), 5);
    ds.Sort();
    Decimal total(0);
    for (long r = 1; r <= ds.RowCount(); ++r) {
        const std::string no = ds.GetItemString(r, "sheet_no").str();
        const std::string settled = ds.GetItemString(r, "rp_t_accout_payrec_flow_voucher_no").str();
        if (no == "CP0002") {
            EXPECT_EQ(dec(ds.GetItem(r, "sheet_amount")), d("100"));  // 95 at 0.95
        }
        if (no == "CP0001" && settled == "RO0004") {
            EXPECT_EQ(dec(ds.GetItem(r, "sheet_amount")), d("-30"));
        }
        // The item's paid amount shared by the record rows that settle it.
        if (no == "CP0001" && settled == "SO0001") {
            // SO0001 has 200 paid and two record rows, in CP0001 and CP0003, so each shows half;
            // 200 on both would count the payment twice.
            EXPECT_EQ(dec(ds.GetItem(r, "paid_amount")), d("100"));
        }
        total = total + dec(ds.GetItem(r, "sheet_amount"));
    }
    // 100 + 50 - 30 + 100 + 10. The loop adds the rows itself, which checks the report's own total
    // on the next line independently.
    EXPECT_EQ(total, d("230"));
    EXPECT_EQ(dec(ds.GetItem(1, "sum_sheet_amount_a")), d("230"));
}

TEST_P(AccountReportsTest, BrowseListSignsByTheSettledDocument) {
    host::DataStore ds;
    ASSERT_EQ(ds.SetDataObject("rp_d_record_browse"), 1);
    ds.SetTransObject(tx());
    // Three sheets from five record rows. The end of the period equals oper_date to the second, so
    // the upper bound is inclusive.
    ASSERT_EQ(ds.Retrieve(Value("%"), at("2026-03-01 00:00:00"), at("2026-03-05 09:00:00"), Value("CP")), 3);
    ds.Sort();
    EXPECT_EQ(ds.GetItemString(1, "sheet_no").str(), "CP0001");
    // CP0001 nets its three rows: 100 + 50 - 30.
    EXPECT_EQ(dec(ds.GetItem(1, "sheet_amount")), d("120"));
    EXPECT_EQ(ds.GetItemString(1, "bi_t_payment_info_pay_name").str(), "现金");
    EXPECT_EQ(ds.GetItem(1, "c_flag").str(), "√");
    // CP0002 keeps its discounted amount here, where the record list shows 100.
    EXPECT_EQ(dec(ds.GetItem(2, "sheet_amount")), d("95"));
    EXPECT_EQ(ds.GetItem(2, "c_flag").str(), "");
    // Approved only; payments only; a second past the end.
    EXPECT_EQ(ds.Retrieve(Value("1"), at("2026-03-01 00:00:00"), at("2026-03-31 00:00:00"), Value("CP")), 2);
    EXPECT_EQ(ds.Retrieve(Value("%"), at("2026-03-01 00:00:00"), at("2026-03-31 00:00:00"), Value("RP")), 0);
    // The midnight settle_date still lies within this period, so the empty result shows that the
    // filter goes by oper_date.
    EXPECT_EQ(ds.Retrieve(Value("%"), at("2026-03-01 00:00:00"), at("2026-03-05 08:59:59"), Value("CP")), 0);
}

// TEST_P bodies run only once instantiated with parameters; here these are the backends.
BACKOFFICE_INSTANTIATE_BACKENDS(AccountReportsTest);

}  // namespace
