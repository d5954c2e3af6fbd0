// The head's entry rules of the sales sheet (itemchanged of dw_1), the head
// discount on the lines and the customer's credit check.
#include "data/account_items.h"
#include "data/sales_money_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "framework/receipts.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"
#include "sales/sm_w_sheet_saleaudit_info.h"

namespace sales {

using framework::gfunc;
using framework::gvar;
using framework::warn;
using host::text::lowerAscii;
using host::text::trimSpace;
using host::Decimal;
using host::Value;

namespace {

Decimal decimalOf(const Value& v) { return v.isNull() ? Decimal(0) : v.dec(); }

}  // namespace

// ============================================================================
// Every change of a head value
// ============================================================================

long sm_w_sheet_saleaudit_info::dw_1_itemchanged(long row, const std::string& column, const std::string& data) {
    // The framework's part: the sheet can be saved, not approved.
    pub_w_sheetno_input::dw_1_itemchanged(row, column, data);
    if (column.empty() || row <= 0) return host::defaultResult();
    const std::string col = lowerAscii(column);
    // The code must be known.
    const std::string known = wf_textset(col, data);
    if (known == "0") return 1;
    // A code typed with blanks around it was found by its trimmed text: the
    // column keeps that code, not the typed text.
    const std::string code = trimSpace(data);
    const bool retyped = known == "1" && code != data;

    if (col == "discount") {
        // The new rate on every line, and the totals again. The grid takes
        // the typed rate only after this handler, so it is put in first.
        dw_1.SetItem(row, "discount", host::Dec(Value(code)));
        wf_dis_amount();
        wf_set_amount();
        return host::defaultResult();
    }

    if (col == "customer_no") {
        if (wf_credit_amt(code, row) == -1) return 2;
        if (retyped) dw_1.SetItem(row, col, Value(code));
        // The payment due date by the customer's settlement mode, which the
        // window also remembers.
        Value mode, dayOfMonth, days;
        if (data::readSettlementMode(framework::sqlca(), Value(code), mode, dayOfMonth, days) == 0) {
            is_checkflag = framework::cellText(mode);
            Value due;
            if (wf_pay_date(is_checkflag, host::clockNow().date, dayOfMonth, days, due))
                dw_1.SetItem(row, "pay_date", due);
        }
        return retyped ? 2 : host::defaultResult();
    }

    if (col == "voucher_no") {
        // The number must name a sales order that can still be taken over.
        const std::string orderNo = code;
        Value n(0);
        // Valid through yesterday at least: later than the day before.
        const host::Date dayBefore = host::fn::RelativeDate(Value(host::clockNow().date), Value(-2)).date();
        data::countTakeableSalesOrders(framework::sqlca(), Value(orderNo),
                                       Value(host::DateTime{dayBefore, host::Time{23, 59, 59}}), n);
        if (n.isNull() || n.lng() <= 0) {
            warn("没有找到此销售单号[" + orderNo + "]，请重新输入！");
            return 2;
        }
        // Its head, remaining deposit and lines replace the sheet's.
        wf_select_smhead(orderNo, row);
        wf_drop_lines();
        wf_co_select(orderNo);
        wf_set_amount();
        // The sheet keeps the order's number without the blanks typed
        // around it: the deposits taken from the order are found by it.
        if (orderNo != data) {
            dw_1.SetItem(row, col, Value(orderNo));
            return 2;
        }
        return host::defaultResult();
    }

    if (col == "paid_amount") {
        // The deposit comes from the source order: only with one, confirmed,
        // and between zero and the sheet amount.
        const std::string source = framework::cellText(dw_1.GetItemString(row, "voucher_no"));
        const Decimal sheetAmount =
            dw_2.RowCount() > 0 ? decimalOf(dw_2.GetItemDecimal(1, "c_total_amount")) : Decimal(0);
        if (source.empty()) {
            warn("没有原始单号,不能输入订金. 请输入原始单号!");
            return 2;
        }
        if (host::MessageBox(gvar.apptitle,
                             "[销售单]的订金由[销售订单]给出,修改可能影响帐款的平衡. \n\n请确认是否要修改订金金额?",
                             host::Icon::Exclamation, host::Buttons::YesNo, 2) != 1)
            return 2;
        const Decimal deposit = decimalOf(host::Dec(Value(data)));
        if (deposit < Decimal(0)) {
            warn("订金金额不能为负，请重新输入!");
            return 2;
        }
        if (deposit > sheetAmount) {
            warn("订金金额不能大于单据金额，请重新输入!");
            return 2;
        }
        return host::defaultResult();
    }

    // The found code is already in the column.
    if (retyped) {
        dw_1.SetItem(row, col, Value(code));
        return 2;
    }
    return host::defaultResult();
}

// The payment due date of a settlement mode, from today: '0' and '3' today,
// '1' today plus the days, '2' the day of the month in the following month
// (February at most the 28th, April, June, September and November at most
// the 30th). false for any other mode (the date stays as it is). A missing
// parameter, or a day that is no day of a month, gives an empty date.
bool sm_w_sheet_saleaudit_info::wf_pay_date(const std::string& mode, const host::Date& today,
                                            const Value& dayOfMonth, const Value& days, Value& due) {
    const Value none = Value::null(host::VType::DateTime);
    if (mode == "0" || mode == "3") {
        due = Value(host::DateTime{today, {}});
        return true;
    }
    if (mode == "1") {
        if (days.isNull()) {
            due = none;
            return true;
        }
        const Value day = host::fn::RelativeDate(Value(today), Value(static_cast<long long>(days.dec().toLong())));
        due = day.isNull() ? none : Value(host::DateTime{day.date(), {}});
        return true;
    }
    if (mode == "2") {
        if (dayOfMonth.isNull()) {
            due = none;
            return true;
        }
        long long d = dayOfMonth.dec().toLong();
        int year = today.year, month = today.month + 1;
        if (month == 13) {
            month = 1;
            ++year;
        }
        if (month == 2 && d > 28) d = 28;
        if ((month == 4 || month == 6 || month == 9 || month == 11) && d == 31) d = 30;
        host::Date date{year, month, static_cast<int>(d)};
        due = d >= 1 && d <= 31 && date.valid() ? Value(host::DateTime{date, {}}) : none;
        return true;
    }
    return false;
}

// ============================================================================
// The head discount on the lines
// ============================================================================

void sm_w_sheet_saleaudit_info::wf_dis_amount() {
    long headRow = dw_1.GetRow();
    if (headRow <= 0) headRow = 1;
    // The rate just typed is the one read.
    dw_1.AcceptText();
    const Value d = dw_1.GetItemDecimal(headRow, "discount");
    const long lines = dw_2.RowCount();
    if (lines <= 0) return;
    for (long r = 1; r <= lines; ++r) {
        const Value p = gfunc.pub_f_dec2dec(dw_2.GetItemDecimal(r, "sale_price"));
        dw_2.SetItem(r, "discount", d);
        dw_2.SetItem(r, "real_price",
                     p.isNull() || d.isNull() ? Value::null(host::VType::Decimal) : Value(p.dec() * d.dec()));
    }
    // Lines inserted empty from now on start with the head's rate.
    dw_2.Modify("discount.Initial='" + (d.isNull() ? std::string() : d.dec().toString()) + "'");
}

// ============================================================================
// The customer's credit check
// ============================================================================

int sm_w_sheet_saleaudit_info::wf_credit_amt(const std::string& as_custno, long al_row) {
    host::Transaction& tx = framework::sqlca();
    Value limit, name;
    if (data::readCreditLimit(tx, as_custno, limit, name) != 0) return 1;
    // A limit of 0 (or none) means no check for the customer.
    if (limit.isNull() || limit.dec() == Decimal(0)) return 1;
    Decimal debt(0);
    framework::customerOpenDebt(tx, as_custno, debt);
    if (!(debt > limit.dec())) return 1;
    const std::string text =
        "客户" + gfunc.pub_f_str2str(name.isNull() ? std::string() : name.str()) + "[编码为" + as_custno + "]" +
        "目前的欠款金额[RMB" + host::String(Value(debt), Value("#,##0.00")).str() + "]，已超过其信誉额度[RMB" +
        host::String(limit, Value("#,##0.00")).str() + "], " +
        "是否继续做销售单？\n\n注意：如果您想在做销售单时避开信誉额度的检测，请在该客户的基本信\n"
        "息中将信誉额度的值设置为0";
    if (framework::askYesNo(text, 2)) return 1;
    dw_1.SetItem(al_row, "customer_no", Value(""));
    return -1;
}

}  // namespace sales
