// Small helpers that the pick-up bill windows share.
#pragma once

#include <string>

#include "framework/global.h"
#include "host/controls.h"
#include "host/functions.h"
#include "host/ui.h"
#include "host/value.h"

namespace pickup_bills {

// Sets a control's position and size.
inline void place(host::Control& c, int x, int y, int w, int h) {
    c.X = x;
    c.Y = y;
    c.Width = w;
    c.Height = h;
}

// A plain message to the operator under the application title.
inline void tell(const std::string& text) { host::MessageBox(framework::gvar.apptitle, text); }

// A question to the operator with Yes, No and Cancel, No proposed: whether
// the answer is Yes.
inline bool ask(const std::string& text) {
    return host::MessageBox(framework::gvar.apptitle, text, host::Icon::Question, host::Buttons::YesNoCancel, 2) == 1;
}

// The next number of a day's sheets: the day ("yyyymmdd") and four digits,
// one more than the last four of `highest`, the day's highest stored number
// (null or empty: none yet, so "0001"). "" when the day's sequence has
// reached 9999.
inline std::string nextDayNumber(const std::string& day, const host::Value& highest) {
    const std::string last = highest.isNull() ? std::string() : highest.str();
    const std::string sequence = last.empty() ? "0000" : host::Right(host::Value(last), host::Value(4L)).str();
    const long long next = host::Long(host::Value(sequence)).lng() + 1;
    if (next > 9999) return {};
    return day + host::Right(host::Value("0000" + std::to_string(next)), host::Value(4L)).str();
}

// A tree item whose picture is the same selected or not.
host::TreeViewItem treeItem(const std::string& label, const std::string& data, int picture, bool children = false);

// Asks the date-range dialog for a new period of whole days: `from` the
// first day at 00:00:00, `to` the start of the day after the last. false,
// both unchanged, when the dialog is cancelled or answers no two dates.
bool askPeriod(host::Value& from, host::Value& to);

}  // namespace pickup_bills
