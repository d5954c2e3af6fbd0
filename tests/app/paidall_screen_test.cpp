// The collect-now dialog on screen, opened by the sales sheet's approval:
// the approval asks whether to collect now, the dialog shows the amount
// still due, the operator chooses "部分", types 1000 and presses OK; the
// receipt of 1000 is written and the head shows "部分付款". A second
// approval is collected in full and one is closed with the close box.
// BACKOFFICE_TEST_PNG keeps a picture of the dialog.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/menu.h"
#include "app/qt_operator.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/window_view.h"
#include "tests/app/app_test_support.h"
#include "framework/windows.h"
#include "host/window.h"

namespace {

using apptest::qs;

// Answers message boxes with their first button (Yes, OK) and keeps their
// texts; runs `dialog` once on the collect-now dialog when it shows.
class Operator : public apptest::BoxLog {
public:
    // Both callbacks go to BoxLog before dialog and op_ are constructed, so the second one may run
    // only once this object is complete. A box without buttons yields a null button instead of a
    // read past the end of the list.
    explicit Operator(app::QtOperator& op)
        : BoxLog([](QMessageBox& box) { return box.buttons().isEmpty() ? nullptr : box.buttons().first(); },
                 [this] { dialogShown(); }),
          op_(op) {}
    // Set by each test before it approves a sheet. While it is empty, dialogShown() leaves the
    // collect-now dialog alone.
    std::function<void(app::WindowView&, QWidget&)> dialog;

private:
    // Looks the window up afresh on each call. If it is not open, or not visible yet, the function
    // returns with `dialog` still set, so a later call can try again.
    void dialogShown() {
        host::Window* form = host::FindOpenWindow("sm_w_sheet_paidall_form");
        if (!form || !dialog) return;
        app::WindowView* view = op_.viewOf(form);
        QWidget* shown = op_.containerOf(form);
        if (!view || !shown || !shown->isVisible()) return;
        // The script is taken out and cleared before it runs, because its clicks can deliver
        // events that lead back here; otherwise it could start a second time on the same dialog.
        // The explicit null is needed since a moved-from std::function has no defined content.
        auto run = std::move(dialog);
        dialog = nullptr;
        run(*view, *shown);
    }
    app::QtOperator& op_;
};

}  // namespace

// Each test approves a stored sheet of its own, so none depends on the payment another has made.
// approve() drives the screen and returns the paid stamp; paid() then reads the amount back from
// the database, so screen and stored data are checked separately.
class PaidAllScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const std::string opened = apptest::openTestDatabase(dir_, "test_app_paidall", settings_, tx_);
        QVERIFY2(opened.empty(), opened.c_str());
        QCOMPARE(tx_->execute("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name, credit_amt, "
                              "check_out_flag) values ('TC03', 'C', '即收客户', 0, '3')",
                              {}),
                 0);
        // Approval changes a sheet for good, hence one number per test. All three start unapproved
        // with nothing paid.
        for (const char* no : {"SO2612200001", "SO2612200002", "SO2612200003"}) {
            QCOMPARE(tx_->execute("insert into sm_t_salesheet (sheet_no, trans_date, branch_no, cust_no, pay_way, "
                                  "real_amount, approve_flag, oper_id, sale_man, oper_date, pay_date, coin_no, "
                                  "discount, paid_amount) values (?, '2026-12-20 09:00:00', '000', 'TC03', '01', "
                                  "1234.5, '0', '1001', '1001', '2026-12-20 09:00:00', '2026-12-31 00:00:00', "
                                  "'RMB', 1, 0)",
                                  {host::Value(no)}),
                     0);
            // The line must agree with the head: 10 pieces at 123.45 make 1234.5, the head's
            // real_amount. The item is the lowest displayed number in the test database, so no
            // particular item is assumed.
            QCOMPARE(tx_->execute("insert into sm_t_salesheet_detail (sheet_no, item_no, unit_no, sale_price, "
                                  "real_price, sale_qnty, sale_money, sale_tax, is_tax, other2) select ?, item_no, "
                                  "unit_no, 123.45, 123.45, 10, 1234.5, 0, '0', '1' from bi_t_item_info "
                                  "where display_flag = '1' and item_no = (select min(item_no) from bi_t_item_info "
                                  "where display_flag = '1')",
                                  {host::Value(no)}),
                     0);
        }
        // paid() ends with a rollback on this same transaction, which would take uncommitted
        // sheets away with it.
        QCOMPARE(tx_->commit(), 0);
        host::setUi(&op_);
        QCOMPARE(app::checkLogin(*tx_, "1001", "1001"), std::string());
    }

    void cleanupTestCase() {
        // Windows left by a failed test are closed while op_ is still the registered interface.
        // The pointer is cleared afterwards because op_ is a member and dies with this object.
        for (host::Window* w : host::OpenWindows()) host::Close(w);
        host::setUi(nullptr);
    }

    void aPartIsCollectedOnScreen() {
        Operator op(op_);
        // This runs inside approve(), while the dialog is open. A failing QVERIFY here leaves only
        // the lambda; the test function carries on with its own checks after approve().
        op.dialog = [](app::WindowView& view, QWidget& shown) {
            auto* amount = view.findChild<QWidget*>("st_n_amt");
            auto* part = view.findChild<QRadioButton*>("rb_part");
            auto* field = view.findChild<QLineEdit*>("em_part");
            auto* ok = view.findChild<QPushButton*>("cb_2");
            if (!amount || !part || !field || !ok) {
                qWarning("the dialog's controls are not on screen");
                return;
            }
            if (qEnvironmentVariableIsSet("BACKOFFICE_TEST_PNG"))
                shown.grab().save(qEnvironmentVariable("BACKOFFICE_TEST_PNG"));
            // The amount can be typed only once the part option is chosen, so the state is checked
            // on both sides of the click.
            QVERIFY(!field->isEnabled());
            QTest::mouseClick(part, Qt::LeftButton);
            QVERIFY(field->isEnabled());
            // A widget gets the keyboard focus only in the active window, and the hasFocus() test
            // below depends on it.
            QApplication::setActiveWindow(&shown);
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("1000"));
            // Leaving the field commits the text (the offscreen platform may
            // not move the focus on a click).
            if (field->hasFocus())
                ok->setFocus();
            else
                emit field->editingFinished();
            // The regrouped text shows that leaving the field has committed 1000, before OK reads
            // it.
            QCOMPARE(field->text(), QStringLiteral("1,000.00"));
            QTest::mouseClick(ok, Qt::LeftButton);
        };
        const QString stamp = approve("SO2612200001");
        QVERIFY2(stamp == QStringLiteral("部分付款"), qPrintable(stamp + " / " + op.texts.join(" | ")));
        // The count is checked first because the next lines index the list: the question with the
        // amount due, then the message about the receipt.
        QVERIFY2(op.texts.size() == 2, qPrintable(op.texts.join(" | ")));
        QVERIFY(op.texts[0].contains(QStringLiteral("收款金额: 1,234.50元")));
        QCOMPARE(op.texts[1], QStringLiteral("该笔销售的收款登记单审核成功"));
        // 1000 of 1234.5 is paid and 234.5 stays open, which is why the stamp reads as a part
        // payment.
        QCOMPARE(paid("SO2612200001"), QStringLiteral("1000"));
    }

    void theWholeAmountIsCollectedOnScreen() {
        Operator op(op_);
        // OK is pressed with no option touched, so this also checks that the dialog proposes the
        // whole amount by default.
        op.dialog = [](app::WindowView& view, QWidget&) {
            if (auto* ok = view.findChild<QPushButton*>("cb_2")) QTest::mouseClick(ok, Qt::LeftButton);
        };
        QCOMPARE(approve("SO2612200002"), QStringLiteral("全部付款"));
        QCOMPARE(paid("SO2612200002"), QStringLiteral("1234.5"));
    }

    void theCloseBoxCollectsNothing() {
        Operator op(op_);
        op.dialog = [](app::WindowView&, QWidget& shown) { shown.close(); };
        QCOMPARE(approve("SO2612200003"), QString());
        // "0" and not "none": the sheet's entry exists in the flow table, so the approval itself
        // went through and only the collecting was left out.
        QCOMPARE(paid("SO2612200003"), QStringLiteral("0"));
        QCOMPARE(op.texts.size(), 1);
    }

private:
    // Opens the stored sheet, approves it from the toolbar; the paid stamp.
    QString approve(const char* no) {
        host::Window* w = nullptr;
        // The parameter joins number and kind, as in "SO2612200001/SO". "?" marks a sheet that
        // could not be opened, which an empty string could not, since that is the valid result for
        // an unpaid sheet.
        if (framework::openSheet("sm_w_sheet_saleaudit_info", std::string(no) + "/SO", &w) != 1 || !w) return "?";
        auto* sheet = dynamic_cast<framework::pub_w_sheetno_input*>(w);
        if (!sheet) return "?";
        // The question and the collect-now dialog are dealt with during this call, so the caller's
        // Operator must already exist with its script set.
        sheet->uo_1.press(3);
        QApplication::processEvents();
        // Read before Close(), as the sheet is not to be used once its window is closed.
        const QString stamp = qs(sheet->dw_1.markText("1"));
        host::Close(w);
        return stamp;
    }
    QString paid(const char* no) {
        host::Value v;
        // A failed select gives "none", apart from an entry with nothing paid, which gives "0".
        if (tx_->selectInto("select paid_amount from rp_t_accout_payrec_flow where voucher_no = ?", {host::Value(no)},
                            {&v}) != 0)
            return "none";
        // Only a read is undone here; v already holds the amount.
        tx_->rollback();
        return qs(v.dec().toString());
    }

    // Members are destroyed in reverse order, so the directory handed to the test database goes
    // last, after the transaction.
    QTemporaryDir dir_;
    app::Settings settings_;
    std::unique_ptr<db::SqlTransaction> tx_;
    app::QtOperator op_;
};

QTEST_MAIN(PaidAllScreenTest)
#include "paidall_screen_test.moc"
