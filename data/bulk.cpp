/*
 * Builds multi-row INSERT statements with one placeholder per value and sends gathered rows batch
 * by batch. add() sends a batch as soon as it is full, so the caller must end with flush() to send
 * the remainder. The first error is kept and makes later add() and flush() calls fail, so checking
 * the last flush() is enough.
 */
#include "data/bulk.h"

#include <algorithm>

namespace data {

namespace {

std::string valuesList(std::size_t ncols, std::size_t nrows) {
    std::string one = "(";
    for (std::size_t c = 0; c < ncols; ++c) one += c ? ", ?" : "?";
    one += ")";
    std::string s;
    s.reserve(nrows * (one.size() + 2));
    for (std::size_t r = 0; r < nrows; ++r) {
        if (r) s += ", ";
        s += one;
    }
    return s;
}

}  // namespace

BulkInsert::BulkInsert(host::Transaction& tx, std::string table, const std::vector<std::string>& columns)
    : tx_(tx), table_(std::move(table)), ncols_(columns.size()) {
    head_ = "INSERT INTO " + table_ + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) head_ += (i ? ", " : "") + columns[i];
    head_ += ") VALUES ";
    // Stay well below the parameter limits of both backends.
    batchRows_ = ncols_ ? std::max<std::size_t>(1, std::min<std::size_t>(200, 4000 / ncols_)) : 1;
    // A table of 21 columns gets 4000 / 21 = 190 rows a batch, one of 4 columns stops at the cap
    // of 200.
    fullSql_ = head_ + valuesList(ncols_, batchRows_);
    pending_.reserve(batchRows_ * ncols_);
}

bool BulkInsert::add(host::Values row) {
    if (!error_.empty()) return false;
    if (row.size() != ncols_) {
        error_ = table_ + ": a row of " + std::to_string(row.size()) + " values for " +
                 std::to_string(ncols_) + " columns";
        return false;
    }
    for (host::Value& v : row) pending_.push_back(std::move(v));
    if (pending_.size() >= batchRows_ * ncols_) return flush();
    return true;
}

bool BulkInsert::flush() {
    if (!error_.empty()) return false;
    if (pending_.empty()) return true;
    const std::size_t nrows = pending_.size() / ncols_;
    // Only a short batch, usually the last, needs its own statement text.
    const std::string sql = nrows == batchRows_ ? fullSql_ : head_ + valuesList(ncols_, nrows);
    if (tx_.execute(sql, pending_) < 0) {
        error_ = table_ + ": " + tx_.SQLErrText;
        return false;
    }
    rows_ += static_cast<long long>(nrows);
    pending_.clear();
    return true;
}

}  // namespace data
