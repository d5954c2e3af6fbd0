#include "accounts/rp_w_pay_record.h"

#include "accounts/rp_w_pay_record_internal.h"
#include "data/account_items.h"
#include "data/recpay_records.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/open_by_number.h"
#include "host/datawindow.h"
#include "host/format.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"

namespace accounts {

using framework::gvar;
using host::text::lowerAscii;
using host::Decimal;
using namespace pay_record;

rp_w_pay_record::rp_w_pay_record() : pub_w_sheetno_input("rp_w_pay_record") {
    dw_1.SetDataObject("rp_d_flow_master");
    dw_2.SetDataObject("rp_d_flow_detail");
    // The lines grid's pointer event makes the hovered voucher's line
    // current; its key event has an empty script of its own, so the
    // framework grid's key handling does not run for the lines.
    dw_2.on("ue_mousemove", [this](const host::Values& a) {
        auto at = [&](std::size_t i) { return a.size() > i && !a[i].isNull() ? a[i].lng() : 0; };
        return Value(dw_2_ue_mousemove(static_cast<unsigned long>(at(0)), static_cast<int>(at(1)),
                                       static_cast<int>(at(2))));
    });
    dw_2.on("ue_dwkey", [](const host::Values&) { return Value(0L); });
    // The toolbar's pay-all event: its own handling (the sheet's ue_other2),
    // then the sheet's pay-all ue_other3.
    uo_1.on("ue_other2", [this](const host::Values&) {
        TriggerEvent("ue_other2");
        TriggerEvent("ue_other3");
        return Value(0L);
    });
}

bool rp_w_pay_record::receiptMode() const { return is_sheettype == "CP"; }
bool rp_w_pay_record::paymentMode() const { return is_sheettype == "RP"; }

// ============================================================================
// The window: opening, the mode table, a new record, pay-all, deletion
// ============================================================================

long rp_w_pay_record::open() {
    // The open parameter: record number and sheet type. The record is
    // loaded by wf_mod_data below, not by the framework's loader.
    ib_lines_loaded = true;
    wf_open_init();
    wf_open_recpay();
    if (!wf_checkdate()) {
        host::Close(this);
        return host::defaultResult();
    }
    if (wf_oper_grant(this, 1) == 0) return host::defaultResult();
    if (is_optype == "ADD") {
        // A new record: one head row with the operator and today's dates.
        const long row = dw_1.InsertRow(0);
        dw_1.SetRow(row);
        setNewRecordDefaults(dw_1.GetRow());
        uo_1.cb_save.SetEnabled(false);
        uo_1.cb_confirm.SetEnabled(false);
    } else if (is_optype == "MOD") {
        wf_mod_data();
    }
    uo_1.uf_cb_enabled(8, false);
    uo_1.cb_detail.SetVisible(false);
    // The current line's voucher number in bold, with the pointer that
    // tells a double-click opens its document.
    dw_2.SetRedraw(false);
    dw_2.Modify("voucher_no.Font.Weight='0\tIF (getrow()=currentrow(),700,400)' "
                "voucher_no.Pointer='bitmap\\report.cur' ");
    dw_2.SetRedraw(true);
    // The pay-all button, enabled also on an approved record.
    uo_1.uf_cb_visible(12, true);
    uo_1.uf_cb_enabled(12, true);
    inv_tooltip.addtool(uo_1.cb_other2, "全部选择(或取消)收款(或付款)", 0);
    uo_1.uf_buttom_label(2, is_sheettype == "RP" ? "全部付清" : "全部收清");
    return host::defaultResult();
}

void rp_w_pay_record::wf_open_recpay() {
    if (receiptMode() || paymentMode()) {
        const bool cp = receiptMode();
        is_sheetcode = cp ? "CP" : "RP";
        is_sheetname = cp ? "收款单" : "付款单";
        dw_1.Modify(cp ? "sheet_amount_t.text ='现收金额'" : "sheet_amount_t.text ='现付金额'");
        dw_2.Modify(cp ? "rp_yfamt_t.text ='应收金额'" : "rp_yfamt_t.text ='应付金额'");
        // The partner list offers the mode's kind of partner only.
        host::DataGrid* partners = nullptr;
        if (dw_1.GetChild("supcust_no", partners) == 1 && partners) {
            partners->SetFilter(cp ? "supcust_flag = 'C'" : "supcust_flag = 'S'");
            partners->Filter();
        }
        dw_1.Modify(cp ? "supcust_no_t.text = '客户名称：'" : "supcust_no_t.text = '供应商名称：'");
    }
    SetTag(is_sheetname);
    if (!is_sheetname.empty()) SetTitle(is_sheetname);
}

void rp_w_pay_record::setNewRecordDefaults(long row) {
    if (row < 1) return;
    const Value today(framework::startOfToday());
    dw_1.SetItem(row, "oper_id", Value(gvar.operinfo.operid));
    dw_1.SetItem(row, "oper_date", today);
    dw_1.SetItem(row, "settle_date", today);
}

long rp_w_pay_record::ue_new() {
    // Unsaved changes: save first, go on, or stay.
    if (uo_1.cb_save.Enabled) {
        const int answer =
            host::MessageBox(gvar.apptitle, "新增前是否保存本单据", host::Icon::Question, host::Buttons::YesNoCancel, 1);
        if (answer == 3) return host::defaultResult();
        if (answer == 1) {
            TriggerEvent("ue_save");
            // A save that failed or was refused keeps the record on display.
            if (!ib_saved) return host::defaultResult();
        }
    }
    // An empty record.
    dw_1.uf_mark(false, "已审核", "2");
    dw_1.Reset();
    dw_2.Reset();
    dw_1.SetRow(dw_1.InsertRow(0));
    is_optype = "ADD";
    // The number and rows of the record shown before belong to that record.
    is_sheetno.clear();
    im_stored.clear();
    setNewRecordDefaults(dw_1.GetRow());
    // Editable, the partner free again.
    dw_1.Modify("datawindow.readonly=no");
    dw_2.Modify("datawindow.readonly=no");
    dw_1.Modify("supcust_no.protect = '0'");
    // Totals cleared; save and approve wait for the first save.
    id_payamt = Decimal(0);
    ii_amtflag = 0;
    wf_sheet_amount("RMB", Value(id_payamt));
    uo_1.cb_save.SetEnabled(false);
    uo_1.cb_confirm.SetEnabled(false);
    return host::defaultResult();
}

long rp_w_pay_record::ue_other3() {
    pub_w_sheetno_input::ue_other3();
    wf_paid_all(is_sheettype);
    return host::defaultResult();
}

long rp_w_pay_record::ue_delsheet() {
    // A record keeps all its rows, one per settled item, in one table.
    wf_delete_sheet(kRecordTable, kRecordTable);
    return host::defaultResult();
}

// ============================================================================
// The lines grid's pointer event
// ============================================================================

long rp_w_pay_record::dw_2_ue_mousemove(unsigned long, int, int) {
    const std::string at = dw_2.GetObjectAtPointer();
    if (at.empty()) return host::defaultResult();
    const std::size_t tab = at.find('\t');
    const std::string object = at.substr(0, tab);
    const long row = tab == std::string::npos ? 0 : std::atol(at.c_str() + tab + 1);
    if (lowerAscii(object) == "voucher_no") dw_2.ScrollToRow(row);
    return host::defaultResult();
}

// ============================================================================
// Record checks
// ============================================================================

int rp_w_pay_record::wf_data_check() {
    const long row = dw_1.GetRow();
    if (row <= 0) return -1;
    host::Transaction& tx = framework::sqlca();
    // The settle date.
    idt_settle = dw_1.GetItemDateTime(row, "settle_date");
    if (idt_settle.isNull() || !idt_settle.datetime().date.valid()) {
        tell("收(付)款日期不能为空(或非法)，请重新输入！");
        return -1;
    }
    // The partner: any code the partner table holds.
    is_supcust = cellText(dw_1.GetItemString(row, "supcust_no"));
    Value name;
    if (data::readPartnerDistinctName(tx, Value(is_supcust), name) != 0) {
        tell("供应商(客户)不能为空(或非法)，请重新输入！");
        return -1;
    }
    is_supname = cellText(name);
    // The payment way.
    is_pay_type = cellText(dw_1.GetItemString(row, "pay_way"));
    Value way;
    if (data::readPaymentWay(tx, Value(is_pay_type), way) != 0) {
        tell("付款方式不能为空(或非法)，请重新输入！");
        return -1;
    }
    return 1;
}

// ============================================================================
// Partner choice and open account items
// ============================================================================

void rp_w_pay_record::setBalanceCondition(bool open) {
    dw_2.ClearSelectConditions();
    dw_2.AddSelectCondition(open ? "(rp.sheet_amount - rp.paid_amount) <> 0" : "(rp.sheet_amount - rp.paid_amount) = 0",
                            {});
}

long rp_w_pay_record::dw_1_itemchanged(long row, const std::string& column, const std::string& data) {
    pub_w_sheetno_input::dw_1_itemchanged(row, column, data);
    // Every change of the head can be saved.
    uo_1.cb_save.SetEnabled(true);
    if (data == " ") return host::defaultResult();
    if (lowerAscii(column) != "supcust_no") {
        wf_paid_amt();
        return host::defaultResult();
    }
    // A saved record keeps the partner it settles.
    if (is_optype == "MOD") return 2;
    // A code typed with blanks or tabs around it is taken as the code.
    const std::size_t first = data.find_first_not_of(" \t");
    const std::string code =
        first == std::string::npos ? std::string() : data.substr(first, data.find_last_not_of(" \t") - first + 1);
    if (wf_textset("supcust_no", code) == "0") return 2;
    wf_partner_items(code);
    if (code != data) {
        dw_1.SetItem(row, "supcust_no", Value(code));
        return 2;
    }
    return host::defaultResult();
}

void rp_w_pay_record::wf_partner_items(const std::string& code) {
    dw_1.Modify("datawindow.readonly=no");
    dw_2.Modify("datawindow.readonly=no");
    dw_1.Modify("supcust_no.protect = '0'");
    // The partner's open account items; the code is the retrieve argument.
    setBalanceCondition(true);
    if (dw_2.Retrieve(Value(code)) >= 1) {
        dw_1.Modify("supcust_no.protect = '1'");
        return;
    }
    if (!framework::askYesNo("您和此单位没有帐款信息，或你们的往来账已平衡！"
                             "\n\n是否显示往来平衡账？\n<是>-显示所有已平衡的往来账;\n<否>-不显示，没有当前单位的帐款信息。",
                             2))
        return;
    // The balanced items, as a read-only view.
    setBalanceCondition(false);
    if (dw_2.Retrieve(Value(code)) < 1) {
        tell("您和此单位目前还没有业务来往，无帐款信息！");
        return;
    }
    uo_1.cb_save.SetEnabled(false);
    uo_1.cb_edit.SetEnabled(false);
    dw_1.Modify("datawindow.readonly=yes");
    dw_2.Modify("datawindow.readonly=yes");
    wf_paid_amt();
}

long rp_w_pay_record::dw_1_buttonclicked(long row, long actionReturnCode, const std::string& object) {
    pub_w_sheetno_input::dw_1_buttonclicked(row, actionReturnCode, object);
    if (row <= 0) return host::defaultResult();
    if (lowerAscii(object) != "cb_sup_cust") return host::defaultResult();
    // A saved record keeps the partner it settles.
    if (is_optype == "MOD") return host::defaultResult();
    std::string title, flag;
    if (receiptMode()) {
        title = "通用选择客户信息";
        flag = "C";
    } else if (paymentMode()) {
        title = "通用选择供应商信息";
        flag = "S";
    } else {
        return host::defaultResult();
    }
    if (wf_set_supcust(title, flag, "supcust_no", dw_1, "supcust_no", row) == 1)
        dw_1_itemchanged(row, "supcust_no", cellText(dw_1.GetItemString(row, "supcust_no")));
    return host::defaultResult();
}

// ============================================================================
// Opening a source document
// ============================================================================

long rp_w_pay_record::dw_2_doubleclicked(long row, const std::string& object) {
    pub_w_sheetno_input::dw_2_doubleclicked(row, object);
    if (row < 1) return host::defaultResult();
    const Value voucher = dw_2.GetItemString(row, "voucher_no");
    if (voucher.isNull() || voucher.str().empty()) return host::defaultResult();
    wf_open_sheet(voucher.str());
    return host::defaultResult();
}

void rp_w_pay_record::wf_open_sheet(const std::string& as_sheetno) { framework::wf_open_sheet(as_sheetno, true); }

}  // namespace accounts
