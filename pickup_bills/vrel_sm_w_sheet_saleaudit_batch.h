// The batch window vrel_sm_w_sheet_saleaudit_batch: the sheet of the main
// frame in which operators sell prepaid pick-up bills in batches. A batch
// sheet is one row of sm_t_salesheet_batch: one customer, up to six face
// values (item, price, number of bills), the total paid in cash and by
// cheque, the validity of the bills and the pick-up register. Its bills are
// rows of sm_t_salesheet (voucher_no = the batch number), made elsewhere;
// the window only changes their state.
//
// Life of a batch: new ('0', ue_insert) -> saved (cb_save) -> approved
// ('1', cb_audit, which issues its bills) -> printed ('2', cb_print) ->
// voided ('3', cb_end, with the bills not yet handed in). Until it is
// approved a batch may be saved again or deleted (cb_delete).
//
// On the left the tree tv_1 lists the batches made in the period
// [idt_from, idt_to) by day, each with its bills; selecting a batch loads
// it into the entry grid dw_1. The hidden grid dw_print is the print
// buffer. The rights come from the operator's grant strings (QX01 the
// window, QX02 the redemption), read once at opening.
//
// Files:
//   vrel_sm_w_sheet_saleaudit_batch.cpp         frame, opening and rights, new sheet
//   vrel_sm_w_sheet_saleaudit_batch_sheet.cpp   entry grid rules, saving
//   vrel_sm_w_sheet_saleaudit_batch_tree.cpp    batch tree and the window commands
//   vrel_sm_w_sheet_saleaudit_batch_states.cpp  approving, deleting, voiding
//   vrel_sm_w_sheet_saleaudit_batch_print.cpp   printing the bills
#pragma once

#include <string>
#include <vector>

#include "framework/user_objects.h"
#include "framework/uo_dw.h"
#include "framework/windows.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "host/value.h"

namespace pickup_bills {

class vrel_sm_w_sheet_saleaudit_batch : public framework::w_sheet {
public:
    vrel_sm_w_sheet_saleaudit_batch();

    // --- controls, in the order of creation -----------------------------------------
    framework::uo_dw dw_print;         // hidden print buffer (vrel_sm_d_salesheet_print)
    host::TreeView tv_1;               // the batches of the period
    framework::uo_dw dw_1;             // the batch sheet (vrel_sm_dw_salesheet_batch)
    framework::uo_cb cb_refresh;       // "刷新"
    framework::uo_cb cb_query;         // "查询"
    framework::uo_cb cb_add;           // "新增(&A)"
    framework::uo_cb cb_save;          // "保存(&S)"
    framework::uo_cb cb_delete;        // "删除(&D)"
    framework::uo_cb cb_audit;         // "审核(&A)"
    framework::uo_cb cb_end;           // "作废(&E)"
    framework::uo_cb cb_print;         // "打印(&P)"
    framework::uo_cb cb_singleprint;   // "单打(&I)"
    framework::uo_cb cb_get;           // "收款(&G)": the redemption dialog
    framework::uo_cb cb_grant;         // "授权(&R)": the grants dialog
    framework::uo_cb cb_close;         // "关闭(&C)", also Esc

    // --- the period the tree lists: oper_date at or after idt_from, before idt_to -----
    host::Value idt_from;
    host::Value idt_to;

    // --- the window (frame, opening and rights, new sheet) ------------------------------
    long create() override;
    long destroy() override;
    long open() override;
    long closequery() override;
    long resize(long sizeType, long newWidth, long newHeight) override;
    // Replaces the grid's sheet by a new batch sheet, after the save question.
    long ue_insert();

    // --- the entry grid and saving (vrel_sm_w_sheet_saleaudit_batch_sheet.cpp) --------------------------------------
    long dw_1_itemchanged(long row, const std::string& column, const std::string& data);
    long cb_add_clicked();
    long cb_save_clicked();

    // --- the batch tree and the window commands (vrel_sm_w_sheet_saleaudit_batch_tree.cpp) ----------------------------
    long tv_1_constructor();
    long tv_1_selectionchanged(long oldhandle, long newhandle);
    long cb_refresh_clicked();
    long cb_query_clicked();
    long cb_get_clicked();
    long cb_grant_clicked();
    long cb_close_clicked();

    // --- approving, deleting, voiding (vrel_sm_w_sheet_saleaudit_batch_states.cpp) ------------------------------------
    long cb_audit_clicked();
    long cb_delete_clicked();
    long cb_end_clicked();

    // --- printing the bills (vrel_sm_w_sheet_saleaudit_batch_print.cpp) -------------------------------------------------
    // The whole batch's bills into dw_print, marked printed, one print job.
    long cb_print_clicked();
    // A range of bills by their numbers (the administrator).
    long cb_singleprint_clicked();
    // Each retrieve of the print buffer appends its bill: answers 2.
    long dw_print_retrievestart();

    // The print layouts of dw_print: the optional one, preferred when it can
    // be loaded, and the system's own.
    static constexpr const char* kPreferredPrintLayout = "vrel_sm_d_salesheet_print1";
    static constexpr const char* kPrintLayout = "vrel_sm_d_salesheet_print";
    // Whether the right to open the window (position 1 of its grant string)
    // is tested at opening, besides the string's length of six characters.
    static constexpr bool kOpenRightTested = true;

private:
    // The buttons, in the order of the bottom row.
    std::vector<host::Control*> bottomButtons();
    // Step 2 of the opening: the operator's rights; false when the window
    // was closed for want of the right to open it.
    bool applyRights();
    // A new batch number "yyyymmdd" + four digits, one more than the day's
    // highest stored; "" when none can be formed (the operator was told).
    std::string nextSheetNumber(const std::string& dateText);
};

}  // namespace pickup_bills
