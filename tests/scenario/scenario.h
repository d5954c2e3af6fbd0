// End-to-end scenarios: plain-text files of steps (one a line) that set
// up data, open windows, act as the operator and check what the operator
// sees and what the database holds. The syntax is described in
// tests/scenarios/README.md.
//
// Window libraries plug in through the registry of window classes; a
// library that needs its own steps (a toolbar, a login) adds commands,
// control resolvers and session hooks here.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/datawindow.h"
#include "host/transaction.h"
#include "host/ui.h"
#include "host/value.h"
#include "host/window.h"

namespace scenario {

struct Step {
    std::string file;
    int line = 0;
    std::string verb;                            // lower case
    std::vector<std::string> args;               // tokens after the verb, quotes removed
    std::vector<bool> quoted;                    // per token: written in quotes
    std::string text;                            // the raw rest of the line after the verb
    std::vector<std::vector<std::string>> rows;  // expected rows (query), the rows of a table
    std::vector<Step> body;                      // steps of a dialog, case or table block
    std::string where() const { return file + ":" + std::to_string(line); }
};

struct Scenario {
    std::string file;
    std::vector<std::string> backends{"sqlite"};  // header "backends: sqlite postgresql"
    std::string frame;                            // header "frame: CLASS" (default: a plain frame)
    std::vector<Step> steps;
};

// Parses a scenario; false with messages "file:line: ..." on errors.
bool parse(const std::string& text, const std::string& file, Scenario& out, std::vector<std::string>& errors);
bool parseFile(const std::string& path, Scenario& out, std::vector<std::string>& errors);

struct Failure {
    std::string where;    // file:line
    std::string message;
};

struct Options {
    std::string backend = "sqlite";   // "sqlite" or "postgresql"
    std::string pgDsn;                // libpq connection string (postgresql)
    std::string workDir;              // for the database file and the ini file ("" = temp dir)
    bool verbose = false;             // print each step as it runs
};

// Runs a scenario against a fresh database (schema and demo data
// installed); answers its failures, none when it passed.
std::vector<Failure> run(const Scenario& s, const Options& o);

// --- what a step sees -------------------------------------------------------------

// A step that cannot go on; the scenario stops (checks that fail record a
// failure and go on instead).
class StepError : public host::HarnessStop {
public:
    using host::HarnessStop::HarnessStop;
};

class Context {
public:
    host::Transaction* tx = nullptr;
    host::ScriptedOperator* op = nullptr;
    host::Window* frame = nullptr;
    const Options* options = nullptr;
    std::string iniFile;                     // the session's initialisation file
    std::map<std::string, std::string> vars; // ${name}
    std::vector<Failure> failures;
    std::size_t boxesChecked = 0;            // shown boxes already matched by `box` steps
    std::size_t guardReported = 0;           // box guard failures already reported
    std::size_t printsChecked = 0;           // print jobs already matched by `printed` steps
    std::size_t outerAnswers = 0;            // answers queued for the action around the open dialog
    std::size_t outerDialogs = 0;            // dialogs queued for the action around the open dialog
    std::string workDir;                     // ${tmpdir}: the session's folder for files
    std::vector<std::string> scratchFiles;   // written by `writefile`, removed at the end
    std::size_t progressChecked = 0;         // progress events already matched by `progress` steps
    std::string label;                       // the case or table row running, put before failures
    // Data stores of the session (`datastore NAME ...`), reached by name
    // wherever a step names a grid.
    std::map<std::string, std::unique_ptr<host::DataStore>> datastores;

    // The window the steps act on: the innermost open dialog, else the one
    // chosen with `window`/`open`, else the frame's active sheet.
    host::Window& window();
    void setWindow(host::Window* w) { current_ = w; }
    void pushDialog(host::Window* w) { dialogs_.push_back(w); }
    void popDialog() { dialogs_.pop_back(); }

    // The control of a path ("dw_1", "tab_1.tabpage_2.dw_3", "uo_1.2") on
    // the current window; StepError when there is none.
    host::Control& control(const std::string& path);
    template <class T>
    T& control(const std::string& path, const char* what) {
        host::Control& c = control(path);
        if (auto* t = dynamic_cast<T*>(&c)) return *t;
        throw StepError(path + " is a " + c.kind() + ", not " + what);
    }

    // Records a failed check of the step.
    void fail(const Step& s, const std::string& message) {
        failures.push_back({s.where(), label.empty() ? message : "[" + label + "] " + message});
    }
    // Checks a value: records "what: expected E, got A" when it does not match.
    bool expect(const Step& s, const std::string& what, const std::string& expected, const std::string& actual);

    // Runs the steps of a block (dialog bodies, table rows).
    void runSteps(const std::vector<Step>& steps);
    // Runs a table block: its steps once per row, the row's cells in the
    // variables the table's header names.
    void runTable(const Step& table);

private:
    host::Window* current_ = nullptr;
    std::vector<host::Window*> dialogs_;
};

// Whether an expected text matches an actual one: "*" anything, "~x"
// contains x, "NULL" the null value, "''" the empty text, numbers by value,
// a date "yyyy-mm-dd" also a datetime of that day at midnight.
bool matches(const std::string& expected, const std::string& actual);
// The text of a value as scenario files write it: NULL, trailing blanks
// of char(n) cut, decimals without trailing zeros, dates yyyy-mm-dd,
// datetimes yyyy-mm-dd hh:mm:ss.
std::string valueText(const host::Value& v);

// --- extension points ----------------------------------------------------------------

// A step verb of its own (lower case). A command throws StepError to stop
// the scenario or calls ctx.fail() for a failed check. `check` commands
// (which only look) do not require the operator's boxes to be checked first.
using Command = std::function<void(Context&, const Step&)>;
void addCommand(const std::string& verb, Command c, bool check = false);

// Finds a control of a path that the host's own rules do not (a user
// control's children, a toolbar button by number); nullptr when it does
// not know the path.
using Resolver = std::function<host::Control*(host::Window&, const std::string& path)>;
void addResolver(Resolver r);

// Runs when a scenario's session starts (after the database is ready and
// before the first step) and when it ends (also after a failure).
struct SessionHook {
    std::function<void(Context&)> start;
    std::function<void(Context&)> end;
};
void addSessionHook(SessionHook h);

// Calls the registration functions of every window library linked into
// the runner (generated from the list in tests/scenario/CMakeLists.txt).
void registerWindowLibraries();

}  // namespace scenario
