// The text input dialog vrel_sm_w_salesheet_batch_input: asks the operator
// for one line of text under the prompt its opener passes
// (Message.StringParm; the empty text gives "请输入："). The answer, through
// CloseWithReturn, is the text exactly as typed after OK (Enter) and ""
// after Cancel (Esc), as after any other close: the opener checks what it
// gets. Reads and writes no table.
#pragma once

#include "framework/answer_dialog.h"
#include "framework/user_objects.h"
#include "host/controls.h"

namespace pickup_bills {

class vrel_sm_w_salesheet_batch_input : public framework::w_answer_dialog {
public:
    vrel_sm_w_salesheet_batch_input();

    // --- controls, in the order of creation ------------------------------------------
    host::SingleLineEdit sle_input;  // the answer, no length limit
    framework::uo_cb cb_2;           // "取消(&C)", the cancel button
    framework::uo_cb cb_1;           // "确定(&O)", the default button
    host::StaticText st_input;       // the prompt line

    // --- events ---------------------------------------------------------------------------
    long open() override;
    long cb_1_clicked();
    long cb_2_clicked();
};

}  // namespace pickup_bills
