#include "accounts/rp_w_pay_record.h"
#include "accounts/rp_w_pay_record_internal.h"
#include "data/account_items.h"
#include "data/recpay_records.h"
#include "db/cursor.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"

namespace accounts {

using framework::gfunc;
using framework::gvar;
using host::text::trimSpace;
using host::Decimal;
using namespace pay_record;

// ============================================================================
// Loading and choosing a saved record
// ============================================================================

long rp_w_pay_record::loadHead() {
    dw_1.Retrieve(Value(is_sheetno));
    if (dw_1.RowCount() > 0 && dw_1.GetRow() < 1) dw_1.SetRow(1);
    const long headRow = dw_1.GetRow();
    if (headRow > 0) wf_textset("supcust_no", cellText(dw_1.GetItemString(headRow, "supcust_no")));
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
            im_stored[cellText(settleNo)] = data::StoredRecordRow{l.payment, l.discount, cellText(l.coin)};
            // An item that is gone shows its number and payment only.
            if (data::readAccountItem(tx, cellText(settleNo), l.voucher, l.sheetAmount, l.paidAmount, l.payDate,
                                      l.notPaid, l.taxAmount, l.payType) != 0)
                l.voucher = settleNo;
            appendLine(l);
            l = LoadedLine{};
        }
        recpay_cur.close();
    }
    // Read-only and stamped when approved, editable otherwise.
    const bool approved = cellText(dw_1.GetItemString(dw_1.GetRow(), "approve_flag")) == "1";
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
            if (data::readAccountItemWithDiscount(tx, cellText(settleNo), l.voucher, l.sheetAmount, l.discount,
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
        wf_sheet_amount(cellText(dw_1.GetItemString(headRow, "coin_no")), dw_1.GetItemDecimal(headRow, "sheet_amount"));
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
}  // namespace accounts
