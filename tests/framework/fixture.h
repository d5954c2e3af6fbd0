// A fresh database with the system schema, a signed-in operator and the
// scripted operator interface, for the framework's tests.
#pragma once

#include <gtest/gtest.h>

#include "framework/login.h"
#include "framework/tables.h"
#include "tests/support/session.h"
#include "tests/support/test_sheet.h"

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

    // A test sheet window W on the layout's own tables: the tables created,
    // the grids and the window registered, the operator signed in with the
    // right to it, and the main frame open.
    template <class W>
    void installTestSheet(const testsupport::TestSheetLayout& layout, const std::string& windowClass) {
        for (const std::string& sql : testsupport::testSheetTables(layout, backend())) exec(sql);
        ASSERT_EQ(tx().commit(), 0);
        framework::addSheetTables(layout.headTable, layout.lineTable);
        std::string error;
        ASSERT_TRUE(testsupport::addTestSheetGrids(layout, &error)) << error;
        host::WindowRegistry::add<W>(windowClass);
        signIn();
        ASSERT_EQ(framework::grantWindow(tx(), "0001", windowClass, error), 0) << error;
        ASSERT_EQ(host::Open("sys_w_main_frame"), 1);
    }
};

}  // namespace fwtest
