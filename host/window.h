// Windows of the host. A window class is a C++ class derived from Window;
// its event scripts are virtual methods (create, open, close, closequery,
// resize, activate, destroy) that also answer to TriggerEvent by name. A script that
// extends an ancestor's event calls the ancestor's method first:
//
//     long open() override { Base::open(); ...; return host::defaultResult(); }
//
// User events (ue_new, ue_save, ...) are registered by name with on() in
// the class's constructor, calling the class's own virtual method.
//
// Window classes are registered by name (WindowRegistry) and opened by
// that name; a name that is not registered is refused and nothing is
// instantiated. The host owns every open window: Close() runs closequery
// and close, takes the window off the list of open windows and destroys it
// once the outermost event has finished (so a script may go on after
// Close(this) until it returns).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/control.h"
#include "host/message.h"
#include "host/object.h"

namespace host {

enum class WindowType {
    Main,      // a plain top-level window
    Frame,     // the MDI frame that holds sheets
    Sheet,     // an MDI sheet of the frame (OpenSheet...)
    Response,  // a modal dialog: opening it blocks the caller's script
    Popup,
};

class Window : public EventObject {
public:
    explicit Window(std::string className = {});
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // --- properties -----------------------------------------------------
    std::string Title;
    std::string Tag;
    bool Visible = true;
    bool Enabled = true;
    WindowType Type = WindowType::Main;
    int X = 0, Y = 0, Width = 0, Height = 0;

    // Setters that also tell a front-end through the listener.
    void SetTitle(const std::string& t) { Title = t; changed("title"); }
    void SetTag(const std::string& t) { Tag = t; changed("tag"); }
    void SetVisible(bool b) { Visible = b; changed("visible"); }

    // --- controls -------------------------------------------------------
    // Registers a member control (in order, so that a front-end can lay
    // them out and tabs can enumerate them); sets its parent. A control
    // added twice stays once.
    void add(Control& c);
    const std::vector<Control*>& controls() const { return controls_; }
    // The control of that name (ClassName(), case-insensitive), or nullptr.
    Control* control(const std::string& name) const;
    template <class T>
    T* control(const std::string& name) const { return dynamic_cast<T*>(control(name)); }

    // The control with the keyboard focus (nullptr when none).
    Control* focused() const { return focused_; }
    // Called by Control::SetFocus: moves the focus unless the control that
    // has it keeps it (answers false then); runs losefocus / getfocus
    // where the controls have scripts for them.
    bool setFocused(Control* c);

    // --- frame and sheets -------------------------------------------------
    // The frame a sheet was opened in (nullptr for other windows).
    Window* frame() const { return frame_; }
    // Sheets open in this frame, in opening order.
    std::vector<Window*> sheets() const;
    // The sheet last activated in this frame (nullptr when none).
    Window* GetActiveSheet() const;

    // Whether the window is open (between open and close), and whether it
    // has been closed (events posted to a closed window are dropped).
    bool isOpen() const { return open_; }
    bool isClosed() const { return closed_; }

    // --- events (the window class's own scripts) ---------------------------
    // An event without a script answers defaultResult().
    virtual long create();
    virtual long open();
    // Answer 1 keeps the window open.
    virtual long closequery();
    virtual long close();
    // Runs once, after close, when the window leaves the list of open
    // windows (its controls are released with the object afterwards).
    virtual long destroy();
    virtual long resize(long sizeType, long newWidth, long newHeight);
    virtual long activate();

    // Notified of property changes ("title", "tag", "visible") so that a
    // front-end can redraw.
    std::function<void(Window&, const std::string& what)> listener;

protected:
    void changed(const std::string& what) {
        if (listener) listener(*this, what);
    }

private:
    friend class WindowHost;
    std::vector<Control*> controls_;
    Control* focused_ = nullptr;
    Window* frame_ = nullptr;
    Window* activeSheet_ = nullptr;
    bool open_ = false;
    bool closing_ = false;
    bool closed_ = false;
};

// Window classes by name (case-insensitive).
class WindowRegistry {
public:
    using Factory = std::function<std::unique_ptr<Window>()>;
    // Registers (or replaces) a class.
    static void add(const std::string& className, Factory f);
    template <class T>
    static void add(const std::string& className) {
        add(className, [] { return std::make_unique<T>(); });
    }
    static bool has(const std::string& className);
    // A new, not yet opened instance; nullptr for a name not registered.
    static std::unique_ptr<Window> create(const std::string& className);
    // Registered names, lower case, sorted.
    static std::vector<std::string> names();
    static void remove(const std::string& className);
};

// --- opening and closing -----------------------------------------------------
// Every Open* answers 1 when the window was opened (even if its own open
// script closed it again) and -1 when refused: a class name that is not
// registered, or an instance that is null or already open. `opened`
// receives the window, or nullptr when it was refused or closed itself
// during opening. A Response window opened as a sheet opens as the modal
// dialog it is. Opening runs create, then open; a Response window then
// runs the queued events (as its own event loop would, before any input
// of the operator) and blocks through ui().runModal() until it is closed.
//
// Called outside any event (by a test or a front-end) they run the posted
// events before they return; inside an event the queue waits for the end
// of the outermost event.
int Open(const std::string& className, Window** opened = nullptr);
int OpenWithParm(const std::string& className, const Parm& parm, Window** opened = nullptr);
int OpenSheet(const std::string& className, Window* frame, Window** opened = nullptr);
int OpenSheetWithParm(const std::string& className, const Parm& parm, Window* frame,
                      Window** opened = nullptr);
// The same for an instance created by the caller; the host takes it over.
int Open(std::unique_ptr<Window> w, Window** opened = nullptr);
int OpenWithParm(std::unique_ptr<Window> w, const Parm& parm, Window** opened = nullptr);
int OpenSheetWithParm(std::unique_ptr<Window> w, const Parm& parm, Window* frame,
                      Window** opened = nullptr);

// Runs closequery (answer 1 keeps the window: Close answers 0), close and
// destroy, then takes the window off the open list. A frame closes its sheets first.
// Answers 1 closed, 0 kept, -1 not an open window.
int Close(Window* w);
// Close with an answer for the opener, stored in the Message object
// (StringParm / DoubleParm / PowerObjectParm) before closing.
int CloseWithReturn(Window* w, const Parm& value);

// Makes w the active window (and the active sheet of its frame) and runs
// its activate event. Front-ends call it when the operator switches.
void Activate(Window* w);

// Open windows, in opening order (the main frame's window list).
std::vector<Window*> OpenWindows();
// The open window of that class (first opened), or nullptr.
Window* FindOpenWindow(const std::string& className);
bool IsOpenWindow(const Window* w);

// Tests: closes and destroys every window without running events, empties
// the posted-event queue and resets the Message object.
void resetWindows();

}  // namespace host
