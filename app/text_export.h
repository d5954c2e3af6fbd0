// The export of a grid as CSV or tab-separated text, as the operator sees
// it: the shown columns in their order under their visible headings, coded
// columns by their shown texts; GBK on disk.
#pragma once

#include <QString>
#include <string>

#include "host/datawindow.h"

namespace app {

// Writes the grid's rows to `file`, separated by `separator` (',' CSV with
// quotes where a value needs them, '\t' text), the heading row first when
// `headings`. False with `error` set when the file cannot be written.
bool writeDelimited(const host::DataGrid& dw, const QString& file, char separator, bool headings,
                    std::string& error);

// The name an export proposes: the window's title (characters a file name
// cannot hold replaced), else the grid's name, with the extension.
QString exportFileName(const QString& title, const host::DataGrid& dw, const QString& extension);

}  // namespace app
