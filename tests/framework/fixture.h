// A fresh database with the system schema, a signed-in operator and the
// scripted operator interface, for the framework's tests.
#pragma once

#include <gtest/gtest.h>

#include "framework/login.h"
#include "tests/support/session.h"

namespace fwtest {

class FrameworkTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        host::setClock(host::DateTime{{2026, 12, 21}, {10, 30, 0}});
        ASSERT_EQ(framework::addOperator(tx(), "0001", "张三", "01", "secret", error), 0) << error;
    }

    void signIn() { ASSERT_EQ(framework::login(tx(), "0001", "secret"), framework::LoginResult::Ok); }
};

}  // namespace fwtest
