// The collect-now dialog sm_w_sheet_paidall_form ("销售单收款界面"): opened
// by the sales sheet's approval with the amount still due as text; the
// operator collects the whole amount or a part of it. The answer (through
// CloseWithReturn) is the amount to collect as text: the received text
// unchanged for "全部", the part field as its mask shows it for "部分"
// (1,234.50), "0" for Cancel. A part amount is a number above zero and not
// above the amount received; any other is refused with a message and the
// dialog stays open. A close by any other way (the close box, or
// the close after an empty parameter) answers "0" as well, so the caller
// never reads it as an amount. Reads and writes no table.
#pragma once

#include <string>

#include "framework/user_objects.h"
#include "framework/windows.h"
#include "host/controls.h"

namespace sales {

class sm_w_sheet_paidall_form : public framework::w_response {
public:
    sm_w_sheet_paidall_form();

    // --- controls, in the order of creation ------------------------------------------
    host::RadioButton rb_all;    // "全部", selected at creation
    host::RadioButton rb_part;   // "部分"
    host::GroupBox gb_1;         // "收款类型(&T)"
    host::EditMask em_part;      // the part amount, "#,###,###,###.00", enabled with "部分"
    framework::uo_cb_cancel cb_1;
    framework::uo_cb_ok cb_2;
    framework::uo_cb_help cb_3;
    host::StaticText st_n_amt;   // the amount received, as received

    // --- events ---------------------------------------------------------------------------
    long open() override;
    long close() override;
    long rb_all_clicked();
    long rb_part_clicked();
    long cb_1_clicked();
    long cb_2_clicked();

    // Why the part amount cannot be collected ("" when it can).
    std::string wf_part_refused(const std::string& part) const;

private:
    bool answered_ = false;
};

}  // namespace sales
