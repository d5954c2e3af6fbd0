// Fixtures for tests over the system's database on both backends.
//
//   DatabaseTest  a fresh database with the system's schema (or the demo
//                 data on top of it), the framework's transaction set to it;
//                 the test clock is put back at the end.
//   SessionTest   that, plus the framework's windows registered, the global
//                 variables reset and a ScriptedOperator (`op`) installed as
//                 the operator interface; a test ends with no unexpected
//                 message box or dialog left in op.failures().
//
//   class MyTest : public testsupport::SessionTest {
//   protected:
//       MyTest() : SessionTest(testsupport::Contents::DemoData) {}
//       void SetUp() override {
//           SessionTest::SetUp();
//           if (HasFatalFailure()) return;
//           orders::registerWindows();  // ...the test's own set-up
//       }
//   };
//   BACKOFFICE_INSTANTIATE_BACKENDS(MyTest);
//
// Header-only: link the test with framework, data and test_support.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/demo.h"
#include "data/schema.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/login.h"
#include "framework/register.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/ui.h"
#include "host/window.h"
#include "tests/support/backends.h"

namespace testsupport {

// What a fresh database holds before the test's own rows.
enum class Contents {
    Schema,    // the system's tables, empty
    DemoData,  // the tables with the demo master data
};

class DatabaseTest : public BackendTest {
protected:
    explicit DatabaseTest(Contents contents = Contents::Schema) : contents_(contents) {}

    void SetUp() override {
        BackendTest::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        if (contents_ == Contents::DemoData)
            ASSERT_GE(data::loadDemoData(tx(), error), 0) << error;
        else
            ASSERT_GE(data::installSchema(tx(), error), 0) << error;
        framework::setSqlca(&tx());
    }
    void TearDown() override {
        framework::setSqlca(nullptr);
        host::setClock(std::nullopt);
        BackendTest::TearDown();
    }

    void exec(const std::string& sql, const host::Values& params = {}) {
        ASSERT_EQ(tx().execute(sql, params), 0) << sql << ": " << tx().SQLErrText;
    }
    // Takes the demo's pick-up bills out (its face-value items, batches with
    // their bills, redemptions) for a test that brings its own.
    void removeDemoPickupBills() {
        for (const char* sql :
             {"delete from sm_t_salesheet_detail where sheet_no in (select sheet_no from sm_t_salesheet where "
              "voucher_no in (select sheet_no from sm_t_salesheet_batch))",
              "delete from sm_t_salesheet where voucher_no in (select sheet_no from sm_t_salesheet_batch)",
              "delete from sm_t_salesheet_batch", "delete from sm_t_salesheet_get",
              "delete from bi_t_item_info where item_no in ('0001', '0002', '0003', '0004', '0005')"})
            ASSERT_GE(tx().execute(sql, {}), 0) << sql << ": " << tx().SQLErrText;
        ASSERT_EQ(tx().commit(), 0) << tx().SQLErrText;
    }
    long count(const std::string& sql, const host::Values& params = {}) {
        host::Value n;
        EXPECT_EQ(tx().selectInto(sql, params, {&n}), 0) << sql << ": " << tx().SQLErrText;
        return static_cast<long>(n.lng());
    }

private:
    Contents contents_;
};

class SessionTest : public DatabaseTest {
protected:
    explicit SessionTest(Contents contents = Contents::Schema) : DatabaseTest(contents) {}

    void SetUp() override {
        DatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        framework::gvar.reset();
        framework::registerWindows();
        scope_ = std::make_unique<host::ScopedOperator>(op);
    }
    void TearDown() override {
        host::resetWindows();
        scope_.reset();
        framework::gvar.reset();
        EXPECT_TRUE(op.failures().empty()) << (op.failures().empty() ? "" : op.failures().front());
        DatabaseTest::TearDown();
    }

    // The operator moves to a cell, types the text and presses Enter; each
    // step must be taken.
    static void enterCell(host::DataGrid& dw, long row, const std::string& column, const std::string& text) {
        ASSERT_EQ(dw.OperatorSetCell(row, column), 1) << column;
        ASSERT_EQ(dw.OperatorType(text), 1) << column;
        ASSERT_EQ(dw.OperatorEnter(), 1) << column;
    }

    // Opens window `cls` with that parameter as the menu does; a window
    // that does not open as a W throws, which ends the test.
    template <class W>
    static W& openWindow(const std::string& cls, const std::string& parm) {
        host::Window* w = nullptr;
        EXPECT_EQ(host::OpenWithParm(cls, host::Parm(parm), &w), 1) << cls;
        auto* window = dynamic_cast<W*>(w);
        if (!window) throw std::runtime_error(cls + " did not open");
        return *window;
    }

    // The operator moves to a cell, types the text and presses Enter: what
    // Enter answers, -2 when the cell cannot be reached, -3 when the text
    // cannot be typed.
    static int typeInto(host::DataGrid& dw, long row, const std::string& column, const std::string& text) {
        if (dw.OperatorSetCell(row, column) < 0) return -2;
        if (dw.OperatorType(text) < 0) return -3;
        return dw.OperatorEnter();
    }

    // Plain messages and warnings are taken with their one button;
    // questions still need an answer queued by the test.
    void takePlainMessages() {
        op.setHandler([](const host::ShownBox& b) { return host::buttonCount(b.buttons) == 1 ? 1 : 0; });
    }

    // Starts an operator's session as the program does: the settings read
    // from the database, plain messages taken, operator 1001 logged in.
    // Call it with ASSERT_NO_FATAL_FAILURE after registering the windows.
    void logIn() {
        framework::loadSettings(&tx(), "");
        takePlainMessages();
        ASSERT_EQ(framework::login(tx(), "1001", "1001"), framework::LoginResult::Ok);
    }

    host::ScriptedOperator op;

private:
    std::unique_ptr<host::ScopedOperator> scope_;
};

}  // namespace testsupport
