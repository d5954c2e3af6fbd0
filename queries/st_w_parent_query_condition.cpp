#include "queries/st_w_parent_query_condition.h"

#include <algorithm>
#include <vector>

#include "data/document_query_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/message.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"
#include "queries/query_template.h"

namespace queries {

using framework::gfunc;
using framework::gvar;

namespace {

std::string trimmedText(const std::string& s) { return gfunc.pub_f_str2str(host::text::trimBlankChars(s)); }

// The code of a list's entry as the dialog reads it back.
std::string pickListCode(const std::string& entry) { return st_w_query_template::entryCode(trimmedText(entry)); }

// "[code]\tname" and the suffix for each row (a row with a null code or
// name adds nothing, as appending a null text does).
void addEntries(host::DropDownListBox& list, const std::vector<data::CodeName>& rows, const char* suffix) {
    for (const data::CodeName& r : rows)
        if (!r.code.isNull() && !r.name.isNull()) list.AddItem("[" + r.code.str() + "]\t" + r.name.str() + suffix);
}

}  // namespace

std::string quotedLiteral(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

AdvancedCondition buildAdvancedCondition(const ConditionFields& f) {
    const std::string& T = f.masterTable;
    AdvancedCondition c;
    // Each fragment in two forms: the answer's text with the value quoted,
    // the query's condition with the value bound.
    auto compare = [&](const std::string& column, const char* op, const std::string& value) {
        c.text += " AND (" + T + "." + column + (std::string(op) == "=" ? " =" : " like ") + quotedLiteral(value) + ")";
        c.conditions.push_back({T + "." + column + " " + op + " ?", {host::Value(value)}});
    };
    // The number: the flow number of the POS flow, the sheet number otherwise.
    std::string ls_sheet = trimmedText(f.sheetNo);
    if (!ls_sheet.empty()) compare(f.kind == "pos" ? "flow_no" : "sheet_no", "like", ls_sheet);
    // Approved or entered sheets, never both; the POS flow has no approval.
    if (f.kind != "pos") compare("approve_flag", "=", f.approved ? "1" : "0");
    // The partner: the supplier of in/out sheets, the customer of sales sheets.
    std::string ls_sup = pickListCode(f.partner);
    if (!ls_sup.empty()) {
        if (f.kind == "in") compare("supcust_no", "like", ls_sup);
        else if (f.kind == "out") compare("cust_no", "like", ls_sup);
    }
    // The operator or cashier, in every kind.
    std::string ls_oper = pickListCode(f.oper);
    if (!ls_oper.empty()) compare("oper_id", "like", ls_oper);
    // The memo: other1 of in/out and sales sheets, meno of stock-take sheets.
    std::string ls_memo = trimmedText(f.memo);
    if (!ls_memo.empty()) {
        if (f.kind == "in" || f.kind == "out") compare("other1", "like", ls_memo);
        else if (f.kind == "pd") compare("meno", "like", ls_memo);
    }
    return c;
}

st_w_parent_query_condition::st_w_parent_query_condition()
    : w_answer_dialog("st_w_parent_query_condition"),
      em_sheet("em_sheet", std::string(110, 'x')),
      st_sheetno("st_sheetno", "单据编号："),
      st_oper("st_oper", "操 作 员："),
      pb_sup("pb_sup", "", "bitmap\\select.bmp"),
      st_sup("st_sup", "供应商客户："),
      gb_findfilter("gb_findfilter", "查询条件设置"),
      cb_exit("cb_exit"),
      cb_ok("cb_ok"),
      st_cust("st_cust", "备    注："),
      em_memo("em_memo", std::string(68, 'x')),
      cbx_approve("cbx_approve", "是否审核"),
      ddlb_oper("ddlb_oper"),
      ddlb_sup("ddlb_sup") {
    Title = "查询条件设置";
    Tag = "查询条件设置";
    X = 837, Y = 716, Width = 1989, Height = 928;
    cb_exit.SetText("取消(&C)");
    cb_exit.Cancel = true;
    cb_ok.Tag = "确认当前的修改并返回";
    cb_exit.Tag = "退出当前窗口";
    struct Place {
        host::Control* c;
        int x, y, w, h;
    };
    const Place places[] = {
        {&em_sheet, 411, 156, 823, 80},   {&st_sheetno, 73, 168, 334, 60}, {&st_oper, 73, 384, 334, 60},
        {&pb_sup, 1733, 264, 101, 80},    {&st_sup, 73, 276, 334, 60},     {&gb_findfilter, 37, 36, 1879, 604},
        {&cb_exit, 1627, 684, 274, 96},   {&cb_ok, 1317, 684, 274, 96},    {&st_cust, 73, 492, 334, 60},
        {&em_memo, 411, 480, 1303, 80},   {&cbx_approve, 1399, 160, 302, 76}, {&ddlb_oper, 411, 372, 823, 1180},
        {&ddlb_sup, 411, 264, 1303, 1180},
    };
    for (const Place& p : places) {
        p.c->X = p.x, p.c->Y = p.y, p.c->Width = p.w, p.c->Height = p.h;
        add(*p.c);
    }
    for (host::Control* c : {static_cast<host::Control*>(&st_sheetno), static_cast<host::Control*>(&em_sheet),
                             static_cast<host::Control*>(&cbx_approve), static_cast<host::Control*>(&st_sup),
                             static_cast<host::Control*>(&ddlb_sup), static_cast<host::Control*>(&pb_sup),
                             static_cast<host::Control*>(&st_oper), static_cast<host::Control*>(&ddlb_oper),
                             static_cast<host::Control*>(&st_cust), static_cast<host::Control*>(&em_memo)})
        gb_findfilter.add(*c);
    // The labels are disabled texts; the lists keep the order of adding.
    for (host::StaticText* s : {&st_sheetno, &st_oper, &st_sup, &st_cust}) s->Enabled = false;
    cbx_approve.Checked = true;
    ddlb_oper.Sorted = false;
    ddlb_sup.Sorted = false;

    cb_exit.onClicked([this] { return cb_exit_clicked(); });
    cb_ok.onClicked([this] { return cb_ok_clicked(); });
    pb_sup.on("clicked", [this](const host::Values&) { return host::Value(pb_sup_clicked()); });
}

// Opening: the kind and its master table from the parameter, one of the
// document query's four kinds (any other is refused and answers no
// condition); stock-take sheets and the POS flow have no partner to
// choose; the lists get their "all" entries, then the operators.
long st_w_parent_query_condition::open() {
    w_response::open();
    std::string ls_parm = host::Message().StringParm;
    is_yw_type = gfunc.pub_f_xsubs(ls_parm, "^", 1);
    is_dw1_table = gfunc.pub_f_xsubs(ls_parm, "^", 2);
    if (!queryKindOfCode(is_yw_type, is_dw1_table)) {
        host::MessageBox(gvar.apptitle, "查询类型[" + ls_parm + "]不正确，不能设置高级条件！", host::Icon::StopSign,
                         host::Buttons::OK, 1);
        cb_exit_clicked();
        return host::defaultResult();
    }
    if (is_yw_type == "pd" || is_yw_type == "pos") {
        ddlb_sup.SetEnabled(false);
        pb_sup.SetEnabled(false);
    }
    ddlb_sup.SelectItem(ddlb_sup.AddItem("[%]\t无选择"));
    ddlb_oper.AddItem("[%]\t所有操作员");
    wf_get_operinfo();
    return host::defaultResult();
}

// Cancel: no condition, whatever the fields hold.
long st_w_parent_query_condition::cb_exit_clicked() {
    host::Message().PowerObjectParm = AdvancedCondition{};
    answer("");
    return host::defaultResult();
}

// OK: the condition of the fields as they stand, as text and bound.
long st_w_parent_query_condition::cb_ok_clicked() {
    ConditionFields f;
    f.kind = is_yw_type;
    f.masterTable = is_dw1_table;
    f.sheetNo = em_sheet.Text();
    f.approved = cbx_approve.Checked;
    f.partner = ddlb_sup.Text();
    f.oper = ddlb_oper.Text();
    f.memo = em_memo.Text();
    AdvancedCondition condition = buildAdvancedCondition(f);
    const std::string text = condition.text;
    host::Message().PowerObjectParm = std::move(condition);
    answer(text);
    return host::defaultResult();
}

long st_w_parent_query_condition::pb_sup_clicked() {
    std::string ls_rtn = wf_cls_select(wf_partner_kind());
    (void)ls_rtn;
    return host::defaultResult();
}

std::string st_w_parent_query_condition::wf_partner_kind() const {
    if (is_yw_type == "in") return "sc";
    if (is_yw_type == "out") return "c";
    return {};
}

std::string st_w_parent_query_condition::wf_get_operinfo() {
    if (ddlb_oper.TotalItems() > 1) return {};
    host::Transaction& tx = framework::sqlca();
    // Front-desk cashiers first, then the back-office operators.
    std::vector<data::CodeName> rows;
    data::readCashiers(tx, rows);
    addEntries(ddlb_oper, rows, "\t--前台收银员");
    rows.clear();
    data::readOperatorsNotRoles(tx, rows);
    addEntries(ddlb_oper, rows, "\t--后台操作员");
    // The signed-in operator is chosen: the first entry of that code and name.
    host::Value ls_no = host::Value::null(host::VType::String), ls_name = host::Value::null(host::VType::String);
    data::readOperatorLike(tx, host::Value(gvar.operinfo.operid), ls_no, ls_name);
    if (ls_no.isNull() || ls_name.isNull()) return {};
    std::string ls_txt = "[" + ls_no.str() + "]\t" + ls_name.str();
    ddlb_oper.SelectItem(ls_txt, 1);
    return ls_txt;
}

std::string st_w_parent_query_condition::wf_cls_select(const std::string& as_cls_brand) {
    std::string ls_initsup = "init";
    const bool partners = as_cls_brand == "s" || as_cls_brand == "c" || as_cls_brand == "sc";
    if (!st_w_query_template::openCodeChooser(as_cls_brand)) return {};
    std::string ls_rtnno = host::Message().StringParm;
    if (ls_rtnno.empty()) return {};
    int li_clsnum = 1 + static_cast<int>(std::count(ls_rtnno.begin(), ls_rtnno.end(), '|'));
    std::vector<std::string> item_cls;
    for (int i = 1; i <= li_clsnum; ++i) {
        std::string ls_substr = gfunc.pub_f_xsubs(ls_rtnno, "|", i);
        item_cls.push_back(ls_substr);
        if (ls_substr.empty() || !partners) continue;
        // A partner: "[code]\tname", added once, the first of the choice selected.
        std::string ls_sub1 = gfunc.pub_f_xsubs(ls_substr, "^", 1);
        std::string ls_sub2 = gfunc.pub_f_xsubs(ls_substr, "^", 2);
        ls_substr = "[" + ls_sub1 + "]\t" + ls_sub2;
        if (ddlb_sup.FindItem(ls_substr, 1) <= 0) ddlb_sup.AddItem(ls_substr);
        if (ls_initsup == "init") {
            ls_initsup = "complete";
            ddlb_sup.SelectItem(ls_substr, 1);
        }
    }
    std::string joined;
    for (const std::string& e : item_cls)
        if (!e.empty()) joined += "," + e;
    if (!joined.empty()) joined.erase(0, 1);
    return host::text::trimBlankChars(joined);
}

}  // namespace queries
