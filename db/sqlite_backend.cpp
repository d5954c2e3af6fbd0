// SQLite backend: one file, the embedded default.
#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>

#include "db/backend.h"
#include "db/datetime_sql.h"
#include "db/sql_rewrite.h"
#include "db/sqlite_functions.h"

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
bool looksLikeDateTime(const std::string& s) {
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

std::string columnText(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    int n = sqlite3_column_bytes(st, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)) : std::string();
}

host::Value longValue(long long v, host::VType t) {
    if (t == host::VType::LongLong) return host::Value(v);
    if (t == host::VType::Long) return host::Value(static_cast<long>(v));
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return host::Value(static_cast<long>(v));
    return host::Value(v);
}

host::Value decimalValue(sqlite3_stmt* st, int i, const host::ColumnInfo& c, bool scaled) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: return host::Value(host::Decimal(static_cast<long long>(sqlite3_column_int64(st, i))));
        case SQLITE_FLOAT: {
            host::Decimal d = host::Decimal::fromDouble(sqlite3_column_double(st, i));
            return host::Value(scaled ? d.round(c.scale) : d);
        }
        default: {
            auto d = host::Decimal::parse(columnText(st, i));
            return d ? host::Value(*d) : host::Value::null(host::VType::Decimal);
        }
    }
}

struct Column {
    host::ColumnInfo info;
    bool declared = false;  // the type comes from a declaration
    bool scaled = false;    // decimal with a declared scale
};

Column columnOf(sqlite3_stmt* st, int i, bool haveRow) {
    Column c;
    const char* name = sqlite3_column_name(st, i);
    const char* decl = sqlite3_column_decltype(st, i);
    if (decl && *decl) {
        c.info = columnFromDeclared(name ? name : "", decl);
        c.declared = true;
        std::string d = lowerAscii(decl);
        c.scaled = c.info.type == host::VType::Decimal && (d.find(',') != std::string::npos || d == "money");
        return c;
    }
    c.info.name = lowerAscii(name ? name : "");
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

host::Value valueOf(sqlite3_stmt* st, int i, const Column& c) {
    using host::VType;
    int storage = sqlite3_column_type(st, i);
    if (storage == SQLITE_NULL) return host::Value::null(c.declared ? c.info.type : VType::Any);
    if (!c.declared) {
        switch (storage) {
            case SQLITE_INTEGER: return longValue(sqlite3_column_int64(st, i), VType::Any);
            case SQLITE_FLOAT: return decimalValue(st, i, c.info, false);
            case SQLITE_TEXT: {
                std::string s = columnText(st, i);
                if (c.info.type == VType::DateTime &&
                    sqlite3_value_subtype(sqlite3_column_value(st, i)) != kPlainTextSubtype && looksLikeDateTime(s))
                    if (auto d = dt::parse(s)) return host::Value(*d);
                return host::Value(rtrimBlanks(std::move(s)));
            }
            default: return host::Value(columnText(st, i));
        }
    }
    switch (c.info.type) {
        case VType::Decimal: return decimalValue(st, i, c.info, c.scaled);
        case VType::Long:
        case VType::LongLong:
            if (storage == SQLITE_FLOAT) return longValue(static_cast<long long>(sqlite3_column_double(st, i)), c.info.type);
            return longValue(sqlite3_column_int64(st, i), c.info.type);
        case VType::Double: return host::Value(sqlite3_column_double(st, i));
        case VType::DateTime:
        case VType::Date:
        case VType::Time: {
            std::string s = columnText(st, i);
            auto d = dt::parse(s);
            if (!d && c.info.type == VType::Time) d = dt::parse("2000-01-01 " + s);
            if (!d) return host::Value::null(c.info.type);
            if (c.info.type == VType::Date) return host::Value(d->date);
            if (c.info.type == VType::Time) return host::Value(d->time);
            return host::Value(*d);
        }
        default:
            if (storage == SQLITE_BLOB) return host::Value(columnText(st, i));
            return host::Value(rtrimBlanks(columnText(st, i)));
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

class SqliteBackend : public Backend {
public:
    explicit SqliteBackend(sqlite3* db) : db_(db) {}
    ~SqliteBackend() override {
        for (auto& [k, st] : cache_) sqlite3_finalize(st);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }

    std::string name() const override { return "sqlite"; }

    std::string translate(const std::string& sql) const override {
        return sql::rewrite(sql, sql::Flavour::SQLite).text;
    }

    bool run(const std::string& sql, const host::Values& params, Result& out, Error& err) override {
        const sql::Rewritten& rw = rewritten(sql);
        if (rw.paramCount != static_cast<int>(params.size())) {
            err = paramError(rw.paramCount, params.size());
            return false;
        }
        sqlite3_stmt* st = acquire(rw.text, err);
        if (!st) return false;
        Statement guard{this, rw.text, st};
        if (!sqlite3_stmt_readonly(st) && sqlite3_get_autocommit(db_)) {
            // The unit of work starts with its first write; reads before it
            // see the latest committed data, as on a server.
            int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                err = sqliteError(db_, rc);
                return false;
            }
        }
        for (std::size_t i = 0; i < params.size(); ++i) {
            int rc = bind(st, static_cast<int>(i + 1), params[i]);
            if (rc != SQLITE_OK) {
                err = sqliteError(db_, rc);
                return false;
            }
        }
        int ncol = sqlite3_column_count(st);
        std::vector<Column> cols;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (cols.empty())
                for (int i = 0; i < ncol; ++i) cols.push_back(columnOf(st, i, true));
            std::vector<host::Value> row;
            row.reserve(static_cast<std::size_t>(ncol));
            for (int i = 0; i < ncol; ++i) row.push_back(valueOf(st, i, cols[static_cast<std::size_t>(i)]));
            out.rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) {
            err = sqliteError(db_, rc);
            out.rows.clear();
            return false;
        }
        if (cols.empty())
            for (int i = 0; i < ncol; ++i) cols.push_back(columnOf(st, i, false));
        for (auto& c : cols) out.columns.push_back(c.info);
        out.dml = rw.firstWord == "insert" || rw.firstWord == "update" || rw.firstWord == "delete" ||
                  rw.firstWord == "replace";
        out.affected = out.dml ? sqlite3_changes(db_) : 0;
        return true;
    }

    bool describe(const std::string& sql, const host::Values& params, std::vector<host::ColumnInfo>& out,
                  Error& err) override {
        const sql::Rewritten& rw = rewritten(sql);
        if (rw.paramCount != static_cast<int>(params.size())) {
            err = paramError(rw.paramCount, params.size());
            return false;
        }
        sqlite3_stmt* st = acquire(rw.text, err);
        if (!st) return false;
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

    bool commit(Error& err) override { return endUnit("COMMIT", err); }
    bool rollback(Error& err) override { return endUnit("ROLLBACK", err); }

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
        e.text = "the statement has " + std::to_string(want) + " parameter(s) but " + std::to_string(got) +
                 " value(s) were given";
        return e;
    }

    bool endUnit(const char* what, Error& err) {
        if (sqlite3_get_autocommit(db_)) return true;
        int rc = sqlite3_exec(db_, what, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            err = sqliteError(db_, rc);
            return false;
        }
        return true;
    }

    const sql::Rewritten& rewritten(const std::string& sql) {
        auto it = rewrites_.find(sql);
        if (it != rewrites_.end()) return it->second;
        if (rewrites_.size() > 2000) rewrites_.clear();
        return rewrites_.emplace(sql, sql::rewrite(sql, sql::Flavour::SQLite)).first->second;
    }

    sqlite3_stmt* acquire(const std::string& text, Error& err) {
        auto it = cache_.find(text);
        if (it != cache_.end()) {
            sqlite3_stmt* st = it->second;
            cache_.erase(it);
            return st;
        }
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &st, nullptr);
        if (rc != SQLITE_OK || !st) {
            err = sqliteError(db_, rc);
            if (rc == SQLITE_OK) err.text = "empty statement", err.state = "42601";
            sqlite3_finalize(st);
            return nullptr;
        }
        return st;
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

    sqlite3* db_;
    std::unordered_map<std::string, sql::Rewritten> rewrites_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

}  // namespace

std::unique_ptr<Backend> openSqlite(const Settings& s, std::string& error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(s.sqlitePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
