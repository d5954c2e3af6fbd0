// Scenario steps of the sales sheet:
//
//   droplist GRID COLUMN = CODES    check: the data values of the rows the
//                                   column's drop-down list shows now (after
//                                   its filter), sorted, separated by blanks
//                                   ("none")
//   dropopen GRID COLUMN            the operator opens the column's drop-down
//                                   list: the cell becomes current and the
//                                   grid's ue_dropdown runs
#include <algorithm>
#include <string>
#include <vector>

#include "tests/scenario/scenario.h"
#include "tests/scenario/steps.h"

namespace scenario {

using host::text::trimSpace;

void registerSalesSteps() {
    addCommand(
        "droplist",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 2) throw StepError("usage: droplist GRID COLUMN = CODES");
            host::DataGrid& dw = grid(ctx, l[0]);
            host::DataGrid* list = nullptr;
            if (dw.GetChild(l[1], list) != 1 || !list) throw StepError(l[0] + "." + l[1] + " has no drop-down list");
            const host::GridDef* def = dw.definition();
            const int col = dw.columnNumber(l[1]);
            const std::string data = def && col > 0 ? def->columns[col - 1].edit.dddwData : std::string();
            std::vector<std::string> codes;
            for (long r = 1; r <= list->RowCount(); ++r) {
                host::Value v = list->GetItemString(r, data);
                codes.push_back(v.isNull() ? std::string("NULL") : trimSpace(v.str()));
            }
            std::sort(codes.begin(), codes.end());
            std::string got;
            for (const std::string& c : codes) got += (got.empty() ? "" : " ") + c;
            ctx.expect(s, "drop-down list of " + l[0] + "." + l[1], e, got.empty() ? "none" : got);
        },
        true);

    addCommand("dropopen", [](Context& ctx, const Step& s) {
        need(s, 2, "dropopen GRID COLUMN");
        host::DataGrid& dw = grid(ctx, s.args[0]);
        if (dw.OperatorSetCell(dw.GetRow() > 0 ? dw.GetRow() : 1, s.args[1]) != 1)
            throw StepError("cannot move to " + s.args[1]);
        dw.events().TriggerEvent("ue_dropdown");
    });
}

}  // namespace scenario
