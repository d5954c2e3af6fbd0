// SQLite backend: one file, the embedded default.
#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>

#include "db/backend.h"
#include "db/datetime_sql.h"
#include "db/sql_rewrite.h"
#include "db/sqlite_functions.h"
#include "host/text.h"

namespace db::detail {

namespace {

Error sqliteError(sqlite3* db, int rc) {
    Error e;
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    e.text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    switch (ext) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY: e.state = "23505"; break;
        case SQLITE_CONSTRAINT_NOTNULL: e.state = "23502"; break;
        case SQLITE_CONSTRAINT_FOREIGNKEY: e.state = "23503"; break;
        case SQLITE_CONSTRAINT_CHECK: e.state = "23514"; break;
        default:
            if ((ext & 0xff) == SQLITE_BUSY || (ext & 0xff) == SQLITE_LOCKED) e.state = "55P03";
            else if (e.text.rfind("no such table", 0) == 0) e.state = "42P01";
            else if (e.text.rfind("no such column", 0) == 0) e.state = "42703";
            else if (e.text.rfind("no such function", 0) == 0 || e.text.find("wrong number of arguments") != std::string::npos)
                e.state = "42883";
            else if (e.text.find("syntax error") != std::string::npos || e.text.find("incomplete input") != std::string::npos)
                e.state = "42601";
            else e.state = "HY000";
    }
    e.dbcode = dbCodeForState(e.state);
    if (e.dbcode == 50000) e.dbcode = ext;
    return e;
}

// "yyyy-mm-dd hh:mm:ss" with an optional ".f" to ".ffffff": the stored
// date-time form.
bool looksLikeDateTime(std::string_view s) {
    if (s.size() != 19 && (s.size() < 21 || s.size() > 26)) return false;
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    for (std::size_t i = 0; i < 19; ++i) {
        bool digit = s[i] >= '0' && s[i] <= '9';
        if (pattern[i] == 'd' ? !digit : s[i] != pattern[i]) return false;
    }
    if (s.size() == 19) return true;
    if (s[19] != '.') return false;
    for (std::size_t i = 20; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// A value's text, valid until the next call on its statement.
std::string_view textOf(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    int n = sqlite3_value_bytes(v);
    return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)) : std::string_view();
}

std::string_view columnText(sqlite3_stmt* st, int i) { return textOf(sqlite3_column_value(st, i)); }

host::Value longValue(long long v, host::VType t) {
    if (t == host::VType::LongLong) return host::Value(v);
    if (t == host::VType::Long) return host::Value(static_cast<long>(v));
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return host::Value(static_cast<long>(v));
    return host::Value(v);
}

// How a column's values are read, settled once per statement.
enum class Kind { Untyped, Text, Decimal, Long, LongLong, Double, DateTime, Date, Time };

struct Column {
    host::ColumnInfo info;
    bool declared = false;  // the type comes from a declaration
    bool scaled = false;    // decimal with a declared scale
    Kind kind = Kind::Untyped;
};

host::Value decimalValue(sqlite3_value* v, int storage, const Column& c) {
    switch (storage) {
        case SQLITE_INTEGER: return host::Value(host::Decimal(static_cast<long long>(sqlite3_value_int64(v))));
        case SQLITE_FLOAT: {
            host::Decimal d = host::Decimal::fromDouble(sqlite3_value_double(v));
            return host::Value(c.scaled && d.scale() > c.info.scale ? d.round(c.info.scale) : d);
        }
        default: {
            auto d = host::Decimal::parse(textOf(v));
            return d ? host::Value(*d) : host::Value::null(host::VType::Decimal);
        }
    }
}

Kind kindOf(host::VType t) {
    using host::VType;
    switch (t) {
        case VType::Decimal: return Kind::Decimal;
        case VType::Long: return Kind::Long;
        case VType::LongLong: return Kind::LongLong;
        case VType::Double: return Kind::Double;
        case VType::DateTime: return Kind::DateTime;
        case VType::Date: return Kind::Date;
        case VType::Time: return Kind::Time;
        default: return Kind::Text;
    }
}

Column columnOf(sqlite3_stmt* st, int i, bool haveRow) {
    Column c;
    const char* name = sqlite3_column_name(st, i);
    const char* decl = sqlite3_column_decltype(st, i);
    if (decl && *decl) {
        c.info = columnFromDeclared(name ? name : "", decl);
        c.declared = true;
        c.kind = kindOf(c.info.type);
        std::string d = host::text::lowerAscii(decl);
        c.scaled = c.info.type == host::VType::Decimal && (d.find(',') != std::string::npos || d == "money");
        return c;
    }
    c.info.name = host::text::lowerAscii(name ? name : "");
    c.info.type = host::VType::String;
    c.info.dbType = "text";
    if (haveRow) {
        switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: {
                long long v = sqlite3_column_int64(st, i);
                bool small = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
                c.info.type = small ? host::VType::Long : host::VType::LongLong;
                c.info.dbType = small ? "long" : "longlong";
                break;
            }
            case SQLITE_FLOAT:
                c.info.type = host::VType::Decimal;
                c.info.dbType = "decimal";
                break;
            case SQLITE_TEXT:
                if (sqlite3_value_subtype(sqlite3_column_value(st, i)) != kPlainTextSubtype &&
                    looksLikeDateTime(columnText(st, i))) {
                    c.info.type = host::VType::DateTime;
                    c.info.dbType = "datetime";
                }
                break;
        }
    }
    return c;
}

std::vector<Column> columnsOf(sqlite3_stmt* st, bool haveRow) {
    int n = sqlite3_column_count(st);
    std::vector<Column> cols;
    cols.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) cols.push_back(columnOf(st, i, haveRow));
    return cols;
}

// The value of column i of the statement's current row. The column's
// sqlite3_value is read directly: one call into SQLite per value.
host::Value valueOf(sqlite3_stmt* st, int i, const Column& c) {
    using host::VType;
    sqlite3_value* v = sqlite3_column_value(st, i);
    int storage = sqlite3_value_type(v);
    if (storage == SQLITE_NULL) return host::Value::null(c.declared ? c.info.type : VType::Any);
    switch (c.kind) {
        case Kind::Text:
            if (storage == SQLITE_BLOB) return host::Value(textOf(v));
            return host::Value(host::text::paddingTrimmed(textOf(v)));
        case Kind::Decimal: return decimalValue(v, storage, c);
        case Kind::Long:
        case Kind::LongLong:
            if (storage == SQLITE_FLOAT) return longValue(static_cast<long long>(sqlite3_value_double(v)), c.info.type);
            return longValue(sqlite3_value_int64(v), c.info.type);
        case Kind::Double: return host::Value(sqlite3_value_double(v));
        case Kind::DateTime:
        case Kind::Date:
        case Kind::Time: {
            std::string_view s = textOf(v);
            auto d = dt::parse(s);
            if (!d && c.kind == Kind::Time) d = dt::parse("2000-01-01 " + std::string(s));
            if (!d) return host::Value::null(c.info.type);
            if (c.kind == Kind::Date) return host::Value(d->date);
            if (c.kind == Kind::Time) return host::Value(d->time);
            return host::Value(*d);
        }
        case Kind::Untyped: break;
    }
    switch (storage) {
        case SQLITE_INTEGER: return longValue(sqlite3_value_int64(v), VType::Any);
        case SQLITE_FLOAT: return decimalValue(v, storage, c);
        case SQLITE_TEXT: {
            std::string_view s = textOf(v);
            if (c.info.type == VType::DateTime && sqlite3_value_subtype(v) != kPlainTextSubtype &&
                looksLikeDateTime(s))
                if (auto d = dt::parse(s)) return host::Value(*d);
            return host::Value(host::text::paddingTrimmed(s));
        }
        default: return host::Value(textOf(v));
    }
}

int bind(sqlite3_stmt* st, int i, const host::Value& v) {
    using host::VType;
    if (v.isNull()) return sqlite3_bind_null(st, i);
    auto text = [&](const std::string& s) {
        return sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    };
    switch (v.type()) {
        case VType::String: return text(v.str());
        case VType::Integer:
        case VType::Long:
        case VType::LongLong: return sqlite3_bind_int64(st, i, v.lng());
        case VType::Boolean: return sqlite3_bind_int(st, i, v.boolean() ? 1 : 0);
        case VType::Decimal:
        case VType::Double: return sqlite3_bind_double(st, i, v.dbl());
        case VType::Date: return text(dt::text(v.date()));
        case VType::Time: return text(dt::text(v.time()));
        case VType::DateTime: return text(dt::text(v.datetime()));
        default: return text(v.str());
    }
}

class SqliteBackend;

Error layerError(const std::exception& e) {
    Error err;
    err.state = "XX000";
    err.dbcode = -1;
    err.text = std::string("database layer: ") + e.what();
    return err;
}

// The rows of a read, stepped as they are asked for, each value converted
// when the caller reads it. While it is open the statement belongs to it;
// settle() reads what is left into memory and gives the statement back,
// before anything else runs on the connection.
class SqliteRows : public Rows {
public:
    SqliteRows(SqliteBackend* be, std::string key, sqlite3_stmt* st, std::vector<Column> cols, bool onRow);
    ~SqliteRows() override { finish(); }
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    const std::vector<host::ColumnInfo>& columns() const override { return infos_; }
    int next(Error& err) override;
    host::Value get(int i) const override {
        return live_ ? convert(i) : row_[static_cast<std::size_t>(i)];
    }
    host::Value take(int i) override {
        return live_ ? convert(i) : std::move(row_[static_cast<std::size_t>(i)]);
    }
    void takeRow(host::Value* out, int n) override {
        if (live_) {
            for (int i = 0; i < n; ++i) convertInto(i, out[i]);
        } else {
            for (int i = 0; i < n; ++i) out[i] = std::move(row_[static_cast<std::size_t>(i)]);
        }
    }
    long known() const override { return known_; }

    void settle();

private:
    // A value of the statement's current row; one that cannot be read is
    // null and its error ends the rows at the next next().
    host::Value convert(int i) const {
        try {
            return valueOf(st_, i, cols_[static_cast<std::size_t>(i)]);
        } catch (const std::exception& e) {
            if (!broken_) {
                broken_ = true;
                error_ = layerError(e);
            }
            return host::Value::null(cols_[static_cast<std::size_t>(i)].info.type);
        }
    }
    // The same into a value of a row being replaced: a text keeps the
    // storage of the text that value held.
    void convertInto(int i, host::Value& out) const {
        const Column& c = cols_[static_cast<std::size_t>(i)];
        if (c.kind == Kind::Text) {
            sqlite3_value* v = sqlite3_column_value(st_, i);
            const int storage = sqlite3_value_type(v);
            if (storage != SQLITE_NULL && storage != SQLITE_BLOB) {
                out.setText(host::text::paddingTrimmed(textOf(v)));
                return;
            }
        }
        out = convert(i);
    }
    std::vector<host::Value> convertRow() const {
        std::vector<host::Value> row(cols_.size());
        for (std::size_t i = 0; i < cols_.size(); ++i) row[i] = convert(static_cast<int>(i));
        return row;
    }
    void finish();

    SqliteBackend* be_;
    sqlite3* db_;
    std::string key_;
    sqlite3_stmt* st_;  // null once done or settled
    std::vector<Column> cols_;
    std::vector<host::ColumnInfo> infos_;
    bool pending_;        // the statement is on the first row, not yet handed out
    bool live_ = false;   // the current row is the statement's
    long known_;
    std::vector<host::Value> row_;  // the current row when not live
    // After settle(): the rows still to come, then the error that ended them.
    std::vector<std::vector<host::Value>> rest_;
    std::size_t restPos_ = 0;
    mutable bool broken_ = false;  // a value of the current row could not be read
    bool failsLast_ = false;       // the buffered rows end with error_
    mutable Error error_;
};

class SqliteBackend : public Backend {
public:
    explicit SqliteBackend(sqlite3* db) : db_(db) {}
    bool lost_ = false;  // the unit's transaction was rolled back by a failed statement
    ~SqliteBackend() override {
        settle();
        for (auto& [k, st] : cache_) sqlite3_finalize(st);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }

    std::string name() const override { return "sqlite"; }

    std::string translate(const std::string& sql) const override {
        return sql::rewrite(sql, sql::Flavour::SQLite).text;
    }

    bool run(const std::string& sql, const host::Values& params, Result& out, Error& err) override {
        const sql::Rewritten* rwp = nullptr;
        sqlite3_stmt* st = prepare(sql, params.size(), rwp, err);
        if (!st) return false;
        const sql::Rewritten& rw = *rwp;
        Statement guard{this, rw.text, st};
        // Whether earlier statements of the unit are pending.
        const bool unitOpen = !sqlite3_get_autocommit(db_);
        if (!sqlite3_stmt_readonly(st) && sqlite3_get_autocommit(db_)) {
            // The unit of work starts with its first write; reads before it
            // see the latest committed data, as on a server.
            int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                err = sqliteError(db_, rc);
                return false;
            }
        }
        if (!bindAll(st, params, err)) return false;
        std::vector<Column> cols;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (cols.empty()) cols = columnsOf(st, true);
            std::vector<host::Value> row(cols.size());
            for (std::size_t i = 0; i < cols.size(); ++i) row[i] = valueOf(st, static_cast<int>(i), cols[i]);
            out.rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) {
            err = sqliteError(db_, rc);
            out.rows.clear();
            // Most failures undo the statement alone. Some (a trigger's
            // RAISE(ROLLBACK), a full disk, an I/O error) roll back the whole
            // transaction: the unit is lost, and every statement fails until
            // the caller rolls back, instead of the next one silently
            // starting a new transaction with the rest of the unit.
            if (unitOpen && sqlite3_get_autocommit(db_)) {
                lost_ = true;
                err.text += "（整个事务已被撤销）";
            }
            return false;
        }
        if (cols.empty()) cols = columnsOf(st, false);
        for (auto& c : cols) out.columns.push_back(c.info);
        out.dml = rw.firstWord == "insert" || rw.firstWord == "update" || rw.firstWord == "delete" ||
                  rw.firstWord == "replace";
        out.affected = out.dml ? sqlite3_changes(db_) : 0;
        return true;
    }

    std::unique_ptr<Rows> query(const std::string& sql, const host::Values& params, Error& err) override {
        const sql::Rewritten* rwp = nullptr;
        sqlite3_stmt* st = prepare(sql, params.size(), rwp, err);
        if (!st) return nullptr;
        const sql::Rewritten& rw = *rwp;
        if (!sqlite3_stmt_readonly(st)) {
            // A statement that writes runs whole, inside the unit of work.
            release(rw.text, st);
            return Backend::query(sql, params, err);
        }
        std::string key = rw.text;
        if (!bindAll(st, params, err)) {
            release(key, st);
            return nullptr;
        }
        int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            err = sqliteError(db_, rc);
            release(key, st);
            return nullptr;
        }
        bool onRow = rc == SQLITE_ROW;
        return std::make_unique<SqliteRows>(this, std::move(key), st, columnsOf(st, onRow), onRow);
    }

    bool describe(const std::string& sql, const host::Values& params, std::vector<host::ColumnInfo>& out,
                  Error& err) override {
        const sql::Rewritten* rwp = nullptr;
        sqlite3_stmt* st = prepare(sql, params.size(), rwp, err);
        if (!st) return false;
        const sql::Rewritten& rw = *rwp;
        Statement guard{this, rw.text, st};
        int ncol = sqlite3_column_count(st);
        bool haveRow = false;
        bool untyped = false;
        for (int i = 0; i < ncol; ++i)
            if (!sqlite3_column_decltype(st, i)) untyped = true;
        if (untyped && sqlite3_stmt_readonly(st)) {
            // Expressions have no declared type: their first row tells.
            for (std::size_t i = 0; i < params.size(); ++i) bind(st, static_cast<int>(i + 1), params[i]);
            int rc = sqlite3_step(st);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                err = sqliteError(db_, rc);
                return false;
            }
            haveRow = rc == SQLITE_ROW;
        }
        out.clear();
        for (int i = 0; i < ncol; ++i) out.push_back(columnOf(st, i, haveRow).info);
        return true;
    }

    bool commit(Error& err) override {
        if (lost_) {  // a lost unit stays lost until it is rolled back
            lostError(err);
            return false;
        }
        return endUnit("COMMIT", err);
    }
    bool rollback(Error& err) override {
        lost_ = false;
        return endUnit("ROLLBACK", err);
    }

    // For the open result sets.
    sqlite3* db() const { return db_; }
    void opened(SqliteRows* r) { open_.push_back(r); }
    void closed(SqliteRows* r) {
        for (std::size_t i = 0; i < open_.size(); ++i)
            if (open_[i] == r) {
                open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

    void release(const std::string& text, sqlite3_stmt* st) {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (cache_.size() >= 100 || cache_.count(text)) {
            sqlite3_finalize(st);
            return;
        }
        cache_.emplace(text, st);
    }

private:
    struct Statement {
        SqliteBackend* be;
        std::string key;
        sqlite3_stmt* st;
        ~Statement() { be->release(key, st); }
    };

    static Error paramError(int want, std::size_t got) {
        Error e;
        e.state = "07001";
        e.text = paramCountText(static_cast<std::size_t>(want), got);
        return e;
    }

    bool bindAll(sqlite3_stmt* st, const host::Values& params, Error& err) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            int rc = bind(st, static_cast<int>(i + 1), params[i]);
            if (rc != SQLITE_OK) {
                err = sqliteError(db_, rc);
                return false;
            }
        }
        return true;
    }

    // Result sets still open read the rest of their rows and give their
    // statements back: nothing else runs while one holds a statement, so
    // they keep the rows they had when opened and never hold a lock.
    void settle() {
        while (!open_.empty()) open_.back()->settle();
    }

    // What every statement does first: ends the reads still open, refuses
    // to run in a lost unit, checks the parameter count and takes the
    // prepared statement (rw: its rewritten text). nullptr with err set.
    sqlite3_stmt* prepare(const std::string& sql, std::size_t nparams, const sql::Rewritten*& rw, Error& err) {
        settle();
        if (lost_) {
            lostError(err);
            return nullptr;
        }
        rw = &rewritten(sql);
        if (rw->paramCount != static_cast<int>(nparams)) {
            err = paramError(rw->paramCount, nparams);
            return nullptr;
        }
        return acquire(rw->text, err);
    }

    void lostError(Error& err) const {
        err.state = "40000";
        err.dbcode = dbCodeForState(err.state);
        err.text = "本次操作的数据库事务已被撤销，操作没有完成";
    }

    bool endUnit(const char* what, Error& err) {
        settle();
        if (sqlite3_get_autocommit(db_)) return true;
        int rc = sqlite3_exec(db_, what, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            err = sqliteError(db_, rc);
            return false;
        }
        return true;
    }

    const sql::Rewritten& rewritten(const std::string& sql) {
        return rewrites_.get(sql, [&] { return sql::rewrite(sql, sql::Flavour::SQLite); });
    }

    sqlite3_stmt* acquire(const std::string& text, Error& err) {
        auto it = cache_.find(text);
        if (it != cache_.end()) {
            sqlite3_stmt* st = it->second;
            cache_.erase(it);
            return st;
        }
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &st, &tail);
        if (rc != SQLITE_OK || !st) {
            err = sqliteError(db_, rc);
            if (rc == SQLITE_OK) err.text = "empty statement", err.state = "42601";
            sqlite3_finalize(st);
            return nullptr;
        }
        // A second statement after the first is refused, as PostgreSQL
        // does, rather than silently dropped; blanks, a ';' and comments
        // may follow.
        const char* end = text.c_str() + text.size();
        if (tail && tail < end) {
            sqlite3_stmt* more = nullptr;
            int rc2 = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &more, nullptr);
            bool second = rc2 != SQLITE_OK || more != nullptr;
            sqlite3_finalize(more);
            if (second) {
                sqlite3_finalize(st);
                err.state = "42601";
                err.dbcode = dbCodeForState("42601");
                err.text = "cannot run a second statement after the first in one statement text";
                return nullptr;
            }
        }
        return st;
    }

    sqlite3* db_;
    TextCache<sql::Rewritten> rewrites_{2000};
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    std::vector<SqliteRows*> open_;
};

SqliteRows::SqliteRows(SqliteBackend* be, std::string key, sqlite3_stmt* st, std::vector<Column> cols, bool onRow)
    : be_(be),
      db_(be->db()),
      key_(std::move(key)),
      st_(st),
      cols_(std::move(cols)),
      pending_(onRow),
      known_(onRow ? 1 : 0) {
    infos_.reserve(cols_.size());
    for (const Column& c : cols_) infos_.push_back(c.info);
    if (onRow) be_->opened(this);
    else finish();
}

void SqliteRows::finish() {
    if (!st_) return;
    be_->closed(this);
    be_->release(key_, st_);
    st_ = nullptr;
    live_ = false;
}

int SqliteRows::next(Error& err) {
    if (broken_) {
        // The rows end with the error.
        err = error_;
        broken_ = failsLast_ = false;
        finish();
        rest_.clear();
        restPos_ = 0;
        live_ = false;
        return -1;
    }
    if (pending_) {
        pending_ = false;
        live_ = true;
        return 1;
    }
    if (st_) {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return 1;
        if (rc != SQLITE_DONE) err = sqliteError(db_, rc);
        finish();
        return rc == SQLITE_DONE ? 0 : -1;
    }
    if (restPos_ < rest_.size()) {
        row_ = std::move(rest_[restPos_++]);
        if (restPos_ == rest_.size()) {
            rest_.clear();
            restPos_ = 0;
        }
        return 1;
    }
    if (failsLast_) {
        failsLast_ = false;
        err = error_;
        return -1;
    }
    return 0;
}

void SqliteRows::settle() {
    if (!st_) return;
    // An error in the current row is reported by the next next(); one in
    // a later row, after the rows before it.
    if (live_) row_ = convertRow();
    if (!broken_) {
        int rc = pending_ ? SQLITE_ROW : sqlite3_step(st_);
        for (; rc == SQLITE_ROW; rc = sqlite3_step(st_)) {
            std::vector<host::Value> row = convertRow();
            if (broken_) break;
            rest_.push_back(std::move(row));
        }
        if (broken_) {
            broken_ = false;
            failsLast_ = true;
        } else if (rc != SQLITE_DONE) {
            error_ = sqliteError(db_, rc);
            failsLast_ = true;
        }
    }
    pending_ = false;
    finish();
}

}  // namespace

std::unique_ptr<Backend> openSqlite(const Settings& s, std::string& error) {
    sqlite3* db = nullptr;
    // A transaction object is used by one thread at a time: no mutex on
    // every call into the connection.
    int rc = sqlite3_open_v2(s.sqlitePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        error = "cannot open the database file '" + s.sqlitePath + "': " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, s.busyTimeoutMs);
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
        "PRAGMA case_sensitive_like=ON;";
    char* msg = nullptr;
    rc = sqlite3_exec(db, setup, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK) rc = registerSqliteFunctions(db);
    if (rc != SQLITE_OK) {
        error = "cannot set up the database file '" + s.sqlitePath + "': " + (msg ? msg : sqlite3_errmsg(db));
        sqlite3_free(msg);
        sqlite3_close_v2(db);
        return nullptr;
    }
    return std::make_unique<SqliteBackend>(db);
}

}  // namespace db::detail
