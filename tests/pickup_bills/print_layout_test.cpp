// The printed pick-up bill layouts over a small fixture: what one bill
// shows, the face-value picture it names, and which rows a retrieve gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "grids/grids.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "tests/support/session.h"

namespace {

using host::Value;

Value at(const std::string& dt) { return host::fn::DateTime(Value(dt)); }

class BillLayoutTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        grids::registerAll();
        exec("insert into bi_t_branch_info (branch_no, branch_name) values ('001', '一分店')");
        exec("insert into bi_t_item_info (item_no, item_subno, item_name, base_price) values "
             "('0002', '6900000000022', '提货券100元', 100)");
        exec("insert into bi_t_item_info (item_no, item_subno, item_name, base_price) values "
             "('0001', '6900000000015', '提货券50元', 50)");
        exec("insert into sys_t_customer_i (man, address, tel, email, acct_back) values "
             "('和信超市', '张杨路500号', '021-5888', '过期作废', '工行浦东支行')");
        bill("SO0001", "20261201000100000101", "0002", "100");
        ASSERT_EQ(tx().commit(), 0);
    }
    // A pick-up bill of batch 202612010001: its head and its one line.
    void bill(const std::string& no, const std::string& number, const std::string& item, const std::string& amount) {
        exec("insert into sm_t_salesheet (sheet_no, voucher_no, branch_no, cust_no, real_amount, oper_id, oper_date, "
             "other1, other2, trans_date, pay_date, approve_flag) values (?, '202612010001', '001', 'C001', ?, '1001', "
             "?, ?, '8', ?, ?, '1')",
             {Value(no), host::Dec(Value(amount)), at("2026-12-01 09:30:00"), Value(number),
              at("2026-11-30 09:30:00"), at("2026-12-31 09:30:00")});
        line(no, item, amount);
    }
    void line(const std::string& no, const std::string& item, const std::string& amount) {
        exec("insert into sm_t_salesheet_detail (sheet_no, item_no, sale_price, sale_qnty, sale_money) "
             "values (?, ?, ?, 1, ?)",
             {Value(no), Value(item), host::Dec(Value(amount)), host::Dec(Value(amount))});
    }
    // Retrieves one bill; answers the rows.
    long retrieve(host::DataStore& ds, const std::string& no, const std::string& layout = "vrel_sm_d_salesheet_print") {
        EXPECT_EQ(ds.SetDataObject(layout), 1) << layout;
        ds.SetTransObject(tx());
        long n = ds.Retrieve(Value(no));
        tx().rollback();
        return n;
    }
    // The texts of the detail band of a row, by item name.
    static std::map<std::string, std::string> detail(const host::DataStore& ds, long row) {
        std::map<std::string, std::string> m;
        for (const host::RenderedBand& b : ds.Render())
            if (b.kind == host::RenderedBand::Kind::Detail && b.row == row)
                for (const host::RenderedItem& it : b.items) m[it.name] = it.text;
        return m;
    }
};

TEST_P(BillLayoutTest, OneBillPrintsItsDataTheCompanyAndItsFaceValue) {
    host::DataStore ds;
    ASSERT_EQ(retrieve(ds, "SO0001"), 1);
    auto m = detail(ds, 1);
    EXPECT_EQ(m["sys_t_customer_i_man"], "和信超市");
    EXPECT_EQ(m["sm_t_salesheet_other1"], "20261201000100000101");
    EXPECT_EQ(m["sm_t_salesheet_oper_date"], "2026-12-01");
    EXPECT_EQ(m["sm_t_salesheet_trans_date"], "2026-11-30");
    EXPECT_EQ(m["sm_t_salesheet_pay_date"], "2026-12-31");
    EXPECT_EQ(m["sm_t_salesheet_other2"], "8");
    EXPECT_EQ(m["sm_t_salesheet_branch_no"], "一分店");
    EXPECT_EQ(m["sys_t_customer_i_address"], "张杨路500号");
    EXPECT_EQ(m["sys_t_customer_i_tel"], "021-5888");
    EXPECT_EQ(m["sys_t_customer_i_email"], "过期作废");
    EXPECT_EQ(m["sys_t_customer_i_acct_back"], "工行浦东支行");
    // The item row and the total row: serial 1, the bill's own quantity and amount.
    EXPECT_EQ(m["compute_1"], "1");
    EXPECT_EQ(m["sm_t_salesheet_detail_item_no"], "提货券100元");
    // Under 国际条码 the bill's own item code, the bar code; not the item's
    // own second code.
    EXPECT_EQ(m["compute_barcode"], "0002");
    EXPECT_EQ(m.count("bi_t_item_info_item_subno"), 0u);
    // Price and amount keep their cents.
    EXPECT_EQ(m["sm_t_salesheet_detail_sale_price"], "100.00");
    EXPECT_EQ(m["sm_t_salesheet_detail_sale_qnty"], "1");
    EXPECT_EQ(m["sm_t_salesheet_detail_sale_money"], "100.00");
    EXPECT_EQ(m["compute_4"], "1");
    EXPECT_EQ(m["compute_5"], "100.00");
    EXPECT_EQ(m["t_13"], "  合计");
    EXPECT_EQ(m["compute_2"], "bitmap\\flag0100.jpg");
    // Fetched, not printed.
    for (const char* hidden : {"sm_t_salesheet_sheet_no", "sm_t_salesheet_voucher_no", "sm_t_salesheet_cust_no",
                               "sm_t_salesheet_real_amount", "sm_t_salesheet_oper_id", "sm_t_salesheet_detail_flow_id",
                               "sm_t_salesheet_detail_sheet_no", "sm_t_salesheet_detail_other1"})
        EXPECT_EQ(m.count(hidden), 0u) << hidden;
    // The whole bill is one detail band; no other band prints anything.
    for (const host::RenderedBand& b : ds.Render())
        EXPECT_TRUE(b.kind == host::RenderedBand::Kind::Detail || b.items.empty());
    EXPECT_EQ(ds.Describe("DataWindow.Detail.Height"), "10186");
}

// A face value with cents prints them, on both forms: 30.10 is no 30.
TEST_P(BillLayoutTest, AFaceValueWithCentsPrintsItsCents) {
    bill("SO0030", "N30", "0001", "30.1");
    ASSERT_EQ(tx().commit(), 0);
    host::DataStore ds;
    ASSERT_EQ(retrieve(ds, "SO0030"), 1);
    auto m = detail(ds, 1);
    EXPECT_EQ(m["sm_t_salesheet_detail_sale_price"], "30.10");
    EXPECT_EQ(m["sm_t_salesheet_detail_sale_money"], "30.10");
    EXPECT_EQ(m["compute_5"], "30.10");
    ASSERT_EQ(retrieve(ds, "SO0030", "vrel_sm_d_salesheet_print0"), 1);
    std::map<std::string, std::string> sum;
    for (const host::RenderedBand& b : ds.Render())
        if (b.kind == host::RenderedBand::Kind::Summary)
            for (const host::RenderedItem& it : b.items) sum[it.name] = it.text;
    EXPECT_EQ(sum["compute_3"], "30.10");
}

TEST_P(BillLayoutTest, FaceValuePictureTakesTheLastFourCharactersOfTheAmount) {
    const std::pair<const char*, const char*> cases[] = {
        {"50", "bitmap\\flag0050.jpg"},
        {"5", "bitmap\\flag0005.jpg"},
        {"1000", "bitmap\\flag1000.jpg"},
        {"10000", "bitmap\\flag0000.jpg"},
        {"12.5", "bitmap\\flag12.5.jpg"},
    };
    int n = 0;
    for (auto [amount, file] : cases) {
        std::string no = "SOP" + std::to_string(++n);
        bill(no, "N" + std::to_string(n), "0001", amount);
        ASSERT_EQ(tx().commit(), 0);
        host::DataStore ds;
        ASSERT_EQ(retrieve(ds, no), 1) << amount;
        EXPECT_EQ(detail(ds, 1)["compute_2"], file) << amount;
    }
}

TEST_P(BillLayoutTest, RetrieveGivesOneRowPerLineOfAJoinedBill) {
    // Two lines: two complete bills. An item gone from the item master still
    // prints its bill. No such bill: no row.
    bill("SO0002", "N2", "0001", "50");
    line("SO0002", "0002", "100");
    bill("SO0003", "N3", "NOSUCH", "50");
    ASSERT_EQ(tx().commit(), 0);
    host::DataStore ds;
    ASSERT_EQ(retrieve(ds, "SO0002"), 2);
    EXPECT_EQ(detail(ds, 1)["compute_2"], "bitmap\\flag0050.jpg");
    EXPECT_EQ(detail(ds, 2)["compute_2"], "bitmap\\flag0100.jpg");
    EXPECT_EQ(detail(ds, 2)["compute_1"], "1");
    EXPECT_EQ(detail(ds, 2)["compute_5"], "100.00");
    EXPECT_EQ(retrieve(ds, "SO0003"), 1);
    EXPECT_EQ(detail(ds, 1)["compute_barcode"], "NOSUCH");
    EXPECT_EQ(retrieve(ds, "NOSUCH"), 0);
    // The company's one row is joined to every bill: two rows, every bill twice;
    // none (a fresh database), the bills still print, without the company's data,
    // since printing marks the batch printed.
    exec("insert into sys_t_customer_i (man) values ('第二行')");
    ASSERT_EQ(tx().commit(), 0);
    EXPECT_EQ(retrieve(ds, "SO0001"), 2);
    exec("delete from sys_t_customer_i");
    ASSERT_EQ(tx().commit(), 0);
    ASSERT_EQ(retrieve(ds, "SO0001"), 1);
    EXPECT_EQ(detail(ds, 1)["sys_t_customer_i_man"], "");
}

TEST_P(BillLayoutTest, SecondFormPrintsOneBillWithItsLinesAndTotals) {
    line("SO0001", "0001", "50");
    ASSERT_EQ(tx().commit(), 0);
    host::DataStore ds;
    ASSERT_EQ(retrieve(ds, "SO0001", "vrel_sm_d_salesheet_print0"), 2);
    std::map<std::string, std::string> head, sum;
    std::vector<std::string> serials, codes;
    for (const host::RenderedBand& b : ds.Render())
        for (const host::RenderedItem& it : b.items) {
            if (b.kind == host::RenderedBand::Kind::Header) head[it.name] = it.text;
            if (b.kind == host::RenderedBand::Kind::Summary) sum[it.name] = it.text;
            if (b.kind == host::RenderedBand::Kind::Detail && it.name == "compute_1") serials.push_back(it.text);
            if (b.kind == host::RenderedBand::Kind::Detail && it.name == "sm_t_salesheet_detail_item_no")
                codes.push_back(it.text);
        }
    EXPECT_EQ(head["t_title"], "提货单");
    EXPECT_EQ(head["t_10"], "提货收银台：");
    EXPECT_EQ(head["sm_t_salesheet_other1"], "20261201000100000101");
    EXPECT_EQ(head["sm_t_salesheet_branch_no"], "一分店");
    EXPECT_EQ(head.count("sys_t_customer_i_man"), 0u);
    EXPECT_EQ(serials, (std::vector<std::string>{"1", "2"}));
    std::sort(codes.begin(), codes.end());  // the retrieve has no order
    EXPECT_EQ(codes, (std::vector<std::string>{"0001", "0002"}));
    EXPECT_EQ(sum["compute_2"], "2");
    EXPECT_EQ(sum["compute_3"], "150.00");
    EXPECT_EQ(sum["sys_t_customer_i_email"], "过期作废");
}

INSTANTIATE_TEST_SUITE_P(Backends, BillLayoutTest, ::testing::ValuesIn(testsupport::backends()),
                         testsupport::backendName);

}  // namespace
