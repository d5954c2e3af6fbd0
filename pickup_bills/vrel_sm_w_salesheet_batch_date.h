// The date-range dialog vrel_sm_w_salesheet_batch_date ("请选择日期段"):
// the query buttons of the batch window and of the redemption dialog open
// it (modal, by class name, without a parameter) to choose the period of
// their sheet trees. It proposes the server's date five days back to the
// workstation's today and answers, through CloseWithReturn into
// Message.StringParm, 20 characters: the first day as "yyyy-mm-dd"
// directly followed by the last day as "yyyy-mm-dd"; "" when cancelled
// (also when it is closed any other way). The two days are not compared.
// It reads the server date once and writes nothing.
#pragma once

#include "framework/answer_dialog.h"
#include "framework/user_objects.h"
#include "host/controls.h"

namespace pickup_bills {

class vrel_sm_w_salesheet_batch_date : public framework::w_answer_dialog {
public:
    vrel_sm_w_salesheet_batch_date();

    // --- controls, in the order of creation ---------------------------------------
    framework::uo_cb_cancel cb_2;  // "取消(&C)", the cancel button (Esc)
    framework::uo_cb_ok cb_1;      // "确定(&O)", the default button (Enter)
    host::StaticText st_3;         // "到"
    host::StaticText st_2;         // "从"
    host::EditMask em_to;          // the last day, "yyyy/mm/dd"
    host::EditMask em_from;        // the first day, "yyyy/mm/dd"

    // --- events ---------------------------------------------------------------------
    long open() override;
    long cb_1_clicked();
    long cb_2_clicked();
};

}  // namespace pickup_bills
