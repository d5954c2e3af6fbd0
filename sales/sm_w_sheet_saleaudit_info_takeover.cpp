// The head's buttons of the sales sheet: the customer chooser
// (cb_sup_cust) and the taking over of a sales order (cb_voucher_no).
#include "data/sales_money_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/functions.h"
#include "host/message.h"
#include "host/text.h"
#include "host/ui.h"
#include "sales/sm_w_sheet_saleaudit_info.h"

namespace sales {

using framework::gfunc;
using framework::gvar;
using host::text::lowerAscii;
using host::text::trimSpace;
using host::Decimal;
using host::Value;

namespace {

Value maskText(const Value& v) {
    if (v.isNull()) return Value::null(host::VType::String);
    return host::String(v, Value(gvar.numbermask));
}

}  // namespace

long sm_w_sheet_saleaudit_info::dw_1_buttonclicked(long row, long actionReturnCode, const std::string& object) {
    pub_w_sheetno_input::dw_1_buttonclicked(row, actionReturnCode, object);
    if (row < 1) return host::defaultResult();
    const std::string button = lowerAscii(object);
    if (button == "cb_voucher_no") {
        // An approved sheet takes over no order.
        if (wf_line_refused_approved()) return host::defaultResult();
        // The sales orders that are approved, still valid (through the day
        // after their last valid day) and not fully sold.
        gfunc.pub_f_choose_code("通用选择", "grid", data::salesOrderPickStatement(), "sheet_no", "sheet_no", "N",
                                "date(valid_date)  >= RelativeDate(today(), -1) and (order_status1 <> '全部销售')",
                                "order_status1_t.text='订单状态' sup_no_t.text='客户'");
        const std::string answer = host::Message().StringParm;
        if (answer.empty()) return host::defaultResult();
        const std::string orderNo = gfunc.pub_f_xsubs(answer, "^", 1);
        dw_1.SetItem(row, "voucher_no", Value(orderNo));
        wf_select_smhead(orderNo, row);
        wf_drop_lines();
        wf_co_select(orderNo);
    } else if (button == "cb_sup_cust") {
        // An approved sheet keeps its customer.
        if (wf_line_refused_approved()) return host::defaultResult();
        wf_set_supcust("通用选择客户信息", "C", "supcust_no", dw_1, "customer_no", row);
    }
    // The sheet has changed: it can be saved, not approved, and its totals
    // follow its lines.
    if (dw_2.AcceptText() == -1) return host::defaultResult();
    uo_1.uf_cb_enabled(2, true);
    uo_1.uf_cb_enabled(3, false);
    wf_set_amount();
    return host::defaultResult();
}

// The order's customer, branch, salesman and memo go into the head, with
// the part of its deposit that no other stored sales sheet carries (never
// below zero). An order that cannot be read leaves those columns empty.
int sm_w_sheet_saleaudit_info::wf_select_smhead(const std::string& as_sheet, long al_row) {
    host::Transaction& tx = framework::sqlca();
    const Value noText = Value::null(host::VType::String);
    Value customer = noText, branch = noText, salesman = noText, deposit(Decimal(0)), memo = noText;
    if (data::readSalesOrderHead(tx, Value(as_sheet), customer, branch, salesman, deposit, memo) != 0) {
        customer = branch = salesman = memo = noText;
        deposit = Value(Decimal(0));
    }
    dw_1.SetItem(al_row, "customer_no", customer);
    wf_textset("customer_no", framework::cellText(customer));
    dw_1.SetItem(al_row, "branch_no", branch);
    wf_textset("branch_no", framework::cellText(branch));
    dw_1.SetItem(al_row, "sale_man", salesman);
    // The deposits of the stored sheets made from this order, the sheet on
    // screen left out (its own deposit is the one being replaced).
    Value taken(Decimal(0));
    if (data::readTakenDeposits(tx, Value(as_sheet), Value(is_sheetno), taken) != 0 || taken.isNull())
        taken = Value(Decimal(0));
    Decimal remaining = (deposit.isNull() ? Decimal(0) : deposit.dec()) - taken.dec();
    if (remaining < Decimal(0)) remaining = Decimal(0);
    dw_1.SetItem(al_row, "paid_amount", Value(remaining));
    dw_1.SetItem(al_row, "other1", memo);
    return 1;
}

// Drops every line of the sheet before an order's lines come in. The
// stored ones are deleted with the next save, so that the sheet keeps
// exactly the lines shown.
void sm_w_sheet_saleaudit_info::wf_drop_lines() {
    for (long r = dw_2.RowCount(); r >= 1; --r) dw_2.DeleteRow(r);
}

// Appends one line for each line of the order, at the order's price and
// quantity.
int sm_w_sheet_saleaudit_info::wf_co_select(const std::string& as_sheet) {
    auto rs = data::querySalesOrderLines(framework::sqlca(), Value(as_sheet));
    if (!rs) return 1;
    while (rs->next() == 1) {
        const Value item = rs->get(0), name = rs->get(1), subno = rs->get(2), size = rs->get(3),
                    unit = rs->get(4), price = rs->get(5), qty = rs->get(6), subname = rs->get(7),
                    area = rs->get(8), other1 = rs->get(9), other2 = rs->get(10), other3 = rs->get(11),
                    lineMemo = rs->get(13), basePrice = rs->get(14);
        Value num1 = rs->get(12);
        if (num1.isNull() || num1.dec().isZero()) num1 = Value(Decimal(1));
        const long r = dw_2.InsertRow(0);
        if (r < 1) break;
        dw_2.SetItem(r, "sheet_no", Value(""));
        dw_2.SetItem(r, "item_no", item);
        dw_2.SetItem(r, "item_subno", subno);
        dw_2.SetItem(r, "item_name", name);
        dw_2.SetItem(r, "item_size", size);
        dw_2.SetItem(r, "unit_no", unit);
        dw_2.SetItem(r, "sale_qnty", qty);
        dw_2.SetItem(r, "sale_price", price);
        dw_2.SetItem(r, "real_price", price);
        dw_2.SetItem(r, "num1", num1);
        dw_2.SetItem(r, "other2", maskText(qty.isNull() ? qty : Value(qty.dec() / num1.dec())));
        dw_2.SetItem(r, "other3",
                     maskText(price.isNull() || qty.isNull() ? Value::null(host::VType::Decimal)
                                                             : Value(price.dec() * qty.dec())));
        dw_2.SetItem(r, "item_subname", subname);
        dw_2.SetItem(r, "product_area", area);
        dw_2.SetItem(r, "item_other1", other1);
        dw_2.SetItem(r, "item_other2", other2);
        dw_2.SetItem(r, "item_other3", other3);
        dw_2.SetItem(r, "other1", lineMemo);
        dw_2.SetItem(r, "price", basePrice);
    }
    return 1;
}

}  // namespace sales
