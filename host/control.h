// Base of every control placed on a window (buttons, edits, grids, trees).
// A front-end renders controls from these properties and feeds the
// operator's actions back through the controls' own calls; it observes
// changes through the listener.
#pragma once

#include <functional>
#include <string>

#include "host/object.h"

namespace host {

class Window;

class Control : public EventObject {
public:
    explicit Control(std::string name = {}) : EventObject(std::move(name)) {}
    ~Control() override = default;

    // Kind of control for a front-end: "commandbutton", "picturebutton",
    // "statictext", "singlelineedit", "multilineedit", "editmask",
    // "checkbox", "radiobutton", "groupbox", "dropdownlistbox",
    // "dropdownpicturelistbox", "treeview", "tab", "picture", "datepicker",
    // "statusbar", "datawindow", "usercontrol".
    virtual std::string kind() const = 0;

    Window* parent() const { return parent_; }
    void setParent(Window* w) { parent_ = w; }

    // Common properties, as scripts read and set them.
    bool Enabled = true;
    bool Visible = true;
    int X = 0, Y = 0, Width = 0, Height = 0;
    std::string Tag;

    virtual std::string Text() const { return text_; }
    virtual void SetText(const std::string& t) { text_ = t; changed("text"); }

    // Keyboard focus: answers 1 (the window records the focused control),
    // -1 when the control has no window, is disabled, or the control that
    // has the focus keeps it (see focusLeaving).
    virtual int SetFocus();
    bool HasFocus() const;
    // Called before the control loses the keyboard focus; answering false
    // keeps it there (a grid whose pending edit was rejected).
    virtual bool focusLeaving() { return true; }
    // Called after the control received the focus.
    virtual void focusGained() {}

    void SetEnabled(bool b) { Enabled = b; changed("enabled"); }
    void SetVisible(bool b) { Visible = b; changed("visible"); }

    // Notified of any property change ("text", "enabled", ...) so that a
    // front-end can redraw.
    std::function<void(Control&, const std::string& what)> listener;

protected:
    void changed(const std::string& what) {
        if (listener) listener(*this, what);
    }
    std::string text_;

private:
    Window* parent_ = nullptr;
};

}  // namespace host
