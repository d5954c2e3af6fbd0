// Generic rendering of a host window: its controls, in the order the
// window added them, become widgets by their kind() and properties. The
// operator's actions go back through the controls' Operator* entry points;
// the widgets follow the controls' listeners. A window needs no front-end
// code of its own.
//
// Layout: the sheet toolbar first, then the controls in order: grids, trees,
// tabs, group boxes and multi-line edits each on a row of their own (table
// grids take the spare height), the small controls (texts, edits, buttons,
// boxes) side by side in rows; a dialog's command buttons in a row at the
// bottom, the status bar last.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QBoxLayout;
class QVBoxLayout;

namespace host {
class Control;
class Window;
}  // namespace host

namespace app {

class GridView;

class WindowView : public QWidget {
    Q_OBJECT
public:
    WindowView(host::Window& w, QWidget* parent = nullptr);
    ~WindowView() override;

    // The host window, nullptr once it closed.
    host::Window* window() const { return window_; }
    // Stops following the window and its controls (it is closing); the
    // widgets stay on screen until their container goes.
    void detach();

    // The widget rendering a control, by the control's name.
    QWidget* widgetFor(const std::string& controlName) const;
    GridView* gridView(const std::string& controlName) const;

    // Sizes the container to the window's content (and its Width/Height).
    void fitContainer(QWidget* container);

    // Puts the focus on the control the window focused, else on the first
    // field the operator can enter; false when there is none.
    bool focusFirst();
    // The operator tabbed out of `from` (a control's widget or a widget in
    // it): the focus goes to the next (previous) control he can enter.
    bool focusNeighbour(QWidget* from, bool forward);

signals:
    void titleChanged(const QString& title);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Bound {
        host::Control* control = nullptr;
        QWidget* widget = nullptr;
        std::function<void(const std::string& what)> refresh;
        GridView* grid = nullptr;
        bool common = true;  // enabled / visible follow the control
    };
    void layoutControls(const std::vector<host::Control*>& controls, QBoxLayout* into, bool dialogButtons,
                        bool topLevel = false);
    QLayout* layoutBlock(const std::vector<host::Control*>& members);
    QWidget* build(host::Control& c, QWidget* parent);
    void bind(host::Control& c, QWidget* w, std::function<void(const std::string&)> refresh, GridView* grid = nullptr,
              bool common = true);
    QWidget* buildToolbar(host::Control& c, QWidget* parent);
    void refreshCommon(host::Control& c, QWidget* w);
    bool enter(const Bound& b);

    host::Window* window_;
    std::vector<Bound> bound_;
    std::vector<const host::Control*> placedInside_;
};

}  // namespace app
