// Lines that come whole from elsewhere: the supplier quick order
// (wf_short_setitem_sup, every item of the supplier) and the conversion of
// the main frame's order suggestion (wf_co_convert, at the opening of a
// purchase order).
#include <vector>

#include "data/master_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/main_frame.h"
#include "framework/sheet_helpers.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/griddef.h"
#include "host/ui.h"
#include "host/window.h"
#include "orders/co_w_sheet_orderinfo.h"

namespace orders {

using framework::cellText;
using framework::gfunc;
using framework::gvar;
using host::Decimal;
using host::Value;
namespace lines = framework::lines;

// ============================================================================
// Supplier quick order
// ============================================================================

int co_w_sheet_orderinfo::wf_short_setitem_sup(const std::string& as_sup) {
    // The operator confirms the quick order.
    if (host::MessageBox(gvar.apptitle, "是否对于当前选择的供应商[" + as_sup + "]进行快速检索订货？",
                         host::Icon::Question, host::Buttons::YesNo, 1) != 1)
        return 0;
    if (!framework::hasSqlca()) return 0;
    host::Transaction& tx = framework::sqlca();
    // A data store of the supplier's items, built at run time; the
    // supplier code is its retrieve argument.
    host::DataStore lds_items;
    std::string error;
    const std::string syntax = host::SyntaxFromSQL(tx, data::supplierItemsQuery(), "", error);
    if (!error.empty()) {
        framework::warn("SQL语法不正确: " + error);
        return 0;
    }
    lds_items.Create(syntax, error);
    if (!error.empty()) {
        framework::warn("SQL语法不正确: " + error);
        return 0;
    }
    // Retrieved for the supplier; without items there is nothing to order.
    lds_items.SetTransObject(tx);
    if (lds_items.Retrieve(Value(as_sup)) <= 0) return 0;
    // The lines are replaced. Deleted rather than reset, so that the
    // stored lines of a saved order go with the next save.
    for (long r = dw_2.RowCount(); r >= 1; --r) dw_2.DeleteRow(r);
    // The progress display.
    gfunc.pub_f_process_init("系统正在处理......");
    // Each item becomes a line, entered as if its code were typed.
    const long n = lds_items.RowCount();
    for (long i = 1; i <= n; ++i) {
        const std::string code = lds_items.GetItemString(i, "item_no").str();
        long row = dw_2.RowCount();
        if (row < 1 || !cellText(dw_2.GetItemString(row, "item_no")).empty()) row = dw_2.InsertRow(0);
        dw_2.ScrollToRow(row);
        dw_2.SetItem(row, "item_no", Value(code));
        dw_2.TriggerEvent("ue_itemchanged", {Value(row), Value("item_no"), Value(code)});
        gfunc.pub_f_process("系统正在处理" + std::to_string(i) + "/" + std::to_string(n),
                            static_cast<double>(i) / static_cast<double>(n));
    }
    // Done: the progress ends and the operator is told.
    gfunc.pub_f_process_stop();
    framework::tell("检索完毕!");
    return 1;
}

// ============================================================================
// Order-suggestion conversion (wf_co_convert, at the opening of a purchase order)
// ============================================================================

int co_w_sheet_orderinfo::wf_co_convert() {
    // Only while the main frame holds a suggestion.
    framework::sys_w_main_frame* frame = framework::mainFrame();
    if (!frame || !frame->ib_coorder) return 1;
    if (dw_1.RowCount() < 1) return 1;
    // Supplier and branch of the suggestion into the head.
    const std::string supplier = gfunc.pub_f_xsubs(frame->Tag, "|", 1);
    const std::string branch = gfunc.pub_f_xsubs(frame->Tag, "|", 2);
    dw_1.SetItem(1, "sup_no", Value(supplier));
    wf_textset("sup_no", cellText(dw_1.GetItemString(1, "sup_no")));
    dw_1.SetItem(1, "branch_no", Value(branch));
    // The head shows the name of the branch it now holds, not the one set
    // at opening.
    wf_textset("branch_no", cellText(dw_1.GetItemString(1, "branch_no")));
    // Every ticked row becomes a line.
    host::DataStore& lds_coorder = frame->idw_coorder;
    const long rowCount = lds_coorder.RowCount();
    long taken = 0;
    std::vector<std::string> unknown;
    for (long i = 1; i <= rowCount; ++i) {
        const Value select = lds_coorder.GetItemString(i, "cbx_select");
        if (!select.isNull() && select.str() == "0") continue;
        is_itemno = cellText(lds_coorder.GetItemString(i, "item_no"));
        const Value qty = framework::decimalOrNull(lds_coorder.GetItemNumber(i, "c_bal"));
        framework::ItemInfo item;
        if (lines::itemLookup(*this, "item_no", is_itemno, "", branch, item) != "1") {
            // No such item: no line is written from stale look-up outputs.
            unknown.push_back(is_itemno);
            continue;
        }
        // The first line in place, every further one appended.
        long line = taken == 0 && dw_2.RowCount() >= 1 ? 1 : dw_2.InsertRow(0);
        ++taken;
        // Item columns and unit factor, the purchase price, the quantity,
        // the item's texts.
        wf_rule_item_fill(line, item);
        wf_rule_line_price(line, item);
        dw_2.SetItem(line, "order_qnty", qty);
    }
    // The converted order is a change of the sheet: it shows its total and
    // can be saved.
    lines::toolbarUpdate(*this);
    wf_set_amount();
    if (!unknown.empty()) {
        std::string codes;
        for (const std::string& c : unknown) codes += (codes.empty() ? "" : "、") + c;
        framework::warn("订货建议中的商品[" + codes + "]在商品档案中不存在，没有转入订单！");
    }
    // The suggestion is taken in.
    return 1;
}

}  // namespace orders
