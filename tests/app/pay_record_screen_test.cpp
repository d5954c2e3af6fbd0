// The receipt sheet on screen: the main frame's menu opens it; the partner
// list offers customers only; the operator types a customer, pays a line in
// the table, picks the payment way, saves (confirming the total) and
// approves from the toolbar; the head shows the stamp. BACKOFFICE_TEST_PNG
// keeps a picture of the sheet.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>

#include "app/grid_model.h"
#include "app/grid_view.h"
#include "app/main_frame.h"
#include "app/menu.h"
#include "app/qt_operator.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/window_view.h"
#include "tests/app/app_test_support.h"
#include "framework/windows.h"
#include "host/datawindow.h"
#include "host/window.h"

namespace {

using apptest::qs;

// Answers every message box as it comes: No to the offer to approve at
// once, the first button (OK, Yes) to everything else; keeps the texts.
class Boxes : public apptest::BoxLog {
public:
    // No second callback is needed: this test meets message boxes only, and pick() needs no state.
    Boxes() : BoxLog(pick) {}

private:
    // The choice goes by the button's wording, with the first button as the fallback when no
    // wording matches. A box without buttons gives null.
    static QAbstractButton* pick(QMessageBox& box) {
        QList<QAbstractButton*> buttons = box.buttons();
        QAbstractButton* pick = buttons.isEmpty() ? nullptr : buttons.first();
        for (QAbstractButton* b : buttons) {
            // The offer to approve is declined so that saving and approving stay two steps, the
            // second done from the toolbar. startsWith lets a button carry more after the word,
            // such as a shortcut letter.
            if (box.text().contains(QStringLiteral("是否审核")) && b->text().startsWith(QStringLiteral("否")))
                pick = b;
            // For other boxes the confirming button is sought by its text, so its place in the row
            // does not matter. If several match, the last one wins.
            if (!box.text().contains(QStringLiteral("是否审核")) &&
                (b->text().startsWith(QStringLiteral("确定")) || b->text().startsWith(QStringLiteral("是"))))
                pick = b;
        }
        return pick;
    }
};

}  // namespace

// The two tests use different customers: TC01 has one open item of 500, TC02 has two, of 100 and
// 200. The payment made in the first test therefore cannot change the line count the second one
// relies on.
class PayRecordScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const std::string opened = apptest::openTestDatabase(dir_, "test_app_pay_record", settings_, tx_);
        QVERIFY2(opened.empty(), opened.c_str());
        // The number of flow rows per customer fixes what the tests expect in dw_2: one line for
        // TC01, two for TC02. A row added for either customer may change those counts.
        for (const char* sql :
             {"insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('TC01', 'C', '测试客户')",
              "insert into rp_t_accout_payrec_flow (voucher_no, pay_type, sheet_amount, paid_amount, tax_amount, "
              "coin_no, pay_way, sell_way, pay_date, supcust_no) values ('SO2612010001', 1, 500, 0, 0, 'RMB', '01', "
              "'A', '2026-12-01 00:00:00', 'TC01')",
              "insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('TC02', 'C', '指针客户')",
              "insert into rp_t_accout_payrec_flow (voucher_no, pay_type, sheet_amount, paid_amount, tax_amount, "
              "coin_no, pay_way, sell_way, pay_date, supcust_no) values ('SO2612020001', 1, 100, 0, 0, 'RMB', '01', "
              "'A', '2026-12-02 00:00:00', 'TC02')",
              "insert into rp_t_accout_payrec_flow (voucher_no, pay_type, sheet_amount, paid_amount, tax_amount, "
              "coin_no, pay_way, sell_way, pay_date, supcust_no) values ('SO2612030001', 1, 200, 0, 0, 'RMB', '01', "
              "'A', '2026-12-03 00:00:00', 'TC02')"}) {
            QCOMPARE(tx_->execute(sql, {}), 0);
        }
        // The first test rolls this transaction back after reading the paid amount; uncommitted
        // rows, TC02's among them, would be lost to the second test.
        QCOMPARE(tx_->commit(), 0);
        host::setUi(&op_);
    }

    void cleanupTestCase() {
        // Closing comes before the interface is unset, so windows a failed test left open still
        // have op_ to work with.
        for (host::Window* w : host::OpenWindows()) host::Close(w);
        host::setUi(nullptr);
    }

    void receiptIsEnteredSavedAndApprovedOnScreen() {
        // A build whose registry lacks the sheet skips the test instead of failing it.
        if (!host::WindowRegistry::has("rp_w_pay_record")) QSKIP("the receipt/payment sheet is not built");
        auto frame = apptest::loggedInFrame(*tx_, settings_, op_);
        QVERIFY(frame);
        frame->show();
        QAction* open = apptest::actionNamed(*frame, QStringLiteral("收款单"));
        QVERIFY(open);
        // In place before the menu entry is triggered, so that a box raised while the sheet opens
        // is answered too.
        Boxes boxes;
        open->trigger();
        // Triggering an action returns nothing, so the new window is found by its class name.
        host::Window* w = host::FindOpenWindow("rp_w_pay_record");
        QVERIFY(w);
        auto* sheet = dynamic_cast<framework::pub_w_sheetno_input*>(w);
        QVERIFY(sheet);
        app::WindowView* view = op_.viewOf(w);
        QVERIFY(view);

        // The partner list holds customers only; the customer is typed.
        app::GridView* head = view->gridView("dw_1");
        QVERIFY(head && head->form());
        auto* partner = qobject_cast<QComboBox*>(head->form()->field("supcust_no"));
        QVERIFY(partner && partner->isEditable());
        // The search is by the code stored with each entry, not by the text shown. findData gives
        // -1 for a code that is not in the list, which is what a partner who is no customer must
        // give.
        QVERIFY(partner->findData(QStringLiteral("TC01")) >= 0);
        QCOMPARE(partner->findData(QStringLiteral("S001")), -1);
        partner->setFocus();
        // Selected text is replaced by the first key; without this the code would be added to
        // whatever the field holds.
        partner->lineEdit()->selectAll();
        QTest::keyClicks(partner->lineEdit(), QStringLiteral("TC01"));
        QTest::keyClick(partner->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
        // Accepting the customer fills the lines with his open items, and TC01 has exactly one.
        // The host counts rows from 1, hence a count here but row 0 in the table below.
        QCOMPARE(sheet->dw_2.RowCount(), 1L);

        // The payment typed into the table.
        app::GridTable* lines = view->gridView("dw_2")->table();
        QVERIFY(lines);
        // editCell opens the cell's editor and takes the table's row, counted from 0, with the
        // column's name. The cast also fails the test if the cell offers another kind of editor.
        auto* pay = qobject_cast<QLineEdit*>(lines->editCell(0, "payment"));
        QVERIFY(pay);
        pay->selectAll();
        QTest::keyClicks(pay, QStringLiteral("200"));
        QTest::keyClick(pay, Qt::Key_Return);
        QApplication::processEvents();
        // The payment typed in the line has reached the head's total: 200 of the 500 owed.
        QCOMPARE(qs(sheet->dw_1.GetItemDecimal(1, "sheet_amount").dec().toString()), QStringLiteral("200"));

        // The payment way from its list.
        auto* way = qobject_cast<QComboBox*>(head->form()->field("pay_way"));
        QVERIFY(way);
        const int cash = way->findData(QStringLiteral("01"));
        QVERIFY(cash >= 0);
        way->setCurrentIndex(cash);
        // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the
        // signal is sent by hand to stand for the operator's choice.
        emit way->activated(cash);
        QApplication::processEvents();
        // Trimmed, so blanks that pad the stored code do not matter.
        QCOMPARE(qs(sheet->dw_1.GetItemString(1, "pay_way").str()).trimmed(), QStringLiteral("01"));
        // The picture gets a suffix of its own: "sheet.png" in the variable is saved as
        // "sheet_CP.png".
        if (qEnvironmentVariableIsSet("BACKOFFICE_TEST_PNG"))
            op_.containerOf(w)->grab().save(qEnvironmentVariable("BACKOFFICE_TEST_PNG").replace(".png", "_CP.png"));

        // Save: the total confirmed, the record numbered.
        auto* bar = qobject_cast<QToolBar*>(view->widgetFor("uo_1"));
        QVERIFY(bar);
        QAction* save = bar->findChild<QAction*>("cb_save");
        QVERIFY(save && save->isEnabled());
        // Boxes confirms the total during this call and declines the offer to approve, so the
        // sheet is saved but still unapproved for the next step.
        save->trigger();
        QApplication::processEvents();
        const QString no = qs(sheet->dw_1.GetItemString(1, "sheet_no").str());
        // A sheet number appears only if the save went through. On failure the texts of the boxes
        // are printed, as they tell why.
        QVERIFY2(no.startsWith(QStringLiteral("CP")), qPrintable(boxes.texts.join(" | ")));

        // Approve: the item's paid amount, the stamp.
        QAction* approve = bar->findChild<QAction*>("cb_confirm");
        QVERIFY(approve && approve->isEnabled());
        approve->trigger();
        QApplication::processEvents();
        host::Value paid;
        // Read from the table and not from the sheet, to prove that the approval was written: 200
        // is now paid on the item.
        QCOMPARE(tx_->selectInto("select paid_amount from rp_t_accout_payrec_flow where voucher_no = 'SO2612010001'", {},
                                 {&paid}),
                 0);
        tx_->rollback();
        QCOMPARE(qs(paid.dec().toString()), QStringLiteral("200"));
        QCOMPARE(head->stamp()->text(), QStringLiteral("已审核"));
        QVERIFY(head->stamp()->isVisible());
        // An approved sheet must not be approved a second time, so its button has to be greyed
        // out.
        QVERIFY(!approve->isEnabled());
        QVERIFY(boxes.texts.contains(QStringLiteral("审核成功!")));
        host::Close(w);
        frame->close();
    }

    // Resting the pointer on a line's voucher number makes that line
    // current; the pointer on another column of a line changes nothing.
    void pointerOnVoucherNumberMakesItsLineCurrent() {
        if (!host::WindowRegistry::has("rp_w_pay_record")) QSKIP("the receipt/payment sheet is not built");
        host::Window* hostFrame = app::openHostFrame();
        QVERIFY(hostFrame);
        app::MainFrame frame(hostFrame, op_, app::currentSession(*tx_, settings_));
        frame.show();
        Boxes boxes;
        host::Window* w = nullptr;
        // The part before the slash is empty, which asks for a new receipt instead of a stored
        // one.
        QCOMPARE(framework::openSheet("rp_w_pay_record", "/CP", &w), 1);
        QVERIFY(w);
        auto* sheet = dynamic_cast<framework::pub_w_sheetno_input*>(w);
        QVERIFY(sheet);
        // The customer is entered through the host's operator calls and not through widgets, since
        // only the pointer is under test here.
        sheet->dw_1.OperatorSetCell(1, "supcust_no");
        sheet->dw_1.OperatorType("TC02");
        sheet->dw_1.OperatorEnter();
        QApplication::processEvents();
        QCOMPARE(sheet->dw_2.RowCount(), 2L);
        // Gives a known starting line, so that any later change of row comes from the pointer.
        sheet->dw_2.SetRow(1);
        QApplication::processEvents();

        app::GridTable* lines = op_.viewOf(w)->gridView("dw_2")->table();
        QVERIFY(lines);
        // Sends a mouse move straight to the table's viewport, so the real cursor plays no part.
        // The row counts from 0 and the column is given by name, since its place on screen may
        // differ. A failed QVERIFY leaves only this lambda, not the test.
        auto moveTo = [&](int row, const std::string& column) {
            const int col = lines->gridModel()->viewColumnOf(column);
            QVERIFY(col >= 0);
            const QPoint at = lines->visualRect(lines->model()->index(row, col)).center();
            // visualRect works in viewport coordinates, so the position needs no conversion and
            // only the global one is mapped. No button is held, which makes this hovering and not
            // dragging.
            QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(lines->viewport()->mapToGlobal(at)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(lines->viewport(), &move);
            QApplication::processEvents();
        };
        moveTo(1, "sheet_amount");
        QCOMPARE(sheet->dw_2.GetRow(), 1L);
        moveTo(1, "voucher_no");
        QCOMPARE(sheet->dw_2.GetRow(), 2L);
        // Nothing to save: the sheet closes without a question.
        sheet->uo_1.cb_save.SetEnabled(false);
        host::Close(w);
        // A sheet that had asked and stayed open would still be found here.
        QVERIFY(!host::FindOpenWindow("rp_w_pay_record"));
        frame.close();
    }

private:
    // Destroyed last, after the transaction, because it is declared first.
    QTemporaryDir dir_;
    app::Settings settings_;
    std::unique_ptr<db::SqlTransaction> tx_;
    app::QtOperator op_;
};

QTEST_MAIN(PayRecordScreenTest)
#include "pay_record_screen_test.moc"
