// Choosing many items for a sales sheet (ue_other2): the item chooser
// sm_w_item_choose writes the chosen items into the lines; the sheet then
// recomputes its totals and asks about every line whose item the branch
// does not hold.
#include "data/master_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "framework/structures.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"
#include "sales/sm_w_sheet_saleaudit_info.h"

namespace sales {

using framework::gvar;
using framework::warn;
using host::Decimal;
using host::Value;

namespace {

}  // namespace

long sm_w_sheet_saleaudit_info::ue_other2() {
    // The head's pending edit, the head row.
    if (dw_1.AcceptText() == -1) return host::defaultResult();
    const long row = dw_1.GetRow();
    if (row < 1) return host::defaultResult();
    host::Transaction& tx = framework::sqlca();
    // The customer must be given and known (any partner).
    const Value customer = dw_1.GetItemString(row, "customer_no");
    if (customer.isNull() || customer.str().empty()) {
        warn("请先选择[销售单]的客户！");
        return host::defaultResult();
    }
    const std::string ls_cust = customer.str();
    Value name;
    data::readPartnerName(tx, Value(ls_cust), name);
    if (tx.SQLCode != 0) {
        warn("客户[" + ls_cust + "]不存在，请重新输入(选择)！");
        dw_1.SetItem(row, "customer_no", Value(std::string()));
        return host::defaultResult();
    }
    // The branch: the head's, else the operator's; it must be known.
    const Value headBranch = dw_1.GetItemString(row, "branch_no");
    std::string ls_branch = headBranch.isNull() ? std::string() : headBranch.str();
    if (ls_branch.empty()) ls_branch = gvar.g_branch_no;
    data::readBranchName(tx, Value(ls_branch), name);
    if (tx.SQLCode != 0) {
        warn("仓库[" + ls_branch + "]不存在，请重新输入(选择)！");
        dw_1.SetItem(row, "branch_no", Value(std::string()));
        return host::defaultResult();
    }
    // The discount, 1 where it is missing or out of range.
    const Value discount = dw_1.GetItemDecimal(row, "discount");
    Decimal ld_discount(1);
    if (!discount.isNull() && discount.dec() > Decimal(0) && discount.dec() <= Decimal(1)) ld_discount = discount.dec();
    // The chooser, on the lines; it writes the chosen items itself.
    const long before = dw_2.RowCount();
    const bool lastWasEmpty =
        before > 0 && framework::cellText(dw_2.GetItemString(before, "item_no")).empty();
    framework::pub_s_dwobject lst_dwobject;
    lst_dwobject.dw_control = &dw_2;
    lst_dwobject.x = host::text::trimSpace(is_sheettype);
    lst_dwobject.objectname = ls_cust + "^" + ls_branch + "^" + ld_discount.toString();
    if (host::OpenWithParm("sm_w_item_choose", host::Parm::object(lst_dwobject)) == -1) return host::defaultResult();
    // No answer: the lines stay as the chooser left them.
    const std::string answer = host::Message().StringParm;
    if (answer.empty()) return host::defaultResult();
    // Totals and toolbar.
    wf_set_amount();
    uo_1.uf_cb_enabled(2, true);
    uo_1.uf_cb_enabled(3, false);
    // Every line whose item the branch does not hold is asked about; No
    // takes back a line the chooser has just written.
    long chosenFrom = lastWasEmpty ? before : before + 1;
    bool removed = false;
    for (long line = 1; line <= dw_2.RowCount();) {
        const Value item = dw_2.GetItemString(line, "item_no");
        // A line without an item (the empty line to type into) holds no item to ask about.
        if (host::text::trimSpace(item.str()).empty()) {
            ++line;
            continue;
        }
        Value qty = Value(Decimal(0));
        data::readBranchStock(tx, item, Value(ls_branch), qty);
        const bool none = tx.SQLCode == 100 || (!qty.isNull() && qty.dec() <= Decimal(0));
        if (none) {
            const int reply = host::MessageBox(
                "库存提示",
                item.str() + "商品库存不足,是否允许销售?" +
                    "\n\n<是> -- 系统销售此商品信息,;\n<否> -- 不接受当前选择的商品信息.",
                host::Icon::Question, host::Buttons::YesNo, 2);
            if (reply == 2 && line >= chosenFrom) {
                dw_2.DeleteRow(line);
                removed = true;
                continue;
            }
        }
        ++line;
    }
    if (removed) wf_set_amount();
    return host::defaultResult();
}

std::string sm_w_sheet_saleaudit_info::wf_item_choose(const std::string&, const std::string&, std::string&,
                                                      std::string&, std::string&, std::string&, std::string&,
                                                      Decimal&, Decimal&, Decimal&, Decimal&, std::string&,
                                                      std::string&, std::string&, std::string&, std::string&) {
    return "1";
}

}  // namespace sales
