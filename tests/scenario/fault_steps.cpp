// Scenario steps of the transaction's fault plan: the next action's units
// of work fail at a chosen statement, or at their commit.
//
//   faults 4          statement 4 (counted from here, inside units of work) fails
//   faults commit     the next commit of an outermost unit fails
//   faults off        no fault
//   faultfired = yes  check: the armed fault has fired
#include "db/transaction.h"
#include "tests/scenario/scenario.h"

namespace scenario {

namespace {

db::SqlTransaction& sqlTransaction(Context& ctx) {
    auto* tx = dynamic_cast<db::SqlTransaction*>(ctx.tx);
    if (!tx) throw StepError("the session has no database transaction with a fault plan");
    return *tx;
}

}  // namespace

void registerFaultSteps() {
    addCommand("faults", [](Context& ctx, const Step& s) {
        if (s.args.size() != 1) throw StepError("usage: faults N | commit | off");
        db::SqlTransaction& tx = sqlTransaction(ctx);
        const std::string& what = s.args[0];
        if (what == "off") {
            tx.disarmFaults();
        } else if (what == "commit") {
            tx.armFaults({0, true});
        } else {
            long n = 0;
            try {
                n = std::stol(what);
            } catch (const std::exception&) {
                throw StepError("faults: not a statement number: " + what);
            }
            if (n < 1) throw StepError("faults: the statement number starts at 1");
            tx.armFaults({n, false});
        }
    });
    addCommand(
        "faultfired",
        [](Context& ctx, const Step& s) {
            if (s.args.size() != 2 || s.args[0] != "=") throw StepError("usage: faultfired = yes|no");
            ctx.expect(s, "fault fired", s.args[1], sqlTransaction(ctx).faultFired() ? "yes" : "no");
        },
        true);
}

}  // namespace scenario
