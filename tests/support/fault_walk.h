// Walks every statement of an action's units of work with the transaction's
// fault plan: each statement in turn fails, then the commit, and after each
// failure the database holds nothing of the action, the operator was told
// once (plain messages; questions
// do not count), the window is as before (the test's check) and doing the action
// again without a fault writes what a clean run writes.
//
//   testsupport::FaultWalk walk;
//   walk.prepare = [&] { ...fresh rows and a fresh window, filled as the operator left it... };
//   walk.act = [&] { w->uo_1.press(2); };                       // the save
//   walk.database = [&] { return rows("select ... from co_t_order_main ..."); };
//   walk.checkWindow = [&](const std::string& step) {
//       EXPECT_EQ(testsupport::gridText(w->dw_2), linesBefore) << step; };  // linesBefore: in prepare
//   long n = testsupport::walkFaults(tx(), op, walk);           // statements walked
//
// database() gives what the action writes as text, leaving out what differs
// between two clean runs (time stamps). prepare() is called before the clean
// run and before each failing step; it puts the database back as well.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "db/transaction.h"
#include "host/datawindow.h"
#include "host/transaction.h"
#include "host/ui.h"

namespace testsupport {

struct FaultWalk {
    std::function<void()> prepare;
    std::function<void()> act;
    std::function<std::string()> database;
    std::function<void(const std::string& step)> checkWindow;
};

// The rows of a query as text, one line per row, values separated by '|'
// (nulls as "NULL"), for FaultWalk::database.
inline std::string rowsText(host::Transaction& tx, const std::string& sql, const host::Values& params = {}) {
    std::string out;
    auto rs = tx.query(sql, params);
    if (!rs) return "query failed: " + tx.SQLErrText;
    while (rs->next() == 1) {
        for (std::size_t i = 0; i < rs->columns().size(); ++i) {
            host::Value v = rs->get(static_cast<int>(i));
            out += (i ? "|" : "") + (v.isNull() ? std::string("NULL") : v.str());
        }
        out += "\n";
    }
    return out;
}

// What a grid holds, as text for FaultWalk::checkWindow: per buffer its
// rows, each with its row status and every column's value and status.
inline std::string gridText(const host::DataGrid& dw) {
    std::string out;
    const struct {
        host::Buffer buffer;
        const char* name;
        long rows;
    } buffers[] = {{host::Buffer::Primary, "primary", dw.RowCount()},
                   {host::Buffer::Filter, "filter", dw.FilteredCount()},
                   {host::Buffer::Delete, "delete", dw.DeletedCount()}};
    for (const auto& b : buffers) {
        out += std::string(b.name) + " " + std::to_string(b.rows) + "\n";
        for (long r = 1; r <= b.rows; ++r) {
            out += host::itemStatusName(dw.GetItemStatus(r, 0, b.buffer));
            for (int c = 1; c <= dw.columnCount(); ++c) {
                host::Value v = dw.GetItem(r, c, b.buffer);
                out += " " + dw.columnName(c) + "=" + (v.isNull() ? std::string("NULL") : v.str());
                if (dw.GetItemStatus(r, c, b.buffer) != host::ItemStatus::NotModified) out += "*";
            }
            out += "\n";
        }
    }
    return out;
}

// Plain messages shown from box `from` on (questions are asked, not told).
inline std::size_t toldSince(const host::ScriptedOperator& op, std::size_t from) {
    std::size_t n = 0;
    for (std::size_t i = from; i < op.boxes().size(); ++i)
        if (host::buttonCount(op.boxes()[i].buttons) == 1) ++n;
    return n;
}

// Answers the number of statements the action runs inside units of work.
inline long walkFaults(db::SqlTransaction& tx, host::ScriptedOperator& op, const FaultWalk& w) {
    // A clean run: what the action writes and how many statements it runs.
    w.prepare();
    const std::string before = w.database();
    const std::size_t boxesBefore = op.boxes().size();
    tx.armFaults({});
    w.act();
    const long statements = tx.faultStatements();
    tx.disarmFaults();
    const std::size_t cleanTold = toldSince(op, boxesBefore);
    const std::string after = w.database();
    EXPECT_NE(before, after) << "the action writes nothing";
    EXPECT_GT(statements, 0) << "the action runs no statement inside a unit of work";

    for (long n = 1; n <= statements + 1; ++n) {
        const bool commit = n > statements;
        const std::string step = commit ? "failed commit" : "failed statement " + std::to_string(n);
        w.prepare();
        EXPECT_EQ(w.database(), before) << step << ": prepare() does not give the state before";
        db::SqlTransaction::FaultPlan plan;
        if (commit)
            plan.failCommit = true;
        else
            plan.failStatement = n;
        const std::size_t shown = op.boxes().size();
        tx.armFaults(plan);
        w.act();
        const bool fired = tx.faultFired();
        tx.disarmFaults();
        const std::string what = step + " (" + tx.faultSql() + ")";
        EXPECT_TRUE(fired) << step << ": the planned fault never came (the action ran another way)";
        EXPECT_EQ(w.database(), before) << what << ": the database keeps a part of the action";
        EXPECT_EQ(toldSince(op, shown), 1u)
            << what << ": the operator was told " << toldSince(op, shown) << " time(s)"
            << (op.boxes().size() > shown ? ", last: " + op.boxes().back().text : std::string());
        if (w.checkWindow) w.checkWindow(what);
        // The operator tries again: the action writes exactly what a clean run writes.
        const std::size_t again = op.boxes().size();
        w.act();
        EXPECT_EQ(w.database(), after) << step << ": the retry does not write what a clean run writes";
        EXPECT_EQ(toldSince(op, again), cleanTold) << step << ": the retry tells something else";
        if (::testing::Test::HasFailure()) break;
    }
    return statements;
}

}  // namespace testsupport
