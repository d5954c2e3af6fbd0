// Built-in scenario steps: windows (open, close, events, titles).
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

namespace {

// The target of an event: a data store of the session or a control.
host::EventObject& grid_or_control(Context& ctx, const std::string& path) {
    // A data store of the session hides a control of the same name; only a path that matches no
    // data store goes to the control lookup.
    auto ds = ctx.datastores.find(path);
    if (ds != ctx.datastores.end()) return *ds->second;
    return ctx.control(path);
}

}  // namespace

// The steps share two pieces of state in the context: the current window, set by `open` and
// `window` and used by steps that name no class, and `_last_class`, written by `open` alone and
// read by `opened` and `closed`.
void registerWindowSteps() {
    addCommand("open", [](Context& ctx, const Step& s) {
        need(s, 1, "open CLASS [PARAMETER]");
        std::string parm = s.args.size() > 1 ? s.args[1] : "";
        bool refused = false;
        host::Window* w = openInstance(ctx, s.args[0], parm, refused);
        if (refused) throw StepError("the window class " + s.args[0] + " was refused (not registered?)");
        // Set only once the refusal check has passed, so a refused `open` leaves the earlier class
        // in place.
        ctx.vars["_last_class"] = lowerAscii(s.args[0]);
        // An opening can give no window without being refused; the current window then stays as it
        // was.
        if (w) ctx.setWindow(w);
    });

    addCommand("refused", [](Context& ctx, const Step& s) {
        need(s, 1, "refused CLASS [PARAMETER]");
        // Counted before the attempt, so that a refusal which still leaves a window behind shows
        // up as a changed count.
        auto before = host::OpenWindows().size();
        bool refused = false;
        host::Window* w = openInstance(ctx, s.args[0], s.args.size() > 1 ? s.args[1] : "", refused);
        if (!refused) {
            ctx.fail(s, "the window " + s.args[0] + " opened");
            if (w) host::Close(w);
        } else if (host::OpenWindows().size() != before) {
            ctx.fail(s, "a refused window left a window open");
        }
    });

    addCommand("window", [](Context& ctx, const Step& s) {
        need(s, 1, "window CLASS");
        host::Window* w = host::FindOpenWindow(s.args[0]);
        if (!w) throw StepError("no open window " + s.args[0]);
        host::Activate(w);
        ctx.setWindow(w);
    });

    addCommand("close", [](Context& ctx, const Step& s) {
        // With no argument the pointer comes from a reference and can't be null, so the error
        // below reads `args[0]` only when it exists.
        host::Window* w = s.args.empty() ? &ctx.window() : host::FindOpenWindow(s.args[0]);
        if (!w) throw StepError("no open window " + s.args[0]);
        host::Close(w);
    });

    addCommand("event", [](Context& ctx, const Step& s) {
        need(s, 1, "event NAME [on CONTROL] [ARGUMENT]...");
        host::EventObject* target = &ctx.window();
        std::size_t first = 1;
        // For `event clicked on dw_1 5` the target is dw_1 and `first` becomes 3, leaving 5 as the
        // only event argument. A quoted "on", or one with nothing after it, is passed to the
        // current window's event as an ordinary argument.
        if (s.args.size() >= 3 && lowerAscii(s.args[1]) == "on" && !s.quoted[1]) {
            target = &grid_or_control(ctx, s.args[2]);
            first = 3;
        }
        if (!target->hasEvent(s.args[0])) throw StepError("no event " + s.args[0] + " on " + target->ClassName());
        host::Values args;
        for (std::size_t i = first; i < s.args.size(); ++i) args.push_back(argumentValue(s.args[i], s.quoted[i]));
        {
            // The block ends the scope before the posted events run below.
            host::EventScope scope;
            target->TriggerEvent(s.args[0], args);
        }
        host::runPostedEvents();
    });

    // Builds both checks; `wantOpen` is captured by value because the returned lambda outlives
    // this call.
    auto isOpenCheck = [](bool wantOpen) {
        return [wantOpen](Context& ctx, const Step& s) {
            std::string cls = s.args.empty() ? ctx.vars["_last_class"] : s.args[0];
            bool open = host::FindOpenWindow(cls) != nullptr;
            if (open != wantOpen) ctx.fail(s, "the window " + cls + (open ? " is open" : " is not open"));
        };
    };
    addCommand("opened", isOpenCheck(true), true);
    addCommand("closed", isOpenCheck(false), true);

    addCommand(
        "title", [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            host::Window* w = l.empty() ? &ctx.window() : host::FindOpenWindow(l[0]);
            if (!w) throw StepError("no open window " + l[0]);
            ctx.expect(s, "title of " + w->ClassName(), e, w->Title);
        },
        true);
    addCommand(
        "tag", [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            ctx.expect(s, "tag", e, ctx.window().Tag);
        },
        true);
    addCommand(
        "parm", [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            // Read from the host's message object when the step runs, not from the window.
            ctx.expect(s, "Message.StringParm", e, host::Message().StringParm);
        },
        true);

}

}  // namespace scenario
