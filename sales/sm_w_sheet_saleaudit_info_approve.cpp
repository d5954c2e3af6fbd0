// Approval of the sales sheet with its deposit receipt, the collection at
// approval, and the receipts against the sheet's open account item.
#include "data/account_items.h"
#include "data/sales_money_reads.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/receipts.h"
#include "host/functions.h"
#include "host/message.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"
#include "sales/sm_w_sheet_saleaudit_info.h"

namespace sales {

using framework::gfunc;
using framework::gvar;
using host::text::trimSpace;
using host::Decimal;
using host::Value;

namespace {

Decimal decimalOf(const Value& v) { return v.isNull() ? Decimal(0) : v.dec(); }

}  // namespace

long sm_w_sheet_saleaudit_info::ue_approve() {
    pub_w_sheetno_input::ue_approve();
    // A stored sheet without unsaved changes, with lines that can be sold.
    if (!wf_approve_ready()) return host::defaultResult();
    if (!wf_approve_check("branch_no", "item_no", "sale_qnty")) return host::defaultResult();

    // What the receipts take from the sheet.
    const long head = 1;
    const std::string sheetNo = trimSpace(dw_1.GetItemString(head, "sheet_no").str());
    const Decimal sheetAmount = dw_2.RowCount() > 0 ? decimalOf(dw_2.GetItemDecimal(1, "c_total_amount")) : Decimal(0);
    const Value payDate = dw_1.GetItemDateTime(head, "pay_date");
    const std::string customer = trimSpace(dw_1.GetItemString(head, "customer_no").str());
    const std::string payWay = trimSpace(dw_1.GetItemString(head, "pay_way").str());
    const Decimal deposit = decimalOf(gfunc.pub_f_dec2dec(dw_1.GetItemDecimal(head, "paid_amount")));

    // The approval and the deposit receipt are one unit of work: a deposit
    // that cannot reach the account item leaves the sheet unapproved.
    {
        host::Transaction& tx = framework::sqlca();
        db::UnitOfWork unit(tx);
        if (!gfunc.pub_f_approve(is_sheetno, "sm_t_salesheet")) return host::defaultResult();
        if (deposit > Decimal(0)) {
            const std::string receiptNo = gfunc.pub_f_get_sheeno("CP");
            if (receiptNo.empty()) return host::defaultResult();
            const std::string note = "订金:" + host::String(Value(deposit), Value(gvar.moneymask)).str();
            if (wf_save_pelta(receiptNo, customer, deposit, payDate, payWay, note) != 1) return host::defaultResult();
        }
        if (!unit.commit()) {
            host::MessageBox(gvar.apptitle, "数据库错误,销售单[" + is_sheetno + "]审核失败!");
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
        "] \n收款金额: " + trimSpace(host::String(Value(due), Value(gvar.moneymask)).str()) + "元(单据金额-订金金额)" +
        "\n您也可以在[收款单]中处理该销售单的收款业务" + "\n\n选择<是>--执行审核收款动作. 选择<否>--取消收款动作";
    if (host::MessageBox(gvar.apptitle, question, host::Icon::Question, host::Buttons::YesNo, 1) != 1)
        return host::defaultResult();
    host::Message().StringParm.clear();
    if (host::OpenWithParm("sm_w_sheet_paidall_form", host::Parm(host::String(Value(due)).str())) != 1)
        return host::defaultResult();
    const std::string answer = host::Message().StringParm;
    if (answer == "0") return host::defaultResult();
    const Decimal collected = decimalOf(host::Dec(Value(answer)));

    if (wf_collect(customer, collected, payDate, payWay) != 1) return host::defaultResult();
    const std::string stamp = collected == due ? "全部付款" : "部分付款";
    dw_1.uf_paid_mark(false, stamp, "1");
    dw_1.uf_paid_mark(true, stamp, "1");
    host::MessageBox(gvar.apptitle, "该笔销售的收款登记单审核成功");
    return host::defaultResult();
}

// The collection receipt: its number and the receipt in a unit of their
// own. 1 written; -1 rolled back and the operator told.
int sm_w_sheet_saleaudit_info::wf_collect(const std::string& customer, const Decimal& amount, const Value& payDate,
                                         const std::string& payWay) {
    db::UnitOfWork unit(framework::sqlca());
    const std::string receiptNo = gfunc.pub_f_get_sheeno("CP");
    if (receiptNo.empty()) return -1;
    if (wf_save_pelta(receiptNo, customer, amount, payDate, payWay, "") != 1) return -1;
    if (!unit.commit()) {
        host::MessageBox(gvar.apptitle, "数据库错误,销售单[" + is_sheetno + "]审核失败!");
        return -1;
    }
    return 1;
}

// The settlement mode of the sheet's own customer ("" when it cannot be read).
std::string sm_w_sheet_saleaudit_info::wf_settlement_mode(const std::string& customer) {
    Value mode, dayOfMonth, days;
    if (data::readSettlementMode(framework::sqlca(), Value(customer), mode, dayOfMonth, days) != 0 || mode.isNull())
        return {};
    return trimSpace(mode.str());
}

// One receipt against the sheet's open account item (is_sheetno): the
// item's paid amount grows by the payment and the receipt's record row is
// written, in one unit of work (a part of the caller's when one is open).
// 1 written; -1 rolled back and the operator told.
int sm_w_sheet_saleaudit_info::wf_save_pelta(const std::string& as_sheetno, const std::string& as_custno,
                                            const Decimal& ad_payment, const Value& adt_paydate,
                                            const std::string& as_payway, const std::string& as_other1) {
    data::SalesReceiptRow receipt{as_sheetno, is_sheetno,  as_custno,          adt_paydate,
                                  ad_payment, as_payway,   gvar.operinfo.operid, as_other1};
    switch (framework::writeSalesReceipt(framework::sqlca(), receipt)) {
    case framework::ReceiptResult::Written: return 1;
    case framework::ReceiptResult::ItemFailed:
        host::MessageBox(gvar.apptitle, "数据库错误, 销售单[" + is_sheetno + "]审核失败!");
        return -1;
    case framework::ReceiptResult::RecordFailed: break;
    }
    host::MessageBox(gvar.apptitle, "数据库错误,销售单[" + is_sheetno + "]审核失败!");
    return -1;
}

}  // namespace sales
