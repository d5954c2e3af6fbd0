// The test fixture of the redemption dialog: demo data, the pick-up bill
// windows, operator 1001 signed in as the module's administrator (every
// button enabled), two issued bills of a printed batch, and the dialog
// opened around a test's body.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/global.h"
#include "host/ui.h"
#include "host/window.h"
#include "pickup_bills/register.h"
#include "pickup_bills/vrel_sm_dw_salesheet_get.h"
#include "pickup_bills/vrel_sm_w_sheet_saleaudit_batch.h"
#include "tests/pickup_bills/workstations.h"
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
        // The bills the tests hand in: T0001 (C001, 100) and T0002 (C002,
        // 50.50), both issued, of batch PB0009, printed.
        exec("insert into sm_t_salesheet_batch (sheet_no, customer_no, sheet_amt, approve_flag, oper_date) "
             "values ('PB0009', 'C001', 150.5, '2', '2009-03-01 09:00:00')");
        exec("insert into sm_t_salesheet (sheet_no, voucher_no, cust_no, real_amount, other1, approve_flag) values "
             "('BT0001', 'PB0009', 'C001', 100, 'T0001', '1'), ('BT0002', 'PB0009', 'C002', 50.5, 'T0002', '1')");
        ASSERT_EQ(tx().commit(), 0);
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
