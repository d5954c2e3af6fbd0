// Built-in scenario steps: data set-up and the database's rows.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "host/controls.h"
#include "host/datawindow.h"
#include "host/ini.h"
#include "host/message.h"
#include "host/window.h"
#include "tests/scenario/steps.h"

namespace scenario {

using host::text::lowerAscii;
using host::text::trimSpace;

// Prepares data for a scenario and checks the rows in the database. Statements run on the
// session's transaction ctx.tx: "sql" commits on success and rolls back otherwise, while the
// reading steps always roll back. "set" stores its result in ctx.vars under the given name, and
// "ini" writes to ctx.iniFile. The SQL codes and error text are copied before commit or rollback,
// so that the verdict rests on the statement itself.
void registerDataSteps() {
    addCommand("sql", [](Context& ctx, const Step& s) {
        // The optional argument is either "error" or the expected row count; the statement comes
        // from the step's text.
        std::string mod = s.args.empty() ? "" : s.args[0];
        ctx.tx->execute(s.text, {});
        long code = ctx.tx->SQLCode, nrows = ctx.tx->SQLNRows;
        std::string err = ctx.tx->SQLErrText;
        if (mod == "error") {
            // The rollback comes before the verdict, so a statement that should have failed but
            // succeeded leaves no change behind.
            ctx.tx->rollback();
            if (code != -1) ctx.fail(s, "the statement was expected to fail and succeeded");
            return;
        }
        if (code == -1) {
            ctx.tx->rollback();
            throw StepError("sql failed: " + err);
        }
        // The commit precedes the count check: with a wrong count the step fails but the change
        // stays in the database.
        ctx.tx->commit();
        if (!mod.empty()) {
            long want = number(s, mod, "the expected row count");
            if (nrows != want)
                ctx.fail(s, "sql touched " + std::to_string(nrows) + " row(s), expected " + std::to_string(want));
        }
    });

    addCommand(
        "query",
        [](Context& ctx, const Step& s) {
            auto rs = ctx.tx->query(s.text, {});
            if (!rs) {
                std::string err = ctx.tx->SQLErrText;
                ctx.tx->rollback();
                throw StepError("query failed: " + err);
            }
            std::vector<std::vector<std::string>> got;
            int r;
            // next() answers 1 for each row. Any other answer ends the loop, and a negative one is
            // treated as a failure once the transaction is closed.
            while ((r = rs->next()) == 1) {
                std::vector<std::string> row;
                for (std::size_t i = 0; i < rs->columns().size(); ++i) row.push_back(valueText(rs->get(static_cast<int>(i))));
                got.push_back(row);
            }
            // The result set is released before the rollback ends the transaction it reads from.
            rs.reset();
            std::string err = ctx.tx->SQLErrText;
            ctx.tx->rollback();  // a query leaves no unit of work open
            if (r < 0) throw StepError("query failed: " + err);
            auto show = [](const std::vector<std::string>& row) {
                std::string t;
                for (auto& c : row) t += (t.empty() ? "" : " | ") + c;
                return t;
            };
            bool same = got.size() == s.rows.size();
            for (std::size_t i = 0; same && i < got.size(); ++i) {
                // A differing width clears same before the inner loop runs, so s.rows[i][j] is
                // never read beyond its row. The row counts were compared above for the same
                // reason.
                if (got[i].size() != s.rows[i].size()) same = false;
                for (std::size_t j = 0; same && j < got[i].size(); ++j)
                    if (!matches(s.rows[i][j], got[i][j])) same = false;
            }
            if (!same) {
                // The message shows both sides in full, cells joined by " | ", because one
                // differing cell is easier to find among its rows.
                std::string m = "query rows differ\n    expected:";
                for (auto& row : s.rows) m += "\n      " + show(row);
                if (s.rows.empty()) m += " (no rows)";
                m += "\n    got:";
                for (auto& row : got) m += "\n      " + show(row);
                if (got.empty()) m += " (no rows)";
                ctx.fail(s, m);
            }
        },
        true);

    // The first word after '=' chooses the source of the value. In quotes it is plain text, so set
    // x = "cell" stores the word cell.
    addPrep("set", [](Context& ctx, const Step& s) {
        if (s.args.size() < 3 || s.args[1] != "=") throw StepError("usage: set NAME = VALUE | query SQL | cell GRID ROW COLUMN | find GRID COLUMN VALUE... | text CONTROL");
        const std::string& name = s.args[0];
        std::string how = lowerAscii(s.args[2]);
        if (how == "query" && !s.quoted[2]) {
            std::string sql = trimSpace(s.text.substr(s.text.find("query") + 5));
            host::Value v;
            ctx.tx->selectInto(sql, {}, {&v});
            long code = ctx.tx->SQLCode;
            std::string err = ctx.tx->SQLErrText;
            ctx.tx->rollback();
            // Code 100 means no row was found. That is an error too, and the variable is then not
            // assigned.
            if (code != 0) throw StepError(code == 100 ? "set: the query found no row" : "set: query failed: " + err);
            ctx.vars[name] = valueText(v);
        } else if (how == "cell" && !s.quoted[2]) {
            if (s.args.size() != 6) throw StepError("usage: set NAME = cell GRID ROW COLUMN");
            host::DataGrid& dw = grid(ctx, s.args[3]);
            // Only columns are accepted here, by name or number; the computed fields that itemOf
            // finds are not looked up.
            ctx.vars[name] = valueText(dw.GetItem(rowOf(dw, s.args[4]), columnOf(dw, s.args[5])));
        } else if (how == "find" && !s.quoted[2]) {
            // The first row whose cells match the pairs COLUMN VALUE; 0 none.
            if (s.args.size() < 6 || s.args.size() % 2 != 0) throw StepError("usage: set NAME = find GRID COLUMN VALUE [COLUMN VALUE]...");
            // The pairs start at index 4, after NAME, =, find and GRID. Four leading arguments
            // plus whole pairs make the total even, which the check above relies on.
            long found = findRow(grid(ctx, s.args[3]), s.args, 4);
            ctx.vars[name] = std::to_string(found);
        } else if (how == "text" && !s.quoted[2]) {
            if (s.args.size() != 4) throw StepError("usage: set NAME = text CONTROL");
            ctx.vars[name] = controlText(ctx.control(s.args[3]));
        } else {
            std::string v;
            // The remaining words are joined with single blanks: set x = New York stores "New
            // York".
            for (std::size_t i = 2; i < s.args.size(); ++i) v += (i > 2 ? " " : "") + s.args[i];
            ctx.vars[name] = v;
        }
    });

    addCommand("ini", [](Context& ctx, const Step& s) {
        if (s.args.size() < 4 || s.args[2] != "=") throw StepError("usage: ini SECTION KEY = VALUE");
        std::string v;
        // Joins the value as "set" does, but from index 3, after SECTION, KEY and =.
        for (std::size_t i = 3; i < s.args.size(); ++i) v += (i > 3 ? " " : "") + s.args[i];
        // SetProfileString answers 1 on success.
        if (host::SetProfileString(ctx.iniFile, s.args[0], s.args[1], v) != 1)
            throw StepError("cannot write " + ctx.iniFile);
    });

}

}  // namespace scenario
