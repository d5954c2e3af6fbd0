// The export of a grid or report to an Excel workbook (.xlsx, written with
// libxlsxwriter): the title in the first row, the headings of the columns
// the grid shows as it shows them, then one row per row of the grid, with
// numbers and dates as typed cells in the column's display format.
#pragma once

#include <QString>
#include <string>

namespace host {
class DataGrid;
class DataWindow;
}

namespace app {

// Writes the workbook; answers true, or false with a text for the operator.
// Without headings neither the title nor the headings' row is written.
bool writeXlsx(const host::DataGrid& dw, const QString& title, const QString& file, std::string& error,
               bool headings = true);

// Lets the grids' own save dialog (SaveAs without a file name) write Excel
// workbooks too.
void offerXlsxToSaveAs();

}  // namespace app
