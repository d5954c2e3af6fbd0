// Helpers shared by the families of built-in scenario steps.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "host/text.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "host/ini.h"
#include "host/message.h"
#include "host/window.h"
#include "tests/scenario/steps.h"

namespace scenario {

using host::text::lowerAscii;

// Turns the words of a step into what the handlers work with: numbers, rows, columns, typed
// values, grids, tree items and windows, and some of them back into text. The row and column
// lookups first try isNumber, which takes an optional '-' and digits only and leaves its output
// untouched on failure. Unknown names mostly end in StepError. The exceptions are checkedRow,
// which reports a failure and returns 0, and iconOf, buttonsOf and openInstance, which tell the
// caller through a bool.
bool isNumber(const std::string& s, long& out) {
    if (s.empty()) return false;
    std::size_t i = (s[0] == '-') ? 1 : 0;
    // A lone "-" has no digits and is not a number.
    if (i >= s.size()) return false;
    for (std::size_t j = i; j < s.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(s[j]))) return false;
    out = std::stol(s);
    return true;
}

// The last parameter is the subject of the message, as in: the expected row count must be a
// number, not "abc".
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

// Month and day are padded to two digits and the year is written as it is: 2024, 3, 5 gives
// "2024-03-05".
std::string dateText(const host::Date& d) { return std::to_string(d.year) + "-" + two(d.month) + "-" + two(d.day); }



// "CHECK ... = EXPECTED": the arguments before '=' and the expected text.
std::pair<std::vector<std::string>, std::string> splitExpect(const Step& s) {
    std::vector<std::string> left;
    std::size_t i = 0;
    for (; i < s.args.size(); ++i) {
        // Only the first unquoted "=" separates the sides. A quoted one before it stays an
        // argument, and later ones belong to the expected text: a = b = c gives the left side "a"
        // and the expected text "b = c".
        if (s.args[i] == "=" && !s.quoted[i]) break;
        left.push_back(s.args[i]);
    }
    if (i >= s.args.size()) throw StepError(s.verb + " needs \"= expected\"");
    std::string expected;
    for (std::size_t j = i + 1; j < s.args.size(); ++j) {
        // The words after '=' are joined with single blanks, so a text such as New York needs no
        // quotes unless its spacing matters.
        if (!expected.empty()) expected += ' ';
        expected += s.args[j];
    }
    // A single quoted empty argument becomes '' to keep it apart from a step with nothing after
    // '='. The "celltext" step turns it back into an empty text.
    if (i + 2 == s.args.size() && s.quoted[i + 1] && expected.empty()) expected = "''";
    return {left, expected};
}


// The flag is needed because None is both a valid answer and the filler for an unknown name.
host::Icon iconOf(const std::string& t, bool& ok) {
    std::string l = lowerAscii(t);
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
    std::string l = lowerAscii(t);
    ok = true;
    // Compares with the names buttonsName gives, ignoring case, so the accepted words follow that
    // function.
    for (auto b : {host::Buttons::OK, host::Buttons::OKCancel, host::Buttons::YesNo, host::Buttons::YesNoCancel,
                   host::Buttons::RetryCancel, host::Buttons::AbortRetryIgnore})
        if (l == lowerAscii(host::buttonsName(b))) return b;
    ok = false;
    return host::Buttons::OK;
}

std::string describeBox(const host::ShownBox& b) {
    return "\"" + b.title + "\" \"" + b.text + "\" " + host::iconName(b.icon) + " " + host::buttonsName(b.buttons);
}


// Null when the control is not a grid, which callers use to choose their branch.
host::DataWindow* asGrid(host::Control& c) { return dynamic_cast<host::DataWindow*>(&c); }

host::DataGrid& grid(Context& ctx, const std::string& path) {
    // Data stores are looked up first, so one with the same name as a grid's path hides that grid.
    auto ds = ctx.datastores.find(path);
    if (ds != ctx.datastores.end()) return *ds->second;
    return ctx.control<host::DataWindow>(path, "a grid");
}

host::Value columnValue(host::DataGrid& dw, int column, const std::string& text) {
    const host::GridDef* d = dw.definition();
    // Column numbers start at 1 and the vector at 0, so column 3 is columns[2]. The range must be
    // checked here because columnOf passes a number through unchecked.
    if (!d || column < 1 || column > static_cast<int>(d->columns.size()))
        throw StepError("the grid " + dw.events().ClassName() + " has no column " + std::to_string(column));
    host::Value v = host::Value(text).as(d->columns[column - 1].type);
    // A null from a non-empty text means that the text does not fit the column's type; an empty
    // text may become null without complaint.
    if (v.isNull() && !text.empty()) throw StepError("\"" + text + "\" is not a value of the column " + d->columns[column - 1].name);
    return v;
}

// The order of the tests decides the type: quoted text stays text, then come null, whole numbers,
// decimals and dates, and the rest is text. So 12 becomes a whole number, 12.50 a decimal and "12"
// in quotes a text.
host::Value argumentValue(const std::string& text, bool quoted) {
    if (quoted) return host::Value(text);
    if (lowerAscii(text) == "null") return host::Value();
    long n = 0;
    if (isNumber(text, n)) return host::Value(n);
    if (auto d = host::Decimal::parse(text); d && text.find_first_not_of("-0123456789.") == std::string::npos)
        return host::Value(*d);
    // The shape alone is not enough: a text like yyyy-mm-dd that does not convert to a date falls
    // through and stays text.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        host::Value v = host::Value(text).as(host::VType::Date);
        if (!v.isNull()) return v;
    }
    return host::Value(text);
}

int columnOf(host::DataGrid& dw, const std::string& col) {
    long n = 0;
    // A number is returned without a range check; only names are looked up and refused.
    if (isNumber(col, n)) return static_cast<int>(n);
    int c = dw.columnNumber(col);
    if (c <= 0) throw StepError("the grid " + dw.events().ClassName() + " has no column \"" + col + "\"");
    return c;
}

// The result may lie outside the rows: "last" is 0 in an empty grid and a number is taken as
// written. Callers that need an existing row use checkedRow.
long rowOf(host::DataGrid& dw, const std::string& t) {
    if (lowerAscii(t) == "last") return dw.RowCount();
    if (lowerAscii(t) == "current") return dw.GetRow();
    long n = 0;
    if (!isNumber(t, n)) throw StepError("a row must be a number, \"last\" or \"current\", not \"" + t + "\"");
    return n;
}

long checkedRow(Context& ctx, const Step& s, host::DataGrid& dw, const std::string& grid, const std::string& row) {
    long r = rowOf(dw, row);
    if (r < 1 || r > dw.RowCount()) {
        // The message repeats the row as the step wrote it, so "last" in an empty grid reads: has
        // no row last (0 rows).
        ctx.fail(s, "the grid " + grid + " has no row " + row + " (" + std::to_string(dw.RowCount()) + " rows)");
        return 0;
    }
    return r;
}

// The tree item of a label path "a/b/c", expanding its ancestors as the
// operator does to reach it.
long treeItem(host::TreeView& tv, const std::string& path) {
    // Parent 0 stands for the top level, whose items need no expanding.
    long parent = 0, found = -1;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        // For "a/b/c" the rounds take "a", "b" and "c", the last one when no slash is left. A
        // label that contains a slash therefore cannot be reached.
        std::string label = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // The parent is expanded before its children are read, so items added by the expansion can
        // be found. The item at the end of the path is not expanded itself.
        if (parent != 0) tv.OperatorExpand(parent);
        found = -1;
        for (long h : tv.children(parent)) {
            host::TreeViewItem it;
            tv.GetItem(h, it);
            // Labels must match exactly, and among siblings with the same label the first one
            // wins.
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
        // Climbing from the item to the top puts each ancestor in front: "c", then "b/c", then
        // "a/b/c". A handle of 0 or less gives an empty path.
        p = p.empty() ? it.Label : it.Label + "/" + p;
        h = tv.FindItem(host::TreeNavigation::ParentTreeItem, h);
    }
    return p;
}

// Checks the minimum only; surplus arguments pass.
void need(const Step& s, std::size_t min, const char* usage) {
    if (s.args.size() < min) throw StepError(std::string("usage: ") + usage);
}

// The caller must look at refused as well as the pointer: it is set for an unknown class and for
// any open result other than 1.
host::Window* openInstance(Context& ctx, const std::string& cls, const std::string& parm, bool& refused) {
    refused = false;
    std::unique_ptr<host::Window> w = host::WindowRegistry::create(cls);
    if (!w) {
        refused = true;
        return nullptr;
    }
    host::Window* opened = nullptr;
    int r;
    // A window opens as a sheet only if there is a frame and its type is none of these four. The
    // type is read first, since the window is then moved into the call.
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
    // Besides the control's own flags only the Enabled flag of its direct parent counts. A control
    // both hidden and disabled is reported as hidden.
    if (!c.Enabled || !c.Visible || (c.parent() && !c.parent()->Enabled))
        throw StepError(path + " is " + (!c.Visible ? "hidden" : "disabled"));
}

std::string controlText(host::Control& c) {
    if (auto* cb = dynamic_cast<host::CheckBox*>(&c)) return cb->Checked ? "1" : "0";
    return c.Text();
}

// A column or computed field of a row, by name or column number.
host::Value itemOf(host::DataGrid& dw, long row, const std::string& name) {
    long n = 0;
    // Columns come before computed fields, so a column wins when both have the same name.
    if (isNumber(name, n) || dw.columnNumber(name) > 0) return dw.GetItem(row, columnOf(dw, name));
    if (dw.definition() && dw.definition()->computeIndex(name) >= 0) return dw.GetItem(row, name);
    throw StepError("the grid " + dw.events().ClassName() + " has no column or computed field \"" + name + "\"");
}

// The first row whose cells match the pairs COLUMN VALUE (as `cell`
// compares them); 0 when none.
long findRow(host::DataGrid& dw, const std::vector<std::string>& pairs, std::size_t from) {
    // from is the index of the first pair, which lets callers pass their whole argument list:
    // "find" passes 1 and "set" passes 4. No pairs at all, or a column without a value, is an
    // error.
    if (pairs.size() <= from || (pairs.size() - from) % 2 != 0)
        throw StepError("find needs pairs of COLUMN VALUE");
    for (long r = 1; r <= dw.RowCount(); ++r) {
        bool all = true;
        // The row is given up at the first pair that differs.
        for (std::size_t i = from; all && i < pairs.size(); i += 2)
            all = matches(pairs[i + 1], valueText(itemOf(dw, r, pairs[i])));
        if (all) return r;
    }
    return 0;
}

}  // namespace scenario
