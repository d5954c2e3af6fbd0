/*
 * Runs the host's SQL on one database backend and reports the outcome in status fields that
 * callers read afterwards. A typical statement passes the connection check, is counted or failed
 * by the fault plan, runs through guarded so that exceptions become errors, and ends in ok or
 * fail, which set the status fields together. Query results can outlive the call, and they report
 * read errors through a shared pointer cell that the destructor empties. Commit and rollback
 * consult the unit depth, because an open unit of work owns the end of its transaction.
 */
#include "db/transaction.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <unordered_map>

#include "db/backend.h"
#include "db/sql_rewrite.h"
#include "host/text.h"

namespace db {

namespace detail {

// Statement texts already split, by the text callers wrote.
struct PlanCache {
    TextCache<sql::Statements> plans{1000};
    const sql::Statements& get(const std::string& sql) {
        return plans.get(sql, [&] { return sql::statements(sql); });
    }
};


namespace {
// Numbers inside "(p,s)".
void typeNumbers(const std::string& d, int& a, int& b) {
    // -1 stands for "no number". "decimal(12,2)" gives 12 and 2, "varchar(50)" gives 50 and -1,
    // and "varchar(max)" makes stoi throw, so both stay -1. If only the second number is
    // unreadable, the first is kept.
    a = b = -1;
    auto p = d.find('(');
    if (p == std::string::npos) return;
    try {
        std::size_t used = 0;
        a = std::stoi(d.substr(p + 1), &used);
        auto q = d.find(',', p);
        if (q != std::string::npos) b = std::stoi(d.substr(q + 1));
    } catch (const std::exception&) {
    }
}
}  // namespace

// Types are recognised by the words they contain, so the order of the tests matters: bigint comes
// before int, and datetime and timestamp before date and time, or the shorter word would claim the
// longer type.
host::ColumnInfo columnFromDeclared(const std::string& name, const std::string& declared) {
    using host::VType;
    host::ColumnInfo c;
    c.name = host::text::lowerAscii(name);
    std::string d = host::text::lowerAscii(declared);
    auto has = [&](const char* w) { return d.find(w) != std::string::npos; };
    int a, b;
    typeNumbers(d, a, b);
    if (has("char") || has("text") || has("clob")) {
        c.type = VType::String;
        // "varchar" contains "char" and so is tested first. A text or clob type drops any length,
        // and a char without one counts as char(1).
        std::string base = has("varchar") ? "varchar" : has("char") ? "char" : "text";
        if (a > 0 && base != "text") {
            c.length = a;
            c.dbType = base + "(" + std::to_string(a) + ")";
        } else {
            c.dbType = base == "char" ? "char(1)" : base;
            if (base == "char") c.length = 1;
        }
    } else if (has("dec") || has("numeric") || has("money")) {
        c.type = VType::Decimal;
        // A money declaration names no digits, so it gets fixed ones and is reported as
        // "decimal(19,4)".
        if (has("money")) a = 19, b = 4;
        if (a > 0) {
            // A missing scale arrives as -1 and becomes 0, so "decimal(12)" is reported as
            // "decimal(12,0)".
            c.scale = b > 0 ? b : 0;
            c.dbType = "decimal(" + std::to_string(a) + "," + std::to_string(c.scale) + ")";
        } else {
            c.dbType = "decimal";
        }
    } else if (has("bigint")) {
        c.type = VType::LongLong;
        c.dbType = "longlong";
    } else if (has("int") || has("bool") || d == "bit") {
        c.type = VType::Long;
        c.dbType = "long";
    } else if (has("double") || has("float") || has("real")) {
        c.type = VType::Double;
        c.dbType = "double";
    } else if (has("datetime") || has("timestamp")) {
        c.type = VType::DateTime;
        c.dbType = "datetime";
    } else if (has("date")) {
        c.type = VType::Date;
        c.dbType = "date";
    } else if (has("time")) {
        c.type = VType::Time;
        c.dbType = "time";
    } else {
        c.type = VType::String;
        // An unrecognised type is handled as a string but keeps its declared wording in lower
        // case; an empty declaration becomes "text".
        c.dbType = d.empty() ? "text" : d;
    }
    return c;
}

long dbCodeForState(const std::string& s) {
    struct M {
        const char* state;
        long code;
    };
    static const M map[] = {
        {"23505", 2627}, {"23502", 515},  {"23503", 547},  {"23514", 547},  {"40P01", 1205},
        {"40001", 1205}, {"42601", 102},  {"42P01", 208},  {"42703", 207},  {"42883", 195},
        {"22012", 8134}, {"55P03", 1222}, {"22001", 8152}, {"22003", 8115}, {"22007", 241},
        {"22008", 242},  {"22P02", 245},  {"21000", 512},  {"07001", 8144}, {"08003", -1},
    };
    // The whole state must match. One that is not listed, such as the "25000" used for misplaced
    // commits, gives 50000.
    for (const M& m : map)
        if (s == m.state) return m.code;
    return 50000;
}

}  // namespace detail

namespace {

// A query's rows for the host. An error while reading goes to the status of
// the transaction object, as long as that object still exists.
class QueryResult : public host::ResultSet {
public:
    // What is shared is a cell holding the transaction's address, not the transaction itself. A
    // result set therefore does not keep the transaction alive, and finds null in the cell once it
    // is destroyed.
    QueryResult(std::unique_ptr<detail::Rows> rows, std::shared_ptr<SqlTransaction*> owner)
        : rows_(std::move(rows)), owner_(std::move(owner)) {}
    const std::vector<host::ColumnInfo>& columns() const override { return rows_->columns(); }
    int next() override {
        detail::Error err;
        int r;
        // An exception while reading becomes an ordinary read error, so the host sees -1 instead
        // of a throw.
        try {
            r = rows_->next(err);
        } catch (const std::exception& e) {
            err.state = "XX000";
            err.dbcode = -1;
            err.text = std::string("database layer: ") + e.what();
            r = -1;
        }
        // Only a return of 1 counts as standing on a row. After the end or an error, get and take
        // answer empty values.
        on_ = r == 1;
        if (r < 0) {
            // Only a failed read writes the status; it replaces whatever the last call on the
            // transaction left there. A successful read, or the end of the rows, changes none of
            // these fields here.
            if (SqlTransaction* tx = *owner_) {
                tx->SQLCode = -1;
                tx->SQLDBCode = err.dbcode;
                tx->SQLState = err.state;
                tx->SQLErrText = err.text;
                tx->SQLNRows = 0;
            }
        }
        return r;
    }
    host::Value get(int i) const override { return has(i) ? rows_->get(i) : host::Value(); }
    host::Value take(int i) override { return has(i) ? rows_->take(i) : host::Value(); }
    void takeRow(host::Value* out, int n) override {
        // With 5 values wanted and 3 columns, 3 are taken and the other 2 are set empty, so
        // nothing from an earlier row stays in out. Off a row, all n are set empty.
        const int have = on_ ? std::min(n, static_cast<int>(rows_->columns().size())) : 0;
        if (have > 0) rows_->takeRow(out, have);
        for (int i = std::max(have, 0); i < n; ++i) out[i] = host::Value();
    }

private:
    std::unique_ptr<detail::Rows> rows_;
    std::shared_ptr<SqlTransaction*> owner_;
    bool on_ = false;  // on a row

    bool has(int i) const { return on_ && i >= 0 && static_cast<std::size_t>(i) < rows_->columns().size(); }
};

// insertIdentity pastes the name into the SQL text, where a parameter cannot stand for a column,
// so only a plain identifier passes. The casts are needed because the character tests are
// undefined for negative char values.
bool validName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Compares with lower case words only, so the first word of a statement has to arrive in lower
// case.
bool controlWord(const std::string& w) {
    return w == "begin" || w == "commit" || w == "rollback" || w == "end" || w == "start" || w == "savepoint" ||
           w == "release" || w == "abort";
}

}  // namespace

// A null backend is allowed and gives an object that is not connected.
SqlTransaction::SqlTransaction(std::unique_ptr<detail::Backend> be, Settings settings)
    : be_(std::move(be)),
      settings_(std::move(settings)),
      plans_(std::make_unique<detail::PlanCache>()),
      self_(std::make_shared<SqlTransaction*>(this)) {}

// Pending work is rolled back first. Emptying the cell then tells result sets still in the host's
// hands that there is no status left to write to.
SqlTransaction::~SqlTransaction() {
    disconnect();
    *self_ = nullptr;
}

bool SqlTransaction::connected() const { return be_ != nullptr; }

// Without a connection the answer is the configured name, spelled as the settings have it.
std::string SqlTransaction::backend() const { return be_ ? be_->name() : settings_.backend; }

// Callers that report "no row" must set SQLCode to 100 after this call, because it resets the code
// to 0.
void SqlTransaction::ok(long nrows) {
    SQLCode = 0;
    SQLDBCode = 0;
    SQLErrText.clear();
    SQLState.clear();
    SQLNRows = nrows;
}

void SqlTransaction::fail(long dbcode, const std::string& state, const std::string& text) {
    SQLCode = -1;
    SQLDBCode = dbcode;
    SQLState = state;
    SQLErrText = text;
    SQLNRows = 0;
}

// Callers can return SQLCode at once when this is false, because fail has already set it to -1.
bool SqlTransaction::ready() {
    if (be_) return true;
    fail(-1, "08003", "not connected to the database");
    return false;
}

// Counting starts again from zero, and what an earlier plan did is forgotten.
void SqlTransaction::armFaults(const FaultPlan& plan) {
    faultsArmed_ = true;
    plan_ = plan;
    faultCount_ = 0;
    faultFired_ = false;
    faultSql_.clear();
}

// The count, the fired flag and the failed SQL are kept, so they can still be read after
// disarming.
void SqlTransaction::disarmFaults() {
    faultsArmed_ = false;
    plan_ = {};
}

// With failStatement 3, the first two statements in units pass, the third fails without reaching
// the backend, and later ones pass but are still counted. The count is at least 1 when compared,
// so failStatement 0 never matches.
bool SqlTransaction::planned(const std::string& sql) {
    if (!faultsArmed_ || unitDepth_ == 0) return true;
    ++faultCount_;
    if (faultFired_ || plan_.failStatement != faultCount_) return true;
    faultFired_ = true;
    faultSql_ = sql;
    fail(50000, "58000", "planned fault: statement " + std::to_string(faultCount_) + " of the unit of work fails: " + sql);
    return false;
}

namespace {
// Runs with exceptions from value conversions turned into an error.
template <class F>
bool guarded(detail::Error& err, F f) {
    // An ordinary failure is f returning false with err filled in by f itself. Exceptions not
    // derived from std::exception pass through.
    try {
        return f();
    } catch (const std::exception& e) {
        err.state = "XX000";
        err.dbcode = -1;
        err.text = std::string("database layer: ") + e.what();
        return false;
    }
}
}  // namespace

int SqlTransaction::selectInto(const std::string& sql, const host::Values& params, std::vector<host::Value*> into) {
    // The connection is checked first, so a statement on an unconnected object is not counted by
    // the fault plan.
    if (!ready() || !planned(sql)) return SQLCode;
    detail::Result r;
    detail::Error err;
    if (!guarded(err, [&] { return be_->run(sql, params, r, err); })) {
        fail(err.dbcode, err.state, err.text);
        return SQLCode;
    }
    // No row is not an error: the host variables keep their values, and 100 is set after ok(0) has
    // cleared the status.
    if (r.rows.empty()) {
        ok(0);
        SQLCode = 100;
        return SQLCode;
    }
    if (r.rows.size() > 1) {
        fail(detail::dbCodeForState("21000"), "21000", "the singleton select returned more than one row");
        return SQLCode;
    }
    const auto& row = r.rows.front();
    if (row.size() != into.size()) {
        fail(detail::dbCodeForState("07001"), "07001",
             "the select gives " + std::to_string(row.size()) + " column(s) for " + std::to_string(into.size()) +
                 " host variable(s)");
        return SQLCode;
    }
    // Every value is converted before the first one is stored, so a failed conversion leaves all
    // the host variables as they were.
    host::Values converted;
    try {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const host::Value* target = into[i];
            // A null target skips its column, and a target of type Any takes the value as it came.
            bool typed = target && target->type() != host::VType::Any;
            converted.push_back(typed ? row[i].as(target->type()) : row[i]);
        }
    } catch (const std::exception& e) {
        fail(-1, "22000", std::string("cannot store the selected value: ") + e.what());
        return SQLCode;
    }
    for (std::size_t i = 0; i < row.size(); ++i)
        if (into[i]) *into[i] = std::move(converted[i]);
    ok(1);
    return SQLCode;
}

int SqlTransaction::execute(const std::string& sql, const host::Values& params) {
    if (!ready()) return SQLCode;
    const sql::Statements& plan = plans_->get(sql);
    const std::vector<std::string>& stmts = plan.text;
    if (stmts.empty()) {
        fail(detail::dbCodeForState("42601"), "42601", "empty statement");
        return SQLCode;
    }
    const std::vector<int>& counts = plan.params;
    std::size_t total = 0;
    for (int c : counts) total += static_cast<std::size_t>(c);
    // Checked before the first statement runs, so a wrong number of parameters changes nothing in
    // the database.
    if (total != params.size()) {
        fail(detail::dbCodeForState("07001"), "07001", detail::paramCountText(total, params.size()));
        return SQLCode;
    }
    std::size_t next = 0;
    long rows = 0;
    bool lastEmptyDml = false;
    for (std::size_t k = 0; k < stmts.size(); ++k) {
        const std::string& first = plan.firstWord[k];
        // A lone commit or rollback goes to the method of that name, with its rules for units of
        // work. In a longer text a control word stops the run when it is reached, and statements
        // before it have already run.
        if (controlWord(first)) {
            if (stmts.size() == 1 && first == "commit") return commit();
            if (stmts.size() == 1 && first == "rollback") return rollback();
            fail(detail::dbCodeForState("25000"), "25000",
                 "units of work end with commit() or rollback(), not with '" + first + "' in the SQL text");
            return SQLCode;
        }
        // With counts of 1 and 2, the first statement gets parameter 0 and the second gets
        // parameters 1 and 2. A single statement uses params directly and saves the copy.
        host::Values part;
        if (stmts.size() > 1)
            part.assign(params.begin() + static_cast<std::ptrdiff_t>(next),
                        params.begin() + static_cast<std::ptrdiff_t>(next + static_cast<std::size_t>(counts[k])));
        next += static_cast<std::size_t>(counts[k]);
        const host::Values& values = stmts.size() > 1 ? part : params;
        if (!planned(stmts[k])) return SQLCode;
        detail::Result r;
        detail::Error err;
        // A failure ends the loop without undoing the statements before it; their work stays
        // pending until the caller commits or rolls back.
        if (!guarded(err, [&] { return be_->run(stmts[k], values, r, err); })) {
            fail(err.dbcode, err.state, err.text);
            return SQLCode;
        }
        // Writes add the rows they touched and reads the rows they returned, so SQLNRows ends as
        // the sum over all the statements.
        rows += r.dml ? r.affected : static_cast<long>(r.rows.size());
        lastEmptyDml = r.dml && r.affected == 0;
    }
    ok(rows);
    // Only the last statement decides. An update that touches nothing followed by one that touches
    // 2 rows gives SQLCode 0, and so does a last read that returns no rows.
    if (lastEmptyDml) SQLCode = 100;
    return SQLCode;
}

int SqlTransaction::insertIdentity(const std::string& sql, const host::Values& params,
                                   const std::string& identityColumn, host::Value& newId) {
    if (!ready()) return SQLCode;
    if (!validName(identityColumn)) {
        fail(detail::dbCodeForState("42703"), "42703", "not a column name: '" + identityColumn + "'");
        return SQLCode;
    }
    const sql::Statements& plan = plans_->get(sql);
    const std::vector<std::string>& stmts = plan.text;
    // RETURNING is appended to the text, so it must be exactly one statement and an insert. These
    // checks come before planned, so a refused call is not counted.
    if (stmts.size() != 1 || plan.firstWord[0] != "insert") {
        fail(detail::dbCodeForState("42601"), "42601", "insertIdentity needs one INSERT statement");
        return SQLCode;
    }
    if (!planned(sql)) return SQLCode;
    detail::Result r;
    detail::Error err;
    // The clause starts on its own line so that a line comment at the end of the statement cannot
    // swallow it.
    std::string text = stmts[0] + "\nRETURNING " + identityColumn;
    if (!guarded(err, [&] { return be_->run(text, params, r, err); })) {
        fail(err.dbcode, err.state, err.text);
        return SQLCode;
    }
    ok(static_cast<long>(r.rows.size()));
    if (r.rows.empty()) {
        SQLCode = 100;
        return SQLCode;
    }
    // If the insert made several rows, the last one returned supplies the value. On failure or
    // without a row, newId keeps its old value.
    newId = r.rows.back().at(0);
    return SQLCode;
}

std::unique_ptr<host::ResultSet> SqlTransaction::query(const std::string& sql, const host::Values& params) {
    if (!ready() || !planned(sql)) return nullptr;
    std::unique_ptr<detail::Rows> rows;
    detail::Error err;
    // A null pointer from the backend means failure, with the reason in err.
    if (!guarded(err, [&] { return (rows = be_->query(sql, params, err)) != nullptr; })) {
        fail(err.dbcode, err.state, err.text);
        return nullptr;
    }
    ok(rows->known());
    // The result set gets the shared cell, so errors in later reads still reach this object's
    // status after this call has reported success.
    return std::make_unique<QueryResult>(std::move(rows), self_);
}

bool SqlTransaction::describe(const std::string& sql, const host::Values& params,
                              std::vector<host::ColumnInfo>& out) {
    if (!ready()) return false;
    detail::Error err;
    std::vector<host::ColumnInfo> cols;
    // Placeholders without a value yet (a grid's retrieval arguments) are
    // described as untyped nulls.
    host::Values values = params;
    // Padding applies only when the text holds one statement: two placeholders with no values
    // given become two empty values. Describing is not counted by the fault plan.
    const sql::Statements& plan = plans_->get(sql);
    if (plan.params.size() == 1 && static_cast<std::size_t>(plan.params[0]) > values.size())
        values.resize(static_cast<std::size_t>(plan.params[0]));
    if (!guarded(err, [&] { return be_->describe(sql, values, cols, err); })) {
        fail(err.dbcode, err.state, err.text);
        return false;
    }
    out = std::move(cols);
    ok(0);
    return true;
}

int SqlTransaction::commit() {
    if (!ready()) return SQLCode;
    // Refused without reaching the backend, so the statements run so far stay pending. The unit is
    // also marked spoiled, so the mistake outlasts this call's status.
    if (unitDepth_ > 0) {
        unitSpoiled_ = true;
        fail(detail::dbCodeForState("25000"), "25000",
             "a unit of work is open: it ends with the unit's own commit, not with a commit of its statements");
        return SQLCode;
    }
    detail::Error err;
    if (!be_->commit(err)) fail(err.dbcode, err.state, err.text);
    else ok(0);
    return SQLCode;
}

// Unlike commit, this reaches the backend even inside a unit of work.
int SqlTransaction::rollback() {
    if (!ready()) return SQLCode;
    // Inside a unit of work the unit's work is gone: the unit cannot commit.
    if (unitDepth_ > 0) unitSpoiled_ = true;
    detail::Error err;
    if (!be_->rollback(err)) fail(err.dbcode, err.state, err.text);
    else ok(0);
    return SQLCode;
}

int SqlTransaction::exactDecimalDigits() const { return be_ && be_->name() == "sqlite" ? 15 : 38; }

// A second call does nothing. An error from the rollback is dropped, and the status fields are
// left alone. Releasing the backend is what makes ready refuse later statements.
void SqlTransaction::disconnect() {
    if (!be_) return;
    detail::Error err;
    be_->rollback(err);
    be_.reset();
}

std::unique_ptr<SqlTransaction> SqlTransaction::unconnected(const Settings& settings) {
    // std::make_unique cannot reach the private constructor, hence the plain new.
    return std::unique_ptr<SqlTransaction>(new SqlTransaction(nullptr, settings));
}

// Without a backend there is no dialect to translate to, so the text comes back unchanged.
std::string SqlTransaction::translate(const std::string& sql) const { return be_ ? be_->translate(sql) : sql; }

// Backend names are matched without regard to case, and an empty name means SQLite. An unknown
// name opens nothing and puts the message in error.
std::unique_ptr<SqlTransaction> connect(const Settings& settings, std::string& error) {
    std::string b = host::text::lowerAscii(settings.backend);
    std::unique_ptr<detail::Backend> be;
    if (b == "sqlite" || b.empty()) be = detail::openSqlite(settings, error);
    else if (b == "postgresql" || b == "postgres" || b == "pg") be = detail::openPostgres(settings, error);
    else error = "unknown database backend '" + settings.backend + "' (sqlite or postgresql)";
    if (!be) return nullptr;
    return std::unique_ptr<SqlTransaction>(new SqlTransaction(std::move(be), settings));
}

}  // namespace db
