// Scenario steps of the query windows:
//
//   items LIST = A | B ...     check: the entries of a drop-down list, in the
//                              order it shows them ("none" for an empty list)
//   panel STATUSBAR N = TEXT   check: the text of part N (from 0) of a status bar
#include <string>

#include "host/controls.h"
#include "tests/scenario/scenario.h"
#include "tests/scenario/steps.h"

namespace scenario {

namespace {

// The control at the path as a T; a step error names the path when it is
// another kind of control.
template <class T>
T& controlAs(Context& ctx, const std::string& path, const char* what) {
    auto* c = dynamic_cast<T*>(&ctx.control(path));
    if (!c) throw StepError(path + " is no " + what);
    return *c;
}

}  // namespace

void registerQueriesSteps() {
    addCommand(
        "items",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 1) throw StepError("usage: items LIST = A | B ...");
            auto& list = controlAs<host::DropDownListBox>(ctx, l[0], "drop-down list");
            std::string got;
            for (int i = 1; i <= list.TotalItems(); ++i) got += (i > 1 ? " | " : "") + list.ItemText(i);
            ctx.expect(s, "entries of " + l[0], e, got.empty() ? "none" : got);
        },
        true);
    addCommand(
        "panel",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 2) throw StepError("usage: panel STATUSBAR N = TEXT");
            auto& bar = controlAs<host::StatusBar>(ctx, l[0], "status bar");
            long n = number(s, l[1], "part");
            ctx.expect(s, "part " + l[1] + " of " + l[0], e, bar.PanelText(static_cast<int>(n) + 1));
        },
        true);
}

}  // namespace scenario
