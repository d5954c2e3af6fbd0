#include "sales/sm_w_sheet_paidall_form.h"

#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/functions.h"
#include "host/message.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"

namespace sales {

using framework::gvar;

sm_w_sheet_paidall_form::sm_w_sheet_paidall_form()
    : w_response("sm_w_sheet_paidall_form"),
      rb_all("rb_all", "全部"),
      rb_part("rb_part", "部分"),
      gb_1("gb_1", "收款类型(&T)"),
      em_part("em_part", "#,###,###,###.00", host::MaskType::Decimal),
      cb_1("cb_1"),
      cb_2("cb_2"),
      cb_3("cb_3"),
      st_n_amt("st_n_amt") {
    Title = "销售单收款界面";
    Tag = "销售单收款界面";
    Width = 1500;
    Height = 700;
    // The amount beside "全部", the part field beside "部分", all in the
    // group box; the buttons below it: OK, Cancel, Help.
    rb_all.X = 100, rb_all.Y = 120, rb_all.Width = 300;
    st_n_amt.X = 450, st_n_amt.Y = 120, st_n_amt.Width = 800;
    rb_part.X = 100, rb_part.Y = 260, rb_part.Width = 300;
    em_part.X = 450, em_part.Y = 260, em_part.Width = 800;
    gb_1.X = 40, gb_1.Y = 30, gb_1.Width = 1400, gb_1.Height = 380;
    cb_2.X = 300, cb_2.Y = 480, cb_2.Width = 300;
    cb_1.X = 650, cb_1.Y = 480, cb_1.Width = 300;
    cb_3.X = 1000, cb_3.Y = 480, cb_3.Width = 300;
    for (host::Control* c : {static_cast<host::Control*>(&rb_all), static_cast<host::Control*>(&rb_part),
                             static_cast<host::Control*>(&gb_1), static_cast<host::Control*>(&em_part),
                             static_cast<host::Control*>(&cb_1), static_cast<host::Control*>(&cb_2),
                             static_cast<host::Control*>(&cb_3), static_cast<host::Control*>(&st_n_amt)})
        add(*c);
    for (host::Control* c : {static_cast<host::Control*>(&rb_all), static_cast<host::Control*>(&st_n_amt),
                             static_cast<host::Control*>(&rb_part), static_cast<host::Control*>(&em_part)})
        gb_1.add(*c);
    rb_all.SetChecked(true);
    em_part.Enabled = false;
    st_n_amt.Enabled = false;

    auto script = [](std::function<long()> f) {
        return [f = std::move(f)](const host::Values&) { return host::Value(f()); };
    };
    rb_all.on("clicked", script([this] { return rb_all_clicked(); }));
    rb_part.on("clicked", script([this] { return rb_part_clicked(); }));
    cb_1.onClicked([this] { return cb_1_clicked(); });
    cb_2.onClicked([this] { return cb_2_clicked(); });
}

long sm_w_sheet_paidall_form::open() {
    w_response::open();
    std::string ls_msg_parm = host::Message().StringParm;
    if (!ls_msg_parm.empty()) {
        std::string ls_amt = ls_msg_parm;
        st_n_amt.SetText(ls_amt);
        return host::defaultResult();
    }
    framework::tell("立即收款失败，您可以在[收款单]中完成[销售单]的收款业务！");
    host::Close(this);
    return host::defaultResult();
}

// Any close without the dialog's own answer means no collection.
long sm_w_sheet_paidall_form::close() {
    if (!answered_) host::Message().StringParm = "0";
    return w_response::close();
}

// Choosing the kind: the part field is open exactly while "部分" is
// selected; its text stays when "全部" is chosen again.
long sm_w_sheet_paidall_form::rb_all_clicked() {
    if (rb_all.Checked()) em_part.SetEnabled(false);
    return host::defaultResult();
}

long sm_w_sheet_paidall_form::rb_part_clicked() {
    if (rb_part.Checked()) em_part.SetEnabled(true);
    return host::defaultResult();
}

// Cancel: no collection, whatever is selected or typed.
long sm_w_sheet_paidall_form::cb_1_clicked() {
    answered_ = true;
    host::CloseWithReturn(this, host::Parm("0"));
    return host::defaultResult();
}

// OK: the whole amount as received, or the part amount as the field shows
// it: a number above zero that does not exceed the amount received. A
// refused part amount keeps the dialog open as it is.
long sm_w_sheet_paidall_form::cb_2_clicked() {
    std::string ls_amt;
    if (rb_all.Checked()) {
        ls_amt = st_n_amt.Text();
    } else {
        ls_amt = em_part.Text();
        const std::string refused = wf_part_refused(ls_amt);
        if (!refused.empty()) {
            framework::tell(refused);
            return host::defaultResult();
        }
    }
    answered_ = true;
    host::CloseWithReturn(this, host::Parm(ls_amt));
    return host::defaultResult();
}

// Why a part amount cannot be collected ("" when it can): an empty field,
// a text that is no number, nothing or less than nothing, more than the
// amount received.
std::string sm_w_sheet_paidall_form::wf_part_refused(const std::string& part) const {
    const std::string text = host::text::trimSpace(part);
    if (text.empty()) return "请输入部分付款金额！";
    // The mask's group separators are no part of the number.
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    if (!host::IsNumber(host::Value(digits)).boolean()) return "部分付款金额[" + text + "]不是有效的金额，请重新输入！";
    const host::Value amount = host::Dec(host::Value(part));
    if (amount.dec() <= host::Decimal(0)) return "部分付款金额必须大于0，请重新输入！";
    const host::Value received = host::Dec(host::Value(st_n_amt.Text()));
    if (!received.isNull() && amount.dec() > received.dec()) return "部分付款金额不能大于单据金额";
    return {};
}

}  // namespace sales
