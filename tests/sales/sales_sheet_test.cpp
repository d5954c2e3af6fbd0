// The sales sheet sm_w_sheet_saleaudit_info and its collect-now dialog
// through the host's operator calls.
#include <gtest/gtest.h>

#include <optional>

#include "framework/global.h"
#include "framework/login.h"
#include "host/functions.h"
#include "host/message.h"
#include "host/ui.h"
#include "host/window.h"
#include "sales/register.h"
#include "sales/sm_w_sheet_paidall_form.h"
#include "sales/sm_w_sheet_saleaudit_info.h"
#include "tests/support/fault_walk.h"
#include "tests/support/session.h"

namespace {

using host::Value;
using sales::sm_w_sheet_saleaudit_info;

// The sheets of the test, not the demo data's.
const char* kNotDemo = "sheet_no not in ('SO2611200001', 'SO2611250001', 'SO2611280001')";

// Each test starts from the demo data plus one customer and two items, all committed, with an
// operator signed in. The helpers open the sheet window, put the stored sheets into one comparable
// text and clear what a test has saved, so that one test can save again and again from the same
// start.
class SalesSheetTest : public testsupport::SessionTest {
protected:
    SalesSheetTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here; otherwise the inserts would run on a half-built session.
        if (HasFatalFailure()) return;
        sales::registerWindows();
        ASSERT_NO_FATAL_FAILURE(logIn());
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('TC01', 'C', '测试客户')");
        // The three prices differ on purpose: a line that took price or sale_price instead of
        // base_price would show in the amounts checked later (2 x 12 instead of 2 x 10).
        exec("insert into bi_t_item_info (item_no, item_subno, item_name, unit_no, num1, price, base_price, "
             "sale_price, display_flag) values ('T01', 'S01', '商品一', '个', 1, 2, 10, 12, '1')");
        exec("insert into bi_t_item_info (item_no, item_subno, item_name, unit_no, num1, price, base_price, "
             "sale_price, display_flag) values ('T02', 'S02', '商品二', '个', 1, 2, 5.5, 7, '1')");
        // Committed so that the rollback of a failed save cannot take the customer and the items
        // away with it.
        ASSERT_EQ(tx().commit(), 0);
    }

    sm_w_sheet_saleaudit_info& open(const std::string& parm) {
        return openWindow<sm_w_sheet_saleaudit_info>("sm_w_sheet_saleaudit_info", parm);
    }
    // Heads, lines and the number counter as one text, so a single comparison shows a half-written
    // sheet or a number used up by a failed save. The demo sheets are left out of the first two
    // parts; the lines are sorted to keep the text the same from run to run.
    std::string stored() {
        const std::string notDemo = kNotDemo;
        return testsupport::rowsText(tx(), "select sheet_no, cust_no, real_amount, approve_flag "
                                           "from sm_t_salesheet where " + notDemo) +
               testsupport::rowsText(tx(), "select sheet_no, item_no, real_price, sale_qnty, sale_money "
                                           "from sm_t_salesheet_detail where " + notDemo + " order by item_no") +
               testsupport::rowsText(tx(), "select sheet_type, last_no from sys_t_sheet_counter");
    }
    // Removes the test's own sheets, lines before heads, and commits. Zero deleted rows are fine,
    // only a negative result fails. A failed ASSERT leaves this function but not its caller.
    void reset() {
        for (const char* table : {"sm_t_salesheet_detail", "sm_t_salesheet"})
            ASSERT_GE(tx().execute(std::string("delete from ") + table + " where " + kNotDemo, {}), 0) << tx().SQLErrText;
        // The counter goes too, so that every pass starts numbering from the same point.
        ASSERT_GE(tx().execute("delete from sys_t_sheet_counter", {}), 0) << tx().SQLErrText;
        ASSERT_EQ(tx().commit(), 0);
    }
};

// A sheet made half a second before midnight is stamped in whole seconds:
// it is listed for its day by a period of whole days (from 00:00:00 to
// 23:59:59), on both backends.
TEST_P(SalesSheetTest, ASheetMadeJustBeforeMidnightIsListedForItsDay) {
    // The last number is microseconds: 23:59:59.5 lies after the period's end of 23:59:59, so a
    // stamp stored with its fraction would drop out of the day.
    host::setClock(host::DateTime{{2026, 12, 20}, {23, 59, 59, 500000}});
    // The destructor gives the clock back even when an ASSERT leaves the test early; otherwise the
    // fixed time would carry over into later tests.
    struct ClockBack {
        ~ClockBack() { host::setClock(std::nullopt); }
    } clockBack;
    sm_w_sheet_saleaudit_info& w = open("/SO");
    ASSERT_EQ(typeInto(w.dw_1, 1, "customer_no", "TC01"), 1);
    ASSERT_EQ(typeInto(w.dw_2, 1, "item_no", "T01"), 1);
    ASSERT_EQ(typeInto(w.dw_2, 1, "sale_qnty", "2"), 1);
    EXPECT_EQ(w.wf_save_sheet(), 1);
    const Value from(host::DateTime{{2026, 12, 20}, {0, 0, 0, 0}}), to(host::DateTime{{2026, 12, 20}, {23, 59, 59, 0}});
    // Both stamps must lie inside the period for the row to come back, and the expected text shows
    // that the half second was cut off, not rounded up to the next day.
    EXPECT_EQ(testsupport::rowsText(tx(),
                                    "select oper_date, trans_date from sm_t_salesheet "
                                    "where oper_date between ? and ? and trans_date between ? and ?",
                                    {from, to, from, to}),
              "2026-12-20 23:59:59|2026-12-20 23:59:59\n");
}

// The collect-now dialog takes a part amount above zero and not above the
// amount received; any other part (a text that is no number too, which
// only a script can put into the masked field) is refused with its message
// and the dialog stays open until the operator answers.
TEST_P(SalesSheetTest, TheCollectNowDialogTakesOnlyAPartAboveZero) {
    struct Case {
        const char* part;
        const char* told;  // "" taken
    };
    // The cases close in on the limit of 1234.5 from both sides: 1,234.51 is one cent too much,
    // 1,234.50 is just taken, and 0.01 is the smallest part taken. A thousands comma is accepted.
    for (const Case& c : {Case{"", "请输入部分付款金额！"}, Case{"1.2.3", "部分付款金额[1.2.3]不是有效的金额，请重新输入！"},
                          Case{"abc", "部分付款金额[abc]不是有效的金额，请重新输入！"},
                          Case{"0.00", "部分付款金额必须大于0，请重新输入！"},
                          Case{"-0.01", "部分付款金额必须大于0，请重新输入！"},
                          Case{"1,234.51", "部分付款金额不能大于单据金额"}, Case{"1,234.50", ""}, Case{"0.01", ""}}) {
        SCOPED_TRACE(c.part);
        bool stayed = false;
        // The handler has to be in place before OpenWithParm below, because it plays the operator
        // while the dialog is open.
        op.onDialog("sm_w_sheet_paidall_form", [&](host::Window& window) {
            auto& dialog = dynamic_cast<sales::sm_w_sheet_paidall_form&>(window);
            dialog.rb_part.SetChecked(true);
            dialog.rb_part_clicked();
            dialog.em_part.SetText(c.part);
            // Counted right before the click, so that the one new box is known to come from cb_2.
            const std::size_t before = op.boxes().size();
            dialog.cb_2_clicked();
            if (*c.told) {
                ASSERT_EQ(op.boxes().size(), before + 1);
                EXPECT_EQ(op.boxes().back().text, c.told);
                // Read before cb_1 closes the dialog: after a refusal the typed text and the
                // choice of a part must still be there.
                stayed = dialog.em_part.Text() == c.part && dialog.rb_part.Checked();
                dialog.cb_1_clicked();
            }
        });
        ASSERT_EQ(host::OpenWithParm("sm_w_sheet_paidall_form", host::Parm("1234.5")), 1);
        // A taken part comes back as the text typed, comma included ("1,234.50"); after a refusal
        // the answer is the "0" that cb_1 leaves.
        EXPECT_EQ(host::Message().StringParm, *c.told ? std::string("0") : std::string(c.part));
        EXPECT_EQ(stayed, *c.told != 0);
    }
}

TEST_P(SalesSheetTest, EveryStatementOfTheSaveAndTheDeleteFailsCleanly) {
    // The lambdas share this pointer by reference; each prepare points it at a newly opened
    // window, so act and checkWindow see the current one.
    sm_w_sheet_saleaudit_info* w = nullptr;
    testsupport::FaultWalk save;
    // Every pass starts from an empty store and a new sheet with two lines, 2 of T01 and 4 of T02.
    // The old window is closed before the next is opened.
    save.prepare = [&] {
        reset();
        if (w) host::Close(w);
        w = &open("/SO");
        ASSERT_EQ(typeInto(w->dw_1, 1, "customer_no", "TC01"), 1);
        ASSERT_EQ(typeInto(w->dw_2, 1, "item_no", "T01"), 1);
        ASSERT_EQ(typeInto(w->dw_2, 1, "sale_qnty", "2"), 1);
        ASSERT_EQ(typeInto(w->dw_2, 2, "item_no", "T02"), 1);
        ASSERT_EQ(typeInto(w->dw_2, 2, "sale_qnty", "4"), 1);
    };
    save.act = [&] { w->TriggerEvent("ue_save"); };
    save.database = [&] { return stored(); };
    save.checkWindow = [&](const std::string& step) {
        EXPECT_EQ(w->is_sheetno, "") << step;
        EXPECT_EQ(w->is_optype, "ADD") << step;
        EXPECT_EQ(w->dw_2.RowCount(), 3) << step;
        EXPECT_TRUE(w->dw_1.GetItemString(1, "sheet_no").isNull()) << step;
        EXPECT_EQ(w->dw_2.GetItemStatus(1, 0), host::ItemStatus::NewModified) << step;
    };
    // The lower bound keeps the test from passing on a walk that covered too little of the save.
    EXPECT_GE(testsupport::walkFaults(tx(), op, save), 3);
    // The clean save: the total of the lines in the head, each line's amount.
    EXPECT_NE(stored().find("|42|0\n"), std::string::npos) << stored();
    // 4 x 5.5 = 22 for this line; with 2 x 10 for T01 that makes the 42 in the head.
    EXPECT_NE(stored().find("|T02|5.5|4|22\n"), std::string::npos) << stored();

    testsupport::FaultWalk del;
    std::string number;
    // The delete needs a stored sheet, so each pass builds one with the save's prepare and keeps
    // its number for the check afterwards.
    del.prepare = [&] {
        save.prepare();
        ASSERT_EQ(w->wf_save_sheet(), 1);
        number = w->is_sheetno;
        op.setHandler([](const host::ShownBox&) { return 1; });  // yes to the question
    };
    del.act = [&] { w->TriggerEvent("ue_delsheet"); };
    del.database = [&] { return stored(); };
    // A failed delete must leave the sheet on screen, with its number and its one head row.
    del.checkWindow = [&](const std::string& step) {
        EXPECT_EQ(w->is_sheetno, number) << step;
        EXPECT_EQ(w->dw_1.RowCount(), 1) << step;
    };
    EXPECT_GE(testsupport::walkFaults(tx(), op, del), 2);
}

// Scale barcodes with the prefix "21": what each code decodes to.
TEST_P(SalesSheetTest, ScaleBarcodesDecodeOrAreRefused) {
    sm_w_sheet_saleaudit_info& w = open("/SO");
    w.is_belmora_salebyplu = "1";
    w.is_pos_plu_freshno = "21";
    struct Case {
        const char* decimals;
        const char* code;
        int kind;  // 1 decoded, 0 no scale barcode, -1 refused
        const char* item;
        const char* value;
    };
    // 2100123012505 splits into prefix 21, item 00123, value 01250 and a last digit that stays out
    // of the value. Two decimals make 1250 into 12.5; an empty or non-numeric setting counts as
    // none. With 9 decimals 99999 becomes 0.000099999, while 12 is refused. With the right prefix
    // a letter among the digits or a twelve-digit code is refused, but the short 21ABC is no scale
    // barcode.
    const Case cases[] = {
        {"2", "2100123012505", 1, "00123", "12.5"},
        {"3", "2100123012505", 1, "00123", "1.25"},
        {"4", "2100123012505", 1, "00123", "0.125"},
        {"", "2100123012505", 1, "00123", "1250"},
        {"abc", "2100123012505", 1, "00123", "1250"},
        {"9", "2100123999999", 1, "00123", "0.000099999"},
        {"12", "2100123012505", -1, "", ""},
        {"2", "2100123A12505", -1, "", ""},
        {"2", "210012301250", -1, "", ""},
        {"2", "1300123012505", 0, "", ""},
        {"2", "21ABC", 0, "", ""},
    };
    for (const Case& c : cases) {
        w.is_pos_plu_freshamt = c.decimals;
        sm_w_sheet_saleaudit_info::ScaleCode code;
        std::string why;
        const int kind = w.wf_line_scale_code("item_no", c.code, code, why);
        EXPECT_EQ(kind, c.kind) << c.code << " / " << c.decimals;
        // Item and value are compared only when a decoded code was both expected and given; a
        // wrong kind has already been reported above.
        if (kind != 1 || c.kind != 1) continue;
        EXPECT_EQ(code.itemNo, c.item) << c.code;
        EXPECT_EQ(code.value.toString(), c.value) << c.code << " / " << c.decimals;
    }
    // Only the item code column carries scale barcodes, and only in that mode.
    sm_w_sheet_saleaudit_info::ScaleCode code;
    std::string why;
    EXPECT_EQ(w.wf_line_scale_code("sale_qnty", "2100123012505", code, why), 0);
    w.is_belmora_salebyplu.clear();
    EXPECT_EQ(w.wf_line_scale_code("item_no", "2100123012505", code, why), 0);
    // An empty prefix makes every 13-character code a scale barcode.
    w.is_belmora_salebyplu = "1";
    w.is_pos_plu_freshno.clear();
    w.is_pos_plu_freshamt = "0";
    // The item number is what stands between prefix and value, so without a prefix it grows from
    // five characters to seven: 6901234, then 01250, then the last digit.
    ASSERT_EQ(w.wf_line_scale_code("item_no", "6901234012505", code, why), 1);
    EXPECT_EQ(code.itemNo, "6901234");
    EXPECT_EQ(code.value.toString(), "1250");
}

BACKOFFICE_INSTANTIATE_BACKENDS(SalesSheetTest);

}  // namespace
