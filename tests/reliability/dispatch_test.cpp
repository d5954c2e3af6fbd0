// An exception that escapes an event handler ends the operator's action
// only: the operator is told, and the window goes on working.
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/controls.h"
#include "host/ui.h"
#include "host/window.h"

namespace {

using host::Value;
using host::Values;

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override { previous_ = host::setUi(&op); }
    void TearDown() override {
        host::setUi(previous_);
        EXPECT_TRUE(op.failures().empty());
    }
    host::ScriptedOperator op;
    host::OperatorInterface* previous_ = nullptr;
};

TEST_F(Dispatch, AnExceptionInAnEventIsReportedAndTheControlStaysUsable) {
    host::CommandButton cb("cb_save");
    int runs = 0;
    cb.on("clicked", [&](const Values&) -> Value {
        if (++runs == 1) throw std::runtime_error("vector::at");
        return Value(0);
    });
    op.answer("OK");
    EXPECT_NO_THROW(cb.OperatorClick());
    ASSERT_EQ(op.boxes().size(), 1u);
    EXPECT_EQ(op.boxes()[0].icon, host::Icon::StopSign);
    EXPECT_NE(op.boxes()[0].text.find("系统内部错误"), std::string::npos);
    EXPECT_NE(op.boxes()[0].text.find("vector::at"), std::string::npos);
    // The next click runs as usual.
    EXPECT_NO_THROW(cb.OperatorClick());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(op.boxes().size(), 1u);
}

// An event triggered from inside another passes the exception to its
// caller, so the outer action stops too instead of going on half done.
TEST_F(Dispatch, ANestedEventStopsTheWholeAction) {
    host::CommandButton inner("cb_inner"), outer("cb_outer");
    bool after = false;
    inner.on("ue_work", [&](const Values&) -> Value { throw std::logic_error("broken"); });
    outer.on("clicked", [&](const Values&) -> Value {
        inner.TriggerEvent("ue_work");
        after = true;
        return Value(0);
    });
    op.answer("OK");
    outer.OperatorClick();
    EXPECT_FALSE(after);
    EXPECT_EQ(op.boxes().size(), 1u);
}

// The test harness's own stops are not swallowed.
TEST_F(Dispatch, AnUnansweredBoxStillFailsTheTest) {
    host::CommandButton cb("cb_x");
    cb.on("clicked", [&](const Values&) -> Value {
        host::MessageBox("t", "nobody answers");
        return Value(0);
    });
    EXPECT_THROW(cb.OperatorClick(), host::UnansweredBox);
    op.clear();
}

}  // namespace
