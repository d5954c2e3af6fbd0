// The main frame sys_w_main_frame on screen: an MDI window whose menu and
// toolbar open the business windows of the menu table, a Window menu with
// the open windows, the report window, and a status line with the
// operator, the branch and the database.
#pragma once

#include <QMainWindow>
#include <QString>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace host {
class Window;
}
namespace framework {
struct MenuEntry;
}

namespace app {

class QtOperator;
class WindowView;
using MenuEntry = framework::MenuEntry;

struct SessionInfo {
    QString operCode, operName;
    QString branchNo, branchName;
    QString database;  // "sqlite /path/x.db"
};

class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    // hostFrame: the open host window sys_w_main_frame (sheets open in it).
    MainFrame(host::Window* hostFrame, QtOperator& op, const SessionInfo& session, QWidget* parent = nullptr);
    ~MainFrame() override;

    host::Window* hostFrame() const { return hostFrame_; }
    QMdiArea* mdiArea() const { return mdi_; }
    QMenu* windowMenu() const { return windowMenu_; }
    QToolBar* mainToolBar() const { return toolbar_; }
    QLabel* statusOperator() const { return stOper_; }
    QLabel* statusBranch() const { return stBranch_; }
    QLabel* statusDatabase() const { return stDb_; }

    // Opens a menu entry's window as a sheet of the frame. Answers the
    // host's Open answer (1 opened, -1 refused).
    int openEntry(const MenuEntry& e);
    // Opens any registered window class with a parameter as a sheet.
    int openSheet(const QString& windowClass, const QString& parm);
    // Opens the report window (one per frame).
    void openReports();

    // Called by the operator interface.
    QMdiSubWindow* addSheet(host::Window& w, WindowView* view);
    void sheetClosed(QMdiSubWindow* sub);
    // The host window shown in a sub-window.
    host::Window* windowOf(QMdiSubWindow* sub) const;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildMenus();
    void refreshWindowMenu();
    void subWindowActivated(QMdiSubWindow* sub);

    host::Window* hostFrame_;
    QtOperator& op_;
    QMdiArea* mdi_;
    QMenu* windowMenu_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLabel* stOper_ = nullptr;
    QLabel* stBranch_ = nullptr;
    QLabel* stDb_ = nullptr;
    QMdiSubWindow* reports_ = nullptr;
    bool closingHost_ = false;
};

}  // namespace app
