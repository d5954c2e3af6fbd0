// Approval of the sales sheet with its deposit receipt, the collection at
// approval, and the receipts against the sheet's open account item.
//
// Every unit of work here ends before the operator is told or asked
// anything about it: a failure is told once its unit has rolled back
// (framework::tellAfterUnit), and the collection question and dialog come
// after the approval's unit has committed. What another workstation may
// have changed meanwhile is read again inside the unit: the stored sheet
// (its source order, customer and deposit), the deposit of the source
// order that the approved sheets made from it have taken already, and the
// account item that a receipt settles (framework::writeSalesReceipt).
#include "data/account_items.h"
#include "data/sales_money_reads.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/receipts.h"
#include "framework/sheet_helpers.h"
#include "host/functions.h"
#include "host/message.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"
#include "sales/sm_w_sheet_saleaudit_info.h"

namespace sales {

using framework::cellText;
using framework::gfunc;
using framework::gvar;
using host::Decimal;
using host::Value;

namespace {

Decimal decimalOf(const Value& v) { return v.isNull() ? Decimal(0) : v.dec(); }

// An amount in the money format, as the deposit's note carries it; and
// without the blanks around it, as a message quotes it.
std::string moneyText(const Decimal& d) { return host::String(Value(d), Value(gvar.moneymask)).str(); }
std::string amountText(const Decimal& d) { return host::text::trimSpace(moneyText(d)); }

}  // namespace

long sm_w_sheet_saleaudit_info::ue_approve() {
    pub_w_sheetno_input::ue_approve();
    // A stored sheet without unsaved changes, with lines that can be sold.
    if (!wf_approve_ready()) return host::defaultResult();
    if (!wf_approve_check("branch_no", "item_no", "sale_qnty")) return host::defaultResult();

    // What the receipts take from the sheet.
    const long head = 1;
    const std::string sheetNo = cellText(dw_1.GetItemString(head, "sheet_no"));
    const Decimal sheetAmount = dw_2.RowCount() > 0 ? decimalOf(dw_2.GetItemDecimal(1, "c_total_amount")) : Decimal(0);
    const Value payDate = dw_1.GetItemDateTime(head, "pay_date");
    const std::string customer = cellText(dw_1.GetItemString(head, "customer_no"));
    const std::string payWay = cellText(dw_1.GetItemString(head, "pay_way"));
    const Decimal deposit = decimalOf(gfunc.pub_f_dec2dec(dw_1.GetItemDecimal(head, "paid_amount")));

    // The approval and the deposit receipt are one unit of work: a deposit
    // that cannot reach the account item leaves the sheet unapproved.
    {
        host::Transaction& tx = framework::sqlca();
        db::UnitOfWork unit(tx);
        std::string why;
        const int approved = framework::approveSheet(tx, is_sheetno, "sm_t_salesheet", why);
        if (approved != 1) {
            framework::tellAfterUnit(
                tx, "单据审核失败！\r\n" + (approved < 0 && tx.SQLCode < 0 ? framework::dbErrorText(tx) : why));
            return host::defaultResult();
        }
        if (!wf_approve_reread(tx, customer, deposit)) return host::defaultResult();
        if (deposit > Decimal(0)) {
            const std::string receiptNo = framework::drawSheetNumber(tx, "CP", why);
            if (receiptNo.empty()) {
                framework::tellAfterUnit(tx, "取单据号失败！\r\n" + why);
                return host::defaultResult();
            }
            if (wf_save_pelta(receiptNo, customer, deposit, payDate, payWay, "订金:" + moneyText(deposit)) != 1)
                return host::defaultResult();
        }
        if (!unit.commit()) {
            framework::tellAfterUnit(tx, "数据库错误,销售单[" + is_sheetno + "]审核失败!",
                                     host::Icon::Information);
            return host::defaultResult();
        }
    }

    // The approved sheet: read only, stamped, no sales order to take over.
    uo_1.uf_cb_enabled(3, false);
    dw_1.Modify("datawindow.readonly=yes");
    dw_2.Modify("datawindow.readonly=yes");
    dw_1.Modify("cb_voucher_no.visible='0'");
    uo_1.uf_cb_enabled(4, false);
    dw_1.uf_mark(true, "已审核", "2");
    if (dw_1.GetRow() > 0) {
        dw_1.SetItem(dw_1.GetRow(), "approve_flag", Value("1"));
        dw_1.ResetUpdate();
    }

    // Collection at approval: always, or for a customer who pays at once.
    if (!gvar.pay_atonce && wf_settlement_mode(customer) != "3") return host::defaultResult();
    const Decimal due = sheetAmount - deposit;
    const std::string question =
        "您是否现在对当前销售单进行收款处理? " + std::string("\n单据号: [") + sheetNo + "] 客户编码: [" + customer +
        "] \n收款金额: " + amountText(due) + "元(单据金额-订金金额)" +
        "\n您也可以在[收款单]中处理该销售单的收款业务" + "\n\n选择<是>--执行审核收款动作. 选择<否>--取消收款动作";
    if (!framework::askYesNo(question, 1))
        return host::defaultResult();
    host::Message().StringParm.clear();
    if (host::OpenWithParm("sm_w_sheet_paidall_form", host::Parm(host::String(Value(due)).str())) != 1)
        return host::defaultResult();
    const std::string answer = host::Message().StringParm;
    if (answer == "0") return host::defaultResult();
    // Nothing to collect (an answer that is no amount above zero) draws no
    // receipt and stamps nothing.
    const Value answered = host::Dec(Value(answer));
    if (answered.isNull() || answered.dec() <= Decimal(0)) return host::defaultResult();
    const Decimal collected = answered.dec();

    if (wf_collect(customer, collected, payDate, payWay) != 1) return host::defaultResult();
    const std::string stamp = collected == due ? "全部付款" : "部分付款";
    dw_1.uf_paid_mark(false, stamp, "1");
    dw_1.uf_paid_mark(true, stamp, "1");
    framework::tell("该笔销售的收款登记单审核成功");
    return host::defaultResult();
}

// Inside the approval's unit, after the sheet's row is marked (and held):
// the stored sheet still has the customer and deposit on screen, and the
// source order still has the deposit free that the sheet takes (the
// approved sheets made from it took the rest; the order's row is held
// until the unit ends, so two workstations take it one after the other).
// false: refused, told once the unit has ended.
bool sm_w_sheet_saleaudit_info::wf_approve_reread(host::Transaction& tx, const std::string& customer,
                                                  const Decimal& deposit) {
    Value orderNo, storedCustomer, storedDeposit;
    if (data::readSalesSheetDeposit(tx, Value(is_sheetno), orderNo, storedCustomer, storedDeposit) != 0) {
        framework::tellAfterUnit(tx, "单据审核失败！\r\n" + framework::dbErrorText(tx));
        return false;
    }
    if (cellText(storedCustomer) != customer ||
        decimalOf(gfunc.pub_f_dec2dec(storedDeposit)) != deposit) {
        framework::tellAfterUnit(tx, framework::changedElsewhereText(true));
        return false;
    }
    const std::string order = cellText(orderNo);
    if (deposit <= Decimal(0) || order.empty()) return true;
    Value orderDeposit, taken;
    const int read = data::lockSalesOrder(tx, Value(order)) < 0
                         ? -1
                         : data::readOrderDepositTaken(tx, Value(order), Value(is_sheetno), orderDeposit, taken);
    if (read < 0) {
        framework::tellAfterUnit(tx, "单据审核失败！\r\n" + framework::dbErrorText(tx));
        return false;
    }
    // An order that is gone leaves the deposit as the sheet carries it.
    if (read == 100) return true;
    Decimal left = decimalOf(orderDeposit) - decimalOf(taken);
    if (left < Decimal(0)) left = Decimal(0);
    if (deposit > left) {
        framework::tellAfterUnit(tx, "销售订单[" + order + "]的订金已有" + amountText(decimalOf(taken)) +
                                         "元由其他已审核的销售单收取，尚余" + amountText(left) + "元，本单订金" +
                                         amountText(deposit) + "元超出，单据没有审核。请修改订金后重新审核！");
        return false;
    }
    return true;
}

// The collection receipt: its number and the receipt in a unit of their
// own. 1 written; -1 rolled back and the operator told.
int sm_w_sheet_saleaudit_info::wf_collect(const std::string& customer, const Decimal& amount, const Value& payDate,
                                         const std::string& payWay) {
    host::Transaction& tx = framework::sqlca();
    db::UnitOfWork unit(tx);
    std::string why;
    const std::string receiptNo = framework::drawSheetNumber(tx, "CP", why);
    if (receiptNo.empty()) {
        framework::tellAfterUnit(tx, "取单据号失败！\r\n" + why);
        return -1;
    }
    if (wf_save_pelta(receiptNo, customer, amount, payDate, payWay, "") != 1) return -1;
    if (!unit.commit()) {
        framework::tellAfterUnit(tx, "数据库错误,销售单[" + is_sheetno + "]审核失败!",
                                 host::Icon::Information);
        return -1;
    }
    return 1;
}

// The settlement mode of the sheet's own customer ("" when it cannot be read).
std::string sm_w_sheet_saleaudit_info::wf_settlement_mode(const std::string& customer) {
    Value mode, dayOfMonth, days;
    if (data::readSettlementMode(framework::sqlca(), Value(customer), mode, dayOfMonth, days) != 0 || mode.isNull())
        return {};
    return cellText(mode);
}

// One receipt against the sheet's open account item (is_sheetno): the
// item's paid amount grows by the payment and the receipt's record row is
// written, in one unit of work (a part of the caller's when one is open).
// 1 written; -1 rolled back and the operator told once the unit has ended.
int sm_w_sheet_saleaudit_info::wf_save_pelta(const std::string& as_sheetno, const std::string& as_custno,
                                            const Decimal& ad_payment, const Value& adt_paydate,
                                            const std::string& as_payway, const std::string& as_other1) {
    host::Transaction& tx = framework::sqlca();
    data::SalesReceiptRow receipt{as_sheetno, is_sheetno,  as_custno,          adt_paydate,
                                  ad_payment, as_payway,   gvar.operinfo.operid, as_other1};
    Decimal open(0);
    switch (framework::writeSalesReceipt(tx, receipt, &open)) {
    case framework::ReceiptResult::Written: return 1;
    case framework::ReceiptResult::ItemFailed:
        framework::tellAfterUnit(tx, "数据库错误, 销售单[" + is_sheetno + "]审核失败!", host::Icon::Information);
        return -1;
    case framework::ReceiptResult::Overpaid:
        framework::tellAfterUnit(tx,
                                 "收款金额" + amountText(ad_payment) + "元大于销售单[" + is_sheetno + "]的尚欠金额" +
                                     amountText(open) +
                                     "元，本次收款没有完成！\r\n该单据可能已在其他工作站收款，请在[收款单]中查看。",
                                 host::Icon::Exclamation);
        return -1;
    case framework::ReceiptResult::RecordFailed: break;
    }
    framework::tellAfterUnit(tx, "数据库错误,销售单[" + is_sheetno + "]审核失败!", host::Icon::Information);
    return -1;
}

}  // namespace sales
