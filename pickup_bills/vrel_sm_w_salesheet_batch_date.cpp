#include "pickup_bills/vrel_sm_w_salesheet_batch_date.h"

#include "data/system_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/place.h"
#include "host/functions.h"
#include "host/message.h"
#include "host/ui.h"
#include "pickup_bills/pickup_windows.h"
#include "host/window.h"

namespace pickup_bills {

using framework::place;

using framework::gvar;
using host::Value;

vrel_sm_w_salesheet_batch_date::vrel_sm_w_salesheet_batch_date()
    : w_answer_dialog("vrel_sm_w_salesheet_batch_date"),
      cb_2("cb_2"),
      cb_1("cb_1"),
      st_3("st_3", "到"),
      st_2("st_2", "从"),
      em_to("em_to", "yyyy/mm/dd", host::MaskType::Date),
      em_from("em_from", "yyyy/mm/dd", host::MaskType::Date) {
    Title = "请选择日期段";
    Width = 1134;
    Height = 560;
    // "从" [first day] "到" [last day] on one line, OK and Cancel below.
    place(cb_2, 672, 256, 343, 104);
    place(cb_1, 302, 256, 343, 104);
    place(st_3, 530, 100, 96, 60);
    place(st_2, 64, 100, 96, 60);
    place(em_to, 640, 100, 343, 104);
    place(em_from, 174, 100, 343, 104);
    for (host::Control* c : std::initializer_list<host::Control*>{&cb_2, &cb_1, &st_3, &st_2, &em_to, &em_from})
        add(*c);

    cb_1.onClicked([this] { return cb_1_clicked(); });
    cb_2.onClicked([this] { return cb_2_clicked(); });
}

// Proposes the period: the server's date five days back (the first of
// January 1900 when the server date cannot be read) to the workstation's
// today; the start field takes the focus.
long vrel_sm_w_salesheet_batch_date::open() {
    w_answer_dialog::open();
    Value ldt_from = Value(host::DateTime{});
    data::readServerDateBack(framework::sqlca(), data::ServerDateStep::FiveDaysBack, ldt_from);
    const Value ldt_to = host::fn::DateTime(host::Today());
    em_from.SetText(host::String(ldt_from, Value("yyyy/mm/dd")).str());
    em_to.SetText(host::String(ldt_to, Value("yyyy/mm/dd")).str());
    em_from.SetFocus();
    return host::defaultResult();
}

// OK: both texts must be dates, the start first; the answer is both days
// as "yyyy-mm-dd", one after the other.
long vrel_sm_w_salesheet_batch_date::cb_1_clicked() {
    if (!host::IsDate(Value(em_from.Text())).boolean()) {
        tell("输入的开始日期无效!");
        return host::defaultResult();
    }
    if (!host::IsDate(Value(em_to.Text())).boolean()) {
        tell("输入的截止日期无效!");
        return host::defaultResult();
    }
    const Value ldt_from = host::fn::Date(Value(em_from.Text()));
    const Value ldt_to = host::fn::Date(Value(em_to.Text()));
    answer(host::String(ldt_from, Value("yyyy-mm-dd")).str() + host::String(ldt_to, Value("yyyy-mm-dd")).str());
    return host::defaultResult();
}

// Cancel: the empty answer.
long vrel_sm_w_salesheet_batch_date::cb_2_clicked() {
    answer("");
    return host::defaultResult();
}

}  // namespace pickup_bills
