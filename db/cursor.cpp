/*
 * Steps through a query's rows and reports each outcome in the status fields of the transaction it
 * was given, as embedded SQL does. Opening obtains a result set, fetching advances it and closing
 * drops it; holding one is the only mark of an open cursor. The transaction is kept by reference
 * and must outlive the cursor.
 */
#include "db/cursor.h"

namespace db {

Cursor::Cursor(host::Transaction& tx, std::string sql, host::Values params)
    : tx_(tx), sql_(std::move(sql)), params_(std::move(params)) {}

int Cursor::error(const std::string& text) {
    tx_.SQLCode = -1;
    tx_.SQLDBCode = -1;
    tx_.SQLErrText = text;
    tx_.SQLNRows = 0;
    return -1;
}

int Cursor::open() { return open(params_); }

int Cursor::open(const host::Values& params) {
    // The old result set is replaced even when the query fails, so a failed reopening leaves the
    // cursor closed.
    rs_ = tx_.query(sql_, params);
    if (!rs_) {
        // An error the transaction has already recorded keeps its own text; the general one only
        // fills a gap.
        if (tx_.SQLCode != -1) return error("the cursor cannot be opened");
        return -1;
    }
    tx_.SQLCode = 0;
    return 0;
}

int Cursor::fetch(std::vector<host::Value*> into) {
    if (!rs_) return error("the cursor is not open");
    if (rs_->columns().size() != into.size())
        return error("the cursor gives " + std::to_string(rs_->columns().size()) + " column(s) for " +
                     std::to_string(into.size()) + " host variable(s)");
    int r = rs_->next();
    if (r < 0) {
        if (tx_.SQLCode != -1) error("the cursor's fetch failed");
        return -1;
    }
    if (r == 0) {
        tx_.SQLCode = 100;
        tx_.SQLDBCode = 0;
        tx_.SQLErrText.clear();
        tx_.SQLNRows = 0;
        return 100;
    }
    // Values are converted into a holding list first, so a failure at the third column leaves the
    // first two variables unchanged. A null pointer skips its column.
    host::Values vals;
    try {
        for (std::size_t i = 0; i < into.size(); ++i) {
            host::Value v = rs_->get(static_cast<int>(i));
            bool typed = into[i] && into[i]->type() != host::VType::Any;
            vals.push_back(typed ? v.as(into[i]->type()) : std::move(v));
        }
    } catch (const std::exception& e) {
        return error(std::string("cannot store the fetched value: ") + e.what());
    }
    for (std::size_t i = 0; i < into.size(); ++i)
        if (into[i]) *into[i] = std::move(vals[i]);
    tx_.SQLCode = 0;
    tx_.SQLDBCode = 0;
    tx_.SQLErrText.clear();
    tx_.SQLNRows = 1;
    return 0;
}

int Cursor::close() {
    if (!rs_) return error("the cursor is not open");
    rs_.reset();
    tx_.SQLCode = 0;
    return 0;
}

const std::vector<host::ColumnInfo>& Cursor::columns() const {
    static const std::vector<host::ColumnInfo> none;
    return rs_ ? rs_->columns() : none;
}

}  // namespace db
