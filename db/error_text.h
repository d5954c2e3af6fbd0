// One text for a database failure, as the operator reads it: what happened
// in the system's words, and below it the database's own detail.
#pragma once

#include <string>

#include "host/transaction.h"

namespace db {

class UnitOfWork;

// The kinds of failure the operator is told apart.
enum class ErrorKind { Conflict, NumericOverflow, DuplicateKey, ConnectionLost, Other };

// The kind of a failure by its SQLDBCode and SQLSTATE (either may be
// empty/0): a deadlock or a lock that could not be had (PostgreSQL 40P01
// or 40001, SQLite busy or locked) is a Conflict.
ErrorKind errorKind(long dbCode, const std::string& sqlState);

// "headline\n<detail>": the headline names the kind (a conflict with
// another workstation, a number too large for its column, a duplicate
// key, a lost connection, or the database's code for any other failure);
// the detail is the database's text.
std::string errorText(long dbCode, const std::string& sqlState, const std::string& detail);
// The failure of the transaction object's last statement.
std::string errorText(const host::Transaction& tx);
// The failure of a unit of work's commit.
std::string errorText(const UnitOfWork& unit);

}  // namespace db
