// How the desktop draws what a window asks for: a group box whose members
// stand on two lines, a number field's empty text, a grid button with a
// picture, and a line grid whose columns hide by an expression keeping
// them through a new sheet (the grid emptied, then a row inserted).
#include <QApplication>
#include <QMainWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/grid_model.h"
#include "app/grid_view.h"
#include "app/main_frame.h"
#include "app/print.h"
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "app/qt_operator.h"
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

#include "host/message.h"
#include "host/ui.h"
#include "app/window_view.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "host/window.h"

namespace {

// A dialog in the manner of a collection dialog: "all" with its amount on
// the first line, "part" with its amount field on the second.
class TstAmountDialog : public host::Window {
public:
    TstAmountDialog() : host::Window("tst_w_amount") {
        Type = host::WindowType::Response;
        rb_all.SetText("全部");
        rb_part.SetText("部分");
        st_amt.SetText("21.90");
        rb_all.X = 100, rb_all.Y = 120, rb_all.Width = 300;
        st_amt.X = 450, st_amt.Y = 120, st_amt.Width = 800;
        rb_part.X = 100, rb_part.Y = 260, rb_part.Width = 300;
        em_part.X = 450, em_part.Y = 260, em_part.Width = 800;
        gb_1.X = 40, gb_1.Y = 30, gb_1.Width = 1400, gb_1.Height = 380;
        cb_ok.SetText("确定");
        cb_ok.X = 300, cb_ok.Y = 480, cb_ok.Width = 300;
        for (host::Control* c : std::initializer_list<host::Control*>{&rb_all, &rb_part, &gb_1, &em_part, &cb_ok, &st_amt})
            add(*c);
        for (host::Control* c : std::initializer_list<host::Control*>{&rb_all, &st_amt, &rb_part, &em_part})
            gb_1.add(*c);
    }
    host::RadioButton rb_all{"rb_all"}, rb_part{"rb_part"};
    host::GroupBox gb_1{"gb_1", "收款类型"};
    host::EditMask em_part{"em_part", "#,###,###,###.00", host::MaskType::Decimal};
    host::EditMask em_date{"em_date", "yyyy-mm-dd", host::MaskType::Date};
    host::StaticText st_amt{"st_amt"};
    host::CommandButton cb_ok{"cb_ok"};
};

const char* kPricedLines = R"(grid tst_priced_lines
  style: grid

column item_no
  type: char(13)
  tabsequence: 10
  label: 商品编码

column new_price
  type: decimal(2)
  tabsequence: 20
  label: 新价

column vip_price
  type: decimal(2)
  label: 会员价
  visible: "1\t0"

column other1
  type: char(20)
  label: 备用
  visible: "1\t0"
)";

const char* kHeadWithPicture = R"(grid tst_head_picture
  style: freeform

column cust_no
  type: char(8)
  tabsequence: 10
  label: 客户:
  x: 100
  y: 20
  width: 300

button cb_pick
  band: detail
  text: select
  filename: bitmap\select_2.bmp
  x: 410
  y: 20
  width: 80
)";

const char* kTaxLines = R"(grid tst_tax_lines
  style: grid

column item_no
  type: char(13)
  label: 商品编码

column tax_flag
  type: char(1)
  label: 含税标志
  edit.style: checkbox
  checkbox.on: 1
  checkbox.off: 0
)";

const char* kTotals = R"(grid tst_totals
  style: grid

column item_no
  type: char(30)
  label: 商品编码

column amount
  type: decimal(2)
  label: 金额

text t_total
  band: summary
  text: 合计：
  x: 10

compute c_amount
  band: summary
  expression: sum(amount for all)
  format: 0.00
  x: 400

compute c_lines
  band: summary
  expression: count(item_no for all)
  x: 600
)";

// Totals placed off their columns: the column a sum adds up names it; two
// totals under one column take no heading.
const char* kShiftedTotals = R"(grid tst_shifted_totals
  style: grid

column qty
  type: decimal(2)
  label: 数量
  x: 10
  width: 300

column amount
  type: decimal(2)
  label: 金额
  x: 320
  width: 300

compute c_amount
  band: summary
  expression: sum(amount for all)
  format: 0.00
  x: 20

compute c_double
  band: summary
  expression: sum(qty * 2 for all)
  format: 0.00
  x: 330

compute c_triple
  band: summary
  expression: sum(qty * 3 for all)
  format: 0.00
  x: 400
)";

QStringList headings(const app::GridModel& m) {
    QStringList h;
    for (int c = 0; c < m.columnCount(); ++c) h << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return h;
}

}  // namespace

class ScreenLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        std::string e;
        QVERIFY2(host::GridLibrary::Add("tst_priced_lines", kPricedLines, &e), e.c_str());
        QVERIFY2(host::GridLibrary::Add("tst_head_picture", kHeadWithPicture, &e), e.c_str());
        QVERIFY2(host::GridLibrary::Add("tst_totals", kTotals, &e), e.c_str());
        QVERIFY2(host::GridLibrary::Add("tst_tax_lines", kTaxLines, &e), e.c_str());
        QVERIFY2(host::GridLibrary::Add("tst_shifted_totals", kShiftedTotals, &e), e.c_str());
    }

    // Members on two lines keep them; a number mask is no empty text, a
    // date mask is.
    void groupBoxMembersKeepTheirLines() {
        TstAmountDialog w;
        w.add(w.em_date);
        app::WindowView view(w);
        view.resize(480, 220);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* all = view.findChild<QRadioButton*>();
        QRadioButton* part = nullptr;
        for (auto* rb : view.findChildren<QRadioButton*>())
            if (rb->text() == QStringLiteral("部分")) part = rb;
            else if (rb->text() == QStringLiteral("全部")) all = rb;
        QVERIFY(all && part);
        const int allY = all->mapTo(&view, QPoint(0, 0)).y(), partY = part->mapTo(&view, QPoint(0, 0)).y();
        QVERIFY2(partY >= allY + all->height(), qPrintable(QString("全部 at %1, 部分 at %2").arg(allY).arg(partY)));
        QLineEdit* amount = nullptr;
        QLineEdit* date = nullptr;
        for (auto* le : view.findChildren<QLineEdit*>()) {
            if (le->placeholderText().isEmpty() && le->isVisible() && !amount) amount = le;
            if (le->placeholderText() == QStringLiteral("yyyy-mm-dd")) date = le;
        }
        QVERIFY2(amount, "the amount field shows its mask as empty text");
        QVERIFY(date);
        // The amount field stands on the line of "部分".
        const int amountY = amount->mapTo(&view, QPoint(0, 0)).y();
        QVERIFY(std::abs(amountY + amount->height() / 2 - (partY + part->height() / 2)) < part->height());
    }

    // A grid button with a picture shows the picture's stand-in and keeps
    // its text as the tooltip.
    void pictureButtonShowsNoCaption() {
        host::DataWindow dw("dw_1");
        dw.SetDataObject("tst_head_picture");
        dw.InsertRow(0);
        app::GridView gv(dw);
        gv.show();
        auto* b = gv.findChild<QPushButton*>("cb_pick");
        QVERIFY(b);
        QCOMPARE(b->text(), QStringLiteral("…"));
        QCOMPARE(b->toolTip(), QStringLiteral("select"));
    }

    // The bar under a table names the column each total adds up.
    void totalsNameTheirColumns() {
        host::DataWindow dw("dw_2");
        dw.SetDataObject("tst_totals");
        for (const char* a : {"1.50", "2.25"}) {
            long r = dw.InsertRow(0);
            dw.SetItem(r, "item_no", host::Value("A"));
            dw.SetItem(r, "amount", host::Value(*host::Decimal::parse(a)));
        }
        app::GridView gv(dw);
        QCOMPARE(gv.summaryText(), QStringLiteral("合计：  金额\u00a03.75  2"));

        host::DataWindow shifted("dw_3");
        shifted.SetDataObject("tst_shifted_totals");
        long r = shifted.InsertRow(0);
        shifted.SetItem(r, "qty", host::Value(host::Decimal(2)));
        shifted.SetItem(r, "amount", host::Value(host::Decimal(5)));
        app::GridView sv(shifted);
        QCOMPARE(sv.summaryText(), QStringLiteral("金额\u00a05.00  4.00  6.00"));
    }

    // A time stamp without a display format shows whole seconds.
    void timeStampsShowWholeSeconds() {
        host::DataWindow dw("dw_2");
        dw.SetDataObject("tst_totals");
        long r = dw.InsertRow(0);
        dw.SetItem(r, "item_no", host::Value("2026-12-27 01:46:44.669323"));
        long r2 = dw.InsertRow(0);
        dw.SetItem(r2, "item_no", host::Value("A 2026-12-27 01:46:44.5"));
        app::GridModel model(dw);
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("2026-12-27 01:46:44"));
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("A 2026-12-27 01:46:44.5"));
    }

    // A check box prints as a tick or nothing, never as its stored code.
    void checkBoxesPrintAsTicks() {
        host::DataWindow dw("dw_2");
        dw.SetDataObject("tst_tax_lines");
        for (const char* flag : {"1", "0"}) {
            long r = dw.InsertRow(0);
            dw.SetItem(r, "item_no", host::Value("A"));
            dw.SetItem(r, "tax_flag", host::Value(flag));
        }
        app::PrintDocument doc = app::documentOf(dw, QStringLiteral("明细"));
        QStringList printed;
        for (const app::PrintSection& sec : doc.sections)
            for (const host::RenderedBand& b : sec.bands)
                for (const host::RenderedItem& it : b.items)
                    if (it.name == "tax_flag") printed << QString::fromStdString(it.text);
        QCOMPARE(printed, (QStringList{QStringLiteral("√"), QString()}));
    }

    // The progress of a long work stands below the middle of its window,
    // where a message box (in the middle) leaves it readable.
    void progressStandsBelowTheMiddle() {
        QWidget frame;
        frame.resize(900, 700);
        frame.show();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        app::QtOperator op;
        op.progressBegin("导入");
        QProgressDialog* progress = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "hostProgress") progress = qobject_cast<QProgressDialog*>(w);
        QVERIFY(progress && progress->isVisible());
        QVERIFY2(progress->geometry().top() > frame.geometry().center().y(),
                 qPrintable(QString("progress at %1, window middle %2").arg(progress->geometry().top()).arg(frame.geometry().center().y())));
        // A message of the work meanwhile stands over the window, clear of the progress.
        host::setUi(&op);
        QRect box;
        QTimer::singleShot(50, [&box] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* mb = qobject_cast<QMessageBox*>(w); mb && mb->isVisible()) {
                    box = mb->frameGeometry();
                    mb->buttons().first()->click();
                }
        });
        host::MessageBox("导入", "请先选择[销售单]的客户！");
        host::setUi(nullptr);
        QVERIFY(box.isValid());
        QVERIFY2(!box.intersects(progress->frameGeometry()), "the message covers the progress");
        op.progressEnd();
    }

    // Ctrl+W in a sheet is its 退出, Ctrl+F4 the frame's close: the
    // sub-window's own close does not take them (two owners of one key
    // make neither work).
    void sheetKeysReachTheSheet() {
        QMainWindow frame;
        auto* mdi = new QMdiArea(&frame);
        frame.setCentralWidget(mdi);
        auto* closeOne = frame.addAction(QStringLiteral("关闭"));
        closeOne->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
        int closedByFrame = 0;
        connect(closeOne, &QAction::triggered, [&] { ++closedByFrame; });
        auto* sheet = new QWidget;
        auto* field = new QLineEdit(sheet);
        auto* quit = new QAction(QStringLiteral("退出"), sheet);
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        quit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        sheet->addAction(quit);
        int quitted = 0;
        connect(quit, &QAction::triggered, [&] { ++quitted; });
        QMdiSubWindow* sub = mdi->addSubWindow(sheet);
        app::leaveKeysToTheSheet(sub);
        frame.resize(800, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(quitted, 1);
        QTest::keyClick(field, Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(closedByFrame, 1);
        QVERIFY(sub->isVisible());
    }

    // Columns hidden by an expression stay hidden when the grid is emptied
    // and a new line inserted, and after a retrieve that finds nothing.
    void expressionHiddenColumnsSurviveANewSheet() {
        host::DataWindow dw("dw_2");
        dw.SetDataObject("tst_priced_lines");
        dw.InsertRow(0);
        app::GridModel model(dw);
        const QStringList shown{QStringLiteral("商品编码"), QStringLiteral("新价")};
        QCOMPARE(headings(model), shown);
        dw.Reset();
        QCOMPARE(headings(model), shown);
        dw.InsertRow(0);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(headings(model), shown);
        // The first row inserted decides again.
        dw.Reset();
        const std::string err = dw.Modify("vip_price.visible='1' vip_price_t.visible='1'");
        QVERIFY2(err.empty(), err.c_str());
        dw.InsertRow(0);
        QCOMPARE(headings(model), (QStringList{QStringLiteral("商品编码"), QStringLiteral("新价"), QStringLiteral("会员价")}));
    }
};

QTEST_MAIN(ScreenLayoutTest)
#include "screen_layout_test.moc"
