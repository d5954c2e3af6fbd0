#include "accounts/rp_w_pay_record.h"
#include "accounts/rp_w_pay_record_internal.h"
#include "data/account_items.h"
#include "data/recpay_records.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/datawindow.h"
#include "host/format.h"
#include "host/ui.h"

namespace accounts {

using framework::gfunc;
using framework::gvar;
using host::text::lowerAscii;
using host::text::trimSpace;
using host::text::upperAscii;
using host::Decimal;
using namespace pay_record;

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
        // The approval adds the settled part of the item, in RMB, to its
        // paid amount, read again inside this unit: never more than is
        // still open. Exactly one item must take it.
        if (approving) {
            Decimal due;
            switch (data::settleAccountItem(tx, voucher, payment, rate, discount.dec(), Value(l1), Value(l2),
                                            Value(l3), due)) {
            case data::ItemSettlement::Settled:
                break;
            case data::ItemSettlement::Exceeds:
                return saveFailed(unit, "第" + std::to_string(i) + "行单据[" + voucher + "]的现付金额" +
                                            host::FormatValue(Value(payment), "#,##0.00") + "大于尚欠金额" +
                                            host::FormatValue(Value(due), "#,##0.00") + "，本次审核没有完成！");
            default:
                return saveFailed(unit, "保存失败");
            }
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
    // The framework's approval gate: a saved, unapproved record; its lines
    // are written as they stand on screen.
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
}  // namespace accounts
