/*
 * Carries a framework window from the rights check through opening and editing to closing.
 * w_master decides whether the operator may use the window and, on refusal, cuts its grids off the
 * database; the sheet input window adds a head grid dw_1 and a line grid dw_2. Their events reach
 * the window's methods through handlers registered at construction, and many of those methods just
 * answer the default result. create() leaves its outcome in flags such as ib_refused, which open()
 * and later steps consult. The approval state and the total are worked out from the grids, with
 * the database asked where the grid cannot settle the approval.
 */
#include "framework/windows.h"

#include <algorithm>

#include "data/master_reads.h"
#include "data/sheet_reads.h"
#include "data/system_reads.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/line_rules.h"
#include "framework/tables.h"
#include "framework/windows_internal.h"
#include "host/format.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework {

namespace windows_internal {

// Keeps empty fields, so positions stay meaningful: "a,,b" gives three parts, "a," gives "a" and
// "", and an empty string gives one empty part.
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

// With only an OK button the answer is 1 at once, possibly before the operator has seen the text,
// and def is not used. Callers may therefore branch on the result only when they pass other
// buttons.
int box(const std::string& text, host::Icon icon, host::Buttons buttons, int def) {
    // A message waits until the unit of work open on the sheet's
    // transaction has ended; a question is asked at once.
    if (buttons == host::Buttons::OK) {
        tellAfterUnit(sqlca(), text, icon);
        return 1;
    }
    return host::MessageBox(gvar.apptitle, text, icon, buttons, def);
}

std::string writeFailureText(long code, const std::string& text) {
    if (code == host::kRowChangedDbCode)
        return changedElsewhereText() + "\r\n（" + text + "）";
    return dbErrorText(code, text);
}

// Falls back to the column's own name whenever no usable label is found. A label "备    注：" comes
// out as "备注": the outer blanks go first so that the colon is really last, then the colon, then
// the inner blanks.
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
    // Byte by byte is enough for UTF-8, where no byte of a multi-byte character equals a blank. A
    // label in Latin letters loses its blanks too: "Item No" becomes "ItemNo".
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

// -1 tells a grid without a definition from one whose definition takes no arguments, which gives
// 0.
int argumentCount(const host::DataWindow& dw) {
    const host::GridDef* def = dw.definition();
    return def ? static_cast<int>(def->arguments.size()) : -1;
}

bool isNullOrBlank(const host::Value& v) { return v.isNull() || trimSpace(v.str()).empty(); }

}  // namespace windows_internal

using namespace windows_internal;

// ============================================================================
// w_master
// ============================================================================

w_master::w_master(std::string className) : host::Window(std::move(className)) {}

// False has two meanings that the caller tells apart by error: it is filled when the rights could
// not be read and left as it was when the operator simply has none.
bool operatorHasRight(host::Transaction& tx, const std::string& operId, const std::string& windowClass,
                      std::string& error) {
    host::Value n;
    int rc = data::countOperatorRights(tx, host::Value(trimSpace(operId)), host::Value(lowerAscii(trimSpace(windowClass))), n);
    if (rc < 0) {
        // The text is taken before the rollback so that it describes the failed read.
        error = dbErrorText(tx);
        tx.rollback();
        return false;
    }
    return n.lng() > 0;
}

// Starts from "not granted", so an empty operator id, no transaction or a failed read all refuse.
// The checked flag is set first, which keeps wf_oper_grant() from reading the rights a second time
// after a failure.
bool w_master::checkRights() {
    ib_rights_checked = true;
    ib_granted = false;
    is_rights_error.clear();
    if (trimSpace(gvar.operinfo.operid).empty() || !hasSqlca()) return false;
    ib_granted = operatorHasRight(sqlca(), gvar.operinfo.operid, ClassName(), is_rights_error);
    return ib_granted;
}

// May run more than once for a window, from create() and again through wf_oper_grant(). Cutting
// the grids off is repeated, while ib_refusal_told limits the message to the first run.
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
    // A window the host does not count as open is left alone here; a later call closes it once it
    // is open.
    if (host::IsOpenWindow(this)) host::Close(this);
}

// Answers 1 for granted and 0 for refused. An earlier refusal is final and goes back to refuse()
// without a new check, and on 0 the window may already have been closed, so the caller should just
// return.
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

// An unregistered class is answered with -1 before anything is opened. With the main frame open
// the window becomes a sheet inside it, otherwise it opens by itself with the same parameter.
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

// The check runs at creation, and its result stays in the window for open(), whose wf_oper_grant()
// reuses it rather than asking the database again.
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

// The answer travels in the host's message object either way: an open dialog returns it while
// closing, and for one that is not open it is stored directly, so a caller can read it without
// knowing which happened.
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
    // wf_modified() takes a disabled save button to mean nothing to save, so a freshly built sheet
    // raises no question on closing.
    uo_1.cb_save.SetEnabled(false);
    uo_1.cb_confirm.SetEnabled(false);
    r_1.SetVisible(false);
    uo_hpanel.SetVisible(false);
    dw_3.SetVisible(false);
    dw_4.SetVisible(false);

    // Turns a method without arguments into an event handler, so that TriggerEvent("ue_save") ends
    // in ue_save(). The handlers hold this and must not outlive the window.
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
    // A missing argument reads as 0 or an empty string, so an event raised with fewer values than
    // the handler expects still runs. Handlers that need a row have to test it, as
    // dw_1_itemchanged() does with row >= 1.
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
        // A result of 1 is noted in a window flag as well as returned, so that code outside the
        // event can tell a cancelled update from a database failure. dw_2 sets the same flag.
        if (r == 1) ib_updatestart_cancelled = true;
        return R(r);
    });
    dw_2.on("constructor", [=, this](const V&) { return R(dw_2_constructor()); });
    dw_2.on("itemchanged", [=, this](const V& a) { return R(dw_2_itemchanged(L(a, 0), S(a, 1), S(a, 2))); });
    dw_2.on("itemerror", [=, this](const V& a) { return R(dw_2_itemerror(L(a, 0), S(a, 1), S(a, 2))); });
    dw_2.on("buttonclicked", [=, this](const V& a) { return R(dw_2_buttonclicked(L(a, 0), L(a, 1), S(a, 2))); });
    dw_2.on("itemfocuschanged", [=, this](const V& a) { return R(dw_2_itemfocuschanged(L(a, 0), S(a, 1))); });
    dw_2.on("losefocus", [=, this](const V&) { return R(dw_2_losefocus()); });
    // Only the third and fourth arguments, the row and the object, are passed on.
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

// Can be called repeatedly, since a grid already bound to the transaction is skipped. The test of
// ib_refused matters: without it a later constructor event would reconnect the grids that refuse()
// cut off.
void pub_w_sheetno_input::bindGrids() {
    if (ib_refused || !hasSqlca()) return;
    for (uo_dw* dw : {&dw_1, &dw_2, &dw_3, &dw_4})
        if (dw->hasDefinition() && dw->transObject() != &sqlca()) dw->SetTransObject(&sqlca());
}

// --- window events -------------------------------------------------------------------

long pub_w_sheetno_input::create() {
    // Kept first because the message object is shared: closeWithAnswer(), for one, writes the same
    // field.
    is_open_parm = host::Message().StringParm;
    if (!checkRights()) {
        refuse();
        return host::defaultResult();
    }
    // Binding comes before the constructor events, so their scripts find the grids connected. A
    // refused window has returned by now and runs neither.
    bindGrids();
    dw_1.TriggerEvent("constructor");
    dw_2.TriggerEvent("constructor");
    return host::defaultResult();
}

long pub_w_sheetno_input::open() {
    // The opening of a sheet that keeps the framework's: the painted grids,
    // the open parameter's number and type.
    wf_open_init();
    // The date check, the right and the data are tested in this order, and the first failure ends
    // the opening. The date and data branches close the window here, while the rights branch only
    // returns because refuse() does the closing.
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

// Answering 1 keeps the window open and 0 lets it close. Yes (1) saves and then looks again for
// changes, No (2) falls through to 0 and drops the edits, Cancel (3) answers 1.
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

// Edits count only while saving is enabled, so whoever enables or disables cb_save also decides
// whether ue_new() and closequery() ask. Deleted rows and text still being typed count as well as
// changed rows.
bool pub_w_sheetno_input::wf_modified() {
    if (!uo_1.cb_save.Enabled) return false;
    for (uo_dw* dw : {&dw_1, &dw_2})
        if (dw->hasDefinition() && (dw->ModifiedCount() > 0 || dw->DeletedCount() > 0 || dw->editPending()))
            return true;
    return false;
}

// The head grid's own flag comes first and the database is asked only when the grid has no row or
// no such column. A failed read (-1) also gives false, so code about to write should use
// refuseApproved(), which tells the two apart.
bool pub_w_sheetno_input::wf_is_approved() {
    if (dw_1.hasDefinition() && dw_1.RowCount() > 0 && gridHas(dw_1, "approve_flag")) {
        // Where no row is current, GetRow() below 1 is raised to the first row, which exists
        // because RowCount() is above 0.
        long row = std::max(1L, dw_1.GetRow());
        return trimSpace(dw_1.GetItemString(row, "approve_flag").str()) == "1";
    }
    return approvalInDatabase() == 1;
}

// Answers 1 for approved, 0 for not approved and -1 when the flag could not be read. A sheet
// without a number, or whose head table is not a known one, gives 0 without a read.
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
    // Records that the operator has been told, so that a caller can stop without a second message.
    ib_check_told = true;
    return -1;
}

// True means stop. When the grid shows no approval the database is asked too, since another
// operator may have approved the sheet after it was loaded: grid "0" with database "1" is refused.
// An unreadable flag also stops the caller, with the message already given by
// approvalInDatabase().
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
    // Button 2 goes off in both states, while 3, 6 and 8 are on only for an unapproved sheet.
    uo_1.uf_cb_enabled(2, false);
    uo_1.uf_cb_enabled(3, !approved);
    uo_1.uf_cb_enabled(6, !approved);
    uo_1.uf_cb_enabled(8, !approved);
}

// Clears what the last sheet left behind: rows, read-only state, both stamps, number and load
// flags. It asks nothing, so unsaved edits must have been dealt with before, as ue_new() does.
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
        // Row 0 means append, and after the reset the new row is row 1, which is then made
        // current.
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
    // An edit still in the field is taken into the grid first, so that wf_modified() sees it and
    // it can be saved.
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
    // The number is added only when there is one: title "T" and number "A1" print as "T A1", and a
    // new sheet prints as "T".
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
    // The total is worked out again when the focus moves between items and when the grid loses it.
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

// --- totals ---------------------------------------------------------------------------------------------

int pub_w_sheetno_input::wf_set_amount() {
    // A computed total in the definition is preferred, and it is read from row 1. Otherwise the
    // lines are added up: sub_amount values 10.50, null and 4.50 give 15.00, as a null line is
    // skipped. A grid with neither column or without lines gives 0.
    if (!dw_2.hasDefinition()) return 0;
    host::Value total = host::Value(host::Decimal(0));
    if (gridHas(dw_2, "c_total_amount")) {
        if (dw_2.RowCount() > 0) total = dw_2.GetItemDecimal(1, "c_total_amount");
    } else if (gridHas(dw_2, "sub_amount")) {
        // Value arithmetic: a sum beyond the decimal range is null.
        for (long r = 1; r <= dw_2.RowCount() && !total.isNull(); ++r) {
            host::Value v = dw_2.GetItemDecimal(r, "sub_amount");
            // Null lines must be left out before adding, since a null total is what ends the loop
            // and marks a sum out of range.
            if (!v.isNull()) total = total + v;
        }
    }
    std::string currency = "RMB";
    // The head's currency needs a current row; without one, or with a blank coin_no, "RMB" stays.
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
    // The lines are searched only for a null total. One line with an amount, say 5.00, is enough
    // to show the out-of-range text, while lines that are all null show 0.00.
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

}  // namespace framework
