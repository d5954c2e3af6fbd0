// The general code chooser pub_w_choose_code, opened by
// gfunc.pub_f_choose_code: the rows of a select text in a list, a text
// filter, one or several choices. The answer goes back through
// CloseWithReturn into Message.StringParm: entries joined by "|", each the
// key column's value, then "^" and the return column's value when that is
// another column; "" when cancelled.
#pragma once

#include <string>
#include <vector>

#include "framework/uo_dw.h"
#include "framework/windows.h"
#include "host/controls.h"

namespace framework {

// The parameter handed to the chooser (Message.PowerObjectParm).
struct pub_s_choose_code {
    std::string title;
    std::string style = "grid";
    std::string select;
    std::string keyColumn;
    std::string returnColumn;
    bool multiple = false;
    std::string filter;  // grid expression over the fetched rows
    std::string labels;  // Modify text for the headers
};

class pub_w_choose_code : public w_response {
public:
    pub_w_choose_code();

    host::SingleLineEdit sle_filter;  // the operator's search text
    uo_dw dw_list;                    // the rows to choose from
    host::CommandButton cb_ok, cb_cancel, cb_all;

    long open() override;
    long close() override;

    // Narrows the list to rows that contain the text in any column.
    void applyFilter(const std::string& text);
    // Takes the chosen rows (the selected ones, or the current row) and
    // closes. Answers 0 when nothing is chosen (the operator is told).
    int choose();
    void cancel();

    const pub_s_choose_code& parm() const { return parm_; }

private:
    pub_s_choose_code parm_;
    bool answered_ = false;
};

}  // namespace framework
