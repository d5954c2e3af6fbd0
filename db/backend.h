// Internal: what the transaction object needs from a backend.
#pragma once

#include <memory>
#include <string>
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

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string name() const = 0;
    // Runs one statement; on a failure the statement's effects are undone
    // and the unit of work stays open.
    virtual bool run(const std::string& sql, const host::Values& params, Result& out, Error& err) = 0;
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
// Right-trims blanks.
std::string rtrimBlanks(std::string s);
std::string lowerAscii(std::string s);

}  // namespace db::detail
