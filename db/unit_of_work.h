// A unit of work as an object: every path that writes opens one, and its
// destructor rolls back unless commit() succeeded, so no return, early exit
// or exception can leave half a unit pending.
//
//   db::UnitOfWork unit(tx);
//   if (tx.execute("update ...", {no}) < 0) return fail(tx.SQLErrText);  // rolled back
//   if (!unit.commit()) return fail(unit.code(), unit.text());          // rolled back too
//
// Units nest: a unit opened while another is open on the same transaction
// object is a part of the outer one. Its commit() keeps its work for the
// outer unit (answering true) and commits nothing; ending without commit()
// spoils the outer unit, whose commit() then rolls everything back and
// answers false. Only the outermost unit talks to the database.
//
// While a unit is open on a db::SqlTransaction, a bare commit() of the
// transaction is refused (SQLCode -1) and a bare rollback() ends the unit's
// work and spoils it: the unit owns the end of its work.
//
// Nothing is asked or told while a unit holds its locks: a message about a
// unit is handed to afterUnit(), which shows it once the outermost unit has
// ended (its rows, and on SQLite the whole database, are free again).
#pragma once

#include <functional>
#include <string>

#include "host/transaction.h"

namespace db {

class SqlTransaction;

// Runs `after` once the outermost unit of work open on `tx` has ended,
// committed or rolled back; at once when no unit is open (or `tx` is
// another kind of transaction object). Several run in the order handed
// in. What they capture is taken when they are handed in, so a text that
// quotes the database's failure keeps it after the rollback.
void afterUnit(host::Transaction& tx, std::function<void()> after);

class UnitOfWork {
public:
    explicit UnitOfWork(host::Transaction& tx);
    // Rolls back an open unit, then runs what afterUnit() left for it. An
    // exception thrown by that (a test's unanswered box) passes on, unless
    // the unit is ended by another exception's unwinding.
    ~UnitOfWork() noexcept(false);
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    // Commits (the outermost unit) and answers whether it did. On false
    // the unit is rolled back and code() / text() keep the database's
    // SQLDBCode and SQLErrText of the failure. A second call answers the
    // first one's result.
    bool commit();
    // Ends the unit now without keeping its work (what the destructor does).
    void rollback();

    bool committed() const { return state_ == State::Committed; }
    long code() const { return code_; }
    const std::string& text() const { return text_; }
    // The SQLSTATE of the failure (db::errorText tells the kinds apart by it).
    const std::string& sqlState() const { return sqlState_; }
    // Whether the work so far can still be committed: false once a bare
    // rollback or an inner unit that ended without commit spoiled it.
    bool intact() const;
    // Whether this unit is a part of an outer one.
    bool nested() const { return nested_; }

private:
    enum class State { Open, Committed, Failed, RolledBack };
    void end();
    // Runs what afterUnit() left, once the outermost unit has ended.
    void runAfterUnit();

    host::Transaction& tx_;
    SqlTransaction* sql_ = nullptr;  // null for another kind of transaction object
    bool nested_ = false;
    State state_ = State::Open;
    long code_ = 0;
    std::string text_;
    std::string sqlState_;
};

}  // namespace db
