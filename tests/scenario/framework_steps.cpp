// Scenario steps of the sheet framework: the session's sqlca and gvar,
// the operator's sign-in, and the sheet toolbar's buttons (uo_1.2, or the
// step "toolbar 2").
#include <cctype>

#include "host/text.h"
#include "db/sqlca.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/login.h"
#include "framework/toolbar.h"
#include "framework/uo_dw.h"
#include "tests/scenario/scenario.h"

namespace scenario {

namespace {



host::CommandButton* toolbarButton(host::Window& w, const std::string& path) {
    auto dot = path.find('.');
    if (dot == std::string::npos) return nullptr;
    auto* tb = dynamic_cast<framework::uo_sheet_toolbar*>(w.control(path.substr(0, dot)));
    if (!tb) return nullptr;
    std::string rest = path.substr(dot + 1);
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return tb->button(std::stoi(rest));
    for (host::CommandButton* b : tb->buttons())
        if (host::text::lowerAscii(b->ClassName()) == host::text::lowerAscii(rest)) return b;
    return nullptr;
}

}  // namespace

void registerFrameworkSteps() {
    addSessionHook({[](Context& ctx) {
                        framework::gvar.reset();
                        framework::setSqlca(&db::sqlca());
                        framework::gvar.initfile = ctx.iniFile;
                        framework::loadSettings(&db::sqlca(), ctx.iniFile);
                    },
                    [](Context&) {
                        framework::setSqlca(nullptr);
                        framework::gvar.reset();
                    }});

    addResolver([](host::Window& w, const std::string& path) -> host::Control* { return toolbarButton(w, path); });

    addCommand("toolbar", [](Context& ctx, const Step& s) {
        if (s.args.empty()) throw StepError("usage: toolbar NUMBER");
        host::CommandButton* b = toolbarButton(ctx.window(), "uo_1." + s.args[0]);
        if (!b) throw StepError("the window has no toolbar button " + s.args[0]);
        if (!b->Enabled || !b->Visible) throw StepError("the toolbar button " + s.args[0] + " is disabled or hidden");
        b->OperatorClick();  // its answer is the sheet's
    });

    // The stamp a framework grid shows ("已审核" for code 2, the default).
    addCommand(
        "mark",
        [](Context& ctx, const Step& s) {
            std::vector<std::string> l;
            std::size_t i = 0;
            for (; i < s.args.size() && !(s.args[i] == "=" && !s.quoted[i]); ++i) l.push_back(s.args[i]);
            if (l.empty() || i >= s.args.size()) throw StepError("usage: mark GRID [CODE] = TEXT");
            std::string expected = i + 1 < s.args.size() ? s.args[i + 1] : "''";
            auto& dw = ctx.control<framework::uo_dw>(l[0], "a framework grid (uo_dw)");
            ctx.expect(s, "stamp of " + l[0], expected, dw.markText(l.size() > 1 ? l[1] : "2"));
        },
        true);

    // Signs the operator in: with a password through the framework's
    // login (which must accept it), without one directly (gvar gets the
    // code, name and branch). The settings are read again first (the ini
    // file may have changed).
    addCommand("login", [](Context& ctx, const Step& s) {
        if (s.args.empty()) throw StepError("usage: login OPERATOR [PASSWORD]");
        framework::loadSettings(ctx.tx, ctx.iniFile);
        framework::gvar.initfile = ctx.iniFile;
        if (s.args.size() > 1) {
            std::string message;
            auto r = framework::login(*ctx.tx, s.args[0], s.args[1], message);
            ctx.tx->rollback();
            if (r != framework::LoginResult::Ok) throw StepError("login refused: " + message);
            return;
        }
        host::Value name, branch;
        ctx.tx->selectInto("select oper_name, branch_no from sa_t_operator_i where oper_id = ?", {host::Value(s.args[0])},
                           {&name, &branch});
        long code = ctx.tx->SQLCode;
        ctx.tx->rollback();
        if (code != 0) throw StepError("no operator " + s.args[0]);
        auto& g = framework::gvar;
        g.operinfo.operid = s.args[0];
        g.operinfo.name = host::text::trimPadding(name.str());
        g.operinfo.branch = host::text::trimPadding(branch.str());
        g.g_branch_no = g.operinfo.branch;
    });
}

}  // namespace scenario
