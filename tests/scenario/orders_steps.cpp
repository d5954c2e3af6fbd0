// Scenario steps of the order windows:
//
//   coorder SUPPLIER BRANCH [ITEM QTY TICK]...   the main frame holds an order
//                                                suggestion (TICK 1, 0 or NULL)
//   coorder open                                 the frame opens the purchase
//                                                order for it (becomes current)
//   coorder flag = 0|1                           check: the frame's ib_coorder
#include "framework/main_frame.h"
#include "host/datawindow.h"
#include "tests/scenario/scenario.h"

namespace scenario {

namespace {

// Turns a missing main frame into a failed step, so callers can use the reference without a check.
framework::sys_w_main_frame& frameOf(Context& ctx) {
    auto* f = framework::mainFrame();
    if (!f) throw StepError("no main frame sys_w_main_frame is open");
    (void)ctx;
    return *f;
}

}  // namespace

void registerOrdersSteps() {
    addCommand("coorder", [](Context& ctx, const Step& s) {
        if (s.args.empty()) throw StepError("usage: coorder SUPPLIER BRANCH [ITEM QTY TICK]... | open | flag = 0|1");
        auto& frame = frameOf(ctx);
        // Only the unquoted word is the subcommand; a quoted "open" or "flag" is taken as a
        // supplier code.
        if (s.args[0] == "open" && !s.quoted[0]) {
            host::Window* w = nullptr;
            if (frame.wf_open_coorder(&w) != 1) throw StepError("the purchase order was refused");
            // Without a window handed back the current one stays as it is.
            if (w) ctx.setWindow(w);
            return;
        }
        if (s.args[0] == "flag" && !s.quoted[0]) {
            if (s.args.size() != 3 || s.args[1] != "=") throw StepError("usage: coorder flag = 0|1");
            ctx.expect(s, "ib_coorder of the main frame", s.args[2], frame.ib_coorder ? "1" : "0");
            return;
        }
        // After supplier and branch the arguments come in threes: two make an empty suggestion,
        // five make one line, four are refused.
        if (s.args.size() < 2 || (s.args.size() - 2) % 3 != 0)
            throw StepError("usage: coorder SUPPLIER BRANCH [ITEM QTY TICK]...");
        std::vector<std::pair<std::string, host::Decimal>> lines;
        std::vector<std::string> ticks;
        for (std::size_t i = 2; i + 2 < s.args.size(); i += 3) {
            auto qty = host::Decimal::parse(s.args[i + 1]);
            if (!qty && s.args[i + 1] != "NULL") throw StepError("not a quantity: " + s.args[i + 1]);
            // NULL goes in as 0 for now, since the pair can hold only a number; the second loop
            // empties it.
            lines.emplace_back(s.args[i], qty ? *qty : host::Decimal(0));
            ticks.push_back(s.args[i + 2]);
        }
        frame.setOrderSuggestion(s.args[0], s.args[1], lines);
        // Runs after setOrderSuggestion because it changes the rows made there. Rows count from 1,
        // the lists from 0.
        for (std::size_t r = 0; r < ticks.size(); ++r) {
            long row = static_cast<long>(r + 1);
            frame.idw_coorder.SetItem(row, "cbx_select",
                                      ticks[r] == "NULL" ? host::Value::null(host::VType::String) : host::Value(ticks[r]));
            // The quantity of line r stands at 2 + 3r + 1: argument 3 for the first line, 6 for
            // the second.
            if (s.args[2 + r * 3 + 1] == "NULL") frame.idw_coorder.SetItem(row, "c_bal", host::Value::null(host::VType::Decimal));
        }
    });
}

}  // namespace scenario
