// A cursor for scripts: declare it with its SQL and bound values, open it,
// fetch rows into host variables until SQLCode is 100, close it.
//
//   db::Cursor cur(db::sqlca(), "select item_no, item_name from bi_t_item_info where item_clsno = ?",
//                  {clsNo});
//   cur.open();
//   host::Value no, name;
//   while (cur.fetch({&no, &name}) == 0) { ... }
//   cur.close();
//
// Status goes to the transaction's SQLCode / SQLErrText as for embedded SQL.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/transaction.h"

namespace db {

class Cursor {
public:
    Cursor(host::Transaction& tx, std::string sql, host::Values params = {});

    // Runs the query with the declared values (or with `params` when given).
    // Answers SQLCode: 0 open, -1 error. Opening an open cursor reopens it.
    int open();
    int open(const host::Values& params);
    // Next row into the variables (converted to each variable's type unless
    // it is untyped): 0 a row, 100 no more rows, -1 error (not open, or the
    // column count differs). Variables are unchanged on 100 and -1.
    int fetch(std::vector<host::Value*> into);
    // Answers 0; closing a closed cursor is an error (-1), as on the server.
    int close();
    bool isOpen() const { return rs_ != nullptr; }
    // Result columns of the open cursor (empty when closed).
    const std::vector<host::ColumnInfo>& columns() const;

private:
    int error(const std::string& text);

    host::Transaction& tx_;
    std::string sql_;
    host::Values params_;
    std::unique_ptr<host::ResultSet> rs_;
};

}  // namespace db
