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
#include <QVBoxLayout>
#include <QTreeWidget>
#include <QTableView>
#include <QScrollBar>
#include <QLabel>
#include <QGroupBox>
#include <QDialog>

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


// A grants list: eight columns, wider than the table beside a tree.
const char* kWideGrants = R"(grid tst_wide_grants
  style: grid

column oper_id
  type: char(10)
  label: 操作员

column func_id
  type: char(10)
  label: 功能

column w1
  type: char(1)
  tabsequence: 10
  label: 打开

column w2
  type: char(1)
  tabsequence: 20
  label: 增加

column w3
  type: char(1)
  tabsequence: 30
  label: 删除

column w4
  type: char(1)
  tabsequence: 40
  label: 审核

column w5
  type: char(1)
  tabsequence: 50
  label: 打印

column w6
  type: char(1)
  tabsequence: 60
  label: 作废
)";

// A dialog in the manner of the grants dialog: a hidden print grid, the
// tree on the left, the grid right of it, the buttons under the grid, a
// picture whose file is not there.
class TstTreeBesideGrid : public host::Window {
public:
    TstTreeBesideGrid() : host::Window("tst_w_tree_grid") {
        Type = host::WindowType::Response;
        Width = 2917, Height = 1808;
        dw_print.X = 55, dw_print.Y = 1160, dw_print.Width = 686, dw_print.Height = 400;
        dw_print.Visible = false;
        tv_1.X = 0, tv_1.Y = 0, tv_1.Width = 905, tv_1.Height = 1712;
        dw_1.X = 914, dw_1.Y = 0, dw_1.Width = 1979, dw_1.Height = 1512;
        cb_save.X = 987, cb_save.Y = 1544, cb_save.Width = 343, cb_save.Height = 104;
        cb_close.X = 2354, cb_close.Y = 1544, cb_close.Width = 343, cb_close.Height = 104;
        p_1.X = 1400, p_1.Y = 1544, p_1.Width = 165, p_1.Height = 104;
        cb_addrow.X = 1700, cb_addrow.Y = 1520, cb_addrow.Width = 343, cb_addrow.Height = 104;
        cb_delrow.X = 1700, cb_delrow.Y = 1620, cb_delrow.Width = 343, cb_delrow.Height = 104;
        tv_1.AddPicture("LibraryOpen!");
        tv_1.AddPicture("Custom076!");
        for (host::Control* c :
             std::initializer_list<host::Control*>{&dw_print, &tv_1, &dw_1, &cb_save, &p_1, &cb_delrow, &cb_addrow, &cb_close})
            add(*c);
    }
    host::DataWindow dw_print{"dw_print"}, dw_1{"dw_1"};
    host::TreeView tv_1{"tv_1"};
    host::CommandButton cb_save{"cb_save", "保存(&S)"}, cb_close{"cb_close", "退出(&C)"};
    host::CommandButton cb_addrow{"cb_addrow", "增加行(&A)"}, cb_delrow{"cb_delrow", "删除行(&D)"};
    host::Picture p_1{"p_1", "bitmap\\no_such_picture.bmp"};
};

// A query window: the condition frame, the buttons right of it, the list
// under both.
class TstQueryWindow : public host::Window {
public:
    TstQueryWindow() : host::Window("tst_w_query") {
        Width = 3630, Height = 1944;
        gb_1.X = 37, gb_1.Y = 36, gb_1.Width = 2162, gb_1.Height = 472;
        st_1.X = 315, st_1.Y = 136, st_1.Width = 219, st_1.Height = 60;
        cb_retrieve.X = 2729, cb_retrieve.Y = 60, cb_retrieve.Width = 384, cb_retrieve.Height = 96;
        cb_exit.X = 3154, cb_exit.Y = 408, cb_exit.Width = 384, cb_exit.Height = 96;
        dw_1.X = 37, dw_1.Y = 532, dw_1.Width = 3525, dw_1.Height = 1180;
        for (host::Control* c : std::initializer_list<host::Control*>{&gb_1, &st_1, &cb_retrieve, &cb_exit, &dw_1})
            add(*c);
        gb_1.add(st_1);
    }
    host::GroupBox gb_1{"gb_1", "查询条件设置"};
    host::StaticText st_1{"st_1", "日 期:"};
    host::CommandButton cb_retrieve{"cb_retrieve", "检索数据(&R)"}, cb_exit{"cb_exit", "退出(&X)"};
    host::DataWindow dw_1{"dw_1"};
};

QRect placeIn(QWidget* w, QWidget* in) { return QRect(w->mapTo(in, QPoint(0, 0)), w->size()); }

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
        QVERIFY2(host::GridLibrary::Add("tst_wide_grants", kWideGrants, &e), e.c_str());
    }
    // A tree and a grid placed side by side stand side by side, the grid
    // showing its first columns though its current cell is the last; the
    // dialog takes its designed size, the tree items their pictures, and a
    // missing picture file shows no name.
    void treeStandsBesideItsGrid() {
        TstTreeBesideGrid w;
        w.dw_1.SetDataObject("tst_wide_grants");
        w.dw_print.SetDataObject("tst_wide_grants");
        for (int i = 0; i < 2; ++i) w.dw_1.InsertRow(0);
        w.dw_1.SetColumn(8);
        host::TreeViewItem root;
        root.Label = "用户列表";
        root.PictureIndex = 1;
        long h = w.tv_1.InsertItemLast(0, root);
        w.tv_1.InsertItemLast(h, "[1002]张丽", host::Value("1002"), 2);
        QDialog dlg;
        auto* layout = new QVBoxLayout(&dlg);
        auto* view = new app::WindowView(w, &dlg);
        layout->addWidget(view);
        view->fitContainer(&dlg);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::qWait(50);
        QVERIFY2(dlg.width() >= 840, qPrintable(QString("dialog %1 wide").arg(dlg.width())));
        auto* tree = view->findChild<QTreeWidget*>();
        app::GridView* grid = view->gridView("dw_1");
        QVERIFY(tree && grid);
        const QRect t = placeIn(tree, view), g = placeIn(grid, view);
        QVERIFY2(g.left() >= t.right() && std::abs(g.top() - t.top()) < 20 && t.top() < 20,
                 qPrintable(QString("tree at %1,%2 grid at %3,%4").arg(t.left()).arg(t.top()).arg(g.left()).arg(g.top())));
        auto* table = grid->findChild<QTableView*>();
        QVERIFY(table);
        QVERIFY2(table->columnViewportPosition(1) >= 0,
                 qPrintable(QString("功能 at %1").arg(table->columnViewportPosition(1))));
        QVERIFY(table->currentIndex().column() == 7);
        QVERIFY(!tree->topLevelItem(0)->icon(0).isNull());
        // Items of different pictures look different.
        QVERIFY(tree->topLevelItem(0)->child(0)->icon(0).pixmap(16).toImage() !=
                tree->topLevelItem(0)->icon(0).pixmap(16).toImage());
        QPushButton* save = nullptr;
        for (auto* b : view->findChildren<QPushButton*>())
            if (b->text().startsWith(QStringLiteral("保存"))) save = b;
        QVERIFY(save && placeIn(save, view).left() >= g.left() && placeIn(save, view).top() >= g.bottom());
        // Two row buttons placed one under the other in the row of buttons
        // stay so, beside the others.
        QPushButton *addRow = nullptr, *delRow = nullptr;
        for (auto* b : view->findChildren<QPushButton*>())
            if (b->text().startsWith(QStringLiteral("增加行"))) addRow = b;
            else if (b->text().startsWith(QStringLiteral("删除行"))) delRow = b;
        QVERIFY(addRow && delRow);
        const QRect a = placeIn(addRow, view), d = placeIn(delRow, view), sv = placeIn(save, view);
        QVERIFY2(std::abs(a.left() - d.left()) < 4 && d.top() >= a.bottom() && a.left() > sv.right() &&
                     d.top() < sv.bottom() + sv.height(),
                 qPrintable(QString("增加行 %1,%2 删除行 %3,%4 保存 %5,%6").arg(a.left()).arg(a.top()).arg(d.left()).arg(d.top()).arg(sv.left()).arg(sv.top())));
        for (auto* l : view->findChildren<QLabel*>()) QVERIFY2(!l->text().contains("no_such"), qPrintable(l->text()));
    }
    // Buttons placed right of the condition frame stand there, not under it.
    void buttonsBesideTheFrame() {
        TstQueryWindow w;
        w.dw_1.SetDataObject("tst_wide_grants");
        app::WindowView view(w);
        view.resize(1100, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QGroupBox* frame = view.findChild<QGroupBox*>();
        QPushButton *retrieve = nullptr, *exit = nullptr;
        for (auto* b : view.findChildren<QPushButton*>())
            if (b->text().startsWith(QStringLiteral("检索"))) retrieve = b;
            else if (b->text().startsWith(QStringLiteral("退出"))) exit = b;
        QVERIFY(frame && retrieve && exit);
        const QRect f = placeIn(frame, &view), r = placeIn(retrieve, &view), x = placeIn(exit, &view);
        QVERIFY2(r.left() >= f.right() && r.top() < f.bottom() && x.left() > r.left() && x.top() > r.top(),
                 qPrintable(QString("frame right %1, 检索 %2,%3, 退出 %4,%5").arg(f.right()).arg(r.left()).arg(r.top()).arg(x.left()).arg(x.top())));
        QVERIFY(placeIn(view.gridView("dw_1"), &view).top() >= f.bottom());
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
