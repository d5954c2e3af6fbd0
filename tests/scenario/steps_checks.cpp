// Built-in scenario steps: what the operator sees.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/controls.h"
#include "host/datawindow.h"
#include "host/ini.h"
#include "host/message.h"
#include "host/window.h"
#include "tests/scenario/steps.h"
#include "tests/support/tree_text.h"

namespace scenario {

using host::text::lowerAscii;

// Compares what grids, controls and trees show with what a scenario step expects. Most handlers
// split their arguments at the bare '=' with splitExpect, find the object through grid or
// ctx.control, turn its state into text and hand both sides to ctx.expect. The flag steps at the
// end take no '='; flagCheck builds their handlers from small function objects that read one state
// of a control or of a grid cell. A malformed step throws StepError, whereas a difference is
// reported through the context.
void registerCheckSteps() {
    addCommand(
        "cell",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 3) throw StepError("usage: cell GRID ROW COLUMN = VALUE");
            host::DataGrid& dw = grid(ctx, l[0]);
            // checkedRow has already reported a row outside 1..RowCount() when it returns 0, so
            // the handler must stop without reading the item.
            long row = checkedRow(ctx, s, dw, l[0], l[1]);
            if (!row) return;
            host::Value v = itemOf(dw, row, l[2]);  // a column or a computed field
            ctx.expect(s, l[0] + " row " + l[1] + " " + l[2], e, valueText(v));
        },
        true);

    addCommand(
        "shown",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 3) throw StepError("usage: shown GRID ROW COLUMN = TEXT");
            host::DataGrid& dw = grid(ctx, l[0]);
            long row = rowOf(dw, l[1]);
            // Compares the displayed text instead of the stored value. The column goes through
            // columnOf, so computed fields are not looked up here as itemOf does for "cell".
            ctx.expect(s, l[0] + " row " + l[1] + " " + l[2] + " as shown", e, dw.displayText(row, columnOf(dw, l[2])));
        },
        true);

    addCommand(
        "rows",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 1) throw StepError("usage: rows GRID = N");
            ctx.expect(s, "rows of " + l[0], e, std::to_string(grid(ctx, l[0]).RowCount()));
        },
        true);

    addCommand(
        "status",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() < 2) throw StepError("usage: status GRID ROW [COLUMN] = STATUS");
            host::DataGrid& dw = grid(ctx, l[0]);
            long row = rowOf(dw, l[1]);
            // Column 0 stands for the row as a whole when the step names no column.
            int col = l.size() > 2 ? columnOf(dw, l[2]) : 0;
            std::string got = host::itemStatusName(dw.GetItemStatus(row, col));
            // A trailing '!' is dropped and case is ignored on both sides, so an expected "New!"
            // and "new" both become "new" and compare alike.
            if (!got.empty() && got.back() == '!') got.pop_back();
            std::string want = e;
            if (!want.empty() && want.back() == '!') want.pop_back();
            ctx.expect(s, "status", lowerAscii(want), lowerAscii(got));
        },
        true);

    addCommand(
        "current",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 1) throw StepError("usage: current GRID = ROW [COLUMN]");
            host::DataGrid& dw = grid(ctx, l[0]);
            std::string got = std::to_string(dw.GetRow());
            // The column name joins the result only if the expected text has a space: "3" checks
            // the row alone, "3 qty" checks row and column.
            if (e.find(' ') != std::string::npos) got += " " + dw.GetColumnName();
            ctx.expect(s, "current cell of " + l[0], e, got);
        },
        true);

    addCommand(
        "message",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 1) throw StepError("usage: message GRID = TEXT");
            ctx.expect(s, "last message of " + l[0], e, grid(ctx, l[0]).lastMessage());
        },
        true);

    addCommand(
        "describe",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 2) throw StepError("usage: describe GRID \"PROPERTY\" = VALUE");
            // The property text is passed on unchanged and the answer is compared as it comes, so
            // even the "!" that VisibleGet treats as an unknown object can be expected here.
            ctx.expect(s, "Describe " + l[1], e, grid(ctx, l[0]).Describe(l[1]));
        },
        true);

    addCommand(
        "text",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 1) throw StepError("usage: text CONTROL = TEXT");
            // For a check box controlText gives "1" or "0" instead of the control's Text().
            ctx.expect(s, "text of " + l[0], e, controlText(ctx.control(l[0])));
        },
        true);

    addCommand(
        "selected",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 1) throw StepError("usage: selected CONTROL = ITEM");
            host::Control& c = ctx.control(l[0]);
            std::string got;
            // What counts as the selection depends on the kind of control: the label path of the
            // current tree item, the class name of the selected tab page, a row number for a grid,
            // and the plain text for the rest.
            if (auto* tv = dynamic_cast<host::TreeView*>(&c)) {
                long h = tv->FindItem(host::TreeNavigation::CurrentTreeItem);
                // Without a current item there is no path to build, and the selection is the empty
                // text.
                got = h > 0 ? treePath(*tv, h) : "";
            } else if (auto* tab = dynamic_cast<host::Tab*>(&c)) {
                got = tab->selectedPage() ? tab->selectedPage()->ClassName() : "";
            } else if (auto* dw = asGrid(c)) {
                got = std::to_string(dw->GetSelectedRow(0));
            } else {
                got = c.Text();
            }
            ctx.expect(s, "selection of " + l[0], e, got);
        },
        true);

    // Every item of a tree: labels depth first, the children of an item
    // in parentheses after it, siblings separated by ", ".
    addCommand(
        "tree",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 1) throw StepError("usage: tree TREE = ITEMS");
            auto& tv = ctx.control<host::TreeView>(l[0], "a tree view");
            ctx.expect(s, "items of " + l[0], e, testsupport::treeText(tv));
        },
        true);

    // Makes the handler of a flag step. The word for the message, the wanted state and the reader
    // are captured by value because the handler outlives this function. One reader thus serves two
    // opposite steps: "visible" and "hidden" both use VisibleGet, with want true and false.
    auto flagCheck = [](const char* name, bool want, auto get) {
        return [name, want, get](Context& ctx, const Step& s) {
            need(s, 1, "CHECK CONTROL [COLUMN]");
            host::Control& c = ctx.control(s.args[0]);
            bool got;
            std::string what = s.args[0];
            // A second argument turns the check from the control itself to a column of it, which
            // only a grid has.
            if (s.args.size() > 1) {
                host::DataWindow* dw = asGrid(c);
                if (!dw) throw StepError(s.args[0] + " is not a grid");
                what += " " + s.args[1];
                // The optional third argument is the row, passed as empty text when absent. Of the
                // four readers only EnabledGet uses it.
                got = get(ctx, *dw, s.args[1], s.args.size() > 2 ? s.args[2] : std::string());
            } else {
                got = get(ctx, c);
            }
            if (got != want) ctx.fail(s, what + " is not " + name);
        };
    };
    // For a control this is its own Enabled flag; for a grid column it is whether the cell in a
    // given row can be edited.
    struct EnabledGet {
        bool operator()(Context&, host::Control& c) const { return c.Enabled; }
        bool operator()(Context&, host::DataGrid& dw, const std::string& col, const std::string& row) const {
            // Without a row the current one is taken, and row 1 when the grid has no current row.
            long r = row.empty() ? (dw.GetRow() > 0 ? dw.GetRow() : 1) : rowOf(dw, row);
            return dw.cellEditable(r, columnOf(dw, col));
        }
    };
    struct VisibleGet {
        bool operator()(Context&, host::Control& c) const { return c.Visible; }
        bool operator()(Context&, host::DataGrid& dw, const std::string& col, const std::string&) const {
            std::string v = dw.Describe(col + ".visible");
            // Describe answers "!" for an object it does not know. That must throw, since
            // otherwise a misspelt name would pass as visible at the last line.
            if (v == "!") throw StepError("the grid " + dw.events().ClassName() + " has no object " + col);
            auto tab = v.find('\t');
            if (tab != std::string::npos) v = v.substr(0, tab);
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
            // Every remaining answer except exactly "0" counts as visible.
            return v != "0";
        }
    };
    // Check boxes and radio buttons are the two kinds with a checked state; any other control is
    // an error, even for "unchecked".
    struct CheckedGet {
        bool operator()(Context&, host::Control& c) const {
            if (auto* cb = dynamic_cast<host::CheckBox*>(&c)) return cb->Checked;
            if (auto* rb = dynamic_cast<host::RadioButton*>(&c)) return rb->Checked();
            throw StepError(c.ClassName() + " cannot be checked");
        }
        // This overload has to exist because the handler made by flagCheck contains both calls,
        // whichever one runs. It is reached when a grid and a column are given.
        bool operator()(Context&, host::DataGrid&, const std::string&, const std::string&) const {
            throw StepError("usage: checked CONTROL");
        }
    };
    struct FocusGet {
        bool operator()(Context&, host::Control& c) const { return c.HasFocus(); }
        bool operator()(Context&, host::DataGrid& dw, const std::string& col, const std::string&) const {
            // A cell has the focus when the grid's control has it and the column is the current
            // one, ignoring case. The row is not looked at.
            return dw.control() && dw.control()->HasFocus() && lowerAscii(dw.GetColumnName()) == lowerAscii(col);
        }
    };
    addCommand("enabled", flagCheck("enabled", true, EnabledGet{}), true);
    addCommand("disabled", flagCheck("disabled", false, EnabledGet{}), true);
    addCommand("visible", flagCheck("visible", true, VisibleGet{}), true);
    addCommand("hidden", flagCheck("hidden", false, VisibleGet{}), true);
    addCommand("checked", flagCheck("checked", true, CheckedGet{}), true);
    addCommand("unchecked", flagCheck("unchecked", false, CheckedGet{}), true);
    // The first word is the verb of the step and the second goes into the message, as in "NAME is
    // not focused".
    addCommand("focus", flagCheck("focused", true, FocusGet{}), true);
}

}  // namespace scenario
