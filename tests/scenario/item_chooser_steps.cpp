// Scenario steps of the item choosers' dialogs:
//
//   keys CONTROL TEXT              the operator types into an edit key by key:
//                                  its text becomes TEXT and its key event runs
//                                  (modified waits for the leaving)
//   dwkey GRID KEY [FLAGS]         a key pressed in a list grid of the
//                                  framework (KEY enter or a key code)
//   rightclick TREE [PATH]         the operator right-clicks a tree item (none: 0)
//   menu TEXT                      answers the next popup menu with the entry
//   beeps = N                      check: beeps sounded since the last check
//   selectedrows GRID = 1 3 5      check: the grid's selected rows ("none")
#include <string>

#include "framework/user_objects.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "tests/scenario/scenario.h"

namespace scenario {

namespace {

int g_beepsChecked = 0;

long treeHandle(host::TreeView& tv, const std::string& path) {
    long parent = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        std::string label = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        long found = -1;
        for (long h : tv.children(parent)) {
            host::TreeViewItem it;
            tv.GetItem(h, it);
            if (it.Label == label) found = h;
        }
        if (found < 0) throw StepError("the tree " + tv.ClassName() + " has no item \"" + path + "\"");
        if (slash == std::string::npos) return found;
        parent = found;
        start = slash + 1;
    }
}

}  // namespace

void registerItemChooserSteps() {
    addSessionHook({[](Context&) { g_beepsChecked = 0; }, [](Context&) { g_beepsChecked = 0; }});

    addCommand("keys", [](Context& ctx, const Step& s) {
        if (s.args.size() < 2) throw StepError("usage: keys CONTROL TEXT");
        auto& e = ctx.control<host::SingleLineEdit>(s.args[0], "an edit");
        if (e.OperatorKeyDown(s.args[1]) < 0) throw StepError(s.args[0] + " refused the keys");
    });

    addCommand("dwkey", [](Context& ctx, const Step& s) {
        if (s.args.size() < 2) throw StepError("usage: dwkey GRID KEY [FLAGS]");
        auto& g = ctx.control<framework::uo_dw_view_gr>(s.args[0], "a list grid");
        long key = s.args[1] == "enter" ? 13 : std::stol(s.args[1]);
        unsigned long flags = s.args.size() > 2 ? std::stoul(s.args[2]) : 0;
        g.keyPressed(key, flags);
    });

    addCommand("rightclick", [](Context& ctx, const Step& s) {
        if (s.args.empty()) throw StepError("usage: rightclick TREE [PATH]");
        auto& tv = ctx.control<host::TreeView>(s.args[0], "a tree view");
        long h = s.args.size() > 1 ? treeHandle(tv, s.args[1]) : 0;
        if (tv.OperatorRightClick(h) < 0) throw StepError(s.args[0] + " refused the right click");
    });

    addCommand("menu", [](Context& ctx, const Step& s) {
        if (s.args.empty()) throw StepError("usage: menu TEXT");
        ctx.op->menuAnswer(s.args[0]);
    });

    addCommand(
        "beeps",
        [](Context& ctx, const Step& s) {
            if (s.args.size() != 2 || s.args[0] != "=") throw StepError("usage: beeps = N");
            int now = ctx.op->beeps();
            ctx.expect(s, "beeps", s.args[1], std::to_string(now - g_beepsChecked));
            g_beepsChecked = now;
        },
        true);

    addCommand(
        "selectedrows",
        [](Context& ctx, const Step& s) {
            if (s.args.size() < 3 || s.args[1] != "=") throw StepError("usage: selectedrows GRID = ROW...");
            auto& g = ctx.control<host::DataWindow>(s.args[0], "a grid");
            std::string want;
            for (std::size_t i = 2; i < s.args.size(); ++i) want += (want.empty() ? "" : " ") + s.args[i];
            std::string got;
            for (long r = g.GetSelectedRow(0); r > 0; r = g.GetSelectedRow(r))
                got += (got.empty() ? "" : " ") + std::to_string(r);
            if (got.empty()) got = "none";
            ctx.expect(s, "selected rows", want, got);
        },
        true);
}

}  // namespace scenario
