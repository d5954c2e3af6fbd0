// The sheet framework and the global services against what the windows
// rely on, on both backends: each case is one that a window depends on and
// that the framework once got wrong.
#include <chrono>
#include <future>

#include "fixture.h"
#include "framework/chooser.h"
#include "framework/main_frame.h"
#include "framework/tables.h"
#include "framework/tree_menu.h"
#include "framework/user_objects.h"
#include "framework/windows.h"
#include "tests/support/test_sheet.h"

using framework::gfunc;
using framework::gvar;

namespace {

const testsupport::TestSheetLayout kLayout{"t_au_head_dw", "t_au_line_dw", "t_au_head", "t_au_line", "qty"};

class w_audit_sheet : public testsupport::test_sheet {
public:
    w_audit_sheet() : test_sheet("w_audit_sheet", kLayout) {}
    // The head's memo as a total the save computes, as sheets store their
    // lines' total on the head.
    bool noteTotal = false;
    std::string totalNote() { return "合计" + dw_2.GetItemDecimal(1, "c_total_amount").str(); }
    long dw_1_updatestart() override {
        if (noteTotal) dw_1.SetItem(1, "memo", host::Value(totalNote()));
        return test_sheet::dw_1_updatestart();
    }
};

class FrameworkRules : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        fwtest::FrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        installTestSheet<w_audit_sheet>(kLayout, "w_audit_sheet");
    }

    w_audit_sheet* open(const std::string& parm) {
        host::Window* w = nullptr;
        EXPECT_EQ(framework::openSheet("w_audit_sheet", parm, &w), 1);
        return dynamic_cast<w_audit_sheet*>(w);
    }
    // A stored sheet with three lines.
    void storeSheet(const std::string& no) {
        exec("insert into t_au_head (sheet_no, oper_id, approve_flag) values (?, '0001', '0')", {no});
        for (const char* item : {"A001", "A002", "A003"})
            exec("insert into t_au_line (sheet_no, item_no, qty) values (?, ?, 1)", {no, item});
        ASSERT_EQ(tx().commit(), 0);
    }
};

// A failed save of a stored sheet keeps the lines the operator deleted
// marked for deletion: the retry deletes them, once.
TEST_P(FrameworkRules, FailedSaveKeepsDeletedLinesForTheRetry) {
    storeSheet("AU2612210001");
    w_audit_sheet* w = open("AU2612210001/AU");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->dw_2.RowCount(), 4);  // three lines and the empty one
    w->dw_2.DeleteRow(2);
    enterCell(w->dw_2, 1, "qty", "5000");  // the table refuses it
    op.answer("OK");
    EXPECT_EQ(w->TriggerEvent("ue_save").lng(), -1);
    // The grid as before the save: the deleted line waits in the delete
    // buffer, the empty row the save dropped is back.
    EXPECT_EQ(w->dw_2.DeletedCount(), 1);
    EXPECT_EQ(w->dw_2.RowCount(), 3);
    EXPECT_EQ(count("select count(*) from t_au_line where sheet_no = 'AU2612210001'"), 3);
    enterCell(w->dw_2, 1, "qty", "5");
    EXPECT_EQ(w->TriggerEvent("ue_save").lng(), 1);
    EXPECT_EQ(count("select count(*) from t_au_line where sheet_no = 'AU2612210001'"), 2);
    EXPECT_EQ(count("select count(*) from t_au_line where item_no = 'A002'"), 0);
    EXPECT_EQ(count("select count(*) from t_au_line where item_no = 'A001' and qty = 5"), 1);
}

// A save refused by a check leaves the head's values that the save's rules
// computed as they computed them: they follow the lines on screen, and the
// retry stores them. A save the database refused leaves the head as it was.
TEST_P(FrameworkRules, RefusedSaveKeepsWhatItsRulesComputed) {
    storeSheet("AU2612210001");
    w_audit_sheet* w = open("AU2612210001/AU");
    ASSERT_NE(w, nullptr);
    w->noteTotal = true;
    enterCell(w->dw_2, 1, "qty", "5");
    w->dw_1.SetItem(1, "oper_id", host::Value(std::string()));  // required
    op.answer("OK");
    EXPECT_EQ(w->TriggerEvent("ue_save").lng(), -1);
    EXPECT_EQ(op.lastBox()->text, "[操作员]不能为空，请输入！");
    EXPECT_EQ(w->dw_1.GetItemString(1, "memo").str(), w->totalNote());
    EXPECT_EQ(w->totalNote().rfind("合计7", 0), 0u) << w->totalNote();
    w->dw_1.SetItem(1, "oper_id", host::Value(std::string("0001")));
    const std::string kept = w->totalNote();
    enterCell(w->dw_2, 2, "qty", "5000");  // the table refuses it
    op.answer("OK");
    EXPECT_EQ(w->TriggerEvent("ue_save").lng(), -1);
    EXPECT_EQ(w->dw_1.GetItemString(1, "memo").str(), kept);
    EXPECT_EQ(count("select count(*) from t_au_head where memo is null"), 1);
    enterCell(w->dw_2, 2, "qty", "2");
    EXPECT_EQ(w->TriggerEvent("ue_save").lng(), 1);
    EXPECT_EQ(count("select count(*) from t_au_head where trim(memo) = ?", {w->totalNote()}), 1);
    EXPECT_EQ(w->dw_1.GetItemString(1, "memo").str(), w->totalNote());
}

// A sheet that another workstation approved after it was loaded takes no
// imported lines (its save would be refused after the operator's work).
TEST_P(FrameworkRules, ImportRefusesASheetApprovedElsewhere) {
    storeSheet("AU2612210001");
    w_audit_sheet* w = open("AU2612210001/AU");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(gfunc.pub_f_approve("AU2612210001", "t_au_head"));
    op.answer("OK");
    EXPECT_EQ(w->uo_1.press(8), -1);  // before any file is chosen
    EXPECT_EQ(op.lastBox()->text, "单据已审核，不能导入！");
    EXPECT_EQ(w->dw_2.RowCount(), 4);
}

// With the stock check on, the lines of one item are added up: two lines
// within the stock each can still ask for more than there is.
TEST_P(FrameworkRules, ApprovalCheckAddsUpTheLinesOfAnItem) {
    exec("insert into t_au_head (sheet_no, oper_id, approve_flag) values ('AU2612210001', '0001', '0')");
    exec("insert into t_au_line (sheet_no, item_no, qty) values ('AU2612210001', 'A001', 6)");
    exec("insert into t_au_line (sheet_no, item_no, qty) values ('AU2612210001', 'A001', 6)");
    exec("insert into t_au_line (sheet_no, item_no, qty) values ('AU2612210001', 'B001', 1)");
    exec("insert into ic_t_branch_stock (item_no, branch_no, stock_qty) values ('A001', '01', 10)");
    exec("insert into ic_t_branch_stock (item_no, branch_no, stock_qty) values ('B001', '01', 10)");
    ASSERT_EQ(tx().commit(), 0);
    gvar.stock_check = true;
    w_audit_sheet* w = open("AU2612210001/AU");
    ASSERT_NE(w, nullptr);
    op.answer("OK");
    EXPECT_FALSE(w->wf_approve_check("branch_no", "item_no", "qty"));
    EXPECT_EQ(op.lastBox()->title, "库存提示");
    EXPECT_NE(op.lastBox()->text.find("商品[A001] 数量12"), std::string::npos) << op.lastBox()->text;
    EXPECT_EQ(op.lastBox()->text.find("B001"), std::string::npos) << op.lastBox()->text;
    exec("update ic_t_branch_stock set stock_qty = 12 where item_no = 'A001'");
    ASSERT_EQ(tx().commit(), 0);
    EXPECT_TRUE(w->wf_approve_check("branch_no", "item_no", "qty"));
}

// A query window (w_sheet) opens for a granted operator, keeps the size the
// host gives it, and closes at once for a refused one.
class w_audit_query : public framework::w_sheet {
public:
    static inline int opens = 0;
    w_audit_query() : w_sheet("w_audit_query") {}
    long open() override {
        w_sheet::open();
        ++opens;
        return 0;
    }
};

TEST_P(FrameworkRules, QueryWindowKeepsItsSizeAndClosesWhenRefused) {
    host::WindowRegistry::add<w_audit_query>("w_audit_query");
    w_audit_query::opens = 0;
    op.answer("OK");
    EXPECT_EQ(framework::openSheet("w_audit_query", ""), 1);
    EXPECT_EQ(w_audit_query::opens, 0);
    EXPECT_EQ(host::FindOpenWindow("w_audit_query"), nullptr);
    EXPECT_NE(op.lastBox()->text.find("的权限"), std::string::npos);
    std::string error;
    ASSERT_EQ(framework::grantWindow(tx(), "0001", "w_audit_query", error), 0) << error;
    host::Window* w = nullptr;
    ASSERT_EQ(framework::openSheet("w_audit_query", "", &w), 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w_audit_query::opens, 1);
    w->TriggerEvent("resize", {host::Value(0), host::Value(2862), host::Value(1590)});
    EXPECT_EQ(w->Width, 2862);
    EXPECT_EQ(w->Height, 1590);
}

// The operator's search text in the chooser is text, also with quotes.
TEST_P(FrameworkRules, ChooserSearchTextWithQuotesIsText) {
    exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('S001', 'S', 'O''Neil')");
    exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('S002', 'S', '乙')");
    ASSERT_EQ(tx().commit(), 0);
    op.onDialog("pub_w_choose_code", [](host::Window& d) {
        auto& c = dynamic_cast<framework::pub_w_choose_code&>(d);
        c.sle_filter.OperatorType("o'n");
        ASSERT_EQ(c.dw_list.RowCount(), 1);
        c.sle_filter.OperatorType("~'\"");
        EXPECT_EQ(c.dw_list.RowCount(), 0);
        c.sle_filter.OperatorType("");
        EXPECT_EQ(c.dw_list.RowCount(), 2);
        c.dw_list.SetRow(1);
        c.cb_ok.OperatorClick();
    });
    gfunc.pub_f_choose_code("选择", "grid", "select supcust_no, sup_name from bi_t_supcust_info order by supcust_no",
                            "supcust_no", "sup_name", "N", "", "");
    EXPECT_EQ(host::Message().StringParm, "S001^O'Neil");
}

// A number held by an open unit of work: the second workstation waits for
// it, then counts on from what the first committed, or takes the number
// back when the first rolled back.
TEST_P(FrameworkRules, SecondWorkstationWaitsForTheHeldNumber) {
    std::string error;
    auto a = database().connectAgain(error);
    ASSERT_TRUE(a) << error;
    auto b = database().connectAgain(error);
    ASSERT_TRUE(b) << error;
    for (bool commitFirst : {true, false}) {
        std::string first = framework::drawSheetNumber(*a, "WT", error);
        ASSERT_FALSE(first.empty()) << error;
        auto second = std::async(std::launch::async, [&] {
            std::string e;
            std::string no = framework::drawSheetNumber(*b, "WT", e);
            b->commit();
            return no.empty() ? "error: " + e : no;
        });
        EXPECT_EQ(second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        if (commitFirst)
            ASSERT_EQ(a->commit(), 0);
        else
            a->rollback();
        std::string got = second.get();
        if (commitFirst) {
            EXPECT_EQ(first, "WT2612210001");
            EXPECT_EQ(got, "WT2612210002");
        } else {
            EXPECT_EQ(first, "WT2612210003");
            EXPECT_EQ(got, first);  // given back by the rollback
        }
    }
}

// The query grid raises its ue_mousemove as the pointer moves; the handler
// asks the grid what lies under the pointer.
TEST(QueryGrid, PointerMovesRaiseUeMousemove) {
    framework::uo_dw_input_gr dw("dw_1");
    ASSERT_EQ(dw.Create("grid g\n  style: grid\ncolumn sheet_no\n  type: char(14)\n"), 1);
    dw.InsertRow(0);
    dw.InsertRow(0);
    std::string seen;
    dw.on("ue_mousemove", [&](const host::Values& a) {
        seen = dw.GetObjectAtPointer() + "|" + a.at(1).str() + "," + a.at(2).str();
        return host::Value(0);
    });
    EXPECT_EQ(dw.mouseMoved(0, 10, 20, 2, "Sheet_No"), 0);
    EXPECT_EQ(seen, "sheet_no\t2|10,20");
    dw.mouseMoved(0, 1, 1, 0, "");
    EXPECT_EQ(seen, "|1,1");
}

// The tree menu as the item chooser uses it: entries 10 to 13 switched on,
// 11 to 13 relabelled; the chosen entry regroups the tree in ltv_menu.
TEST(TreeMenu, ChosenEntryRaisesTheTreesGroupingEvent) {
    host::ScriptedOperator op;
    host::ScopedOperator scoped(op);
    framework::uo_tv tv("tv_1");
    std::vector<std::string> raised;
    for (const char* e : {"ue_tv_insert", "ue_tv_delete", "ue_tv_modi"})
        tv.on(e, [&raised, e](const host::Values&) {
            raised.push_back(e);
            return host::Value(0);
        });
    auto popUp = [&](const std::string& answer) {
        framework::pub_m_tree_property menu;
        for (int i = 10; i <= 13; ++i) menu.m_property.item(i)->Visible = true;
        menu.m_property.item(11)->Text = "按类别组织数据";
        menu.m_property.item(12)->Text = "按品牌组织数据";
        menu.m_property.item(13)->Text = "按品名组织数据";
        menu.ltv_menu = &tv;
        op.menuAnswer(answer);
        return menu.m_property.PopMenu(10, 20);
    };
    EXPECT_EQ(popUp("按品牌组织数据"), 1);
    EXPECT_EQ(raised, std::vector<std::string>{"ue_tv_delete"});
    ASSERT_EQ(op.shownMenus().size(), 1u);
    EXPECT_EQ(op.shownMenus()[0].size(), 4u);  // the separator and the three groupings
    EXPECT_EQ(popUp(""), 0);                   // dismissed
    EXPECT_EQ(raised.size(), 1u);
    EXPECT_TRUE(op.failures().empty());
}

BACKOFFICE_INSTANTIATE_BACKENDS(FrameworkRules);

}  // namespace
