// The global functions object `gfunc` (class pub_u_func) with the pub_f_*
// services that every window calls, and the external-functions object
// `gefunc`.
//
// Database services work on the application's transaction object (sqlca)
// unless a transaction is passed. Every table name that reaches SQL text
// comes from the fixed lists of framework/tables.h.
#pragma once

#include <string>
#include <string_view>

#include "host/transaction.h"
#include "host/value.h"

namespace host {
class DataGrid;
class DataWindow;
}

namespace framework {

// The application's transaction object the framework works on: db::sqlca()
// unless setSqlca() named another one (tests with several databases).
// hasSqlca() tells whether it is connected.
host::Transaction& sqlca();
bool hasSqlca();
void setSqlca(host::Transaction* tx);

class pub_u_func {
public:
    // The n-th part (from 1) of text split at the separator (one character
    // as the callers pass it: "/", "|", "^"); "" past the last part, for
    // n < 1 and for an empty separator.
    std::string pub_f_xsubs(std::string_view text, std::string_view sep, int n) const;

    // A new sheet number of the type: the code, the date "yymmdd" and a
    // daily sequence of at least four digits, at most 14 characters
    // ("PO2612210001"). Drawn in the caller's unit of work: the counter
    // row stays locked until the caller commits or rolls back, and a
    // rollback gives the number back. "" on failure (the operator is told).
    std::string pub_f_get_sheeno(const std::string& typeCode);

    // Approves the sheet: update <head> set approve_flag = '1' where
    // sheet_no = ? and approve_flag = '0'; exactly one row must change, then
    // it commits. A sales sheet (sm_t_salesheet) gets its open account item
    // in the same unit. false (rolled back, operator told) otherwise.
    bool pub_f_approve(const std::string& sheetNo, const std::string& headTable);

    // "1" approved, "0" not approved or no such sheet, "-1" a database
    // error or a table that is not a sheet table.
    std::string pub_f_if_sheetapproved(const std::string& table, const std::string& sheetNo);

    // The general code chooser (modal): the rows of the select text in a
    // list with a text filter; "Y" allows several choices. The answer is
    // left in Message.StringParm: entries joined by "|", each the key
    // column's value, followed by "^" and the return column's value when
    // that differs from the key; "" when cancelled. filter is an
    // expression of the grid language applied to the fetched rows;
    // labels is a Modify text for the column headers (col_t.text='...',
    // or the short form col='...').
    // Answers 1 chosen, 0 cancelled, -1 bad select text.
    int pub_f_choose_code(const std::string& title, const std::string& style,
                          const std::string& selectText, const std::string& keyColumn,
                          const std::string& returnColumn, const std::string& multiple,
                          const std::string& filter, const std::string& labels);

    // Decimal normalised for comparison and storage: rounded to 4 decimal
    // places (half away from zero). Null stays null; a text is converted by
    // Dec() rules.
    host::Value pub_f_dec2dec(const host::Value& v) const;
    host::Decimal pub_f_dec2dec(const host::Decimal& d) const;

    // Text normalised: trailing blanks removed (fixed-length columns). Null
    // stays null.
    host::Value pub_f_str2str(const host::Value& v) const;
    std::string pub_f_str2str(const std::string& s) const;
    std::string pub_f_str2str(const char* s) const { return pub_f_str2str(std::string(s ? s : "")); }

    // The text of a system variable; "" when it is not set.
    std::string pub_f_get_sysvar(const std::string& name);

    // Progress display through the operator interface.
    void pub_f_process_init(const std::string& text);
    void pub_f_process(const std::string& text, double fraction);
    void pub_f_process_stop();

    // Dictionary search of the item chooser: a replacement search text, or
    // "" when the text has no dictionary entry (the system keeps no
    // dictionary of its own, so the answer is always "").
    std::string pub_f_dict_search(const std::string& text) const;

    // Formula dialog over a grid: the operator picks a column and an
    // expression that is evaluated per row and written into the column.
    // Message.StringParm is non-empty when values were applied. Answers 1
    // applied, 0 cancelled or nothing to do.
    int pub_f_colvalue(host::DataGrid& dw, const std::string& kind, const std::string& what);
};

extern pub_u_func gfunc;

// The external-functions object.
class pub_u_external_func {
public:
    // Makes the directory the process's current directory: 1 or 0.
    int setcurrentdirectorya(std::string& directory);
};

extern pub_u_external_func gefunc;

// --- the same services on a given transaction (no messages) ------------------

// Draws a sheet number in tx's unit of work; "" and `error` on failure.
// `today` is "yymmdd" (empty: the workstation's date).
std::string drawSheetNumber(host::Transaction& tx, const std::string& typeCode, std::string& error,
                            const std::string& today = {});

// The approval update on tx: 1 approved (committed), 0 not approved (no
// unapproved sheet of that number; rolled back), -1 error (rolled back).
int approveSheet(host::Transaction& tx, const std::string& sheetNo, const std::string& headTable,
                 std::string& error);

// Today's date as "yymmdd", from the host clock (the workstation's date).
std::string todayYYMMDD();

}  // namespace framework
