// The receipt/payment sheet rp_w_pay_record: one sheet window in two modes,
// chosen once at opening by the sheet type of the open parameter
// ("<record number>/<type>"):
//
//   CP  收款单  money received from a customer
//   RP  付款单  money paid to a supplier
//
// The operator picks a partner in the head (rp_d_flow_master); the
// partner's open account items fill the lines (rp_d_flow_detail), on which
// the payment now, its currency and a discount rate are entered. Saving
// writes one row of rp_t_recpay_record_info per paid line under a new CP or
// RP number; approving writes them again as approved and adds each payment,
// converted into RMB and divided by its discount rate, to the paid amount of
// its open account item, in one unit of work.
//
// The events are the methods below, in the order of the sheet's life:
// opening and the mode table, a new record, pay-all, deletion; the grids'
// pointer and key events; totals and checks; partner choice; line entry;
// saving and approving; loading and choosing a saved record; opening a
// source document.
#pragma once

#include <map>
#include <string>

#include "data/recpay_records.h"
#include "framework/user_objects.h"
#include "framework/windows.h"
#include "host/value.h"

namespace db {
class UnitOfWork;
}

namespace accounts {

class rp_w_pay_record : public framework::pub_w_sheetno_input {
public:
    rp_w_pay_record();

    // --- the state its events share --------------------------------------------------
    host::Decimal id_payamt;  // record total: what the lines settle now, in RMB
    int ii_amtflag = 0;       // 1 once the total has counted a paid line since the record began
    std::string is_supcust;   // the head's partner, as the record check read it
    std::string is_supname;   // that partner's name
    std::string is_pay_type;  // the head's payment way
    host::Value idt_settle = host::Value::null(host::VType::DateTime);  // the head's settle date
    framework::nvo_tooltip inv_tooltip;  // tooltips of the toolbar's buttons

    // --- the window --------------------------------------------------------------------
    long open() override;
    // Applies the mode table: code, name, labels and the partner list.
    void wf_open_recpay();
    long ue_new() override;
    // Pay-all: the toolbar's pay-all button (button 12) leads here.
    long ue_other3() override;
    long ue_delsheet() override;

    // --- the lines grid's pointer and key events -------------------------------------
    // The line whose voucher number lies under the pointer becomes current.
    long dw_2_ue_mousemove(unsigned long flags, int xpos, int ypos);

    // --- totals, pay-all and record checks ---------------------------------------------
    // Record total into id_payamt, the head and the amount display. 1, -1
    // when there are no lines or a paid line has no currency (told).
    int wf_paid_amt();
    // Pays every line in full, or clears every payment, by the caption of
    // the pay-all button. 1, -1 when nothing could be done.
    int wf_paid_all(const std::string& as_type);
    // The head before saving: settle date, partner, payment way. 1 valid.
    int wf_data_check();

    // --- partner choice and open account items -----------------------------------------
    long dw_1_itemchanged(long row, const std::string& column, const std::string& data) override;
    long dw_1_buttonclicked(long row, long actionReturnCode, const std::string& object) override;
    // Lists a known partner's open account items (or, on request, its
    // balanced ones as a read-only view) and locks the partner.
    void wf_partner_items(const std::string& code);

    // --- settlement line entry -----------------------------------------------------------
    long dw_2_itemchanged(long row, const std::string& column, const std::string& data) override;
    long dw_2_itemerror(long row, const std::string& column, const std::string& data) override;

    // --- saving and approving --------------------------------------------------------------
    // "0" saves, "1" saves and approves, in one unit of work. 1 written and
    // committed; -1 stopped (rolled back, operator told, window as it was).
    int wf_save_data(const std::string& as_approve);
    long ue_save() override;
    long ue_approve() override;
    // The approval writes the lines as they stand on screen.
    bool wf_approve_saves() const override { return true; }

    // --- loading and choosing a saved record ---------------------------------------------
    // Loads record is_sheetno: head rows, one line per settled item, the
    // read-only state and stamp by its approval, the totals.
    void wf_mod_data();
    // Loads record is_sheetno read-only with the items' own discount and
    // currency and no payment.
    void wf_mod();
    long ue_sheet() override;

    // --- opening a source document ----------------------------------------------------------
    long dw_2_doubleclicked(long row, const std::string& object) override;
    void wf_open_sheet(const std::string& as_sheetno);

    // Whether the last save the operator asked for wrote the record.
    bool lastSaveSucceeded() const { return ib_saved; }

private:
    bool receiptMode() const;
    bool paymentMode() const;
    // The head's defaults of a new record on its current row.
    void setNewRecordDefaults(long row);
    // The lines' balance condition: the open items, or the balanced ones.
    void setBalanceCondition(bool open);
    // A line's value as the total sees it: the value being entered (during
    // the line grid's item change) or the stored one.
    host::Value lineValue(long row, const std::string& column) const;
    // A loaded line's values; `rate` stays empty where the load sets none.
    struct LoadedLine {
        host::Value payType, voucher, sheetAmount, discount, paidAmount, payDate, notPaid, payment, coin, rate, taxAmount;
    };
    // Retrieves the head of record is_sheetno; answers its current row.
    long loadHead();
    void appendLine(const LoadedLine& line);
    // Whether any line carries a payment other than 0.
    bool anyPaidLine() const;
    // Rolls the unit back, puts a drawn number back and tells the operator
    // once the unit has ended.
    int saveFailed(db::UnitOfWork& unit, const std::string& message);
    // The same for a failed statement or commit, with the database's words.
    int dbFailed(db::UnitOfWork& unit);
    // The same for a stored row that another workstation changed since.
    int staleRecord(db::UnitOfWork& unit, bool approving);

    bool ib_saved = false;             // the last ue_save wrote the record
    bool ib_currency_told = false;     // wf_paid_amt told of a line without currency
    bool ib_in_line_change = false;    // inside the line grid's item change
    bool ib_line_rejected = false;     // the line entry refused a value and said why
    long il_change_row = 0;            // the line, column and text being entered
    std::string is_change_column;
    std::string is_change_data;
    // Sheet number and operation type before a save drew a number.
    std::string is_saved_sheetno, is_saved_optype;
    bool ib_drawn = false;
    // The stored rows of the record on display as this window last read or
    // wrote them, by settled document: a save finds what another
    // workstation changed since, and stops.
    std::map<std::string, data::StoredRecordRow> im_stored;
};

}  // namespace accounts
