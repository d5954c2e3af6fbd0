/*
 * Holds one shared transaction in a function-local static, created unconnected on first use, which
 * both accessors dereference.
 */
#include "db/sqlca.h"

namespace db {

namespace {
std::unique_ptr<SqlTransaction>& slot() {
    static std::unique_ptr<SqlTransaction> tx = SqlTransaction::unconnected();
    return tx;
}
}  // namespace

host::Transaction& sqlca() { return *slot(); }

SqlTransaction& sqlcaConnection() { return *slot(); }

// Destroys the previous object, so references taken earlier from either accessor must not be used
// afterwards.
void setSqlca(std::unique_ptr<SqlTransaction> tx) {
    slot() = tx ? std::move(tx) : SqlTransaction::unconnected();
}

}  // namespace db
