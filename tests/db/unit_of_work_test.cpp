// Units of work and the transaction's fault plan, on both backends.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/transaction.h"
#include "db/unit_of_work.h"
#include "host/ui.h"
#include "host/window.h"
#include "tests/support/backends.h"

namespace {

using host::Value;

class UnitOfWorkTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(tx().execute("create table t (k " + type("integer") + " primary key, v " + type("varchar(10)") + ")",
                               {}),
                  0)
            << tx().SQLErrText;
        ASSERT_EQ(tx().commit(), 0);
    }
    long rows() {
        Value n;
        EXPECT_EQ(tx().selectInto("select count(*) from t", {}, {&n}), 0) << tx().SQLErrText;
        tx().rollback();
        return static_cast<long>(n.lng());
    }
    // A second workstation's view: only what was committed.
    long committedRows() {
        std::string error;
        auto other = database().connectAgain(error);
        EXPECT_TRUE(other) << error;
        Value n;
        other->selectInto("select count(*) from t", {}, {&n});
        return static_cast<long>(n.lng());
    }
    void insert(int k) { EXPECT_EQ(tx().execute("insert into t (k, v) values (?, 'x')", {Value(k)}), 0); }
};

TEST_P(UnitOfWorkTest, EndsWithoutCommitRollBackAndCommitAnswers) {
    {
        db::UnitOfWork unit(tx());
        insert(1);
    }  // no commit: rolled back
    EXPECT_EQ(committedRows(), 0);
    EXPECT_EQ(rows(), 0);
    {
        db::UnitOfWork unit(tx());
        insert(2);
        EXPECT_TRUE(unit.commit());
        EXPECT_TRUE(unit.commit());  // answers again, commits nothing more
    }
    EXPECT_EQ(committedRows(), 1);
    {
        // A failing statement is left to the caller; the unit rolls back what went before.
        db::UnitOfWork unit(tx());
        insert(3);
        EXPECT_EQ(tx().execute("insert into t (k, v) values (2, 'dup')", {}), -1);
    }
    EXPECT_EQ(tx().SQLDBCode, 2627) << "the failure stays readable after the rollback";
    EXPECT_EQ(committedRows(), 1);
}

TEST_P(UnitOfWorkTest, InnerUnitsArePartsOfTheOuterOne) {
    {
        db::UnitOfWork outer(tx());
        insert(1);
        {
            db::UnitOfWork inner(tx());
            EXPECT_TRUE(inner.nested());
            insert(2);
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_EQ(committedRows(), 0) << "an inner commit keeps its work for the outer unit";
        EXPECT_TRUE(outer.commit());
    }
    EXPECT_EQ(rows(), 2);
    {
        db::UnitOfWork outer(tx());
        insert(3);
        { db::UnitOfWork inner(tx()); insert(4); }  // ends without commit
        insert(5);
        EXPECT_FALSE(outer.commit());
        EXPECT_FALSE(outer.text().empty());
    }
    EXPECT_EQ(rows(), 2) << "a spoiled unit keeps nothing";
    {
        // A bare commit cannot end a unit's work half way.
        db::UnitOfWork unit(tx());
        insert(6);
        EXPECT_EQ(tx().commit(), -1);
        EXPECT_EQ(committedRows(), 2);
        EXPECT_FALSE(unit.commit());
    }
    EXPECT_EQ(rows(), 2);
}

TEST_P(UnitOfWorkTest, PlannedFaultsFailOneStatementOrTheCommit) {
    insert(9);  // outside a unit: not counted
    ASSERT_EQ(tx().commit(), 0);
    // Counting only: a select, the two statements of one execute and a query are four.
    tx().armFaults({});
    {
        db::UnitOfWork unit(tx());
        Value n;
        EXPECT_EQ(tx().selectInto("select count(*) from t", {}, {&n}), 0);
        EXPECT_EQ(tx().execute("insert into t (k, v) values (1, 'a'); insert into t (k, v) values (2, 'b')", {}), 0);
        EXPECT_NE(tx().query("select k from t", {}), nullptr);
        EXPECT_TRUE(unit.commit());
    }
    EXPECT_EQ(tx().faultStatements(), 4);
    EXPECT_FALSE(tx().faultFired());

    struct Case {
        long statement;
        bool commit;
    };
    for (Case c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{0, true}}) {
        SCOPED_TRACE(c.commit ? "commit" : "statement " + std::to_string(c.statement));
        tx().armFaults({c.statement, c.commit});
        bool failed = false;
        {
            db::UnitOfWork unit(tx());
            failed = tx().execute("insert into t (k, v) values (3, 'c')", {}) != 0 ||
                     tx().execute("update t set v = 'd' where k = 3; delete from t where k = 9", {}) != 0;
            if (failed) {
                EXPECT_EQ(tx().SQLDBCode, 50000);
            } else {
                failed = !unit.commit();
                EXPECT_EQ(unit.code(), 50000);
            }
        }
        EXPECT_TRUE(failed);
        EXPECT_TRUE(tx().faultFired());
        EXPECT_EQ(rows(), 3);
        EXPECT_EQ(committedRows(), 3);
        // The fault fires once: the same unit again goes through.
        {
            db::UnitOfWork unit(tx());
            EXPECT_EQ(tx().execute("insert into t (k, v) values (3, 'c')", {}), 0);
            EXPECT_TRUE(unit.commit());
        }
        EXPECT_EQ(rows(), 4);
        tx().disarmFaults();
        ASSERT_EQ(tx().execute("delete from t where k = 3", {}), 0);
        ASSERT_EQ(tx().commit(), 0);
    }
}

TEST_P(UnitOfWorkTest, ASecondStatementInOneTextIsRefused) {
    Value n;
    EXPECT_EQ(tx().selectInto("select count(*) from t; delete from t", {}, {&n}), -1);
    EXPECT_EQ(tx().SQLDBCode, 102) << tx().SQLErrText;
    EXPECT_EQ(tx().query("select k from t; delete from t", {}), nullptr);
    EXPECT_EQ(tx().selectInto("select count(*) from t; -- the end", {}, {&n}), 0) << tx().SQLErrText;
}

// What is told about a unit waits until the outermost unit has ended, so a
// second workstation can write the rows the unit had locked while the box
// is open; the text keeps the failure it quoted.
TEST_P(UnitOfWorkTest, WhatIsToldAfterAUnitWaitsUntilItsLocksAreGone) {
    ASSERT_EQ(tx().execute("insert into t (k, v) values (1, 'a')", {}), 0);
    ASSERT_EQ(tx().commit(), 0);
    db::Settings other = database().settings();
    other.busyTimeoutMs = 200;  // a held lock shows as a failure, not as a wait
    std::string error;
    auto second = db::connect(other, error);
    ASSERT_TRUE(second) << error;
    if (backend() == "postgresql") {
        ASSERT_EQ(second->execute("set lock_timeout = '500ms'", {}), 0) << second->SQLErrText;
        ASSERT_EQ(second->commit(), 0);
    }
    // The second workstation's write, as an operator's answer would trigger it.
    auto secondWrites = [&]() {
        const int rc = second->execute("update t set v = 'other' where k = 1", {});
        const std::string why = second->SQLErrText;
        second->commit();
        return rc == 0 ? std::string("written") : "refused: " + why;
    };

    std::vector<std::string> told;
    db::afterUnit(tx(), [&] { told.push_back("no unit"); });
    EXPECT_EQ(told, std::vector<std::string>{"no unit"});  // no unit open: at once
    told.clear();

    {
        db::UnitOfWork outer(tx());
        ASSERT_EQ(tx().execute("update t set v = 'mine' where k = 1", {}), 0);
        {
            db::UnitOfWork inner(tx());
            EXPECT_EQ(tx().execute("insert into t (k, v) values (1, 'dup')", {}), -1);
            const std::string failure = tx().SQLErrText;
            db::afterUnit(tx(), [&, failure] { told.push_back("failed: " + failure + " / " + secondWrites()); });
            db::afterUnit(tx(), [&] { told.push_back("second box"); });
        }  // the inner unit ends, the outer one still holds the row
        EXPECT_TRUE(told.empty());
    }  // rolled back: now the boxes
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find("failed: "), std::string::npos);
    EXPECT_GT(told[0].size(), std::string("failed:  / written").size()) << "the database's text is kept";
    EXPECT_NE(told[0].find("/ written"), std::string::npos) << told[0];
    EXPECT_EQ(told[1], "second box");
    told.clear();

    // After a commit, and after a commit that fails, alike.
    {
        db::UnitOfWork unit(tx());
        ASSERT_EQ(tx().execute("update t set v = 'mine' where k = 1", {}), 0);
        db::afterUnit(tx(), [&] { told.push_back(secondWrites()); });
        EXPECT_TRUE(unit.commit());
    }
    EXPECT_EQ(told, std::vector<std::string>{"written"});
    told.clear();
    tx().armFaults({0, true});
    {
        db::UnitOfWork unit(tx());
        ASSERT_EQ(tx().execute("update t set v = 'mine' where k = 1", {}), 0);
        db::afterUnit(tx(), [&] { told.push_back(secondWrites()); });
        EXPECT_FALSE(unit.commit());
        EXPECT_EQ(told, std::vector<std::string>{"written"});
    }
    tx().disarmFaults();
    EXPECT_EQ(told.size(), 1u);  // run once
}

// A box that a test leaves unanswered still fails the test from a unit's end.
TEST_P(UnitOfWorkTest, AnExceptionFromWhatIsToldPassesOn) {
    EXPECT_THROW(
        {
            db::UnitOfWork unit(tx());
            db::afterUnit(tx(), [] { throw std::runtime_error("unanswered"); });
        },
        std::runtime_error);
    EXPECT_EQ(tx().unitDepth(), 0);
}

// The box guard of the scripted operator: a box, a modal dialog or a file
// choice shown while a unit of work of this thread is open is recorded;
// what is shown once the unit has ended, or while another thread's
// connection holds a unit, is not.
TEST_P(UnitOfWorkTest, TheBoxGuardRecordsWhatIsShownWhileAUnitIsOpen) {
    host::ScriptedOperator op;
    op.setBoxGuard(true);
    op.setHandler([](const host::ShownBox&) { return 1; });
    host::ScopedOperator scoped(op);
    auto guarded = [&] { return op.guardFailures().size(); };

    host::MessageBox("标题", "没有单元");
    EXPECT_EQ(guarded(), 0u) << "no unit open";
    {
        db::UnitOfWork unit(tx());
        insert(1);
        host::MessageBox("商业管理系统", "保存失败");
        ASSERT_EQ(guarded(), 1u);
        EXPECT_EQ(op.guardFailures()[0], "box shown while a unit of work is open: 商业管理系统 / 保存失败");
        EXPECT_EQ(op.failures().size(), 1u) << "a guard failure is a failure of the operator";
        {
            db::UnitOfWork inner(tx());
            EXPECT_TRUE(inner.commit());
        }
        host::MessageBox("商业管理系统", "内层单元结束后");
        EXPECT_EQ(guarded(), 2u) << "the outer unit is still open";
        // Told after the unit: shown once it has rolled back.
        db::afterUnit(tx(), [] { host::MessageBox("商业管理系统", "单元结束后"); });
        EXPECT_EQ(op.boxes().size(), 3u);
    }
    EXPECT_EQ(op.boxes().size(), 4u);
    EXPECT_EQ(guarded(), 2u) << "what afterUnit shows waits for the end of the unit";
    {
        db::UnitOfWork unit(tx());
        insert(2);
        EXPECT_TRUE(unit.commit());
        host::MessageBox("商业管理系统", "已保存");
    }
    {
        db::UnitOfWork unit(tx());
        insert(3);
        unit.rollback();
        host::MessageBox("商业管理系统", "已撤销");
    }
    EXPECT_EQ(guarded(), 2u) << "after a commit or a rollback nothing is held";

    // A modal dialog and a file choice inside a unit.
    {
        db::UnitOfWork unit(tx());
        host::Window dialog("w_dialog");
        dialog.Title = "选择";
        op.onDialog([](host::Window&) {});
        op.runModal(dialog);
        op.chooseFileAnswer("");
        op.chooseFile(host::FileMode::Save, "导出", "Text files (*.txt),*.txt", "a.txt");
    }
    ASSERT_EQ(guarded(), 4u);
    EXPECT_EQ(op.guardFailures()[2], "box shown while a unit of work is open: w_dialog / 选择");
    EXPECT_EQ(op.guardFailures()[3], "box shown while a unit of work is open: 导出 / a.txt");

    // Another workstation (another thread's connection) holds a unit while
    // this one shows a box: not this workstation's lock.
    std::string error;
    auto other = database().connectAgain(error);
    ASSERT_TRUE(other) << error;
    std::mutex m;
    std::condition_variable cv;
    bool open = false, shown = false;
    std::thread second([&] {
        db::UnitOfWork unit(*other);
        other->execute("insert into t (k, v) values (9, 'other')", {});
        std::unique_lock<std::mutex> lock(m);
        open = true;
        cv.notify_all();
        cv.wait(lock, [&] { return shown; });
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return open; });
    }
    host::MessageBox("商业管理系统", "另一工作站的单元");
    {
        std::lock_guard<std::mutex> lock(m);
        shown = true;
    }
    cv.notify_all();
    second.join();
    EXPECT_EQ(guarded(), 4u);

    // Off: nothing is recorded.
    op.setBoxGuard(false);
    {
        db::UnitOfWork unit(tx());
        host::MessageBox("商业管理系统", "不检查");
    }
    EXPECT_EQ(guarded(), 4u);
}

// The guard is switched on by the environment when the operator is made.
TEST(BoxGuard, OnUnlessTheEnvironmentTurnsItOff) {
    const char* was = std::getenv("BACKOFFICE_BOX_GUARD");
    std::string saved = was ? was : "";
    ::setenv("BACKOFFICE_BOX_GUARD", "1", 1);
    EXPECT_TRUE(host::ScriptedOperator().boxGuard());
    ::setenv("BACKOFFICE_BOX_GUARD", "0", 1);
    EXPECT_FALSE(host::ScriptedOperator().boxGuard());
    ::unsetenv("BACKOFFICE_BOX_GUARD");
    EXPECT_TRUE(host::ScriptedOperator().boxGuard()) << "on by default";
    if (was) ::setenv("BACKOFFICE_BOX_GUARD", saved.c_str(), 1);
}

BACKOFFICE_INSTANTIATE_BACKENDS(UnitOfWorkTest);

}  // namespace
