// Tests on both database backends.
//
//   class MyTest : public testsupport::BackendTest {};
//   TEST_P(MyTest, Something) { tx().execute("create table ...", {}); ... }
//   BACKOFFICE_INSTANTIATE_BACKENDS(MyTest);
//
// Each test gets a fresh, empty database: SQLite a temporary file,
// PostgreSQL a schema of its own (created for the test, first in the
// search path of every connection the test opens, dropped at the end) on
// the server named by BACKOFFICE_PG_DSN, so that tests can run in
// parallel. A missing or unreachable server fails the test; it is never
// skipped. scripts/test.sh starts the server and sets the variable.
//
// Link the test with the CMake target `test_support` (or db and GTest).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "db/transaction.h"

namespace testsupport {

inline std::vector<std::string> backends() { return {"sqlite", "postgresql"}; }

inline std::string backendName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

inline std::string uniqueTag() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d_%d_%08x", static_cast<int>(::getpid()), counter++, rd());
    return buf;
}

// A fresh, empty database on one backend, removed when destroyed.
class FreshDatabase {
public:
    explicit FreshDatabase(const std::string& backend) {
        settings_.backend = backend;
        if (backend == "sqlite") {
            path_ = std::filesystem::temp_directory_path() / ("backoffice-test-" + uniqueTag() + ".db");
            settings_.sqlitePath = path_.string();
        } else if (backend == "postgresql") {
            const char* dsn = std::getenv("BACKOFFICE_PG_DSN");
            if (!dsn || !*dsn) {
                error_ = "BACKOFFICE_PG_DSN is not set: the PostgreSQL tests need a server "
                         "(scripts/test.sh starts one)";
                return;
            }
            db::Settings admin;
            admin.backend = backend;
            admin.pgConninfo = dsn;
            admin_ = db::connect(admin, error_);
            if (!admin_) {
                error_ = "PostgreSQL at BACKOFFICE_PG_DSN is not reachable: " + error_;
                return;
            }
            schema_ = "t_" + uniqueTag();
            if (admin_->execute("create schema " + schema_, {}) != 0 || admin_->commit() != 0) {
                error_ = "cannot create the test schema: " + admin_->SQLErrText;
                schema_.clear();
                return;
            }
            settings_.pgConninfo = std::string(dsn) + " options='-csearch_path=" + schema_ + ",public'";
        } else {
            error_ = "unknown backend " + backend;
            return;
        }
        tx_ = db::connect(settings_, error_);
    }

    ~FreshDatabase() {
        tx_.reset();
        if (admin_ && !schema_.empty()) {
            admin_->rollback();
            admin_->execute("drop schema " + schema_ + " cascade", {});
            admin_->commit();
        }
        if (!path_.empty()) {
            std::error_code ec;
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                std::filesystem::remove(path_.string() + suffix, ec);
        }
    }

    FreshDatabase(const FreshDatabase&) = delete;
    FreshDatabase& operator=(const FreshDatabase&) = delete;

    bool ok() const { return tx_ != nullptr; }
    const std::string& error() const { return error_; }
    db::SqlTransaction& tx() { return *tx_; }
    const db::Settings& settings() const { return settings_; }
    const std::string& backend() const { return settings_.backend; }

    // Another connection to the same database (another workstation).
    std::unique_ptr<db::SqlTransaction> connectAgain(std::string& error) const {
        return db::connect(settings_, error);
    }

private:
    db::Settings settings_;
    std::filesystem::path path_;
    std::string schema_;
    std::unique_ptr<db::SqlTransaction> admin_;
    std::unique_ptr<db::SqlTransaction> tx_;
    std::string error_;
};

// Fixture parametrised by the backend name.
class BackendTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        db_ = std::make_unique<FreshDatabase>(GetParam());
        ASSERT_TRUE(db_->ok()) << GetParam() << ": " << db_->error();
    }
    void TearDown() override { db_.reset(); }

    db::SqlTransaction& tx() { return db_->tx(); }
    FreshDatabase& database() { return *db_; }
    const std::string& backend() const { return GetParam(); }
    // The backend's DDL type (db::ddlType) for this test's backend.
    std::string type(const std::string& declared) const { return db::ddlType(GetParam(), declared); }

private:
    std::unique_ptr<FreshDatabase> db_;
};

}  // namespace testsupport

#define BACKOFFICE_INSTANTIATE_BACKENDS(Suite)                                                   \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::ValuesIn(::testsupport::backends()), \
                             ::testsupport::backendName)
