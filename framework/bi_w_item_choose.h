// The master-data item chooser bi_w_item_choose: the purchase order's and
// the quotation sheet's way of picking many items at once.
//
// A modal dialog opened with OpenWithParm and a framework::pub_s_dwobject
// (by value or by pointer in Message.PowerObjectParm):
//
//   dw_control  the caller's line grid, required
//   x           the caller's sheet type code (not read)
//   objectname  the caller's branch: the list shows its stock
//   border      the supplier code: the list holds that supplier's items
//               in use; all items in use when it is empty
//
// The operator narrows the list with a text (part of the code, sub-code or
// name, sle_filter), ticks items (cbx_select of dw_list; cb_all ticks every
// item shown) and presses OK. The ticked items go into the caller's grid
// through InsertRow and SetItem only (no item-changed handler of the caller
// runs): an item already on a line is skipped, the last line is filled when
// its item code is empty, otherwise a line is appended. Of each item the
// columns the caller's grid has are written: item_no, item_name,
// item_subno, unit_no, item_size, item_subname, product_area,
// item_other1..3 (the item's notes), num1 (the unit factor, 1 for null, 0
// or negative) and base_price (the purchase price). Ticks survive a change
// of the filter text.
//
// The answer (CloseWithReturn, Message.StringParm) is "OK" when lines were
// written, "" otherwise (cancelled, or every ticked item already a line).
#pragma once

#include <string>
#include <vector>

#include "framework/structures.h"
#include "framework/uo_dw.h"
#include "framework/windows.h"
#include "host/controls.h"

namespace framework {

class bi_w_item_choose : public w_response {
public:
    bi_w_item_choose();

    host::StaticText st_filter;
    host::SingleLineEdit sle_filter;   // code, sub-code or name (part of it)
    uo_dw dw_list;          // grid bi_dw_item_choose
    host::CommandButton cb_all, cb_ok, cb_cancel;

    long open() override;
    long close() override;

    // Shows only the items whose code, sub-code or name contains the text
    // (all for an empty text); ticks are kept.
    void wf_filter(const std::string& text);
    // Ticks every item shown.
    void wf_tick_all();
    // Writes the ticked items into the caller's grid. Answers the number of
    // lines written; -1 when nothing is ticked (the operator is told).
    long wf_item_choose();
    // OK: the transfer, then closes with "OK" when lines were written.
    void wf_ok();
    // Cancel: closes with "".
    void wf_cancel();

    const pub_s_dwobject& parm() const { return parm_; }

private:
    void wf_apply_filter();

    pub_s_dwobject parm_;
    std::string is_filter;  // the list's filter expression for the operator's text
    bool answered_ = false;
};

}  // namespace framework
