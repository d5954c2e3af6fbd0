// A small sheet on pub_w_sheetno_input with a one-table head and a
// one-table line grid: rights, new, save (numbered), reload, approve,
// delete, a failed save and its retry, the import, the look-ups.
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "framework/chooser.h"
#include "framework/line_rules.h"
#include "framework/main_frame.h"
#include "framework/tables.h"
#include "framework/windows.h"
#include "host/griddef.h"
#include "tests/support/fault_walk.h"
#include "tests/support/test_sheet.h"

using framework::gfunc;

namespace {

// The sheet's own tables, with a check on the quantity for a failed save.
const testsupport::TestSheetLayout kLayout{"t_fw_head_dw", "t_fw_line_dw", "t_fw_head", "t_fw_line", "qty"};

// The test sheet: extends the framework's events the way the system's
// sheets do.
class w_test_sheet : public testsupport::test_sheet {
public:
    // Counts the runs of open over all instances. It is static because a refused window leaves no
    // object to ask, and SetUp sets it back to 0 for each test.
    static inline int opens = 0;

    w_test_sheet() : test_sheet("w_test_sheet", kLayout) {}
    long open() override {
        ++opens;
        return test_sheet::open();
    }
};

class SheetTest : public fwtest::FrameworkTest {
protected:
    // An ASSERT that fails in the base SetUp returns only from that function. The check for a
    // fatal failure stops the test sheet from being installed on a fixture that is not ready.
    void SetUp() override {
        fwtest::FrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        w_test_sheet::opens = 0;
        installTestSheet<w_test_sheet>(kLayout, "w_test_sheet");
    }

    // Opens the sheet the way the system does, through the framework. The parameter is
    // number/type: "/TS" starts a new sheet and "TS2612210001/TS" loads a stored one. The result
    // is null if no window came back, so callers check it before use.
    w_test_sheet* openSheet(const std::string& parm) {
        host::Window* w = nullptr;
        EXPECT_EQ(framework::openSheet("w_test_sheet", parm, &w), 1);
        return dynamic_cast<w_test_sheet*>(w);
    }
};

TEST_P(SheetTest, RefusedRightTellsTheOperatorAndClosesTheWindow) {
    std::string error;
    ASSERT_EQ(framework::revokeWindow(tx(), "0001", "w_test_sheet", error), 0) << error;
    op.answer("OK");
    // The pointer starts as a non-null dummy that is never followed. Only then does the null check
    // below prove that openSheet clears it on a refusal.
    host::Window* w = reinterpret_cast<host::Window*>(1);
    // A refused right still answers 1, while an unregistered class answers -1. A caller learns of
    // the refusal from the null pointer and not from the return value.
    EXPECT_EQ(framework::openSheet("w_test_sheet", "/TS", &w), 1);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(host::FindOpenWindow("w_test_sheet"), nullptr);
    EXPECT_EQ(w_test_sheet::opens, 0);  // its open script never ran
    ASSERT_EQ(op.boxes().size(), 1u);
    EXPECT_EQ(op.lastBox()->icon, host::Icon::StopSign);
    EXPECT_NE(op.lastBox()->text.find("没有使用[测试单]的权限"), std::string::npos);

    // A window class that is not registered is never instantiated.
    EXPECT_EQ(framework::openSheet("no_such_window", "/TS"), -1);

    // "*" grants every window.
    ASSERT_EQ(framework::grantWindow(tx(), "0001", "*", error), 0) << error;
    EXPECT_NE(openSheet("/TS"), nullptr);
}

TEST_P(SheetTest, NewSaveReloadApproveDelete) {
    w_test_sheet* w = openSheet("/TS");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->is_optype, "ADD");
    ASSERT_EQ(w->dw_1.RowCount(), 1);
    ASSERT_EQ(w->dw_2.RowCount(), 1);  // one empty line to type into
    EXPECT_FALSE(w->uo_1.cb_save.Enabled);
    // Opening alone leaves the operator empty, which the cancelled save further down relies on.
    // ue_new is what fills in the signed-on operator.
    w->TriggerEvent("ue_new");
    EXPECT_EQ(w->dw_1.GetItemString(1, "oper_id").str(), "0001");

    enterCell(w->dw_2, 1, "item_no", "A001");
    enterCell(w->dw_2, 1, "qty", "5");
    // Row 2 is there because filling the last line adds a new empty one. After two typed lines the
    // grid therefore has 3 rows.
    enterCell(w->dw_2, 2, "item_no", "A002");
    enterCell(w->dw_2, 2, "qty", "7.5");
    EXPECT_EQ(w->dw_2.RowCount(), 3);
    EXPECT_TRUE(w->uo_1.cb_save.Enabled);

    // Approving before saving is refused by the toolbar's approve command.
    op.answer("OK");
    // The button is switched on by hand so that the click reaches the approve command and its own
    // check for an unsaved sheet has to answer.
    w->uo_1.cb_confirm.SetEnabled(true);
    w->uo_1.cb_confirm.OperatorClick();
    EXPECT_EQ(op.lastBox()->text, "单据尚未保存，请先保存单据！");

    ASSERT_EQ(w->uo_1.press(2), 1);  // save
    EXPECT_EQ(w->is_sheetno, "TS2612210001");
    EXPECT_EQ(w->is_optype, "MOD");
    EXPECT_EQ(w->dw_1.GetItemString(1, "sheet_no").str(), "TS2612210001");
    EXPECT_EQ(w->dw_2.RowCount(), 2);  // the empty line is not written
    // A successful save clears the change marks, so a second save would not write the same lines
    // again.
    EXPECT_EQ(w->dw_2.ModifiedCount(), 0);
    EXPECT_EQ(count("select count(*) from t_fw_head where sheet_no = 'TS2612210001' and approve_flag = '0'"), 1);
    EXPECT_EQ(count("select count(*) from t_fw_line where sheet_no = 'TS2612210001'"), 2);
    EXPECT_TRUE(w->uo_1.cb_confirm.Enabled);
    EXPECT_FALSE(w->uo_1.cb_save.Enabled);
    // The total is the sum of the two quantities: 5 + 7.5 = 12.50.
    EXPECT_EQ(w->st_amount.Text(), "合计金额(RMB)：12.50");

    // A second window loads the stored sheet.
    w_test_sheet* w2 = openSheet("TS2612210001/TS");
    ASSERT_NE(w2, nullptr);
    EXPECT_EQ(w2->is_optype, "MOD");
    ASSERT_EQ(w2->dw_1.RowCount(), 1);
    EXPECT_EQ(w2->dw_2.GetItemString(1, "item_no").str(), "A001");
    EXPECT_EQ(w2->dw_2.GetItemString(2, "item_no").str(), "A002");
    EXPECT_EQ(w2->dw_1.markText("2"), "");

    // An edit that is not saved stops the approval.
    enterCell(w2->dw_1, 1, "memo", "改");
    op.answer("OK");
    // ue_confirm answers 0 when it refuses and 1 when it has approved. The edit of memo alone is
    // enough for a refusal.
    EXPECT_EQ(w2->uo_1.ue_confirm(true), 0);
    EXPECT_EQ(op.lastBox()->text, "单据已修改，请先保存！");
    ASSERT_EQ(w2->TriggerEvent("ue_save").lng(), 1);

    // Approval: read-only and stamped; the database says approved.
    ASSERT_EQ(w2->uo_1.ue_confirm(true), 1);
    EXPECT_EQ(w2->dw_1.markText("2"), "已审核");
    EXPECT_EQ(w2->dw_1.Describe("datawindow.readonly"), "yes");
    EXPECT_EQ(gfunc.pub_f_if_sheetapproved("t_fw_head", "TS2612210001"), "1");
    // A window that turns its select button off for the approved sheet has
    // it again for the next, new sheet.
    w2->uo_1.cb_select.SetEnabled(false);
    w2->TriggerEvent("ue_new");
    EXPECT_TRUE(w2->uo_1.cb_select.Enabled);
    EXPECT_EQ(w2->is_optype, "ADD");

    // The first window did not see the approval: its approve is refused
    // (the gate reads the database), and so are its save and its delete.
    op.answer("OK");
    EXPECT_EQ(w->uo_1.ue_confirm(true), 0);
    EXPECT_EQ(op.lastBox()->text, "单据[TS2612210001]已审核！");
    op.answer("OK");
    // The refusals differ in their return values: -1 from wf_save, but 0 from ue_confirm and
    // ue_delsheet.
    EXPECT_EQ(w->wf_save("TS"), -1);
    EXPECT_NE(op.lastBox()->text.find("已审核，不能保存"), std::string::npos);
    op.answer("OK");
    EXPECT_EQ(w->TriggerEvent("ue_delsheet").lng(), 0);
    EXPECT_NE(op.lastBox()->text.find("已审核，不能删除"), std::string::npos);
    // Both lines are still stored, so the refused save and the refused delete left the approved
    // sheet alone.
    EXPECT_EQ(count("select count(*) from t_fw_line where sheet_no = 'TS2612210001'"), 2);

    // An unapproved sheet is deleted, lines and head, after the question.
    w_test_sheet* w3 = openSheet("/TS");
    ASSERT_NE(w3, nullptr);
    w3->dw_1.SetItem(1, "oper_id", host::Value("0001"));
    enterCell(w3->dw_2, 1, "item_no", "B001");
    enterCell(w3->dw_2, 1, "qty", "1");
    ASSERT_EQ(w3->TriggerEvent("ue_save").lng(), 1);
    // The counter goes on from the first sheet of the day, so this one gets 0002.
    EXPECT_EQ(w3->is_sheetno, "TS2612210002");
    // Answering No returns 0 and leaves the head stored. The same window can then ask again and be
    // answered Yes.
    op.answer("No");
    EXPECT_EQ(w3->TriggerEvent("ue_delsheet").lng(), 0);
    EXPECT_EQ(count("select count(*) from t_fw_head where sheet_no = 'TS2612210002'"), 1);
    op.answer("Yes");
    EXPECT_EQ(w3->TriggerEvent("ue_delsheet").lng(), 1);
    EXPECT_EQ(op.lastBox()->buttons, host::Buttons::YesNo);
    // The default button is the second one, No, so pressing Enter without thought does not delete
    // the sheet.
    EXPECT_EQ(op.lastBox()->defaultButton, 2);
    EXPECT_EQ(count("select count(*) from t_fw_head where sheet_no = 'TS2612210002'"), 0);
    EXPECT_EQ(count("select count(*) from t_fw_line where sheet_no = 'TS2612210002'"), 0);
    EXPECT_EQ(w3->is_sheetno, "");  // a new sheet follows
    EXPECT_EQ(w3->is_optype, "ADD");
    // The new sheet that follows a delete has its operator filled in, as after ue_new.
    EXPECT_EQ(w3->dw_1.GetItemString(1, "oper_id").str(), "0001");
}

TEST_P(SheetTest, EveryStatementOfTheSaveAndTheDeleteFailsCleanly) {
    takePlainMessages();
    // The window is declared outside the callbacks because prepare opens a fresh one each time,
    // and act and checkWindow must work on that same window.
    w_test_sheet* w = nullptr;
    // The counter table is emptied too, so each pass starts from no sheets and draws TS2612210001
    // again. An ASSERT inside the lambda leaves only the lambda and not the whole test.
    auto reset = [&] {
        for (const char* t : {"t_fw_line", "t_fw_head", "sys_t_sheet_counter"})
            ASSERT_GE(tx().execute(std::string("delete from ") + t, {}), 0) << tx().SQLErrText;
        ASSERT_EQ(tx().commit(), 0);
    };
    // Renders heads, lines and the counter as one text to compare. With the counter included, a
    // number used up by a failed save would show as a difference. The lines are sorted so that
    // equal contents give equal text.
    auto stored = [&] {
        return testsupport::rowsText(tx(), "select sheet_no, oper_id, approve_flag from t_fw_head") +
               testsupport::rowsText(tx(), "select sheet_no, item_no, qty from t_fw_line order by item_no") +
               testsupport::rowsText(tx(), "select sheet_type, last_no from sys_t_sheet_counter");
    };
    testsupport::FaultWalk save;
    save.prepare = [&] {
        reset();
        w = openSheet("/TS");
        ASSERT_NE(w, nullptr);
        w->dw_1.SetItem(1, "oper_id", host::Value("0001"));
        enterCell(w->dw_2, 1, "item_no", "A001");
        enterCell(w->dw_2, 1, "qty", "5");
        enterCell(w->dw_2, 2, "item_no", "A002");
        enterCell(w->dw_2, 2, "qty", "7");
    };
    save.act = [&] { w->TriggerEvent("ue_save"); };
    save.database = stored;
    // After a failed save the window must still be a new, unsaved sheet: no number, a head that is
    // still to be inserted, lines without a sheet number and both lines marked as changed. If a
    // mark were lost, the retry would leave that row out.
    save.checkWindow = [&](const std::string& step) {
        EXPECT_EQ(w->is_sheetno, "") << step;
        EXPECT_EQ(w->dw_1.GetItemStatus(1, 0), host::ItemStatus::NewModified) << step;
        EXPECT_TRUE(w->dw_2.GetItemString(1, "sheet_no").isNull()) << step;
        EXPECT_EQ(w->dw_2.ModifiedCount(), 2) << step;
    };
    // The lower bound keeps the walk from passing merely because it met too few steps. The delete
    // below has its own bound of 2.
    EXPECT_GE(testsupport::walkFaults(tx(), op, save), 3);

    testsupport::FaultWalk del;
    del.prepare = [&] {
        // Reuses the save's preparation and then saves for real, so each delete starts from a
        // stored sheet with a head and two lines.
        save.prepare();
        ASSERT_EQ(w->TriggerEvent("ue_save").lng(), 1);
        // The handler answers 1 to whatever box comes up, which is Yes on the delete question.
        op.setHandler([](const host::ShownBox& b) { return 1; });  // yes to the question
    };
    del.act = [&] { w->TriggerEvent("ue_delsheet"); };
    del.database = stored;
    // A failed delete must keep its number on the window. Without it the operator could not try
    // again on the same sheet.
    del.checkWindow = [&](const std::string& step) { EXPECT_EQ(w->is_sheetno, "TS2612210001") << step; };
    EXPECT_GE(testsupport::walkFaults(tx(), op, del), 2);
}

TEST_P(SheetTest, FailedSaveLeavesNothingAndTheWindowAsItWas) {
    w_test_sheet* w = openSheet("/TS");
    ASSERT_NE(w, nullptr);
    w->dw_1.SetItem(1, "oper_id", host::Value("0001"));
    enterCell(w->dw_2, 1, "item_no", "A001");
    enterCell(w->dw_2, 1, "qty", "5");
    enterCell(w->dw_2, 2, "item_no", "A002");
    enterCell(w->dw_2, 2, "qty", "5000");  // the table refuses a quantity of 1000 or more
    auto statuses = [&] {
        std::vector<host::ItemStatus> s{w->dw_1.GetItemStatus(1, 0)};
        for (long r = 1; r <= w->dw_2.RowCount(); ++r) s.push_back(w->dw_2.GetItemStatus(r, 0));
        return s;
    };
    auto before = statuses();
    // Counts the trailing empty line as well, which the save takes out before writing.
    long rowsBefore = w->dw_2.RowCount();

    op.answer("OK");
    EXPECT_EQ(w->TriggerEvent("ue_save").lng(), -1);
    ASSERT_EQ(op.boxes().size(), 1u);
    // The message opens with the sheet's own headline, and the database's code follows it.
    EXPECT_EQ(op.lastBox()->text.rfind("单据保存失败！\r\n\n错误代码：", 0), 0u) << op.lastBox()->text;
    // The head and the first line were valid, yet neither is stored. One refused line undoes the
    // whole save.
    EXPECT_EQ(count("select count(*) from t_fw_head"), 0);
    EXPECT_EQ(count("select count(*) from t_fw_line"), 0);
    // The number is given back, on the window and in the counter.
    EXPECT_EQ(w->is_sheetno, "");
    EXPECT_EQ(w->is_optype, "ADD");
    EXPECT_TRUE(w->dw_1.GetItemString(1, "sheet_no").isNull());
    for (long r = 1; r <= 2; ++r) {
        // The save writes the sheet number into the lines before they are stored. After the
        // failure the value must be null again and its column unmarked, or the lines would carry a
        // number that was given back.
        EXPECT_TRUE(w->dw_2.GetItemString(r, "sheet_no").isNull()) << r;
        EXPECT_TRUE(w->dw_2.GetItem(r, "flow_id").isNull()) << r;
        EXPECT_EQ(w->dw_2.GetItemStatus(r, "sheet_no"), host::ItemStatus::NotModified) << r;
    }
    EXPECT_EQ(w->dw_2.RowCount(), rowsBefore);  // the empty line the save dropped is back too
    EXPECT_EQ(w->dw_1.GetItemStatus(1, 0), before[0]);
    EXPECT_EQ(w->dw_2.GetItemStatus(1, 0), before[1]);
    EXPECT_EQ(w->dw_2.GetItemStatus(2, 0), before[2]);

    // The operator mends the quantity and saves again: written exactly once.
    w->dw_2.SetItem(2, "qty", host::Value(host::Decimal(50)));
    EXPECT_EQ(w->TriggerEvent("ue_save").lng(), 1);
    // It gets 0001, which shows that the failed attempt used up no number.
    EXPECT_EQ(w->is_sheetno, "TS2612210001");
    EXPECT_EQ(count("select count(*) from t_fw_head"), 1);
    EXPECT_EQ(count("select count(*) from t_fw_line where sheet_no = 'TS2612210001'"), 2);
    EXPECT_EQ(count("select count(*) from t_fw_line where item_no = 'A002' and qty = 50"), 1);

    // The same on a stored sheet: a new line that the table refuses.
    long r = w->dw_2.InsertRow(0);
    w->dw_2.SetItem(r, "item_no", host::Value("A003"));
    w->dw_2.SetItem(r, "qty", host::Value(host::Decimal(2000)));
    // The row is filled by code and not typed, so the save button, number 2, is switched on by
    // hand.
    w->uo_1.uf_cb_enabled(2, true);
    op.answer("OK");
    EXPECT_EQ(w->TriggerEvent("ue_save").lng(), -1);
    // Here the number stays, unlike for a new sheet, because it belongs to a sheet that is already
    // stored. Only the refused new line loses its number.
    EXPECT_EQ(w->is_sheetno, "TS2612210001");
    EXPECT_TRUE(w->dw_2.GetItemString(r, "sheet_no").isNull());
    // NewModified makes the next save insert this row. With another status the mended line could
    // be skipped or sent as an update of a row that does not exist.
    EXPECT_EQ(w->dw_2.GetItemStatus(r, 0), host::ItemStatus::NewModified);
    EXPECT_EQ(count("select count(*) from t_fw_line"), 2);
    w->dw_2.SetItem(r, "qty", host::Value(host::Decimal(20)));
    EXPECT_EQ(w->TriggerEvent("ue_save").lng(), 1);
    EXPECT_EQ(count("select count(*) from t_fw_line where sheet_no = 'TS2612210001'"), 3);
    // Still one head: saving a stored sheet again adds its new line without inserting the head a
    // second time.
    EXPECT_EQ(count("select count(*) from t_fw_head"), 1);
}

TEST_P(SheetTest, CancelledUpdateStartIsAFailureAndNamesTheMissingValue) {
    w_test_sheet* w = openSheet("/TS");
    ASSERT_NE(w, nullptr);
    enterCell(w->dw_2, 1, "item_no", "A001");
    op.answer("OK");
    EXPECT_EQ(w->wf_save("TS"), -1);  // the head has no operator
    // One box only. A save stopped by a check does not add the general save-failed message to the
    // check's own.
    ASSERT_EQ(op.boxes().size(), 1u);  // the check's message only
    EXPECT_EQ(op.lastBox()->text, "[操作员]不能为空，请输入！");
    EXPECT_EQ(w->is_sheetno, "");
    EXPECT_EQ(count("select count(*) from t_fw_head"), 0);
    // The number drawn for the cancelled save came back.
    w->dw_1.SetItem(1, "oper_id", host::Value("0001"));
    EXPECT_EQ(w->wf_save("TS"), 1);
    // The number is 0001, so the cancelled save left the counter where it was.
    EXPECT_EQ(w->is_sheetno, "TS2612210001");
}

TEST_P(SheetTest, ImportFeedsEveryLineToTheSheet) {
    w_test_sheet* w = openSheet("/TS");
    ASSERT_NE(w, nullptr);
    auto file = std::filesystem::temp_directory_path() / ("fw-import-" + testsupport::uniqueTag() + ".txt");
    {
        // The inner block closes the stream, so the file is completely written before the import
        // reads it. Binary mode keeps each CR LF exactly as given.
        std::ofstream out(file, std::ios::binary);
        // The text is in GBK, with a heading, one line split by a tab, a blank line, one split by
        // a comma, one with no separator and one that the sheet refuses.
        out << host::utf8ToGbk("商品编码,数量\r\nA001\t3\r\n\r\nA002,4.5\r\nA003 没有数量\r\nREFUSE,1\r\n");
    }
    op.chooseFileAnswer(file.string());
    op.answer("OK");
    // The toolbar's import answers the number of lines taken over, here A001 and A002.
    EXPECT_EQ(w->uo_1.press(8), 2);
    std::filesystem::remove(file);
    EXPECT_EQ(w->dw_2.GetItemString(1, "item_no").str(), "A001");
    EXPECT_EQ(w->dw_2.GetItemDecimal(1, "qty").dec(), host::Decimal(3));
    EXPECT_EQ(w->dw_2.GetItemString(2, "item_no").str(), "A002");
    EXPECT_EQ(w->dw_2.GetItemDecimal(2, "qty").dec(), *host::Decimal::parse("4.5"));
    // The refused and the unreadable line leave no row behind, not even an empty one.
    EXPECT_EQ(w->dw_2.RowCount(), 2);
    const std::string& text = op.lastBox()->text;
    // The heading and the blank line do not count, which leaves 4. Two are imported, REFUSE is the
    // one not accepted, and the line without a quantity is reported separately.
    EXPECT_NE(text.find("共4行，导入2行，未接受1行"), std::string::npos) << text;
    // The line number is the place in the file, with heading and blank line counted: heading 1,
    // A001 2, blank 3, A002 4, A003 5.
    EXPECT_NE(text.find("第5行：A003 没有数量"), std::string::npos) << text;
    EXPECT_EQ(op.lastBox()->icon, host::Icon::Exclamation);
    // The row marker is back at 0 once the import is over, so later edits are not taken for
    // imported ones.
    EXPECT_EQ(w->il_import_row, 0);
    // The progress display ran through the operator interface.
    ASSERT_FALSE(op.progress().empty());
    EXPECT_EQ(op.progress().front().what, "begin");
    EXPECT_EQ(op.progress().back().what, "end");
}

TEST_P(SheetTest, LookUpsAnswerFoundNotFoundAndNotMine) {
    exec("insert into bi_t_branch_info (branch_no, branch_name) values ('01', '总仓')");
    exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('C001', 'C', '客户甲')");
    // Each price differs from the others, so a value that lands in the wrong output shows up
    // below. Size, origin and the other texts are left out and stay null.
    exec("insert into bi_t_item_info (item_no, item_subno, item_name, unit_no, price, base_price, sale_price,"
         " vip_price, num1, display_flag) values ('6901', 'K1', '可乐', '瓶', 2, 3, 4, 3.5, 12, '1')");
    exec("insert into bi_t_cust_price (cust_id, item_no, new_price, discount) values ('C001', '6901', 2.8, 0.9)");
    ASSERT_EQ(tx().commit(), 0);
    w_test_sheet* w = openSheet("/TS");
    ASSERT_NE(w, nullptr);

    // The answers are text: "1" for found, "0" for not found and "2" for a column this look-up
    // does not handle.
    EXPECT_EQ(w->wf_textset("branch_no", "01"), "1");
    EXPECT_EQ(w->wf_textset("branch_no", "99"), "0");
    EXPECT_EQ(w->wf_textset("customer_no", "C001"), "1");
    EXPECT_EQ(w->wf_textset("memo", "anything"), "2");

    std::string no, sub, name, unit, size, sname, area, o1, o2, o3, flag;
    host::Value pnew, pdisc, pbase, base, n1, n2, vip;
    // Blanks around the typed code are ignored: " 6901 " finds 6901.
    EXPECT_EQ(w->wf_item_info("item_no", " 6901 ", no, sub, name, unit, size, pnew, pdisc, pbase, base, sname, area,
                              o1, o2, o3, "C001", "01", n1, n2, vip, flag),
              "1");
    EXPECT_EQ(no, "6901");
    EXPECT_EQ(name, "可乐");
    EXPECT_EQ(unit, "瓶");
    // With customer C001 the new price and the discount come from the customer price table, 2.8
    // and 0.9. The other two come from the item: base_price 3 in pbase and price 2 in base.
    EXPECT_EQ(pnew.dec(), *host::Decimal::parse("2.8"));
    EXPECT_EQ(pdisc.dec(), *host::Decimal::parse("0.9"));
    EXPECT_EQ(pbase.dec(), host::Decimal(3));
    EXPECT_EQ(base.dec(), host::Decimal(2));
    EXPECT_EQ(n1.dec(), host::Decimal(12));
    EXPECT_EQ(flag, "1");
    // Found by its own code too; no customer price gives 0.
    EXPECT_EQ(w->wf_item_info("item_subno", "K1", no, sub, name, unit, size, pnew, pdisc, pbase, base, sname, area,
                              o1, o2, o3, "", "01", n1, n2, vip, flag),
              "1");
    EXPECT_EQ(pnew.dec(), host::Decimal(0));
    EXPECT_EQ(w->wf_item_info("item_no", "0000", no, sub, name, unit, size, pnew, pdisc, pbase, base, sname, area, o1,
                              o2, o3, "", "01", n1, n2, vip, flag),
              "0");
    EXPECT_EQ(w->wf_item_info("qty", "6901", no, sub, name, unit, size, pnew, pdisc, pbase, base, sname, area, o1, o2,
                              o3, "", "01", n1, n2, vip, flag),
              "2");
    // The 17-argument form.
    host::Value whole, purchase, sale;
    // This form takes no customer and no branch. Its three prices are base_price 3, price 2 and
    // sale_price 4, in that order.
    EXPECT_EQ(w->wf_item_info("item_no", "6901", w->is_itemno, w->is_subitemno, w->is_itemname, w->is_itemunit,
                              w->is_itemsize, w->id_itemprice, purchase, sale, sname, area, o1, o2, o3, vip, flag),
              "1");
    EXPECT_EQ(w->id_itemprice.dec(), host::Decimal(3));
    EXPECT_EQ(purchase.dec(), host::Decimal(2));
    EXPECT_EQ(sale.dec(), host::Decimal(4));
    EXPECT_EQ(w->is_itemname, "可乐");
    // None of the look-ups so far showed a message, not even those that found nothing. Telling the
    // operator is left to the caller.
    EXPECT_TRUE(op.boxes().empty());

    // The look-up's result keeps the item master's nulls, and a line filled
    // from it stores them as null.
    framework::ItemInfo item;
    EXPECT_EQ(w->wf_item_lookup("item_no", "6901", "", "01", item), "1");
    EXPECT_EQ(item.name.str(), "可乐");
    EXPECT_EQ(item.salePrice.dec(), host::Decimal(4));
    // The string outputs of the long form cannot hold a null, so only this look-up can tell a
    // missing text from an empty one.
    for (const host::Value* text : {&item.size, &item.subName, &item.productArea, &item.other1, &item.other2,
                                    &item.other3})
        EXPECT_TRUE(text->isNull());
    host::DataStore line;
    std::string error;
    ASSERT_EQ(line.Create("grid t_item_line\n  style: grid\n"
                          "column item_subname\n  type: char(20)\ncolumn product_area\n  type: char(20)\n"
                          "column item_other1\n  type: char(20)\ncolumn item_other2\n  type: char(20)\n"
                          "column item_other3\n  type: char(20)\n",
                          error),
              1)
        << error;
    line.InsertRow(0);
    // Each column first gets an old text. A null afterwards then proves that itemTexts overwrote
    // it and did not skip the missing value.
    for (const char* col : {"item_subname", "product_area", "item_other1", "item_other2", "item_other3"})
        line.SetItem(1, col, host::Value(std::string("旧")));
    framework::lines::itemTexts(line, 1, item);
    for (const char* col : {"item_subname", "product_area", "item_other1", "item_other2", "item_other3"})
        EXPECT_TRUE(line.GetItemString(1, col).isNull()) << col;

    // The stock check tells the operator of a shortage.
    exec("insert into ic_t_branch_stock (item_no, branch_no, stock_qty) values ('6901', '01', 10)");
    ASSERT_EQ(tx().commit(), 0);
    // Exactly the stock on hand is enough: 10 of 10 passes without a message, and 11 of 10 answers
    // 0 with a warning.
    EXPECT_EQ(w->wf_check_qnty("01", "6901", host::Value(host::Decimal(10))), 1);
    op.answer("OK");
    EXPECT_EQ(w->wf_check_qnty("01", "6901", host::Value(host::Decimal(11))), 0);
    EXPECT_EQ(op.lastBox()->title, "库存提示");
}

TEST_P(SheetTest, ChoosersLoadASheetAndWriteAPartner) {
    exec("insert into t_fw_head (sheet_no, oper_id, approve_flag) values ('TS2612200001', '0001', '1')");
    exec("insert into t_fw_head (sheet_no, oper_id, approve_flag) values ('TS2612200002', '0001', '0')");
    // A sheet of another type, there to show that the list leaves it out.
    exec("insert into t_fw_head (sheet_no, oper_id, approve_flag) values ('XX2612200001', '0001', '0')");
    exec("insert into t_fw_line (sheet_no, item_no, qty) values ('TS2612200001', 'A001', 2)");
    exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('S001', 'S', '供应商甲')");
    exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('C001', 'C', '客户甲')");
    ASSERT_EQ(tx().commit(), 0);
    w_test_sheet* w = openSheet("/TS");
    ASSERT_NE(w, nullptr);
    // The list holds the sheets of the type only, newest first.
    op.onDialog("pub_w_choose_code", [](host::Window& d) {
        auto& c = dynamic_cast<framework::pub_w_choose_code&>(d);
        ASSERT_EQ(c.dw_list.RowCount(), 2);
        EXPECT_EQ(c.dw_list.GetItemString(1, "sheet_no").str(), "TS2612200002");
        // Newest first puts TS2612200002 in row 1, so row 2 is the approved sheet TS2612200001,
        // the one that has a line.
        c.dw_list.SetRow(2);
        c.cb_ok.OperatorClick();
    });
    w->uo_1.press(4);
    EXPECT_EQ(w->is_sheetno, "TS2612200001");
    EXPECT_EQ(w->is_optype, "MOD");
    EXPECT_EQ(w->dw_2.GetItemString(1, "item_no").str(), "A001");
    EXPECT_EQ(w->dw_1.markText("2"), "已审核");
    // A sheet that was already approved is locked on loading, just as after an approval in the
    // window: the grid is read-only, and approve and delete are off.
    EXPECT_EQ(w->dw_2.Describe("datawindow.readonly"), "yes");
    EXPECT_FALSE(w->uo_1.cb_confirm.Enabled);
    EXPECT_FALSE(w->uo_1.cb_delete.Enabled);

    // The partner chooser lists the suppliers and writes the chosen code.
    op.onDialog("pub_w_choose_code", [](host::Window& d) {
        auto& c = dynamic_cast<framework::pub_w_choose_code&>(d);
        ASSERT_EQ(c.dw_list.RowCount(), 1);
        // No row is set here. The list has a single row, S001, and OK takes it as the current one.
        c.cb_ok.OperatorClick();
    });
    // The target is the column and row named in the call, here memo in row 1, so the chosen code
    // need not go to a partner column.
    EXPECT_EQ(w->wf_set_supcust("通用选择供应商信息", "S", "supcust_no", w->dw_1, "memo", 1), 1);
    EXPECT_EQ(w->dw_1.GetItemString(1, "memo").str(), "S001");
    // A partner kind with quotes in it answers 0, with no dialog prepared for this call.
    EXPECT_EQ(w->wf_set_supcust("x", "X' or '1'='1", "supcust_no", w->dw_1, "memo", 1), 0);
}

// Without this line GoogleTest would run none of the SheetTest cases, since TEST_P only describes
// them.
BACKOFFICE_INSTANTIATE_BACKENDS(SheetTest);

}  // namespace
