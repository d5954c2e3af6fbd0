// The redemption dialog vrel_sm_dw_salesheet_get ("批量收款单"): the modal
// dialog in which the pick-up bills that customers hand in are entered on
// redemption sheets, checked against the bills and their batches, saved,
// deleted while entered, approved (which marks the bills redeemed) and
// printed; a tree lists the redemption sheets of a period by day.
//
// The batch window's redeem button opens it by class name, without a
// parameter; it answers nothing. Its grid dw_1 (definition of the same
// name) shows one sheet of sm_t_salesheet_get at a time.
//
// Rights: the operator's grant string QX02 (positions 2 add, 3 approve,
// 4 print, 6 delete) disables the buttons of the rights withheld once, at
// opening; the administrator needs none. A missing or short string grants
// nothing, without a message.
#pragma once

#include <string>
#include <vector>

#include "framework/windows.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "host/transaction.h"
#include "host/value.h"

namespace pickup_bills {

class vrel_sm_dw_salesheet_get : public framework::w_response {
public:
    vrel_sm_dw_salesheet_get();

    // --- controls, in the order of creation ---------------------------------------
    host::CommandButton cb_delete;  // "删除"
    host::CommandButton cb_query;   // "查询"
    host::CommandButton cb_refresh; // "刷新"
    host::CommandButton cb_delrow;  // "删除行(&D)"
    host::CommandButton cb_addrow;  // "增加行(&A)"
    host::CommandButton cb_close;   // "退出"
    host::CommandButton cb_save;    // "保存"
    host::CommandButton cb_add;     // "新增"
    host::DataWindow dw_1;          // the redemption sheet
    host::TreeView tv_1;            // the redemption sheets of the period
    host::CommandButton cb_audit;   // "审核"
    host::CommandButton cb_print;   // "打印"

    // --- instance variables ----------------------------------------------------------
    // The period of the tree: sheets whose oper_date lies from idt_from to
    // idt_to, both included.
    host::Value idt_from = host::Value(host::DateTime{});
    host::Value idt_to = host::Value(host::DateTime{});

    // --- window events ---------------------------------------------------------------
    long create() override;
    long open() override;
    long ue_insert();

    // --- the sheet tree --------------------------------------------------------------
    long tv_1_constructor();
    long tv_1_selectionchanged(long oldhandle, long newhandle);
    long cb_refresh_clicked();
    long cb_query_clicked();

    // --- bill entry ------------------------------------------------------------------
    long dw_1_itemchanged(long row, const std::string& column, const std::string& data);
    long dw_1_itemerror(long row, const std::string& column, const std::string& data);
    long cb_addrow_clicked();
    long cb_delrow_clicked();

    // --- the sheet buttons -----------------------------------------------------------
    long cb_save_clicked();
    long cb_delete_clicked();
    long cb_audit_clicked();
    long cb_print_clicked();
    long cb_add_clicked();
    long cb_close_clicked();

private:
    // The number a new sheet of the day `dayText` ("yyyymmdd") takes: one
    // more than the day's highest stored sequence. false (operator told)
    // when it cannot be read or the day is full.
    bool nextSheetNumber(const std::string& dayText, std::string& number);
    // Whether row 1 says the sheet is approved (a state above "0").
    bool firstRowApproved();
    // Whether no row of the sheet in the grid has been stored yet.
    bool neverStored();
    // The save's and the approval's hold on the batches of their bills and
    // their check of the bills as stored (vrel_sm_dw_salesheet_get_entry.cpp).
    static int holdBatchesOfBills(host::Transaction& tx, const std::vector<host::Value>& bills);
    static int recheckBills(host::Transaction& tx, const std::vector<host::Value>& bills, const host::Value& ownSheet,
                            bool redeemed, std::string& refusal);
};

}  // namespace pickup_bills
