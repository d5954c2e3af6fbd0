#include "accounts/rp_w_pay_record.h"
#include "accounts/rp_w_pay_record_internal.h"
#include "data/account_items.h"
#include "data/recpay_records.h"
#include "db/unit_of_work.h"
#include "framework/sheet_helpers.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/datawindow.h"
#include "host/format.h"
#include "host/ui.h"

namespace accounts {

using framework::gfunc;
using framework::gvar;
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

int rp_w_pay_record::saveFailed(db::UnitOfWork& unit, const std::string& message) {
    // The operator is told once the unit has ended: no row stays locked
    // while the box waits.
    if (!message.empty()) framework::tellAfterUnit(framework::sqlca(), message, host::Icon::Information);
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
    return -1;
}

int rp_w_pay_record::dbFailed(db::UnitOfWork& unit) {
    return saveFailed(unit, "保存失败\r\n" + framework::dbErrorText(framework::sqlca()));
}

int rp_w_pay_record::staleRecord(db::UnitOfWork& unit, bool approving) {
    framework::tellAfterUnit(framework::sqlca(), framework::changedElsewhereText(approving));
    return saveFailed(unit, "");
}

int rp_w_pay_record::wf_save_data(const std::string& as_approve) {
    const bool approving = as_approve == "1";
    ib_drawn = false;
    // The pending edits and the head's values; remarks as they stand, a
    // null one stays null.
    if (dw_1.AcceptText() == -1 || dw_2.AcceptText() == -1) return -1;
    const long headRow = dw_1.GetRow();
    if (headRow <= 0) return -1;
    const Value other1 = dw_1.GetItemString(headRow, "other1");
    const Value other2 = dw_1.GetItemString(headRow, "other2");
    const Value other3 = dw_1.GetItemString(headRow, "other3");
    idt_settle = dw_1.GetItemDateTime(headRow, "settle_date");
    is_pay_type = cellText(dw_1.GetItemString(headRow, "pay_way"));
    const Value operDate = dw_1.GetItemDateTime(headRow, "oper_date");
    // The head.
    if (wf_data_check() == -1) return -1;
    // Something must be paid: a record without a paid line is not written.
    const int total = wf_paid_amt();
    if (total == -1 && ib_currency_told) return -1;
    if (total == -1 || (id_payamt.isZero() && ii_amtflag == 0) || !anyPaidLine()) {
        tell(paymentMode() ? "您本次没有付款金额！" : "您本次没有收款金额！");
        return -1;
    }
    // The first save of a new record: the operator confirms the total (as
    // the rows will keep it), then the record gets its number. The question
    // comes before the unit of work begins.
    const bool numbering = is_optype == "ADD" && !approving;
    if (numbering) {
        const std::string amount = paymentMode() ? host::FormatValue(Value(id_payamt), "#,##0.00")
                                                 : host::FormatValue(Value(id_payamt), gvar.moneymask);
        const std::string text = paymentMode()
                                     ? "确定付给供应商或客户[" + is_supname + "]人民币: " + amount + "?"
                                     : "确定收客户或供应商[" + is_supname + "]人民币: " + amount + "?";
        if (host::MessageBox(gvar.apptitle, text, host::Icon::Question, host::Buttons::OKCancel, 2) == 2) return -1;
    }
    // One unit of work from the number to the commit: every stop rolls
    // back whatever the call wrote.
    host::Transaction& tx = framework::sqlca();
    db::UnitOfWork unit(tx);
    if (numbering) {
        std::string error;
        const std::string number = framework::drawSheetNumber(tx, paymentMode() ? "RP" : "CP", error);
        if (number.empty()) return saveFailed(unit, "取单据号失败！\r\n" + error);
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
    if (approved != "0") return dbFailed(unit);
    // An approval marks the stored rows first, only those not yet
    // approved: a second workstation approving the same record finds none
    // (it waits for the first one's unit) and adds nothing.
    if (approving) {
        const long marked = data::markRecordApproved(tx, is_sheetno);
        if (marked < 0) return dbFailed(unit);
        if (marked == 0) {
            Value approvedRows;
            if (data::countApprovedRecordRows(tx, is_sheetno, approvedRows) != 0) return dbFailed(unit);
            if (approvedRows.lng() > 0) return saveFailed(unit, "此单据已审核，不可再对其操作!");
        }
    }
    // The lines. Each stored row must still hold what this window last
    // read or wrote; `written` is what the rows hold once this call commits.
    std::map<std::string, data::StoredRecordRow> written = im_stored;
    const long n = dw_2.RowCount();
    for (long i = 1; i <= n; ++i) {
        const std::string voucher = cellText(dw_2.GetItemString(i, "voucher_no"));
        const Value discount(discountOf(dw_2.GetItem(i, "sheet_discount")));
        // The payment as the record row keeps it (its column holds 2 places),
        // so that the row and the item's paid amount tell the same sum.
        const Decimal payment = recordedPayment(dw_2.GetItem(i, "payment"));
        const Value l1 = dw_2.GetItemString(i, "other1");
        const Value l2 = dw_2.GetItemString(i, "other2");
        const Value l3 = dw_2.GetItemString(i, "other3");
        Value stored;
        const auto was = im_stored.find(voucher);
        if (payment.isZero()) {
            // A line no longer paid keeps no row of this record.
            if (is_optype == "MOD") {
                if (data::countReceiptRows(tx, is_sheetno, voucher, stored) != 0) return dbFailed(unit);
                if (stored.lng() > 0) {
                    if (was == im_stored.end()) return staleRecord(unit, approving);
                    const long removed = data::deleteRecordRow(tx, is_sheetno, voucher, was->second);
                    if (removed < 0) return dbFailed(unit);
                    if (removed == 0) return staleRecord(unit, approving);
                } else if (was != im_stored.end()) {
                    return staleRecord(unit, approving);
                }
                written.erase(voucher);
            }
            continue;
        }
        const std::string coin = cellText(dw_2.GetItemString(i, "coin_no"));
        if (coin.empty()) return saveFailed(unit, "第" + std::to_string(i) + "行没有选择(输入)币种，保存失败！");
        // The rate into RMB, read again from the currency table.
        Decimal rate(1);
        if (coin != "RMB") {
            Value r, name;
            const int found = data::readCurrencyRate(tx, Value(coin), r, name);
            if (found < 0) return dbFailed(unit);
            if (found != 0 || r.isNull()) return saveFailed(unit, "选择的币种不存在,请重新选择付款币种!");
            rate = r.dec();
        }
        // The approval adds the settled part of the item, in RMB, to its
        // paid amount, read again inside this unit: never more than is
        // still open. Exactly one item must take it.
        if (approving) {
            Decimal due;
            switch (data::settleAccountItem(tx, voucher, payment, rate, discount.dec(), l1, l2, l3, due)) {
            case data::ItemSettlement::Settled:
                break;
            case data::ItemSettlement::Exceeds:
                return saveFailed(unit, "第" + std::to_string(i) + "行单据[" + voucher + "]的现付金额" +
                                            host::FormatValue(Value(payment), "#,##0.00") + "大于尚欠金额" +
                                            host::FormatValue(Value(due), "#,##0.00") + "，本次审核没有完成！");
            case data::ItemSettlement::Gone:
                return saveFailed(unit, "保存失败");
            case data::ItemSettlement::Error:
                return dbFailed(unit);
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
        if (data::countReceiptRows(tx, is_sheetno, voucher, stored) != 0) return dbFailed(unit);
        // A row this window has not seen, or one that is gone, was written
        // or removed by another workstation.
        if ((stored.lng() == 0) != (was == im_stored.end())) return staleRecord(unit, approving);
        if (stored.lng() == 0) {
            const long inserted = data::insertRecordRow(tx, rec);
            if (inserted < 0) return dbFailed(unit);
            if (inserted != 1) return saveFailed(unit, "保存失败");
        } else {
            const long updated = data::updateRecordRow(tx, rec, was->second);
            if (updated < 0) return dbFailed(unit);
            if (updated != 1) return staleRecord(unit, approving);
        }
        written[voucher] = data::StoredRecordRow{rec.sheetAmount, rec.discount, rec.coinNo};
    }
    // Every row of the record is one of the lines on display: a row that
    // another workstation wrote for an item not shown here stops the save
    // (an approval would mark it approved without settling its item).
    Value rows;
    if (data::countRecordRows(tx, is_sheetno, rows) != 0) return dbFailed(unit);
    if (rows.lng() != static_cast<long long>(written.size())) return staleRecord(unit, approving);
    // One unit of work.
    if (!unit.commit()) return dbFailed(unit);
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
    if (framework::askYesNo("保存成功!,是否审核该单据", 1))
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
