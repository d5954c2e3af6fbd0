#include "accounts/rp_w_pay_record.h"
#include "accounts/rp_w_pay_record_internal.h"
#include "data/recpay_records.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"

namespace accounts {

using framework::gfunc;
using framework::gvar;
using host::text::lowerAscii;
using host::text::upperAscii;
using host::Decimal;
using namespace pay_record;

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
        // The payment, as its row will keep it, settles payment / discount
        // of its item.
        Decimal amount = recordedPayment(lineValue(i, "payment")) / discountOf(lineValue(i, "sheet_discount"));
        if (amount.isZero()) continue;
        const std::string currency = cellText(gfunc.pub_f_str2str(lineValue(i, "coin_no")));
        const bool positive = decOf(dw_2.GetItem(i, "pay_type")) == Decimal(1);
        if (currency.empty()) {
            tell("第" + std::to_string(i) + "行没有选择(输入)币种！");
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
            tell("折扣率不能大于1.00,不能小于或等于0, 请重新输入!");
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
        // The payment as its row will keep it is what the question is about.
        const Value pay = host::IsNumber(Value(data)).boolean() ? host::Dec(Value(data)) : Value::null(host::VType::Decimal);
        if (!pay.isNull() && !due.isNull() && recordedPayment(pay) > due.dec()) {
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
    // A discount that is no number gets the rule's own message, in the
    // grid's own box.
    if (lowerAscii(column) == "sheet_discount" && !host::IsNumber(Value(data)).boolean()) {
        host::MessageBox("数据窗口错误", dw_2.Describe("sheet_discount.ValidationMsg"), host::Icon::Exclamation);
        return 1;
    }
    return pub_w_sheetno_input::dw_2_itemerror(row, column, data);
}
}  // namespace accounts
