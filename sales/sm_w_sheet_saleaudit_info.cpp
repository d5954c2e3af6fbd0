#include "sales/sm_w_sheet_saleaudit_info.h"

#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/datawindow.h"
#include "host/expr.h"
#include "host/functions.h"
#include "host/ini.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"

namespace sales {

using framework::gfunc;
using framework::gvar;
using host::text::lowerAscii;
using host::text::trimSpace;
using host::Value;

sm_w_sheet_saleaudit_info::sm_w_sheet_saleaudit_info() : pub_w_sheetno_input("sm_w_sheet_saleaudit_info") {
    Title = "销售单";
    Tag = "销售单";
    dw_1.SetDataObject("sm_dw_saleaudit_head");
    dw_2.SetDataObject("sm_dw_saleaudit_detail");
}

// ============================================================================
// The window: opening, new sheet, saving, picking, deleting
// ============================================================================

long sm_w_sheet_saleaudit_info::open() {
    // The sheet's type and layout template; the head's title.
    is_sheettype = "SO";
    is_tempname = "缺省";
    if (!is_sheetname.empty()) dw_1.Modify("t_title.text='" + is_sheetname + "'");
    is_sheetcode = "SO";
    // The framework reads the number of the open parameter and loads a
    // stored sheet.
    wf_open_init();
    if (!wf_checkdate()) {
        host::Close(this);
        return host::defaultResult();
    }
    if (wf_oper_grant(this, 1) == 0) return host::defaultResult();
    if (wf_data_init("customer_no/branch_no") == 0) return host::defaultResult();
    const long row = dw_1.GetRow();
    if (row <= 0) return host::defaultResult();
    if (is_optype == "ADD") {
        // A new sheet: made now by the operator, for the operator's branch.
        setHeadDefaults(row);
        setSalesman(row, 1, true);
        dw_1.SetItem(row, "branch_no", Value(gvar.g_branch_no));
        wf_textset("branch_no", gvar.g_branch_no);
    } else {
        // A stored sheet: an approved one takes over no sales order.
        const bool approved = framework::cellText(dw_1.GetItemString(row, "approve_flag")) == "1";
        dw_1.Modify(std::string("cb_voucher_no.visible='") + (approved ? "0" : "1") + "'");
    }
    is_sheetname = "销售单";
    SetTitle(is_sheetname);
    wf_set_amount();
    // Sale by price-look-up code (scale barcodes in the item code).
    if (host::ProfileString(gvar.initfile, "app_env", "belmora_salebyplu", "") == "1") {
        is_belmora_salebyplu = "1";
        is_pos_plu_freshno = gfunc.pub_f_get_sysvar("pos_plu_freshno");
        is_pos_plu_freshamt = gfunc.pub_f_get_sysvar("pos_plu_freshamt");
        is_pos_bal_barcodeflag = gfunc.pub_f_get_sysvar("pos_bal_barcodeflag");
    }
    return host::defaultResult();
}

// Made now (in whole seconds, so that every query period of whole days
// holds the sheet) by the signed-in operator.
void sm_w_sheet_saleaudit_info::setHeadDefaults(long row) {
    const Value now = framework::stampNow();
    dw_1.SetItem(row, "oper_date", now);
    dw_1.SetItem(row, "oper_id", Value(gvar.operinfo.operid));
    dw_1.SetItem(row, "trans_date", now);
    dw_1.SetItem(row, "pay_date", now);
}

void sm_w_sheet_saleaudit_info::setSalesman(long row, long listRow, bool reload) {
    const std::string oper = gvar.operinfo.operid;
    if (oper.substr(0, 2) == "20") {
        dw_1.SetItem(row, "sale_man", Value(oper));
        return;
    }
    host::DataGrid* list = nullptr;
    if (dw_1.GetChild("sale_man", list) != 1 || !list) return;
    if (reload && framework::hasSqlca()) {
        // The list of salesmen, all of them ("%").
        list->SetTransObject(framework::sqlca());
        if (list->definition() && !list->definition()->arguments.empty())
            list->Retrieve(Value("%"));
        else
            list->Retrieve();
    }
    if (list->RowCount() >= listRow) dw_1.SetItem(row, "sale_man", list->GetItemString(listRow, "oper_id"));
}

long sm_w_sheet_saleaudit_info::ue_new() {
    pub_w_sheetno_input::ue_new();
    const long row = dw_1.GetRow();
    if (row < 1) return host::defaultResult();
    setHeadDefaults(row);
    // The salesman of a sheet made by the New command: the second of the
    // list as it is (not read again).
    setSalesman(row, 2, false);
    dw_1.SetItem(row, "branch_no", Value(gvar.g_branch_no));
    dw_1.Modify("cb_voucher_no.visible='1'");
    return host::defaultResult();
}

long sm_w_sheet_saleaudit_info::ue_save() {
    pub_w_sheetno_input::ue_save();
    wf_save_sheet();
    return host::defaultResult();
}

int sm_w_sheet_saleaudit_info::wf_save_sheet() {
    if (wf_save("SO") != -1) return 1;
    // A save that was refused or failed gives the head back as it was; its
    // total stays the total of the lines as the check before saving
    // computed it, so that the head shows what the lines add up to.
    const long headRow = dw_1.GetRow();
    if (headRow >= 1 && dw_2.RowCount() >= 1) {
        const Value total = framework::lines::storedLinesTotal(dw_2, "c_total_amount", "real_amt");
        const Value shown = dw_1.GetItemDecimal(headRow, "real_amount");
        if (total.isNull() != shown.isNull() || (!total.isNull() && total.dec() != shown.dec()))
            dw_1.SetItem(headRow, "real_amount", total);
    }
    return -1;
}

long sm_w_sheet_saleaudit_info::ue_sheet() {
    wf_select_sheet();
    wf_set_amount();
    return host::defaultResult();
}

long sm_w_sheet_saleaudit_info::ue_delsheet() {
    wf_delete_sheet("sm_t_salesheet_detail", "sm_t_salesheet");
    return host::defaultResult();
}

// ============================================================================
// The head's checks before saving
// ============================================================================

long sm_w_sheet_saleaudit_info::dw_1_updatestart() {
    // The pending head edit goes through the entry rules first; a refused
    // value has been dealt with by the item error.
    dw_1.AcceptText();
    const long headRow = dw_1.GetRow();
    if (headRow < 1) return 1;
    if (dw_2.GetRow() < 1) return 1;
    if (wf_update() == 0) return 1;
    // Every saved sheet carries the total of its lines; the lines without
    // an item, which are not written, leave the total too.
    dw_1.SetItem(headRow, "real_amount", framework::lines::storedLinesTotal(dw_2, "c_total_amount", "real_amt"));
    // The required head values, in this order; the first missing one ends
    // the check.
    for (const char* required : {"customer_no/S", "branch_no/S", "coin_no/S", "trans_date/D", "sale_man/S"})
        if (!wf_update_check(dw_1, headRow, required)) return 1;
    return host::defaultResult();
}

long sm_w_sheet_saleaudit_info::dw_1_itemerror(long row, const std::string& column, const std::string& data) {
    pub_w_sheetno_input::dw_1_itemerror(row, column, data);
    // A text that the column cannot hold at all (letters in a number, a day
    // that no month has) was refused by no entry rule: the grid tells why.
    if (!wf_head_text_fits(column, data)) return 0;
    // The entry rules have told the operator what is wrong; the grid shows
    // no box of its own and the value is refused.
    return 1;
}

bool sm_w_sheet_saleaudit_info::wf_head_text_fits(const std::string& column, const std::string& data) {
    const std::string text = trimSpace(data);
    if (text.empty()) return true;
    const std::string type = host::text::lowerAscii(dw_1.Describe(column + ".coltype"));
    if (type.rfind("date", 0) == 0) return host::IsDate(Value(text)).boolean();
    for (const char* number : {"decimal", "number", "long", "int", "real", "double", "ulong"})
        if (type.rfind(number, 0) == 0) return host::IsNumber(Value(text)).boolean();
    return true;
}

// ============================================================================
// The customer drop-down filter
// ============================================================================

std::string sm_w_sheet_saleaudit_info::customerFilter(const std::string& typed) {
    if (trimSpace(typed).empty()) return "supcust_flag = 'C'";
    const std::string lit = host::ExprLiteral(typed);
    return "supcust_flag = 'C' and (pos(sup_name, " + lit + ") > 0 or pos(supcust_no, " + lit + ") > 0)";
}

long sm_w_sheet_saleaudit_info::dw_1_ue_dropdown() {
    pub_w_sheetno_input::dw_1_ue_dropdown();
    if (dw_1.GetColumnName() != "customer_no") return host::defaultResult();
    host::DataGrid* list = nullptr;
    if (dw_1.GetChild("customer_no", list) != 1 || !list) return host::defaultResult();
    // Opening the list shows every customer again.
    if (framework::hasSqlca()) list->SetTransObject(framework::sqlca());
    list->SetFilter(customerFilter(""));
    list->Filter();
    return host::defaultResult();
}

long sm_w_sheet_saleaudit_info::dw_1_editchanged(long row, const std::string& column, const std::string& data) {
    pub_w_sheetno_input::dw_1_editchanged(row, column, data);
    if (row < 1) return host::defaultResult();
    if (lowerAscii(column) != "customer_no") return host::defaultResult();
    host::DataGrid* list = nullptr;
    if (dw_1.GetChild("customer_no", list) != 1 || !list) return host::defaultResult();
    // Narrowed in memory, keystroke by keystroke.
    if (framework::hasSqlca()) list->SetTransObject(framework::sqlca());
    list->SetFilter(customerFilter(data));
    list->Filter();
    return host::defaultResult();
}

// ============================================================================
// The line grid: checks before saving, totals
// ============================================================================

long sm_w_sheet_saleaudit_info::dw_2_updatestart() {
    dw_2.AcceptText();
    long n = dw_2.RowCount();
    for (long r = 1; r <= n; ++r) {
        // A line without an item (empty, or blanks only) is not written.
        if (framework::cellText(dw_2.GetItemString(r, "item_no")).empty()) {
            dw_2.DeleteRow(r);
            --r;
            --n;
            continue;
        }
        if (!wf_update_check(dw_2, r, "sale_qnty/N")) return 1;
        // The stored amount is the line's actual amount, read as a decimal.
        dw_2.SetItem(r, "sale_money", framework::lines::toDecimal(dw_2.GetItemDecimal(r, "real_amt")));
    }
    if (wf_update() == 0) return 1;
    return 0;
}

long sm_w_sheet_saleaudit_info::dw_2_itemfocuschanged(long, const std::string&) {
    wf_set_amount();
    return host::defaultResult();
}

long sm_w_sheet_saleaudit_info::dw_2_losefocus() {
    wf_set_amount();
    return host::defaultResult();
}

}  // namespace sales
