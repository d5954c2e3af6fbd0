/*
 * Shows the rows of a caller's select text and hands the chosen ones back as one string.
 * pub_f_choose_code() checks the text, packs the parameter and opens the window. open() then
 * builds the grid from the select, sets headings and retrieves, applyFilter() narrows the rows,
 * and choose() or cancel() ends the dialog. The answer travels through Message.StringParm alone:
 * the service empties it before opening and reads it afterwards. answered_ has to be true before
 * the window closes, or close() empties the answer.
 */
#include "framework/chooser.h"

#include "framework/func.h"
#include "framework/global.h"
#include "framework/register.h"
#include "framework/sheet_helpers.h"
#include "host/expr.h"
#include "host/griddef.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework {

namespace {

using host::text::lowerAscii;
using host::text::trimSpace;

// Headings of the columns that the lists of the sheets select.
const struct {
    // open() puts each heading between single quotes in a Modify text, so a heading must not
    // contain a single quote itself.
    const char* column;
    const char* heading;
} kDefaultHeadings[] = {
    {"sheet_no", "单据号"},       {"oper_date", "日期"},        {"total_amount", "金额"},
    {"oper_id", "操作员"},        {"valid_date", "有效日期"},   {"approve_flag", "审核"},
    {"sup_no", "往来单位"},       {"supcust_no", "编码"},       {"sup_name", "名称"},
    {"branch_no", "门店"},        {"branch_name", "门店名称"},  {"cust_no", "客户"},
    {"customer_no", "客户"},      {"item_no", "商品编码"},      {"item_name", "商品名称"},
    {"sheet_amount", "金额"},     {"paid_amount", "已付金额"},  {"voucher_no", "单据号"},
    {"coin_no", "币种"},          {"memo", "备注"},             {"oper_name", "操作员"},
};

// The column headings of the list: "col_t.text='..'" entries as they
// stand, and the short form "col='..'" (a column and its heading) taken
// as "col_t.text='..'".
std::string headingTexts(const std::string& labels) {
    // For example, sheet_no='No' memo_t.text="x" becomes sheet_no_t.text='No' memo_t.text="x": a
    // name without a dot gets the suffix, one with a dot stays as it is.
    std::string out;
    std::size_t i = 0;
    while (i < labels.size()) {
        while (i < labels.size() && labels[i] == ' ') ++i;
        // A rest without an equals sign ends the loop and is dropped; the entries before it are
        // kept.
        const std::size_t eq = labels.find('=', i);
        if (i >= labels.size() || eq == std::string::npos) break;
        std::string name = trimSpace(labels.substr(i, eq - i));
        std::size_t j = eq + 1;
        while (j < labels.size() && labels[j] == ' ') ++j;
        std::size_t end = j;
        // A quoted value runs to the next quote mark of the same kind, blanks included, or to the
        // end of the text when none follows. An unquoted one stops at the first blank: of memo=a b
        // only a is taken, and the b left over has no equals sign.
        if (j < labels.size() && (labels[j] == '\'' || labels[j] == '"')) {
            const std::size_t close = labels.find(labels[j], j + 1);
            end = close == std::string::npos ? labels.size() : close + 1;
        } else {
            end = labels.find(' ', j);
            if (end == std::string::npos) end = labels.size();
        }
        if (name.find('.') == std::string::npos) name += "_t.text";
        out += (out.empty() ? "" : " ") + name + "=" + labels.substr(j, end - j);
        // The end lies behind the equals sign just read, so each pass moves forward and the loop
        // comes to an end, even for an empty value.
        i = end;
    }
    return out;
}

}  // namespace

pub_w_choose_code::pub_w_choose_code()
    : w_response("pub_w_choose_code"),
      sle_filter("sle_filter"),
      dw_list("dw_list"),
      cb_ok("cb_ok", "确定(&O)"),
      cb_cancel("cb_cancel", "取消(&C)"),
      cb_all("cb_all", "全选(&A)") {
    add(sle_filter);
    add(dw_list);
    add(cb_ok);
    add(cb_all);
    add(cb_cancel);
    // Enter in the search box searches; it never presses OK, which would
    // close the dialog and answer on a search.
    cb_ok.Default = false;
    cb_cancel.Cancel = true;
    cb_ok.on("clicked", [this](const host::Values&) { return host::Value(choose()); });
    cb_cancel.on("clicked", [this](const host::Values&) {
        cancel();
        return host::Value(0);
    });
    cb_all.on("clicked", [this](const host::Values&) {
        // Row 0 stands for all rows in SelectRow. With a single choice the click does nothing, and
        // open() hides the button.
        if (parm_.multiple) dw_list.SelectRow(0, true);
        return host::Value(0);
    });
    sle_filter.on("modified", [this](const host::Values&) {
        applyFilter(sle_filter.Text());
        return host::Value(0);
    });
    dw_list.on("clicked", [this](const host::Values& a) {
        // The row is the third value of the event. It counts as 0 when missing, and a number
        // outside the list is ignored.
        long row = a.size() > 2 ? static_cast<long>(a[2].lng()) : 0;
        if (row < 1 || row > dw_list.RowCount()) return host::Value(0);
        if (parm_.multiple) {
            // With several choices a click turns the row's selection on or off; with one choice
            // the old selection is cleared first. Either way the row becomes the current one,
            // which choose() uses when it has no selected rows.
            dw_list.SelectRow(row, !dw_list.IsSelected(row));
        } else {
            dw_list.SelectRow(0, false);
            dw_list.SelectRow(row, true);
        }
        dw_list.SetRow(row);
        return host::Value(0);
    });
    dw_list.on("doubleclicked", [this](const host::Values& a) {
        long row = a.size() > 2 ? static_cast<long>(a[2].lng()) : 0;
        if (row < 1 || row > dw_list.RowCount()) return host::Value(0);
        // With several choices allowed the selection stays as the clicks left it, and choose()
        // takes the selected rows, or this one when there are none.
        if (!parm_.multiple) {
            dw_list.SelectRow(0, false);
            dw_list.SelectRow(row, true);
        }
        dw_list.SetRow(row);
        return host::Value(choose());
    });
}

// The order matters: the grid has to be created before its columns can be checked or given
// headings, and the default headings go in before the caller's, which replace them. Each failure
// ends in cancel(), so the service answers 0 for it.
long pub_w_choose_code::open() {
    w_response::open();
    auto* p = host::Message().object<pub_s_choose_code>();
    if (!p) {
        cancel();
        return 0;
    }
    parm_ = *p;
    SetTitle(parm_.title);
    std::string error;
    // An empty or unknown style falls back to "grid"; the case does not matter, so "Tabular" is
    // taken as "tabular".
    std::string style = parm_.style.empty() ? "grid" : lowerAscii(parm_.style);
    if (style != "grid" && style != "tabular" && style != "freeform") style = "grid";
    // Without sqlca the syntax stays empty and Create is not called; the message then has no error
    // text to add.
    std::string syntax = hasSqlca() ? host::SyntaxFromSQL(sqlca(), parm_.select, style, error) : std::string();
    if (syntax.empty() || dw_list.Create(syntax, error) != 1) {
        host::MessageBox(gvar.apptitle, "选择列表无法建立！\r\n" + error, host::Icon::StopSign, host::Buttons::OK, 1);
        cancel();
        return 0;
    }
    // Both names are brought to one form because choose() compares them: "Item_No" and " item_no"
    // have to count as the same column, or each entry would carry its key twice.
    parm_.keyColumn = lowerAscii(trimSpace(parm_.keyColumn));
    parm_.returnColumn = lowerAscii(trimSpace(parm_.returnColumn));
    if (parm_.returnColumn.empty()) parm_.returnColumn = parm_.keyColumn;
    if (!dw_list.hasColumn(parm_.keyColumn) || !dw_list.hasColumn(parm_.returnColumn)) {
        host::MessageBox(gvar.apptitle, "选择列表没有列[" + parm_.keyColumn + "]！", host::Icon::StopSign,
                         host::Buttons::OK, 1);
        cancel();
        return 0;
    }
    dw_list.Modify("datawindow.readonly=yes");
    // Columns the caller names no heading for are headed in Chinese by what
    // they hold, not by their names; the caller's headings come after.
    for (const auto& h : kDefaultHeadings)
        if (dw_list.hasColumn(h.column))
            dw_list.Modify(std::string(h.column) + "_t.text='" + h.heading + "'");
    if (!trimSpace(parm_.labels).empty()) dw_list.Modify(headingTexts(parm_.labels));
    dw_list.SetTransObject(&sqlca());
    if (dw_list.Retrieve() < 0) {
        host::MessageBox(gvar.apptitle, "选择列表读取失败！\r\n" + dbErrorText(dw_list.il_dberror_code, dw_list.is_dberror_text), host::Icon::StopSign,
                         host::Buttons::OK, 1);
        cancel();
        return 0;
    }
    // The empty search text leaves just the caller's filter to apply. This retrieves the rows a
    // second time, now under that filter.
    if (!trimSpace(parm_.filter).empty()) applyFilter("");
    if (dw_list.RowCount() > 0) dw_list.SetRow(1);
    cb_all.SetVisible(parm_.multiple);
    return 0;
}

long pub_w_choose_code::close() {
    if (!answered_) host::Message().StringParm.clear();
    return host::defaultResult();
}

// With the caller's filter total_amount > 0 and the text "AB", a row has to meet that filter and
// contain "ab" in at least one column. The parentheses keep the "or" chain inside the "and", and
// string() lets numbers and dates be searched as text.
void pub_w_choose_code::applyFilter(const std::string& text) {
    std::string expr = trimSpace(parm_.filter);
    std::string t = lowerAscii(trimSpace(text));
    if (!t.empty()) {
        std::string any;
        const host::GridDef* def = dw_list.definition();
        if (def)
            for (const auto& c : def->columns) {
                if (!any.empty()) any += " or ";
                any += "pos(lower(string(" + c.name + ")), " + host::ExprLiteral(t) + ") > 0";
            }
        if (!any.empty()) expr = expr.empty() ? "(" + any + ")" : "(" + expr + ") and (" + any + ")";
    }
    // Fetched again under the filter, so that the rows keep the order of
    // the select text.
    dw_list.SetFilter(expr);
    if (dw_list.transObject()) dw_list.Retrieve();
    dw_list.Filter();
    // Each search drops the selection, so in a multiple choice all rows have to be picked under
    // one filter.
    dw_list.SelectRow(0, false);
    if (dw_list.RowCount() > 0) dw_list.SetRow(1);
}

// Takes the selected rows when several are allowed, else the current row, else the only row of the
// list. As open() makes row 1 current, OK without any click answers the first row.
int pub_w_choose_code::choose() {
    std::vector<long> rows;
    if (parm_.multiple)
        for (long r = 1; r <= dw_list.RowCount(); ++r)
            if (dw_list.IsSelected(r)) rows.push_back(r);
    if (rows.empty()) {
        long r = dw_list.GetRow();
        if (r < 1 && dw_list.RowCount() == 1) r = 1;
        if (r >= 1 && r <= dw_list.RowCount()) rows.push_back(r);
    }
    if (rows.empty()) {
        host::MessageBox(gvar.apptitle, "请先选择一项！", host::Icon::Exclamation, host::Buttons::OK, 1);
        return 0;
    }
    std::string answer;
    for (long r : rows) {
        // Keys A1 and A2 with return values x and y give "A1^x|A2^y"; when both columns are the
        // same the answer is "A1|A2".
        std::string entry = host::text::trimPadding(dw_list.GetItemString(r, parm_.keyColumn).str());
        if (parm_.returnColumn != parm_.keyColumn)
            entry += "^" + host::text::trimPadding(dw_list.GetItemString(r, parm_.returnColumn).str());
        if (!answer.empty()) answer += "|";
        answer += entry;
    }
    answered_ = true;
    host::CloseWithReturn(this, host::Parm(answer));
    return 1;
}

void pub_w_choose_code::cancel() {
    answered_ = true;
    closeWithAnswer(this, "");
}

// --- the service -------------------------------------------------------------------

int pub_u_func::pub_f_choose_code(const std::string& title, const std::string& style, const std::string& selectText,
                                  const std::string& keyColumn, const std::string& returnColumn,
                                  const std::string& multiple, const std::string& filter,
                                  const std::string& labels) {
    // Emptied before the check, so that a refused select text does not leave an earlier dialog's
    // answer for the caller to read.
    host::Message().StringParm.clear();
    std::string sql = trimSpace(selectText);
    // The text has to begin with "select" in any case, and a semicolon anywhere refuses it, even
    // one inside a quoted literal.
    if (lowerAscii(sql.substr(0, 6)) != "select" || sql.find(';') != std::string::npos) {
        host::MessageBox(gvar.apptitle, "选择语句不正确！", host::Icon::StopSign, host::Buttons::OK, 1);
        return -1;
    }
    pub_s_choose_code p;
    p.title = title;
    p.style = style;
    p.select = sql;
    p.keyColumn = keyColumn;
    p.returnColumn = returnColumn;
    // Only "Y" or "y" allows several choices; "1" or "yes" gives a single one.
    p.multiple = trimSpace(multiple) == "Y" || trimSpace(multiple) == "y";
    p.filter = filter;
    p.labels = labels;
    if (!host::WindowRegistry::has("pub_w_choose_code")) registerWindows();
    host::OpenWithParm("pub_w_choose_code", host::Parm::object(p));
    // An empty text means 0, whether the operator cancelled, open() failed or the one chosen row
    // has an empty key.
    return host::Message().StringParm.empty() ? 0 : 1;
}

}  // namespace framework
