// The sales sheet sm_w_sheet_saleaudit_info ("销售单", sheet type "SO"):
// a sale to a customer from a branch, head in sm_t_salesheet (grid
// sm_dw_saleaudit_head), lines in sm_t_salesheet_detail (grid
// sm_dw_saleaudit_detail). The window is a pub_w_sheetno_input of the
// framework; its events are the methods below, one source file per
// concern:
//
//   sm_w_sheet_saleaudit_info.cpp           opening, new sheet, saving, picking, deleting;
//                                           the head's checks before saving and its item
//                                           errors; the customer drop-down filter; the line
//                                           grid's checks before saving and its totals
//   sm_w_sheet_saleaudit_info_lines.cpp     line entry by the operator (itemchanged of dw_2),
//                                           by code (ue_itemchanged of dw_2), lines from
//                                           imported item codes (ue_update_detail)
//   sm_w_sheet_saleaudit_info_head.cpp      the head's entry rules (itemchanged of dw_1),
//                                           the head discount on the lines, the credit check
//   sm_w_sheet_saleaudit_info_approve.cpp   approval, the receipts of the open account item
//   sm_w_sheet_saleaudit_info_takeover.cpp  the head's buttons: the customer chooser and the
//                                           taking over of a sales order
//   sm_w_sheet_saleaudit_info_choose.cpp    choosing many items through the item chooser
//
// Line rules. The operator's entry, the entry by code and the import share
// the framework's line rules (framework/line_rules.h) over the columns of
// this sheet's lines (wf_line_columns), with exact decimal arithmetic; the
// sheet's own rules (the scale barcode, the retail price, the line price
// with the head discount) are the wf_line_* functions below.
#pragma once

#include <string>

#include "framework/line_rules.h"
#include "framework/windows.h"
#include "host/value.h"

namespace sales {

class sm_w_sheet_saleaudit_info : public framework::pub_w_sheetno_input {
public:
    sm_w_sheet_saleaudit_info();

    // --- the window's own state -------------------------------------------------------
    std::string is_guest;        // the customer code the line entry last checked
    std::string is_checkflag;    // the customer's settlement mode (check_out_flag)
    // Sale by price-look-up code: set once at opening, only when the
    // initialisation file's app_env/belmora_salebyplu is "1".
    std::string is_belmora_salebyplu;
    std::string is_pos_plu_freshno;      // prefix of a scale barcode
    std::string is_pos_plu_freshamt;     // decimals of the barcode's value
    std::string is_pos_bal_barcodeflag;  // "Z": the value is the quantity, else the unit price

    // --- the window: opening, new sheet, saving, picking, deleting -------------------------
    long open() override;
    long ue_new() override;
    long ue_save() override;
    // -1 when the framework's save failed, otherwise 1.
    int wf_save_sheet();
    long ue_sheet() override;
    long ue_delsheet() override;

    // --- the head's checks before saving ------------------------------------------------------
    long dw_1_updatestart() override;
    long dw_1_itemerror(long row, const std::string& column, const std::string& data) override;
    // Whether the text can be a value of the head column's type at all (an
    // empty text can: it is null).
    bool wf_head_text_fits(const std::string& column, const std::string& data);

    // --- the customer drop-down filter --------------------------------------------------------
    long dw_1_ue_dropdown() override;
    long dw_1_editchanged(long row, const std::string& column, const std::string& data) override;
    // The list filter that keeps the customers whose name or code contains
    // the typed text (literally); all customers for a text of blanks.
    static std::string customerFilter(const std::string& typed);

    // --- the line grid: checks before saving, totals ----------------------------------------------
    long dw_2_updatestart() override;
    long dw_2_itemfocuschanged(long row, const std::string& column) override;
    long dw_2_losefocus() override;

    // --- line entry (sm_w_sheet_saleaudit_info_lines.cpp) -------------------------------------------
    long dw_2_itemchanged(long row, const std::string& column, const std::string& data) override;
    long dw_2_ue_itemchanged(long row, const std::string& column, const std::string& data) override;
    long ue_update_detail() override;
    // A value the line entry refused after telling the operator why: the
    // grid adds no box of its own.
    long dw_2_itemerror(long row, const std::string& column, const std::string& data) override;

    // The line grid as the framework's line rules see it.
    static const framework::LineColumns& wf_line_columns();

    // A scale barcode decoded: the item code and the value.
    struct ScaleCode {
        std::string itemNo;
        host::Decimal value;
    };
    // Whether `data` typed into item_no is a scale barcode (sale by
    // price-look-up code on, 13 characters, the prefix): 1 decoded into
    // `code`, 0 not a scale barcode, -1 a scale barcode that cannot be
    // decoded (`why` says what is wrong).
    int wf_line_scale_code(const std::string& column, const std::string& data, ScaleCode& code,
                           std::string& why) const;
    // The head's discount, 1 when missing, not above 0 or above 1.
    host::Value wf_line_discount(long headRow);
    // The line price of a found item: real_price the chosen price times
    // the discount, sale_price the chosen price. A line that held another
    // item keeps no price of it when no price holds for the new one.
    void wf_line_price(long row, const framework::ItemInfo& item, const host::Value& discount,
                       const std::string& formerItem);
    // The reference retail price: the branch's price, else the item's.
    void wf_line_retail_price(long row, const std::string& branch);
    // Whether the sheet on screen is approved; tells the operator so.
    bool wf_line_refused_approved();

    // --- head entry rules (sm_w_sheet_saleaudit_info_head.cpp) ----------------------------------------
    long dw_1_itemchanged(long row, const std::string& column, const std::string& data) override;
    // The payment due date of a settlement mode from today (false: a mode
    // that sets none, `due` untouched).
    static bool wf_pay_date(const std::string& mode, const host::Date& today, const host::Value& dayOfMonth,
                            const host::Value& days, host::Value& due);
    // The head's discount on every line (working discount and actual price)
    // and as the initial discount of new lines.
    void wf_dis_amount();
    // The customer's open debt against the credit limit: 1 go on, -1 the
    // operator declined and the head's customer was cleared.
    int wf_credit_amt(const std::string& as_custno, long al_row);

    // --- approval (sm_w_sheet_saleaudit_info_approve.cpp) ---------------------------------------------
    long ue_approve() override;
    // One receipt (number as_sheetno) against the open account item of the
    // sheet on screen: 1 written, -1 rolled back and the operator told.
    int wf_save_pelta(const std::string& as_sheetno, const std::string& as_custno, const host::Decimal& ad_payment,
                      const host::Value& adt_paydate, const std::string& as_payway, const std::string& as_other1);
    // Inside the approval's unit: the stored sheet still has the customer
    // and the deposit on screen, and its source order the deposit free;
    // false refused (told once the unit has ended).
    bool wf_approve_reread(host::Transaction& tx, const std::string& customer, const host::Decimal& deposit);
    // The collection receipt of `amount` (its own number and unit of work):
    // 1 written, -1 rolled back and the operator told.
    int wf_collect(const std::string& customer, const host::Decimal& amount, const host::Value& payDate,
                   const std::string& payWay);
    // The settlement mode of a customer as stored ("" when none is read).
    std::string wf_settlement_mode(const std::string& customer);

    // --- the head's buttons (sm_w_sheet_saleaudit_info_takeover.cpp) -----------------------------------
    long dw_1_buttonclicked(long row, long actionReturnCode, const std::string& object) override;
    // A sales order's head and remaining deposit into head row al_row.
    int wf_select_smhead(const std::string& as_sheet, long al_row);
    // A sales order's lines appended to the line grid.
    int wf_co_select(const std::string& as_sheet);
    // Drops every line (stored ones are deleted with the next save).
    void wf_drop_lines();

    // --- choosing many items (sm_w_sheet_saleaudit_info_choose.cpp) -------------------------------------
    // The item chooser on the lines for the head's customer, branch and
    // discount; afterwards the totals, the toolbar and the stock question
    // for every line whose item the branch does not hold.
    long ue_other2() override;
    // An item look-up of the chooser's shape; answers "1" and does nothing.
    std::string wf_item_choose(const std::string& as_dwoname, const std::string& as_data, std::string& as_itemno,
                               std::string& as_subno, std::string& as_itemname, std::string& as_itemunit,
                               std::string& as_itemsize, host::Decimal& ad_pifanew, host::Decimal& ad_pifadicount,
                               host::Decimal& ad_pifabase, host::Decimal& ad_baseprice, std::string& as_subname,
                               std::string& as_prdarea, std::string& as_itemother1, std::string& as_itemother2,
                               std::string& as_itemother3);

private:
    // The line entry refused the value with its own message.
    bool ib_line_told = false;
    long refuseTold();
    // Salesman of a new sheet: the operator when the code begins with
    // "20", else the oper_id of row `listRow` of the salesman list.
    void setSalesman(long row, long listRow, bool reload);
    void setHeadDefaults(long row);
};

}  // namespace sales
