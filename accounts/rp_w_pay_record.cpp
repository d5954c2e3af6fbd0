#include "accounts/rp_w_pay_record.h"

#include "data/account_items.h"
#include "data/recpay_records.h"
#include "db/cursor.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/open_by_number.h"
#include "grids/grids.h"
#include "host/datawindow.h"
#include "host/format.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"

namespace accounts {

using framework::gfunc;
using framework::gvar;
using host::text::lowerAscii;
using host::text::trimSpace;
using host::text::upperAscii;
using host::Decimal;
using host::Value;

namespace {

const char* kRecordTable = "rp_t_recpay_record_info";

// A decimal read from a grid or the database as the scripts take it:
// normalised, a null or a text that is no number counting as 0.
Decimal decOf(const Value& v) {
    Value d = gfunc.pub_f_dec2dec(v);
    return d.isNull() ? Decimal(0) : d.dec();
}

// A discount rate: 0 (or none) counts as 1, no discount.
Decimal discountOf(const Value& v) {
    Decimal d = decOf(v);
    return d.isZero() ? Decimal(1) : d;
}

// A payment as the record row keeps it: its column holds 2 places.
Decimal recordedPayment(const Value& v) { return decOf(v).round(2); }

std::string textOf(const Value& v) { return v.isNull() ? std::string() : trimSpace(v.str()); }

// Today at 00:00:00 on the workstation's clock, moved by whole days.
host::DateTime dayStart(long days) {
    Value d = host::RelativeDate(Value(host::clockNow().date), Value(days));
    return host::DateTime{d.date(), host::Time{}};
}

std::string sqlDateText(const host::DateTime& dt) {
    return host::FormatValue(Value(dt), "yyyy-mm-dd hh:mm:ss");
}

// A plain message: the application title, OK only, the host's default icon.
void tell(const std::string& text) { host::MessageBox(gvar.apptitle, text); }

}  // namespace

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
    const Value today(dayStart(0));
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
// Totals, pay-all and record checks
// ============================================================================

Value rp_w_pay_record::lineValue(long row, const std::string& column) const {
    if (ib_in_line_change && row == il_change_row && column == is_change_column) {
        if (column == "coin_no") return Value(is_change_data);
        return host::Dec(Value(is_change_data));
    }
    return dw_2.GetItem(row, column);
}

int rp_w_pay_record::wf_paid_amt() {
    ib_currency_told = false;
    // The pending edit, unless the total is asked for from inside the line
    // grid's own item change (which is handling that edit).
    if (!ib_in_line_change) dw_2.AcceptText();
    id_payamt = Decimal(0);
    const long n = dw_2.RowCount();
    if (n <= 0) return -1;
    for (long i = 1; i <= n; ++i) {
        // The payment settles payment / discount of its item.
        Decimal amount = decOf(lineValue(i, "payment")) / discountOf(lineValue(i, "sheet_discount"));
        if (amount.isZero()) continue;
        const std::string currency = textOf(gfunc.pub_f_str2str(lineValue(i, "coin_no")));
        const bool positive = decOf(dw_2.GetItem(i, "pay_type")) == Decimal(1);
        if (currency.empty()) {
            host::MessageBox(gvar.apptitle, "第" + std::to_string(i) + "行没有选择(输入)币种！");
            ib_currency_told = true;
            return -1;
        }
        // Into the base currency; an RMB line is never multiplied.
        if (currency != "RMB") amount = amount * decOf(dw_2.GetItem(i, "rate"));
        ii_amtflag = 1;
        id_payamt = positive ? id_payamt + amount : id_payamt - amount;
    }
    const long headRow = dw_1.GetRow();
    if (headRow >= 0) {
        if (headRow > 0) dw_1.SetItem(headRow, "sheet_amount", Value(id_payamt));
        wf_sheet_amount("RMB", Value(id_payamt));
    }
    return 1;
}

int rp_w_pay_record::wf_paid_all(const std::string& as_type) {
    const long n = dw_2.RowCount();
    if (n <= 0) {
        tell("目前单据中没有帐款信息！");
        return -1;
    }
    // The caption tells what the press does: "全部..." pays everything.
    const std::string label = uo_1.cb_other2.Text();
    const bool payAll = label.rfind("全部", 0) == 0;
    for (long i = 1; i <= n; ++i) {
        Value pay = payAll ? gfunc.pub_f_dec2dec(dw_2.GetItem(i, "rp_yfamt")) : Value(Decimal(0));
        dw_2.SetItem(i, "payment", pay);
    }
    const std::string stem = payAll ? "清除" : "全部";
    uo_1.uf_buttom_label(2, stem + (upperAscii(as_type) == "RP" ? "付" : "收") + "清");
    // The payments are changes of the record, to be saved (a read-only
    // record, approved or balanced, has nothing to save).
    if (dw_2.Describe("datawindow.readonly") != "yes") uo_1.cb_save.SetEnabled(true);
    if (dw_2.AcceptText() == -1) return -1;
    if (wf_paid_amt() == -1) return -1;
    return 1;
}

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
    is_supcust = textOf(dw_1.GetItemString(row, "supcust_no"));
    Value name;
    if (data::readPartnerDistinctName(tx, Value(is_supcust), name) != 0) {
        tell("供应商(客户)不能为空(或非法)，请重新输入！");
        return -1;
    }
    is_supname = textOf(name);
    // The payment way.
    is_pay_type = textOf(dw_1.GetItemString(row, "pay_way"));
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

bool rp_w_pay_record::setBalanceCondition(const std::string& condition) {
    std::string select = dw_2.Describe("datawindow.Table.Select");
    while (!select.empty() && (select.back() == ' ' || select.back() == '\n' || select.back() == '\r'))
        select.pop_back();
    // The closing four characters are the balance condition.
    if (select.size() >= 4) select = select.substr(0, select.size() - 4);
    return dw_2.Modify("DataWindow.Table.Select='" + select + condition + "'").empty();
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
    if (!setBalanceCondition("<> 0")) return;
    if (dw_2.Retrieve(Value(code)) >= 1) {
        dw_1.Modify("supcust_no.protect = '1'");
        return;
    }
    if (host::MessageBox(gvar.apptitle,
                         "您和此单位没有帐款信息，或你们的往来账已平衡！"
                         "\n\n是否显示往来平衡账？\n<是>-显示所有已平衡的往来账;\n<否>-不显示，没有当前单位的帐款信息。",
                         host::Icon::Question, host::Buttons::YesNo, 2) != 1)
        return;
    // The balanced items, as a read-only view.
    if (!setBalanceCondition("=  0")) return;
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
        dw_1_itemchanged(row, "supcust_no", textOf(dw_1.GetItemString(row, "supcust_no")));
    return host::defaultResult();
}

// ============================================================================
// Settlement line entry
// ============================================================================

long rp_w_pay_record::dw_2_itemchanged(long row, const std::string& column, const std::string& data) {
    if (row < 1) return host::defaultResult();
    uo_1.cb_save.SetEnabled(true);
    host::Transaction& tx = framework::sqlca();
    // The amount due and the currency as stored before this change.
    const Value due = gfunc.pub_f_dec2dec(dw_2.GetItem(row, "rp_yfamt"));
    const Value coin = gfunc.pub_f_str2str(dw_2.GetItemString(row, "coin_no"));
    // The rate of the line's currency, 1 where the table has none or 0.
    Value rate(Decimal(0)), found, name;
    if (data::readCurrencyRate(tx, coin, found, name) == 0) rate = found;
    if (!rate.isNull() && rate.dec().isZero()) rate = Value(Decimal(1));
    dw_2.SetItem(row, "rate", rate);
    const std::string col = lowerAscii(column);
    if (col == "sheet_discount") {
        const Decimal d = host::Dec(Value(data)).dec();
        if (d <= Decimal(0) || d > Decimal(1)) {
            host::MessageBox(gvar.apptitle, "折扣率不能大于1.00,不能小于或等于0, 请重新输入!");
            dw_2.SetItem(row, "sheet_discount", Value(Decimal(0)));
            ib_line_rejected = true;
            return 1;
        }
    } else if (col == "coin_no") {
        // The new currency's rate; an unknown one keeps the rate found above.
        if (data::readCurrencyRate(tx, Value(data), found, name) == 0) rate = found;
        if (!rate.isNull() && rate.dec().isZero()) rate = Value(Decimal(1));
        dw_2.SetItem(row, "rate", rate);
    } else if (col == "payment") {
        const Value pay = host::IsNumber(Value(data)).boolean() ? host::Dec(Value(data)) : Value::null(host::VType::Decimal);
        if (!pay.isNull() && !due.isNull() && pay.dec() > due.dec()) {
            if (host::MessageBox(gvar.apptitle, "您的现付金额大于尚欠金额, 是否继续?", host::Icon::Information,
                                 host::Buttons::OKCancel, 2) != 1) {
                dw_2.SetItem(row, "payment", Value(Decimal(0)));
                ib_line_rejected = true;
                return 1;
            }
        }
    }
    // The totals, with the value being entered.
    ib_in_line_change = true;
    il_change_row = row;
    is_change_column = col;
    is_change_data = data;
    wf_paid_amt();
    ib_in_line_change = false;
    return host::defaultResult();
}

long rp_w_pay_record::dw_2_itemerror(long row, const std::string& column, const std::string& data) {
    // A value the line entry refused has been explained already: the grid
    // keeps the focus without a second message.
    if (ib_line_rejected) {
        ib_line_rejected = false;
        return 1;
    }
    return pub_w_sheetno_input::dw_2_itemerror(row, column, data);
}

// ============================================================================
// Saving and approving
// ============================================================================

bool rp_w_pay_record::anyPaidLine() const {
    // Paid as the rows would be written: a payment below half a cent
    // writes no row, so it does not make the record worth a number.
    for (long i = 1; i <= dw_2.RowCount(); ++i)
        if (!recordedPayment(dw_2.GetItem(i, "payment")).isZero()) return true;
    return false;
}

int rp_w_pay_record::saveFailed(db::UnitOfWork& unit, const std::string& message, bool tellFirst) {
    if (tellFirst && !message.empty()) host::MessageBox(gvar.apptitle, message);
    unit.rollback();
    // A number drawn by this call went back with the rollback.
    if (ib_drawn) {
        is_sheetno = is_saved_sheetno;
        is_optype = is_saved_optype;
        const long row = dw_1.GetRow();
        if (row > 0) dw_1.SetItem(row, "sheet_no", is_saved_sheetno.empty() ? Value::null(host::VType::String)
                                                                           : Value(is_saved_sheetno));
        ib_drawn = false;
    }
    if (!tellFirst && !message.empty()) host::MessageBox(gvar.apptitle, message);
    return -1;
}

int rp_w_pay_record::staleRecord(db::UnitOfWork& unit) {
    saveFailed(unit, "");
    host::MessageBox(gvar.apptitle, "单据已在其他工作站修改，本次修改没有保存。请关闭单据后重新打开！",
                     host::Icon::StopSign, host::Buttons::OK, 1);
    return -1;
}

int rp_w_pay_record::wf_save_data(const std::string& as_approve) {
    const bool approving = as_approve == "1";
    ib_drawn = false;
    // The pending edits and the head's values.
    if (dw_1.AcceptText() == -1 || dw_2.AcceptText() == -1) return -1;
    const long headRow = dw_1.GetRow();
    if (headRow <= 0) return -1;
    const std::string other1 = textOf(dw_1.GetItemString(headRow, "other1"));
    const std::string other2 = textOf(dw_1.GetItemString(headRow, "other2"));
    const std::string other3 = textOf(dw_1.GetItemString(headRow, "other3"));
    idt_settle = dw_1.GetItemDateTime(headRow, "settle_date");
    is_pay_type = textOf(dw_1.GetItemString(headRow, "pay_way"));
    const Value operDate = dw_1.GetItemDateTime(headRow, "oper_date");
    // One unit of work from the first read to the commit: every stop rolls
    // back whatever the call wrote.
    host::Transaction& tx = framework::sqlca();
    db::UnitOfWork unit(tx);
    // The head.
    if (wf_data_check() == -1) return -1;
    // Something must be paid: a record without a paid line is not written.
    const int total = wf_paid_amt();
    if (total == -1 && ib_currency_told) return -1;
    if (total == -1 || (id_payamt.isZero() && ii_amtflag == 0) || !anyPaidLine()) {
        host::MessageBox(gvar.apptitle, paymentMode() ? "您本次没有付款金额！" : "您本次没有收款金额！");
        return -1;
    }
    // The first save of a new record: the operator confirms the total,
    // then the record gets its number.
    if (is_optype == "ADD" && !approving) {
        const std::string amount = paymentMode() ? host::FormatValue(Value(id_payamt), "#,##0.00")
                                                 : host::FormatValue(Value(id_payamt), gvar.moneymask);
        const std::string text = paymentMode()
                                     ? "确定付给供应商或客户[" + is_supname + "]人民币: " + amount + "?"
                                     : "确定收客户或供应商[" + is_supname + "]人民币: " + amount + "?";
        if (host::MessageBox(gvar.apptitle, text, host::Icon::Question, host::Buttons::OKCancel, 2) == 2) return -1;
        const std::string number = gfunc.pub_f_get_sheeno(paymentMode() ? "RP" : "CP");
        if (number.empty()) return -1;
        is_saved_sheetno = is_sheetno;
        is_saved_optype = is_optype;
        ib_drawn = true;
        is_sheetno = number;
        dw_1.SetItem(headRow, "sheet_no", Value(number));
    }
    // An approved record is not written again.
    const std::string approved = gfunc.pub_f_if_sheetapproved(kRecordTable, is_sheetno);
    if (approved == "1") return saveFailed(unit, "此单据已审核，不可再对其操作!");
    // A state that could not be read is not taken for "not approved".
    if (approved != "0") return saveFailed(unit, "保存失败");
    // An approval marks the stored rows first, only those not yet
    // approved: a second workstation approving the same record finds none
    // (it waits for the first one's unit) and adds nothing.
    if (approving) {
        const long marked = data::markRecordApproved(tx, is_sheetno);
        if (marked < 0) return saveFailed(unit, "保存失败");
        if (marked == 0) {
            Value approvedRows;
            if (data::countApprovedRecordRows(tx, is_sheetno, approvedRows) != 0) return saveFailed(unit, "保存失败");
            if (approvedRows.lng() > 0) return saveFailed(unit, "此单据已审核，不可再对其操作!");
        }
    }
    // The lines. Each stored row must still hold what this window last
    // read or wrote; `written` is what the rows hold once this call commits.
    std::map<std::string, data::StoredRecordRow> written = im_stored;
    const long n = dw_2.RowCount();
    for (long i = 1; i <= n; ++i) {
        const std::string voucher = textOf(dw_2.GetItemString(i, "voucher_no"));
        const Value discount(discountOf(dw_2.GetItem(i, "sheet_discount")));
        // The payment as the record row keeps it (its column holds 2 places),
        // so that the row and the item's paid amount tell the same sum.
        const Decimal payment = recordedPayment(dw_2.GetItem(i, "payment"));
        const std::string l1 = textOf(dw_2.GetItemString(i, "other1"));
        const std::string l2 = textOf(dw_2.GetItemString(i, "other2"));
        const std::string l3 = textOf(dw_2.GetItemString(i, "other3"));
        Value stored;
        const auto was = im_stored.find(voucher);
        if (payment.isZero()) {
            // A line no longer paid keeps no row of this record.
            if (is_optype == "MOD") {
                if (data::countReceiptRows(tx, is_sheetno, voucher, stored) != 0) return saveFailed(unit, "保存失败");
                if (stored.lng() > 0) {
                    if (was == im_stored.end()) return staleRecord(unit);
                    const long removed = data::deleteRecordRow(tx, is_sheetno, voucher, was->second);
                    if (removed < 0) return saveFailed(unit, "保存失败");
                    if (removed == 0) return staleRecord(unit);
                } else if (was != im_stored.end()) {
                    return staleRecord(unit);
                }
                written.erase(voucher);
            }
            continue;
        }
        const std::string coin = textOf(dw_2.GetItemString(i, "coin_no"));
        if (coin.empty())
            return saveFailed(unit, "第" + std::to_string(i) + "行没有选择(输入)币种，保存失败！", true);
        // The rate into RMB, read again from the currency table.
        Decimal rate(1);
        if (coin != "RMB") {
            Value r, name;
            if (data::readCurrencyRate(tx, Value(coin), r, name) != 0 || r.isNull())
                return saveFailed(unit, "选择的币种不存在,请重新选择付款币种!");
            rate = r.dec();
        }
        const Decimal paymentR = payment * rate;
        // The approval adds the settled part of the item, in RMB, to its
        // paid amount; exactly one item must take it.
        if (approving) {
            const Value settled((paymentR / discount.dec()).round(4));
            if (data::addToAccountItem(tx, voucher, settled, discount, l1, l2, l3) != 1)
                return saveFailed(unit, "保存失败");
        }
        data::RecordRow rec;
        rec.sheetNo = is_sheetno;
        rec.settleNo = voucher;
        rec.supcustNo = is_supcust;
        rec.settleDate = idt_settle;
        rec.sheetAmount = Value(payment);
        rec.coinNo = coin;
        rec.payWay = is_pay_type;
        rec.approveFlag = approving ? "1" : "0";
        rec.operId = gvar.operinfo.operid;
        rec.operDate = operDate;
        rec.other1 = other1;
        rec.other2 = other2;
        rec.other3 = other3;
        rec.discount = discount;
        rec.totalAmount = Value(payment / discount.dec());
        if (data::countReceiptRows(tx, is_sheetno, voucher, stored) != 0) return saveFailed(unit, "保存失败");
        // A row this window has not seen, or one that is gone, was written
        // or removed by another workstation.
        if ((stored.lng() == 0) != (was == im_stored.end())) return staleRecord(unit);
        if (stored.lng() == 0) {
            if (data::insertRecordRow(tx, rec) != 1) return saveFailed(unit, "保存失败");
        } else {
            const long updated = data::updateRecordRow(tx, rec, was->second);
            if (updated < 0) return saveFailed(unit, "保存失败");
            if (updated != 1) return staleRecord(unit);
        }
        written[voucher] = data::StoredRecordRow{rec.sheetAmount, rec.discount, rec.coinNo};
    }
    // Every row of the record is one of the lines on display: a row that
    // another workstation wrote for an item not shown here stops the save
    // (an approval would mark it approved without settling its item).
    Value rows;
    if (data::countRecordRows(tx, is_sheetno, rows) != 0) return saveFailed(unit, "保存失败");
    if (rows.lng() != static_cast<long long>(written.size())) return staleRecord(unit);
    // One unit of work.
    if (!unit.commit()) return saveFailed(unit, "保存失败");
    im_stored = std::move(written);
    // The record on display is now a saved one.
    if (ib_drawn) is_optype = "MOD";
    ib_drawn = false;
    // An approved record is locked.
    if (approving) {
        dw_1.Modify("DataWindow.ReadOnly = yes");
        dw_2.Modify("DataWindow.ReadOnly = yes");
        uo_1.cb_save.SetEnabled(false);
    }
    return 1;
}

long rp_w_pay_record::ue_save() {
    ib_saved = false;
    if (wf_save_data("0") == -1) return host::defaultResult();
    ib_saved = true;
    uo_1.uf_cb_enabled(2, false);
    uo_1.uf_cb_enabled(3, true);
    uo_1.cb_select.SetEnabled(false);
    if (host::MessageBox(gvar.apptitle, "保存成功!,是否审核该单据", host::Icon::Question, host::Buttons::YesNo, 1) == 1)
        uo_1.TriggerEvent("ue_confirm", {Value(true)});
    return host::defaultResult();
}

long rp_w_pay_record::ue_approve() {
    pub_w_sheetno_input::ue_approve();
    // The framework's approval gate: a saved, unchanged, unapproved record.
    if (!wf_approve_ready()) return host::defaultResult();
    if (dw_1.AcceptText() == -1 || dw_2.AcceptText() == -1) return host::defaultResult();
    if (wf_save_data("1") == -1) return host::defaultResult();
    host::MessageBox(gvar.apptitle, "审核成功!", host::Icon::Information, host::Buttons::OK, 1);
    dw_1.uf_mark(true, "已审核", "2");
    const long headRow = dw_1.GetRow();
    for (long r = 1; r <= dw_1.RowCount(); ++r) dw_1.SetItem(r, "approve_flag", Value("1"));
    dw_1.SetRow(headRow);
    dw_1.ResetUpdate();
    uo_1.cb_select.SetEnabled(false);
    uo_1.cb_confirm.SetEnabled(false);
    uo_1.uf_cb_enabled(12, false);
    return host::defaultResult();
}

// ============================================================================
// Loading and choosing a saved record
// ============================================================================

long rp_w_pay_record::loadHead() {
    dw_1.Retrieve(Value(is_sheetno));
    if (dw_1.RowCount() > 0 && dw_1.GetRow() < 1) dw_1.SetRow(1);
    const long headRow = dw_1.GetRow();
    if (headRow > 0) wf_textset("supcust_no", textOf(dw_1.GetItemString(headRow, "supcust_no")));
    return headRow;
}

void rp_w_pay_record::appendLine(const LoadedLine& l) {
    const long r = dw_2.InsertRow(0);
    dw_2.SetItem(r, "pay_type", l.payType);
    dw_2.SetItem(r, "voucher_no", l.voucher);
    dw_2.SetItem(r, "sheet_amount", l.sheetAmount);
    dw_2.SetItem(r, "sheet_discount", l.discount);
    dw_2.SetItem(r, "paid_amount", l.paidAmount);
    dw_2.SetItem(r, "pay_date", l.payDate);
    dw_2.SetItem(r, "notpaid_amount", l.notPaid);
    dw_2.SetItem(r, "payment", l.payment);
    dw_2.SetItem(r, "coin_no", l.coin);
    dw_2.SetItem(r, "rate", l.rate);
    dw_2.SetItem(r, "tax_amount", l.taxAmount);
}

void rp_w_pay_record::wf_mod_data() {
    im_stored.clear();
    const long headRow = loadHead();
    if (headRow <= 0) return;
    host::Transaction& tx = framework::sqlca();
    // One line per distinct settled item of the record: what the record
    // pays on it, and the item's figures now.
    db::Cursor recpay_cur(tx, data::recordLinesQuery(), {Value(is_sheetno)});
    if (recpay_cur.open() == 0) {
        Value settleNo;
        LoadedLine l;
        while (recpay_cur.fetch({&settleNo, &l.payment, &l.coin, &l.rate, &l.discount}) == 0) {
            im_stored[textOf(settleNo)] = data::StoredRecordRow{l.payment, l.discount, textOf(l.coin)};
            // An item that is gone shows its number and payment only.
            if (data::readAccountItem(tx, textOf(settleNo), l.voucher, l.sheetAmount, l.paidAmount, l.payDate,
                                      l.notPaid, l.taxAmount, l.payType) != 0)
                l.voucher = settleNo;
            appendLine(l);
            l = LoadedLine{};
        }
        recpay_cur.close();
    }
    // Read-only and stamped when approved, editable otherwise.
    const bool approved = textOf(dw_1.GetItemString(dw_1.GetRow(), "approve_flag")) == "1";
    dw_1.Modify(approved ? "datawindow.readonly=yes" : "datawindow.readonly=no");
    dw_2.Modify(approved ? "datawindow.readonly=yes" : "datawindow.readonly=no");
    uo_1.uf_cb_enabled(2, false);
    uo_1.uf_cb_enabled(3, !approved);
    uo_1.cb_edit.SetEnabled(!approved);
    if (approved) uo_1.uf_cb_enabled(12, false);
    dw_1.uf_mark(false, "已审核", "2");
    if (approved) dw_1.uf_mark(true, "已审核", "2");
    // A saved record keeps its partner.
    dw_1.Modify("supcust_no.protect = '1'");
    wf_paid_amt();
}

void rp_w_pay_record::wf_mod() {
    const long headRow = loadHead();
    host::Transaction& tx = framework::sqlca();
    // Every settled item with its own discount and currency, nothing paid.
    db::Cursor set_no(tx, data::recordSettledQuery(), {Value(is_sheetno)});
    if (set_no.open() == 0) {
        Value settleNo;
        LoadedLine l;
        while (set_no.fetch({&settleNo}) == 0) {
            if (data::readAccountItemWithDiscount(tx, textOf(settleNo), l.voucher, l.sheetAmount, l.discount,
                                                  l.paidAmount, l.payDate, l.notPaid, l.coin, l.taxAmount,
                                                  l.payType) == 0) {
                l.payment = Value(Decimal(0));
                appendLine(l);
            }
            l = LoadedLine{};
        }
        set_no.close();
    }
    if (headRow > 0)
        wf_sheet_amount(textOf(dw_1.GetItemString(headRow, "coin_no")), dw_1.GetItemDecimal(headRow, "sheet_amount"));
    dw_1.Modify("datawindow.readonly=yes");
    dw_2.Modify("datawindow.readonly=yes");
}

long rp_w_pay_record::ue_sheet() {
    // Unsaved changes: save first, go on, or stay.
    if (uo_1.cb_save.Enabled) {
        const int answer = host::MessageBox(gvar.apptitle, "数据已修改，是否保存?", host::Icon::Question,
                                            host::Buttons::YesNoCancel, 3);
        if (answer == 3) return host::defaultResult();
        if (answer == 1) {
            uo_1.TriggerEvent("ue_save");
            // A save that failed or was refused keeps the record on display.
            if (!ib_saved) return host::defaultResult();
        }
    }
    // The records of the last N days, up to tomorrow 00:00:00.
    const long days = gvar.query_day > 0 ? gvar.query_day : 30;
    const std::string start = sqlDateText(dayStart(-days));
    const std::string end = sqlDateText(dayStart(1));
    // The list opens in the mode of a stored record.
    const std::string oldOptype = is_optype;
    is_optype = "MOD";
    // The list's statement and column labels of the mode.
    std::string pattern, labels;
    if (receiptMode()) {
        pattern = "CP%";
        labels = "approve_flag1_t.text='审核标志' supcust_no='客户' pay_way='收款方式' settle_date='收款日期'";
    } else if (paymentMode()) {
        pattern = "RP%";
        labels = "approve_flag1_t.text='审核标志' supcust_no='供应商' pay_way='付款方式' settle_date='付款日期'";
    }
    std::string sql;
    if (!pattern.empty())
        sql = "select distinct ( CASE approve_flag "
              " WHEN '1' then '已审核'    WHEN '0' then '未审核'    ELSE '其它'   END ) AS approve_flag1, "
              "sheet_no , supcust_no, pay_way, settle_date, oper_id "
              " from rp_t_recpay_record_info where oper_date >= '" +
              start + "' and oper_date <= '" + end + "' " + " and sheet_no like '" + pattern + "' ";
    // The chooser; nothing chosen leaves the sheet as it was.
    host::Message().StringParm.clear();
    gfunc.pub_f_choose_code("选择" + is_sheetname, "grid", sql, "sheet_no", "sheet_no", "N",
                            "approve_flag1 = '已审核'", labels);
    const std::string answer = host::Message().StringParm;
    if (answer.empty()) {
        is_optype = oldOptype;
        return host::defaultResult();
    }
    // The chosen record.
    dw_1.Reset();
    dw_2.Reset();
    is_sheetno = trimSpace(gfunc.pub_f_xsubs(gfunc.pub_f_xsubs(answer, "|", 1), "^", 1));
    wf_mod_data();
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

// ============================================================================

void registerWindows() {
    grids::registerAll();
    host::WindowRegistry::add<rp_w_pay_record>("rp_w_pay_record");
}

}  // namespace accounts
