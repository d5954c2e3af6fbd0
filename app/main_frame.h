// The main frame sys_w_main_frame on screen: an MDI window whose menu and
// toolbar open the business windows of the menu table, a Window menu with
// the open windows, the report window, and a status line with the
// operator, the branch and the database.
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace host {
class DataWindow;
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

// A sub-window's own menu gives up its keys (its close answers Ctrl+W and
// Ctrl+F4): the sheet's 退出 and the frame's Window menu own them.
void leaveKeysToTheSheet(QMdiSubWindow* sub);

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

    // The print menu: preview, print, PDF and export of the grid the
    // operator works in (the report window: its report).
    void previewActiveGrid();
    void printActiveGrid();
    void pdfActiveGrid();
    void exportActiveGrid();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildMenus();
    // Sizes and places a new sub-window inside the visible area, cascaded;
    // fillWidth: a sheet with a table takes the width left to it.
    void place(QMdiSubWindow* sub, bool fillWidth = false);
    void bringToFront(QMdiSubWindow* sub);
    bool withActiveGrid(const std::function<void(host::DataWindow&, const QString&)>& run);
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
