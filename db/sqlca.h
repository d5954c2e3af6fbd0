// The application's global transaction object. Scripts write
//   db::sqlca().selectInto("select ... where x = ?", {x}, {&a, &b});
//   if (db::sqlca().SQLCode != 0) ...
// Until setSqlca() gives it a connection, every call fails with SQLCode -1
// ("not connected").
#pragma once

#include <memory>

#include "db/transaction.h"

namespace db {

host::Transaction& sqlca();
// The same object with the database layer's extras (disconnect, settings).
SqlTransaction& sqlcaConnection();
// Replaces the global object; the previous one is disconnected (what it
// had not committed is rolled back). nullptr leaves it unconnected.
void setSqlca(std::unique_ptr<SqlTransaction> tx);

}  // namespace db
