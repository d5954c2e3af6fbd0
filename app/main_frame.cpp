/*
 * Shows the host's windows as MDI sub-windows and keeps both sides in step. A menu entry runs
 * through openEntry() and openSheet() into the host, and addSheet() puts the resulting view on
 * screen, tied to its host window by a property that windowOf() reads. In the other direction the
 * event filter turns a sub-window's close into a host::Close() call, and sheetClosed() unties and
 * removes it. The report window has no host window and is tracked by reports_ alone. The print
 * commands find their grid through the active sub-window and the focus.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <map>

#include <QApplication>
#include <QScrollBar>
#include <QTimer>

#include "app/grid_view.h"
#include "app/menu.h"
#include "app/print.h"
#include "app/text_export.h"
#include "app/qt_operator.h"
#include "app/report_window.h"
#include "app/window_view.h"
#include "host/window.h"

namespace app {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
// Name of the dynamic property that holds a sub-window's host::Window as a plain pointer; it
// carries no ownership.
const char* kHostWindow = "hostWindow";

// An action's shortcut in its tooltip: "保存 (Ctrl+S)".
void showShortcut(QAction* a) {
    QString text = a->text();
    text.remove('&');
    if (!a->shortcut().isEmpty()) text += QStringLiteral(" (%1)").arg(a->shortcut().toString(QKeySequence::NativeText));
    a->setToolTip(text);
}
}  // namespace

// The MDI area has to exist before buildMenus(), because the Window menu connects to it and lists
// its sub-windows. The operator interface learns of the frame last, once sheets can be added. A
// null host frame or an empty title falls back to the built-in title.
MainFrame::MainFrame(host::Window* hostFrame, QtOperator& op, const SessionInfo& session, QWidget* parent)
    : QMainWindow(parent), hostFrame_(hostFrame), op_(op) {
    setObjectName("sys_w_main_frame");
    QString title = hostFrame_ && !hostFrame_->Title.empty() ? qs(hostFrame_->Title)
                                                               : QStringLiteral("商业后台管理系统");
    setWindowTitle(title);
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName("mdi");
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &MainFrame::subWindowActivated);

    stOper_ = new QLabel(QStringLiteral("操作员：%1 %2").arg(session.operCode, session.operName), this);
    stOper_->setObjectName("statusOperator");
    stBranch_ = new QLabel(QStringLiteral("机构：%1 %2").arg(session.branchNo, session.branchName), this);
    stBranch_->setObjectName("statusBranch");
    stDb_ = new QLabel(QStringLiteral("数据库：%1").arg(session.database), this);
    stDb_->setObjectName("statusDatabase");
    statusBar()->addWidget(stOper_);
    statusBar()->addWidget(stBranch_);
    statusBar()->addPermanentWidget(stDb_);

    buildMenus();
    op_.setFrame(this);
    resize(1200, 800);
}

// The child widgets are destroyed by the base class after this body, when the MainFrame part is
// already gone. Cutting the signals and event filters first keeps their teardown from calling back
// into it, such as the handler that resets reports_.
MainFrame::~MainFrame() {
    disconnect(mdi_, nullptr, this, nullptr);
    if (reports_) disconnect(reports_, nullptr, this, nullptr);
    for (QMdiSubWindow* sub : mdi_->subWindowList()) sub->removeEventFilter(this);
    op_.releaseFrame(this);
}

void MainFrame::buildMenus() {
    toolbar_ = addToolBar(QStringLiteral("业务"));
    toolbar_->setObjectName("mainToolBar");
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);

    QMenu* system = menuBar()->addMenu(QStringLiteral("系统(&S)"));
    // Business windows from the menu table, grouped by their menu; the
    // first nine open with Ctrl+1 ... Ctrl+9, the next nine with Alt+1 ... Alt+9.
    std::map<std::string, QMenu*> groups;
    int index = 0, numbered = 0;
    for (const MenuEntry& e : menuEntries()) {
        // The index advances for skipped entries too, so that i stays the entry's position in
        // menuEntries(), which the click handler looks up again. Shortcuts are counted apart in
        // numbered and leave no gaps.
        int i = index++;
        if (!host::WindowRegistry::has(e.windowClass)) continue;
        // m refers to the map's slot, so the menu created on first use is stored for later entries
        // of the group. Menus therefore stand in the bar in the order their groups first appear,
        // not in the map's sorted order.
        QMenu*& m = groups[e.group];
        if (!m) m = menuBar()->addMenu(qs(e.group));
        QAction* a = m->addAction(qs(e.title));
        a->setObjectName(QString("open_%1").arg(i));
        a->setData(i);
        if (numbered < 18) {
            // For example, numbered 8 gives Ctrl+9, 9 gives Alt+1 (9 % 9 is 0) and 17 gives Alt+9;
            // later entries get no key.
            Qt::Modifier mod = numbered < 9 ? Qt::CTRL : Qt::ALT;
            a->setShortcut(QKeySequence(mod | static_cast<Qt::Key>(Qt::Key_1 + numbered % 9)));
            ++numbered;
        }
        showShortcut(a);
        connect(a, &QAction::triggered, this, [this, i] { openEntry(menuEntries()[static_cast<size_t>(i)]); });
        if (e.toolbar) toolbar_->addAction(a);
    }

    QMenu* reports = menuBar()->addMenu(QStringLiteral("报表(&R)"));
    QAction* rep = reports->addAction(QStringLiteral("报表中心"));
    rep->setObjectName("openReports");
    rep->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    showShortcut(rep);
    connect(rep, &QAction::triggered, this, &MainFrame::openReports);
    toolbar_->addSeparator();
    toolbar_->addAction(rep);

    // The print and export commands of the active window's grid.
    QMenu* print = system->addMenu(QStringLiteral("打印与导出(&P)"));
    print->setObjectName("printMenu");
    // The four commands share one slot signature, so a member pointer is enough to tell them
    // apart.
    auto gridAction = [&](const QString& text, const char* name, QKeySequence key, void (MainFrame::*slot)()) {
        QAction* a = print->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        showShortcut(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    gridAction(QStringLiteral("打印预览(&V)"), "gridPreview", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
               &MainFrame::previewActiveGrid);
    gridAction(QStringLiteral("打印(&P)"), "gridPrint", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P),
               &MainFrame::printActiveGrid);
    gridAction(QStringLiteral("导出PDF(&F)"), "gridPdf", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
               &MainFrame::pdfActiveGrid);
    gridAction(QStringLiteral("导出数据(&E)"), "gridExport", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
               &MainFrame::exportActiveGrid);
    system->addSeparator();

    QAction* quit = system->addAction(QStringLiteral("退出(&X)"));
    quit->setObjectName("quit");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    showShortcut(quit);
    // Quitting goes through close(), so closeEvent() can still ask about open sheets and refuse.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    windowMenu_ = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
    windowMenu_->setObjectName("windowMenu");
    connect(windowMenu_, &QMenu::aboutToShow, this, &MainFrame::refreshWindowMenu);
    // Filled once here as well, because Ctrl+F6 and Ctrl+F4 belong to actions in this menu and
    // must work before it is first opened.
    refreshWindowMenu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    QAction* about = help->addAction(QStringLiteral("关于(&A)"));
    about->setShortcut(QKeySequence(Qt::Key_F1));
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox::about(this, windowTitle(),
                           QStringLiteral("商业后台管理系统\n采购、销售、结算与查询"));
    });
}

// Rebuilds the whole menu, as titles, the set of sheets and the active one change between
// openings. clear() deletes the old actions that the menu owns, and their connections go with
// them.
void MainFrame::refreshWindowMenu() {
    windowMenu_->clear();
    QAction* cascade = windowMenu_->addAction(QStringLiteral("层叠(&C)"));
    connect(cascade, &QAction::triggered, mdi_, &QMdiArea::cascadeSubWindows);
    QAction* tile = windowMenu_->addAction(QStringLiteral("平铺(&T)"));
    connect(tile, &QAction::triggered, mdi_, &QMdiArea::tileSubWindows);
    QAction* next = windowMenu_->addAction(QStringLiteral("下一个(&N)"));
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));
    connect(next, &QAction::triggered, mdi_, &QMdiArea::activateNextSubWindow);
    QAction* closeOne = windowMenu_->addAction(QStringLiteral("关闭(&O)"));
    closeOne->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    connect(closeOne, &QAction::triggered, mdi_, &QMdiArea::closeActiveSubWindow);
    QAction* closeAll = windowMenu_->addAction(QStringLiteral("全部关闭(&L)"));
    connect(closeAll, &QAction::triggered, mdi_, &QMdiArea::closeAllSubWindows);
    // Creation order keeps a sheet's number steady while the operator switches between sheets;
    // closing one moves the later numbers up.
    QList<QMdiSubWindow*> subs = mdi_->subWindowList(QMdiArea::CreationOrder);
    if (!subs.isEmpty()) windowMenu_->addSeparator();
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
        ++n;
        QAction* a = windowMenu_->addAction(QString("&%1 %2").arg(n).arg(sub->windowTitle()));
        a->setObjectName("window_" + QString::number(n));
        a->setCheckable(true);
        a->setChecked(sub == mdi_->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
    }
}

int MainFrame::openEntry(const MenuEntry& e) { return openSheet(qs(e.windowClass), qs(e.parm)); }

// Answers -1 with a warning for an unregistered class, and -1 without one when the registry
// creates nothing. Otherwise the answer is the host's own.
int MainFrame::openSheet(const QString& windowClass, const QString& parm) {
    std::string cls = windowClass.toStdString();
    if (!host::WindowRegistry::has(cls)) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("窗口 %1 不存在").arg(windowClass));
        return -1;
    }
    std::unique_ptr<host::Window> w = host::WindowRegistry::create(cls);
    if (!w) return -1;
    host::Window* opened = nullptr;
    // A dialog opens modal; everything else as a sheet of the frame.
    if (w->Type == host::WindowType::Response || !hostFrame_ || !host::IsOpenWindow(hostFrame_))
        return host::OpenWithParm(std::move(w), host::Parm(parm.toStdString()), &opened);
    // The window object is moved into the call, so w is empty afterwards and must not be used.
    return host::OpenSheetWithParm(std::move(w), host::Parm(parm.toStdString()), hostFrame_, &opened);
}

void MainFrame::openReports() {
    // A second call raises the existing report window instead of building another.
    if (reports_) {
        mdi_->setActiveSubWindow(reports_);
        return;
    }
    auto* w = new ReportWindow(this);
    reports_ = mdi_->addSubWindow(w);
    leaveKeysToTheSheet(reports_);
    reports_->setObjectName("reports");
    // Unlike a host sheet, this sub-window is deleted by its own close. The destroyed handler
    // below then clears reports_, so that the next call builds a new one and no dangling pointer
    // is compared with the active sub-window.
    reports_->setAttribute(Qt::WA_DeleteOnClose);
    reports_->setWindowTitle(w->windowTitle());
    connect(reports_, &QObject::destroyed, this, [this] { reports_ = nullptr; });
    reports_->resize(900, 600);
    place(reports_);
    reports_->show();
}

void MainFrame::place(QMdiSubWindow* sub, bool fillWidth) {
    // The visible part of the MDI area (before the frame is laid out, what
    // it will be).
    QSize area = mdi_->viewport()->size();
    // With the frame's initial 1200 by 800, the estimate is 1180 by 680.
    if (!mdi_->isVisible() || area.width() < 200 || area.height() < 150)
        area = QSize(std::max(640, width() - 20), std::max(400, height() - 120));
    // Cascaded: each window a step right of and below the one before.
    int open = 0;
    // The new sub-window itself and hidden ones do not count, so the first sheet lands in the
    // corner.
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (w != sub && w->isVisible()) ++open;
    const int step = 28;
    // Three open windows give an offset of 84; with eight the cascade starts again at 0.
    int offset = (open % 8) * step;
    QSize want = sub->size();
    // A sheet with lines takes the width of the frame.
    if (fillWidth && !sub->findChildren<GridTable*>().isEmpty()) want.setWidth(std::max(want.width(), area.width() - offset));
    int w = std::min(want.width(), area.width() - offset);
    int h = std::min(want.height(), area.height() - offset);
    // Example: in an area of 640 by 400 with seven windows open, the offset is 196 and a sheet of
    // 900 by 600 would get a width of 444. That is below 480, so it goes to the corner with 640 by
    // 400. A sheet that wants less than 480 by 300 is measured against its own size instead.
    if (w < std::min(want.width(), 480) || h < std::min(want.height(), 300)) {
        offset = 0;  // no room left for the step: start again at the corner
        w = std::min(want.width(), area.width());
        h = std::min(want.height(), area.height());
    }
    // The lower bound of 200 by 150 wins over the area, so in a very small one the window may
    // reach past the edge.
    sub->setGeometry(offset, offset, std::max(w, 200), std::max(h, 150));
}

void leaveKeysToTheSheet(QMdiSubWindow* sub) {
    // The entries stay in the system menu and can still be clicked; they just lose their keys.
    if (QMenu* m = sub->systemMenu())
        for (QAction* a : m->actions()) a->setShortcuts({});
}

// The host property is set before the sub-window is added and activated, because activation
// reaches subWindowActivated(), which looks up the host window. Likewise fitContainer() runs
// before place(), which starts from the size the sub-window has by then.
QMdiSubWindow* MainFrame::addSheet(host::Window& w, WindowView* view) {
    auto* sub = new QMdiSubWindow;
    leaveKeysToTheSheet(sub);
    sub->setWidget(view);
    sub->setObjectName(qs(w.ClassName()));
    sub->setProperty(kHostWindow, QVariant::fromValue(static_cast<void*>(&w)));
    sub->setWindowTitle(qs(w.Title));
    // Closing must not delete the sub-window by itself: the host decides whether the window
    // closes, and sheetClosed() takes it out of the area.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(view, &WindowView::titleChanged, sub, &QWidget::setWindowTitle);
    // From here on a close by the operator passes through eventFilter() first.
    sub->installEventFilter(this);
    mdi_->addSubWindow(sub);
    view->fitContainer(sub);
    place(sub, true);
    sub->show();
    mdi_->setActiveSubWindow(sub);
    return sub;
}

// Answers null for no sub-window, for one without the property such as the report window, and
// after sheetClosed().
host::Window* MainFrame::windowOf(QMdiSubWindow* sub) const {
    if (!sub) return nullptr;
    return static_cast<host::Window*>(sub->property(kHostWindow).value<void*>());
}

// The pointer is cleared first, so that activation signals sent during the removal find no host
// window. removeSubWindow() takes the sub-window out of the area without deleting it.
void MainFrame::sheetClosed(QMdiSubWindow* sub) {
    sub->setProperty(kHostWindow, QVariant::fromValue(static_cast<void*>(nullptr)));
    sub->removeEventFilter(this);
    mdi_->removeSubWindow(sub);
}

bool MainFrame::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Close) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(o)) {
            host::Window* w = windowOf(sub);
            // With no open host window behind it, the close takes Qt's normal course.
            if (w && host::IsOpenWindow(w)) {
                e->ignore();
                // The sheet asks in front, and stays there when the operator
                // keeps it open. (A sub-window being closed cannot become
                // active: the close runs right after this event.)
                QPointer<QMdiSubWindow> keep(sub);
                QTimer::singleShot(0, this, [this, keep] {
                    // The sheet may have gone or been closed before the timer fires, so both the
                    // sub-window and its host window are looked up again.
                    host::Window* hw = keep ? windowOf(keep) : nullptr;
                    if (!hw || !host::IsOpenWindow(hw)) return;
                    bringToFront(keep);
                    if (host::Close(hw) != 1 && keep) bringToFront(keep);  // windowClosed() removes it otherwise
                });
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(o, e);
}

// Qt passes null when no sub-window is active any more; windowOf() turns that into null and
// nothing is activated.
void MainFrame::subWindowActivated(QMdiSubWindow* sub) {
    host::Window* w = windowOf(sub);
    if (w && host::IsOpenWindow(w)) host::Activate(w);
}

void MainFrame::bringToFront(QMdiSubWindow* sub) {
    if (sub->isMinimized()) sub->showNormal();
    mdi_->setActiveSubWindow(sub);
    sub->raise();
    if (auto* view = qobject_cast<WindowView*>(sub->widget())) {
        // Focus already inside the sheet is left alone, so the operator returns to the same field;
        // focusFirst() is for a sheet that has none.
        QWidget* f = QApplication::focusWidget();
        if (!f || !view->isAncestorOf(f)) view->focusFirst();
    }
    // The activation completes before a question may open over it.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainFrame::closeEvent(QCloseEvent* e) {
    // Each sheet is closed in front of the operator, so that a question it
    // asks shows which sheet it is about; the active one first. One the
    // operator keeps open stays in front and the program goes on.
    QList<QPointer<QMdiSubWindow>> subs;
    // Qt lists the latest activated last, so prepending reverses the order: A, B, C is closed as
    // C, B, A. The guarded pointers turn null if closing one sheet deletes another.
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::ActivationHistoryOrder)) subs.prepend(sub);
    for (const QPointer<QMdiSubWindow>& sub : subs) {
        host::Window* w = sub ? windowOf(sub) : nullptr;
        if (!w || !host::IsOpenWindow(w)) continue;
        bringToFront(sub);
        // One refusal ends the whole attempt; sheets closed before it stay closed.
        if (host::Close(w) != 1) {
            if (sub) bringToFront(sub);
            e->ignore();
            return;
        }
    }
    if (hostFrame_ && host::IsOpenWindow(hostFrame_)) {
        if (host::Close(hostFrame_) != 1) {  // a sheet kept itself open
            e->ignore();
            return;
        }
    }
    // The host frame is closed by now, and openSheet() and a repeated close event both test this
    // pointer before using it.
    hostFrame_ = nullptr;
    e->accept();
}

// --- the print menu ----------------------------------------------------------------

namespace {

// The grid the operator works in: the one holding the focus, else the
// first table of the window.
GridView* activeGridIn(QWidget* container) {
    if (!container) return nullptr;
    // Climbs from the focused widget, perhaps an editor inside a table, to the grid around it. The
    // walk stops at the container, and at once if the focus is in another window.
    for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget()) {
        if (!container->isAncestorOf(f)) break;
        if (auto* g = qobject_cast<GridView*>(f)) return g;
    }
    // Without a focused grid, a visible table is preferred, because a sheet's form may come
    // earlier in the list than its lines. The second loop settles for a form.
    for (GridView* g : container->findChildren<GridView*>())
        if (g->grid() && g->isVisible() && g->table()) return g;
    for (GridView* g : container->findChildren<GridView*>())
        if (g->grid() && g->isVisible()) return g;
    return nullptr;
}

}  // namespace

// Runs the command with the grid and the sheet's title. It answers false and does nothing when
// there is no active sub-window or no grid in it.
bool MainFrame::withActiveGrid(const std::function<void(host::DataWindow&, const QString&)>& run) {
    QMdiSubWindow* sub = mdi_->activeSubWindow();
    if (!sub) return false;
    GridView* g = activeGridIn(sub->widget());
    if (!g || !g->grid()) return false;
    run(*g->grid(), sub->windowTitle());
    return true;
}

void MainFrame::previewActiveGrid() {
    // The report window handles its own output, so it is checked before the grid search. The test
    // of reports_ for null matters: with no sub-window active, both sides of the comparison would
    // be null and equal.
    if (auto* rw = reports_ && reports_ == mdi_->activeSubWindow() ? qobject_cast<ReportWindow*>(reports_->widget()) : nullptr)
        return rw->preview();
    withActiveGrid([this](host::DataWindow& dw, const QString& title) { previewGrid(dw, title, this); });
}

void MainFrame::printActiveGrid() {
    if (auto* rw = reports_ && reports_ == mdi_->activeSubWindow() ? qobject_cast<ReportWindow*>(reports_->widget()) : nullptr)
        return rw->print();
    withActiveGrid([this](host::DataWindow& dw, const QString& title) { printGrid(dw, title, this); });
}

void MainFrame::pdfActiveGrid() {
    if (auto* rw = reports_ && reports_ == mdi_->activeSubWindow() ? qobject_cast<ReportWindow*>(reports_->widget()) : nullptr)
        return rw->exportPdf();
    withActiveGrid([](host::DataWindow& dw, const QString& title) { pdfGrid(dw, title); });
}

void MainFrame::exportActiveGrid() {
    if (auto* rw = reports_ && reports_ == mdi_->activeSubWindow() ? qobject_cast<ReportWindow*>(reports_->widget()) : nullptr)
        return rw->exportText();
    // The sheet's title serves twice, as part of the suggested file name and as the title of the
    // export.
    withActiveGrid([](host::DataWindow& dw, const QString& title) { exportGrid(dw, exportFileName(title, dw, ".xlsx"), title); });
}

}  // namespace app
