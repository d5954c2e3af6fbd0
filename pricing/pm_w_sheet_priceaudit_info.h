// The price adjustment sheet pm_w_sheet_priceaudit_info ("调价单", type
// code PA): one head in pm_t_flow_main and one line per item in
// pm_t_price_flow_detial, each with the item's old and new price of one
// price kind and a validity range. Its approval writes the new prices at
// once into the item master or into the branch stock rows.
//
// One window for five price kinds, chosen by the third field of the open
// parameter ("<number>/PA/<kind>", the letter in any case):
//
//   kind  price_type  title         head grid               approval writes
//   P     '0'         调进货价单    pm_dw_price_head        bi_t_item_info.price
//   B     '1'         调批发价单    pm_dw_price_head        bi_t_item_info.base_price
//   R     '2'         调零售价单    pm_dw_price_head        bi_t_item_info.sale_price
//   C     'C'         调成本价单    pm_dw_price_head_cost   ic_t_branch_stock.cost_price
//   V     'V'         调会员价单    pm_dw_price_head        bi_t_item_info.vip_price
//
// A stored sheet opened without a kind letter opens as the kind it was
// entered with. The head's price_type is protected once the sheet is open.
// Events are the methods below, in the order of the sheet's life: opening,
// new sheet, head checks; line entry and line checks; old prices, rounding
// and formula; saving and approval.
#pragma once

#include <string>

#include "framework/windows.h"
#include "host/value.h"

namespace pricing {

class pm_w_sheet_priceaudit_info : public framework::pub_w_sheetno_input {
public:
    pm_w_sheet_priceaudit_info();

    // The kind letter of the open parameter, upper-cased.
    std::string is_pricetype;

    // --- the window --------------------------------------------------------------------
    long open() override;
    long ue_approve() override;
    long ue_other2() override;
    long ue_save() override;
    long ue_new() override;
    long ue_formula() override;
    long ue_delsheet() override;

    // --- head ----------------------------------------------------------------------------
    long dw_1_itemchanged(long row, const std::string& column, const std::string& data) override;
    long dw_1_updatestart() override;

    // --- lines ---------------------------------------------------------------------------
    // The framework's masks, the new price showing every place that the
    // approval writes.
    long dw_2_constructor() override;
    long dw_2_itemchanged(long row, const std::string& column, const std::string& data) override;
    long dw_2_ue_itemchanged(long row, const std::string& column, const std::string& data) override;
    long dw_2_updatestart() override;

    // --- sheet functions -------------------------------------------------------------------
    // Asks which price the sheet adjusts, then saves it ("PA"). 1 saved, -1 not.
    int wf_save_sheet();
    // Refills every line's old price from the item master for a price type
    // code ('0', '1', '2', 'V'; any other code changes nothing). 0 when
    // there are no lines, else 1.
    int wf_price_change(const std::string& as_pricetype);
    // Rounds or truncates every line's new price as the initialisation
    // file's decimal_point asks and sets the matching display format. 1.
    int wf_set_decimal();

private:
    // The item entry of a line, by the operator and by code alike.
    long wf_line_entry(long row, const std::string& column, const std::string& data);
    // The validity check of an entered date; false refuses it (the cell is
    // emptied, the operator told).
    bool wf_check_date(long row, const std::string& column, const std::string& data);
    // The head's price type code, trimmed and lower-cased.
    std::string wf_kind_code();
    // The cost sheet's branch scope ("*" every branch, "" none); false when
    // it could not be read.
    bool wf_branch_scope(std::string& scope);
    // Writes the new prices of the lines inside the approval's unit (a cost
    // sheet's for the branch scope); false when a statement failed.
    bool wf_apply_prices(const std::string& kind, const std::string& branch);
    // The kind letter of a stored sheet ("" when it cannot be read).
    std::string wf_stored_kind(const std::string& sheetNo);
};

}  // namespace pricing
