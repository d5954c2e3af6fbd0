// The order sheet's head: its entry rules (itemchanged of dw_1), the
// partner chooser, the checks before saving and the head grid's set-up.
#include "orders/co_w_sheet_orderinfo.h"
#include "data/master_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"

namespace orders {

using framework::gfunc;
using framework::gvar;
using host::Decimal;
using host::Value;
namespace lines = framework::lines;

// ============================================================================
// Head entry and checks
// ============================================================================

long co_w_sheet_orderinfo::dw_1_itemchanged(long row, const std::string& column, const std::string& data) {
    // The framework's part: the sheet can be saved, not approved.
    pub_w_sheetno_input::dw_1_itemchanged(row, column, data);
    // A change without a column changes nothing more.
    if (column.empty()) return host::defaultResult();
    const std::string col = host::text::lowerAscii(column);
    // The code must be known.
    const std::string known = wf_textset(col, data);
    if (known == "0") return 1;
    // A code typed with blanks or a tab around it was found by its trimmed
    // text: the column keeps that code, not the typed text.
    const std::string code = host::text::trimSpace(data);
    const bool retyped = known == "1" && code != data;
    if (retyped) dw_1.SetItem(row, col, Value(code));
    // A known supplier of a purchase order offers the quick order.
    if (known == "1" && col == "sup_no" && wf_mode() == "PO" && !code.empty())
        wf_short_setitem_sup(code);
    // A sales order's customer address.
    if (col == "customer_no") {
        Value address;
        data::readCustomerAddress(framework::sqlca(), Value(code), address);
        if (framework::sqlca().SQLCode == 0) dw_1.SetItem(row, "t_supcust_t", address);
    }
    // A sales order's deposit between zero and the lines' total.
    if (wf_mode() == "SS") {
        Value total = gfunc.pub_f_dec2dec(framework::decimalOrNull(dw_2.GetItemDecimal(1, "c_total_amount")));
        if (col == "paid_amount") {
            Value deposit = host::Dec(Value(data));
            if (!deposit.isNull() && !total.isNull() && deposit > total) {
                framework::warn("订金金额不能大于单据金额，请重新输入!");
                return 2;
            }
            if (!deposit.isNull() && deposit < Value(Decimal(0))) {
                framework::warn("订金金额不能为负，请重新输入!");
                return 2;
            }
        }
    }
    // The found code is already in the column.
    if (retyped) return 2;
    return host::defaultResult();
}

long co_w_sheet_orderinfo::dw_1_buttonclicked(long row, long actionReturnCode, const std::string& object) {
    pub_w_sheetno_input::dw_1_buttonclicked(row, actionReturnCode, object);
    if (row < 1) return host::defaultResult();
    if (host::text::lowerAscii(object) == "cb_sup_cust") {
        const std::string mode = wf_mode();
        if (mode == "PO") {
            if (wf_set_supcust("通用选择供应商信息", "S", "supcust_no", dw_1, "sup_no", row) == 1) {
                wf_textset("sup_no", dw_1.GetItemString(row, "sup_no").str());
                wf_short_setitem_sup(dw_1.GetItemString(row, "sup_no").str());
            }
        } else if (mode == "SS") {
            wf_set_supcust("通用选择客户信息", "C", "supcust_no", dw_1, "customer_no", row);
        }
    }
    return host::defaultResult();
}

long co_w_sheet_orderinfo::dw_1_updatestart() {
    // The head's pending edit first.
    dw_1.AcceptText();
    // A head row and a current line.
    const long headRow = dw_1.GetRow();
    if (headRow < 1) return 1;
    if (dw_2.GetRow() < 1) return 1;
    // The head carries the lines' total. Lines without an item are
    // dropped when the lines are written, so their amounts leave the total
    // too: the stored total is always that of the stored lines.
    Value total = lines::storedLinesTotal(dw_2, "c_total_amount", "sub_amount_tmp");
    dw_1.SetItem(headRow, "total_amount", total);
    // The partner is required, the branch too.
    const std::string mode = wf_mode();
    if (mode == "PO" && !wf_update_check(dw_1, headRow, "sup_no/S")) return 1;
    if (mode == "SS" && !wf_update_check(dw_1, headRow, "customer_no/S")) return 1;
    if (!wf_update_check(dw_1, headRow, "branch_no/S")) return 1;
    // A deposit taken when the lines were worth more must not outgrow them.
    if (mode == "SS") {
        Value deposit = dw_1.GetItemDecimal(headRow, "paid_amount");
        Value limit = gfunc.pub_f_dec2dec(total);
        if (!deposit.isNull() && !limit.isNull() && deposit > limit) {
            // Told once the save's unit of work has rolled back.
            framework::tellAfterUnit(framework::sqlca(), "订金金额不能大于单据金额，请重新输入!",
                                     host::Icon::Exclamation);
            ib_check_told = true;
            dw_1.SetFocus();
            dw_1.SetColumn("paid_amount");
            return 1;
        }
    }
    // Every check passed: the head is written.
    return host::defaultResult();
}

long co_w_sheet_orderinfo::dw_1_constructor() {
    pub_w_sheetno_input::dw_1_constructor();
    dw_1.Modify("destroy rep");
    return host::defaultResult();
}

}  // namespace orders
