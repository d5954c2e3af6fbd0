// Scenario steps of the pick-up bill windows:
//
//   clock yyyy-mm-dd hh:mm:ss      the workstation's clock stands at that time
//   clock off                      the clock runs again
//   treepics TREE = TEXT           check: the whole tree, each item as
//                                  label#picture, its children in ( ),
//                                  siblings separated by ", "
//   pick TREE LABEL                the operator clicks the first item of
//                                  that label (labels may hold "/")
//   usable CONTROL = yes|no        check: the control is enabled (yes) or not
#include <optional>
#include <string>

#include "host/controls.h"
#include "host/functions.h"
#include "tests/scenario/scenario.h"
#include "tests/support/tree_text.h"

namespace scenario {

void registerPickupBillsSteps() {
    addSessionHook({[](Context&) { host::setClock(std::nullopt); }, [](Context&) { host::setClock(std::nullopt); }});

    addCommand("clock", [](Context&, const Step& s) {
        if (s.args.size() == 1 && s.args[0] == "off") {
            host::setClock(std::nullopt);
            return;
        }
        if (s.args.size() != 2) throw StepError("usage: clock yyyy-mm-dd hh:mm:ss | clock off");
        host::Value when = host::fn::DateTime(host::Value(s.args[0] + " " + s.args[1]));
        if (when.isNull()) throw StepError("not a date and time: " + s.args[0] + " " + s.args[1]);
        host::setClock(when.datetime());
    });

    addCommand(
        "treepics",
        [](Context& ctx, const Step& s) {
            if (s.args.size() < 2 || s.args[1] != "=") throw StepError("usage: treepics TREE = TEXT");
            auto& tv = ctx.control<host::TreeView>(s.args[0], "a tree view");
            ctx.expect(s, "tree " + s.args[0], s.args.size() > 2 ? s.args[2] : "''", testsupport::treeText(tv, 0, true, "("));
        },
        true);

    addCommand(
        "usable",
        [](Context& ctx, const Step& s) {
            if (s.args.size() != 3 || s.args[1] != "=") throw StepError("usage: usable CONTROL = yes|no");
            auto& c = ctx.control<host::Control>(s.args[0], "a control");
            ctx.expect(s, s.args[0] + " enabled", s.args[2], c.Enabled ? "yes" : "no");
        },
        true);

    addCommand("pick", [](Context& ctx, const Step& s) {
        if (s.args.size() != 2) throw StepError("usage: pick TREE LABEL");
        auto& tv = ctx.control<host::TreeView>(s.args[0], "a tree view");
        const long h = tv.findLabel(s.args[1]);
        if (h <= 0) throw StepError("the tree " + s.args[0] + " has no item \"" + s.args[1] + "\"");
        if (tv.OperatorSelect(h) < 0) throw StepError(s.args[0] + " refused the click");
    });
}

}  // namespace scenario
