// The column-layout editor pub_w_sheet_setup, opened with OpenWithParm and
// a pub_s_sheet_setup (layout name, template name, the grid to shape). It
// lists the grid's columns that have a heading object (<column>_t) as the
// grid shows them now: shown or hidden, heading text, position and width.
// OK stores them as the layout of that name and template, one row of
// masterdetail_flag "0" per column, in one unit of work, and answers "1";
// Cancel (or closing) answers "".
#pragma once

#include <string>

#include "framework/structures.h"
#include "framework/uo_dw.h"
#include "framework/user_objects.h"
#include "framework/answer_dialog.h"

namespace framework {

class pub_w_sheet_setup : public w_answer_dialog {
public:
    pub_w_sheet_setup();

    uo_dw dw_list;     // the columns and what the layout sets of them
    uo_cb_ok cb_ok;
    uo_cb_cancel cb_cancel;

    long open() override;

    // Stores the list as the layout and closes with "1". Answers 1; 0 when
    // a value is refused or the write failed (told; the dialog stays).
    int wf_save();
    void cancel();

    const pub_s_sheet_setup& setup() const { return setup_; }

private:
    void fillList();

    pub_s_sheet_setup setup_;
};

}  // namespace framework
