// Another workstation on the test's database: a connection of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/transaction.h"
#include "tests/support/backends.h"

namespace pickuptest {

// A connection whose writes give up after a moment instead of waiting for
// a lock another workstation holds (SQLite: the busy wait; PostgreSQL: the
// lock timeout).
inline std::unique_ptr<db::SqlTransaction> impatientWorkstation(const testsupport::FreshDatabase& database) {
    db::Settings s = database.settings();
    s.busyTimeoutMs = 300;
    const std::string options = "options='";
    const std::size_t at = s.pgConninfo.find(options);
    if (at != std::string::npos) s.pgConninfo.insert(at + options.size(), "-clock_timeout=300 ");
    std::string error;
    auto c = db::connect(s, error);
    EXPECT_TRUE(c) << error;
    return c;
}

// Whether that workstation can run `sql` and commit at once; else the
// database's text.
inline std::string writesAtOnce(db::SqlTransaction& other, const std::string& sql) {
    if (other.execute(sql, {}) < 0) {
        const std::string why = other.SQLErrText;
        other.rollback();
        return why;
    }
    if (other.commit() != 0) return other.SQLErrText;
    return "written";
}

}  // namespace pickuptest
