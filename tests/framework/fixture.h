// A fresh database with the system schema, a signed-in operator and the
// scripted operator interface, for the framework's tests.
#pragma once

#include <gtest/gtest.h>

#include "data/schema.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/login.h"
#include "framework/register.h"
#include "host/functions.h"
#include "host/ui.h"
#include "host/window.h"
#include "tests/support/backends.h"

namespace fwtest {

class FrameworkTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        testsupport::BackendTest::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_GE(data::installSchema(tx(), error), 0) << error;
        framework::setSqlca(&tx());
        framework::gvar.reset();
        framework::registerWindows();
        host::setClock(host::DateTime{{2026, 12, 21}, {10, 30, 0}});
        ASSERT_EQ(framework::addOperator(tx(), "0001", "张三", "01", "secret", error), 0) << error;
        scope_ = std::make_unique<host::ScopedOperator>(op);
    }
    void TearDown() override {
        host::resetWindows();
        scope_.reset();
        framework::setSqlca(nullptr);
        framework::gvar.reset();
        host::setClock(std::nullopt);
        EXPECT_TRUE(op.failures().empty()) << (op.failures().empty() ? "" : op.failures().front());
        testsupport::BackendTest::TearDown();
    }

    void signIn() { ASSERT_EQ(framework::login(tx(), "0001", "secret"), framework::LoginResult::Ok); }

    void exec(const std::string& sql, const host::Values& params = {}) {
        ASSERT_EQ(tx().execute(sql, params), 0) << sql << ": " << tx().SQLErrText;
    }
    long count(const std::string& sql, const host::Values& params = {}) {
        host::Value n;
        EXPECT_EQ(tx().selectInto(sql, params, {&n}), 0) << sql << ": " << tx().SQLErrText;
        return static_cast<long>(n.lng());
    }

    host::ScriptedOperator op;

private:
    std::unique_ptr<host::ScopedOperator> scope_;
};

}  // namespace fwtest
