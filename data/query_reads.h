// Reads of the business queries: the branch and business-code lists with
// their look-ups, and the stored column layouts of the query grids. Every
// value is bound. A list read answers the SQLCode that ended it (100 all
// rows read, -1 an error; the rows read before an error are kept). Nothing
// here commits or rolls back.
#pragma once

#include <string>
#include <vector>

#include "db/cursor.h"
#include "host/transaction.h"
#include "host/value.h"

namespace data {

struct CodeName {
    host::Value code = host::Value::null(host::VType::String);
    host::Value name = host::Value::null(host::VType::String);
    std::vector<host::Value*> fields() { return {&code, &name}; }
};

namespace detail {

// Fetches every row of an open-able cursor into rows (Row::fields() names
// the variables); the rows before an error stay.
template <class Row>
int readRows(host::Transaction& tx, const std::string& sql, const host::Values& params, std::vector<Row>& rows) {
    db::Cursor cur(tx, sql, params);
    if (cur.open() != 0) return -1;
    int rc = 0;
    for (;;) {
        Row r;
        rc = cur.fetch(r.fields());
        if (rc != 0) break;
        rows.push_back(std::move(r));
    }
    const long code = tx.SQLCode;
    cur.close();
    tx.SQLCode = code;
    return rc;
}

inline int readCodeNames(host::Transaction& tx, const std::string& sql, std::vector<CodeName>& rows) {
    return readRows(tx, sql, {}, rows);
}

}  // namespace detail

// Every branch, in ascending branch_no.
inline int readBranchList(host::Transaction& tx, std::vector<CodeName>& rows) {
    return detail::readCodeNames(
        tx,
        "SELECT bi_t_branch_info.branch_no , bi_t_branch_info.branch_name FROM bi_t_branch_info "
        "ORDER BY bi_t_branch_info.branch_no ASC",
        rows);
}

// The greatest code and the greatest name of the branches whose code is
// like the pattern (both null when none matches).
inline int readBranchMaxima(host::Transaction& tx, const std::string& pattern, host::Value& no, host::Value& name) {
    return tx.selectInto("SELECT max ( branch_no ) , max ( branch_name ) FROM bi_t_branch_info WHERE branch_no like ?",
                         {host::Value(pattern)}, {&no, &name});
}

// The business codes a business-flow query offers (all but the internal
// movements B, M, O, R and W), in ascending trans_flag.
inline int readBusinessCodeList(host::Transaction& tx, std::vector<CodeName>& rows) {
    return detail::readCodeNames(
        tx,
        "SELECT sys_t_trans_code.trans_no , sys_t_trans_code.trans_name FROM sys_t_trans_code "
        "WHERE trans_no not in ( 'B' , 'M' , 'O' , 'R' , 'W' ) ORDER BY sys_t_trans_code.trans_flag ASC ",
        rows);
}

// The greatest code and name of those business codes like the pattern.
inline int readBusinessCodeMaxima(host::Transaction& tx, const std::string& pattern, host::Value& no,
                                  host::Value& name) {
    return tx.selectInto(
        "SELECT max ( trans_no ) , max ( trans_name ) FROM sys_t_trans_code "
        "WHERE trans_no not in ( 'B' , 'M' , 'O' , 'R' , 'W' ) AND trans_no like ?",
        {host::Value(pattern)}, {&no, &name});
}

// The registered query-grid layouts (type_flag '2') of a layout and
// template name.
inline int countQueryLayouts(host::Transaction& tx, const std::string& mainName, const std::string& templateName,
                             host::Value& n) {
    return tx.selectInto(
        "SELECT count ( * ) FROM sys_t_sheet_master_info WHERE main_name = ? AND template_name = ? AND type_flag = '2'",
        {host::Value(mainName), host::Value(templateName)}, {&n});
}

// One grid object of a stored layout, as read (order_no a number, the
// rest text).
struct LayoutRow {
    host::Value column_code = host::Value::null(host::VType::String);
    host::Value head_name = host::Value::null(host::VType::String);
    host::Value head_code = host::Value::null(host::VType::String);
    host::Value print_flag = host::Value::null(host::VType::String);
    host::Value display_flag = host::Value::null(host::VType::String);
    host::Value masterdetail_flag = host::Value::null(host::VType::String);
    host::Value order_no = host::Value::null(host::VType::Long);
    host::Value x = host::Value::null(host::VType::String);
    host::Value y = host::Value::null(host::VType::String);
    host::Value width = host::Value::null(host::VType::String);
    host::Value height = host::Value::null(host::VType::String);
    host::Value font = host::Value::null(host::VType::String);
    host::Value fontsize = host::Value::null(host::VType::String);
    host::Value other_property = host::Value::null(host::VType::String);

    std::vector<host::Value*> fields() {
        return {&column_code, &head_name, &head_code, &print_flag, &display_flag, &masterdetail_flag, &order_no,
                &x,           &y,         &width,     &height,     &font,         &fontsize,          &other_property};
    }
};

// The distinct rows of a stored layout, in the order the server gives them.
inline int readLayoutRows(host::Transaction& tx, const std::string& mainName, const std::string& templateName,
                          std::vector<LayoutRow>& rows) {
    return detail::readRows(tx,
                            "SELECT DISTINCT column_code, head_name, head_code, print_flag, display_flag, "
                            "masterdetail_flag, order_no, x, y, width, height, font, fontsize, other_property FROM "
                            "sys_t_sheet_detail_info WHERE main_name = ? AND template_name = ?",
                            {host::Value(mainName), host::Value(templateName)}, rows);
}

// Replaces the stored layout of a layout and template name: its grid rows
// and its registration as a query-grid layout. The caller's unit of work
// holds the statements; answers 0, or -1 (the transaction tells why).
inline int writeQueryLayout(host::Transaction& tx, const std::string& mainName, const std::string& templateName,
                            const std::vector<LayoutRow>& rows) {
    const host::Value main(mainName), tmpl(templateName);
    if (tx.execute("DELETE FROM sys_t_sheet_detail_info WHERE main_name = ? AND template_name = ?", {main, tmpl}) < 0)
        return -1;
    for (const LayoutRow& r : rows)
        if (tx.execute("INSERT INTO sys_t_sheet_detail_info (main_name, template_name, column_code, head_name, "
                       "head_code, print_flag, display_flag, masterdetail_flag, order_no, x, y, width, height, font, "
                       "fontsize, other_property) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {main, tmpl, r.column_code, r.head_name, r.head_code, r.print_flag, r.display_flag,
                        r.masterdetail_flag, r.order_no, r.x, r.y, r.width, r.height, r.font, r.fontsize,
                        r.other_property}) < 0)
            return -1;
    if (tx.execute("DELETE FROM sys_t_sheet_master_info WHERE main_name = ? AND template_name = ?", {main, tmpl}) < 0)
        return -1;
    if (tx.execute("INSERT INTO sys_t_sheet_master_info (main_name, template_name, type_flag) VALUES (?, ?, '2')",
                   {main, tmpl}) < 0)
        return -1;
    return 0;
}

}  // namespace data
