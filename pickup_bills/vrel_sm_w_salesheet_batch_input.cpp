#include "pickup_bills/vrel_sm_w_salesheet_batch_input.h"

#include "host/message.h"
#include "host/window.h"

namespace pickup_bills {

vrel_sm_w_salesheet_batch_input::vrel_sm_w_salesheet_batch_input()
    : w_answer_dialog("vrel_sm_w_salesheet_batch_input"),
      sle_input("sle_input"),
      cb_2("cb_2", "取消(&C)"),
      cb_1("cb_1", "确定(&O)"),
      st_input("st_input") {
    // The window definition gives it the date-range dialog's title; the
    // prompt line carries the request.
    Title = "请选择日期段";
    Width = 1134;
    Height = 560;
    // The prompt across the top, the edit field below it, OK left of
    // Cancel under the edit field.
    st_input.X = 73, st_input.Y = 40, st_input.Width = 1033, st_input.Height = 60;
    sle_input.X = 119, sle_input.Y = 128, sle_input.Width = 928, sle_input.Height = 104;
    cb_1.X = 302, cb_1.Y = 256, cb_1.Width = 343, cb_1.Height = 104;
    cb_2.X = 672, cb_2.Y = 256, cb_2.Width = 343, cb_2.Height = 104;
    cb_1.Default = true;
    cb_2.Cancel = true;
    add(sle_input);
    add(cb_2);
    add(cb_1);
    add(st_input);
    cb_1.onClicked([this] { return cb_1_clicked(); });
    cb_2.onClicked([this] { return cb_2_clicked(); });
}

// Opening: the prompt from the parameter, "请输入：" when there is none; the
// edit field starts empty.
long vrel_sm_w_salesheet_batch_input::open() {
    w_answer_dialog::open();
    std::string ls_parm = host::Message().StringParm;
    if (!ls_parm.empty())
        st_input.SetText(ls_parm);
    else
        st_input.SetText("请输入：");
    return host::defaultResult();
}

// OK: the edit field's text exactly as typed, unchecked.
long vrel_sm_w_salesheet_batch_input::cb_1_clicked() {
    answer(sle_input.Text());
    return host::defaultResult();
}

// Cancel: the empty answer.
long vrel_sm_w_salesheet_batch_input::cb_2_clicked() {
    answer("");
    return host::defaultResult();
}

}  // namespace pickup_bills
