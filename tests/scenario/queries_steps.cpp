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

void registerQueriesSteps() {
    addCommand(
        "items",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 1) throw StepError("usage: items LIST = A | B ...");
            auto* list = dynamic_cast<host::DropDownListBox*>(&ctx.control(l[0]));
            if (!list) throw StepError(l[0] + " is no drop-down list");
            std::string got;
            for (int i = 1; i <= list->TotalItems(); ++i) got += (i > 1 ? " | " : "") + list->ItemText(i);
            ctx.expect(s, "entries of " + l[0], e, got.empty() ? "none" : got);
        },
        true);
    addCommand(
        "panel",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 2) throw StepError("usage: panel STATUSBAR N = TEXT");
            auto* bar = dynamic_cast<host::StatusBar*>(&ctx.control(l[0]));
            if (!bar) throw StepError(l[0] + " is no status bar");
            long n = number(s, l[1], "part");
            ctx.expect(s, "part " + l[1] + " of " + l[0], e, bar->PanelText(static_cast<int>(n) + 1));
        },
        true);
}

}  // namespace scenario
