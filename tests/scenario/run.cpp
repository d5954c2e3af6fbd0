// Running scenarios: the session (database, frame, operator), the step
// loop and the built-in steps.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "db/sqlca.h"
#include "db/transaction.h"
#include "data/demo.h"
#include "data/schema.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "host/ini.h"
#include "host/message.h"
#include "host/window.h"
#include "tests/scenario/scenario.h"

namespace scenario {

namespace {

enum class Kind { Action, Check, Prep };

struct CommandEntry {
    Command fn;
    Kind kind = Kind::Action;
};

std::map<std::string, CommandEntry>& commands() {
    static std::map<std::string, CommandEntry> m;
    return m;
}
std::vector<Resolver>& resolvers() {
    static std::vector<Resolver> r;
    return r;
}
std::vector<SessionHook>& hooks() {
    static std::vector<SessionHook> h;
    return h;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool isNumber(const std::string& s, long& out) {
    if (s.empty()) return false;
    std::size_t i = (s[0] == '-') ? 1 : 0;
    if (i >= s.size()) return false;
    for (std::size_t j = i; j < s.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(s[j]))) return false;
    out = std::stol(s);
    return true;
}

long number(const Step& s, const std::string& t, const char* what) {
    long n = 0;
    if (!isNumber(t, n)) throw StepError(std::string(what) + " must be a number, not \"" + t + "\"");
    return n;
}

std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string dateText(const host::Date& d) { return std::to_string(d.year) + "-" + two(d.month) + "-" + two(d.day); }

host::Date today(int plusDays) {
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(plusDays) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    return host::Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// ${name}, ${today}, ${today+N}, ${today-N}, ${yymmdd}, ${backend}, ${tmpdir}.
std::string substitute(const std::string& in, const Context& ctx) {
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
        if (in.compare(i, 2, "${") == 0) {
            auto close = in.find('}', i);
            if (close != std::string::npos) {
                std::string name = in.substr(i + 2, close - i - 2);
                std::string value;
                if (name.rfind("today", 0) == 0) {
                    long n = 0;
                    std::string rest = name.substr(5);
                    if (!rest.empty() && rest[0] == '+') rest.erase(0, 1);
                    if (!rest.empty() && !isNumber(rest, n)) throw StepError("bad ${" + name + "}");
                    value = dateText(today(static_cast<int>(n)));
                } else if (name == "yymmdd") {
                    host::Date d = today(0);
                    value = two(d.year % 100) + two(d.month) + two(d.day);
                } else if (name == "backend") {
                    value = ctx.options ? ctx.options->backend : "";
                } else if (name == "tmpdir") {
                    value = ctx.workDir;
                } else {
                    auto it = ctx.vars.find(name);
                    if (it == ctx.vars.end()) throw StepError("no variable ${" + name + "}");
                    value = it->second;
                }
                out += value;
                i = close + 1;
                continue;
            }
        }
        out += in[i++];
    }
    return out;
}

Step substituted(const Step& s, const Context& ctx) {
    Step r = s;
    if (s.verb == "dialog") return r;  // the body is substituted when it runs
    for (auto& a : r.args) a = substitute(a, ctx);
    r.text = substitute(r.text, ctx);
    for (auto& row : r.rows)
        for (auto& c : row) c = substitute(c, ctx);
    return r;
}

// "CHECK ... = EXPECTED": the arguments before '=' and the expected text.
std::pair<std::vector<std::string>, std::string> splitExpect(const Step& s) {
    std::vector<std::string> left;
    std::size_t i = 0;
    for (; i < s.args.size(); ++i) {
        if (s.args[i] == "=" && !s.quoted[i]) break;
        left.push_back(s.args[i]);
    }
    if (i >= s.args.size()) throw StepError(s.verb + " needs \"= expected\"");
    std::string expected;
    for (std::size_t j = i + 1; j < s.args.size(); ++j) {
        if (!expected.empty()) expected += ' ';
        expected += s.args[j];
    }
    if (i + 2 == s.args.size() && s.quoted[i + 1] && expected.empty()) expected = "''";
    return {left, expected};
}

std::string dec(double d) {
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", d);
    return b;
}

host::Icon iconOf(const std::string& t, bool& ok) {
    std::string l = lower(t);
    ok = true;
    if (l == "information") return host::Icon::Information;
    if (l == "stopsign") return host::Icon::StopSign;
    if (l == "exclamation") return host::Icon::Exclamation;
    if (l == "question") return host::Icon::Question;
    if (l == "none") return host::Icon::None;
    ok = false;
    return host::Icon::None;
}

host::Buttons buttonsOf(const std::string& t, bool& ok) {
    std::string l = lower(t);
    ok = true;
    for (auto b : {host::Buttons::OK, host::Buttons::OKCancel, host::Buttons::YesNo, host::Buttons::YesNoCancel,
                   host::Buttons::RetryCancel, host::Buttons::AbortRetryIgnore})
        if (l == lower(host::buttonsName(b))) return b;
    ok = false;
    return host::Buttons::OK;
}

std::string describeBox(const host::ShownBox& b) {
    return "\"" + b.title + "\" \"" + b.text + "\" " + host::iconName(b.icon) + " " + host::buttonsName(b.buttons);
}

}  // namespace

// --- values and matching ------------------------------------------------------------

std::string valueText(const host::Value& v) {
    if (v.isNull()) return "NULL";
    switch (v.type()) {
    case host::VType::String: {
        std::string s = v.str();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    case host::VType::Decimal: return v.dec().toString();
    case host::VType::Double: return dec(v.dbl());
    case host::VType::Boolean: return v.boolean() ? "1" : "0";
    case host::VType::Date: return dateText(v.date());
    case host::VType::Time: {
        auto t = v.time();
        return two(t.hour) + ":" + two(t.minute) + ":" + two(t.second);
    }
    case host::VType::DateTime: {
        auto dt = v.datetime();
        return dateText(dt.date) + " " + two(dt.time.hour) + ":" + two(dt.time.minute) + ":" + two(dt.time.second);
    }
    default: return v.str();
    }
}

bool matches(const std::string& expected, const std::string& actual) {
    if (expected == "*") return true;
    if (expected.size() > 1 && expected[0] == '~') return actual.find(expected.substr(1)) != std::string::npos;
    if (expected == "''") return actual.empty();
    if (expected == actual) return true;
    // A date matches a datetime of that day at midnight.
    if (expected.size() == 10 && actual == expected + " 00:00:00") return true;
    // Numbers by value ("10" matches "10.00"); a code with leading zeros
    // ("001") is text, not a number.
    auto plainNumber = [](const std::string& t) {
        std::size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
        if (i >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i]))) return false;
        if (t[i] == '0' && i + 1 < t.size() && t[i + 1] != '.') return false;
        return std::all_of(t.begin() + static_cast<std::ptrdiff_t>(i), t.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) || c == '.';
        });
    };
    if (plainNumber(expected) && plainNumber(actual)) {
        auto a = host::Decimal::parse(actual), e = host::Decimal::parse(expected);
        return a && e && *a == *e;
    }
    return false;
}

// --- Context --------------------------------------------------------------------------

host::Window& Context::window() {
    while (!dialogs_.empty() && !host::IsOpenWindow(dialogs_.back())) dialogs_.pop_back();
    if (!dialogs_.empty()) return *dialogs_.back();
    if (current_ && host::IsOpenWindow(current_)) return *current_;
    current_ = nullptr;
    if (frame && host::IsOpenWindow(frame)) {
        if (host::Window* s = frame->GetActiveSheet()) return *s;
        return *frame;
    }
    throw StepError("no open window to act on");
}

host::Control& Context::control(const std::string& path) {
    host::Window& w = window();
    if (host::Control* c = w.control(path)) return *c;
    // container.member
    auto dot = path.find('.');
    if (dot != std::string::npos) {
        std::string head = path.substr(0, dot), rest = path.substr(dot + 1);
        if (host::Control* c = w.control(head)) {
            std::vector<host::Control*> members;
            if (auto* page = dynamic_cast<host::TabPage*>(c)) members = page->members();
            if (auto* gb = dynamic_cast<host::GroupBox*>(c)) members = gb->members();
            if (auto* tab = dynamic_cast<host::Tab*>(c))
                for (auto* p : tab->pages()) members.push_back(p);
            std::string want = lower(rest.substr(0, rest.find('.')));
            for (host::Control* m : members)
                if (lower(m->ClassName()) == want) {
                    if (rest.find('.') == std::string::npos) return *m;
                }
        }
    }
    for (auto& r : resolvers())
        if (host::Control* c = r(w, path)) return *c;
    throw StepError("no control \"" + path + "\" on the window " + w.ClassName());
}

bool Context::expect(const Step& s, const std::string& what, const std::string& expected, const std::string& actual) {
    if (matches(expected, actual)) return true;
    fail(s, what + ": expected \"" + expected + "\", got \"" + actual + "\"");
    return false;
}

namespace {

void flushBoxes(Context& ctx, const Step& s) {
    const auto& boxes = ctx.op->boxes();
    for (std::size_t i = ctx.boxesChecked; i < boxes.size(); ++i)
        ctx.fail(s, "a message box was shown and not checked before this step: " + describeBox(boxes[i]));
    ctx.boxesChecked = boxes.size();
}

void checkPending(Context& ctx, const Step& s) {
    if (ctx.op->pendingAnswers()) {
        ctx.fail(s, std::to_string(ctx.op->pendingAnswers()) + " queued answer(s) to message boxes were not used");
        ctx.op->dropAnswers();
    }
    if (ctx.op->pendingDialogs()) {
        ctx.fail(s, "a dialog was expected and did not open");
        ctx.op->dropDialogs();
    }
    if (ctx.op->pendingFileAnswers()) {
        ctx.fail(s, "a file choice was expected and was not asked");
        ctx.op->dropFileAnswers();
    }
}

void runStep(Context& ctx, const Step& raw) {
    auto it = commands().find(raw.verb);
    if (it == commands().end()) throw StepError("unknown step \"" + raw.verb + "\"");
    Step s = substituted(raw, ctx);
    if (ctx.options && ctx.options->verbose) std::cerr << "  " << s.where() << ": " << s.verb << " " << s.text << "\n";
    if (it->second.kind == Kind::Action) flushBoxes(ctx, s);
    it->second.fn(ctx, s);
    if (it->second.kind == Kind::Action) checkPending(ctx, s);
}

}  // namespace

void Context::runSteps(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        try {
            runStep(*this, s);
        } catch (const StepError& e) {
            // Record once, where it happened, and stop the scenario (an
            // empty message: already recorded by a dialog's step).
            if (*e.what()) fail(s, e.what());
            throw StepError("");
        } catch (const host::UnansweredBox& e) {
            fail(s, e.what());
            throw StepError("");
        } catch (const host::UnhandledDialog& e) {
            fail(s, e.what());
            throw StepError("");
        } catch (const std::exception& e) {
            fail(s, std::string("unexpected error: ") + e.what());
            throw StepError("");
        }
    }
}

void addCommand(const std::string& verb, Command c, bool check) {
    commands()[lower(verb)] = CommandEntry{std::move(c), check ? Kind::Check : Kind::Action};
}
void addResolver(Resolver r) { resolvers().push_back(std::move(r)); }
void addSessionHook(SessionHook h) { hooks().push_back(std::move(h)); }

// --- built-in steps -------------------------------------------------------------------

namespace {

void prep(const std::string& verb, Command c) { commands()[verb] = CommandEntry{std::move(c), Kind::Prep}; }

host::DataWindow* asGrid(host::Control& c) { return dynamic_cast<host::DataWindow*>(&c); }

host::DataWindow& grid(Context& ctx, const std::string& path) {
    return ctx.control<host::DataWindow>(path, "a grid");
}

int columnOf(host::DataWindow& dw, const std::string& col) {
    long n = 0;
    if (isNumber(col, n)) return static_cast<int>(n);
    int c = dw.columnNumber(col);
    if (c <= 0) throw StepError("the grid " + dw.ClassName() + " has no column \"" + col + "\"");
    return c;
}

long rowOf(host::DataWindow& dw, const std::string& t) {
    if (lower(t) == "last") return dw.RowCount();
    if (lower(t) == "current") return dw.GetRow();
    long n = 0;
    if (!isNumber(t, n)) throw StepError("a row must be a number, \"last\" or \"current\", not \"" + t + "\"");
    return n;
}

// The tree item of a label path "a/b/c", expanding its ancestors as the
// operator does to reach it.
long treeItem(host::TreeView& tv, const std::string& path) {
    long parent = 0, found = -1;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        std::string label = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (parent != 0) tv.OperatorExpand(parent);
        found = -1;
        for (long h : tv.children(parent)) {
            host::TreeViewItem it;
            tv.GetItem(h, it);
            if (it.Label == label) {
                found = h;
                break;
            }
        }
        if (found < 0) throw StepError("the tree " + tv.ClassName() + " has no item \"" + path + "\"");
        if (slash == std::string::npos) return found;
        parent = found;
        start = slash + 1;
    }
}

std::string treePath(host::TreeView& tv, long h) {
    std::string p;
    while (h > 0) {
        host::TreeViewItem it;
        tv.GetItem(h, it);
        p = p.empty() ? it.Label : it.Label + "/" + p;
        h = tv.FindItem(host::TreeNavigation::ParentTreeItem, h);
    }
    return p;
}

void need(const Step& s, std::size_t min, const char* usage) {
    if (s.args.size() < min) throw StepError(std::string("usage: ") + usage);
}

host::Window* openInstance(Context& ctx, const std::string& cls, const std::string& parm, bool& refused) {
    refused = false;
    std::unique_ptr<host::Window> w = host::WindowRegistry::create(cls);
    if (!w) {
        refused = true;
        return nullptr;
    }
    host::Window* opened = nullptr;
    int r;
    if (w->Type == host::WindowType::Response || w->Type == host::WindowType::Main ||
        w->Type == host::WindowType::Popup || w->Type == host::WindowType::Frame || !ctx.frame)
        r = host::OpenWithParm(std::move(w), host::Parm(parm), &opened);
    else
        r = host::OpenSheetWithParm(std::move(w), host::Parm(parm), ctx.frame, &opened);
    if (r != 1) refused = true;
    return opened;
}

// The operator can reach the control (the result of its event is the
// script's, not a refusal).
void requireUsable(const host::Control& c, const std::string& path) {
    if (!c.Enabled || !c.Visible || (c.parent() && !c.parent()->Enabled))
        throw StepError(path + " is " + (!c.Visible ? "hidden" : "disabled"));
}

std::string controlText(host::Control& c) {
    if (auto* cb = dynamic_cast<host::CheckBox*>(&c)) return cb->Checked ? "1" : "0";
    return c.Text();
}

void registerBuiltins() {
    // --- data ---------------------------------------------------------------------
    addCommand("sql", [](Context& ctx, const Step& s) {
        std::string mod = s.args.empty() ? "" : s.args[0];
        ctx.tx->execute(s.text, {});
        long code = ctx.tx->SQLCode, nrows = ctx.tx->SQLNRows;
        std::string err = ctx.tx->SQLErrText;
        if (mod == "error") {
            ctx.tx->rollback();
            if (code != -1) ctx.fail(s, "the statement was expected to fail and succeeded");
            return;
        }
        if (code == -1) {
            ctx.tx->rollback();
            throw StepError("sql failed: " + err);
        }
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
            while ((r = rs->next()) == 1) {
                std::vector<std::string> row;
                for (std::size_t i = 0; i < rs->columns().size(); ++i) row.push_back(valueText(rs->get(static_cast<int>(i))));
                got.push_back(row);
            }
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
                if (got[i].size() != s.rows[i].size()) same = false;
                for (std::size_t j = 0; same && j < got[i].size(); ++j)
                    if (!matches(s.rows[i][j], got[i][j])) same = false;
            }
            if (!same) {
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

    prep("set", [](Context& ctx, const Step& s) {
        if (s.args.size() < 3 || s.args[1] != "=") throw StepError("usage: set NAME = VALUE | query SQL | cell GRID ROW COLUMN | text CONTROL");
        const std::string& name = s.args[0];
        std::string how = lower(s.args[2]);
        if (how == "query" && !s.quoted[2]) {
            std::string sql = trim(s.text.substr(s.text.find("query") + 5));
            host::Value v;
            ctx.tx->selectInto(sql, {}, {&v});
            long code = ctx.tx->SQLCode;
            std::string err = ctx.tx->SQLErrText;
            ctx.tx->rollback();
            if (code != 0) throw StepError(code == 100 ? "set: the query found no row" : "set: query failed: " + err);
            ctx.vars[name] = valueText(v);
        } else if (how == "cell" && !s.quoted[2]) {
            if (s.args.size() != 6) throw StepError("usage: set NAME = cell GRID ROW COLUMN");
            host::DataWindow& dw = grid(ctx, s.args[3]);
            ctx.vars[name] = valueText(dw.GetItem(rowOf(dw, s.args[4]), columnOf(dw, s.args[5])));
        } else if (how == "text" && !s.quoted[2]) {
            if (s.args.size() != 4) throw StepError("usage: set NAME = text CONTROL");
            ctx.vars[name] = controlText(ctx.control(s.args[3]));
        } else {
            std::string v;
            for (std::size_t i = 2; i < s.args.size(); ++i) v += (i > 2 ? " " : "") + s.args[i];
            ctx.vars[name] = v;
        }
    });

    addCommand("ini", [](Context& ctx, const Step& s) {
        if (s.args.size() < 4 || s.args[2] != "=") throw StepError("usage: ini SECTION KEY = VALUE");
        std::string v;
        for (std::size_t i = 3; i < s.args.size(); ++i) v += (i > 3 ? " " : "") + s.args[i];
        if (host::SetProfileString(ctx.iniFile, s.args[0], s.args[1], v) != 1)
            throw StepError("cannot write " + ctx.iniFile);
    });

    // --- windows ---------------------------------------------------------------------
    addCommand("open", [](Context& ctx, const Step& s) {
        need(s, 1, "open CLASS [PARAMETER]");
        std::string parm = s.args.size() > 1 ? s.args[1] : "";
        bool refused = false;
        host::Window* w = openInstance(ctx, s.args[0], parm, refused);
        if (refused) throw StepError("the window class " + s.args[0] + " was refused (not registered?)");
        ctx.vars["_last_class"] = lower(s.args[0]);
        if (w) ctx.setWindow(w);
    });

    addCommand("refused", [](Context& ctx, const Step& s) {
        need(s, 1, "refused CLASS [PARAMETER]");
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
        host::Window* w = s.args.empty() ? &ctx.window() : host::FindOpenWindow(s.args[0]);
        if (!w) throw StepError("no open window " + s.args[0]);
        host::Close(w);
    });

    addCommand("event", [](Context& ctx, const Step& s) {
        need(s, 1, "event NAME [on CONTROL]");
        host::EventObject* target = &ctx.window();
        if (s.args.size() >= 3 && lower(s.args[1]) == "on") target = &ctx.control(s.args[2]);
        if (!target->hasEvent(s.args[0])) throw StepError("no event " + s.args[0] + " on " + target->ClassName());
        {
            host::EventScope scope;
            target->TriggerEvent(s.args[0]);
        }
        host::runPostedEvents();
    });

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
            ctx.expect(s, "Message.StringParm", e, host::Message().StringParm);
        },
        true);

    // --- the operator ------------------------------------------------------------------
    addCommand("type", [](Context& ctx, const Step& s) {
        need(s, 2, "type CONTROL TEXT | type GRID [ROW] COLUMN TEXT");
        host::Control& c = ctx.control(s.args[0]);
        if (auto* dw = asGrid(c)) {
            long row;
            std::string col;
            if (s.args.size() >= 4) {
                row = rowOf(*dw, s.args[1]);
                col = s.args[2];
            } else {
                need(s, 3, "type GRID [ROW] COLUMN TEXT");
                row = dw->GetRow() > 0 ? dw->GetRow() : 1;
                col = s.args[1];
            }
            int r = dw->OperatorSetCell(row, columnOf(*dw, col));
            if (r != 1) throw StepError("cannot move to row " + std::to_string(row) + " column " + col + " of " + dw->ClassName());
            if (dw->OperatorType(s.args.back()) < 0)
                throw StepError("the cell " + col + " of " + dw->ClassName() + " cannot be edited");
            return;
        }
        long r = -1;
        if (auto* e = dynamic_cast<host::SingleLineEdit*>(&c)) r = e->OperatorType(s.args[1]);
        else if (auto* m = dynamic_cast<host::EditMask*>(&c)) r = m->OperatorType(s.args[1]);
        else if (auto* l = dynamic_cast<host::DropDownListBox*>(&c)) r = l->OperatorType(s.args[1]);
        else throw StepError(s.args[0] + " (" + c.kind() + ") does not take typing");
        if (r < 0) throw StepError(s.args[0] + " refused the text \"" + s.args[1] + "\"");
    });

    addCommand("enter", [](Context& ctx, const Step& s) {
        host::Window& w = ctx.window();
        host::Control* c = s.args.empty() ? w.focused() : &ctx.control(s.args[0]);
        if (c) {
            if (auto* dw = asGrid(*c)) {
                dw->OperatorEnter();  // a rejected value shows through boxes and cells
                return;
            }
            if (auto* b = dynamic_cast<host::CommandButton*>(c)) {
                requireUsable(*b, b->ClassName());
                b->OperatorClick();
                return;
            }
        }
        for (host::Control* x : w.controls())
            if (auto* b = dynamic_cast<host::CommandButton*>(x); b && b->Default) {
                b->OperatorClick();
                return;
            }
        throw StepError("Enter: no grid has the focus and the window has no default button");
    });

    addCommand("escape", [](Context& ctx, const Step& s) {
        for (host::Control* x : ctx.window().controls())
            if (auto* b = dynamic_cast<host::CommandButton*>(x); b && b->Cancel) {
                b->OperatorClick();
                return;
            }
        throw StepError("Escape: the window has no cancel button");
    });

    addCommand("tab", [](Context& ctx, const Step& s) {
        need(s, 1, "tab GRID");
        grid(ctx, s.args[0]).OperatorTab();
    });

    addCommand("goto", [](Context& ctx, const Step& s) {
        need(s, 3, "goto GRID ROW COLUMN");
        host::DataWindow& dw = grid(ctx, s.args[0]);
        if (dw.OperatorSetCell(rowOf(dw, s.args[1]), columnOf(dw, s.args[2])) < 0)
            throw StepError("cannot move to row " + s.args[1] + " column " + s.args[2]);
    });

    addCommand("click", [](Context& ctx, const Step& s) {
        need(s, 1, "click CONTROL | click GRID ROW [OBJECT]");
        host::Control& c = ctx.control(s.args[0]);
        requireUsable(c, s.args[0]);
        long r = -1;
        if (auto* dw = asGrid(c)) {
            need(s, 2, "click GRID ROW [OBJECT]");
            r = dw->OperatorClick(rowOf(*dw, s.args[1]), s.args.size() > 2 ? s.args[2] : "");
        } else if (auto* b = dynamic_cast<host::CommandButton*>(&c)) r = b->OperatorClick();
        else if (auto* cb = dynamic_cast<host::CheckBox*>(&c)) r = cb->OperatorClick();
        else if (auto* rb = dynamic_cast<host::RadioButton*>(&c)) r = rb->OperatorClick();
        else if (auto* st = dynamic_cast<host::StaticText*>(&c)) r = st->OperatorClick();
        else if (auto* p = dynamic_cast<host::Picture*>(&c)) r = p->OperatorClick();
        else if (auto* tv = dynamic_cast<host::TreeView*>(&c)) {
            need(s, 2, "click TREE PATH");
            r = tv->OperatorSelect(treeItem(*tv, s.args[1]));
        } else throw StepError(s.args[0] + " (" + c.kind() + ") cannot be clicked");
        (void)r;  // the event's own answer
    });

    addCommand("doubleclick", [](Context& ctx, const Step& s) {
        need(s, 2, "doubleclick GRID ROW [OBJECT] | doubleclick TREE PATH");
        host::Control& c = ctx.control(s.args[0]);
        if (auto* dw = asGrid(c)) dw->OperatorDoubleClick(rowOf(*dw, s.args[1]), s.args.size() > 2 ? s.args[2] : "");
        else if (auto* tv = dynamic_cast<host::TreeView*>(&c)) tv->OperatorDoubleClick(treeItem(*tv, s.args[1]));
        else throw StepError(s.args[0] + " (" + c.kind() + ") cannot be double-clicked");
    });

    addCommand("button", [](Context& ctx, const Step& s) {
        need(s, 3, "button GRID ROW BUTTON");
        host::DataWindow& dw = grid(ctx, s.args[0]);
        dw.OperatorClickButton(s.args[2], rowOf(dw, s.args[1]));
    });

    addCommand("dropdown", [](Context& ctx, const Step& s) {
        need(s, 4, "dropdown GRID ROW COLUMN VALUE");
        host::DataWindow& dw = grid(ctx, s.args[0]);
        if (dw.OperatorSelectDropDown(rowOf(dw, s.args[1]), s.args[2], s.args[3]) < 0)
            throw StepError("cannot pick \"" + s.args[3] + "\" in " + s.args[2]);
    });

    addCommand("select", [](Context& ctx, const Step& s) {
        need(s, 2, "select CONTROL ITEM");
        host::Control& c = ctx.control(s.args[0]);
        const std::string& item = s.args[1];
        long r = -1;
        if (auto* dw = asGrid(c)) {
            r = dw->OperatorClick(rowOf(*dw, item), "");
            if (dw->GetRow() != rowOf(*dw, item)) throw StepError("the grid did not move to row " + item);
            return;
        }
        if (auto* l = dynamic_cast<host::DropDownListBox*>(&c)) {
            int idx = 0;
            for (int i = 1; i <= l->TotalItems() && !idx; ++i)
                if (l->ItemText(i) == item) idx = i;
            long n = 0;
            if (!idx && isNumber(item, n)) idx = static_cast<int>(n);
            if (!idx) idx = l->FindItem(item, 0);
            if (idx <= 0) throw StepError("the list " + s.args[0] + " has no item \"" + item + "\"");
            r = l->OperatorSelect(idx);
        } else if (auto* tv = dynamic_cast<host::TreeView*>(&c)) {
            r = tv->OperatorSelect(treeItem(*tv, item));
        } else if (auto* tab = dynamic_cast<host::Tab*>(&c)) {
            int idx = 0;
            for (std::size_t i = 0; i < tab->pages().size(); ++i)
                if (lower(tab->pages()[i]->ClassName()) == lower(item) || tab->pages()[i]->Text() == item)
                    idx = static_cast<int>(i) + 1;
            long n = 0;
            if (!idx && isNumber(item, n)) idx = static_cast<int>(n);
            r = tab->OperatorSelectTab(idx);
        } else {
            throw StepError(s.args[0] + " (" + c.kind() + ") has nothing to select");
        }
        if (r < 0) throw StepError(s.args[0] + " refused the selection \"" + item + "\"");
    });

    addCommand("expand", [](Context& ctx, const Step& s) {
        need(s, 2, "expand TREE PATH");
        auto& tv = ctx.control<host::TreeView>(s.args[0], "a tree view");
        tv.OperatorExpand(treeItem(tv, s.args[1]));
    });
    addCommand("collapse", [](Context& ctx, const Step& s) {
        need(s, 2, "collapse TREE PATH");
        auto& tv = ctx.control<host::TreeView>(s.args[0], "a tree view");
        tv.OperatorCollapse(treeItem(tv, s.args[1]));
    });

    auto setCheck = [](bool on) {
        return [on](Context& ctx, const Step& s) {
            need(s, 1, on ? "check CONTROL" : "uncheck CONTROL");
            host::Control& c = ctx.control(s.args[0]);
            requireUsable(c, s.args[0]);
            if (auto* cb = dynamic_cast<host::CheckBox*>(&c)) {
                if (cb->Checked != on) cb->OperatorClick();
            } else if (auto* rb = dynamic_cast<host::RadioButton*>(&c); rb && on) {
                rb->OperatorClick();
            } else {
                throw StepError(s.args[0] + " (" + c.kind() + ") cannot be " + (on ? "checked" : "unchecked"));
            }
        };
    };
    addCommand("check", setCheck(true));
    addCommand("uncheck", setCheck(false));

    addCommand("date", [](Context& ctx, const Step& s) {
        need(s, 2, "date PICKER yyyy-mm-dd");
        auto& dp = ctx.control<host::DatePicker>(s.args[0], "a date picker");
        host::Value v = host::EditMaskData("yyyy-mm-dd", host::MaskType::Date, s.args[1]);
        if (v.isNull()) throw StepError("not a date: " + s.args[1]);
        if (dp.OperatorSetValue(v.date()) < 0) throw StepError(s.args[0] + " refused the date");
    });

    // Files the operator hands in (imports) and gets out (exports), GBK on disk.
    addCommand("writefile", [](Context& ctx, const Step& s) {
        need(s, 2, "writefile PATH TEXT");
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
            const host::PrintJob& job = jobs[ctx.printsChecked++];
            if (s.args.empty()) return;
            auto [l, e] = splitExpect(s);
            ctx.expect(s, "printed document", e, job.title);
        },
        true);

    prep("key", [](Context& ctx, const Step& s) {
        need(s, 2, "key NAME down|up");
        static const std::map<std::string, host::Key> keys = {
            {"enter", host::Key::Enter}, {"escape", host::Key::Escape}, {"tab", host::Key::Tab},
            {"shift", host::Key::Shift}, {"control", host::Key::Control}, {"ctrl", host::Key::Control},
            {"alt", host::Key::Alt}, {"delete", host::Key::Delete}, {"insert", host::Key::Insert},
            {"f1", host::Key::F1}, {"f2", host::Key::F2}, {"f3", host::Key::F3}, {"f4", host::Key::F4},
            {"f5", host::Key::F5}, {"up", host::Key::Up}, {"down", host::Key::Down}};
        auto it = keys.find(lower(s.args[0]));
        if (it == keys.end()) throw StepError("unknown key " + s.args[0]);
        host::setKeyDown(it->second, lower(s.args[1]) == "down");
    });

    prep("answer", [](Context& ctx, const Step& s) {
        need(s, 1, "answer BUTTON (a label such as Yes, or its number)");
        long n = 0;
        if (isNumber(s.args[0], n)) ctx.op->answer(static_cast<int>(n));
        else ctx.op->answer(s.args[0]);
    });

    prep("file", [](Context& ctx, const Step& s) {
        need(s, 1, "file PATH | file cancel");
        ctx.op->chooseFileAnswer(lower(s.args[0]) == "cancel" && !s.quoted[0] ? "" : s.args[0]);
    });

    prep("dialog", [](Context& ctx, const Step& s) {
        std::string cls = s.args[0] == "*" ? "" : s.args[0];
        Context* c = &ctx;
        std::vector<Step> body = s.body;
        ctx.op->onDialog(cls, [c, body](host::Window& w) {
            c->pushDialog(&w);
            struct Pop {
                Context* c;
                ~Pop() { c->popDialog(); }
            } pop{c};
            c->runSteps(body);
        });
    });

    // --- checks -----------------------------------------------------------------------------
    addCommand(
        "box",
        [](Context& ctx, const Step& s) {
            need(s, 2, "box TITLE TEXT [ICON] [BUTTONS] [default N]");
            const auto& boxes = ctx.op->boxes();
            if (ctx.boxesChecked >= boxes.size()) {
                ctx.fail(s, "no message box was shown (expected \"" + s.args[1] + "\")");
                return;
            }
            const host::ShownBox& b = boxes[ctx.boxesChecked++];
            bool ok = matches(s.args[0], b.title) && matches(s.args[1], b.text);
            for (std::size_t i = 2; i < s.args.size(); ++i) {
                bool known = false;
                if (lower(s.args[i]) == "default" && i + 1 < s.args.size()) {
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
            for (std::size_t i = ctx.boxesChecked; i < boxes.size(); ++i)
                ctx.fail(s, "unexpected message box: " + describeBox(boxes[i]));
            ctx.boxesChecked = boxes.size();
        },
        true);

    addCommand(
        "cell",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 3) throw StepError("usage: cell GRID ROW COLUMN = VALUE");
            host::DataWindow& dw = grid(ctx, l[0]);
            long row = rowOf(dw, l[1]);
            if (row < 1 || row > dw.RowCount())
                return ctx.fail(s, "the grid " + l[0] + " has no row " + l[1] + " (" + std::to_string(dw.RowCount()) + " rows)");
            // A computed field is read by its name.
            long n = 0;
            const bool computed = !isNumber(l[2], n) && dw.columnNumber(l[2]) <= 0 && dw.definition() &&
                                  dw.definition()->computeIndex(l[2]) >= 0;
            ctx.expect(s, l[0] + " row " + l[1] + " " + l[2], e,
                       valueText(computed ? dw.GetItem(row, l[2]) : dw.GetItem(row, columnOf(dw, l[2]))));
        },
        true);

    addCommand(
        "shown",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 3) throw StepError("usage: shown GRID ROW COLUMN = TEXT");
            host::DataWindow& dw = grid(ctx, l[0]);
            long row = rowOf(dw, l[1]);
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
            host::DataWindow& dw = grid(ctx, l[0]);
            long row = rowOf(dw, l[1]);
            int col = l.size() > 2 ? columnOf(dw, l[2]) : 0;
            std::string got = host::itemStatusName(dw.GetItemStatus(row, col));
            if (!got.empty() && got.back() == '!') got.pop_back();
            std::string want = e;
            if (!want.empty() && want.back() == '!') want.pop_back();
            ctx.expect(s, "status", lower(want), lower(got));
        },
        true);

    addCommand(
        "current",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 1) throw StepError("usage: current GRID = ROW [COLUMN]");
            host::DataWindow& dw = grid(ctx, l[0]);
            std::string got = std::to_string(dw.GetRow());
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
            ctx.expect(s, "Describe " + l[1], e, grid(ctx, l[0]).Describe(l[1]));
        },
        true);

    addCommand(
        "text",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 1) throw StepError("usage: text CONTROL = TEXT");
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
            if (auto* tv = dynamic_cast<host::TreeView*>(&c)) {
                long h = tv->FindItem(host::TreeNavigation::CurrentTreeItem);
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

    auto flagCheck = [](const char* name, bool want, auto get) {
        return [name, want, get](Context& ctx, const Step& s) {
            need(s, 1, "CHECK CONTROL [COLUMN]");
            host::Control& c = ctx.control(s.args[0]);
            bool got;
            std::string what = s.args[0];
            if (s.args.size() > 1) {
                host::DataWindow* dw = asGrid(c);
                if (!dw) throw StepError(s.args[0] + " is not a grid");
                what += " " + s.args[1];
                got = get(ctx, *dw, s.args[1], s.args.size() > 2 ? s.args[2] : std::string());
            } else {
                got = get(ctx, c);
            }
            if (got != want) ctx.fail(s, what + " is not " + name);
        };
    };
    struct EnabledGet {
        bool operator()(Context&, host::Control& c) const { return c.Enabled; }
        bool operator()(Context&, host::DataWindow& dw, const std::string& col, const std::string& row) const {
            long r = row.empty() ? (dw.GetRow() > 0 ? dw.GetRow() : 1) : rowOf(dw, row);
            return dw.cellEditable(r, columnOf(dw, col));
        }
    };
    struct VisibleGet {
        bool operator()(Context&, host::Control& c) const { return c.Visible; }
        bool operator()(Context&, host::DataWindow& dw, const std::string& col, const std::string&) const {
            std::string v = dw.Describe(col + ".visible");
            if (v == "!") throw StepError("the grid " + dw.ClassName() + " has no object " + col);
            auto tab = v.find('\t');
            if (tab != std::string::npos) v = v.substr(0, tab);
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
            return v != "0";
        }
    };
    struct CheckedGet {
        bool operator()(Context&, host::Control& c) const {
            if (auto* cb = dynamic_cast<host::CheckBox*>(&c)) return cb->Checked;
            if (auto* rb = dynamic_cast<host::RadioButton*>(&c)) return rb->Checked();
            throw StepError(c.ClassName() + " cannot be checked");
        }
        bool operator()(Context&, host::DataWindow&, const std::string&, const std::string&) const {
            throw StepError("usage: checked CONTROL");
        }
    };
    struct FocusGet {
        bool operator()(Context&, host::Control& c) const { return c.HasFocus(); }
        bool operator()(Context&, host::DataWindow& dw, const std::string& col, const std::string&) const {
            return dw.HasFocus() && lower(dw.GetColumnName()) == lower(col);
        }
    };
    addCommand("enabled", flagCheck("enabled", true, EnabledGet{}), true);
    addCommand("disabled", flagCheck("disabled", false, EnabledGet{}), true);
    addCommand("visible", flagCheck("visible", true, VisibleGet{}), true);
    addCommand("hidden", flagCheck("hidden", false, VisibleGet{}), true);
    addCommand("checked", flagCheck("checked", true, CheckedGet{}), true);
    addCommand("unchecked", flagCheck("unchecked", false, CheckedGet{}), true);
    addCommand("focus", flagCheck("focused", true, FocusGet{}), true);
}

// --- the database of a session ---------------------------------------------------------

struct Database {
    std::unique_ptr<db::SqlTransaction> tx;
    std::string sqliteFile;
    std::string pgSchema;
    std::string pgDsn;

    ~Database() {
        if (tx) tx->disconnect();
        tx.reset();
        if (!sqliteFile.empty()) {
            std::error_code ec;
            std::filesystem::remove(sqliteFile, ec);
            std::filesystem::remove(sqliteFile + "-wal", ec);
            std::filesystem::remove(sqliteFile + "-shm", ec);
            std::filesystem::remove(sqliteFile + "-journal", ec);
        }
        if (!pgSchema.empty()) {
            db::Settings st;
            st.backend = "postgresql";
            st.pgConninfo = pgDsn;
            std::string err;
            if (auto admin = db::connect(st, err)) {
                admin->execute("drop schema if exists " + pgSchema + " cascade", {});
                admin->commit();
                admin->disconnect();
            }
        }
    }
};

std::string withSearchPath(const std::string& dsn, const std::string& schema) {
    std::string opt = "-csearch_path=" + schema + ",public";
    if (dsn.rfind("postgres://", 0) == 0 || dsn.rfind("postgresql://", 0) == 0) {
        std::string enc;
        for (char c : opt) enc += (c == '=') ? std::string("%3D") : (c == ',') ? std::string("%2C") : std::string(1, c);
        return dsn + (dsn.find('?') == std::string::npos ? "?" : "&") + "options=" + enc;
    }
    return dsn + " options='" + opt + "'";
}

int g_sessionNo = 0;

bool openDatabase(const Options& o, const std::string& dir, Database& d, std::string& error) {
    db::Settings st;
    ++g_sessionNo;
    std::string tag = std::to_string(::getpid()) + "_" + std::to_string(g_sessionNo);
    if (o.backend == "postgresql") {
        if (o.pgDsn.empty()) {
            error = "no PostgreSQL connection string (set BACKOFFICE_PG_DSN)";
            return false;
        }
        st.backend = "postgresql";
        st.pgConninfo = o.pgDsn;
        auto admin = db::connect(st, error);
        if (!admin) return false;
        d.pgSchema = "scn_" + tag;
        d.pgDsn = o.pgDsn;
        if (admin->execute("create schema " + d.pgSchema, {}) != 0 || admin->commit() != 0) {
            error = "cannot create the schema " + d.pgSchema + ": " + admin->SQLErrText;
            d.pgSchema.clear();
            return false;
        }
        admin->disconnect();
        st.pgConninfo = withSearchPath(o.pgDsn, d.pgSchema);
    } else {
        st.backend = "sqlite";
        d.sqliteFile = dir + "/scenario.db";
        std::error_code ec;
        std::filesystem::remove(d.sqliteFile, ec);
        st.sqlitePath = d.sqliteFile;
    }
    d.tx = db::connect(st, error);
    if (!d.tx) return false;
    if (data::loadDemoData(*d.tx, error) < 0) {
        error = "demo data: " + error;
        return false;
    }
    return true;
}

}  // namespace

std::vector<Failure> run(const Scenario& sc, const Options& o) {
    static bool builtins = [] {
        registerBuiltins();
        registerWindowLibraries();
        return true;
    }();
    (void)builtins;

    Context ctx;
    ctx.options = &o;
    if (o.backend == "postgresql" && o.pgDsn.empty())
        return {{sc.file + ":1", "BACKOFFICE_PG_DSN is not set: PostgreSQL scenarios need a server (scripts/test.sh starts one)"}};
    // A folder of the session's own: its database file, ini file and the
    // files its steps write; removed at the end.
    static int runs = 0;
    std::string dir = (o.workDir.empty() ? std::filesystem::temp_directory_path().string() : o.workDir) +
                      "/scenario_" + std::to_string(::getpid()) + "_" + std::to_string(++runs);
    struct DirGone {
        std::string d;
        ~DirGone() {
            std::error_code ec;
            std::filesystem::remove_all(d, ec);
        }
    } dirGone{dir};
    {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return {{sc.file + ":1", "cannot create the folder " + dir + ": " + ec.message()}};
    }
    Database d;
    std::string error;
    if (!openDatabase(o, dir, d, error)) return {{sc.file + ":1", "cannot prepare the " + o.backend + " database: " + error}};
    // The session's connection is the application's transaction object.
    db::setSqlca(std::move(d.tx));
    ctx.tx = &db::sqlcaConnection();
    ctx.workDir = dir;
    ctx.iniFile = dir + "/backoffice.ini";

    host::ScriptedOperator op;
    op.setHandler([](const host::ShownBox& b) { return host::buttonCount(b.buttons) == 1 ? 1 : 0; });
    host::ScopedOperator scoped(op);
    ctx.op = &op;
    host::resetWindows();
    host::releaseKeys();

    std::size_t started = 0;
    try {
        for (auto& h : hooks()) {
            if (h.start) h.start(ctx);
            ++started;
        }
        // The frame that holds the sheets.
        std::string frameClass = sc.frame;
        if (frameClass.empty() && host::WindowRegistry::has("sys_w_main_frame")) frameClass = "sys_w_main_frame";
        if (!frameClass.empty()) {
            host::Window* f = nullptr;
            if (host::Open(frameClass, &f) != 1 || !f) throw StepError("cannot open the frame " + frameClass);
            ctx.frame = f;
        } else {
            auto f = std::make_unique<host::Window>("scn_w_frame");
            f->Type = host::WindowType::Frame;
            f->Title = "frame";
            host::Window* fp = nullptr;
            host::Open(std::move(f), &fp);
            ctx.frame = fp;
        }
        ctx.runSteps(sc.steps);
        Step end;
        end.file = sc.file;
        end.line = sc.steps.empty() ? 1 : sc.steps.back().line;
        flushBoxes(ctx, end);
        checkPending(ctx, end);
    } catch (const StepError& e) {
        if (*e.what()) ctx.failures.push_back({sc.file + ":1", e.what()});
    } catch (const std::exception& e) {
        ctx.failures.push_back({sc.file + ":1", std::string("unexpected error: ") + e.what()});
    }
    for (std::size_t i = started; i-- > 0;) {
        try {
            if (hooks()[i].end) hooks()[i].end(ctx);
        } catch (...) {
        }
    }
    host::resetWindows();
    host::releaseKeys();
    db::setSqlca(nullptr);
    for (auto& f : ctx.scratchFiles) {
        std::error_code ec;
        std::filesystem::remove(f, ec);
    }
    return ctx.failures;
}

}  // namespace scenario
