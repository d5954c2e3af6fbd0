// The query template as the business-flow query carries it.
#include <gtest/gtest.h>

#include <map>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/chooser.h"
#include "framework/global.h"
#include "framework/report_preview.h"
#include "framework/sheet_setup.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/ui.h"
#include "host/window.h"
#include "queries/register.h"
#include "queries/st_w_flow_query.h"
#include "tests/support/fault_walk.h"
#include "tests/support/session.h"

namespace {

using host::Value;
using queries::st_w_flow_query;
using queries::st_w_query_template;

std::string stamp(const host::DateTime& v) {
    return host::String(Value(v), Value("yyyy-mm-dd hh:mm:ss")).str();
}

class QueryTemplateTest : public testsupport::SessionTest {
protected:
    QueryTemplateTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        queries::registerWindows();
        ASSERT_NO_FATAL_FAILURE(logIn());
    }
    st_w_flow_query& openQuery() { return openWindow<st_w_flow_query>("st_w_flow_query", ""); }
    void layoutRow(const std::string& column, const std::string& head, const std::string& visible,
                   const std::string& x, const std::string& width, const std::string& text,
                   const std::string& flag = "0", const std::string& name = "综合业务查询") {
        exec("insert into sys_t_sheet_detail_info (main_name, template_name, column_code, head_code, display_flag, "
             "masterdetail_flag, x, width, head_name) values (?, '缺省', ?, ?, ?, ?, ?, ?, ?)",
             {Value(name), Value(column), Value(head), Value(visible), Value(flag), Value(x), Value(width),
              Value(text)});
    }
    void registerLayout(const std::string& name = "综合业务查询") {
        exec("insert into sys_t_sheet_master_info (main_name, template_name, type_flag) values (?, '缺省', '2')",
             {Value(name)});
    }
};

// Each shortcut from a pinned today (10 January 2027) or from the pickers'
// own dates; the times are always 15:00:00 and 14:59:59.
TEST_P(QueryTemplateTest, DayShortcutsSetThePeriod) {
    host::setClock(host::DateTime{{2027, 1, 10}, {9, 30, 0, 0}});
    auto& w = openQuery();
    // The opening sets the last 30 days.
    EXPECT_EQ(stamp(w.uo_1.of_getdatetime()), "2026-12-11 15:00:00");
    EXPECT_EQ(stamp(w.uo_2.of_getdatetime()), "2027-01-10 14:59:59");
    struct Case {
        host::Date from, to;  // the pickers before
        const char* flag;
        const char* expectFrom;
        const char* expectTo;
    };
    const Case cases[] = {
        {{2024, 3, 1}, {2024, 3, 31}, "priorday", "2024-02-29 15:00:00", "2024-03-30 14:59:59"},
        {{2024, 2, 29}, {2024, 3, 30}, "nextday", "2024-03-01 15:00:00", "2024-03-31 14:59:59"},
        {{2008, 12, 31}, {2008, 12, 31}, "NextDay", "2009-01-01 15:00:00", "2009-01-01 14:59:59"},
        {{2009, 3, 10}, {2009, 3, 5}, "nextday", "2009-03-11 15:00:00", "2009-03-06 14:59:59"},  // stays reversed
        {{2000, 1, 1}, {2000, 1, 2}, "AWEEK", "2027-01-03 15:00:00", "2027-01-10 14:59:59"},
        {{2000, 1, 1}, {2000, 1, 2}, "amonth", "2026-12-11 15:00:00", "2027-01-10 14:59:59"},
        // Not a flag: the pickers keep their values, times included.
        {{2000, 1, 1}, {2000, 1, 2}, " aweek", "2000-01-01 08:00:00", "2000-01-02 08:00:00"},
        {{2000, 1, 1}, {2000, 1, 2}, "", "2000-01-01 08:00:00", "2000-01-02 08:00:00"},
    };
    for (const Case& c : cases) {
        w.uo_1.SetValue(host::DateTime{c.from, {8, 0, 0, 0}});
        w.uo_2.SetValue(host::DateTime{c.to, {8, 0, 0, 0}});
        EXPECT_EQ(w.wf_set_date(c.flag), 1);
        EXPECT_EQ(stamp(w.uo_1.of_getdatetime()), c.expectFrom) << c.flag;
        EXPECT_EQ(stamp(w.uo_2.of_getdatetime()), c.expectTo) << c.flag;
    }
    // The links: bold while pressed, the click sets the period, no retrieval.
    w.uo_1.SetValue(host::DateTime{{2009, 3, 1}, {}});
    w.uo_2.SetValue(host::DateTime{{2009, 3, 10}, {}});
    w.st_preday.OperatorButtonDown();
    EXPECT_EQ(w.st_preday.FontWeight, 700);
    w.st_preday.OperatorButtonUp();
    EXPECT_EQ(w.st_preday.FontWeight, 400);
    for (int i = 0; i < 3; ++i) w.st_preday.OperatorClick();
    EXPECT_EQ(stamp(w.uo_1.of_getdatetime()), "2009-02-26 15:00:00");
    EXPECT_EQ(stamp(w.uo_2.of_getdatetime()), "2009-03-07 14:59:59");
    w.st_week.OperatorClick();
    EXPECT_EQ(stamp(w.uo_1.of_getdatetime()), "2027-01-03 15:00:00");
    EXPECT_EQ(w.dw_1.RowCount(), 0);
    for (const char* flag : {"BOLD", "bold"}) {
        w.wf_set_statictxt(flag, w.st_month);
        EXPECT_EQ(w.st_month.FontWeight, 700) << flag;
        w.wf_set_statictxt("reset", w.st_month);
        EXPECT_EQ(w.st_month.FontWeight, 400);
    }
    w.wf_set_statictxt("bold", w.st_month);
    w.wf_set_statictxt("", w.st_month);
    EXPECT_EQ(w.st_month.FontWeight, 400);
}

// The branch list: every branch in text order after "[%] 所有仓库", none
// selected at opening; read-back and a fill with is_branch set.
TEST_P(QueryTemplateTest, BranchListFillsOnceAndReadsTheChosenCode) {
    exec("insert into bi_t_branch_info (branch_no, branch_name) values ('009', null)");
    ASSERT_EQ(tx().commit(), 0);
    auto& w = openQuery();
    ASSERT_EQ(w.ddlb_branch.TotalItems(), 6);  // five branches (009 has no name) and the all-entry
    EXPECT_EQ(w.ddlb_branch.ItemText(1), "[%] 所有仓库");
    EXPECT_EQ(w.ddlb_branch.ItemText(2), "[000] 总部仓库");
    EXPECT_EQ(w.ddlb_branch.ItemText(6), "[004] 批发部");
    EXPECT_EQ(w.ddlb_branch.SelectedIndex(), 0);
    EXPECT_EQ(w.ddlb_branch.Text(), "");

    // Read-back: nothing chosen leaves is_branch; then a branch, then all.
    w.is_branch = "x";
    EXPECT_EQ(w.wf_get_branch().str(), "");
    EXPECT_EQ(w.is_branch, "x");
    w.ddlb_branch.OperatorSelect(3);
    EXPECT_EQ(w.wf_get_branch().str(), "");
    EXPECT_EQ(w.is_branch, "001");
    w.ddlb_branch.OperatorSelect(1);
    w.wf_get_branch();
    EXPECT_EQ(w.is_branch, "%");

    // A fill with a branch number in is_branch selects that branch.
    w.ddlb_branch.Reset();
    w.is_branch = "002";
    EXPECT_EQ(w.wf_get_branch().str(), "[002] 二分店");
    EXPECT_EQ(w.ddlb_branch.Text(), "[002] 二分店");

    // An empty branch table leaves the all-entry alone.
    exec("delete from bi_t_branch_info");
    ASSERT_EQ(tx().commit(), 0);
    w.ddlb_branch.Reset();
    w.is_branch = "";
    EXPECT_TRUE(w.wf_get_branch().isNull());
    ASSERT_EQ(w.ddlb_branch.TotalItems(), 1);
    EXPECT_EQ(w.ddlb_branch.ItemText(1), "[%] 所有仓库");
}

// The business-type list: the codes but the internal movements, then the
// all-entry, in text order, none selected; read-back and a preselection.
TEST_P(QueryTemplateTest, BusinessTypeList) {
    auto& w = openQuery();
    std::vector<std::string> items;
    for (int i = 1; i <= w.ddlb_type.TotalItems(); ++i) items.push_back(w.ddlb_type.ItemText(i));
    EXPECT_EQ(items, (std::vector<std::string>{"[%] 所有业务", "[A] 进货验收", "[D] 销售退货", "[F] 采购退货",
                                               "[I] 批发销售", "[P] 盘点盈亏", "[S] 前台销售"}));
    EXPECT_EQ(w.ddlb_type.Text(), "");
    w.ddlb_type.OperatorSelect(3);
    EXPECT_EQ(w.wf_get_transcode().str(), "");
    EXPECT_EQ(w.is_transno, "D");
    w.ddlb_type.Reset();
    w.is_transno = "S";
    EXPECT_EQ(w.wf_get_transcode().str(), "[S] 前台销售");
    EXPECT_EQ(w.ddlb_type.Text(), "[S] 前台销售");
}

TEST(ChosenCodes, EmptyEntriesAreLeftOutAndTheEndsTrimmed) {
    const struct {
        const char* answer;
        const char* codes;
    } cases[] = {
        {"1001", "1001"}, {"1001|1002", "1001,1002"}, {"A||B|", "A,B"}, {"01||02|", "01,02"},
        {" A| B ", "A, B"}, {"", ""}, {"||", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(st_w_query_template::joinChosenCodes(c.answer), c.codes) << c.answer;
}

// The choosers through the real code chooser: several items into em_item
// (replacing what was typed), a cancelled choice leaves the box.
TEST_P(QueryTemplateTest, ChoosersWriteTheChosenCodes) {
    auto& w = openQuery();
    w.em_item.OperatorType("typed");
    std::string select, headings;
    // The list's columns carry headings in words, not the column names.
    auto headingsOf = [](framework::pub_w_choose_code& c, std::initializer_list<const char*> columns) {
        std::string h;
        for (const char* col : columns) h += c.dw_list.Describe(std::string(col) + "_t.text") + "|";
        return h;
    };
    op.onDialog("pub_w_choose_code", [&](host::Window& d) {
        auto& c = dynamic_cast<framework::pub_w_choose_code&>(d);
        select = c.parm().select;
        headings = headingsOf(c, {"item_no", "item_name", "sale_price"});
        EXPECT_EQ(c.parm().title, "通用选择");
        EXPECT_TRUE(c.parm().multiple);
        c.dw_list.SelectRow(1, true);
        c.dw_list.SelectRow(2, true);
        c.choose();
    });
    w.pb_cls.OperatorClick();
    EXPECT_EQ(headings, "商品编码|商品名称|零售价|");
    EXPECT_EQ(select.rfind("SELECT item_no, item_subno, item_name, item_size, item_clsno, price, base_price, "
                           "sale_price FROM bi_t_item_info",
                           0),
              0u);
    const std::string items = w.em_item.Text();
    EXPECT_EQ(std::count(items.begin(), items.end(), ','), 1) << items;
    EXPECT_EQ(items.find(' '), std::string::npos);

    op.onDialog("pub_w_choose_code", [](host::Window& d) { dynamic_cast<framework::pub_w_choose_code&>(d).cancel(); });
    const std::string before = w.em_item.Text();
    w.pb_cls.OperatorClick();
    EXPECT_EQ(w.em_item.Text(), before);

    op.onDialog("pub_w_choose_code", [&](host::Window& d) {
        auto& c = dynamic_cast<framework::pub_w_choose_code&>(d);
        select = c.parm().select;
        headings = headingsOf(c, {"item_clsno", "item_clsname"});
        c.dw_list.SelectRow(1, true);
        c.choose();
    });
    w.pb_sup.OperatorClick();
    EXPECT_EQ(headings, "编码|名称|");
    EXPECT_EQ(select.rfind("SELECT item_clsno, item_clsname FROM bi_t_item_cls where item_flag = '0'", 0), 0u);
    EXPECT_FALSE(w.em_cls.Text().empty());
    EXPECT_EQ(w.em_cls.Text().find(','), std::string::npos);
}

// A stored layout: only rows of the result grid, applied in one text, the
// preview's text without the headings' Resizeable; a null value spoils the
// whole layout; an empty one changes nothing.
TEST_P(QueryTemplateTest, StoredLayoutShapesTheGrid) {
    layoutRow("item_no", "item_no_t", "1", "9", "300", "编码");
    layoutRow("item_subno", "item_subno_t", "0", "1627", "306", "店内码");
    layoutRow("branch_name", "branch_name_t", "1", "1000", "500", "不用", "1");  // another grid's row
    ASSERT_EQ(tx().commit(), 0);
    // Not registered: the opening applies nothing.
    {
        auto& w = openQuery();
        EXPECT_EQ(w.dw_1.Describe("item_no_t.text"), "商品编码");
        EXPECT_EQ(w.is_master_modi_str, "");
        host::Close(&w);
    }
    registerLayout();
    ASSERT_EQ(tx().commit(), 0);
    auto& w = openQuery();
    EXPECT_EQ(w.dw_1.Describe("item_no_t.text"), "编码");
    EXPECT_EQ(w.dw_1.Describe("item_no.width"), "300");
    EXPECT_EQ(w.dw_1.Describe("item_no_t.x"), "9");
    EXPECT_EQ(w.dw_1.Describe("item_subno.visible"), "0");
    EXPECT_EQ(w.dw_1.Describe("item_subno_t.visible"), "0");
    EXPECT_EQ(w.dw_1.Describe("branch_name.x"), "9");
    const std::string item =
        "item_no.Visible = 1 item_no_t.Visible = 1 item_no.X = 9 item_no_t.X = 9 item_no.Width = 300 "
        "item_no_t.Width = 300 item_no_t.Text = '编码' ";
    const std::string subno =
        "item_subno.Visible = 0 item_subno_t.Visible = 0 item_subno.X = 1627 item_subno_t.X = 1627 "
        "item_subno.Width = 306 item_subno_t.Width = 306 item_subno_t.Text = '店内码' ";
    EXPECT_TRUE(w.is_master_modi_str == item + subno || w.is_master_modi_str == subno + item) << w.is_master_modi_str;
    EXPECT_EQ(w.is_detail_modi_str, "");

    // A null width in one row: nothing of the layout is applied.
    exec("update sys_t_sheet_detail_info set width = null where column_code = 'item_subno'");
    exec("update sys_t_sheet_detail_info set head_name = '新标题' where column_code = 'item_no'");
    ASSERT_EQ(tx().commit(), 0);
    EXPECT_EQ(w.wf_dw_setup("any", "综合业务查询", "缺省"), 1);
    EXPECT_EQ(w.dw_1.Describe("item_no_t.text"), "编码");
    EXPECT_EQ(w.is_master_modi_str, "");

    // A name without rows leaves the grid and empties the kept texts.
    EXPECT_EQ(w.wf_dw_setup("综合业务查询", "没有这个", "缺省"), 1);
    EXPECT_EQ(w.dw_1.Describe("item_no_t.text"), "编码");
    EXPECT_EQ(w.is_master_modi_str, "");
    // The flow query's grid keeps the colours of its definition.
    EXPECT_EQ(w.dw_1.Describe("DataWindow.Header.Color"), "15780518");
    EXPECT_EQ(w.dw_1.Describe("DataWindow.Color"), "16777215");
}

// A heading typed with a quote or a tilde shows as typed, and the rows of
// the layout after it still apply.
TEST_P(QueryTemplateTest, StoredHeadingWithQuotesShowsAsTyped) {
    layoutRow("item_no", "item_no_t", "1", "9", "300", "it's ~1");
    layoutRow("item_subno", "item_subno_t", "0", "1627", "306", "店内码");
    registerLayout();
    ASSERT_EQ(tx().commit(), 0);
    auto& w = openQuery();
    EXPECT_EQ(w.dw_1.Describe("item_no_t.text"), "it's ~1");
    EXPECT_EQ(w.dw_1.Describe("item_no.width"), "300");
    EXPECT_EQ(w.dw_1.Describe("item_subno.visible"), "0");
    EXPECT_NE(w.is_master_modi_str.find("item_no_t.Text = 'it~'s ~~1' "), std::string::npos) << w.is_master_modi_str;
}

// The layout editor lists the shown columns as the grid shows them and
// stores what the operator changed; the window applies it at once. Every
// statement of the editor's save fails in turn: nothing is stored, the
// grid keeps its layout, and the retry stores the same.
TEST_P(QueryTemplateTest, LayoutEditorStoresAndTheGridFollows) {
    auto& w = openQuery();
    auto edit = [this, &w] {
        op.onDialog("pub_w_sheet_setup", [](host::Window& d) {
            auto& s = dynamic_cast<framework::pub_w_sheet_setup&>(d);
            EXPECT_EQ(s.setup().sheetname, "综合业务查询");
            EXPECT_EQ(s.setup().tempname, "缺省");
            EXPECT_EQ(s.setup().is_type, "单据");
            ASSERT_EQ(s.dw_list.RowCount(), 13);
            EXPECT_EQ(s.dw_list.GetItemString(1, "column_code").str(), "branch_name");
            EXPECT_EQ(s.dw_list.GetItemString(2, "column_code").str(), "item_clsno");
            const long row = s.dw_list.Find("column_code = 'item_size'", 1, 13);
            ASSERT_GT(row, 0);
            s.dw_list.SetItem(row, "display_flag", Value("0"));
            s.dw_list.SetItem(row, "head_name", Value("尺寸"));
            s.dw_list.SetItem(row, "width", Value(250LL));
            if (s.wf_save() == 0) s.cancel();
        });
        w.cb_exec.OperatorClick();
    };
    testsupport::FaultWalk walk;
    walk.prepare = [&] {
        ASSERT_GE(tx().execute("delete from sys_t_sheet_detail_info", {}), 0);
        ASSERT_GE(tx().execute("delete from sys_t_sheet_master_info", {}), 0);
        ASSERT_EQ(tx().commit(), 0);
        w.dw_1.Modify("item_size.Visible = 1 item_size_t.Visible = 1 item_size_t.Text = '规格' item_size.Width = 201");
        w.is_master_modi_str.clear();
    };
    walk.act = edit;
    walk.database = [&] {
        return testsupport::rowsText(tx(),
                                     "select main_name, template_name, type_flag from sys_t_sheet_master_info") +
               testsupport::rowsText(tx(),
                                     "select column_code, head_code, head_name, display_flag, masterdetail_flag, x, "
                                     "width from sys_t_sheet_detail_info order by column_code");
    };
    walk.checkWindow = [&](const std::string& step) {
        EXPECT_EQ(w.dw_1.Describe("item_size_t.text"), "规格") << step;
        EXPECT_EQ(w.dw_1.Describe("item_size.visible"), "1") << step;
        EXPECT_EQ(w.is_master_modi_str, "") << step;
    };
    EXPECT_GT(testsupport::walkFaults(tx(), op, walk), 3);
    // The clean run's result is on screen and in the tables.
    EXPECT_EQ(w.dw_1.Describe("item_size_t.text"), "尺寸");
    EXPECT_EQ(w.dw_1.Describe("item_size.visible"), "0");
    EXPECT_EQ(w.dw_1.Describe("item_size.width"), "250");
    EXPECT_EQ(count("select count(*) from sys_t_sheet_detail_info where main_name = '综合业务查询' and "
                    "masterdetail_flag = '0'"),
              13);
    EXPECT_NE(w.is_master_modi_str.find("item_size_t.Text = '尺寸' "), std::string::npos);
    // Cancelled: nothing applied again.
    op.onDialog("pub_w_sheet_setup", [](host::Window& d) { dynamic_cast<framework::pub_w_sheet_setup&>(d).cancel(); });
    w.dw_1.Modify("item_size_t.Text = '别的'");
    w.cb_exec.OperatorClick();
    EXPECT_EQ(w.dw_1.Describe("item_size_t.text"), "别的");
}

// The row's source document: the kind from the trimmed number, the
// parameter with the number as read and the first field of parm.
TEST_P(QueryTemplateTest, DoubleClickOpensTheRowsDocument) {
    // The sales sheet's kind opens another flow query here (a registered class).
    exec("update sys_t_sheet_no set parm = 'SO/1', w_code = 'st_w_flow_query' where sheet_id = 'SO'");
    exec("insert into sys_t_sheet_no (sheet_id, sheet_name, w_code, parm) values ('EE', '空', '', null)");
    ASSERT_EQ(tx().commit(), 0);
    auto& w = openQuery();
    w.dw_1.Reset();
    for (const char* no : {"  SO2611200001", "ZZ0001", "EE0001", ""}) {
        const long r = w.dw_1.InsertRow(0);
        w.dw_1.SetItem(r, "sheet_no", Value(no));
    }
    struct Case {
        long row;
        const char* opened;   // the class opened, "" none
        const char* message;  // the box shown, "" none
    };
    const Case cases[] = {
        {1, "st_w_flow_query", ""},
        {2, "", ""},
        {3, "", "当前帐款数据没有明细单据(如期初帐款单), 不能打开!"},
        {4, "", ""},
    };
    op.takeBoxes();
    for (const Case& c : cases) {
        const auto before = op.openedWindows().size();
        w.dw_1.SetRow(c.row);
        w.dw_1.OperatorDoubleClick(c.row, "item_name");
        const auto opened = op.openedWindows();
        const auto boxes = op.takeBoxes();
        if (*c.opened) {
            ASSERT_EQ(opened.size(), before + 1) << c.row;
            EXPECT_EQ(opened.back(), c.opened);
            // The parameter: the number as read, "/" and the part of parm before "/".
            EXPECT_EQ(host::Message().StringParm, "  SO2611200001/SO");
        } else {
            EXPECT_EQ(opened.size(), before) << c.row;
        }
        ASSERT_EQ(boxes.size(), *c.message ? 1u : 0u) << c.row;
        if (*c.message) {
            EXPECT_EQ(boxes[0].text, c.message);
        }
    }
    // A double-click off the rows opens nothing.
    const auto before = op.openedWindows().size();
    w.dw_1.OperatorDoubleClick(0, "sheet_no_t");
    EXPECT_EQ(op.openedWindows().size(), before);
}

// Pointing at a sheet number makes its row current; any other object
// changes nothing. The record count follows every retrieval.
TEST_P(QueryTemplateTest, PointerAndRecordCount) {
    auto& w = openQuery();
    EXPECT_EQ(w.uo_statusbar.PanelText(2), "记录数：");
    w.uo_1.SetValue(host::Date{2026, 7, 1});
    w.uo_2.SetValue(host::Date{2026, 12, 31});
    w.cb_retrieve.OperatorClick();
    const long rows = w.dw_1.RowCount();
    ASSERT_GT(rows, 3);
    EXPECT_EQ(w.uo_statusbar.PanelText(2), "记录数：" + std::to_string(rows));
    w.dw_1.SetRow(1);
    w.dw_1.OperatorPointerMove(0, 10, 10, 3, "item_name");
    EXPECT_EQ(w.dw_1.GetRow(), 1);
    w.dw_1.OperatorPointerMove(0, 10, 10, 0, "sheet_no_t");
    EXPECT_EQ(w.dw_1.GetRow(), 1);
    w.dw_1.OperatorPointerMove(0, 10, 10, rows, "sheet_no");
    EXPECT_EQ(w.dw_1.GetRow(), rows);
    w.dw_1_retrieveend(12345);
    EXPECT_EQ(w.uo_statusbar.PanelText(2), "记录数：12,345");
    w.uo_1.SetValue(host::Date{2000, 1, 1});
    w.uo_2.SetValue(host::Date{2000, 1, 1});
    w.cb_retrieve.OperatorClick();
    EXPECT_EQ(w.uo_statusbar.PanelText(2), "记录数：0");
}

// Export writes no heading row and ends in the application directory; a
// cancelled export changes nothing. The preview gets the window's title,
// the grid and the layout texts.
TEST_P(QueryTemplateTest, ExportAndPreview) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("q1_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "app");
    framework::gvar.appdir = (dir / "app").string();
    auto& w = openQuery();
    w.uo_1.SetValue(host::Date{2026, 7, 1});
    w.uo_2.SetValue(host::Date{2026, 12, 31});
    w.cb_retrieve.OperatorClick();
    ASSERT_GT(w.dw_1.RowCount(), 0);

    // A cancelled choice says nothing; a file that cannot be written is
    // told, and the directory stays.
    const std::size_t boxes = op.boxes().size();
    op.chooseFileAnswer("");
    w.cb_print.OperatorClick();
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    EXPECT_EQ(op.boxes().size(), boxes);
    op.chooseFileAnswer((dir / "no such folder" / "flow.txt").string());
    w.cb_print.OperatorClick();
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    ASSERT_EQ(op.boxes().size(), boxes + 1);
    EXPECT_EQ(op.boxes().back().text, "数据导出失败！\r\n" + w.dw_1.saveAsError());
    EXPECT_NE(w.dw_1.saveAsError().find("no such folder"), std::string::npos) << w.dw_1.saveAsError();
    EXPECT_EQ(op.boxes().back().icon, host::Icon::StopSign);

    const std::string file = (dir / "flow.txt").string();
    op.chooseFileAnswer(file);
    w.cb_print.OperatorClick();
    EXPECT_EQ(std::filesystem::current_path(), dir / "app");
    std::filesystem::current_path(cwd);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    EXPECT_EQ(content.find(host::utf8ToGbk("仓库名称")), std::string::npos);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), w.dw_1.RowCount()) << content.substr(0, 200);
    std::filesystem::remove_all(dir);

    w.is_master_modi_str = "item_no.Visible = 1 ";
    w.SetTitle("改过的标题");
    w.cb_preview.OperatorClick();
    ASSERT_EQ(op.printJobs().size(), 1u);
    EXPECT_EQ(op.printJobs()[0].title, "改过的标题");
    EXPECT_TRUE(op.printJobs()[0].preview);
    ASSERT_EQ(op.printJobs()[0].grids.size(), 1u);
    EXPECT_EQ(op.printJobs()[0].grids[0], &w.dw_1);
    EXPECT_EQ(host::FindOpenWindow("pub_w_report_preview"), nullptr);  // done when the preview is
}

// Several codes in a box narrow the query by one bound LIKE per code,
// OR'ed; the grid's statement and arguments stay as defined, and a quote
// in a code is a character of the code.
TEST_P(QueryTemplateTest, BoxCodesBindOneLikePerCode) {
    host::setClock(host::DateTime{{2026, 11, 30}, {9, 0, 0, 0}});  // the last 30 days hold demo movements
    auto& w = openQuery();
    const std::string select = w.dw_1.GetSQLSelect();
    const std::string arguments = w.dw_1.Describe("DataWindow.Table.Arguments");
    ASSERT_EQ(arguments,
              "ad_from datetime, ad_to datetime, as_itemcls string, as_item string, as_branch string, as_transno string");
    w.rb_like_begins.SetChecked(true);
    // The period's movements, counted per item.
    w.cb_retrieve.OperatorClick();
    std::map<std::string, long> perItem;
    for (long r = 1; r <= w.dw_1.RowCount(); ++r) ++perItem[w.dw_1.GetItemString(r, "item_no").str()];
    ASSERT_GE(perItem.size(), 3u);
    auto it = perItem.begin();
    const auto [a, rowsOfA] = *it++;
    const auto [b, rowsOfB] = *it;

    struct Case {
        std::string box;
        long rows;
    };
    const Case cases[] = {
        {a + "," + b, rowsOfA + rowsOfB},
        {" " + a + " , " + b + " ,", rowsOfA + rowsOfB},
        {a + "',X' OR '1'='1," + b, rowsOfB},
        {a, rowsOfA},
        {"", static_cast<long>(w.dw_1.RowCount())},
    };
    for (const Case& c : cases) {
        w.em_item.OperatorType(c.box);
        w.em_cls.OperatorType("");
        w.cb_retrieve.OperatorClick();
        EXPECT_EQ(w.dw_1.RowCount(), c.rows) << c.box;
        EXPECT_EQ(w.dw_1.GetSQLSelect(), select) << c.box;
        EXPECT_EQ(w.dw_1.Describe("DataWindow.Table.Arguments"), arguments) << c.box;
    }
}

BACKOFFICE_INSTANTIATE_BACKENDS(QueryTemplateTest);

}  // namespace
