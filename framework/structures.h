// Structures of the sheet framework that windows hand to one another
// (through Message.PowerObjectParm) or keep as globals. Fields are read by
// name, never by position.
#pragma once

#include <string>

#include "host/object.h"

namespace host {
class DataGrid;
class DataWindow;
class Window;
}  // namespace host

namespace framework {

// The operator who signed in.
struct pub_s_operinfo : host::PowerObject {
    std::string operid;  // operator code (also called oper_id)
    std::string name;    // operator name
    std::string branch;  // the operator's branch
};

// Parameter of the item choosers: the caller's line grid and texts.
struct pub_s_dwobject : host::PowerObject {
    std::string border;      // supplier code (master-data chooser)
    std::string x;           // the caller's sheet type code ("sheettype")
    std::string objectname;  // customer "^" branch ["^" discount], or the branch alone
    host::DataGrid* dw_control = nullptr;  // the caller's line grid
};

// Parameter of the print preview.
struct pub_s_report : host::PowerObject {
    std::string rep_type;   // "浏览" ...
    std::string rep_name;   // window title
    host::DataWindow* dw_2 = nullptr;
    host::Window* pwin = nullptr;
    std::string filter_str;
    std::string is_master_modi_str;
    std::string is_detail_modi_str;
};

// Parameter of the column-layout editor.
struct pub_s_sheet_setup : host::PowerObject {
    std::string sheetname;
    std::string tempname;
    host::DataWindow* dw_1 = nullptr;
    host::DataWindow* dw_2 = nullptr;
    std::string is_type;
};

}  // namespace framework
