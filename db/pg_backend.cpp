// PostgreSQL backend through libpq.
#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "db/backend.h"
#include "db/datetime_sql.h"
#include "db/pg_functions.h"
#include "db/sql_rewrite.h"
#include "host/text.h"

namespace db::detail {

namespace {

// Type OIDs of the built-in types we read and bind.
enum : Oid {
    kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701,
    kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestamptz = 1184,
    kNumeric = 1700, kName = 19, kChar = 18, kUnknown = 705
};

struct Result_ {
    PGresult* r = nullptr;
    explicit Result_(PGresult* p) : r(p) {}
    ~Result_() { PQclear(r); }
    Result_(Result_&& o) noexcept : r(o.r) { o.r = nullptr; }
    Result_(const Result_&) = delete;
    Result_& operator=(const Result_&) = delete;
};

// A message of libpq without its closing line end and blanks.
std::string messageText(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

Error resultError(PGconn* c, PGresult* r) {
    Error e;
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* detail = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    e.state = state ? state : "08006";
    if (primary) {
        e.text = primary;
        if (detail) e.text += std::string(" (") + detail + ")";
    } else {
        e.text = messageText(PQerrorMessage(c));
        if (e.text.empty()) e.text = "the database server did not answer";
    }
    e.dbcode = dbCodeForState(e.state);
    if (e.dbcode == 50000 && e.state.size() == 5 && std::all_of(e.state.begin(), e.state.end(), ::isdigit))
        e.dbcode = std::atol(e.state.c_str());
    return e;
}

host::ColumnInfo columnOf(const PGresult* r, int i) {
    using host::VType;
    host::ColumnInfo c;
    c.name = host::text::lowerAscii(PQfname(r, i));
    Oid t = PQftype(r, i);
    int mod = PQfmod(r, i);
    switch (t) {
        case kBool: case kInt2: case kInt4: case kOid: c.type = VType::Long; c.dbType = "long"; break;
        case kInt8: c.type = VType::LongLong; c.dbType = "longlong"; break;
        case kFloat4: case kFloat8: c.type = VType::Double; c.dbType = "double"; break;
        case kNumeric:
            c.type = VType::Decimal;
            if (mod >= 4) {
                int p = ((mod - 4) >> 16) & 0xffff, s = (mod - 4) & 0xffff;
                c.scale = s;
                c.dbType = "decimal(" + std::to_string(p) + "," + std::to_string(s) + ")";
            } else {
                c.dbType = "decimal";
            }
            break;
        case kBpchar:
            c.type = VType::String;
            c.length = mod >= 4 ? mod - 4 : 0;
            c.dbType = c.length ? "char(" + std::to_string(c.length) + ")" : "char";
            break;
        case kVarchar:
            c.type = VType::String;
            c.length = mod >= 4 ? mod - 4 : 0;
            c.dbType = c.length ? "varchar(" + std::to_string(c.length) + ")" : "varchar";
            break;
        case kDate: c.type = VType::Date; c.dbType = "date"; break;
        case kTime: c.type = VType::Time; c.dbType = "time"; break;
        case kTimestamp: case kTimestamptz: c.type = VType::DateTime; c.dbType = "datetime"; break;
        default: c.type = VType::String; c.dbType = "text"; break;
    }
    return c;
}

host::Value valueOf(const PGresult* r, int row, int i, Oid t, host::VType type) {
    using host::VType;
    if (PQgetisnull(r, row, i)) return host::Value::null(type);
    const char* s = PQgetvalue(r, row, i);
    int len = PQgetlength(r, row, i);
    switch (t) {
        case kBool: return host::Value(static_cast<long>(s[0] == 't' ? 1 : 0));
        case kInt2: case kInt4: case kOid: return host::Value(static_cast<long>(std::strtol(s, nullptr, 10)));
        case kInt8: return host::Value(static_cast<long long>(std::strtoll(s, nullptr, 10)));
        case kFloat4: case kFloat8: return host::Value(std::strtod(s, nullptr));
        case kNumeric: {
            auto d = host::Decimal::parse(std::string_view(s, static_cast<std::size_t>(len)));
            return d ? host::Value(*d) : host::Value::null(VType::Decimal);
        }
        case kDate: {
            auto d = dt::parse(s);
            return d ? host::Value(d->date) : host::Value::null(VType::Date);
        }
        case kTime: {
            auto d = dt::parse(std::string("2000-01-01 ") + s);
            return d ? host::Value(d->time) : host::Value::null(VType::Time);
        }
        case kTimestamp: case kTimestamptz: {
            std::string_view v(s, static_cast<std::size_t>(len));
            if (t == kTimestamptz) {
                // Shown in the session's time zone: drop the "+08" / "-05:30" offset.
                auto p = v.find_last_of("+-");
                if (p != std::string_view::npos && p > 10) v = v.substr(0, p);
            }
            auto d = dt::parse(v);
            return d ? host::Value(*d) : host::Value::null(VType::DateTime);
        }
        default: return host::Value(host::text::paddingTrimmed(std::string_view(s, static_cast<std::size_t>(len))));
    }
}

// Whether valueOf reads a column of this type as its text.
bool isText(Oid t) {
    switch (t) {
        case kBool: case kInt2: case kInt4: case kOid: case kInt8: case kFloat4: case kFloat8: case kNumeric:
        case kDate: case kTime: case kTimestamp: case kTimestamptz: return false;
        default: return true;
    }
}

// The text form and type of a bound value.
struct Param {
    Oid type = 0;
    bool null = true;
    std::string text;
};

Param paramOf(const host::Value& v) {
    using host::VType;
    Param p;
    switch (v.type()) {
        case VType::String: case VType::Any: p.type = 0; break;  // the server infers it from the context
        case VType::Integer: case VType::Long: case VType::Boolean: p.type = kInt4; break;
        case VType::LongLong: p.type = kInt8; break;
        case VType::Decimal: p.type = kNumeric; break;
        case VType::Double: p.type = kFloat8; break;
        case VType::Date: p.type = kDate; break;
        case VType::Time: p.type = kTime; break;
        case VType::DateTime: p.type = kTimestamp; break;
    }
    if (v.isNull()) return p;
    p.null = false;
    switch (v.type()) {
        case VType::Integer: case VType::Long: case VType::LongLong: {
            long long n = v.lng();
            if (p.type == kInt4 && (n < INT32_MIN || n > INT32_MAX)) p.type = kInt8;
            p.text = std::to_string(n);
            break;
        }
        case VType::Boolean: p.text = v.boolean() ? "1" : "0"; break;
        case VType::Decimal: p.text = v.dec().toString(); break;
        case VType::Double: {
            double d = v.dbl();
            if (std::isnan(d)) p.text = "NaN";
            else if (std::isinf(d)) p.text = d > 0 ? "Infinity" : "-Infinity";
            else {
                char b[40];
                std::snprintf(b, sizeof b, "%.17g", d);
                p.text = b;
            }
            break;
        }
        case VType::Date: p.text = dt::text(v.date()).substr(0, 10); break;
        case VType::Time: p.text = dt::text(v.time()); break;
        case VType::DateTime: p.text = dt::text(v.datetime()); break;
        default: p.text = v.str(); break;
    }
    return p;
}

bool validSchema(const std::string& s) {
    if (s.empty() || !(std::islower(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// The rows of a query's result, each value converted when it is read.
class PgRows : public Rows {
public:
    explicit PgRows(std::shared_ptr<Result_> r) : r_(std::move(r)), rows_(PQntuples(r_->r)) {
        const int n = PQnfields(r_->r);
        columns_.reserve(static_cast<std::size_t>(n));
        oids_.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            columns_.push_back(columnOf(r_->r, i));
            oids_.push_back(PQftype(r_->r, i));
            text_.push_back(isText(oids_.back()));
        }
    }
    const std::vector<host::ColumnInfo>& columns() const override { return columns_; }
    int next(Error&) override {
        if (row_ + 1 >= rows_) {
            row_ = rows_;
            return 0;
        }
        ++row_;
        return 1;
    }
    host::Value get(int i) const override {
        const auto c = static_cast<std::size_t>(i);
        return valueOf(r_->r, row_, i, oids_[c], columns_[c].type);
    }
    host::Value take(int i) override { return get(i); }
    // A text keeps the storage of the text the value held (the row being
    // replaced).
    void takeRow(host::Value* out, int n) override {
        for (int i = 0; i < n; ++i) {
            const auto c = static_cast<std::size_t>(i);
            // A null has no text (length 0): only an empty text asks.
            const int len = PQgetlength(r_->r, row_, i);
            if (len == 0 && PQgetisnull(r_->r, row_, i)) {
                out[i] = host::Value::null(columns_[c].type);
                continue;
            }
            const std::string_view text(PQgetvalue(r_->r, row_, i), static_cast<std::size_t>(len));
            if (text_[c]) {
                out[i].setText(host::text::paddingTrimmed(text));
            } else if (oids_[c] == kNumeric) {
                auto d = host::Decimal::parse(text);
                out[i] = d ? host::Value(*d) : host::Value::null(host::VType::Decimal);
            } else {
                out[i] = valueOf(r_->r, row_, i, oids_[c], columns_[c].type);
            }
        }
    }
    long known() const override { return rows_; }

private:
    std::shared_ptr<Result_> r_;
    std::vector<host::ColumnInfo> columns_;
    std::vector<Oid> oids_;
    std::vector<char> text_;  // read as text (valueOf's last case)
    int rows_;
    int row_ = -1;
};

class PgBackend : public Backend {
public:
    explicit PgBackend(PGconn* c) : c_(c) {}
    ~PgBackend() override { PQfinish(c_); }

    std::string name() const override { return "postgresql"; }

    std::string translate(const std::string& sql) const override {
        return sql::rewrite(sql, sql::Flavour::PostgreSQL).text;
    }

    // Runs a statement without parameters outside the statement protocol
    // (BEGIN, SAVEPOINT, COMMIT ...).
    bool simple(const char* sql, Error& err) {
        Result_ r(PQexec(c_, sql));
        auto st = PQresultStatus(r.r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return true;
        err = resultError(c_, r.r);
        return false;
    }

    bool setupSession(Error& err) {
        if (PQsetClientEncoding(c_, "UTF8") != 0) {
            err = resultError(c_, nullptr);
            return false;
        }
        return simple("SET DateStyle = 'ISO, YMD'; SET IntervalStyle = 'postgres'; "
                      "SET standard_conforming_strings = on; SET client_min_messages = warning",
                      err);
    }

    // A connection lost inside a unit of work loses the unit: the server
    // rolled it back, so every statement fails until the caller rolls back
    // too; otherwise the rest of the unit would be committed on its own on
    // a new connection. A connection found dropped at the start of a new
    // unit is opened again before its first statement.
    bool alive(Error& err) {
        if (lost_) {
            lostError(err);
            return false;
        }
        if (PQstatus(c_) == CONNECTION_OK) return true;
        if (unit_) {
            lost_ = true;
            lostError(err);
            return false;
        }
        PQreset(c_);
        if (PQstatus(c_) != CONNECTION_OK) {
            err = resultError(c_, nullptr);
            err.state = "08006";
            err.dbcode = dbCodeForState(err.state);
            err.text = "the connection to PostgreSQL is lost: " + err.text;
            return false;
        }
        return setupSession(err);
    }

    bool run(const std::string& sql, const host::Values& params, Result& out, Error& err) override {
        const sql::Rewritten* rw = nullptr;
        std::shared_ptr<Result_> r = statement(sql, params, rw, err);
        if (!r) return false;
        int ncol = PQnfields(r->r), nrow = PQntuples(r->r);
        std::vector<Oid> oids;
        for (int i = 0; i < ncol; ++i) {
            out.columns.push_back(columnOf(r->r, i));
            oids.push_back(PQftype(r->r, i));
        }
        out.rows.reserve(static_cast<std::size_t>(nrow));
        for (int row = 0; row < nrow; ++row) {
            std::vector<host::Value> vals;
            vals.reserve(static_cast<std::size_t>(ncol));
            for (int i = 0; i < ncol; ++i)
                vals.push_back(valueOf(r->r, row, i, oids[static_cast<std::size_t>(i)],
                                       out.columns[static_cast<std::size_t>(i)].type));
            out.rows.push_back(std::move(vals));
        }
        out.dml = rw->firstWord == "insert" || rw->firstWord == "update" || rw->firstWord == "delete";
        out.affected = out.dml ? std::atol(PQcmdTuples(r->r)) : 0;
        return true;
    }

    // A query's rows are converted as they are read, straight from the
    // server's answer, which the rows keep.
    std::unique_ptr<Rows> query(const std::string& sql, const host::Values& params, Error& err) override {
        const sql::Rewritten* rw = nullptr;
        std::shared_ptr<Result_> r = statement(sql, params, rw, err);
        if (!r) return nullptr;
        return std::make_unique<PgRows>(std::move(r));
    }

    // Runs one statement and answers the server's result of it; nullptr
    // with `err` on failure. `rw` is the statement as the server ran it.
    std::shared_ptr<Result_> statement(const std::string& sql, const host::Values& params,
                                       const sql::Rewritten*& rwp, Error& err) {
        if (!alive(err)) return nullptr;
        const bool wasInUnit = unit_;
        const sql::Rewritten& rw = rewritten(sql);
        rwp = &rw;
        if (!paramsMatch(rw, params, err)) return nullptr;
        std::vector<Param> ps;
        ps.reserve(params.size());
        for (const auto& v : params) ps.push_back(paramOf(v));
        std::vector<Oid> types;
        std::vector<const char*> values;
        for (const auto& p : ps) {
            types.push_back(p.type);
            values.push_back(p.null ? nullptr : p.text.c_str());
        }
        // A unit of work starts with its first write; a read before it runs
        // on its own and leaves no transaction open, so a window that only
        // reads holds no locks and no snapshot (as on SQLite). Inside the
        // unit every statement runs behind a savepoint, so that a failing
        // statement is undone alone. The commands go in one pipeline: one
        // round trip to the server.
        const bool idle = PQtransactionStatus(c_) == PQTRANS_IDLE;
        const Mode mode = !idle ? Mode::InUnit : rw.firstWord == "select" ? Mode::Alone : Mode::Begin;
        if (mode != Mode::Alone) unit_ = true;
        std::vector<Result_> res;
        if (!pipeline(mode, rw.text, ps.size(), types.data(), values.data(), res, err)) {
            if (PQstatus(c_) != CONNECTION_OK) {
                // The first statement of a unit that finds the connection
                // gone fails alone (nothing of the unit was done), and the
                // next one connects again; a later one loses the unit.
                if (wasInUnit) lost_ = true;
                else unit_ = false;
                lostError(err);
            }
            return nullptr;
        }
        const std::size_t at = mode == Mode::Begin ? 2 : mode == Mode::InUnit ? 1 : 0;
        Result_& r = res[at];
        auto st = PQresultStatus(r.r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            // The first command that failed tells why (BEGIN, SAVEPOINT or the statement).
            for (auto& x : res) {
                auto xs = PQresultStatus(x.r);
                if (xs != PGRES_COMMAND_OK && xs != PGRES_TUPLES_OK) {
                    err = resultError(c_, x.r);
                    break;
                }
            }
            Error ignored;
            if (PQstatus(c_) == CONNECTION_OK && PQtransactionStatus(c_) == PQTRANS_INERROR)
                simple("ROLLBACK TO SAVEPOINT bo_stmt; RELEASE SAVEPOINT bo_stmt", ignored);
            return nullptr;
        }
        if (mode != Mode::Alone) {
            auto rs = PQresultStatus(res.back().r);
            if (rs != PGRES_COMMAND_OK) {
                err = resultError(c_, res.back().r);
                return nullptr;
            }
        }
        return std::make_shared<Result_>(std::move(r));
    }

    // How a statement runs: alone, outside any transaction (a read before
    // the unit's first write); opening the unit (BEGIN, SAVEPOINT, the
    // statement, RELEASE); or inside the open unit (SAVEPOINT, the
    // statement, RELEASE).
    enum class Mode { Alone, Begin, InUnit };

    // Sends the commands of a mode in one pipeline and collects one result
    // per command (null results for commands the server never answered).
    // False only when the connection failed.
    bool pipeline(Mode mode, const std::string& text, std::size_t n, const Oid* types, const char* const* values,
                  std::vector<Result_>& res, Error& err) {
        const bool begin = mode == Mode::Begin;
        const int expected = mode == Mode::Alone ? 1 : begin ? 4 : 3;
        if (PQenterPipelineMode(c_) != 1) {
            err = resultError(c_, nullptr);
            return false;
        }
        int sent = 0;
        bool ok = true;
        auto send = [&](const char* sql, int np, const Oid* t, const char* const* v) {
            if (ok && PQsendQueryParams(c_, sql, np, t, v, nullptr, nullptr, 0) == 1) ++sent;
            else ok = false;
        };
        if (begin) send("BEGIN", 0, nullptr, nullptr);
        if (mode != Mode::Alone) send("SAVEPOINT bo_stmt", 0, nullptr, nullptr);
        send(text.c_str(), static_cast<int>(n), types, values);
        if (mode != Mode::Alone) send("RELEASE SAVEPOINT bo_stmt", 0, nullptr, nullptr);
        if (ok && PQpipelineSync(c_) != 1) ok = false;
        res.reserve(static_cast<std::size_t>(sent));
        for (int k = 0; k < sent; ++k) {
            PGresult* first = nullptr;
            while (PGresult* r = PQgetResult(c_)) {
                if (!first) first = r;
                else PQclear(r);
            }
            res.emplace_back(first);
        }
        if (ok) {
            // The sync point's own result ends the pipeline.
            while (PGresult* r = PQgetResult(c_)) {
                bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
                PQclear(r);
                if (sync) break;
            }
        }
        if (PQexitPipelineMode(c_) != 1) ok = false;
        if (!ok || static_cast<int>(res.size()) != expected || PQstatus(c_) != CONNECTION_OK) {
            err = resultError(c_, nullptr);
            if (PQstatus(c_) == CONNECTION_OK) {
                for (auto& x : res)
                    if (x.r && PQresultStatus(x.r) == PGRES_FATAL_ERROR) {
                        err = resultError(c_, x.r);
                        break;
                    }
            }
            return false;
        }
        return true;
    }

    bool describe(const std::string& sql, const host::Values& params, std::vector<host::ColumnInfo>& out,
                  Error& err) override {
        if (!alive(err)) return false;
        if (PQtransactionStatus(c_) != PQTRANS_IDLE) unit_ = true;
        const sql::Rewritten& rw = rewritten(sql);
        std::vector<Oid> types;
        for (const auto& v : params) types.push_back(paramOf(v).type);
        if (!paramsMatch(rw, params, err)) return false;
        // Preparing touches no data; in an open unit it needs the same
        // protection as a statement, since a failure would abort the unit.
        bool inUnit = PQtransactionStatus(c_) != PQTRANS_IDLE;
        if (inUnit && !simple("SAVEPOINT bo_stmt", err)) return false;
        Result_ p(PQprepare(c_, "", rw.text.c_str(), static_cast<int>(types.size()), types.data()));
        if (PQresultStatus(p.r) != PGRES_COMMAND_OK) {
            err = resultError(c_, p.r);
            Error ignored;
            if (inUnit) simple("ROLLBACK TO SAVEPOINT bo_stmt; RELEASE SAVEPOINT bo_stmt", ignored);
            return false;
        }
        Result_ d(PQdescribePrepared(c_, ""));
        if (PQresultStatus(d.r) != PGRES_COMMAND_OK) {
            err = resultError(c_, d.r);
            Error ignored;
            if (inUnit) simple("ROLLBACK TO SAVEPOINT bo_stmt; RELEASE SAVEPOINT bo_stmt", ignored);
            return false;
        }
        if (inUnit && !simple("RELEASE SAVEPOINT bo_stmt", err)) return false;
        out.clear();
        for (int i = 0; i < PQnfields(d.r); ++i) out.push_back(columnOf(d.r, i));
        return true;
    }

    bool commit(Error& err) override {
        // A lost unit cannot be committed; it stays lost until rolled back.
        if (lost_ || (unit_ && PQstatus(c_) != CONNECTION_OK)) {
            lost_ = true;
            lostError(err);
            return false;
        }
        unit_ = false;
        if (PQtransactionStatus(c_) == PQTRANS_IDLE) return true;
        if (simple("COMMIT", err)) return true;
        if (PQstatus(c_) != CONNECTION_OK) lostError(err);
        return false;
    }

    bool rollback(Error& err) override {
        unit_ = false;
        if (lost_) {  // the server rolled it back when the connection went
            lost_ = false;
            return true;
        }
        if (PQstatus(c_) != CONNECTION_OK) return true;
        if (PQtransactionStatus(c_) == PQTRANS_IDLE) return true;
        return simple("ROLLBACK", err);
    }

    // The T-SQL functions, created once per database (and again when
    // their version changes), in a unit of their own.
    bool installFunctions(const std::string& schema, std::string& error) {
        Error err;
        auto installed = [&]() -> int {
            const char* vals[2] = {schema.c_str(), kPgFunctionsVersion};
            Result_ r(PQexecParams(c_,
                                   "SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                   "WHERE n.nspname = $1 AND p.proname = 'bo_functions_version' "
                                   "AND strpos(p.prosrc, $2) > 0",
                                   2, nullptr, vals, nullptr, nullptr, 0));
            if (PQresultStatus(r.r) != PGRES_TUPLES_OK) {
                err = resultError(c_, r.r);
                return -1;
            }
            return PQntuples(r.r) > 0 ? 1 : 0;
        };
        int have = installed();
        if (have == 1) return true;
        if (have == 0) {
            bool ok = simple("BEGIN", err) && simple("SELECT pg_advisory_xact_lock(7420115)", err);
            if (ok) have = installed();
            if (ok && have == 0) {
                if (schema != "public") {
                    std::string cs = "CREATE SCHEMA IF NOT EXISTS " + schema;
                    ok = simple(cs.c_str(), err);
                }
                for (const auto& s : pgFunctionStatements(schema)) {
                    if (!ok) break;
                    ok = simple(s.c_str(), err);
                }
            }
            if (ok && have >= 0 && simple("COMMIT", err)) return true;
        }
        Error ignored;
        if (PQtransactionStatus(c_) != PQTRANS_IDLE) simple("ROLLBACK", ignored);
        error = "cannot create the database functions in schema '" + schema + "': " + err.text;
        return false;
    }

private:
    const sql::Rewritten& rewritten(const std::string& sql) {
        return rewrites_.get(sql, [&] { return sql::rewrite(sql, sql::Flavour::PostgreSQL); });
    }

    // False, with the fault in `err`, when the statement has another number
    // of placeholders than values are given.
    static bool paramsMatch(const sql::Rewritten& rw, const host::Values& params, Error& err) {
        if (rw.paramCount == static_cast<int>(params.size())) return true;
        err.state = "07001";
        err.dbcode = dbCodeForState(err.state);
        err.text = paramCountText(static_cast<std::size_t>(rw.paramCount), params.size());
        return false;
    }

    void lostError(Error& err) const {
        err.state = "08006";
        err.dbcode = dbCodeForState(err.state);
        err.text = "与数据库服务器的连接已断开，本次操作没有完成，已全部撤销";
    }

    PGconn* c_;
    TextCache<sql::Rewritten> rewrites_{2000};
    bool unit_ = false;  // a statement ran since the last commit or rollback
    bool lost_ = false;  // the connection went inside that unit
};

}  // namespace

std::unique_ptr<Backend> openPostgres(const Settings& s, std::string& error) {
    if (!validSchema(s.pgFunctionSchema)) {
        error = "not a schema name: '" + s.pgFunctionSchema + "'";
        return nullptr;
    }
    PGconn* c = PQconnectdb(s.pgConninfo.c_str());
    if (!c || PQstatus(c) != CONNECTION_OK) {
        error = messageText(std::string("cannot connect to PostgreSQL: ") + (c ? PQerrorMessage(c) : "out of memory"));
        PQfinish(c);
        return nullptr;
    }
    auto be = std::make_unique<PgBackend>(c);
    Error err;
    if (!be->setupSession(err)) {
        error = "cannot set up the PostgreSQL session: " + err.text;
        return nullptr;
    }
    if (!be->installFunctions(s.pgFunctionSchema, error)) return nullptr;
    return be;
}

}  // namespace db::detail
