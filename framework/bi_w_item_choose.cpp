/*
 * Copies items picked from a supplier's list into the line grid of the sheet that opened the
 * dialog. open() copies the opener's parameter and retrieves the list. The filter box and the
 * tick-all button then work on the fetched rows, without another retrieve. wf_ok() has
 * wf_item_choose() do the transfer and closes unless that answers -1. The opener reads its answer
 * from Message.StringParm, and answered_ tells close() that wf_ok() or wf_cancel() has settled it.
 * The opener's grid is held by pointer, so it has to outlive the dialog.
 */
#include "framework/bi_w_item_choose.h"

#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/datawindow.h"
#include "host/expr.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework {

using host::Value;
using host::text::lowerAscii;
using host::text::trimSpace;

namespace {

// Column numbers start at 1, so 0 or less means the grid has no such column.
bool hasColumn(const host::DataGrid& dw, const std::string& column) { return dw.columnNumber(column) > 0; }

}  // namespace

bi_w_item_choose::bi_w_item_choose()
    : w_response("bi_w_item_choose"),
      st_filter("st_filter", "编码/名称:"),
      sle_filter("sle_filter"),
      dw_list("dw_list"),
      cb_all("cb_all", "全选(&A)"),
      cb_ok("cb_ok", "确定(&O)"),
      cb_cancel("cb_cancel", "取消(&C)") {
    Title = "选择商品信息";
    add(st_filter);
    add(sle_filter);
    add(dw_list);
    add(cb_all);
    add(cb_ok);
    add(cb_cancel);
    cb_ok.Default = true;
    cb_cancel.Cancel = true;
    sle_filter.on("modified", [this](const host::Values&) {
        wf_filter(sle_filter.Text());
        return Value(0);
    });
    cb_all.on("clicked", [this](const host::Values&) {
        wf_tick_all();
        return Value(0);
    });
    cb_ok.on("clicked", [this](const host::Values&) {
        wf_ok();
        return Value(0);
    });
    cb_cancel.on("clicked", [this](const host::Values&) {
        wf_cancel();
        return Value(0);
    });
}

// Every failure is told first and then leaves through wf_cancel(), so the opener reads the same ""
// as after a cancel. The parameter is copied into parm_ because Message is shared and later calls
// may refill it.
long bi_w_item_choose::open() {
    w_response::open();
    auto* p = host::Message().object<pub_s_dwobject>();
    if (!p || !p->dw_control) {
        warn("商品选择没有收到要填写的单据明细！");
        wf_cancel();
        return host::defaultResult();
    }
    parm_ = *p;
    if (dw_list.SetDataObject("bi_dw_item_choose") != 1 || !hasSqlca()) {
        warn("商品选择列表无法建立！");
        wf_cancel();
        return host::defaultResult();
    }
    dw_list.uf_display_mask();
    dw_list.SetTransObject(sqlca());
    // The values go to Retrieve in the order supplier, branch. Only the branch has a fallback, the
    // operator's own in gvar; an empty supplier is passed on as it is.
    std::string branch = trimSpace(parm_.objectname);
    if (branch.empty()) branch = gvar.g_branch_no;
    const long rows = dw_list.Retrieve(Value(trimSpace(parm_.border)), Value(branch));
    if (rows < 0) {
        warn("商品资料读取失败！\r\n" + dbErrorText(dw_list.il_dberror_code, dw_list.is_dberror_text));
        wf_cancel();
        return host::defaultResult();
    }
    dw_list.Sort();
    if (dw_list.RowCount() > 0) dw_list.SetRow(1);
    return host::defaultResult();
}

long bi_w_item_choose::close() {
    // Closed any other way than by OK or Cancel: the caller gets no lines.
    if (!answered_) host::Message().StringParm.clear();
    return host::defaultResult();
}

// For the text " AB " the expression tests each of three columns for "ab", joined by "or", so one
// hit is enough to show a row. Both sides are lowered, which makes the search ignore case. An
// empty text leaves an empty expression, which hides nothing.
void bi_w_item_choose::wf_filter(const std::string& filterText) {
    if (!dw_list.hasDefinition()) return;
    const std::string t = lowerAscii(trimSpace(filterText));
    std::string expr;
    if (!t.empty()) {
        const std::string lit = host::ExprLiteral(t);
        for (const char* column : {"item_no", "item_subno", "item_name"}) {
            if (!expr.empty()) expr += " or ";
            expr += "pos(lower(trim(" + std::string(column) + ")), " + lit + ") > 0";
        }
    }
    is_filter = expr;
    wf_apply_filter();
    if (dw_list.RowCount() > 0) dw_list.SetRow(1);
}

// The expression is kept in is_filter, apart from the grid's own filter, so that wf_item_choose()
// can lift the filter and come back here to restore it.
void bi_w_item_choose::wf_apply_filter() {
    dw_list.SetFilter(is_filter);
    dw_list.Filter();
    dw_list.Sort();
}

void bi_w_item_choose::wf_tick_all() {
    for (long r = 1; r <= dw_list.RowCount(); ++r) dw_list.SetItem(r, "cbx_select", Value("1"));
}

long bi_w_item_choose::wf_item_choose() {
    host::DataGrid* dw = parm_.dw_control;
    if (!dw || !dw_list.hasDefinition()) return -1;
    // Brings an edit still pending in the current cell into its row, so that a tick just made is
    // counted.
    dw_list.AcceptText();
    // Every ticked item, also those the filter hides, in the list's order.
    dw_list.SetFilter("");
    // From here to the end the list is unfiltered. The numbers in ticked hold only while it is
    // neither filtered nor sorted again, so each way out calls wf_apply_filter() after their last
    // use.
    dw_list.Filter();
    dw_list.Sort();
    std::vector<long> ticked;
    for (long r = 1; r <= dw_list.RowCount(); ++r)
        if (cellText(dw_list.GetItemString(r, "cbx_select")) == "1") ticked.push_back(r);
    if (ticked.empty()) {
        wf_apply_filter();
        warn("请先选择商品！");
        return -1;
    }
    if (!hasColumn(*dw, "item_no")) {
        wf_apply_filter();
        return 0;
    }

    long written = 0;
    dw->SetRedraw(false);
    for (long r : ticked) {
        const std::string code = cellText(dw_list.GetItemString(r, "item_no"));
        // An item already on a line is not taken twice.
        bool onLine = false;
        // Looks through the lines as they stand now, with those added earlier in this loop, so two
        // ticked rows of one code give one line.
        for (long line = 1; line <= dw->RowCount() && !onLine; ++line)
            onLine = cellText(dw->GetItemString(line, "item_no")) == code;
        if (onLine) continue;
        // The last line when it has no item yet, else a new line.
        long line = dw->RowCount();
        if (line < 1 || !cellText(dw->GetItemString(line, "item_no")).empty()) line = dw->InsertRow(0);
        if (line < 1) continue;
        dw->SetItem(line, "item_no", Value(code));
        auto put = [&](const char* target, const Value& v) {
            if (hasColumn(*dw, target)) dw->SetItem(line, target, v);
        };
        // Texts without trailing blanks; a null text stays null.
        auto putText = [&](const char* target, const char* source) {
            put(target, gfunc.pub_f_str2str(dw_list.GetItemString(r, source)));
        };
        putText("item_name", "item_name");
        putText("item_subno", "item_subno");
        putText("unit_no", "unit_no");
        putText("item_size", "item_size");
        putText("item_subname", "item_subname");
        putText("product_area", "product_area");
        putText("item_other1", "other1");
        putText("item_other2", "other2");
        putText("item_other3", "other3");
        // A factor of null, 0 or -2 becomes 1, while 12 stays 12. The price below gets no such
        // replacement.
        Value factor = dw_list.GetItemDecimal(r, "num1");
        if (factor.isNull() || factor.dec().sign() <= 0) factor = Value(host::Decimal(1));
        put("num1", factor);
        put("base_price", dw_list.GetItemDecimal(r, "price"));
        ++written;
    }
    // The empty line to type the next item into, as after an entry by code.
    if (written > 0 && !cellText(dw->GetItemString(dw->RowCount(), "item_no")).empty()) dw->InsertRow(0);
    dw->SetRedraw(true);
    wf_apply_filter();  // back to the operator's view of the list
    return written;
}

void bi_w_item_choose::wf_ok() {
    const long written = wf_item_choose();
    if (written < 0) return;  // nothing ticked: the dialog stays open
    if (written == 0) warn("所选商品都已在单据中，没有增加新的商品！");
    // Set before closing, because close() empties StringParm as long as this is false.
    answered_ = true;
    host::CloseWithReturn(this, host::Parm(written > 0 ? std::string("OK") : std::string()));
}

void bi_w_item_choose::wf_cancel() {
    answered_ = true;
    closeWithAnswer(this, "");
}

}  // namespace framework
