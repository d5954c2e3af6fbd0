#include "framework/windows.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/master_reads.h"
#include "data/sheet_reads.h"
#include "data/system_reads.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/line_rules.h"
#include "framework/tables.h"
#include "host/format.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework {

namespace {

using host::text::lowerAscii;
using host::text::upperAscii;
using host::text::trimSpace;
using host::text::trimSpaceRight;

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

// The largest import file read: a line file of items, not a data dump.
constexpr std::uintmax_t kMaxImportBytes = 16u << 20;

// One line of an import file as the closing message quotes it.
std::string shortLine(const std::string& line) {
    if (line.size() <= 60) return line;
    std::size_t cut = 60;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return line.substr(0, cut) + "……";
}

int box(const std::string& text, host::Icon icon = host::Icon::Exclamation,
        host::Buttons buttons = host::Buttons::OK, int def = 1) {
    return host::MessageBox(gvar.apptitle, text, icon, buttons, def);
}

// Reads an import file as UTF-8 text (GBK converted, a UTF-8 mark
// dropped). Only a regular file of a sane size that holds text is read;
// anything else is refused with a message.
bool readImportFile(const std::string& file, std::string& text) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        box("不能打开文件[" + file + "]！", host::Icon::StopSign);
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        box("[" + file + "]不是文件，不能导入！", host::Icon::StopSign);
        return false;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxImportBytes) {
        box("文件[" + file + "]太大，不能导入（最大" + std::to_string(kMaxImportBytes >> 20) + "MB）！",
            host::Icon::StopSign);
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        box("不能打开文件[" + file + "]！", host::Icon::StopSign);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    // Text files hold no NUL and no control characters but tab and line ends.
    const bool binary = std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\r' && u != '\n' && u != 0x1A;
    });
    if (binary) {
        box("文件[" + file + "]不是文本文件，不能导入！", host::Icon::StopSign);
        return false;
    }
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text = text.substr(3);
    else
        text = host::gbkToUtf8(text);
    return true;
}

std::string dbErrorText(long code, const std::string& text) {
    return "错误代码：" + std::to_string(code) + "\r\n错误信息：" + text;
}

// What the operator is told of a write that failed in the database. A row
// changed since the sheet was loaded means another workstation saved it:
// nothing was written, and the sheet must be opened again.
std::string writeFailureText(long code, const std::string& text) {
    if (code == host::kRowChangedDbCode)
        return "单据已在其他工作站修改，本次修改没有保存。请关闭单据后重新打开！\r\n（" + text + "）";
    return dbErrorText(code, text);
}

// The label a grid shows for a column: its <col>_t text without the
// trailing colon, or the column name.
std::string columnLabel(const host::DataWindow& dw, const std::string& column) {
    std::string t = dw.Describe(column + "_t.text");
    if (t == "!" || t == "?" || trimSpace(t).empty()) return column;
    t = trimSpace(t);
    for (const char* colon : {"：", ":"}) {
        std::string c = colon;
        if (t.size() >= c.size() && t.compare(t.size() - c.size(), c.size(), c) == 0) t.erase(t.size() - c.size());
    }
    // Labels are painted with padding blanks ("备    注").
    std::string out;
    for (char ch : t)
        if (ch != ' ') out += ch;
    return out.empty() ? column : out;
}

bool gridHas(const host::DataWindow& dw, const std::string& name) {
    const host::GridDef* def = dw.definition();
    if (!def) return false;
    std::string n = lowerAscii(name);
    return def->columnIndex(n) >= 0 || def->computeIndex(n) >= 0;
}

int argumentCount(const host::DataWindow& dw) {
    const host::GridDef* def = dw.definition();
    return def ? static_cast<int>(def->arguments.size()) : -1;
}

bool isNullOrBlank(const host::Value& v) { return v.isNull() || trimSpace(v.str()).empty(); }

}  // namespace

// ============================================================================
// w_master
// ============================================================================

w_master::w_master(std::string className) : host::Window(std::move(className)) {}

bool operatorHasRight(host::Transaction& tx, const std::string& operId, const std::string& windowClass,
                      std::string& error) {
    host::Value n;
    int rc = data::countOperatorRights(tx, host::Value(trimSpace(operId)), host::Value(lowerAscii(trimSpace(windowClass))), n);
    if (rc < 0) {
        error = tx.SQLErrText;
        tx.rollback();
        return false;
    }
    return n.lng() > 0;
}

bool w_master::checkRights() {
    ib_rights_checked = true;
    ib_granted = false;
    is_rights_error.clear();
    if (trimSpace(gvar.operinfo.operid).empty() || !hasSqlca()) return false;
    ib_granted = operatorHasRight(sqlca(), gvar.operinfo.operid, ClassName(), is_rights_error);
    return ib_granted;
}

void w_master::refuse() {
    ib_refused = true;
    // Cut every grid of the window off the database.
    for (host::Control* c : controls())
        if (auto* dw = dynamic_cast<host::DataWindow*>(c)) dw->SetTransObject(nullptr);
    if (!ib_refusal_told) {
        ib_refusal_told = true;
        std::string what = Title.empty() ? ClassName() : Title;
        std::string text = "您没有使用[" + what + "]的权限，请与系统管理员联系！";
        if (!is_rights_error.empty()) text = "不能读取[" + what + "]的使用权限！\r\n" + is_rights_error;
        host::MessageBox(gvar.apptitle, text, host::Icon::StopSign, host::Buttons::OK, 1);
    }
    if (host::IsOpenWindow(this)) host::Close(this);
}

int w_master::wf_oper_grant(host::Window* w, int kind) {
    (void)w;
    (void)kind;
    if (ib_refused) {
        refuse();
        return 0;
    }
    if (!ib_rights_checked) checkRights();
    if (ib_granted) return 1;
    refuse();
    return 0;
}

int openSheet(const std::string& className, const std::string& parm, host::Window** opened) {
    if (!host::WindowRegistry::has(className)) return -1;
    host::Window* frame = host::FindOpenWindow("sys_w_main_frame");
    if (frame) return host::OpenSheetWithParm(className, host::Parm(parm), frame, opened);
    return host::OpenWithParm(className, host::Parm(parm), opened);
}

// ============================================================================
// w_sheet, w_response
// ============================================================================

w_sheet::w_sheet(std::string className) : w_master(std::move(className)) {
    on("ue_print", [this](const host::Values&) { return host::Value(ue_print()); });
    declare("ue_insert");
}

long w_sheet::create() {
    if (!checkRights()) refuse();
    return host::defaultResult();
}

long w_sheet::open() {
    wf_oper_grant(this, 1);
    return host::defaultResult();
}

long w_sheet::resize(long sizeType, long newWidth, long newHeight) {
    return host::Window::resize(sizeType, newWidth, newHeight);
}

long w_sheet::ue_print() { return host::defaultResult(); }

w_response::w_response(std::string className) : w_master(std::move(className)) {
    Type = host::WindowType::Response;
    declare("ue_insert");
}

long w_response::open() { return host::defaultResult(); }

void closeWithAnswer(host::Window* dialog, const std::string& answer) {
    if (host::IsOpenWindow(dialog))
        host::CloseWithReturn(dialog, host::Parm(answer));
    else
        host::Message().StringParm = answer;
}

// ============================================================================
// pub_w_sheetno_input
// ============================================================================

pub_w_sheetno_input::pub_w_sheetno_input(std::string className)
    : w_master(std::move(className)),
      dw_1("dw_1"),
      dw_2("dw_2"),
      uo_1(*this, "uo_1"),
      r_1("r_1"),
      uo_hpanel("uo_hpanel"),
      dw_3("dw_3"),
      dw_4("dw_4"),
      st_amount("st_amount") {
    Type = host::WindowType::Sheet;
    add(uo_1);
    for (host::CommandButton* b : uo_1.buttons()) add(*b);
    add(r_1);
    add(dw_1);
    add(uo_hpanel);
    add(dw_2);
    add(dw_3);
    add(dw_4);
    add(st_amount);
    uo_1.cb_save.SetEnabled(false);
    uo_1.cb_confirm.SetEnabled(false);
    r_1.SetVisible(false);
    uo_hpanel.SetVisible(false);
    dw_3.SetVisible(false);
    dw_4.SetVisible(false);

    auto ev = [this](const char* name, long (pub_w_sheetno_input::*m)()) {
        on(name, [this, m](const host::Values&) { return host::Value((this->*m)()); });
    };
    ev("ue_new", &pub_w_sheetno_input::ue_new);
    ev("ue_save", &pub_w_sheetno_input::ue_save);
    ev("ue_approve", &pub_w_sheetno_input::ue_approve);
    ev("ue_sheet", &pub_w_sheetno_input::ue_sheet);
    ev("ue_delsheet", &pub_w_sheetno_input::ue_delsheet);
    ev("ue_edit", &pub_w_sheetno_input::ue_edit);
    ev("ue_print", &pub_w_sheetno_input::ue_print);
    ev("ue_import", &pub_w_sheetno_input::ue_import);
    ev("ue_detail", &pub_w_sheetno_input::ue_detail);
    ev("ue_formula", &pub_w_sheetno_input::ue_formula);
    ev("ue_other2", &pub_w_sheetno_input::ue_other2);
    ev("ue_other3", &pub_w_sheetno_input::ue_other3);
    ev("ue_update_detail", &pub_w_sheetno_input::ue_update_detail);
    wireGrids();
}

void pub_w_sheetno_input::wireGrids() {
    using V = host::Values;
    auto L = [](const V& a, std::size_t i) { return a.size() > i ? static_cast<long>(a[i].lng()) : 0L; };
    auto S = [](const V& a, std::size_t i) { return a.size() > i ? a[i].str() : std::string(); };
    auto R = [](long r) { return host::Value(r); };

    dw_1.on("constructor", [=, this](const V&) { return R(dw_1_constructor()); });
    dw_1.on("itemchanged", [=, this](const V& a) { return R(dw_1_itemchanged(L(a, 0), S(a, 1), S(a, 2))); });
    dw_1.on("itemerror", [=, this](const V& a) { return R(dw_1_itemerror(L(a, 0), S(a, 1), S(a, 2))); });
    dw_1.on("editchanged", [=, this](const V& a) { return R(dw_1_editchanged(L(a, 0), S(a, 1), S(a, 2))); });
    dw_1.on("buttonclicked", [=, this](const V& a) { return R(dw_1_buttonclicked(L(a, 0), L(a, 1), S(a, 2))); });
    dw_1.on("itemfocuschanged", [=, this](const V& a) { return R(dw_1_itemfocuschanged(L(a, 0), S(a, 1))); });
    dw_1.on("ue_dropdown", [=, this](const V&) { return R(dw_1_ue_dropdown()); });
    dw_1.on("updatestart", [=, this](const V&) {
        long r = dw_1_updatestart();
        if (r == 1) ib_updatestart_cancelled = true;
        return R(r);
    });
    dw_2.on("constructor", [=, this](const V&) { return R(dw_2_constructor()); });
    dw_2.on("itemchanged", [=, this](const V& a) { return R(dw_2_itemchanged(L(a, 0), S(a, 1), S(a, 2))); });
    dw_2.on("itemerror", [=, this](const V& a) { return R(dw_2_itemerror(L(a, 0), S(a, 1), S(a, 2))); });
    dw_2.on("buttonclicked", [=, this](const V& a) { return R(dw_2_buttonclicked(L(a, 0), L(a, 1), S(a, 2))); });
    dw_2.on("itemfocuschanged", [=, this](const V& a) { return R(dw_2_itemfocuschanged(L(a, 0), S(a, 1))); });
    dw_2.on("losefocus", [=, this](const V&) { return R(dw_2_losefocus()); });
    dw_2.on("doubleclicked", [=, this](const V& a) { return R(dw_2_doubleclicked(L(a, 2), S(a, 3))); });
    dw_2.on("ue_itemchanged",
            [=, this](const V& a) { return R(dw_2_ue_itemchanged(L(a, 0), S(a, 1), S(a, 2))); });
    dw_2.on("updatestart", [=, this](const V&) {
        long r = dw_2_updatestart();
        if (r == 1) ib_updatestart_cancelled = true;
        return R(r);
    });
}

std::string pub_w_sheetno_input::headTable() const { return dw_1.updateTable(); }
std::string pub_w_sheetno_input::lineTable() const { return dw_2.updateTable(); }

void pub_w_sheetno_input::bindGrids() {
    if (ib_refused || !hasSqlca()) return;
    for (uo_dw* dw : {&dw_1, &dw_2, &dw_3, &dw_4})
        if (dw->hasDefinition() && dw->transObject() != &sqlca()) dw->SetTransObject(&sqlca());
}

// --- window events -------------------------------------------------------------------

long pub_w_sheetno_input::create() {
    is_open_parm = host::Message().StringParm;
    if (!checkRights()) {
        refuse();
        return host::defaultResult();
    }
    bindGrids();
    dw_1.TriggerEvent("constructor");
    dw_2.TriggerEvent("constructor");
    return host::defaultResult();
}

long pub_w_sheetno_input::open() {
    // The opening of a sheet that keeps the framework's: the painted grids,
    // the open parameter's number and type.
    wf_open_init();
    if (!wf_checkdate()) {
        host::Close(this);
        return host::defaultResult();
    }
    if (wf_oper_grant(this, 1) == 0) return host::defaultResult();
    if (wf_data_init("") == 0) {
        host::Close(this);
        return host::defaultResult();
    }
    if (!is_sheetname.empty()) SetTitle(is_sheetname);
    wf_open_init();
    wf_set_amount();
    return host::defaultResult();
}

long pub_w_sheetno_input::closequery() {
    if (ib_refused) return 0;
    if (!wf_modified()) return 0;
    int answer = box("单据已修改，是否保存？", host::Icon::Question, host::Buttons::YesNoCancel, 1);
    if (answer == 3) return 1;
    if (answer == 1) {
        TriggerEvent("ue_save");
        if (wf_modified()) return 1;  // not saved: the sheet stays open
    }
    return 0;
}

long pub_w_sheetno_input::close() { return host::defaultResult(); }

bool pub_w_sheetno_input::wf_modified() {
    if (!uo_1.cb_save.Enabled) return false;
    for (uo_dw* dw : {&dw_1, &dw_2})
        if (dw->hasDefinition() && (dw->ModifiedCount() > 0 || dw->DeletedCount() > 0 || dw->editPending()))
            return true;
    return false;
}

bool pub_w_sheetno_input::wf_is_approved() {
    if (dw_1.hasDefinition() && dw_1.RowCount() > 0 && gridHas(dw_1, "approve_flag")) {
        long row = std::max(1L, dw_1.GetRow());
        return trimSpace(dw_1.GetItemString(row, "approve_flag").str()) == "1";
    }
    return approvalInDatabase() == 1;
}

int pub_w_sheetno_input::approvalInDatabase() {
    if (trimSpace(is_sheetno).empty() || !isSheetHeadTable(headTable())) return 0;
    const std::string state = gfunc.pub_f_if_sheetapproved(headTable(), is_sheetno);
    if (state == "1") return 1;
    if (state == "0") return 0;
    // Not knowing is not "not approved": whatever asked writes nothing,
    // and the failed read's transaction ends here.
    const long code = sqlca().SQLDBCode;
    const std::string text = sqlca().SQLErrText;
    sqlca().rollback();
    box("读取单据[" + trimSpace(is_sheetno) + "]的审核标志失败！\r\n" +
            dbErrorText(code, text),
        host::Icon::StopSign);
    ib_check_told = true;
    return -1;
}

bool pub_w_sheetno_input::refuseApproved(const std::string& text) {
    if (!wf_is_approved()) {
        const int state = approvalInDatabase();
        if (state < 0) return true;
        if (state == 0) return false;
    }
    box(text);
    ib_check_told = true;
    return true;
}

void pub_w_sheetno_input::wf_show_approved(bool approved) {
    const char* ro = approved ? "datawindow.readonly=yes" : "datawindow.readonly=no";
    if (dw_1.hasDefinition()) dw_1.Modify(ro);
    if (dw_2.hasDefinition()) dw_2.Modify(ro);
    dw_1.uf_mark(approved, "已审核", "2");
    uo_1.uf_cb_enabled(2, false);
    uo_1.uf_cb_enabled(3, !approved);
    uo_1.uf_cb_enabled(6, !approved);
    uo_1.uf_cb_enabled(8, !approved);
}

void pub_w_sheetno_input::newSheet() {
    for (uo_dw* dw : {&dw_1, &dw_2}) {
        dw->Reset();
        if (dw->hasDefinition()) dw->Modify("datawindow.readonly=no");
    }
    dw_1.uf_mark(false, "已审核", "2");
    dw_1.uf_paid_mark(false, "", "1");
    is_sheetno.clear();
    is_optype = "ADD";
    ib_lines_loaded = false;
    is_missing_items.clear();
    if (dw_1.hasDefinition()) {
        dw_1.InsertRow(0);
        dw_1.SetRow(1);
        dw_1.ScrollToRow(1);
    }
    if (dw_2.hasDefinition()) {
        dw_2.InsertRow(0);
        dw_2.SetRow(1);
    }
    uo_1.uf_cb_enabled(2, false);
    uo_1.uf_cb_enabled(3, false);
    uo_1.uf_cb_enabled(4, true);  // a sheet approved before may have turned it off
    uo_1.uf_cb_enabled(6, true);
    uo_1.uf_cb_enabled(8, true);
}

long pub_w_sheetno_input::ue_new() {
    if (ib_refused) return 0;
    dw_1.AcceptText();
    dw_2.AcceptText();
    if (wf_modified()) {
        if (box("当前单据已修改，是否先保存？", host::Icon::Question, host::Buttons::YesNo, 1) == 1)
            TriggerEvent("ue_save");
    }
    newSheet();
    wf_set_amount();
    return 1;
}

long pub_w_sheetno_input::ue_save() {
    // The saving itself is the sheet's: its ue_save calls wf_save with its
    // type code. The framework only takes the pending edits.
    dw_1.AcceptText();
    dw_2.AcceptText();
    return host::defaultResult();
}

long pub_w_sheetno_input::ue_approve() {
    dw_1.AcceptText();
    dw_2.AcceptText();
    return host::defaultResult();
}

long pub_w_sheetno_input::ue_sheet() {
    wf_select_sheet();
    return host::defaultResult();
}

long pub_w_sheetno_input::ue_delsheet() {
    dw_1.AcceptText();
    dw_2.AcceptText();
    return host::defaultResult();
}

long pub_w_sheetno_input::ue_edit() { return host::defaultResult(); }

long pub_w_sheetno_input::ue_print() {
    if (ib_refused) return 0;
    host::PrintJob job;
    job.title = is_sheetname.empty() ? Title : is_sheetname;
    if (!trimSpace(is_sheetno).empty()) job.title += " " + trimSpace(is_sheetno);
    if (dw_1.hasDefinition()) job.content += dw_1.exportText("text", true);
    if (dw_2.hasDefinition()) job.content += "\n" + dw_2.exportText("text", true);
    // The sheet as laid out, head then lines, shown in the preview first.
    for (const host::DataWindow* g : {&dw_1, &dw_2})
        if (g->hasDefinition()) job.grids.push_back(g);
    job.preview = true;
    return host::ui().print(job);
}

long pub_w_sheetno_input::ue_import() { return wf_import(); }
long pub_w_sheetno_input::ue_detail() { return host::defaultResult(); }
long pub_w_sheetno_input::ue_formula() { return host::defaultResult(); }
long pub_w_sheetno_input::ue_other2() { return host::defaultResult(); }
long pub_w_sheetno_input::ue_other3() { return host::defaultResult(); }
long pub_w_sheetno_input::ue_update_detail() { return host::defaultResult(); }

// --- grid events ------------------------------------------------------------------------

long pub_w_sheetno_input::dw_1_constructor() {
    // Prepares the head grid for its (possibly new) definition: bound to the
    // transaction, masks applied, and a current row where it has rows.
    bindGrids();
    dw_1.uf_getobjects();
    dw_1.uf_display_mask();
    if (dw_1.RowCount() > 0 && dw_1.GetRow() < 1) dw_1.SetRow(1);
    return host::defaultResult();
}
long pub_w_sheetno_input::dw_1_itemchanged(long row, const std::string&, const std::string&) {
    // Every edit of the head can be saved, and must be before approval.
    if (row >= 1 && !ib_refused) lines::toolbarUpdate(*this);
    return host::defaultResult();
}
long pub_w_sheetno_input::dw_1_itemerror(long, const std::string&, const std::string&) {
    return host::defaultResult();
}
long pub_w_sheetno_input::dw_1_editchanged(long, const std::string&, const std::string&) {
    return host::defaultResult();
}
long pub_w_sheetno_input::dw_1_buttonclicked(long, long, const std::string&) { return host::defaultResult(); }
long pub_w_sheetno_input::dw_1_itemfocuschanged(long, const std::string&) { return host::defaultResult(); }
long pub_w_sheetno_input::dw_1_updatestart() { return host::defaultResult(); }
long pub_w_sheetno_input::dw_1_ue_dropdown() { return host::defaultResult(); }
long pub_w_sheetno_input::dw_2_constructor() {
    bindGrids();
    dw_2.uf_display_mask();
    return host::defaultResult();
}
long pub_w_sheetno_input::dw_2_itemchanged(long, const std::string&, const std::string&) {
    return host::defaultResult();
}
long pub_w_sheetno_input::dw_2_itemerror(long, const std::string&, const std::string&) {
    return host::defaultResult();
}
long pub_w_sheetno_input::dw_2_buttonclicked(long, long, const std::string&) { return host::defaultResult(); }
long pub_w_sheetno_input::dw_2_itemfocuschanged(long, const std::string&) {
    wf_set_amount();
    return host::defaultResult();
}
long pub_w_sheetno_input::dw_2_losefocus() {
    wf_set_amount();
    return host::defaultResult();
}
long pub_w_sheetno_input::dw_2_doubleclicked(long, const std::string&) { return host::defaultResult(); }
long pub_w_sheetno_input::dw_2_updatestart() { return host::defaultResult(); }
long pub_w_sheetno_input::dw_2_ue_itemchanged(long, const std::string&, const std::string&) {
    return host::defaultResult();
}

// --- opening --------------------------------------------------------------------------------

bool pub_w_sheetno_input::wf_checkdate() {
    host::Date d = host::clockNow().date;
    if (!d.valid() || d.year < 2000 || d.year > 2099) {
        box("计算机的系统日期[" + host::FormatValue(host::Value(d), "yyyy-mm-dd") + "]不正确，请先调整日期！",
            host::Icon::StopSign);
        return false;
    }
    return true;
}

int pub_w_sheetno_input::wf_data_init(const std::string& codeColumns) {
    if (ib_refused) return 0;
    if (!ib_rights_checked && !checkRights()) {
        refuse();
        return 0;
    }
    if (!dw_1.hasDefinition()) {
        box("单据[" + ClassName() + "]的表头格式没有定义！", host::Icon::StopSign);
        return 0;
    }
    for (const std::string& c : split(codeColumns, '/')) {
        std::string col = lowerAscii(trimSpace(c));
        if (col.empty()) continue;
        if (!dw_1.hasColumn(col)) {
            box("单据表头没有编码列[" + col + "]！", host::Icon::StopSign);
            return 0;
        }
    }
    bindGrids();
    if (is_optype.empty()) is_optype = trimSpace(is_sheetno).empty() ? "ADD" : "MOD";
    if (upperAscii(is_optype) == "ADD") {
        if (dw_1.RowCount() == 0) dw_1.InsertRow(0);
        if (dw_1.GetRow() < 1) dw_1.SetRow(1);
        if (dw_2.hasDefinition() && dw_2.RowCount() == 0) dw_2.InsertRow(0);
        if (dw_2.hasDefinition() && dw_2.RowCount() > 0 && dw_2.GetRow() < 1) dw_2.SetRow(1);
        uo_1.uf_cb_enabled(3, false);
        return 1;
    }
    if (!ib_lines_loaded || dw_1.RowCount() == 0) {
        // A number whose loading has just failed (and been told) is not
        // tried again.
        if (!is_load_failed.empty() && is_load_failed == trimSpace(is_sheetno)) return 0;
        return wf_load_sheet(is_sheetno) == 1 ? 1 : 0;
    }
    return 1;
}

int pub_w_sheetno_input::wf_open_init() {
    std::string f1 = gfunc.pub_f_xsubs(is_open_parm, "/", 1);
    std::string f2 = gfunc.pub_f_xsubs(is_open_parm, "/", 2);
    is_parm3 = gfunc.pub_f_xsubs(is_open_parm, "/", 3);
    // A sheet that has set its type itself still takes the number of the
    // parameter.
    if (is_sheetno.empty()) {
        is_sheetno = trimSpace(f1);
        if (is_sheetno == "''") is_sheetno.clear();
    }
    if (is_sheettype.empty()) is_sheettype = f2;
    if (is_optype.empty()) is_optype = trimSpace(is_sheetno).empty() ? "ADD" : "MOD";
    if (ib_refused) return 0;
    if (!ib_granted) return 1;  // nothing is loaded before the rights check
    bindGrids();
    if (upperAscii(is_optype) == "MOD") {
        if (!ib_lines_loaded && dw_1.hasDefinition() && !trimSpace(is_sheetno).empty()) wf_load_sheet(is_sheetno);
        return 1;
    }
    // A new sheet keeps the head row its sheet has filled in and gets one
    // empty line to type into.
    if (dw_1.RowCount() > 0 && dw_2.hasDefinition() && dw_2.RowCount() == 0) {
        dw_2.InsertRow(0);
        dw_2.SetRow(1);
    }
    return 1;
}

int pub_w_sheetno_input::wf_load_sheet(const std::string& sheetNo) {
    if (ib_refused) return 0;
    std::string no = trimSpace(sheetNo);
    if (no.empty() || !dw_1.hasDefinition()) return 0;
    bindGrids();
    if (argumentCount(dw_1) != 1) return 0;
    long n = dw_1.Retrieve(host::Value(no));
    is_load_failed = n < 1 ? no : std::string();
    if (n < 1) {
        if (n < 0)
            box("读取单据[" + no + "]失败！\r\n" + dbErrorText(dw_1.il_dberror_code, dw_1.is_dberror_text),
                host::Icon::StopSign);
        else
            box("单据[" + no + "]不存在！", host::Icon::Exclamation);
        return 0;
    }
    dw_1.SetRow(1);
    dw_1.ScrollToRow(1);
    if (dw_2.hasDefinition() && argumentCount(dw_2) == 1) {
        dw_2.Retrieve(host::Value(no));
        if (dw_2.RowCount() > 0) dw_2.SetRow(1);
    }
    is_sheetno = no;
    is_optype = "MOD";
    ib_lines_loaded = true;
    // Lines whose item has left the item master are not among the lines
    // shown: the operator is told which, and the sheet is not saved or
    // approved from part of its lines.
    is_missing_items = missingItems();
    if (!is_missing_items.empty())
        box("单据[" + no + "]中的商品[" + is_missing_items + "]已不在商品档案中，这些商品行不能显示。\r\n"
            "恢复这些商品后重新打开单据，才能保存或审核。");
    bool approved = wf_is_approved();
    wf_show_approved(approved);
    if (!approved && dw_2.hasDefinition()) {
        // An empty line to type into; a new row without changes is never written.
        dw_2.InsertRow(0);
        if (dw_2.GetRow() < 1) dw_2.SetRow(1);
    }
    wf_set_amount();
    return 1;
}

std::string pub_w_sheetno_input::missingItems() {
    const std::string line = lineTable();
    if (!isSheetLineTable(line) || !gridHas(dw_2, "item_no") || trimSpace(is_sheetno).empty()) return {};
    host::Transaction& tx = sqlca();
    // Only when the grid shows fewer lines than are stored.
    host::Value stored(0LL);
    if (data::countSheetLines(tx, line, host::Value(trimSpace(is_sheetno)), stored) != 0) {
        tx.rollback();
        return {};
    }
    long shown = 0;
    for (long r = 1; r <= dw_2.RowCount(); ++r)
        if (dw_2.GetItemStatus(r, 0, host::Buffer::Primary) != host::ItemStatus::New) ++shown;
    shown += dw_2.FilteredCount();
    if (stored.lng() <= shown) return {};
    auto rs = data::queryMissingItems(tx, line, host::Value(trimSpace(is_sheetno)));
    std::string list;
    if (rs) {
        while (rs->next() == 1) list += (list.empty() ? "" : "、") + trimSpaceRight(rs->get(0).str());
    } else {
        tx.rollback();  // a line table without item codes: nothing to check
    }
    return list;
}

bool pub_w_sheetno_input::refuseMissingItems(const std::string& action) {
    if (is_missing_items.empty()) return false;
    box("单据[" + trimSpace(is_sheetno) + "]中的商品[" + is_missing_items + "]已不在商品档案中，不能" + action +
        "！\r\n恢复这些商品后重新打开单据。");
    ib_check_told = true;
    return true;
}

int pub_w_sheetno_input::wf_select_sheet() {
    if (ib_refused) return 0;
    std::string head = headTable();
    if (!isSheetHeadTable(head)) {
        box("本窗口没有可选择的单据！");
        return 0;
    }
    dw_1.AcceptText();
    dw_2.AcceptText();
    if (wf_modified() &&
        box("当前单据已修改，选择其他单据将放弃修改，是否继续？", host::Icon::Question, host::Buttons::YesNo, 2) != 1)
        return 0;
    std::string code = upperAscii(trimSpace(is_sheetcode.empty() ? is_sheettype : is_sheetcode));
    std::string filter;
    bool plain = !code.empty() && code.size() <= 4 &&
                 std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    if (plain) filter = "left(sheet_no, " + std::to_string(code.size()) + ") = '" + code + "'";
    // The columns of the list: those of the head table that the head grid
    // shows as well (names checked against its definition).
    std::string cols = "sheet_no";
    std::string labels = "sheet_no_t.text='单据号'";
    if (const host::GridDef* def = dw_1.definition()) {
        auto has = [&](const char* name) {
            for (const auto& c : def->columns) {
                std::string t = lowerAscii(c.tableName());
                if (lowerAscii(c.updateName()) == name && (t.empty() || t == head)) return true;
            }
            return false;
        };
        if (has("oper_date")) {
            cols += ", oper_date";
            labels += " oper_date_t.text='日期'";
        }
        if (has("approve_flag")) {
            cols += ", CASE approve_flag WHEN '1' THEN '已审核' ELSE '未审核' END AS approve_flag";
            labels += " approve_flag_t.text='审核'";
        }
    }
    std::string select = "select distinct " + cols + " from " + head + " order by sheet_no desc";
    std::string title = "选择" + (is_sheetname.empty() ? std::string("单据") : is_sheetname);
    gfunc.pub_f_choose_code(title, "grid", select, "sheet_no", "sheet_no", "N", filter, labels);
    std::string chosen = gfunc.pub_f_xsubs(gfunc.pub_f_xsubs(host::Message().StringParm, "|", 1), "^", 1);
    if (trimSpace(chosen).empty()) return 0;
    return wf_load_sheet(chosen);
}

// --- checks ---------------------------------------------------------------------------------

bool pub_w_sheetno_input::wf_update_check(host::DataWindow& dw, long row, const std::string& checks) {
    if (ib_refused) return false;
    std::string list = checks;
    std::replace(list.begin(), list.end(), ';', ',');
    for (const std::string& entry : split(list, ',')) {
        std::string e = trimSpace(entry);
        if (e.empty()) continue;
        std::size_t slash = e.rfind('/');
        std::string col = lowerAscii(trimSpace(e.substr(0, slash)));
        std::string kind = slash == std::string::npos ? "S" : upperAscii(trimSpace(e.substr(slash + 1)));
        if (!gridHas(dw, col)) continue;
        bool missing = false;
        if (kind == "N") {
            missing = dw.GetItemNumber(row, col).isNull();
        } else if (kind == "D") {
            host::Value v = dw.GetItemDateTime(row, col);
            missing = v.isNull() || !v.datetime().date.valid();
        } else {
            missing = isNullOrBlank(dw.GetItemString(row, col));
        }
        if (!missing) continue;
        std::string where = &dw == &dw_2 ? "第" + std::to_string(row) + "行的" : std::string();
        box(where + "[" + columnLabel(dw, col) + "]不能为空，请输入！");
        ib_check_told = true;
        dw.SetFocus();
        dw.ScrollToRow(row);
        dw.SetColumn(col);
        return false;
    }
    return true;
}

int pub_w_sheetno_input::wf_update() {
    if (ib_refused) return 0;
    if (refuseApproved("单据[" + trimSpace(is_sheetno) + "]已审核，不能修改！")) return 0;
    return 1;
}

bool pub_w_sheetno_input::wf_approve_ready() {
    if (ib_refused) return false;
    if (dw_1.AcceptText() < 0 || dw_2.AcceptText() < 0) return false;
    if (trimSpace(is_sheetno).empty() || upperAscii(is_optype) == "ADD") {
        box("单据尚未保存，请先保存单据！");
        return false;
    }
    if (!wf_approve_saves() && wf_modified()) {
        box("单据已修改，请先保存！");
        return false;
    }
    if (refuseApproved("单据[" + trimSpace(is_sheetno) + "]已审核！")) return false;
    if (refuseMissingItems("审核")) return false;
    return true;
}

bool pub_w_sheetno_input::readStock(const std::string& branch, const std::string& item, host::Decimal& have) {
    host::Value stock;
    int rc = data::readBranchStock(sqlca(), host::Value(item), host::Value(branch), stock);
    if (rc < 0) {
        box("读取库存失败！\r\n" + dbErrorText(sqlca().SQLDBCode, sqlca().SQLErrText), host::Icon::StopSign);
        return false;
    }
    have = rc == 0 && !stock.isNull() ? stock.dec() : host::Decimal(0);
    return true;
}

bool pub_w_sheetno_input::wf_approve_check(const std::string& branchColumn, const std::string& itemColumn,
                                           const std::string& qtyColumn) {
    if (ib_refused) return false;
    if (dw_1.AcceptText() < 0 || dw_2.AcceptText() < 0) return false;
    std::string item = lowerAscii(trimSpace(itemColumn)), qty = lowerAscii(trimSpace(qtyColumn)), branchCol = lowerAscii(trimSpace(branchColumn));
    if (!gridHas(dw_2, item) || !gridHas(dw_2, qty)) {
        box("单据明细没有列[" + (gridHas(dw_2, item) ? qty : item) + "]，不能审核！", host::Icon::StopSign);
        return false;
    }
    if (trimSpace(is_sheetno).empty()) {
        box("单据尚未保存，请先保存单据！");
        return false;
    }
    if (wf_modified()) {
        box("单据已修改，请先保存！");
        return false;
    }
    long headRow = std::max(1L, dw_1.GetRow());
    std::string headBranch = gridHas(dw_1, "branch_no") ? trimSpace(dw_1.GetItemString(headRow, "branch_no").str()) : "";
    long items = 0;
    // The quantities per branch and item: two lines of one item draw on
    // the same stock.
    struct Need {
        std::string branch, item;
        host::Decimal qty;
    };
    std::vector<Need> needs;
    for (long r = 1; r <= dw_2.RowCount(); ++r) {
        std::string code = trimSpace(dw_2.GetItemString(r, item).str());
        if (code.empty()) continue;
        ++items;
        host::Value q = dw_2.GetItemDecimal(r, qty);
        if (q.isNull()) {
            box("第" + std::to_string(r) + "行商品[" + code + "]的[" + columnLabel(dw_2, qty) + "]不能为空！");
            return false;
        }
        if (!gvar.stock_check) continue;
        std::string branch = gridHas(dw_2, branchCol) ? trimSpace(dw_2.GetItemString(r, branchCol).str()) : "";
        if (branch.empty()) branch = headBranch.empty() ? trimSpace(gvar.g_branch_no) : headBranch;
        auto it = std::find_if(needs.begin(), needs.end(),
                               [&](const Need& n) { return n.branch == branch && n.item == code; });
        if (it == needs.end())
            needs.push_back({branch, code, q.dec()});
        else
            it->qty = it->qty + q.dec();
    }
    std::string shortages;
    for (const Need& n : needs) {
        host::Decimal have;
        if (!readStock(n.branch, n.item, have)) return false;
        if (n.qty > have)
            shortages += "\r\n商品[" + n.item + "] 数量" + n.qty.toString() + "，库存" + have.toString();
    }
    if (items == 0) {
        box("单据没有商品明细，不能审核！");
        return false;
    }
    if (!shortages.empty()) {
        host::MessageBox("库存提示", "以下商品库存不足，不能审核：" + shortages, host::Icon::Exclamation,
                         host::Buttons::OK, 1);
        return false;
    }
    return true;
}

int pub_w_sheetno_input::wf_check_qnty(const std::string& branch, const std::string& item, const host::Value& qty) {
    if (ib_refused) return -1;
    if (qty.isNull() || trimSpace(item).empty()) return 1;
    host::Decimal have;
    if (!readStock(trimSpace(branch), trimSpace(item), have)) return -1;
    if (qty.dec() > have) {
        host::MessageBox("库存提示",
                         "商品[" + trimSpace(item) + "]在仓库[" + trimSpace(branch) + "]的库存不足！\r\n当前库存：" +
                             have.toString() + "，需要：" + qty.dec().toString(),
                         host::Icon::Exclamation, host::Buttons::OK, 1);
        return 0;
    }
    return 1;
}

// --- names of codes -----------------------------------------------------------------------------

namespace {

struct CodeColumn {
    const char* column;
    int (*read)(host::Transaction&, const host::Value&, host::Value&);  // reads the name of a code
    const char* display;  // head column that shows the name ("" none)
};

const CodeColumn kCodeColumns[] = {
    {"sup_no", data::readPartnerName, "t_supcust_t"},
    {"supcust_no", data::readPartnerName, "t_supcust_t"},
    {"customer_no", data::readPartnerName, ""},
    {"cust_no", data::readPartnerName, ""},
    {"cust_id", data::readPartnerName, ""},
    {"branch_no", data::readBranchName, "t_branch_t"},
    {"oper_id", data::readOperatorName, ""},
    {"order_man", data::readOperatorName, ""},
    {"sale_man", data::readOperatorName, ""},
    {"coin_no", data::readCurrencyName, "t_coin_t"},
};

}  // namespace

std::string pub_w_sheetno_input::wf_textset(const std::string& column, const std::string& code) {
    std::string col = lowerAscii(trimSpace(column));
    const CodeColumn* cc = nullptr;
    for (const auto& c : kCodeColumns)
        if (col == c.column) cc = &c;
    if (!cc) return "2";
    if (ib_refused || !hasSqlca()) return "0";
    long row = dw_1.GetRow();
    bool show = *cc->display && gridHas(dw_1, cc->display) && row > 0;
    std::string value = trimSpace(code);
    if (value.empty()) {
        if (show) dw_1.SetItem(row, cc->display, host::Value(std::string()));
        return "1";
    }
    host::Value name;
    int rc = cc->read(sqlca(), host::Value(value), name);
    if (rc != 0) return "0";
    if (show) dw_1.SetItem(row, cc->display, host::Value(trimSpaceRight(name.str())));
    return "1";
}

int pub_w_sheetno_input::wf_set_supcust(const std::string& title, const std::string& kind,
                                        const std::string& keyColumn, host::DataWindow& dw,
                                        const std::string& column, long row) {
    if (ib_refused) return 0;
    std::string k = upperAscii(trimSpace(kind));
    if ((k != "S" && k != "C") || lowerAscii(trimSpace(keyColumn)) != "supcust_no") return 0;
    if (row < 1 || row > dw.RowCount() || !gridHas(dw, column)) return 0;
    std::string select = data::partnerChoiceQuery(k[0]);
    gfunc.pub_f_choose_code(title, "grid", select, "supcust_no", "sup_name", "N", "",
                            "supcust_no_t.text='编码' sup_name_t.text='名称'");
    std::string code = trimSpace(gfunc.pub_f_xsubs(gfunc.pub_f_xsubs(host::Message().StringParm, "|", 1), "^", 1));
    if (code.empty()) return 0;
    dw.SetItem(row, lowerAscii(trimSpace(column)), host::Value(code));
    return 1;
}

// --- item look-up ------------------------------------------------------------------------------------

namespace {

struct ItemRow {
    std::string itemNo, subNo, name, unit, size, subName, area, other1, other2, other3, displayFlag;
    host::Value price, basePrice, salePrice, vipPrice, num1, num2;
};

// Finds an item by its code, then by its own second code. 1 found, 0 not, -1 error.
int findItem(host::Transaction& tx, const std::string& column, const std::string& text, ItemRow& out) {
    bool order[2] = {false, true};  // by the item code, then by the second code
    if (column == "item_subno") std::swap(order[0], order[1]);
    for (bool bySubCode : order) {
        auto rs = data::queryItemsByCode(tx, host::Value(text), bySubCode);
        if (!rs) return -1;
        int n = 0;
        ItemRow r;
        while (rs->next() == 1) {
            if (++n > 1) break;
            auto s = [&](int i) { return trimSpaceRight(rs->get(i).str()); };
            r.itemNo = s(0);
            r.subNo = s(1);
            r.name = s(2);
            r.unit = s(3);
            r.size = s(4);
            r.price = rs->get(5);
            r.basePrice = rs->get(6);
            r.salePrice = rs->get(7);
            r.vipPrice = rs->get(8);
            r.subName = s(9);
            r.area = s(10);
            r.other1 = s(11);
            r.other2 = s(12);
            r.other3 = s(13);
            r.num1 = rs->get(14);
            r.num2 = rs->get(15);
            r.displayFlag = s(16);
        }
        if (n == 1) {
            out = r;
            return 1;
        }
    }
    return 0;
}

host::Value asDecimal(const host::Value& v) {
    return v.isNull() ? host::Value::null(host::VType::Decimal) : host::Value(v.dec());
}

// The look-up both forms of wf_item_info share: "2" for a column that is
// not an item column, "0" not found (or no database), "1" found into `r`.
std::string lookUpItem(bool refused, const std::string& column, const std::string& text, ItemRow& r) {
    std::string col = lowerAscii(trimSpace(column));
    if (col != "item_no" && col != "item_subno") return "2";
    if (refused || !hasSqlca()) return "0";
    std::string code = trimSpace(text);
    if (code.empty()) return "0";
    return findItem(sqlca(), col, code, r) == 1 ? "1" : "0";
}

// The outputs both forms have.
void copyItem(const ItemRow& r, std::string& itemNo, std::string& subNo, std::string& itemName,
              std::string& unit, std::string& size, std::string& subName, std::string& productArea,
              std::string& other1, std::string& other2, std::string& other3, host::Value& vipPrice,
              std::string& displayFlag) {
    itemNo = r.itemNo;
    subNo = r.subNo;
    itemName = r.name;
    unit = r.unit;
    size = r.size;
    subName = r.subName;
    productArea = r.area;
    other1 = r.other1;
    other2 = r.other2;
    other3 = r.other3;
    vipPrice = asDecimal(r.vipPrice);
    displayFlag = r.displayFlag;
}

}  // namespace

std::string pub_w_sheetno_input::wf_item_lookup(const std::string& column, const std::string& text,
                                                const std::string& customer, const std::string& branch,
                                                ItemInfo& item) {
    (void)branch;
    ItemRow r;
    std::string found = lookUpItem(ib_refused, column, text, r);
    if (found != "1") return found;
    copyItem(r, item.itemNo, item.subNo, item.name, item.unit, item.size, item.subName, item.productArea,
             item.other1, item.other2, item.other3, item.vipPrice, item.displayFlag);
    item.wholesalePrice = asDecimal(r.basePrice);
    item.basePrice = asDecimal(r.price);
    item.num1 = asDecimal(r.num1);
    item.num2 = asDecimal(r.num2);
    id_itemprice = item.wholesalePrice;
    // The customer's own price of the item; none gives 0 and 0.
    item.custNewPrice = host::Value(host::Decimal(0));
    item.custDiscount = host::Value(host::Decimal(0));
    if (!trimSpace(customer).empty()) {
        host::Value np, disc;
        if (data::readCustomerItemPrice(sqlca(), host::Value(trimSpace(customer)), host::Value(r.itemNo), np, disc) == 0) {
            item.custNewPrice = np.isNull() ? host::Value(host::Decimal(0)) : host::Value(np.dec());
            item.custDiscount = disc.isNull() ? host::Value(host::Decimal(0)) : host::Value(disc.dec());
        }
    }
    return "1";
}

std::string pub_w_sheetno_input::wf_item_info(const std::string& column, const std::string& text, std::string& itemNo,
                                              std::string& subNo, std::string& itemName, std::string& unit,
                                              std::string& size, host::Value& custNewPrice,
                                              host::Value& custDiscount, host::Value& wholesalePrice,
                                              host::Value& basePrice, std::string& subName, std::string& productArea,
                                              std::string& other1, std::string& other2, std::string& other3,
                                              const std::string& customer, const std::string& branch,
                                              host::Value& num1, host::Value& num2, host::Value& vipPrice,
                                              std::string& displayFlag) {
    ItemInfo item;
    std::string found = wf_item_lookup(column, text, customer, branch, item);
    if (found != "1") return found;
    itemNo = item.itemNo;
    subNo = item.subNo;
    itemName = item.name;
    unit = item.unit;
    size = item.size;
    custNewPrice = item.custNewPrice;
    custDiscount = item.custDiscount;
    wholesalePrice = item.wholesalePrice;
    basePrice = item.basePrice;
    subName = item.subName;
    productArea = item.productArea;
    other1 = item.other1;
    other2 = item.other2;
    other3 = item.other3;
    num1 = item.num1;
    num2 = item.num2;
    vipPrice = item.vipPrice;
    displayFlag = item.displayFlag;
    return "1";
}

std::string pub_w_sheetno_input::wf_item_info(const std::string& column, const std::string& text, std::string& itemNo,
                                              std::string& subNo, std::string& itemName, std::string& unit,
                                              std::string& size, host::Value& wholesalePrice,
                                              host::Value& purchasePrice, host::Value& salePrice,
                                              std::string& subName, std::string& productArea, std::string& other1,
                                              std::string& other2, std::string& other3, host::Value& vipPrice,
                                              std::string& displayFlag) {
    ItemRow r;
    std::string found = lookUpItem(ib_refused, column, text, r);
    if (found != "1") return found;
    copyItem(r, itemNo, subNo, itemName, unit, size, subName, productArea, other1, other2, other3, vipPrice,
             displayFlag);
    wholesalePrice = asDecimal(r.basePrice);
    purchasePrice = asDecimal(r.price);
    salePrice = asDecimal(r.salePrice);
    return "1";
}

// --- totals ---------------------------------------------------------------------------------------------

int pub_w_sheetno_input::wf_set_amount() {
    if (!dw_2.hasDefinition()) return 0;
    host::Value total = host::Value(host::Decimal(0));
    if (gridHas(dw_2, "c_total_amount")) {
        if (dw_2.RowCount() > 0) total = dw_2.GetItemDecimal(1, "c_total_amount");
    } else if (gridHas(dw_2, "sub_amount")) {
        // Value arithmetic: a sum beyond the decimal range is null.
        for (long r = 1; r <= dw_2.RowCount() && !total.isNull(); ++r) {
            host::Value v = dw_2.GetItemDecimal(r, "sub_amount");
            if (!v.isNull()) total = total + v;
        }
    }
    std::string currency = "RMB";
    if (gridHas(dw_1, "coin_no") && dw_1.GetRow() > 0) {
        std::string c = trimSpace(dw_1.GetItemString(dw_1.GetRow(), "coin_no").str());
        if (!c.empty()) currency = c;
    }
    return wf_sheet_amount(currency, total);
}

int pub_w_sheetno_input::wf_sheet_amount(const std::string& currency, const host::Value& amount) {
    // No total with lines that carry amounts: their sum is beyond range,
    // which the operator must see rather than an amount of 0.
    bool anyAmount = false;
    if (amount.isNull() && dw_2.hasDefinition())
        for (const char* col : {"sub_amount", "sub_amount_tmp"})
            if (gridHas(dw_2, col))
                for (long r = 1; r <= dw_2.RowCount() && !anyAmount; ++r)
                    anyAmount = !dw_2.GetItemDecimal(r, col).isNull();
    std::string shown = !amount.isNull() ? host::FormatValue(amount, gvar.moneymask)
                        : anyAmount      ? std::string("超出数值范围")
                                         : std::string("0.00");
    st_amount.SetText("合计金额(" + trimSpace(currency) + ")：" + shown);
    return 1;
}

// --- save -------------------------------------------------------------------------------------------------

int pub_w_sheetno_input::wf_save(const std::string& typeCode) {
    if (ib_refused || ib_in_save) return -1;
    if (!hasSqlca() || !dw_1.hasDefinition()) return -1;
    host::Transaction& tx = sqlca();
    if (dw_1.AcceptText() < 0) return -1;
    if (dw_2.hasDefinition() && dw_2.AcceptText() < 0) return -1;
    if (dw_1.RowCount() < 1) {
        box("没有可保存的单据！");
        return -1;
    }
    if (refuseApproved("单据[" + trimSpace(is_sheetno) + "]已审核，不能保存！")) return -1;
    if (refuseMissingItems("保存")) return -1;
    bindGrids();
    ib_in_save = true;
    ib_check_told = false;
    ib_updatestart_cancelled = false;

    const std::string oldSheetNo = is_sheetno;
    const std::string oldOptype = is_optype;
    const bool isNew = trimSpace(is_sheetno).empty();
    std::string number = trimSpace(is_sheetno);
    std::string error;

    // The grids as they are, put back when the save fails: the number,
    // the statuses, identities read back and rows the sheet's checks drop.
    const host::GridSnapshot headBefore = dw_1.snapshot();
    const host::GridSnapshot linesBefore = dw_2.hasDefinition() ? dw_2.snapshot() : host::GridSnapshot();
    bool ok = true;

    // The number, the head and the lines: one unit of work.
    db::UnitOfWork unit(tx);
    if (isNew) {
        number = drawSheetNumber(tx, typeCode, error);
        if (number.empty()) ok = false;
    }
    if (ok) {
        for (uo_dw* dw : {&dw_1, &dw_2}) {
            if (!dw->hasDefinition() || !gridHas(*dw, "sheet_no")) continue;
            for (long r = 1; r <= dw->RowCount(); ++r) {
                host::ItemStatus rs = dw->GetItemStatus(r, 0);
                // A new row nobody filled is never written; numbering it
                // would make it a line of its own.
                if (rs == host::ItemStatus::New && dw == &dw_2) continue;
                host::Value cur = dw->GetItemString(r, "sheet_no");
                if (!cur.isNull() && trimSpace(cur.str()) == number) continue;
                dw->SetItem(r, "sheet_no", host::Value(number));
            }
        }
        is_sheetno = number;
    }
    long failCode = 0;
    std::string failText;
    // Head first, then lines; a cancelled update start counts as a failure.
    for (uo_dw* dw : {&dw_1, &dw_2}) {
        if (!ok || !dw->hasDefinition()) continue;
        dw->il_dberror_code = 0;
        dw->is_dberror_text.clear();
        int rc = dw->Update(true, false);
        if (rc == 1 && !ib_updatestart_cancelled) continue;
        ok = false;
        if (!ib_updatestart_cancelled) {
            failCode = dw->il_dberror_code ? dw->il_dberror_code : tx.SQLDBCode;
            failText = !dw->is_dberror_text.empty() ? dw->is_dberror_text : tx.SQLErrText;
            if (failText.empty()) failText = "数据窗口更新失败";
        }
    }
    if (ok && !unit.commit()) {
        ok = false;
        failCode = unit.code();
        failText = unit.text();
    }

    if (ok) {
        dw_1.ResetUpdate();
        if (dw_2.hasDefinition()) dw_2.ResetUpdate();
        is_sheetno = number;
        is_optype = "MOD";
        ib_lines_loaded = true;
        uo_1.uf_cb_enabled(2, false);
        uo_1.uf_cb_enabled(3, true);
        ib_in_save = false;
        wf_set_amount();
        return 1;
    }

    // A write the sheet's checks cancelled keeps the lines they dropped on
    // purpose; a failed write (a check's read too) gives the lines back as
    // they were.
    const bool checksRefused = ib_updatestart_cancelled && unit.intact();
    unit.rollback();
    // Back to the rows and statuses before the save: the number given back.
    dw_1.restore(headBefore);
    if (!linesBefore.empty()) {
        if (checksRefused)
            dw_2.restoreRows(linesBefore);
        else
            dw_2.restore(linesBefore);
    }
    is_sheetno = oldSheetNo;
    is_optype = oldOptype;
    ib_in_save = false;
    if (!error.empty())
        box("单据保存失败！\r\n" + error, host::Icon::StopSign);
    else if (!failText.empty() || failCode != 0)
        box("单据保存失败！\r\n\n" + writeFailureText(failCode, failText), host::Icon::StopSign);
    else if (!ib_check_told)
        box("单据数据检查未通过，没有保存！");
    return -1;
}

// --- delete ---------------------------------------------------------------------------------------------------

int pub_w_sheetno_input::wf_delete_sheet(const std::string& lineTable, const std::string& headTable) {
    if (ib_refused || !hasSqlca()) return 0;
    std::string line = lowerAscii(trimSpace(lineTable)), head = lowerAscii(trimSpace(headTable));
    if (!isSheetTablePair(line, head)) {
        box("[" + headTable + "]不是可删除的单据表！", host::Icon::StopSign);
        return -1;
    }
    std::string no = trimSpace(is_sheetno);
    if (no.empty()) {
        box("单据尚未保存，不需要删除！");
        return 0;
    }
    if (wf_is_approved() || gfunc.pub_f_if_sheetapproved(head, no) == "1") {
        box("单据[" + no + "]已审核，不能删除！");
        return 0;
    }
    if (box("确定要删除单据[" + no + "]吗？", host::Icon::Question, host::Buttons::YesNo, 2) != 1) return 0;
    host::Transaction& tx = sqlca();
    db::UnitOfWork unit(tx);
    bool ok = true;
    if (line != head) ok = tx.execute("delete from " + line + " where sheet_no = ?", {no}) >= 0;
    long headRows = 0;
    if (ok) {
        // The condition keeps a sheet that another workstation approved meanwhile.
        ok = tx.execute("delete from " + head + " where sheet_no = ? and approve_flag = '0'", {no}) >= 0;
        headRows = tx.SQLNRows;
    }
    if (!ok) {
        long code = tx.SQLDBCode;
        std::string text = tx.SQLErrText;
        unit.rollback();
        box("单据删除失败！\r\n\n" + dbErrorText(code, text), host::Icon::StopSign);
        return -1;
    }
    if (headRows < 1) {
        unit.rollback();
        box("单据[" + no + "]不存在或已审核，没有删除！");
        return 0;
    }
    if (!unit.commit()) {
        box("单据删除失败！\r\n\n" + dbErrorText(unit.code(), unit.text()), host::Icon::StopSign);
        return -1;
    }
    // The window goes on with a new sheet.
    newSheet();
    TriggerEvent("ue_new");
    return 1;
}

// --- import -------------------------------------------------------------------------------------------------------

long pub_w_sheetno_input::wf_import(const std::string& fileName) {
    if (ib_refused) return -1;
    // Approved here or, meanwhile, at another workstation.
    if (refuseApproved("单据已审核，不能导入！")) return -1;
    std::string file = fileName;
    if (file.empty())
        file = host::ui().chooseFile(host::FileMode::Open, "选择导入文件",
                                     "文本文件 (*.txt;*.csv),*.txt;*.csv", "");
    if (file.empty()) return -1;
    std::string text;
    if (!readImportFile(file, text)) return -1;

    std::vector<std::string> lines = split(text, '\n');
    long taken = 0, lineNo = 0, total = 0;
    std::vector<std::string> bad, refusedText;
    gfunc.pub_f_process_init("正在导入商品...");
    for (const std::string& raw : lines) {
        ++lineNo;
        std::string l = trimSpace(raw);
        if (l.empty()) continue;
        ++total;
        char sep = l.find('\t') != std::string::npos ? '\t' : ',';
        std::vector<std::string> f = split(l, sep);
        std::string code = f.size() > 0 ? trimSpace(f[0]) : "";
        std::string qtyText = f.size() > 1 ? trimSpace(f[1]) : "";
        auto qty = host::Decimal::parse(qtyText);
        const std::string where = "第" + std::to_string(lineNo) + "行：" + shortLine(l);
        if (code.empty() || !qty || f.size() > 2) {
            if (lineNo == 1 && !code.empty() && !qty) {  // a heading line
                --total;
                continue;
            }
            bad.push_back(where);
            continue;
        }
        // A typed quantity below zero is refused; so is an imported one.
        if (*qty < host::Decimal(0)) {
            refusedText.push_back(where + "（数量不能小于0）");
            continue;
        }
        il_import_row = lineNo;
        is_import_itemno = code;
        il_check_qty = host::Value(*qty);
        TriggerEvent("ue_update_detail");
        if (il_import_row == -1)
            refusedText.push_back(where);
        else
            ++taken;
        gfunc.pub_f_process("正在导入第" + std::to_string(lineNo) + "行", static_cast<double>(lineNo) / lines.size());
    }
    gfunc.pub_f_process_stop();
    il_import_row = 0;
    wf_set_amount();
    // The closing message names every line that was not taken.
    const long notTaken = static_cast<long>(refusedText.size() + bad.size());
    std::string msg = "导入完成：共" + std::to_string(total) + "行，导入" + std::to_string(taken) + "行";
    if (!refusedText.empty()) msg += "，未接受" + std::to_string(refusedText.size()) + "行";
    if (!refusedText.empty()) {
        msg += "。\r\n以下" + std::to_string(refusedText.size()) + "行未接受（商品不存在或单据不接受）：";
        for (const std::string& r : refusedText) msg += "\r\n" + r;
    }
    if (!bad.empty()) {
        msg += "。\r\n以下" + std::to_string(bad.size()) + "行无法读取（每行应为：商品编码、数量，以制表符或逗号分隔）：";
        for (const std::string& b : bad) msg += "\r\n" + b;
    }
    box(msg, notTaken ? host::Icon::Exclamation : host::Icon::Information);
    return taken;
}

}  // namespace framework
