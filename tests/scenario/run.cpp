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
#include "tests/scenario/steps.h"

namespace scenario {

using host::text::lowerAscii;

namespace {

// runStep singles out Action: unchecked boxes are reported before such a step, and unused answers
// and dialogs after it. Check and Prep steps run without either, so a box still unchecked or an
// answer still queued outlives them.
enum class Kind { Action, Check, Prep };

struct CommandEntry {
    Command fn;
    Kind kind = Kind::Action;
};

// The registries are built at their first use, so registering works whatever the order in which
// static objects are set up.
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

std::string dec(double d) {
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", d);
    return b;
}

host::Date today(int plusDays) {
    // Reads the system's clock, so a clock that a step stops with host::setClock does not move
    // ${today}.
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(plusDays) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    // std::tm counts years from 1900 and months from 0.
    return host::Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// ${name}, ${today}, ${today+N}, ${today-N}, ${yymmdd}, ${yyyymmdd}, ${backend}, ${tmpdir}.
std::string substitute(const std::string& in, const Context& ctx) {
    // One pass from left to right: a value put in is not searched again, so a ${ inside it stays
    // as text. A "${" without a closing brace is copied as it stands.
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
        if (in.compare(i, 2, "${") == 0) {
            auto close = in.find('}', i);
            if (close != std::string::npos) {
                std::string name = in.substr(i + 2, close - i - 2);
                std::string value;
                // Tested by prefix and before the variables, so a variable whose name starts with
                // "today" cannot be reached. For "today+3" the plus is taken off and 3 is read;
                // for "today-3" the sign stays and -3 is read. Anything else behind it, as in
                // "todays", has to pass isNumber or the step fails.
                if (name.rfind("today", 0) == 0) {
                    long n = 0;
                    std::string rest = name.substr(5);
                    if (!rest.empty() && rest[0] == '+') rest.erase(0, 1);
                    if (!rest.empty() && !isNumber(rest, n)) throw StepError("bad ${" + name + "}");
                    value = dateText(today(static_cast<int>(n)));
                } else if (name == "yymmdd") {
                    host::Date d = today(0);
                    value = two(d.year % 100) + two(d.month) + two(d.day);
                } else if (name == "yyyymmdd") {
                    host::Date d = today(0);
                    value = std::to_string(d.year) + two(d.month) + two(d.day);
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
    // Works on a copy, so the scenario's own step keeps its ${...} and can run again with other
    // values, as the body of a table does for each row. Steps in a body are not touched here;
    // their turn comes when runStep gets them.
    Step r = s;
    if (s.verb == "dialog") return r;  // the body is substituted when it runs
    for (auto& a : r.args) a = substitute(a, ctx);
    r.text = substitute(r.text, ctx);
    for (auto& row : r.rows)
        for (auto& c : row) c = substitute(c, ctx);
    return r;
}

}  // namespace

// --- values and matching ------------------------------------------------------------

std::string valueText(const host::Value& v) {
    // A null and a string holding the word NULL give the same text, so a check cannot tell them
    // apart.
    if (v.isNull()) return "NULL";
    switch (v.type()) {
    case host::VType::String: {
        // Strings lose their padding, so an expected text is written without the blanks that fill
        // up a column.
        return host::text::trimPadding(v.str());
    }
    case host::VType::Decimal: return v.dec().toString();
    case host::VType::Double: return dec(v.dbl());
    case host::VType::Boolean: return v.boolean() ? "1" : "0";
    case host::VType::Date: return dateText(v.date());
    case host::VType::Time: {
        // Fractions of a second are left out, here and for a datetime.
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
    // Only the expected side has special forms; the actual text is taken literally. They are tried
    // before plain equality, so an expected "*" fits anything, not just a star.
    if (expected == "*") return true;
    // "~abc" fits any text that contains abc, in the same case. A lone "~" has nothing to look for
    // and is compared as text.
    if (expected.size() > 1 && expected[0] == '~') return actual.find(expected.substr(1)) != std::string::npos;
    if (expected == "''") return actual.empty();
    if (expected == actual) return true;
    // A date matches a datetime of that day at midnight.
    if (expected.size() == 10 && actual == expected + " 00:00:00") return true;
    // Numbers by value ("10" matches "10.00"); a code with leading zeros
    // ("001") is text, not a number.
    auto plainNumber = [](const std::string& t) {
        // "-5", "0" and "0.50" pass; "001", ".5", "-" and "1e3" do not and can only match as text.
        // Dots are not counted, so "1.2.3" passes as well and it is left to the parsing below to
        // turn it down.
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
    // The innermost dialog still open goes first, then the window made current, then the frame's
    // active sheet, then the frame. Windows may have closed since the last step, so each pointer
    // is looked up with IsOpenWindow before it is used, and closed ones are forgotten.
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
    // Three tries, in this order: the window's own lookup with the whole path, a member of a
    // container named before the first dot, then the registered resolvers. An earlier find hides a
    // later one.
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
            // For "tab_1.page_2" the head is tab_1 and page_2 is sought among its pages, whatever
            // the case of the letters. With a further dot, as in "tab_1.page_2.x", a matching
            // member is not returned and the path goes on to the resolvers.
            std::string want = lowerAscii(rest.substr(0, rest.find('.')));
            for (host::Control* m : members)
                if (lowerAscii(m->ClassName()) == want) {
                    if (rest.find('.') == std::string::npos) return *m;
                }
        }
    }
    for (auto& r : resolvers())
        if (host::Control* c = r(w, path)) return *c;
    throw StepError("no control \"" + path + "\" on the window " + w.ClassName());
}

bool Context::expect(const Step& s, const std::string& what, const std::string& expected, const std::string& actual) {
    // A mismatch is handed to fail and comes back as false. Nothing is thrown here, unlike a
    // StepError, which ends the session's steps.
    if (matches(expected, actual)) return true;
    fail(s, what + ": expected \"" + expected + "\", got \"" + actual + "\"");
    return false;
}

namespace {

void flushBoxes(Context& ctx, const Step& s) {
    const auto& boxes = ctx.op->boxes();
    // boxesChecked is the number of boxes already dealt with. With three boxes shown and one
    // checked, the second and third are reported; the count then moves to the end, so no box is
    // reported twice.
    for (std::size_t i = ctx.boxesChecked; i < boxes.size(); ++i)
        ctx.fail(s, "a message box was shown and not checked before this step: " + describeBox(boxes[i]));
    ctx.boxesChecked = boxes.size();
}

void checkPending(Context& ctx, const Step& s) {
    // Inside a dialog, answers and dialogs queued for the action that
    // opened it wait for the boxes and dialogs that action shows after it.
    if (ctx.op->pendingAnswers() > ctx.outerAnswers) {
        ctx.fail(s, std::to_string(ctx.op->pendingAnswers()) + " queued answer(s) to message boxes were not used");
        // Dropped once reported, or the next action would report the same answers again.
        ctx.op->dropAnswers();
    }
    if (ctx.op->pendingDialogs() > ctx.outerDialogs) {
        ctx.fail(s, "a dialog was expected and did not open");
        ctx.op->dropDialogs();
    }
    if (ctx.op->pendingFileAnswers()) {
        ctx.fail(s, "a file choice was expected and was not asked");
        ctx.op->dropFileAnswers();
    }
}

// A box shown while a unit of work was open (the operator's box guard):
// a failure of the step that showed it.
void reportGuard(Context& ctx, const Step& s) {
    // Counts like flushBoxes: guardReported marks how far the list has been reported, so calling
    // this again adds nothing for an old entry.
    const auto& guarded = ctx.op->guardFailures();
    for (std::size_t i = ctx.guardReported; i < guarded.size(); ++i) ctx.fail(s, guarded[i]);
    ctx.guardReported = guarded.size();
}

void runStep(Context& ctx, const Step& raw) {
    // Found by the name as the parser stored it, in lower case, which is also how the commands are
    // registered.
    auto it = commands().find(raw.verb);
    if (it == commands().end()) throw StepError("unknown step \"" + raw.verb + "\"");
    // Comes before the box check and the command, so a bad ${...} fails the step before it has
    // done anything.
    Step s = substituted(raw, ctx);
    if (ctx.options && ctx.options->verbose) std::cerr << "  " << s.where() << ": " << s.verb << " " << s.text << "\n";
    if (it->second.kind == Kind::Action) flushBoxes(ctx, s);
    it->second.fn(ctx, s);
    // Not reached when the command throws: a step that failed is not blamed for unused answers
    // too.
    if (it->second.kind == Kind::Action) checkPending(ctx, s);
}

}  // namespace

void Context::runSteps(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        try {
            runStep(*this, s);
            reportGuard(*this, s);
        } catch (const StepError& e) {
            // The guard's entries go first, since those boxes were shown before the step broke
            // off. Each handler below does the same.
            reportGuard(*this, s);
            // Record once, where it happened, and stop the scenario (an
            // empty message: already recorded by a dialog's step).
            if (*e.what()) fail(s, e.what());
            // All four handlers end with the empty message. It passes up through the enclosing
            // runSteps calls, which add no second record, to runSession, which stops there.
            throw StepError("");
        } catch (const host::UnansweredBox& e) {
            reportGuard(*this, s);
            fail(s, e.what());
            throw StepError("");
        } catch (const host::UnhandledDialog& e) {
            reportGuard(*this, s);
            fail(s, e.what());
            throw StepError("");
        } catch (const std::exception& e) {
            reportGuard(*this, s);
            fail(s, std::string("unexpected error: ") + e.what());
            throw StepError("");
        }
    }
}

void addCommand(const std::string& verb, Command c, bool check) {
    // Registering a verb again replaces the earlier command. Lower case here and in the parser
    // makes verbs independent of case.
    commands()[lowerAscii(verb)] = CommandEntry{std::move(c), check ? Kind::Check : Kind::Action};
}
// Resolvers are asked in the order they were added, and the first one that finds a control wins.
void addResolver(Resolver r) { resolvers().push_back(std::move(r)); }
void addSessionHook(SessionHook h) { hooks().push_back(std::move(h)); }

void addPrep(const std::string& verb, Command c) { commands()[lowerAscii(verb)] = CommandEntry{std::move(c), Kind::Prep}; }

namespace {

void registerBuiltins() {
    registerDataSteps();
    registerWindowSteps();
    registerOperatorSteps();
    registerBoxSteps();
    registerCheckSteps();
    registerGridSteps();
    registerBlockSteps();
}

// --- the database of a session ---------------------------------------------------------

struct Database {
    // Holds the connection only until runSession hands it to the application; after that it is
    // empty, and the destructor just removes the file or schema.
    std::unique_ptr<db::SqlTransaction> tx;
    std::string sqliteFile;
    // Set only while there is a schema to drop; the destructor takes an empty name to mean that
    // none was made.
    std::string pgSchema;
    std::string pgDsn;

    ~Database() {
        // The connection closes before its database is removed. The error_code forms of remove
        // keep the destructor from throwing and accept missing files, as SQLite's side files often
        // are.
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
            // The session's own connection is gone by now, so a new one is made with the plain
            // connection string, without the search path into the schema being dropped.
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
    // The session's schema comes first in the path, so tables created without a schema name land
    // there. For scn_41_1 the option is -csearch_path=scn_41_1,public; in the URI form it becomes
    // -csearch_path%3Dscn_41_1%2Cpublic, because = and , are percent-encoded inside a query part.
    std::string opt = "-csearch_path=" + schema + ",public";
    if (dsn.rfind("postgres://", 0) == 0 || dsn.rfind("postgresql://", 0) == 0) {
        std::string enc;
        for (char c : opt) enc += (c == '=') ? std::string("%3D") : (c == ',') ? std::string("%2C") : std::string(1, c);
        // A string that already has parameters gets one more with &, one without gets its first
        // with ?.
        return dsn + (dsn.find('?') == std::string::npos ? "?" : "&") + "options=" + enc;
    }
    return dsn + " options='" + opt + "'";
}

int g_sessionNo = 0;

bool openDatabase(const Options& o, const std::string& dir, Database& d, std::string& error) {
    db::Settings st;
    ++g_sessionNo;
    // The process number keeps test runs on the same server apart, the counter the sessions of one
    // run: process 41 gets scn_41_1, then scn_41_2.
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
        // The commit has to come before the second connection, which could not see the schema
        // otherwise.
        if (admin->execute("create schema " + d.pgSchema, {}) != 0 || admin->commit() != 0) {
            error = "cannot create the schema " + d.pgSchema + ": " + admin->SQLErrText;
            // Nothing was created, so the destructor must not try to drop it.
            d.pgSchema.clear();
            return false;
        }
        admin->disconnect();
        st.pgConninfo = withSearchPath(o.pgDsn, d.pgSchema);
    } else {
        st.backend = "sqlite";
        d.sqliteFile = dir + "/scenario.db";
        std::error_code ec;
        // Starts from an empty database even if a file of that name is there.
        std::filesystem::remove(d.sqliteFile, ec);
        st.sqlitePath = d.sqliteFile;
    }
    d.tx = db::connect(st, error);
    if (!d.tx) return false;
    // On failure d keeps its file or schema name, and its destructor, run when the caller returns,
    // removes what was made.
    if (data::loadDemoData(*d.tx, error) < 0) {
        error = "demo data: " + error;
        return false;
    }
    return true;
}


// One session: a fresh database, frame and operator; the steps run in it.
std::vector<Failure> runSession(const Scenario& sc, const Options& o, const std::vector<const Step*>& steps,
                                const std::map<std::string, std::string>& vars, const std::string& label) {
    Context ctx;
    ctx.options = &o;
    ctx.vars = vars;
    ctx.label = label;
    if (o.backend == "postgresql" && o.pgDsn.empty())
        return {{sc.file + ":1", "BACKOFFICE_PG_DSN is not set: PostgreSQL scenarios need a server (scripts/test.sh starts one)"}};
    // A folder of the session's own: its database file, ini file and the
    // files its steps write; removed at the end.
    static int runs = 0;
    std::string dir = (o.workDir.empty() ? std::filesystem::temp_directory_path().string() : o.workDir) +
                      "/scenario_" + std::to_string(::getpid()) + "_" + std::to_string(++runs);
    // Declared before the Database, so it is destroyed after it: the database is gone before its
    // folder is removed. Being an object, it also cleans up on the early returns below.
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
    // A box with a single button is answered with that button. For more buttons the handler gives
    // 0 and picks none, so the choice is left to the scenario.
    op.setHandler([](const host::ShownBox& b) { return host::buttonCount(b.buttons) == 1 ? 1 : 0; });
    host::ScopedOperator scoped(op);
    ctx.op = &op;
    // Windows and keys left over from an earlier session would change what the first steps act on;
    // the same two calls follow at the end.
    host::resetWindows();
    host::releaseKeys();

    // Counts the hooks whose start went through. If the third one throws, started is 2 and only
    // the first two are ended.
    std::size_t started = 0;
    try {
        for (auto& h : hooks()) {
            if (h.start) h.start(ctx);
            ++started;
        }
        // The frame that holds the sheets.
        std::string frameClass = sc.frame;
        // Used only when a window of that class is registered; otherwise a bare frame window is
        // built, so ctx.frame is set in either case before the first step.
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
        // The steps are pointers into the scenario, while runSteps takes a list, so each goes in
        // as a list of one. A StepError leaves this loop and skips the remaining steps.
        for (const Step* st : steps) ctx.runSteps({*st});
        // Boxes and answers are normally checked around an action; after the last step no action
        // follows, so a step made up for this purpose carries the last line as the place of the
        // failure.
        Step end;
        end.file = sc.file;
        end.line = steps.empty() ? 1 : steps.back()->line;
        flushBoxes(ctx, end);
        checkPending(ctx, end);
    } catch (const StepError& e) {
        // An empty message means that runSteps has recorded the failure already. A text comes from
        // outside the steps, such as a hook or a frame that did not open.
        if (*e.what()) ctx.failures.push_back({sc.file + ":1", (label.empty() ? "" : "[" + label + "] ") + e.what()});
    } catch (const std::exception& e) {
        ctx.failures.push_back({sc.file + ":1", std::string("unexpected error: ") + e.what()});
    }
    ctx.datastores.clear();
    // In reverse order, so a hook ends while those started before it still stand. An exception is
    // swallowed to let the other hooks and the cleanup below run.
    for (std::size_t i = started; i-- > 0;) {
        try {
            if (hooks()[i].end) hooks()[i].end(ctx);
        } catch (...) {
        }
    }
    host::resetWindows();
    host::releaseKeys();
    // Takes the connection back from the application after the windows are reset and before d is
    // destroyed, which then removes the file or drops the schema.
    db::setSqlca(nullptr);
    for (auto& f : ctx.scratchFiles) {
        std::error_code ec;
        std::filesystem::remove(f, ec);
    }
    return ctx.failures;
}

std::string rowLabel(const Step& table, std::size_t i) {
    std::string t;
    for (auto& c : table.rows[i]) t += (t.empty() ? "" : " | ") + c;
    // Rows count from 1 here: index 0 with the cells a and b gives "row 1: a | b".
    return "row " + std::to_string(i + 1) + ": " + t;
}

std::map<std::string, std::string> rowVars(const Step& table, std::size_t i, std::map<std::string, std::string> vars) {
    // Stops at the shorter of the two, so a row with too few or too many cells is not read past
    // its end. vars is a copy; a column replaces a variable of the same name and the others stay.
    for (std::size_t c = 0; c < table.args.size() && c < table.rows[i].size(); ++c) vars[table.args[c]] = table.rows[i][c];
    return vars;
}

}  // namespace

void Context::runTable(const Step& table) {
    std::string outer = label;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        // The row is added to the label already set: inside "case x" the second row gives "case x,
        // row 2: ...". Each turn starts from outer, so rows do not pile up.
        label = (outer.empty() ? "" : outer + ", ") + rowLabel(table, i);
        // The row's values are laid over the variables already there, so the body sees both.
        vars = rowVars(table, i, vars);
        runSteps(table.body);
    }
    label = outer;
}

std::vector<Failure> run(const Scenario& sc, const Options& o) {
    // Runs once per process, before the first scenario. The window libraries come second, so a
    // verb they register again takes the place of the built-in one.
    static bool builtins = [] {
        registerBuiltins();
        registerWindowLibraries();
        return true;
    }();
    (void)builtins;

    // Steps outside the cases are the fixture each case starts from; a
    // table at the top is one case per row. Without cases the file is one
    // session.
    std::vector<const Step*> fixture;
    std::vector<const Step*> cases;
    for (const Step& st : sc.steps) {
        if (st.verb == "case" || st.verb == "table") cases.push_back(&st);
        else fixture.push_back(&st);
    }
    // Without cases the fixture is the whole scenario and runs without a label.
    if (cases.empty()) return runSession(sc, o, fixture, {}, "");
    std::vector<Failure> all;
    auto add = [&](std::vector<Failure> f) { all.insert(all.end(), f.begin(), f.end()); };
    for (const Step* c : cases) {
        if (c->verb == "case") {
            // Each case begins with the whole fixture again and, in runSession, a fresh database,
            // so no case sees what another changed. Two cases and a table of three rows make five
            // sessions.
            std::vector<const Step*> steps = fixture;
            for (const Step& b : c->body) steps.push_back(&b);
            std::string name;
            for (auto& a : c->args) name += (name.empty() ? "" : " ") + a;
            add(runSession(sc, o, steps, {}, "case " + name));
            continue;
        }
        for (std::size_t i = 0; i < c->rows.size(); ++i) {
            std::vector<const Step*> steps = fixture;
            for (const Step& b : c->body) steps.push_back(&b);
            // Each row is a session of its own with the columns as variables, unlike a table
            // inside a case, whose rows follow one another in the same session through runTable.
            add(runSession(sc, o, steps, rowVars(*c, i, {}), rowLabel(*c, i)));
        }
    }
    return all;
}

}  // namespace scenario
