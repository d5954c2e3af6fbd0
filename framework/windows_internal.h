// The private side of the sheet ancestors (windows.h): what the files of
// pub_w_sheetno_input share. Not for use outside framework/.
#pragma once

#include <string>
#include <vector>

#include "framework/sheet_helpers.h"
#include "host/datawindow.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework::windows_internal {

using host::text::lowerAscii;
using host::text::trimSpace;
using host::text::trimSpaceRight;
using host::text::upperAscii;

std::vector<std::string> split(const std::string& s, char sep);

// A box under the application title. A message (OK only) shows once the
// unit of work open on the framework's transaction has ended (at once when
// none is): no lock is held while it waits.
int box(const std::string& text, host::Icon icon = host::Icon::Exclamation,
        host::Buttons buttons = host::Buttons::OK, int def = 1);

// What the operator is told of a write that failed in the database. A row
// changed since the sheet was loaded means another workstation saved it:
// nothing was written, and the sheet must be opened again.
std::string writeFailureText(long code, const std::string& text);

// The label a grid shows for a column: its <col>_t text without the
// trailing colon, or the column name.
std::string columnLabel(const host::DataWindow& dw, const std::string& column);

bool gridHas(const host::DataWindow& dw, const std::string& name);

int argumentCount(const host::DataWindow& dw);

bool isNullOrBlank(const host::Value& v);

}  // namespace framework::windows_internal
