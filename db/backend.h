// Internal: what the transaction object needs from a backend.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/transaction.h"
#include "host/transaction.h"

namespace db::detail {

struct Error {
    long dbcode = -1;
    std::string state;  // SQLSTATE (PostgreSQL's, or the nearest one on SQLite)
    std::string text;
};

struct Result {
    std::vector<host::ColumnInfo> columns;
    std::vector<std::vector<host::Value>> rows;
    long affected = 0;   // rows an insert/update/delete touched
    bool dml = false;    // insert, update or delete
};

// Rows of a query as the caller reads them.
class Rows {
public:
    virtual ~Rows() = default;
    virtual const std::vector<host::ColumnInfo>& columns() const = 0;
    // 1 a row, 0 the end, -1 an error (in err). A value that could not be
    // read came back null and is reported here, ending the rows.
    virtual int next(Error& err) = 0;
    // Column i (valid: 0 <= i < columns().size()) of the current row.
    virtual host::Value get(int i) const = 0;
    // The same for a caller that does not read this column of this row
    // again: the value may be moved out.
    virtual host::Value take(int i) = 0;
    // take(0) .. take(n - 1) into out[0] .. out[n - 1] (n at most the
    // number of columns): a grid's retrieve reads its rows so.
    virtual void takeRow(host::Value* out, int n) {
        for (int i = 0; i < n; ++i) out[i] = take(i);
    }
    // Rows known when the query was opened (all of them when read whole).
    virtual long known() const = 0;
};

// A result read whole.
class LoadedRows : public Rows {
public:
    explicit LoadedRows(Result r) : r_(std::move(r)) {}
    const std::vector<host::ColumnInfo>& columns() const override { return r_.columns; }
    int next(Error&) override {
        if (pos_ + 1 >= r_.rows.size()) {
            pos_ = r_.rows.size();
            return 0;
        }
        ++pos_;
        return 1;
    }
    host::Value get(int i) const override {
        const auto& row = r_.rows[pos_];
        return static_cast<std::size_t>(i) < row.size() ? row[static_cast<std::size_t>(i)] : host::Value();
    }
    host::Value take(int i) override {
        auto& row = r_.rows[pos_];
        return static_cast<std::size_t>(i) < row.size() ? std::move(row[static_cast<std::size_t>(i)]) : host::Value();
    }
    void takeRow(host::Value* out, int n) override {
        auto& row = r_.rows[pos_];
        for (int i = 0; i < n; ++i) out[i] = std::move(row[static_cast<std::size_t>(i)]);
    }
    long known() const override { return static_cast<long>(r_.rows.size()); }

private:
    Result r_;
    std::size_t pos_ = static_cast<std::size_t>(-1);
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string name() const = 0;
    // Runs one statement; on a failure the statement's effects are undone
    // and the unit of work stays open.
    virtual bool run(const std::string& sql, const host::Values& params, Result& out, Error& err) = 0;
    // A query whose rows are read as next() asks for them; nullptr and
    // `err` when it fails. By default the statement is run and read whole.
    virtual std::unique_ptr<Rows> query(const std::string& sql, const host::Values& params, Error& err) {
        Result r;
        if (!run(sql, params, r, err)) return nullptr;
        return std::make_unique<LoadedRows>(std::move(r));
    }
    virtual bool describe(const std::string& sql, const host::Values& params, std::vector<host::ColumnInfo>& out,
                          Error& err) = 0;
    virtual bool commit(Error& err) = 0;
    virtual bool rollback(Error& err) = 0;
    virtual std::string translate(const std::string& sql) const = 0;
};

std::unique_ptr<Backend> openSqlite(const Settings& s, std::string& error);
std::unique_ptr<Backend> openPostgres(const Settings& s, std::string& error);

// Column description from a declared type ("char(8)", "decimal(18,4)", ...).
host::ColumnInfo columnFromDeclared(const std::string& name, const std::string& declared);
// SQL Server's error number for a SQLSTATE, so that both backends report
// the same SQLDBCode for the same fault (2627 duplicate key, 515 null into
// a not-null column, 547 foreign key or check, 1205 deadlock, ...).
long dbCodeForState(const std::string& state);
// The text of the fault of a statement given another number of values than
// it has placeholders.
inline std::string paramCountText(std::size_t want, std::size_t got) {
    return "the statement has " + std::to_string(want) + " parameter(s) but " + std::to_string(got) +
           " value(s) were given";
}
// What is worked out from a statement's text (its plan, its rewritten
// form), kept by that text; all of it is given up once more than `limit`
// texts are kept.
template <class T>
class TextCache {
public:
    explicit TextCache(std::size_t limit) : limit_(limit) {}
    // The value kept for `sql`, made by `make()` the first time.
    template <class Make>
    const T& get(const std::string& sql, Make make) {
        auto it = map_.find(sql);
        if (it != map_.end()) return it->second;
        if (map_.size() > limit_) map_.clear();
        return map_.emplace(sql, make()).first->second;
    }

private:
    std::size_t limit_;
    std::unordered_map<std::string, T> map_;
};

}  // namespace db::detail
