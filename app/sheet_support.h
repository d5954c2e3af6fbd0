// What the front-end knows of the sheet framework's user objects: the
// sheet toolbar uo_sheet_toolbar (drawn as a QToolBar with its numbered
// buttons) and the approved stamp that uo_dw's uf_mark puts on a grid.
#pragma once

#include <string>

namespace host {
class Control;
class DataWindow;
}  // namespace host

namespace app {

bool isSheetToolbar(const host::Control& c);
// The stamp a grid shows now ("已审核", a paid mark), "" when none.
std::string sheetStamp(const host::DataWindow& dw);

}  // namespace app
