// The formula dialog pub_w_colvalue, opened by gfunc.pub_f_colvalue: the
// operator picks a column of a grid and types an expression of the grid
// language (for example "base_price * 1.1"); every row of the grid gets the
// expression's value in that column. Answers "1" in Message.StringParm
// when values were written, "" otherwise.
#pragma once

#include <string>

#include "framework/windows.h"
#include "host/controls.h"
#include "host/datawindow.h"

namespace framework {

struct pub_s_colvalue {
    host::DataGrid* dw = nullptr;
    std::string kind;  // "sheet"
    std::string what;  // "formula"
};

class pub_w_colvalue : public w_response {
public:
    pub_w_colvalue();

    host::DropDownListBox ddlb_column;  // the column to set (its label [name])
    host::SingleLineEdit sle_formula;   // the expression
    host::CommandButton cb_ok, cb_cancel;

    long open() override;
    long close() override;

    // Writes the expression's value into the chosen column of every row.
    // Answers the rows written, -1 for a bad column or expression (the
    // operator is told).
    long apply();

private:
    host::DataGrid* dw_ = nullptr;
    bool answered_ = false;
};

// Evaluates an expression of the grid language against one row of a grid.
// Answers false with `error` when it does not compile.
bool evaluateOnGrid(const host::DataGrid& dw, const std::string& expression, long row, host::Value& out,
                    std::string& error);

}  // namespace framework
