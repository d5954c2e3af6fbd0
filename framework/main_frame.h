// The application's main frame sys_w_main_frame: the MDI frame that holds
// the sheets, and the pending order suggestion that the purchase order
// takes over: `Tag` (supplier "|" branch), ib_coorder and idw_coorder
// (columns cbx_select, item_no, c_bal).
#pragma once

#include <string>

#include "framework/windows.h"
#include "host/datawindow.h"

namespace framework {

class sys_w_main_frame : public w_master {
public:
    sys_w_main_frame();

    bool ib_coorder = false;     // an order suggestion waits for a purchase order
    host::DataStore idw_coorder; // its lines: cbx_select ('1' chosen), item_no, c_bal (quantity)

    // Sets a suggestion: supplier, branch and lines (item, quantity), all chosen.
    void setOrderSuggestion(const std::string& supplier, const std::string& branch,
                            const std::vector<std::pair<std::string, host::Decimal>>& lines);
    void clearOrderSuggestion();

    // Opens a new purchase order (co_w_sheet_orderinfo "/PO") for the
    // pending suggestion; the order takes the suggestion over while it
    // opens. Then ib_coorder is cleared (also when the order could not be
    // opened), so that an order opened later is never filled from an old
    // suggestion; Tag and idw_coorder keep the suggestion. Answers the
    // opening's result (1 opened, -1 refused); `opened` receives the order.
    int wf_open_coorder(host::Window** opened = nullptr);
};

// The open main frame, nullptr when none.
sys_w_main_frame* mainFrame();

}  // namespace framework
