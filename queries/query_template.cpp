/*
 * Gives query windows their common behaviour: a date range with shortcuts, code boxes with
 * choosers, a branch list, a result grid, and its stored layout, export and preview. The
 * constructor sets up the controls and wireTemplate ties their events to the methods here. Chosen
 * codes go into the boxes as comma-separated text, which boxCodes and likeAnyCode turn into
 * conditions with bound values. Dialogs answer through the shared host::Message().StringParm, so
 * it is emptied before a chooser or the layout dialog opens. wf_dw_setup changes the grid and also
 * keeps the layout as text, which the preview passes on.
 */
#include "queries/query_template.h"

#include <algorithm>
#include <vector>

#include "data/query_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/open_by_number.h"
#include "framework/structures.h"
#include "host/expr.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"

namespace queries {

// --- the codes of the item and class boxes ------------------------------------------------

std::vector<std::string> boxCodes(const std::string& box) {
    std::vector<std::string> codes;
    const std::string t = host::text::trimBlankChars(box);
    size_t start = 0;
    // The test is <= so that the piece after the last comma is taken too; with no comma left,
    // start becomes size + 1 and the loop ends. " A1, ,B2" gives A1 and B2, and an empty box gives
    // no codes.
    while (start <= t.size()) {
        size_t comma = t.find(',', start);
        if (comma == std::string::npos) comma = t.size();
        std::string code = host::text::trimBlankChars(t.substr(start, comma - start));
        if (!code.empty()) codes.push_back(code);
        start = comma + 1;
    }
    return codes;
}

// Wildcards inside the value stay in force. The code "%" of an "all" entry becomes "%%%" or "%%",
// which matches any text that is not null.
std::string likePattern(const std::string& value, bool contains) {
    if (value.empty()) return "%";
    return (contains ? "%" : "") + value + "%";
}

// Appends to values one pattern per code, in the order of the placeholders. The brackets are
// needed once there are several codes: AND binds tighter than OR, so a neighbouring condition
// would otherwise apply to one code only. No codes give an empty text and leave values alone.
std::string likeAnyCode(const std::string& column, const std::vector<std::string>& codes, bool contains,
                        host::Values& values) {
    std::string cond;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i) cond += " OR ";
        cond += column + " like ?";
        values.push_back(host::Value(likePattern(codes[i], contains)));
    }
    return codes.size() > 1 ? "(" + cond + ")" : cond;
}

namespace {

using host::Value;

const char* kTemplateName = "缺省";

// Counting in day numbers crosses month and year ends without special cases: one day before 1
// March is the last day of February.
host::Date movedBy(const host::Date& d, long long days) { return host::dateFromDayNumber(host::dayNumber(d) + days); }

// Event arguments are read by position; a missing one counts as 0, which the row checks of the
// handlers take as no row.
long argLong(const host::Values& a, std::size_t i) { return a.size() > i ? static_cast<long>(a[i].lng()) : 0; }
std::string argText(const host::Values& a, std::size_t i) {
    return a.size() > i && !a[i].isNull() ? a[i].str() : std::string();
}

// A pick-list entry "[code] name"; null when either part is null.
Value entryText(const Value& code, const Value& name) {
    if (code.isNull() || name.isNull()) return Value::null(host::VType::String);
    return Value("[" + code.str() + "] " + name.str());
}

}  // namespace

st_link::st_link(std::string name, std::string text) : host::StaticText(std::move(name), std::move(text)) {
    Underline = true;
    TextColor = 16711680;  // blue
}

st_w_query_template::st_w_query_template(std::string className) : framework::w_sheet(std::move(className)) {
    Type = host::WindowType::Sheet;
    st_date.Enabled = false;
    st_to.Enabled = false;
    st_cls.Enabled = false;
    st_brand.Enabled = false;
    st_branch.Enabled = false;
    st_to.FontWeight = 700;
    ddlb_branch.Sorted = true;
    // The match mode's two buttons form one group; "contains" is checked.
    gb_way.add(rb_like_contains);
    gb_way.add(rb_like_begins);
    rb_like_contains.SetChecked(true);
    cb_retrieve.Default = true;
    // dw_2 stays hidden. Its use here is as the second grid handed to the layout dialog in
    // cb_exec_clicked, so it gets a placeholder definition.
    dw_2.Visible = false;
    dw_2.SetDataObject("pub_dw_dummy");
    // The grid's own constructor handling does not run for dw_1: it gets
    // nothing beyond its definition's settings.
    dw_1.on("constructor", [](const host::Values&) { return Value(0L); });
    wireTemplate();
    // Sheet events a query window declares without action.
    declare("ue_display");
    declare("ue_browse");
    declare("ue_price");
    declare("ue_imexport");
}

void st_w_query_template::wireTemplate() {
    // The link pointer is captured by value, so each handler keeps its own link after the loop has
    // ended. It points to a member of this window, as this does.
    for (st_link* link : {&st_preday, &st_nextday, &st_week, &st_month}) {
        link->on("ue_mdn", [this, link](const host::Values&) { return Value(st_link_ue_mdn(*link)); });
        link->on("ue_mup", [this, link](const host::Values&) { return Value(st_link_ue_mup(*link)); });
        link->on("clicked", [this, link](const host::Values&) { return Value(st_link_clicked(*link)); });
    }
    pb_cls.on("clicked", [this](const host::Values&) { return Value(pb_cls_clicked()); });
    pb_sup.on("clicked", [this](const host::Values&) { return Value(pb_sup_clicked()); });
    // The names mislead: cb_exec opens the column layout dialog, and cb_print exports the grid to
    // a file.
    cb_exec.onClicked([this] { return cb_exec_clicked(); });
    cb_print.onClicked([this] { return cb_print_clicked(); });
    cb_preview.onClicked([this] { return cb_preview_clicked(); });
    cb_exit.onClicked([this] { return cb_exit_clicked(); });
    // The row is the third argument, after the two pointer positions, and the object's text the
    // fourth.
    dw_1.on("doubleclicked", [this](const host::Values& a) {
        return Value(dw_1_doubleclicked(argLong(a, 0), argLong(a, 1), argLong(a, 2), argText(a, 3)));
    });
    dw_1.on("ue_mousemove", [this](const host::Values& a) {
        return Value(dw_1_ue_mousemove(static_cast<unsigned long>(argLong(a, 0)), argLong(a, 1), argLong(a, 2)));
    });
    dw_1.on("retrieveend", [this](const host::Values& a) { return Value(dw_1_retrieveend(argLong(a, 0))); });
}

// --- window events -------------------------------------------------------------------

long st_w_query_template::resize(long sizeType, long newWidth, long newHeight) {
    framework::w_sheet::resize(sizeType, newWidth, newHeight);
    // The grid keeps its place; the band below it is the status bar's.
    dw_1.Width = static_cast<int>(newWidth - 70);
    // The 620 units cover the area above the grid and the band below it: a newHeight of 1944 makes
    // the grid 1324 high.
    dw_1.Height = static_cast<int>(newHeight - 620);
    // The status bar lays itself out along the bottom edge at the window's width.
    uo_statusbar.X = 0;
    uo_statusbar.Width = static_cast<int>(newWidth);
    // Measured from the bar's own Height, so that its lower edge meets the window's: with 1944 and
    // a bar of 76 it starts at 1868.
    uo_statusbar.Y = static_cast<int>(newHeight - uo_statusbar.Height);
    return host::defaultResult();
}

// --- date range and day shortcuts ----------------------------------------------------------

int st_w_query_template::wf_set_date(const std::string& as_flag) {
    // The flag is taken in any letter case. An unknown flag returns before the date controls are
    // touched, and the answer is 1 either way.
    const std::string flag = host::text::lowerAscii(as_flag);
    host::Date from, to;
    if (flag == "priorday" || flag == "nextday") {
        // Both ends move from their own dates: the period keeps its length.
        const long long step = flag == "priorday" ? -1 : 1;
        from = movedBy(uo_1.of_getdatetime().date, step);
        to = movedBy(uo_2.of_getdatetime().date, step);
    } else if (flag == "aweek" || flag == "amonth") {
        // These two count back from today and ignore the dates now shown, unlike the day steps
        // above.
        to = host::clockNow().date;
        from = movedBy(to, flag == "aweek" ? -7 : -30);
    } else {
        return 1;
    }
    // The period runs from 15:00:00 to 14:59:59, so neighbouring periods neither overlap nor leave
    // a gap in whole seconds. "aweek" on the 15th gives the 8th 15:00:00 to the 15th 14:59:59,
    // exactly seven days. Times entered by hand are replaced.
    uo_1.of_setdatetime(host::DateTime{from, host::Time{15, 0, 0, 0}});
    uo_2.of_setdatetime(host::DateTime{to, host::Time{14, 59, 59, 0}});
    return 1;
}

// Any flag other than "bold" restores the normal weight; st_link_ue_mup passes "reset" for this.
int st_w_query_template::wf_set_statictxt(const std::string& as_flag, st_link& ast_object) {
    ast_object.SetFontWeight(host::text::lowerAscii(as_flag) == "bold" ? 700 : 400);
    return 1;
}

long st_w_query_template::st_link_ue_mdn(st_link& link) {
    wf_set_statictxt("bold", link);
    return host::defaultResult();
}

long st_w_query_template::st_link_ue_mup(st_link& link) {
    wf_set_statictxt("reset", link);
    return host::defaultResult();
}

// The link is recognised by its address, so the reference must be to one of the window's four
// members; a copy would match none and do nothing.
long st_w_query_template::st_link_clicked(st_link& link) {
    if (&link == &st_preday) wf_set_date("priorday");
    if (&link == &st_nextday) wf_set_date("nextday");
    if (&link == &st_week) wf_set_date("aweek");
    if (&link == &st_month) wf_set_date("amonth");
    return host::defaultResult();
}

// --- branch list and code choosers -----------------------------------------------------------

host::Value st_w_query_template::wf_get_branch() {
    // The first call fills the list and preselects an entry. Once it is filled, a call puts the
    // chosen code into is_branch.
    return wf_code_list(ddlb_branch, is_branch, data::readBranchList, "[%] 所有仓库", data::readBranchMaxima);
}

// Works in two ways, decided by the number of entries: more than one counts as filled, and the
// choice is read back into code. Otherwise the list is filled and an entry preselected. The result
// is the preselected entry's text after filling, null if there is none, and "" after reading back,
// so callers must take the choice from code.
host::Value st_w_query_template::wf_code_list(host::DropDownListBox& list, std::string& code, const ListRead& readList,
                                               const std::string& allEntry, const MaximaRead& readMaxima) {
    if (list.TotalItems() > 1) {
        // Read-back: the chosen entry's code.
        const std::string txt = host::text::trimBlankChars(list.Text());
        // Nothing chosen leaves code at its earlier value.
        if (txt.empty()) return Value("");
        // "[01] Main" gives "01"; a text without "]" empties code.
        code = entryCode(txt);
        return Value("");
    }
    if (!framework::hasSqlca()) return Value::null(host::VType::String);
    host::Transaction& tx = framework::sqlca();
    std::vector<data::CodeName> rows;
    readList(tx, rows);
    // A row whose code or name is null gives no entry.
    for (const data::CodeName& r : rows) {
        const Value entry = entryText(r.code, r.name);
        if (!entry.isNull()) list.AddItem(entry.str());
    }
    list.AddItem(allEntry);
    // A failed look-up keeps the last row fetched.
    Value no = Value::null(host::VType::String), name = Value::null(host::VType::String);
    // The last row is the fallback for the look-up below. With no rows both parts start as null,
    // and if they stay so, entryText gives null and nothing is selected.
    if (!rows.empty()) {
        no = rows.back().code;
        name = rows.back().name;
    }
    readMaxima(tx, code, no, name);
    const Value txt = entryText(no, name);
    // The entry is found by its full text, so it has to be built by entryText just as the list
    // entries were; another format would not match.
    if (!txt.isNull()) list.SelectItem(txt.str(), 1);
    return txt;
}

const st_w_query_template::CodeChoice* st_w_query_template::codeChoice(const std::string& kind) {
    // Each heading is addressed as the column's name plus "_t". A column added to a statement, or
    // renamed by an alias as supcust_kind is, needs its entry in the matching headings text.
    static constexpr const char* kClassHeadings = "item_clsno_t.text='编码' item_clsname_t.text='名称'";
    static constexpr const char* kPartnerHeadings =
        "supcust_no_t.text='编码' sup_name_t.text='名称' sup_addr_t.text='地址' zip_t.text='邮编' "
        "sup_tel_t.text='电话' sup_fax_t.text='传真'";
    // Every statement ends with a blank, as the chooser takes it.
    static const CodeChoice kChoices[] = {
        {"0", "SELECT item_clsno, item_clsname FROM bi_t_item_cls where item_flag = '0' ", "item_clsno", "item_clsno",
         kClassHeadings},
        {"i",
         "SELECT item_no, item_subno, item_name, item_size, item_clsno, price, base_price, sale_price FROM "
         "bi_t_item_info ",
         "item_no", "item_no",
         "item_no_t.text='商品编码' item_subno_t.text='自定义码' item_name_t.text='商品名称' "
         "item_size_t.text='规格' item_clsno_t.text='类别' price_t.text='进货价' base_price_t.text='批发价' "
         "sale_price_t.text='零售价'"},
        {"1", "SELECT item_clsno, item_clsname FROM bi_t_item_cls where item_flag = '1' ", "item_clsno", "item_clsno",
         kClassHeadings},
        {"2", "SELECT item_clsno, item_clsname FROM bi_t_item_cls where item_flag = '2' ", "item_clsno", "item_clsno",
         kClassHeadings},
        // Partners answer their name with their code, which a partner list shows.
        {"s",
         "SELECT supcust_no, sup_name, sup_addr, zip, sup_tel, sup_fax FROM bi_t_supcust_info where supcust_flag = "
         "'S' ",
         "supcust_no", "sup_name", kPartnerHeadings},
        {"c",
         "SELECT supcust_no, sup_name, sup_addr, zip, sup_tel, sup_fax FROM bi_t_supcust_info where supcust_flag = "
         "'C' ",
         "supcust_no", "sup_name", kPartnerHeadings},
        // Suppliers, then customers, each marked with what it is.
        {"sc",
         "SELECT supcust_no, sup_name, case when supcust_flag = 'S' then '供应商' else '客户' end as supcust_kind,"
         " sup_addr, zip, sup_tel, sup_fax FROM bi_t_supcust_info where supcust_flag in ('S', 'C') "
         "order by supcust_flag desc, supcust_no ",
         "supcust_no", "sup_name",
         "supcust_no_t.text='编码' sup_name_t.text='名称' supcust_kind_t.text='类型' sup_addr_t.text='地址' "
         "zip_t.text='邮编' sup_tel_t.text='电话' sup_fax_t.text='传真'"},
    };
    // The kind is compared exactly, letter case included. The pointer leads into a static table
    // and stays valid; nullptr tells openCodeChooser that the kind is unknown.
    for (const CodeChoice& c : kChoices)
        if (kind == c.kind) return &c;
    return nullptr;
}

bool st_w_query_template::openCodeChooser(const std::string& kind) {
    const CodeChoice* choice = codeChoice(kind);
    // Emptied before the kind is checked, so that a caller who reads it after an unknown kind does
    // not take an earlier dialog's answer for this one.
    host::Message().StringParm.clear();
    if (!choice) return false;
    framework::gfunc.pub_f_choose_code("通用选择", "grid", choice->select, choice->key, choice->ret, "Y", "",
                                       choice->headings);
    // True means that the chooser was opened, not that anything was chosen; the answer is in
    // StringParm.
    return true;
}

// An unknown kind and an empty answer both give "", which the button handlers take as no change.
std::string st_w_query_template::wf_select_code(const std::string& as_selectcode) {
    if (!openCodeChooser(as_selectcode)) return {};
    return joinChosenCodes(host::Message().StringParm);
}

std::string st_w_query_template::joinChosenCodes(const std::string& answer) {
    if (answer.empty()) return {};
    // The entries between the "|"; empty ones are left out.
    const int count = 1 + static_cast<int>(std::count(answer.begin(), answer.end(), '|'));
    // The entries count from 1. "A1||B2" has three, the middle one empty, and joins to ",A1,B2";
    // dropping the first comma leaves "A1,B2", the form boxCodes splits again.
    std::string joined;
    for (int i = 1; i <= count; ++i) {
        const std::string entry = framework::gfunc.pub_f_xsubs(answer, "|", i);
        if (!entry.empty()) joined += "," + entry;
    }
    if (joined.empty()) return {};
    return host::text::trimBlankChars(joined.substr(1));
}

// Despite its name, pb_cls chooses items and fills em_item. An empty answer keeps what the box
// holds, while a choice replaces it whole.
long st_w_query_template::pb_cls_clicked() {
    const std::string codes = wf_select_code("i");
    if (!codes.empty()) em_item.SetText(codes);
    return host::defaultResult();
}

// pb_sup chooses item classes, not suppliers: kind "0" lists the classes with item_flag '0', and
// the codes go into em_cls.
long st_w_query_template::pb_sup_clicked() {
    const std::string codes = wf_select_code("0");
    if (!codes.empty()) em_cls.SetText(codes);
    return host::defaultResult();
}

// --- stored column layouts and grid colours ------------------------------------------------------

int st_w_query_template::wf_dw_setup(const std::string& /*is_reporttitle*/, const std::string& is_sheetname,
                                     const std::string& is_tempname) {
    // Both texts are emptied first, so that every early return leaves the preview without a
    // leftover layout. The answer is 1 in all cases and does not tell whether a layout was
    // applied.
    is_master_modi_str.clear();
    is_detail_modi_str.clear();
    if (!framework::hasSqlca()) return 1;
    std::vector<data::LayoutRow> rows;
    // A failed read ends the rows early: what was read is applied.
    data::readLayoutRows(framework::sqlca(), is_sheetname, is_tempname, rows);
    std::string grid, preview;
    bool nullValue = false;
    for (const data::LayoutRow& r : rows) {
        // Only rows flagged "0" shape the grid; rows with another flag or a null flag are passed
        // over, even if their other values are null.
        if (r.masterdetail_flag.isNull() || r.masterdetail_flag.str() != "0") continue;
        // A null value in a statement makes the whole text null, as joining
        // a null text does: such a layout changes nothing.
        for (const Value* v : {&r.column_code, &r.head_code, &r.display_flag, &r.x, &r.width, &r.head_name})
            if (v->isNull()) nullValue = true;
        if (nullValue) break;
        const std::string c = r.column_code.str(), h = r.head_code.str(), d = r.display_flag.str(), x = r.x.str(),
                          w = r.width.str(), n = r.head_name.str();
        // For column item_no, heading item_no_t, flag 1 and x 10 this gives "item_no.Visible = 1
        // item_no_t.Visible = 1 item_no.X = 10 ". The closing blank separates it from the next
        // statement.
        const std::string first = c + ".Visible = " + d + " " + h + ".Visible = " + d + " " + c + ".X = " + x + " ";
        // The heading text as a quoted value of the grid's modification
        // text: a quote or a tilde in it would end the text early and drop
        // the rest of the layout.
        const std::string rest = h + ".X = " + x + " " + c + ".Width = " + w + " " + h + ".Width = " + w + " " + h +
                                 ".Text = " + host::ExprLiteral(n) + " ";
        // The grid's text also makes the headings resizeable; the preview's text leaves that out.
        grid += first + h + ".Resizeable = '1' " + rest;
        preview += first + rest;
    }
    if (nullValue) return 1;
    is_master_modi_str = preview;
    // All columns go to the grid in one call, made only after every row has been read, so a null
    // found late cannot leave half a layout behind.
    if (!grid.empty()) dw_1.Modify(grid);
    return 1;
}

void st_w_query_template::wf_apply_registered_layout(const std::string& layoutName) {
    if (!framework::hasSqlca()) return;
    Value n(0LL);
    data::countQueryLayouts(framework::sqlca(), layoutName, kTemplateName, n);
    // The count comes first because wf_dw_setup empties the stored layout texts even when it finds
    // no rows. With no registered layout, grid and texts stay as they are.
    if (!n.isNull() && n.lng() > 0) wf_dw_setup(layoutName, layoutName, kTemplateName);
}

int st_w_query_template::wf_modify_dw() {
    const long ll_hdbkcolor = 15780518, ll_dwbkcolor = 15793151;
    dw_1.Modify("DataWindow.Header.color = '" + std::to_string(ll_hdbkcolor) + "'");
    dw_1.Modify("DataWindow.color = '" + std::to_string(ll_dwbkcolor) + "'");
    dw_1.Modify("DataWindow.Summary.color = '" + std::to_string(host::fn::Rgb(Value(255), Value(255), Value(0)).lng()) +
                "'");
    return 1;
}

long st_w_query_template::cb_exec_clicked() {
    // One name serves for the dialog and for the reload below, so the layout is read back under
    // the name it was edited under.
    const std::string ls_title = layoutName();
    framework::pub_s_sheet_setup lstr_sheet;
    lstr_sheet.sheetname = ls_title;
    lstr_sheet.tempname = kTemplateName;
    lstr_sheet.dw_1 = &dw_1;
    lstr_sheet.dw_2 = &dw_2;
    lstr_sheet.is_type = "单据";
    host::Message().StringParm.clear();
    host::OpenWithParm("pub_w_sheet_setup", host::Parm::object(lstr_sheet));
    // Only the answer "1" reloads the layout; a dialog that leaves StringParm empty changes
    // nothing in the grid.
    if (host::Message().StringParm == "1") wf_dw_setup(ls_title, ls_title, kTemplateName);
    return host::defaultResult();
}

// --- the result grid ------------------------------------------------------------------------------

void st_w_query_template::wf_open_sheet() {
    // Works on the grid's current row and needs a sheet_no column in its definition. No current
    // row, or a null or empty number, ends without a message.
    const long row = dw_1.GetRow();
    if (row <= 0) return;
    const Value no = dw_1.GetItemString(row, "sheet_no");
    if (no.isNull() || no.str().empty()) return;
    // A kind without a row, a failed look-up or a class the host does not
    // know open nothing and say nothing; a kind without a window says so.
    framework::wf_open_sheet(no.str(), false);
}

// The row only shows whether a data row was hit. It is not passed on: wf_open_sheet takes the
// current row.
long st_w_query_template::dw_1_doubleclicked(long, long, long row, const std::string&) {
    if (row < 1) return host::defaultResult();
    wf_open_sheet();
    return host::defaultResult();
}

long st_w_query_template::dw_1_ue_mousemove(unsigned long, long, long) {
    const std::string at = dw_1.GetObjectAtPointer();
    if (at.empty()) return host::defaultResult();
    // The object under the pointer comes as name, tab and row: "sheet_no" with row 12 scrolls the
    // grid to row 12. Other columns do nothing, and a text without a tab counts as row 0.
    const std::size_t tab = at.find('\t');
    const std::string name = host::text::lowerAscii(at.substr(0, tab));
    const long row = tab == std::string::npos ? 0 : static_cast<long>(host::fn::Integer(Value(at.substr(tab + 1))).lng());
    if (name == "sheet_no") dw_1.ScrollToRow(row);
    return host::defaultResult();
}

long st_w_query_template::dw_1_retrieveend(long rowcount) {
    // Writes the second part of the bar, where splitStatusBar has put the bare label: 12345 rows
    // show as "记录数：12,345".
    uo_statusbar.of_settext(1, "记录数：" + host::fn::String(Value(static_cast<long long>(rowcount)), Value("#,##0")).str());
    return host::defaultResult();
}

// --- export, preview and exit ------------------------------------------------------------------------

long st_w_query_template::cb_print_clicked() {
    // The host asks for the file and its type; no heading row is written.
    // A cancelled choice says nothing; a file that could not be written
    // is told, with why.
    const int written = dw_1.SaveAs("", "", false);
    if (written < 0)
        host::MessageBox(framework::gvar.apptitle, "数据导出失败！\r\n" + dw_1.saveAsError(), host::Icon::StopSign,
                         host::Buttons::OK, 1);
    // Only 1 means that a file was written; a failure, already told above, and a cancelled choice
    // both end here.
    if (written != 1) return host::defaultResult();
    // Choosing a file can change the process's current directory, so it is set back to the
    // program's. The call gets a local copy, which keeps gvar.appdir itself out of its reach.
    std::string dir = framework::gvar.appdir;
    framework::gefunc.setcurrentdirectorya(dir);
    return host::defaultResult();
}

long st_w_query_template::cb_preview_clicked() {
    host::DataWindow* ldw_print = &dw_1;
    if (!ldw_print->hasDefinition()) {
        host::MessageBox(framework::gvar.appname, "无效的数据窗口");
        return host::defaultResult();
    }
    framework::pub_s_report str_report;
    str_report.rep_type = "浏览";
    str_report.rep_name = Title;
    // The report's dw_2 receives this window's dw_1, the result grid. It is a pointer to the live
    // grid, as pwin is to the window, not a copy of the rows.
    str_report.dw_2 = ldw_print;
    str_report.pwin = this;
    str_report.filter_str = "";
    // The layout as wf_dw_setup last stored it, empty when none was applied. Column changes made
    // in the grid by hand are not in it.
    str_report.is_master_modi_str = is_master_modi_str;
    str_report.is_detail_modi_str = is_detail_modi_str;
    // A sheet of the main frame (a plain window where no frame is open).
    const host::Parm parm = host::Parm::object(str_report);
    if (host::Window* mainFrame = host::FindOpenWindow("sys_w_main_frame"))
        host::OpenSheetWithParm("pub_w_report_preview", parm, mainFrame);
    else
        host::OpenWithParm("pub_w_report_preview", parm);
    return host::defaultResult();
}

long st_w_query_template::cb_exit_clicked() {
    host::Close(this);
    return host::defaultResult();
}

// --- helpers -----------------------------------------------------------------------------------------

void st_w_query_template::paintQueryWindow(const std::string& title, int classMaskLength, int itemMaskLength) {
    Title = title;
    Tag = title;
    X = 110;
    Y = 212;
    Width = 3630;
    Height = 1944;
    // The mask has one x per character allowed: a length of 3 gives "xxx". Lengths must not be
    // negative, since the cast would turn them into a huge size.
    em_cls.Mask = std::string(static_cast<std::size_t>(classMaskLength), 'x');
    em_item.Mask = std::string(static_cast<std::size_t>(itemMaskLength), 'x');
    // A starting place only: resize replaces X, Y and Width, but keeps the Height set here and
    // derives Y from it.
    uo_statusbar.X = 82;
    uo_statusbar.Y = 1760;
    uo_statusbar.Width = 850;
    uo_statusbar.Height = 76;
}

void st_w_query_template::splitStatusBar(const std::string& description) {
    // Uses the window's Width, so paintQueryWindow has to run first: its 3630 gives parts of 620
    // and 3010.
    uo_statusbar.of_setparts({620, static_cast<long>(Width) - 620});
    uo_statusbar.of_settext(0, description);
    uo_statusbar.of_settext(1, "记录数：");
}

void st_w_query_template::frameConditions(std::initializer_list<host::Control*> before,
                                          std::initializer_list<host::Control*> after) {
    // Controls join the frame in the order before, shared, after. The pointers are dereferenced
    // unchecked, so none may be null.
    for (host::Control* c : before) gb_findfilter.add(*c);
    for (host::Control* c : std::initializer_list<host::Control*>{
             &st_date, &uo_1, &st_to, &uo_2, &st_preday, &st_nextday, &st_week, &st_month, &st_cls, &em_cls, &pb_sup,
             &st_brand, &em_item, &pb_cls, &st_branch, &ddlb_branch})
        gb_findfilter.add(*c);
    for (host::Control* c : after) gb_findfilter.add(*c);
}

std::string st_w_query_template::entryCode(const std::string& entry) {
    const std::size_t close = entry.find(']');
    // Takes the text from the second character up to the first "]": "[A] 验收入库单" gives "A". With
    // "]" in first place, close - 1 would wrap around and take the whole rest, hence the check.
    // The first character is skipped whatever it is.
    if (close == std::string::npos || close < 1) return {};
    return entry.substr(1, close - 1);
}

std::string st_w_query_template::shownCode(const host::DropDownListBox& list) { return shownCode(list.Text()); }

std::string st_w_query_template::shownCode(const std::string& text) {
    // Trimming comes first because entryCode counts from the start of the text: " [A]" would
    // otherwise give "[A".
    return entryCode(host::text::trimBlankChars(text));
}

}  // namespace queries
