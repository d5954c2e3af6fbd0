// The sales item chooser on screen: a sales order of the desktop program
// opens it from its toolbar; the operator expands the tree (its children
// appear only then), picks a class, Shift-clicks a range in the list,
// types a search, applies with Enter, regroups the tree from its menu and
// closes with OK. BACKOFFICE_TEST_PNG keeps a picture of the dialog.
// The framework's choosers (the master-data item chooser and the code
// chooser): Enter in their search box searches and leaves them open.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>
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
#include "framework/bi_w_item_choose.h"
#include "framework/func.h"
#include "framework/register.h"
#include "framework/structures.h"
#include "framework/windows.h"
#include "host/datawindow.h"
#include "host/window.h"

namespace {

// Picks the entry of that text in the next popup menu shown.
void whenMenu(const QString& text) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) {

                for (QAction* a : m->actions())
                    if (a->text() == text) {
                        timer->stop();
                        timer->deleteLater();
                        m->setActiveAction(a);
                        QTest::keyClick(m, Qt::Key_Return);
                        return;
                    }
            }
    });
    timer->start(20);
}

QTreeWidgetItem* child(QTreeWidgetItem* parent, const QString& label) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == label) return parent->child(i);
    return nullptr;
}

}  // namespace

class ChooserScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const std::string opened = apptest::openTestDatabase(dir_, "test_app_chooser", settings_, tx_);
        QVERIFY2(opened.empty(), opened.c_str());
        for (const char* sql :
             {"insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('TC01', 'C', '测试客户')",
              "insert into bi_t_item_cls (item_clsno, item_flag, item_clsname) values ('T9', '0', '测试类'), "
              "('T901', '0', '测试子类')",
              "insert into bi_t_item_info (item_no, item_name, unit_no, item_clsno, price, base_price, display_flag) "
              "values ('TI001', 'AB一', '瓶', 'T901', 8, 10, '1'), ('TI002', 'AB二', '瓶', 'T901', 8, 11, '1'), "
              "('TI003', 'CD三', '瓶', 'T901', 8, 12, '1')"}) {
            QCOMPARE(tx_->execute(sql, {}), 0);
        }
        QCOMPARE(tx_->commit(), 0);
        host::setUi(&op_);
    }

    void cleanupTestCase() {
        for (host::Window* w : host::OpenWindows()) host::Close(w);
        host::setUi(nullptr);
    }

    void salesOrderChoosesOnScreen() {
        if (!host::WindowRegistry::has("sm_w_item_choose")) QSKIP("the item chooser is not built");
        auto frame = apptest::loggedInFrame(*tx_, settings_, op_);
        QVERIFY(frame);
        frame->show();
        QCOMPARE(frame->openSheet("co_w_sheet_orderinfo", "/SS"), 1);
        host::Window* w = host::FindOpenWindow("co_w_sheet_orderinfo");
        auto* sheet = dynamic_cast<framework::pub_w_sheetno_input*>(w);
        QVERIFY(sheet);
        sheet->dw_1.SetItem(1, "customer_no", host::Value("TC01"));

        bool done = false;
        apptest::whenShown("sm_w_item_choose", [&](QWidget* dlg) {
            auto* tree = dlg->findChild<QTreeWidget*>();
            QVERIFY(tree);
            QCOMPARE(tree->topLevelItemCount(), 1);
            QTreeWidgetItem* root = tree->topLevelItem(0);
            QCOMPARE(root->text(0), QStringLiteral("商品类别信息"));
            QTreeWidgetItem* cls = child(root, QStringLiteral("[T9]测试类"));
            QVERIFY(cls);
            // The subclasses come when the class is first expanded.
            QCOMPARE(cls->childCount(), 0);
            tree->expandItem(cls);
            QTRY_VERIFY(child(tree->topLevelItem(0), QStringLiteral("[T9]测试类")) &&
                        child(tree->topLevelItem(0), QStringLiteral("[T9]测试类"))->childCount() == 1);
            cls = child(tree->topLevelItem(0), QStringLiteral("[T9]测试类"));
            tree->setCurrentItem(cls->child(0));
            auto* table = dlg->findChild<app::GridTable*>("dw_1");
            QVERIFY(table);
            QTRY_COMPARE(table->model()->rowCount(), 3);
            if (qEnvironmentVariableIsSet("BACKOFFICE_TEST_PNG"))
                dlg->grab().save(qEnvironmentVariable("BACKOFFICE_TEST_PNG").replace(".png", "_item_chooser.png"));
            // OK, Cancel, Apply and Help stand in the top strip above the
            // tree, the search box and restore on the tab's header line, the
            // navigation buttons in the bottom strip below the tree.
            auto top = [dlg](QWidget* w) { return w->mapTo(dlg, QPoint(0, 0)).y(); };
            const int treeTop = top(tree), treeBottom = treeTop + tree->height();
            for (const char* name : {"cb_ok", "cb_cancel", "cb_apply", "cb_1"}) {
                auto* b = dlg->findChild<QPushButton*>(name);
                QVERIFY2(b && top(b) + b->height() <= treeTop, name);
            }
            for (const char* name : {"cb_first", "cb_prior", "cb_back", "cb_last"}) {
                auto* b = dlg->findChild<QPushButton*>(name);
                QVERIFY2(b && top(b) >= treeBottom, name);
            }
            auto* tabs = dlg->findChild<QTabWidget*>();
            QVERIFY(tabs && tabs->cornerWidget());
            QVERIFY(tabs->cornerWidget()->findChild<QLineEdit*>("em_find"));
            QVERIFY(tabs->cornerWidget()->findChild<QPushButton*>("cb_3"));
            // A plain click, then Shift on the second row: a range of two.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                              table->visualRect(table->model()->index(1, 0)).center());
            host::DataWindow* list = table->gridModel()->grid();
            QVERIFY(list->IsSelected(1) && list->IsSelected(2) && !list->IsSelected(3));
            // The search narrows the rows as the operator types.
            auto* find = dlg->findChild<QLineEdit*>("em_find");
            QVERIFY(find);
            QTest::keyClicks(find, QStringLiteral("AB"));
            QTRY_COMPARE(table->model()->rowCount(), 2);
            // Enter in the search box searches: nothing is written, the
            // dialog stays open.
            QTest::keyClick(find, Qt::Key_Return);
            QCOMPARE(table->model()->rowCount(), 2);
            QVERIFY(dlg->isVisible() && host::FindOpenWindow("sm_w_item_choose"));
            QVERIFY(sheet->dw_2.GetItemString(1, "item_no").str().empty());
            // Enter in the list applies the selection (the filter cleared it:
            // select both again).
            list->SelectRow(0, true);
            table->setFocus();
            QTest::keyClick(table, Qt::Key_Return);
            // The two chosen items, and the empty entry line after them.
            QCOMPARE(sheet->dw_2.RowCount(), 3L);
            // The tree's menu regroups it by brand.
            whenMenu(QStringLiteral("按品牌组织数据"));
            QRect r = tree->visualItemRect(tree->topLevelItem(0));
            emit tree->customContextMenuRequested(r.center());
            QTRY_COMPARE(tree->topLevelItemCount() > 0 ? tree->topLevelItem(0)->text(0) : QString(),
                         QStringLiteral("商品品牌信息"));
            // OK with nothing selected closes without writing more.
            list->SelectRow(0, false);
            QTest::mouseClick(dlg->findChild<QPushButton*>("cb_ok"), Qt::LeftButton);
            done = true;
        });
        QVERIFY(sheet->TriggerEvent("ue_other2").lng() >= 0);
        QVERIFY(done);
        QVERIFY(!host::FindOpenWindow("sm_w_item_choose"));
        QCOMPARE(QString::fromStdString(sheet->dw_2.GetItemString(1, "item_no").str()), QStringLiteral("TI001"));
        QCOMPARE(QString::fromStdString(sheet->dw_2.GetItemString(2, "item_no").str()), QStringLiteral("TI002"));
        sheet->uo_1.uf_cb_enabled(2, false);
        host::Close(w);
        frame->close();
    }

    // Enter in the search box of the master-data item chooser and of the
    // code chooser narrows the list and leaves the dialog open; only OK
    // answers.
    void frameworkChoosersSearchOnEnter() {
        if (!host::WindowRegistry::has("bi_w_item_choose")) framework::registerWindows();
        auto frame = apptest::loggedInFrame(*tx_, settings_, op_);
        QVERIFY(frame);
        frame->show();
        // Narrows the list to the rows of "TI002" with Enter and checks the
        // dialog still stands with nothing answered, then presses OK.
        auto searchWithEnter = [](QWidget* dlg, const std::function<void()>& chosen, bool& done) {
            auto* find = dlg->findChild<QLineEdit*>("sle_filter");
            auto* table = dlg->findChild<app::GridTable*>("dw_list");
            QVERIFY(find && table);
            QVERIFY(table->model()->rowCount() > 1);
            find->setFocus();
            QTest::keyClicks(find, QStringLiteral("TI002"));
            QTest::keyClick(find, Qt::Key_Return);
            QTRY_COMPARE(table->model()->rowCount(), 1);
            QVERIFY(dlg->isVisible());
            QVERIFY(host::Message().StringParm.empty());
            chosen();
            QTest::mouseClick(dlg->findChild<QPushButton*>("cb_ok"), Qt::LeftButton);
            done = true;
        };

        host::DataStore caller;
        std::string error;
        QCOMPARE(caller.Create("grid t_caller_lines\n  style: grid\ncolumn item_no\n  type: char(13)\n", error), 1);
        bool done = false;
        apptest::whenShown("bi_w_item_choose", [&](QWidget* dlg) {
            searchWithEnter(dlg, [&] {
                QCOMPARE(caller.RowCount(), 0L);
                auto* w = dynamic_cast<framework::bi_w_item_choose*>(host::FindOpenWindow("bi_w_item_choose"));
                QVERIFY(w);
                w->dw_list.SetItem(1, "cbx_select", host::Value("1"));
            }, done);
        });
        framework::pub_s_dwobject parm;
        parm.dw_control = &caller;
        parm.x = "PO";
        parm.objectname = "000";
        host::Message().StringParm.clear();
        host::OpenWithParm("bi_w_item_choose", host::Parm::object(parm));
        QVERIFY(done);
        QVERIFY(!host::FindOpenWindow("bi_w_item_choose"));
        QCOMPARE(host::Message().StringParm, std::string("OK"));
        // The chosen item, and the empty line to type the next one into.
        QCOMPARE(caller.RowCount(), 2L);
        QCOMPARE(caller.GetItemString(1, "item_no").str(), std::string("TI002"));
        QVERIFY(caller.GetItemString(2, "item_no").isNull() || caller.GetItemString(2, "item_no").str().empty());

        done = false;
        apptest::whenShown("pub_w_choose_code", [&](QWidget* dlg) { searchWithEnter(dlg, [] {}, done); });
        QCOMPARE(framework::gfunc.pub_f_choose_code("选择商品", "grid",
                                                    "select item_no, item_name from bi_t_item_info", "item_no",
                                                    "item_no", "N", "", ""),
                 1);
        QVERIFY(done);
        QVERIFY(!host::FindOpenWindow("pub_w_choose_code"));
        QCOMPARE(host::Message().StringParm, std::string("TI002"));
        frame->close();
    }

private:
    QTemporaryDir dir_;
    app::Settings settings_;
    std::unique_ptr<db::SqlTransaction> tx_;
    app::QtOperator op_;
};

QTEST_MAIN(ChooserScreenTest)
#include "chooser_screen_test.moc"
