// The transaction object over the two database backends: SQLite (embedded,
// one file, the default) and PostgreSQL (a server shared by many operators).
//
// One SQL text serves both (see sql_rewrite.h and README.md). There is no
// autocommit: a unit of work begins with the first statement after connect,
// commit or rollback, and ends only with an explicit commit() or rollback().
// A statement that fails is undone on its own (on both backends), the unit
// it belongs to stays open until the script commits or rolls back.
//
// Status after each call, as scripts read it: SQLCode 0 success, 100 no row
// (select, fetch, or an insert/update/delete that touched none), -1 error;
// SQLDBCode / SQLErrText from the server; SQLNRows the rows touched or read.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/transaction.h"

namespace db {

struct Settings {
    std::string backend = "sqlite";        // "sqlite" or "postgresql"
    std::string sqlitePath = "backoffice.db";
    std::string pgConninfo;                // libpq connection string
    int busyTimeoutMs = 10000;             // SQLite: wait this long for another writer
    std::string pgFunctionSchema = "public";  // PostgreSQL: where the T-SQL functions live
};

namespace detail {
class Backend;
struct PlanCache;
}

class SqlTransaction : public host::Transaction {
public:
    ~SqlTransaction() override;
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // The server's SQLSTATE on PostgreSQL, the extended result code's name
    // on SQLite ("SQLITE_CONSTRAINT_UNIQUE"); empty after success.
    std::string SQLState;

    bool connected() const override;
    std::string backend() const override;

    int selectInto(const std::string& sql, const host::Values& params, std::vector<host::Value*> into) override;
    // Several statements separated by ';' run one after the other, taking
    // the parameters in order; the first failure stops them.
    int execute(const std::string& sql, const host::Values& params) override;
    int insertIdentity(const std::string& sql, const host::Values& params, const std::string& identityColumn,
                       host::Value& newId) override;
    // On SQLite the rows of a read are stepped as next() asks for them (the
    // first is read at once, so a failing query answers nullptr); a result
    // set left open is read whole before any other statement of this object
    // runs, commit and rollback included, so it never holds a lock or sees
    // this unit's later changes. Statements that write are run whole.
    // SQLNRows: the rows read so far (all of them on PostgreSQL).
    std::unique_ptr<host::ResultSet> query(const std::string& sql, const host::Values& params) override;
    // Placeholders beyond the given values are described as untyped nulls,
    // so a query can be described before its arguments are known.
    bool describe(const std::string& sql, const host::Values& params, std::vector<host::ColumnInfo>& out) override;
    int commit() override;
    int rollback() override;
    // SQLite keeps decimals as binary floating point: 15 significant digits
    // are exact; PostgreSQL's numeric holds whatever a column declares.
    int exactDecimalDigits() const override;

    // Rolls back what is pending and closes the connection. Later calls
    // fail with SQLCode -1.
    void disconnect();

    // An object that is not connected: every call fails with SQLCode -1
    // and "not connected" (what the global sqlca is before connecting).
    static std::unique_ptr<SqlTransaction> unconnected(const Settings& settings = {});

    const Settings& settings() const { return settings_; }

    // --- faults on demand (tests only) ------------------------------------
    // Statements run inside units of work (db::UnitOfWork) are counted from
    // the moment a plan is armed, across units: each selectInto, query,
    // insertIdentity and each statement of an execute is one. The planned
    // fault fires once: the statement fails without running (SQLCode -1,
    // SQLDBCode 50000, SQLState "58000", a text naming it and its SQL), or the commit of
    // the next outermost unit fails, rolling the unit back. Statements and
    // commits outside units of work are neither counted nor failed.
    struct FaultPlan {
        long failStatement = 0;   // 1-based; 0 fails none (counting only)
        bool failCommit = false;
    };
    void armFaults(const FaultPlan& plan);
    void disarmFaults();
    // Statements counted since armFaults (the failed one included).
    long faultStatements() const { return faultCount_; }
    // Whether the armed fault has fired.
    bool faultFired() const { return faultFired_; }
    // The SQL of the statement the plan failed ("commit" for the commit).
    const std::string& faultSql() const { return faultSql_; }

    // --- units of work (used by db::UnitOfWork) ---------------------------
    // Nesting depth of the units of work open on this object.
    int unitDepth() const { return unitDepth_; }
    // The text the backend runs for `sql` (for messages and tests).
    std::string translate(const std::string& sql) const;

private:
    friend std::unique_ptr<SqlTransaction> connect(const Settings& settings, std::string& error);
    SqlTransaction(std::unique_ptr<detail::Backend> be, Settings settings);
    friend class UnitOfWork;
    friend void afterUnit(host::Transaction& tx, std::function<void()> after);
    void ok(long nrows);
    // Counts a statement inside a unit of work; false (SQLCode -1) when the
    // fault plan fails it.
    bool planned(const std::string& sql);
    void fail(long dbcode, const std::string& state, const std::string& text);
    bool ready();

    std::unique_ptr<detail::Backend> be_;
    Settings settings_;
    std::unique_ptr<detail::PlanCache> plans_;
    // Result sets report read errors here; null once this object is gone.
    std::shared_ptr<SqlTransaction*> self_;

    int unitDepth_ = 0;
    bool unitSpoiled_ = false;  // an inner unit ended without committing
    std::vector<std::function<void()>> afterUnit_;  // run when the outermost unit ends
    bool faultsArmed_ = false;
    FaultPlan plan_;
    long faultCount_ = 0;
    bool faultFired_ = false;
    std::string faultSql_;
};

// Opens a connection; nullptr with `error` set when it cannot. On
// PostgreSQL the T-SQL functions are (re)created in their own committed
// unit when they are missing or outdated.
std::unique_ptr<SqlTransaction> connect(const Settings& settings, std::string& error);

// The backend's DDL type for a type written in the system's terms:
//   char(n), varchar(n), text, decimal(p,s) / numeric(p,s), money,
//   integer / int, smallint, tinyint, bit, bigint, float / double, real,
//   datetime / smalldatetime, date, time, identity (primary key the database
//   numbers). `backend` is "sqlite" or "postgresql". Throws
//   std::invalid_argument naming the type when it is not one of these.
// SQLite: char(n) -> "char(n) COLLATE RTRIM" (compares ignoring trailing
// blanks, as PostgreSQL's char(n) does); identity -> "INTEGER PRIMARY KEY
// AUTOINCREMENT". PostgreSQL: decimal -> numeric, datetime -> timestamp,
// identity -> "integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY".
std::string ddlType(const std::string& backend, const std::string& declared);

}  // namespace db
