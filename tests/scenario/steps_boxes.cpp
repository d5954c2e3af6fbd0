// Built-in scenario steps: message boxes, dialogs, files and printing.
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

// Registers the steps with which a scenario plays the operator towards boxes, dialogs, files,
// printing and the progress display. The preparing steps queue a reaction in ctx.op and so must
// stand before the action that needs it. The checking steps come after the action and read the
// lists ctx.op keeps of what was shown or printed. Counters in the Context mark how far each list
// has been matched, so successive checks move on through it in order. A dialog step ties the two
// together: its body runs as a nested block while the dialog is open.
void registerBoxSteps() {
    addPrep("answer", [](Context& ctx, const Step& s) {
        need(s, 1, "answer BUTTON (a label such as Yes, or its number)");
        long n = 0;
        // A number such as 2 is passed as an int, anything else as the button's label.
        if (isNumber(s.args[0], n)) ctx.op->answer(static_cast<int>(n));
        else ctx.op->answer(s.args[0]);
    });

    addPrep("file", [](Context& ctx, const Step& s) {
        need(s, 1, "file PATH | file cancel");
        // Only an unquoted cancel, in any letter case, means cancelling; in quotes it is a file of
        // that name.
        ctx.op->chooseFileAnswer(lowerAscii(s.args[0]) == "cancel" && !s.quoted[0] ? "" : s.args[0]);
    });

    addPrep("dialog", [](Context& ctx, const Step& s) {
        std::string cls = s.args[0] == "*" ? "" : s.args[0];
        Context* c = &ctx;
        // The handler runs later, when the dialog opens, so it holds its own copy of the steps.
        // The Context is held by pointer and has to outlive the handler.
        std::vector<Step> body = s.body;
        ctx.op->onDialog(cls, [c, body](host::Window& w) {
            c->pushDialog(&w);
            // The destructor undoes the nesting even when a step of the body throws StepError, so
            // later steps don't act on a dialog that has closed.
            struct Pop {
                Context* c;
                std::size_t outer, outerDialogs;
                ~Pop() {
                    c->popDialog();
                    c->outerAnswers = outer;
                    c->outerDialogs = outerDialogs;
                }
            } pop{c, c->outerAnswers, c->outerDialogs};
            // Whatever is still queued at this moment belongs to the action around the dialog.
            // With two answers left, outerAnswers is 2, and the body's own answers count from
            // there. The old values were saved in pop first, for dialogs inside dialogs.
            c->outerAnswers = c->op->pendingAnswers();
            c->outerDialogs = c->op->pendingDialogs();
            c->runSteps(body);
        });
    });


    addCommand(
        "box",
        [](Context& ctx, const Step& s) {
            need(s, 2, "box TITLE TEXT [ICON] [BUTTONS] [default N]");
            const auto& boxes = ctx.op->boxes();
            if (ctx.boxesChecked >= boxes.size()) {
                ctx.fail(s, "no message box was shown (expected \"" + s.args[1] + "\")");
                return;
            }
            // The box is used up before it is compared, so a mismatch does not shift the box steps
            // that follow.
            const host::ShownBox& b = boxes[ctx.boxesChecked++];
            bool ok = matches(s.args[0], b.title) && matches(s.args[1], b.text);
            // Icon, button set and default may come in any order. In "box T X default 2" the word
            // at index 2 takes index 3 as its number, and the loop ends at 4.
            for (std::size_t i = 2; i < s.args.size(); ++i) {
                bool known = false;
                if (lowerAscii(s.args[i]) == "default" && i + 1 < s.args.size()) {
                    ok = ok && number(s, s.args[i + 1], "the default button") == b.defaultButton;
                    ++i;
                    continue;
                }
                host::Icon icon = iconOf(s.args[i], known);
                if (known) {
                    ok = ok && icon == b.icon;
                    continue;
                }
                host::Buttons buttons = buttonsOf(s.args[i], known);
                if (known) {
                    ok = ok && buttons == b.buttons;
                    continue;
                }
                // A word that fits nothing is a mistake in the scenario, so it stops the run
                // instead of counting as a failed check.
                throw StepError("box: \"" + s.args[i] + "\" is neither an icon nor a button set");
            }
            if (!ok) {
                std::string want = "\"" + s.args[0] + "\" \"" + s.args[1] + "\"";
                for (std::size_t i = 2; i < s.args.size(); ++i) want += " " + s.args[i];
                ctx.fail(s, "message box: expected " + want + ", got " + describeBox(b) + " default " +
                                std::to_string(b.defaultButton));
            }
        },
        true);

    addCommand(
        "nobox",
        [](Context& ctx, const Step& s) {
            const auto& boxes = ctx.op->boxes();
            // Each box not yet matched gives a failure of its own; moving the counter to the end
            // afterwards keeps them from being reported again.
            for (std::size_t i = ctx.boxesChecked; i < boxes.size(); ++i)
                ctx.fail(s, "unexpected message box: " + describeBox(boxes[i]));
            ctx.boxesChecked = boxes.size();
        },
        true);


    // Files the operator hands in (imports) and gets out (exports), GBK on disk.
    addCommand("writefile", [](Context& ctx, const Step& s) {
        need(s, 2, "writefile PATH TEXT");
        // Binary mode writes the converted bytes as they are, with no line-end translation.
        std::ofstream out(s.args[0], std::ios::binary | std::ios::trunc);
        if (!out) throw StepError("cannot write " + s.args[0]);
        out << host::utf8ToGbk(s.args[1]);
        ctx.scratchFiles.push_back(s.args[0]);
    });
    addCommand(
        "filetext",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 1) throw StepError("usage: filetext PATH = TEXT");
            std::ifstream in(l[0], std::ios::binary);
            // A missing file is a failed check, and the scenario goes on; only wrong usage throws.
            if (!in) return ctx.fail(s, "no file " + l[0]);
            std::stringstream ss;
            ss << in.rdbuf();
            ctx.expect(s, "text of " + l[0], e, host::gbkToUtf8(ss.str()));
        },
        true);
    addCommand(
        "printed",
        [](Context& ctx, const Step& s) {
            const auto& jobs = ctx.op->printJobs();
            if (ctx.printsChecked >= jobs.size()) return ctx.fail(s, "nothing was printed");
            // The job counts as checked whatever the comparison below gives, so the next printed
            // step looks at the next job.
            const host::PrintJob& job = jobs[ctx.printsChecked++];
            // A bare printed asks only that there was a further print job.
            if (s.args.empty()) return;
            auto [l, e] = splitExpect(s);
            // With nothing before the equals sign, the expected text is compared with the job's
            // title.
            if (l.empty()) return (void)ctx.expect(s, "printed document", e, job.title);
            // printed COLUMN = V1 | V2 ...: that column of the printed grids' rows.
            if (l.size() != 1) throw StepError("usage: printed [COLUMN] [= TEXT]");
            std::string got;
            // The rows of all the job's grids run together in one list: a grid with A and B
            // followed by one with C gives "A | B | C".
            for (const host::DataWindow* g : job.grids)
                for (long r = 1; r <= g->RowCount(); ++r) {
                    host::Value v = g->GetItem(r, l[0]);
                    std::string text = v.isNull() ? "NULL" : v.str();
                    while (!text.empty() && text.back() == ' ') text.pop_back();
                    got += (got.empty() ? "" : " | ") + text;
                }
            ctx.expect(s, "printed " + l[0], e, got);
        },
        true);
    // noprint: nothing was printed since the last `printed` check.
    addCommand("noprint", [](Context& ctx, const Step& s) {
        const auto& jobs = ctx.op->printJobs();
        // However many jobs are waiting, they give one failure and are then passed over.
        if (ctx.printsChecked < jobs.size()) {
            ctx.printsChecked = jobs.size();
            ctx.fail(s, "a document was printed");
        }
    });


    // progress = TEXT: the texts the progress display showed since the last
    // such check (its title, then each step), separated by " | "; the
    // display must be closed again.
    addCommand(
        "progress",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (!l.empty()) throw StepError("usage: progress = TEXT");
            const auto& ev = ctx.op->progress();
            std::string got;
            bool open = false;
            // The events begin "Import", a step "row 1" and end give "Import | row 1": an end adds
            // no text and only marks the display as closed.
            for (std::size_t i = ctx.progressChecked; i < ev.size(); ++i) {
                if (ev[i].what == "end") {
                    open = false;
                    continue;
                }
                if (ev[i].what == "begin") open = true;
                got += (got.empty() ? "" : " | ") + ev[i].text;
            }
            ctx.progressChecked = ev.size();
            // A display left open is reported only when the texts matched, so the step records at
            // most one failure.
            if (ctx.expect(s, "progress display", e, got) && open) ctx.fail(s, "the progress display was left open");
        },
        true);
}

}  // namespace scenario
