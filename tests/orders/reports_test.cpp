// The seven order reports retrieved on one fixture of purchase and sales
// orders over the system's schema and demo master data, on both backends:
// which orders and lines each lists for its arguments, the texts, colours
// and formats it shows, its headings and its group and summary rows.
#include <gtest/gtest.h>

#include "data/demo.h"
#include "framework/func.h"
#include "framework/global.h"
#include "grids/grids.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "tests/support/session.h"

namespace {

using host::DataStore;
using host::DateTime;
using host::Value;

// The colour values are plain longs with red in the low byte and blue in the third: 255 * 65536 =
// 16711680. The tests turn them into decimal text, because propertyFor answers with a string.
constexpr long kBlue = 16711680, kRed = 255, kBlack = 0;

// Each test starts from the same orders, entered by SetUp for the backend it is running on.
// Expected sheet lists, sums and colours are all worked out from these rows, so a changed or added
// row can alter the results of several tests at once.
class OrderReportsTest : public testsupport::DatabaseTest {
protected:
    // The demo contents matter: the orders below refer to operators 1001 and 1002, currency RMB
    // and branch 000, none of which SetUp inserts, and the tests expect their names.
    OrderReportsTest() : DatabaseTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::DatabaseTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before anything is inserted.
        if (HasFatalFailure()) return;
        grids::registerAll();
        // Today is pinned because the colour of the validity date depends on it. The time of 10:30
        // lies between the 09:00 of RS4 and the 18:00 of RP1, both valid until this same day.
        host::setClock(DateTime{{2026, 12, 21}, {10, 30, 0}});
        // NOSUCH, the partner of order RP5, is deliberately absent from these rows.
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values "
             "('RS01', 'S', '报表供应商'), ('RC01', 'C', '客户甲'), ('RC02', 'C', '客户乙')");
        exec("insert into bi_t_item_info (item_no, item_subno, item_name, item_subname, unit_no, display_flag) values "
             "('R001', 'SR001', '报表商品一', '一号', '瓶', '1'), ('R002', 'SR002', '报表商品二', '二号', '箱', '1'), "
             "('R003', 'SR003', '报表商品三', '三号', '个', '1')");
        // sheet, partner, kind, approved, status, total, deposit, valid until, entered
        struct Head {
            // The kind goes to trans_no: P for purchase, S for sales. The status is 0 for nothing
            // delivered, 1 for part and 2 for all, as the status texts in the tests show.
            const char *no, *partner, *kind, *approved, *status;
            double total, paid;
            // The validity date comes before the entry date. RP3 is entered one second before the
            // period starts and RP4 exactly at its start, which tests the lower bound from both
            // sides.
            DateTime valid, entered;
        } heads[] = {
            {"RP1", "RS01", "P", "1", "2", 100, 0, {{2026, 12, 21}, {18, 0, 0}}, {{2026, 12, 1}, {8, 0, 0}}},
            {"RP2", "RS01", "P", "0", "0", 50, 0, {{2026, 12, 22}, {0, 0, 0}}, {{2026, 12, 2}, {8, 0, 0}}},
            {"RP3", "RS01", "P", "1", "1", 30, 0, {{2026, 12, 30}, {0, 0, 0}}, {{2026, 11, 30}, {23, 59, 59}}},
            {"RP4", "RS01", "P", "1", "1", 20, 0, {{2026, 12, 30}, {0, 0, 0}}, {{2026, 12, 1}, {0, 0, 0}}},
            {"RP5", "NOSUCH", "P", "1", "0", 10, 0, {{2026, 12, 30}, {0, 0, 0}}, {{2026, 12, 3}, {0, 0, 0}}},
            {"RS1", "RC01", "S", "1", "1", 80, 30, {{2026, 12, 20}, {0, 0, 0}}, {{2026, 12, 4}, {8, 0, 0}}},
            {"RS2", "RC01", "S", "1", "0", 40, 10, {{2026, 12, 21}, {0, 0, 0}}, {{2026, 12, 5}, {8, 0, 0}}},
            {"RS3", "RC01", "S", "1", "2", 70, 0, {{2026, 12, 21}, {0, 0, 0}}, {{2026, 12, 6}, {8, 0, 0}}},
            {"RS4", "RC02", "S", "1", "2", 20, 5, {{2026, 12, 21}, {9, 0, 0}}, {{2026, 12, 7}, {8, 0, 0}}},
            {"RS5", "RC02", "S", "0", "0", 60, 20, {{2026, 12, 25}, {0, 0, 0}}, {{2026, 12, 8}, {8, 0, 0}}},
        };
        // The values are bound by position and follow the column list of the insert, not the
        // member order of Head: approved is the third text in a row of the table but the last
        // value bound.
        for (const Head& h : heads)
            exec("insert into co_t_order_main (sheet_no, sup_no, order_man, oper_id, valid_date, oper_date, "
                 "total_amount, paid_amount, trans_no, order_status, agree_inhand, sale_way, coin_code, branch_no, "
                 "memo, approve_flag) values (?, ?, '1001', '1002', ?, ?, ?, ?, ?, ?, '0', '1', 'RMB', '000', '备注', ?)",
                 {Value(h.no), Value(h.partner), Value(h.valid), Value(h.entered), Value(h.total), Value(h.paid),
                  Value(h.kind), Value(h.status), Value(h.approved)});
        // sheet, item, quantity, real quantity, amount
        exec("insert into co_t_order_child (sheet_no, item_no, order_qnty, real_qty, sub_amount, other1) values "
             "('RP1', 'R001', 2, 1, 10, '第一行'), ('RP1', 'R001', 3, 0, 15, '第二行'), ('RP1', 'R002', 1, 1, 4, null), "
             "('RP2', 'R001', 9, 0, 90, null), ('RP4', 'R002', 5, 5, 20, null), "
             "('RS1', 'R001', 4, 4, 40, null), ('RS4', 'R001', 1, 0, 10, null), ('RS4', 'R003', 2.5, 2, 12.5, null), "
             "('RS5', 'R003', 100, 0, 600, null)");
        // If the commit fails, SetUp has failed fatally and the test body is not run.
        ASSERT_EQ(tx().commit(), 0);
    }
    // The report retrieved; the rows by the given column, for stable checks.
    std::unique_ptr<DataStore> report(const std::string& name, const host::Values& args,
                                      const std::string& sortColumn = {}) {
        // The checks here are EXPECT, since ASSERT cannot be used in a function that returns a
        // value. The caller therefore gets a DataStore even after a failure, and its own checks
        // will then fail too.
        auto ds = std::make_unique<DataStore>();
        EXPECT_EQ(ds->SetDataObject(name), 1) << name;
        ds->SetTransObject(tx());
        // Zero rows is a valid result; only a negative return counts as an error. The arguments
        // are positional and must match the report: approval, from, to for the order lists, and
        // from, to for the others.
        EXPECT_GE(ds->Retrieve(args), 0) << name << ": " << tx().SQLErrText;
        if (!sortColumn.empty()) {
            // Sorting replaces the order the report itself delivers, so a test of that order must
            // leave sortColumn empty.
            ds->SetSort(sortColumn + " A");
            ds->Sort();
        }
        return ds;
    }
    // Joins the column's values with commas in the current row order, counting rows from 1. A null
    // becomes NULL, so it can be told from an empty text; a report without rows gives an empty
    // string.
    static std::string column(const DataStore& ds, const std::string& col) {
        std::string out;
        for (long r = 1; r <= ds.RowCount(); ++r)
            out += (r > 1 ? "," : "") + (ds.GetItem(r, col).isNull() ? std::string("NULL") : ds.GetItem(r, col).str());
        return out;
    }
    // The summary-type bands (group trailers and the summary) as
    // "name=text" items joined by "|", one text per band.
    static std::vector<std::string> trailers(const DataStore& ds) {
        // The bands keep the order in which Render delivers them, and detail and heading bands are
        // skipped. A matching band without items still adds an empty string, so the size of the
        // result is the number of bands.
        std::vector<std::string> out;
        for (const host::RenderedBand& b : ds.Render()) {
            if (b.kind != host::RenderedBand::Kind::GroupTrailer && b.kind != host::RenderedBand::Kind::Summary)
                continue;
            std::string line;
            for (const host::RenderedItem& i : b.items) line += (line.empty() ? "" : "|") + i.name + "=" + i.text;
            out.push_back(line);
        }
        return out;
    }

    Value from = Value(DateTime{{2026, 12, 1}, {0, 0, 0}});
    // The upper bound is the last second of the month, so that orders entered during the day on
    // the 31st would still fall within it.
    Value to = Value(DateTime{{2026, 12, 31}, {23, 59, 59}});
};

TEST_P(OrderReportsTest, OrderListsByKindApprovalAndPeriod) {
    // Both bounds inclusive (RP4 entered at the first second), RP3 before
    // the period, RP5 without a partner row.
    struct Case {
        const char* grid;
        // The first argument of the report: % takes orders of either approval state, 0 and 1 only
        // the matching ones. For purchases, 1 leaves RP1 and RP4: RP2 is not approved, RP3 is too
        // early and RP5 has no partner row.
        const char* approve;
        const char* sheets;
    } cases[] = {
        {"co_dw_order", "%", "RP1,RP2,RP4"},   {"co_dw_order", "0", "RP2"},
        {"co_dw_order", "1", "RP1,RP4"},       {"sm_dw_saleorder", "%", "RS1,RS2,RS3,RS4,RS5"},
        {"sm_dw_saleorder", "0", "RS5"},       {"sm_dw_saleorder", "1", "RS1,RS2,RS3,RS4"},
    };
    for (const Case& c : cases) {
        // Sorted by sheet number, so that the comparison does not depend on the order the report
        // delivers.
        auto ds = report(c.grid, {Value(c.approve), from, to}, "co_t_order_main_sheet_no");
        EXPECT_EQ(column(*ds, "co_t_order_main_sheet_no"), c.sheets) << c.grid << " " << c.approve;
    }
}

TEST_P(OrderReportsTest, OrderListsShowStatusApprovalOperatorsAndValidity) {
    struct Shown {
        const char* grid;
        const char* sheet;
        // The wording depends on the report as well as the status: status 2 reads 完全进货 for
        // purchases and 完全取货 for sales, while the deposit list says 完全售货.
        const char* status;   // c_order_status
        // Black for status 0, red for 1 and blue for 2.
        long statusColor;
        // Only the day counts here: RP1 until 18:00 and RS4 until 09:00 today are both red, as is
        // RS1 from yesterday, while RP2, valid until midnight at the start of tomorrow, is black.
        long validColor;      // valid until today, at any time of day: red
        const char* approved; // c_flag
    } shown[] = {
        {"co_dw_order", "RP1", "完全进货", kBlue, kRed, "√"},
        {"co_dw_order", "RP2", "未进货", kBlack, kBlack, ""},
        {"co_dw_order", "RP4", "部分进货", kRed, kBlack, "√"},
        {"sm_dw_saleorder", "RS1", "部分取货", kRed, kRed, "√"},
        {"sm_dw_saleorder", "RS3", "完全取货", kBlue, kRed, "√"},
        {"sm_dw_saleorder", "RS4", "完全取货", kBlue, kRed, "√"},
        {"sm_dw_saleorder", "RS5", "未取货", kBlack, kBlack, ""},
    };
    for (const Shown& s : shown) {
        auto ds = report(s.grid, {Value("%"), from, to}, "co_t_order_main_sheet_no");
        long r = ds->Find("co_t_order_main_sheet_no = '" + std::string(s.sheet) + "'", 1, ds->RowCount());
        // Find gives 0 when no row matches. The test must stop then, as r is used as the row
        // number in all the checks that follow.
        ASSERT_GT(r, 0) << s.sheet;
        EXPECT_EQ(ds->GetItemString(r, "c_order_status").str(), s.status) << s.sheet;
        // The colour is evaluated for the given row, so the same column can answer differently
        // from one row to the next.
        EXPECT_EQ(ds->propertyFor("c_order_status", "color", r), std::to_string(s.statusColor)) << s.sheet;
        EXPECT_EQ(ds->propertyFor("co_t_order_main_valid_date", "color", r), std::to_string(s.validColor)) << s.sheet;
        EXPECT_EQ(ds->GetItemString(r, "c_flag").str(), s.approved) << s.sheet;
        // The column holds the code 1001; the lookup gives the name shown for it.
        EXPECT_EQ(ds->LookupDisplay(r, "co_t_order_main_order_man"), "系统管理员") << s.sheet;
        EXPECT_EQ(ds->LookupDisplay(r, "co_t_order_main_oper_id"), "张丽") << s.sheet;
        EXPECT_EQ(ds->GetItemString(r, "bi_t_currency_info_coin_name").str(), "人民币");
        EXPECT_EQ(ds->GetItemString(r, "bi_t_branch_info_branch_name").str(), "总部仓库");
    }
    auto po = report("co_dw_order", {Value("%"), from, to}, "co_t_order_main_sheet_no");
    // Row 1 is RP1 because of the sort by sheet number. Its validity ends at 18:00, but the
    // display shows the date alone.
    EXPECT_EQ(po->displayText(1, po->columnNumber("co_t_order_main_valid_date")), "2026-12-21");
    EXPECT_EQ(po->displayText(1, po->columnNumber("co_t_order_main_oper_date")), "2026-12-01");
    EXPECT_EQ(po->displayText(1, po->columnNumber("co_t_order_main_total_amount")), "100.00");
    EXPECT_EQ(po->GetItemString(1, "bi_t_supcust_info_sup_name").str(), "报表供应商");
    EXPECT_EQ(po->Describe("co_t_order_main_total_amount.tag"), "money");
    EXPECT_EQ(po->Describe("co_t_order_main_paid_amount.tag"), "money");
}

TEST_P(OrderReportsTest, DepositListByCustomerWithSubtotalsAndTotal) {
    // Approved sales orders with a deposit only: RS3 (deposit 0) and RS5
    // (not approved) are never listed; by customer name in the code page's
    // order (客户甲 before 客户乙, although 乙 has the lower code point),
    // then by status.
    auto ds = report("sm_dw_saleorder_pelta", {from, to});
    // No sort column was passed, so this is the report's own order. Within the first customer RS2
    // with status 0 comes before RS1 with status 1.
    EXPECT_EQ(column(*ds, "sheet_no"), "RS2,RS1,RS4");
    EXPECT_EQ(column(*ds, "c_order_status"), "未售货,部分售货,完全售货");
    EXPECT_EQ(ds->propertyFor("c_order_status", "color", 3), std::to_string(kBlue));
    // Valid until today at midnight: red; until today 09:00: later than
    // today's date, black; yesterday: red.
    EXPECT_EQ(ds->propertyFor("valid_date", "color", 1), std::to_string(kRed));
    EXPECT_EQ(ds->propertyFor("valid_date", "color", 2), std::to_string(kRed));
    // The rule differs from that of the order lists, where the same order RS4 is red. The two must
    // not be merged.
    EXPECT_EQ(ds->propertyFor("valid_date", "color", 3), std::to_string(kBlack));
    EXPECT_EQ(ds->displayText(3, ds->columnNumber("valid_date")), "2026-12-21");
    std::vector<std::string> rows = trailers(*ds);
    // Two customer trailers followed by the summary. The size is asserted because the rows are
    // indexed directly below.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0].find("t_sum=客户甲小计："), std::string::npos) << rows[0];
    // RS1 with 80 and RS2 with 40 make 120, and their deposits 30 + 10 make 40. If RS3 slipped in,
    // the amount would be 190.
    EXPECT_NE(rows[0].find("c_supamt=120.00"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("c_suppaid=40.00"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("t_sum=客户乙小计："), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find("c_supamt=20.00"), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find("c_suppaid=5.00"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find("c_sum=合计："), std::string::npos) << rows[2];
    // The sum of both customers: 120 + 20 = 140, with deposits of 40 + 5 = 45.
    EXPECT_NE(rows[2].find("c_totalamt=140.00"), std::string::npos) << rows[2];
    EXPECT_NE(rows[2].find("c_paidamt=45.00"), std::string::npos) << rows[2];
    // The currency is retrieved but not shown.
    EXPECT_EQ(ds->GetItemString(1, "bi_t_currency_info_coin_name").str(), "人民币");
    // Describe answers "!" for an object that does not exist, so this proves that the column has
    // no heading.
    EXPECT_EQ(ds->Describe("bi_t_currency_info_coin_name_t.text"), "!");
}

TEST_P(OrderReportsTest, ListHeadings) {
    struct Heading {
        const char* grid;
        const char* object;
        // Compared exactly: the sales item reports write 定货 where the other reports write 订货, and
        // the two are not interchangeable.
        const char* text;
    } headings[] = {
        {"co_dw_order", "co_t_order_main_sheet_no_t", "采购订单号"},
        {"co_dw_order", "bi_t_supcust_info_sup_name_t", "供应商"},
        {"co_dw_order", "order_status_t", "状态"},
        {"co_dw_order", "co_t_order_main_valid_date_t", "订货有效期"},
        {"co_dw_order", "bi_t_currency_info_coin_name_t", "币种"},
        {"co_dw_order", "co_t_order_main_total_amount_t", "订货总金额"},
        {"co_dw_order", "co_t_order_main_paid_amount_t", "已付订金"},
        {"co_dw_order", "co_t_order_main_oper_id_t", "操作员"},
        {"co_dw_order", "co_t_order_main_order_man_t", "业务员"},
        {"co_dw_order", "bi_t_branch_info_branch_name_t", "仓库名称"},
        {"co_dw_order", "co_t_order_main_oper_date_t", "操作日期"},
        {"co_dw_order", "co_t_order_main_memo_t", "备注"},
        {"co_dw_order", "c_flag_t", "审核"},
        {"sm_dw_saleorder", "co_t_order_main_sheet_no_t", "销售订单号"},
        {"sm_dw_saleorder", "bi_t_supcust_info_sup_name_t", "客户"},
        {"sm_dw_saleorder", "co_t_order_main_total_amount_t", "订货总金额"},
        {"sm_dw_saleorder", "c_flag_t", "审核"},
        {"sm_dw_saleorder_pelta", "sheet_no_t", "销售订单号"},
        {"sm_dw_saleorder_pelta", "sup_name_t", "客户"},
        {"sm_dw_saleorder_pelta", "total_amount_t", "订货金额"},
        {"sm_dw_saleorder_pelta", "paid_amount_t", "订金金额"},
        {"sm_dw_saleorder_pelta", "order_status_t", "状态"},
        {"co_dw_item_detail", "order_qnty_t", "订货数量"},
        {"co_dw_item_detail", "co_t_order_child_real_qty_t", "实到数量"},
        {"co_dw_item_detail", "sub_amount_t", "订货金额"},
        {"co_dw_item_detail", "sheet_no_t", "单号"},
        {"co_dw_item_detail", "oper_date_t", "日期"},
        {"co_dw_item_total", "real_anaty_t", "实到数量"},
        {"sm_dw_orderitem_detail", "order_qnty_t", "定货数量"},
        {"sm_dw_orderitem_detail", "co_t_order_child_real_qty_t", "实售数量"},
        {"sm_dw_orderitem_total", "sub_amount_t", "定货金额"},
        {"sm_dw_orderitem_total", "real_anaty_t", "实售数量"},
    };
    for (const Heading& h : headings) {
        // Headings belong to the report's definition, so neither a transaction nor a retrieval is
        // needed. A misspelt object name fails the comparison instead of passing unnoticed.
        DataStore ds;
        ASSERT_EQ(ds.SetDataObject(h.grid), 1) << h.grid;
        EXPECT_EQ(ds.Describe(std::string(h.object) + ".text"), h.text) << h.grid << " " << h.object;
    }
}

TEST_P(OrderReportsTest, ItemSummariesOfApprovedOrders) {
    // RP1 holds R001 on two lines: two detail rows, one total row. RP2 and
    // RS5 are not approved.
    struct Case {
        const char* grid;
        const char* items;     // item_no of the rows, sorted
        const char* quantity;  // order_qnty of those rows
        // One entry means a summary band and no group trailers. Whole strings are compared, so
        // item order and number format count too: the purchase detail shows 11 where the total
        // shows 11.00. Purchases add up to 2+3+1+5 = 11 ordered, 1+0+1+5 = 7 received and
        // 10+15+4+20 = 49; sales to 4+1+2.5 = 7.5, 4+0+2 = 6 and 40+10+12.5 = 62.5.
        std::vector<std::string> summary;
    } cases[] = {
        {"co_dw_item_detail", "R001,R001,R002,R002", "2,3,1,5",
         {"t_sum=合计：|c_qty=11|c_realqty=7|c_money=49.00"}},
        {"co_dw_item_total", "R001,R002", "5,6", {"t_sum=合计：|c_qty=11.00|c_realqty=7|c_money=49.00"}},
        {"sm_dw_orderitem_detail", "R001,R001,R003", "1,4,2.5", {"c_qty=7.5|c_realqty=6|c_money=62.50"}},
        {"sm_dw_orderitem_total", "R001,R003", "5,2.5", {"c_qty=7.5|c_realqty=6|c_money=62.50"}},
    };
    for (const Case& c : cases) {
        auto ds = report(c.grid, {from, to});
        // Two keys are needed, as an item can occur on several detail rows: R001 has the sales
        // quantities 4 and 1, which must come out as 1,4 in every run.
        ds->SetSort("item_no A, order_qnty A");
        ds->Sort();
        EXPECT_EQ(column(*ds, "item_no"), c.items) << c.grid;
        std::string qty;
        for (long r = 1; r <= ds->RowCount(); ++r)
            qty += (r > 1 ? "," : "") + ds->GetItemDecimal(r, "order_qnty").dec().toString();
        EXPECT_EQ(qty, c.quantity) << c.grid;
        EXPECT_EQ(trailers(*ds), c.summary) << c.grid;
        EXPECT_EQ(ds->Describe("c_money.tag"), "money") << c.grid;
    }
    auto detail = report("co_dw_item_detail", {from, to});
    // The remark in other1 picks out one of the two R001 lines of RP1. It can be searched although
    // the column is not visible, as checked below.
    long r = detail->Find("other1 = '第二行'", 1, detail->RowCount());
    ASSERT_GT(r, 0);
    EXPECT_EQ(detail->GetItemString(r, "sheet_no").str(), "RP1");
    EXPECT_EQ(detail->displayText(r, detail->columnNumber("oper_date")), "2026-12-01");
    EXPECT_EQ(detail->LookupDisplay(r, "oper_id"), "张丽");
    EXPECT_EQ(detail->GetItemString(r, "bi_t_item_info_item_subname").str(), "一号");
    EXPECT_EQ(detail->Describe("bi_t_item_info_item_subname.visible"), "1");
    EXPECT_EQ(detail->Describe("bi_t_item_info_item_subno.visible"), "0");
    EXPECT_EQ(detail->Describe("other1.visible"), "0");
    auto total = report("sm_dw_orderitem_total", {from, to});
    EXPECT_EQ(total->Describe("bi_t_item_info_item_subname.visible"), "0");
    // Row 1 may be either item, since no sort is given; both have a unit.
    EXPECT_EQ(total->GetItemString(1, "bi_t_item_info_unit_no").str().empty(), false);
}

// The TEST_P bodies above run only through this instantiation, which supplies the backends as
// their parameter.
BACKOFFICE_INSTANTIATE_BACKENDS(OrderReportsTest);

}  // namespace
