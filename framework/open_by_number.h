// Opening a document from its sheet number: the first two characters of the
// trimmed number are its sheet type code, sys_t_sheet_no names the window
// class that shows such documents and the parameter text it expects, and
// the class is opened as a sheet of the main frame with the open parameter
// "<number as given>/<first field of the parameter text>" (the bare number
// when the table has no parameter text). Only classes registered with the
// host open.
#pragma once

#include <string>

namespace framework {

// The open parameter for a sheet number and the table's parameter text.
std::string sheetOpenParameter(const std::string& sheetNo, const std::string& parm);

// Opens the document. A failed look-up (no row, two rows of the code, a
// database error) and a window class the host does not know show
// "数据错误" when tellLookupFailure is set, and nothing else otherwise; a
// code without a document window shows that there is nothing to open.
// Answers 1 opened, 0 nothing opened.
int wf_open_sheet(const std::string& sheetNo, bool tellLookupFailure);

}  // namespace framework
