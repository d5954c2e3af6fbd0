// The quotation and inquiry sheet pm_w_sheet_quoteprice_info: one sheet
// window in two modes, chosen once at opening by the sheet type of the open
// parameter ("<number>/<type>", the type in any case):
//
//   BJ  quotation to a customer  head pm_dw_quote_head    (customer_no)  "报价单"
//   XJ  inquiry to a supplier    head pm_dw_inquire_head  (sup_no)       "询价单"
//
// Both keep their head in pm_t_price_rep_master (type_flag '0' / '1') and
// their lines (grid pm_dw_quote_detail, one line per item) in
// pm_t_price_rep_detail. The approval of a quotation also sets the
// customer's own prices (bi_t_cust_price) from its lines, in the same unit
// of work; an inquiry never writes customer prices.
//
// Events are the methods below in the order of the sheet's life: opening,
// new sheet, head checks and the partner chooser; line entry, the check
// before writing and the item chooser; saving, approval and the loading of
// a customer's price list.
#pragma once

#include <string>

#include "framework/windows.h"
#include "host/value.h"

namespace pricing {

class pm_w_sheet_quoteprice_info : public framework::pub_w_sheetno_input {
public:
    pm_w_sheet_quoteprice_info();

    // --- the window --------------------------------------------------------------------
    long open() override;
    long ue_new() override;
    long ue_save() override;
    long ue_delsheet() override;

    // --- head ----------------------------------------------------------------------------
    long dw_1_itemchanged(long row, const std::string& column, const std::string& data) override;
    long dw_1_updatestart() override;
    long dw_1_buttonclicked(long row, long actionReturnCode, const std::string& object) override;

    // --- lines and item choice -------------------------------------------------------------
    long dw_2_itemchanged(long row, const std::string& column, const std::string& data) override;
    long dw_2_ue_itemchanged(long row, const std::string& column, const std::string& data) override;
    long dw_2_itemerror(long row, const std::string& column, const std::string& data) override;
    long dw_2_updatestart() override;
    long ue_other2() override;

    // --- saving and approval -----------------------------------------------------------------
    // Saves the sheet with its type code. -1 the save failed, else 1.
    int wf_save_sheet();
    long ue_approve() override;
    // Appends a line for every item of the customer's price list (items
    // already on the sheet are left out), the quoted price being the first
    // of customer price, discounted wholesale, wholesale and purchase price
    // that is above 0. Answers 1.
    int wf_quote_data(const std::string& as_custid);

private:
    bool quotation() const { return is_sheettype == "BJ"; }
    // A line entry refused with a message of its own: the grid's refusal
    // adds none.
    bool ib_line_told = false;
    // The item entry of a line; `byOperator` proposes the customer's own
    // price, the entry by code the wholesale price.
    long wf_line_entry(long row, const std::string& column, const std::string& data, bool byOperator);
    // The line (other than `row`) that already holds the item, 0 when none.
    long wf_item_line(const std::string& item, long row);
};

}  // namespace pricing
