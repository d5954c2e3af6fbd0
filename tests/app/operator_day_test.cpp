// What an operator meets in a working day on the desktop: the file
// dialog's filters list the files they name; a query row's source document
// opens in front and the double-click edits nothing, and a document that is
// not there leaves no window behind; report arguments, head fields and the
// labels of the query windows read in Chinese and are not greyed out; the
// approval stamp covers no field of the head.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/grid_form.h"
#include "app/grid_model.h"
#include "app/grid_table.h"
#include "app/grid_view.h"
#include "app/main_frame.h"
#include "app/qt_operator.h"
#include "app/report_window.h"
#include "app/text_export.h"
#include "app/window_view.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/griddef.h"
#include "host/window.h"
#include "tests/app/app_test_support.h"

namespace {

using apptest::qs;

bool hasChinese(const QString& s) {
    static const QRegularExpression cjk(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    return s.contains(cjk);
}

// A head with a field where the stamp would stand by default (top right).
const char* kStampedHead = R"(grid tst_stamped_head
  style: freeform

column memo
  type: char(20)
  tabsequence: 10
  label: 备注:
  x: 100
  y: 20
  width: 400

column sheet_no
  type: char(14)
  tabsequence: 20
  label: 单据编号:
  x: 2000
  y: 20
  width: 500
)";

// A list with a coded column and a hidden one.
const char* kExported = R"(grid tst_exported
  style: grid

column sheet_no
  type: char(14)
  label: 单据号

column approve_flag
  type: char(1)
  label: 审核
  edit.style: ddlb
  code: 未审核 = 0
  code: 已审核 = 1

column amount
  type: decimal(2)
  label: 金额

column memo
  type: char(20)
  label: 备注
  visible: 0
)";

// A head whose fields fill its rows (a receipt's head): no free place.
const char* kFullHead = R"(grid tst_full_head
  style: freeform

column cust
  type: char(20)
  tabsequence: 10
  label: 客户名称:
  x: 100
  y: 20
  width: 2600

column sheet_no
  type: char(14)
  tabsequence: 20
  label: 单据编号:
  x: 2800
  y: 20
  width: 2600

column memo
  type: char(20)
  tabsequence: 30
  label: 备注:
  x: 100
  y: 110
  width: 5300
)";

}  // namespace

class OperatorDayTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    app::Settings settings_;
    std::unique_ptr<db::SqlTransaction> tx_;
    app::QtOperator op_;

    bool setDate(host::Window* w, const char* picker, const char* day) {
        auto* dp = dynamic_cast<host::DatePicker*>(w->control(picker));
        if (!dp) return false;
        host::Value v = host::EditMaskData("yyyy-mm-dd", host::MaskType::Date, day);
        return !v.isNull() && dp->OperatorSetValue(v.date()) >= 0;
    }

private slots:
    void initTestCase() {
        app::setupFonts(*qApp);
        const std::string opened = apptest::openTestDatabase(dir_, "test_app_operator_day", settings_, tx_);
        QVERIFY2(opened.empty(), opened.c_str());
        host::setUi(&op_);
    }

    void cleanupTestCase() {
        apptest::BoxLog boxes;  // a sheet a failed test left modified asks
        for (host::Window* w : host::OpenWindows()) host::Close(w);
        host::setUi(nullptr);
    }

    // The host separates a filter's patterns with ';', Qt with blanks:
    // "(*.txt;*.csv)" lists both kinds of file.
    void fileFiltersListTheFilesTheyName() {
        const QString filter = app::QtOperator::qtFilter("文本文件(*.txt;*.csv),*.txt;*.csv,所有文件(*.*),*.*");
        QCOMPARE(filter, QStringLiteral("文本文件(*.txt *.csv);;所有文件(*.*)"));
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(filter);
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        QCOMPARE(model->nameFilters(), (QStringList{"*.txt", "*.csv"}));
        // Without a description the patterns make one.
        QCOMPARE(app::QtOperator::qtFilter("*.xls;*.xlsx"), QStringLiteral("*.xls;*.xlsx"));
        QCOMPARE(app::QtOperator::qtFilter("Excel,*.xls;*.xlsx"), QStringLiteral("Excel (*.xls *.xlsx)"));
    }

    // Every argument of every report the window lists has a Chinese prompt,
    // and its headings are Chinese before the first retrieve.
    void reportArgumentsAreAskedInChinese() {
        app::ReportWindow rw;
        QVERIFY(rw.list()->count() > 0);
        int checked = 0;
        for (int i = 0; i < rw.list()->count(); ++i) {
            const std::string name = rw.list()->item(i)->data(Qt::UserRole).toString().toStdString();
            QVERIFY(rw.selectReport(name));
            auto* form = rw.findChild<QFormLayout*>();
            QVERIFY(form);
            // Before the first retrieve too, every heading reads in Chinese.
            if (app::GridView* v = rw.view(); v && v->table()) {
                QAbstractItemModel* m = v->table()->model();
                for (int c = 0; c < m->columnCount(); ++c) {
                    const QString h = m->headerData(c, Qt::Horizontal).toString();
                    QVERIFY2(hasChinese(h), qPrintable(qs(name) + ": " + h));
                }
            }
            for (QWidget* editor : rw.argumentEditors()) {
                auto* label = qobject_cast<QLabel*>(form->labelForField(editor));
                QVERIFY(label);
                QVERIFY2(hasChinese(label->text()), qPrintable(qs(name) + ": " + label->text()));
                ++checked;
            }
        }
        QVERIFY(checked > 0);
        QCOMPARE(app::ReportWindow::argumentPrompt("adt_to", true, 2), QStringLiteral("结束日期"));
        QCOMPARE(app::ReportWindow::argumentPrompt("payrec_flag", false, 0),
                 QStringLiteral("单据类型（%全部，CP收款，RP付款）"));
    }

    // A double-click on a flow row's sheet number opens its sales sheet in
    // front and starts no edit in the query; a number whose document is not
    // there is told, and no empty sheet stays behind.
    void sourceDocumentsOpenInFront() {
        QCOMPARE(tx_->execute("insert into sm_t_salesheet (sheet_no, trans_date, branch_no, cust_no, pay_way, "
                              "real_amount, approve_flag, oper_id, sale_man, oper_date, pay_date, coin_no, discount, "
                              "paid_amount) values ('SO2503050001', '2025-03-05 09:00:00', '000', 'C001', '01', 6, "
                              "'1', '1001', '1001', '2025-03-05 09:00:00', '2025-03-05 09:00:00', 'RMB', 1, 0)",
                              {}),
                 0);
        QCOMPARE(tx_->execute("insert into sm_t_salesheet_detail (sheet_no, item_no, unit_no, sale_price, real_price, "
                              "sale_qnty, sale_money, sale_tax, is_tax, other2) select 'SO2503050001', item_no, "
                              "unit_no, 3, 3, 2, 6, 0, '0', '1' from bi_t_item_info where item_no = (select "
                              "min(item_no) from bi_t_item_info where display_flag = '1' and item_clsno is not null)",
                              {}),
                 0);
        for (const char* voucher : {"SO2503050001", "SO2503059999"})
            QCOMPARE(tx_->execute("insert into ic_t_flow (item_no, branch_no, trans_no, oper_date, voucher_no, "
                                  "real_qty, sale_price, db_no) select min(item_no), '000', 'I', "
                                  "'2025-03-05 10:00:00', ?, 2, 3, '-' from bi_t_item_info where display_flag = '1' "
                                  "and item_clsno is not null",
                                  {host::Value(voucher)}),
                     0);
        QCOMPARE(tx_->commit(), 0);

        auto loggedIn = apptest::loggedInFrame(*tx_, settings_, op_);
        QVERIFY(loggedIn);
        app::MainFrame& frame = *loggedIn;
        frame.resize(1200, 800);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.openSheet("st_w_flow_query", ""), 1);
        host::Window* query = host::FindOpenWindow("st_w_flow_query");
        QVERIFY(query);
        QVERIFY(setDate(query, "uo_1", "2025-03-05"));
        QVERIFY(setDate(query, "uo_2", "2025-03-05"));
        auto* retrieve = dynamic_cast<host::CommandButton*>(query->control("cb_retrieve"));
        QVERIFY(retrieve);
        retrieve->OperatorClick();
        QTest::qWait(50);  // the window has settled, its first field has the focus
        app::GridView* gv = op_.viewOf(query)->gridView("dw_1");
        QVERIFY(gv && gv->table());
        app::GridTable* table = gv->table();
        host::DataWindow* dw = gv->grid();
        QCOMPARE(dw->RowCount(), 2L);
        const int sheetColumn = table->gridModel()->viewColumnOf("sheet_no");
        QVERIFY(sheetColumn >= 0);
        auto rowOf = [&](const char* no) {
            for (long r = 1; r <= dw->RowCount(); ++r)
                if (dw->GetItemString(r, "sheet_no").str() == no) return static_cast<int>(r - 1);
            return -1;
        };

        // Its sheet opens, in front; the query edits nothing.
        QRect cell = table->visualRect(table->model()->index(rowOf("SO2503050001"), sheetColumn));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
        host::Window* sheet = host::FindOpenWindow("sm_w_sheet_saleaudit_info");
        QVERIFY(sheet);
        QMdiSubWindow* active = frame.mdiArea()->activeSubWindow();
        QVERIFY(active);
        QCOMPARE(active->property("hostWindow").value<void*>(), static_cast<void*>(sheet));
        QVERIFY(!table->openEditor());
        host::Close(sheet);
        QApplication::processEvents();

        // A number whose sheet is not there: told, and no window stays.
        frame.mdiArea()->setActiveSubWindow(frame.mdiArea()->subWindowList().first());
        apptest::BoxLog boxes;
        cell = table->visualRect(table->model()->index(rowOf("SO2503059999"), sheetColumn));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY(!boxes.texts.isEmpty());
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("单据[SO2503059999]不存在")),
                 qPrintable(boxes.texts.join("|")));
        QApplication::processEvents();
        QVERIFY(!host::FindOpenWindow("sm_w_sheet_saleaudit_info"));
        QCOMPARE(frame.mdiArea()->subWindowList().size(), 1);

        // The query's labels read as labels, not as disabled controls.
        app::WindowView* view = op_.viewOf(query);
        int labels = 0;
        for (QLabel* l : view->findChildren<QLabel*>())
            if (!l->text().isEmpty() && l->isVisibleTo(view)) {
                QVERIFY2(l->isEnabled(), qPrintable(l->text()));
                ++labels;
            }
        QVERIFY(labels > 0);
        host::Close(query);
        QApplication::processEvents();
        frame.close();
    }

    // Every field of the order and sales heads has its label.
    void everyHeadFieldHasItsLabel_data() {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("grid");
        QTest::newRow("purchase order") << "co_w_sheet_orderinfo" << "/PO" << "co_dw_orderhead";
        QTest::newRow("sales order") << "co_w_sheet_orderinfo" << "/SS" << "sm_dw_saleorder_head";
        QTest::newRow("sales sheet") << "sm_w_sheet_saleaudit_info" << "/SO" << "sm_dw_saleaudit_head";
    }
    void everyHeadFieldHasItsLabel() {
        QFETCH(QString, cls);
        QFETCH(QString, parm);
        QFETCH(QString, grid);
        host::Window* w = nullptr;
        QCOMPARE(host::OpenWithParm(cls.toStdString(), host::Parm(parm.toStdString()), &w), 1);
        QVERIFY(w);
        app::WindowView* view = op_.viewOf(w);
        QVERIFY(view);
        app::GridView* head = view->gridView("dw_1");
        QVERIFY(head && head->form());
        QCOMPARE(qs(head->grid()->DataObject()), grid);
        QWidget* address = head->form()->field("t_supcust_t");
        QVERIFY(address);
        int fields = 0;
        for (QLabel* l : head->form()->findChildren<QLabel*>()) {
            QWidget* field = l->buddy();
            if (!field || !field->isVisibleTo(head->form()) || qobject_cast<QLabel*>(field)) continue;
            QVERIFY2(!l->text().isEmpty(), qPrintable(grid + ": " + field->objectName()));
            ++fields;
        }
        QVERIFY(fields > 3);
        host::Close(w);
        QApplication::processEvents();
    }

    // CSV and text files carry the headings the operator sees over the
    // shown columns, codes by their texts; the proposed name is the title.
    void exportsReadAsTheGridShows() {
        std::string e;
        QVERIFY2(host::GridLibrary::Add("tst_exported", kExported, &e), e.c_str());
        host::DataWindow dw("dw_1");
        dw.SetDataObject("tst_exported");
        long r = dw.InsertRow(0);
        dw.SetItem(r, "sheet_no", host::Value("SO01"));
        dw.SetItem(r, "approve_flag", host::Value("1"));
        dw.SetItem(r, "amount", host::Value(*host::Decimal::parse("1234.5")));
        dw.SetItem(r, "memo", host::Value("a,b"));
        const QString csv = dir_.path() + "/list.csv";
        QVERIFY2(app::writeDelimited(dw, csv, ',', true, e), e.c_str());
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const std::string text = host::gbkToUtf8(f.readAll().toStdString());
        QCOMPARE(qs(text), QStringLiteral("单据号,审核,金额\r\nSO01,已审核,1234.5\r\n"));
        QCOMPARE(app::exportFileName(QStringLiteral("综合业务查询"), dw, ".xlsx"), QStringLiteral("综合业务查询.xlsx"));
        QCOMPARE(app::exportFileName(QStringLiteral("收/付款"), dw, ".pdf"), QStringLiteral("收_付款.pdf"));
        QCOMPARE(app::exportFileName(QString(), dw, ".csv"), QStringLiteral("tst_exported.csv"));
    }

    // Letters in 折扣率: refused, the field keeps the focus with its text
    // selected, and the keys typed next replace it instead of joining it.
    void aRefusedHeadFieldTakesTheNextKeysAfresh() {
        host::Window* w = nullptr;
        QCOMPARE(host::OpenWithParm("sm_w_sheet_saleaudit_info", host::Parm("/SO"), &w), 1);
        QVERIFY(w);
        QWidget* top = op_.containerOf(w);
        QVERIFY(top);
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top));
        app::GridView* head = op_.viewOf(w)->gridView("dw_1");
        QVERIFY(head && head->form());
        auto* discount = qobject_cast<QLineEdit*>(head->form()->field("discount"));
        QVERIFY(discount);
        apptest::BoxLog boxes;  // a box that tells why is answered
        discount->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(discount->hasFocus());
        discount->selectAll();
        QTest::keyClicks(discount, "abc");
        QTest::keyClick(discount, Qt::Key_Tab);
        QTest::qWait(100);
        // The box that tells why has closed; the window is the active one again.
        QApplication::setActiveWindow(top);
        QTRY_VERIFY(discount->hasFocus());
        QCOMPARE(discount->selectedText(), QStringLiteral("abc"));
        QTest::keyClicks(QApplication::focusWidget(), "0.9");
        QCOMPARE(discount->text(), QStringLiteral("0.9"));
        QTest::keyClick(discount, Qt::Key_Tab);
        QTest::qWait(50);
        QVERIFY(!discount->hasFocus());
        QCOMPARE(dynamic_cast<host::DataWindow*>(w->control("dw_1"))->GetItemDecimal(1, "discount").dec().toString(),
                 std::string("0.9"));
        host::Close(w);
        QApplication::processEvents();
    }

    // The approval stamp keeps off the head's fields: in a free place along
    // the top, or in room the head makes above them.
    void stampCoversNoField_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("height");
        QTest::newRow("a free place") << "tst_stamped_head" << 200;
        QTest::newRow("no free place") << "tst_full_head" << 90;
    }
    void stampCoversNoField() {
        QFETCH(QString, grid);
        QFETCH(int, height);
        std::string e;
        if (!host::GridLibrary::Find(grid.toStdString())) {
            QVERIFY2(host::GridLibrary::Add("tst_stamped_head", kStampedHead, &e), e.c_str());
            QVERIFY2(host::GridLibrary::Add("tst_full_head", kFullHead, &e), e.c_str());
        }
        host::DataWindow dw("dw_1");
        dw.SetDataObject(grid.toStdString());
        dw.InsertRow(0);
        app::GridView view(dw);
        view.resize(700, height);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setStamp(QStringLiteral("已审核"));
        QTest::qWait(20);
        const QRect stamp = view.stamp()->geometry();
        QVERIFY(view.stamp()->isVisible());
        int fields = 0;
        for (QLineEdit* f : view.form()->findChildren<QLineEdit*>()) {
            if (!f->isVisibleTo(&view)) continue;
            const QRect r(f->mapTo(&view, QPoint(0, 0)), f->size());
            QVERIFY2(!r.intersects(stamp), qPrintable(f->objectName()));
            ++fields;
        }
        QVERIFY(fields >= 2);
        view.detach();
    }
};

QTEST_MAIN(OperatorDayTest)
#include "operator_day_test.moc"
