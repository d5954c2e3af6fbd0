#include "db/unit_of_work.h"

#include <cassert>
#include <exception>
#include <utility>
#include <vector>

#include "db/transaction.h"
#include "host/ui.h"

namespace db {

namespace {
// The outermost units of work open on this thread, over every transaction
// object: a box shown by this thread while one is open waits with its locks
// held. Units of another thread (another workstation of a test) are not
// counted.
thread_local int t_openUnits = 0;

// Tells the host's operator interface whether a unit of work is open.
[[maybe_unused]] const bool g_probeInstalled = [] {
    host::setUnitOpenProbe([] { return t_openUnits > 0; });
    return true;
}();
}  // namespace

void afterUnit(host::Transaction& tx, std::function<void()> after) {
    if (!after) return;
    auto* sql = dynamic_cast<SqlTransaction*>(&tx);
    if (!sql || sql->unitDepth_ == 0) {
        after();
        return;
    }
    sql->afterUnit_.push_back(std::move(after));
}

void UnitOfWork::runAfterUnit() {
    if (nested_ || !sql_ || sql_->unitDepth_ > 0) return;
    // Taken out first: what runs may open units of its own.
    std::vector<std::function<void()>> pending = std::move(sql_->afterUnit_);
    sql_->afterUnit_.clear();
    const bool unwinding = std::uncaught_exceptions() > 0;
    for (auto& f : pending) {
        if (!unwinding) {
            f();
            continue;
        }
        try {
            f();
        } catch (...) {
            // Another exception is already ending this unit.
        }
    }
}

UnitOfWork::UnitOfWork(host::Transaction& tx) : tx_(tx), sql_(dynamic_cast<SqlTransaction*>(&tx)) {
    if (!sql_) return;
    nested_ = sql_->unitDepth_ > 0;
    if (!nested_) {
        sql_->unitSpoiled_ = false;
        ++t_openUnits;
    }
    ++sql_->unitDepth_;
}

UnitOfWork::~UnitOfWork() noexcept(false) {
    if (state_ == State::Open) rollback();
}

bool UnitOfWork::intact() const { return state_ == State::Open && !(sql_ && sql_->unitSpoiled_); }

void UnitOfWork::end() {
    // Units end in the reverse order of their opening: this one is the
    // innermost open unit, and the outermost leaves no unit open.
    assert(!sql_ || sql_->unitDepth_ > 0);
    if (sql_ && sql_->unitDepth_ > 0) --sql_->unitDepth_;
    assert(!sql_ || nested_ || sql_->unitDepth_ == 0);
    if (sql_ && !nested_ && t_openUnits > 0) --t_openUnits;
}

bool UnitOfWork::commit() {
    if (state_ != State::Open) return state_ == State::Committed;
    if (nested_) {
        end();
        state_ = State::Committed;
        return true;
    }
    bool spoiled = sql_ && sql_->unitSpoiled_;
    bool planned = sql_ && sql_->faultsArmed_ && sql_->plan_.failCommit && !sql_->faultFired_;
    // The unit is closed before the commit, so that the transaction object
    // takes the commit as the unit's own.
    end();
    if (spoiled || planned) {
        tx_.rollback();
        if (planned) sql_->faultFired_ = true, sql_->faultSql_ = "commit";
        code_ = spoiled ? -1 : 50000;
        text_ = spoiled ? "a part of the unit of work failed; nothing of it was kept"
                        : "planned fault: the commit of the unit of work fails";
        sqlState_ = spoiled ? "25000" : "58000";
        sql_->fail(code_, sqlState_, text_);
        state_ = State::Failed;
        runAfterUnit();
        return false;
    }
    if (tx_.commit() != 0) {
        code_ = tx_.SQLDBCode;
        text_ = tx_.SQLErrText;
        if (sql_) sqlState_ = sql_->SQLState;
        tx_.rollback();
        // The failure stays what the caller reads, not the rollback's answer.
        tx_.SQLCode = -1;
        tx_.SQLDBCode = code_;
        tx_.SQLErrText = text_;
        if (sql_) sql_->SQLState = sqlState_;
        state_ = State::Failed;
        runAfterUnit();
        return false;
    }
    state_ = State::Committed;
    runAfterUnit();
    return true;
}

void UnitOfWork::rollback() {
    if (state_ != State::Open) return;
    state_ = State::RolledBack;
    if (nested_) {
        end();
        if (sql_) sql_->unitSpoiled_ = true;
        return;
    }
    end();
    // The status of the statement that failed stays readable after the
    // rollback.
    long code = tx_.SQLCode, dbcode = tx_.SQLDBCode, nrows = tx_.SQLNRows;
    std::string text = tx_.SQLErrText;
    std::string state = sql_ ? sql_->SQLState : std::string();
    tx_.rollback();
    tx_.SQLCode = code;
    tx_.SQLDBCode = dbcode;
    tx_.SQLErrText = text;
    tx_.SQLNRows = nrows;
    if (sql_) sql_->SQLState = state;
    runAfterUnit();
}

}  // namespace db
