// The test fixture of the redemption dialog: demo data, the pick-up bill
// windows, operator 1001 signed in as the module's administrator (every
// button enabled), and the dialog opened around a test's body.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "framework/global.h"
#include "host/ui.h"
#include "host/window.h"
#include "pickup_bills/register.h"
#include "pickup_bills/vrel_sm_dw_salesheet_get.h"
#include "tests/support/session.h"

namespace redeemtest {

class RedeemDialogTest : public testsupport::SessionTest {
protected:
    RedeemDialogTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(removeDemoPickupBills());
        pickup_bills::registerWindows();
        ASSERT_NO_FATAL_FAILURE(logIn());
        framework::gvar.admin_oper_id = "1001";
    }

    // Opens the dialog, runs `body` in it while it is open, then closes it.
    void inDialog(const std::function<void(pickup_bills::vrel_sm_dw_salesheet_get&)>& body) {
        op.onDialog("vrel_sm_dw_salesheet_get", [&](host::Window& w) {
            body(dynamic_cast<pickup_bills::vrel_sm_dw_salesheet_get&>(w));
            host::Close(&w);
        });
        ASSERT_EQ(host::Open("vrel_sm_dw_salesheet_get"), 1);
        EXPECT_EQ(op.pendingDialogs(), 0u);
    }
};

}  // namespace redeemtest
