// Multi-row INSERT with bound values: rows are gathered and sent in
// batches of one statement each, which is much faster than a statement per
// row on both backends.
#pragma once

#include <string>
#include <vector>

#include "host/transaction.h"

namespace data {

class BulkInsert {
public:
    // `columns`: "item_no, branch_no, stock_qty".
    BulkInsert(host::Transaction& tx, std::string table, const std::vector<std::string>& columns);

    // Adds a row (one value per column). Answers false after a failed
    // batch, with error() set; the caller rolls back.
    bool add(host::Values row);
    // Sends the rows still gathered.
    bool flush();

    long long rows() const { return rows_; }
    const std::string& error() const { return error_; }

private:
    host::Transaction& tx_;
    std::string table_;
    std::string head_;
    std::size_t ncols_;
    std::size_t batchRows_;
    host::Values pending_;
    long long rows_ = 0;
    std::string error_;
    std::string fullSql_;  // statement text for a full batch, built once
};

}  // namespace data
