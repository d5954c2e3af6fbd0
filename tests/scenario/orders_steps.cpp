// Scenario steps of the order windows:
//
//   coorder SUPPLIER BRANCH [ITEM QTY TICK]...   the main frame holds an order
//                                                suggestion (TICK 1, 0 or NULL)
//   coorder open                                 the frame opens the purchase
//                                                order for it (becomes current)
//   coorder flag = 0|1                           check: the frame's ib_coorder
//   standin CLASS [ANSWER]                       registers a stand-in dialog of
//                                                that class for this session: it
//                                                records the item chooser's
//                                                parameter and closes with ANSWER
//   standin parm = TEXT                          check: what the stand-in got,
//                                                "x=..;objectname=..;border=..;grid=.."
#include <set>

#include "framework/main_frame.h"
#include "framework/structures.h"
#include "framework/windows.h"
#include "host/datawindow.h"
#include "tests/scenario/scenario.h"

namespace scenario {

namespace {

std::string g_standinParm;                // what the last stand-in received
std::map<std::string, std::string> g_standinAnswers;  // class -> answer
std::set<std::string> g_standins;          // registered for this session

class StandInChooser : public framework::w_response {
public:
    explicit StandInChooser(const std::string& cls) : w_response(cls), cls_(cls) {}
    long open() override {
        w_response::open();
        auto* p = host::Message().object<framework::pub_s_dwobject>();
        if (!p) {
            g_standinParm = "(no pub_s_dwobject)";
        } else {
            std::string grid = p->dw_control ? p->dw_control->ClassName() : std::string("(none)");
            g_standinParm = "x=" + p->x + ";objectname=" + p->objectname + ";border=" + p->border + ";grid=" + grid;
        }
        host::CloseWithReturn(this, host::Parm(g_standinAnswers[cls_]));
        return host::defaultResult();
    }

private:
    std::string cls_;
};

framework::sys_w_main_frame& frameOf(Context& ctx) {
    auto* f = framework::mainFrame();
    if (!f) throw StepError("no main frame sys_w_main_frame is open");
    (void)ctx;
    return *f;
}

}  // namespace

void registerOrdersSteps() {
    addSessionHook({[](Context&) { g_standinParm.clear(); },
                    [](Context&) {
                        for (const std::string& c : g_standins) host::WindowRegistry::remove(c);
                        g_standins.clear();
                        g_standinAnswers.clear();
                        g_standinParm.clear();
                    }});

    addCommand("coorder", [](Context& ctx, const Step& s) {
        if (s.args.empty()) throw StepError("usage: coorder SUPPLIER BRANCH [ITEM QTY TICK]... | open | flag = 0|1");
        auto& frame = frameOf(ctx);
        if (s.args[0] == "open" && !s.quoted[0]) {
            host::Window* w = nullptr;
            if (frame.wf_open_coorder(&w) != 1) throw StepError("the purchase order was refused");
            if (w) ctx.setWindow(w);
            return;
        }
        if (s.args[0] == "flag" && !s.quoted[0]) {
            if (s.args.size() != 3 || s.args[1] != "=") throw StepError("usage: coorder flag = 0|1");
            ctx.expect(s, "ib_coorder of the main frame", s.args[2], frame.ib_coorder ? "1" : "0");
            return;
        }
        if (s.args.size() < 2 || (s.args.size() - 2) % 3 != 0)
            throw StepError("usage: coorder SUPPLIER BRANCH [ITEM QTY TICK]...");
        std::vector<std::pair<std::string, host::Decimal>> lines;
        std::vector<std::string> ticks;
        for (std::size_t i = 2; i + 2 < s.args.size(); i += 3) {
            auto qty = host::Decimal::parse(s.args[i + 1]);
            if (!qty && s.args[i + 1] != "NULL") throw StepError("not a quantity: " + s.args[i + 1]);
            lines.emplace_back(s.args[i], qty ? *qty : host::Decimal(0));
            ticks.push_back(s.args[i + 2]);
        }
        frame.setOrderSuggestion(s.args[0], s.args[1], lines);
        for (std::size_t r = 0; r < ticks.size(); ++r) {
            long row = static_cast<long>(r + 1);
            frame.idw_coorder.SetItem(row, "cbx_select",
                                      ticks[r] == "NULL" ? host::Value::null(host::VType::String) : host::Value(ticks[r]));
            if (s.args[2 + r * 3 + 1] == "NULL") frame.idw_coorder.SetItem(row, "c_bal", host::Value::null(host::VType::Decimal));
        }
    });

    addCommand(
        "standin",
        [](Context& ctx, const Step& s) {
            if (s.args.empty()) throw StepError("usage: standin CLASS [ANSWER] | standin parm = TEXT");
            if (s.args[0] == "parm" && !s.quoted[0]) {
                if (s.args.size() != 3 || s.args[1] != "=") throw StepError("usage: standin parm = TEXT");
                ctx.expect(s, "the stand-in's parameter", s.args[2], g_standinParm);
                return;
            }
            const std::string cls = s.args[0];
            g_standinAnswers[cls] = s.args.size() > 1 ? s.args[1] : "";
            g_standins.insert(cls);
            host::WindowRegistry::add(cls, [cls] { return std::make_unique<StandInChooser>(cls); });
        },
        true);
}

}  // namespace scenario
