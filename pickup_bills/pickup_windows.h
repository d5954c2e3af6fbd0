// What only the pick-up bill windows share, beyond the framework's sheet
// helpers (framework/sheet_helpers.h): their Yes/No/Cancel question, the
// day's numbering of batches and redemption sheets, the test for a saved
// current row, the items of their trees and the period of the trees.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/object.h"
#include "host/ui.h"
#include "host/value.h"

namespace pickup_bills {

using framework::stampNow;
using framework::tell;

// An event script that takes no arguments and answers `f`'s result.
inline host::EventHandler script(std::function<long()> f) {
    return [f = std::move(f)](const host::Values&) { return host::Value(f()); };
}

// The pick-up bill windows' question to the operator: Yes, No and Cancel,
// No proposed; whether the answer is Yes.
inline bool ask(const std::string& text) {
    return host::MessageBox(framework::gvar.apptitle, text, host::Icon::Question, host::Buttons::YesNoCancel, 2) == 1;
}

// Whether a value is null or a text of blanks only.
inline bool blank(const host::Value& v) { return framework::cellText(v).empty(); }

// The next number of a day's sheets: the day ("yyyymmdd") and four digits,
// one more than the last four of `highest`, the day's highest stored number
// (null or empty: none yet, so "0001"). "" when the day's sequence has
// reached 9999.
inline std::string nextDayNumber(const std::string& day, const host::Value& highest) {
    const std::string sequence =
        blank(highest) ? "0000" : host::Right(host::Value(highest.str()), host::Value(4L)).str();
    const long long next = host::Long(host::Value(sequence)).lng() + 1;
    if (next > 9999) return {};
    return day + host::Right(host::Value("0000" + std::to_string(next)), host::Value(4L)).str();
}

// The grid's current row when it is stored without changes since; 0 when
// there is no current row, or it has unsaved changes (the operator is told).
long savedRow(host::DataWindow& dw);

// A tree item whose picture is the same selected or not.
host::TreeViewItem treeItem(const std::string& label, const std::string& data, int picture, bool children = false);

// Asks the date-range dialog for a new period of whole days: `from` the
// first day at 00:00:00, `to` the start of the day after the last. false,
// both unchanged, when the dialog is cancelled or answers no two dates.
bool askPeriod(host::Value& from, host::Value& to);

}  // namespace pickup_bills
