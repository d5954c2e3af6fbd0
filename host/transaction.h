// The transaction object as the host sees it. Scripts use it for embedded
// SQL (singleton selects, cursors, DML, commit/rollback) and the grid
// engine uses it to retrieve and update. The database layer implements the
// backend; nothing above it knows which database it talks to.
//
// SQL text uses '?' for bound parameters. Every value an operator typed
// reaches the database as a bound parameter, never as text in the SQL.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/value.h"

namespace host {

struct ColumnInfo {
    std::string name;      // result column name, lower case
    VType type = VType::String;
    std::string dbType;    // "char(14)", "decimal(18,4)", "datetime", "long", ...
    int length = 0;        // characters for char(n) / varchar(n), 0 when unknown
    int scale = 0;         // decimal places for decimal columns
};

// Rows of a query, read one at a time.
class ResultSet {
public:
    virtual ~ResultSet() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // Advances to the next row: 1 a row, 0 the end, -1 an error (the
    // transaction's SQLCode / SQLErrText tell which).
    virtual int next() = 0;
    // Value of column i (0-based) of the current row, typed by columns()[i].
    virtual Value get(int i) const = 0;
    // The same value for a caller that keeps it and does not read the
    // column of this row again (a grid's retrieve): a result set that holds
    // its rows may move the value out instead of copying it.
    virtual Value take(int i) { return get(i); }
    // take(0) .. take(n - 1) into out[0] .. out[n - 1], for a caller that
    // reads whole rows (n at most columns().size()).
    virtual void takeRow(Value* out, int n) {
        for (int i = 0; i < n; ++i) out[i] = take(i);
    }
};

// SQLDBCode of a grid update whose UPDATE or DELETE found no row: the row
// was changed or deleted since it was retrieved (at another workstation).
inline constexpr long kRowChangedDbCode = -3;

class Transaction {
public:
    virtual ~Transaction() = default;

    // Status of the last statement, as scripts read it.
    long SQLCode = 0;        // 0 success, 100 no row, -1 error
    long SQLDBCode = 0;      // the server's error code
    std::string SQLErrText;  // the server's error text
    long SQLNRows = 0;       // rows touched by the last DML / fetched

    virtual bool connected() const = 0;
    // Name of the backend ("sqlite" or "postgresql") for status lines.
    virtual std::string backend() const = 0;

    // --- embedded SQL -------------------------------------------------
    // Singleton select: on one row stores the columns into `into` (in
    // order) and sets SQLCode 0; on no row SQLCode 100; on error -1. On 100
    // or -1 the host variables are left unchanged. More than one row is an
    // error (-1), as on the original server.
    virtual int selectInto(const std::string& sql, const Values& params,
                           std::vector<Value*> into) = 0;
    // INSERT/UPDATE/DELETE/DDL; SQLNRows gets the count; answers SQLCode.
    virtual int execute(const std::string& sql, const Values& params) = 0;
    // INSERT that reads back the new value of an identity column.
    virtual int insertIdentity(const std::string& sql, const Values& params,
                               const std::string& identityColumn, Value& newId) = 0;
    // A query read row by row (cursors, retrieves). nullptr on error, with
    // SQLCode -1 and the error text set.
    virtual std::unique_ptr<ResultSet> query(const std::string& sql, const Values& params) = 0;
    // The result columns of a query without reading its rows (for
    // SyntaxFromSQL). Answers false on error.
    virtual bool describe(const std::string& sql, const Values& params,
                          std::vector<ColumnInfo>& out) = 0;

    virtual int commit() = 0;
    virtual int rollback() = 0;

    // Significant digits of a decimal that the database stores exactly
    // (a server's exact numeric holds more than any column declares).
    virtual int exactDecimalDigits() const { return 38; }
};

}  // namespace host
