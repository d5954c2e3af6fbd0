#include "app/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <map>

#include "app/menu.h"
#include "app/qt_operator.h"
#include "app/report_window.h"
#include "app/window_view.h"
#include "host/window.h"

namespace app {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
const char* kHostWindow = "hostWindow";
}  // namespace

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
    // Business windows from the menu table, grouped by their menu.
    std::map<std::string, QMenu*> groups;
    int index = 0;
    for (const MenuEntry& e : menuEntries()) {
        int i = index++;
        if (!host::WindowRegistry::has(e.windowClass)) continue;
        QMenu*& m = groups[e.group];
        if (!m) m = menuBar()->addMenu(qs(e.group));
        QAction* a = m->addAction(qs(e.title));
        a->setObjectName(QString("open_%1").arg(i));
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] { openEntry(menuEntries()[static_cast<size_t>(i)]); });
        if (e.toolbar) toolbar_->addAction(a);
    }

    QMenu* reports = menuBar()->addMenu(QStringLiteral("报表(&R)"));
    QAction* rep = reports->addAction(QStringLiteral("报表中心"));
    rep->setObjectName("openReports");
    connect(rep, &QAction::triggered, this, &MainFrame::openReports);
    toolbar_->addSeparator();
    toolbar_->addAction(rep);

    QAction* quit = system->addAction(QStringLiteral("退出(&X)"));
    quit->setObjectName("quit");
    connect(quit, &QAction::triggered, this, &QWidget::close);

    windowMenu_ = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
    windowMenu_->setObjectName("windowMenu");
    connect(windowMenu_, &QMenu::aboutToShow, this, &MainFrame::refreshWindowMenu);
    refreshWindowMenu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    QAction* about = help->addAction(QStringLiteral("关于"));
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox::about(this, windowTitle(),
                           QStringLiteral("商业后台管理系统\n采购、销售、结算与查询"));
    });
}

void MainFrame::refreshWindowMenu() {
    windowMenu_->clear();
    QAction* cascade = windowMenu_->addAction(QStringLiteral("层叠"));
    connect(cascade, &QAction::triggered, mdi_, &QMdiArea::cascadeSubWindows);
    QAction* tile = windowMenu_->addAction(QStringLiteral("平铺"));
    connect(tile, &QAction::triggered, mdi_, &QMdiArea::tileSubWindows);
    QAction* closeAll = windowMenu_->addAction(QStringLiteral("全部关闭"));
    connect(closeAll, &QAction::triggered, mdi_, &QMdiArea::closeAllSubWindows);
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
    return host::OpenSheetWithParm(std::move(w), host::Parm(parm.toStdString()), hostFrame_, &opened);
}

void MainFrame::openReports() {
    if (reports_) {
        mdi_->setActiveSubWindow(reports_);
        return;
    }
    auto* w = new ReportWindow(this);
    reports_ = mdi_->addSubWindow(w);
    reports_->setObjectName("reports");
    reports_->setAttribute(Qt::WA_DeleteOnClose);
    reports_->setWindowTitle(w->windowTitle());
    connect(reports_, &QObject::destroyed, this, [this] { reports_ = nullptr; });
    reports_->resize(900, 600);
    reports_->show();
}

QMdiSubWindow* MainFrame::addSheet(host::Window& w, WindowView* view) {
    auto* sub = new QMdiSubWindow;
    sub->setWidget(view);
    sub->setObjectName(qs(w.ClassName()));
    sub->setProperty(kHostWindow, QVariant::fromValue(static_cast<void*>(&w)));
    sub->setWindowTitle(qs(w.Title));
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(view, &WindowView::titleChanged, sub, &QWidget::setWindowTitle);
    sub->installEventFilter(this);
    mdi_->addSubWindow(sub);
    view->fitContainer(sub);
    sub->show();
    mdi_->setActiveSubWindow(sub);
    return sub;
}

host::Window* MainFrame::windowOf(QMdiSubWindow* sub) const {
    if (!sub) return nullptr;
    return static_cast<host::Window*>(sub->property(kHostWindow).value<void*>());
}

void MainFrame::sheetClosed(QMdiSubWindow* sub) {
    sub->setProperty(kHostWindow, QVariant::fromValue(static_cast<void*>(nullptr)));
    sub->removeEventFilter(this);
    mdi_->removeSubWindow(sub);
}

bool MainFrame::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Close) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(o)) {
            host::Window* w = windowOf(sub);
            if (w && host::IsOpenWindow(w)) {
                e->ignore();
                host::Close(w);  // closequery may keep it; windowClosed() removes it
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void MainFrame::subWindowActivated(QMdiSubWindow* sub) {
    host::Window* w = windowOf(sub);
    if (w && host::IsOpenWindow(w)) host::Activate(w);
}

void MainFrame::closeEvent(QCloseEvent* e) {
    if (hostFrame_ && host::IsOpenWindow(hostFrame_)) {
        if (host::Close(hostFrame_) != 1) {  // a sheet kept itself open
            e->ignore();
            return;
        }
    }
    hostFrame_ = nullptr;
    e->accept();
}

}  // namespace app
