// The runner's own helpers shared by the families of built-in steps
// (steps_*.cpp), and the registration function of each family.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/controls.h"
#include "host/datawindow.h"
#include "host/text.h"
#include "host/ui.h"
#include "tests/scenario/scenario.h"

namespace scenario {

// A step that only prepares what the next action uses (a queued answer, a
// key state): it neither checks the shown boxes nor the queued answers.
void addPrep(const std::string& verb, Command c);

bool isNumber(const std::string& s, long& out);
long number(const Step& s, const std::string& t, const char* what);
std::string two(int v);
std::string dateText(const host::Date& d);
void need(const Step& s, std::size_t min, const char* usage);

// "CHECK ... = EXPECTED": the arguments before '=' and the expected text.
std::pair<std::vector<std::string>, std::string> splitExpect(const Step& s);

// Grids: a grid control of the current window or a data store of the
// session (`datastore`); rows as numbers, "last" or "current"; columns by
// name or number.
host::DataWindow* asGrid(host::Control& c);
host::DataGrid& grid(Context& ctx, const std::string& path);
int columnOf(host::DataGrid& dw, const std::string& col);
long rowOf(host::DataGrid& dw, const std::string& t);
// The row `row` names in the grid named `grid`; 0, with the step failed,
// when the grid has no such row.
long checkedRow(Context& ctx, const Step& s, host::DataGrid& dw, const std::string& grid, const std::string& row);
// A column or computed field of a row, by name or column number.
host::Value itemOf(host::DataGrid& dw, long row, const std::string& name);
// The first row whose cells match the pairs COLUMN VALUE of args[from...]
// (as `cell` compares them); 0 when none.
long findRow(host::DataGrid& dw, const std::vector<std::string>& args, std::size_t from);
// A value of a column's type from a step's text ("NULL": the null value).
host::Value columnValue(host::DataGrid& dw, int column, const std::string& text);
// An argument of an event or a retrieve from a step's text: whole numbers
// as long, decimals, dates yyyy-mm-dd, NULL, quoted text always as text.
host::Value argumentValue(const std::string& text, bool quoted);

std::string controlText(host::Control& c);
void requireUsable(const host::Control& c, const std::string& path);
host::Window* openInstance(Context& ctx, const std::string& cls, const std::string& parm, bool& refused);

std::string describeBox(const host::ShownBox& b);
host::Icon iconOf(const std::string& t, bool& ok);
host::Buttons buttonsOf(const std::string& t, bool& ok);

long treeItem(host::TreeView& tv, const std::string& path);
std::string treePath(host::TreeView& tv, long h);

// The families of built-in steps, as tests/scenarios/README.md lists them.
void registerDataSteps();       // sql, query, set, ini
void registerWindowSteps();     // open, refused, window, close, event, title, ...
void registerOperatorSteps();   // type, enter, escape, tab, click, select, ...
void registerBoxSteps();        // answer, box, nobox, dialog, file, files, printed, progress
void registerCheckSteps();      // cell, shown, rows, status, current, enabled, ...
void registerGridSteps();       // modify, setitem, find, celltext, datastore, band
void registerBlockSteps();      // table rows inside a case

}  // namespace scenario
