// The operator interface of the desktop program: message boxes, modal
// dialogs, file choice, printing and progress as Qt dialogs, and the host's
// windows put on screen as they open (sheets as MDI sub-windows of the main
// frame, dialogs as modal QDialogs whose nested event loop blocks the
// calling script until the host window closes).
#pragma once

#include <QObject>
#include <QPointer>
#include <map>

#include "app/main_frame.h"
#include "host/ui.h"

class QDialog;
class QMessageBox;
class QProgressDialog;
class QWidget;

namespace app {

class MainFrame;
class WindowView;

class QtOperator : public QObject, public host::OperatorInterface {
    Q_OBJECT
public:
    QtOperator();
    ~QtOperator() override;

    // The MDI frame that receives sheets; without one a sheet becomes a
    // top-level window of its own.
    void setFrame(MainFrame* frame) { frame_ = frame; }
    // The frame is going: its sheets' views stop following their windows.
    void releaseFrame(MainFrame* frame);
    MainFrame* frame() const { return frame_; }

    // The view that shows a host window (nullptr when none).
    WindowView* viewOf(const host::Window* w) const;
    // The widget that holds the view (sub-window, dialog or top-level).
    QWidget* containerOf(const host::Window* w) const;

    // Maps host icons and button sets to Qt; the button texts are Chinese.
    static QString buttonText(host::Buttons set, int index);

    // --- OperatorInterface ------------------------------------------------
    int messageBox(const std::string& title, const std::string& text, host::Icon icon,
                   host::Buttons buttons, int defaultButton) override;
    void runModal(host::Window& w) override;
    std::string chooseFile(host::FileMode mode, const std::string& title, const std::string& filter,
                           const std::string& defaultName) override;
    int print(const host::PrintJob& job) override;
    host::Menu* popupMenu(host::Menu& menu, int x, int y) override;
    void beep(int count) override;
    void progressBegin(const std::string& text) override;
    void progressStep(const std::string& text, double fraction) override;
    void progressEnd() override;
    void windowOpened(host::Window& w) override;
    void sheetOpened(host::Window& w) override;
    void windowClosed(host::Window& w) override;

    // A Qt file filter from the host's "Text files (*.txt),*.txt" form.
    static QString qtFilter(const std::string& hostFilter);

protected:
    // Keeps the host's keyboard and mouse state (KeyDown, Pointer) that
    // scripts poll.
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showTopLevel(host::Window& w);
    void forget(const host::Window* w);

    struct Shown {
        WindowView* view = nullptr;
        QPointer<QWidget> container;
        QDialog* modal = nullptr;  // set while runModal waits for the window
    };
    QPointer<MainFrame> frame_;
    std::map<const host::Window*, Shown> shown_;
    QPointer<QProgressDialog> progress_;
};

// The parent for a dialog: the active window, else the frame.
QWidget* dialogParent();

// Widens a message box so that its title stays readable when the text is
// short (call after the title is set).
void keepTitleReadable(QMessageBox& box);

}  // namespace app
