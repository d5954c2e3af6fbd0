// Windows: registry, opening and closing, the list of open windows, focus.
#include "host/text.h"
#include "host/window.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "host/ui.h"

namespace host {

namespace {


// The map is a function-local static, built on first use, so a class can be registered during the
// static initialisation of another translation unit. Keys are lower case: add, has, remove and
// create each lower the name before they touch the map.
std::map<std::string, WindowRegistry::Factory>& registry() {
    static std::map<std::string, WindowRegistry::Factory> r;
    return r;
}

}  // namespace

// --- the host's list of windows ------------------------------------------------

class WindowHost {
public:
    static WindowHost& get() {
        static WindowHost h;
        return h;
    }

    // Owns the open windows in opening order. FindOpenWindow takes the first match and detach
    // takes the last remaining sheet, so both depend on that order.
    std::vector<std::unique_ptr<Window>> open;
    std::vector<std::unique_ptr<Window>> closed;  // destroyed when no event runs

    // Compares addresses without reading *w, so it can be asked about a window that may be gone. A
    // null pointer answers false.
    bool isOpen(const Window* w) const {
        return w && std::any_of(open.begin(), open.end(), [w](auto& p) { return p.get() == w; });
    }

    // Takes over w, puts it on the open list and runs its events. Any of those events may close
    // the window again, so open_ is tested anew before each step; raw stays usable because detach
    // moves the object to the closed list instead of destroying it.
    int openWindow(std::unique_ptr<Window> w, const Parm* parm, Window* frame, bool asSheet,
                   Window** opened) {
        if (opened) *opened = nullptr;
        // A null w is what WindowRegistry::create gives for an unknown name. closed_ is not reset
        // in this file, so an instance that has been closed cannot be opened a second time.
        if (!w || w->open_ || w->closed_) return -1;
        if (asSheet && (!frame || !isOpen(frame))) return -1;
        // A dialog stays a modal dialog, also when it is opened as a sheet.
        if (w->Type == WindowType::Response) asSheet = false;
        Window* raw = w.get();
        {
            EventScope scope;  // the window lives at least until Open answers
            if (asSheet) {
                raw->Type = WindowType::Sheet;
                raw->frame_ = frame;
            }
            // The parameter goes into the Message object before create and open run, so that both
            // scripts can read it.
            if (parm) Message().set(*parm);
            raw->open_ = true;
            // The window is listed before its first event, so its create and open scripts can
            // already find it, open sheets in it or close it. From here on w is empty and raw is
            // used.
            open.push_back(std::move(w));
            raw->TriggerEvent("create");
            if (raw->open_) raw->TriggerEvent("open");
            if (raw->open_) {
                if (asSheet) {
                    ui().sheetOpened(*raw);
                    Activate(raw);
                } else if (raw->Type != WindowType::Response) {
                    ui().windowOpened(*raw);
                }
            }
            if (raw->open_ && raw->Type == WindowType::Response) {
                // The dialog's own loop takes the queued events (its open
                // script's posts among them) before the operator's input.
                runPostedEvents();
            }
            if (raw->open_ && raw->Type == WindowType::Response) {
                // If closequery answers 1 in the Close that follows a dialog still open, Close
                // gives 0 and detach removes the window without its close and destroy events.
                ui().runModal(*raw);
                // The operator interface answers once the dialog has
                // closed; one that did not close it closes it now.
                if (raw->open_ && Close(raw) == 0) detach(raw);
            }
            // A window that closed itself leaves the caller with nullptr. So does a dialog, which
            // has normally closed by the time runModal returns.
            if (opened && raw->open_) *opened = raw;
        }
        // The EventScope above has ended here, so a depth of 0 means that the call came from
        // outside any event.
        if (eventDepth() == 0) runPostedEvents();
        return 1;
    }

    // Runs closequery, close and destroy, then detaches the window. closing_ guards against
    // re-entry: a script that calls Close(this) during closequery or close gets -1 instead of
    // starting the events again.
    int close(Window* w) {
        if (!isOpen(w) || w->closing_) return -1;
        int result = 1;
        {
            EventScope scope;
            if (w->Type == WindowType::Frame) {
                // sheets() returns a copy, so the open list may shrink during the loop. The newest
                // sheet closes first. One sheet that answers 0 keeps the frame open, but the
                // remaining sheets are still asked and may close.
                auto sheets = w->sheets();
                for (auto it = sheets.rbegin(); it != sheets.rend(); ++it)
                    if (Close(*it) == 0) result = 0;
            }
            if (result == 1) {
                w->closing_ = true;
                long keep = w->TriggerEvent("closequery").lng();
                if (keep == 1) {
                    result = 0;
                } else {
                    // Both events run while the window is still on the open list, so their scripts
                    // see it as open. detach comes last.
                    w->TriggerEvent("close");
                    w->TriggerEvent("destroy");
                    detach(w);
                }
                // w is still valid after detach, because the closed list owns it until the events
                // have finished.
                w->closing_ = false;
            }
        }
        if (eventDepth() == 0) runPostedEvents();
        return result;
    }

    void activate(Window* w) {
        if (!isOpen(w)) return;
        // The frame's active sheet is set before the event, so an activate script that calls
        // GetActiveSheet already gets this window.
        if (w->frame_) w->frame_->activeSheet_ = w;
        w->TriggerEvent("activate");
    }

    void reset() {
        clearPostedEvents();
        // The flags are set before anything is destroyed, so a destructor that looks at another
        // window sees it as closed.
        for (auto& p : open) {
            p->open_ = false;
            p->closed_ = true;
        }
        // The list is moved away first, so destructors that ask the host find no open windows
        // instead of a vector in the middle of being cleared.
        auto all = std::move(open);
        open.clear();
        all.clear();
        while (!closed.empty()) {
            auto batch = std::move(closed);
            closed.clear();
        }
        // Destructors may have posted events after the first clearing, so the queue is emptied
        // again.
        clearPostedEvents();
        Message().reset();
    }

    // Takes a window off the open list without events.
    void detach(Window* w) {
        auto it = std::find_if(open.begin(), open.end(), [w](auto& p) { return p.get() == w; });
        if (it == open.end()) return;
        std::unique_ptr<Window> keep = std::move(*it);
        open.erase(it);
        w->open_ = false;
        w->closed_ = true;
        // w has already left the open list, so sheets() returns the others. With sheets A, B and C
        // open and B active, closing B makes C, the last opened, the active one.
        if (Window* f = w->frame_; f && f->activeSheet_ == w) {
            auto rest = f->sheets();
            f->activeSheet_ = rest.empty() ? nullptr : rest.back();
        }
        // Sheets of a closed frame lose their frame.
        for (auto& p : open)
            if (p->frame_ == w) p->frame_ = nullptr;
        // Ownership passes to the closed list before the front-end is told, so w is still a live
        // object in windowClosed.
        closed.push_back(std::move(keep));
        ui().windowClosed(*w);
    }
};

namespace detail {
void collectClosedWindows() {
    auto& h = WindowHost::get();
    while (!h.closed.empty()) {
        // The batch is taken out before it is destroyed; windows closed by its destructors land in
        // the emptied list and are picked up by the next round.
        auto batch = std::move(h.closed);
        h.closed.clear();
        batch.clear();  // destructors may close further windows
    }
}
}  // namespace detail

// --- Window ------------------------------------------------------------------------

Window::Window(std::string className) : EventObject(text::lowerAscii(std::move(className))) {
    // Each handler calls the virtual method at the time of the event, so an override in a derived
    // class runs although the handlers are registered in the base constructor.
    on("create", [this](const Values&) { return Value(create()); });
    on("open", [this](const Values&) { return Value(open()); });
    on("closequery", [this](const Values&) { return Value(closequery()); });
    on("close", [this](const Values&) { return Value(close()); });
    on("activate", [this](const Values&) { return Value(activate()); });
    on("destroy", [this](const Values&) { return Value(destroy()); });
    on("resize", [this](const Values& a) {
        // A missing argument counts as 0, so a resize triggered without arguments sets Width and
        // Height to 0.
        auto arg = [&](std::size_t i) { return i < a.size() ? static_cast<long>(a[i].lng()) : 0L; };
        return Value(resize(arg(0), arg(1), arg(2)));
    });
}

Window::~Window() = default;

long Window::create() { return defaultResult(); }
long Window::open() { return defaultResult(); }
long Window::closequery() { return defaultResult(); }
long Window::close() { return defaultResult(); }
long Window::destroy() { return defaultResult(); }
long Window::resize(long, long newWidth, long newHeight) {
    Width = static_cast<int>(newWidth);
    Height = static_cast<int>(newHeight);
    return defaultResult();
}
long Window::activate() { return defaultResult(); }

// Stores the address without taking ownership. Adding a control again leaves its place in the
// order but sets its parent anew.
void Window::add(Control& c) {
    if (std::find(controls_.begin(), controls_.end(), &c) == controls_.end()) controls_.push_back(&c);
    c.setParent(this);
}

Control* Window::control(const std::string& name) const {
    std::string n = text::lowerAscii(name);
    for (Control* c : controls_)
        if (text::lowerAscii(c->ClassName()) == n) return c;
    return nullptr;
}

bool Window::setFocused(Control* c) {
    if (c == focused_) return true;
    Control* old = focused_;
    // The old control is asked before anything changes, so a refusal leaves the focus where it was
    // and runs no script.
    if (old && !old->focusLeaving()) return false;
    // The new focus is recorded before losefocus runs, so that script already sees c as the
    // focused control.
    focused_ = c;
    if (old && old->hasScript("losefocus")) old->TriggerEvent("losefocus");
    if (c) {
        c->focusGained();
        if (c->hasScript("getfocus")) c->TriggerEvent("getfocus");
    }
    return true;
}

std::vector<Window*> Window::sheets() const {
    std::vector<Window*> r;
    for (auto& p : WindowHost::get().open)
        if (p->frame_ == this) r.push_back(p.get());
    return r;
}

Window* Window::GetActiveSheet() const { return activeSheet_; }

// --- Control focus -------------------------------------------------------------------

int Control::SetFocus() {
    Window* w = parent();
    if (!w || !Enabled) return -1;
    return w->setFocused(this) ? 1 : -1;
}

bool Control::HasFocus() const { return parent() && parent()->focused() == this; }

// --- registry ------------------------------------------------------------------------

void WindowRegistry::add(const std::string& className, Factory f) { registry()[text::lowerAscii(className)] = std::move(f); }
bool WindowRegistry::has(const std::string& className) { return registry().count(text::lowerAscii(className)) != 0; }
void WindowRegistry::remove(const std::string& className) { registry().erase(text::lowerAscii(className)); }

// An unknown name and an empty factory both give nullptr. The instance is named after the
// lower-case registry key, whatever its constructor chose, which is what FindOpenWindow compares
// with.
std::unique_ptr<Window> WindowRegistry::create(const std::string& className) {
    auto it = registry().find(text::lowerAscii(className));
    if (it == registry().end() || !it->second) return nullptr;
    std::unique_ptr<Window> w = it->second();
    if (w) w->setName(it->first);
    return w;
}

std::vector<std::string> WindowRegistry::names() {
    std::vector<std::string> r;
    for (auto& [n, f] : registry()) r.push_back(n);
    return r;
}

// --- opening and closing -------------------------------------------------------------

int Open(const std::string& className, Window** opened) {
    return WindowHost::get().openWindow(WindowRegistry::create(className), nullptr, nullptr, false, opened);
}
int OpenWithParm(const std::string& className, const Parm& parm, Window** opened) {
    return WindowHost::get().openWindow(WindowRegistry::create(className), &parm, nullptr, false, opened);
}
int OpenSheet(const std::string& className, Window* frame, Window** opened) {
    if (opened) *opened = nullptr;
    // Tested here as well as in openWindow, so that no window object is built for a frame that is
    // not open.
    if (!WindowHost::get().isOpen(frame)) return -1;
    return WindowHost::get().openWindow(WindowRegistry::create(className), nullptr, frame, true, opened);
}
int OpenSheetWithParm(const std::string& className, const Parm& parm, Window* frame, Window** opened) {
    if (opened) *opened = nullptr;
    if (!WindowHost::get().isOpen(frame)) return -1;  // nothing instantiated
    return WindowHost::get().openWindow(WindowRegistry::create(className), &parm, frame, true, opened);
}
int Open(std::unique_ptr<Window> w, Window** opened) {
    return WindowHost::get().openWindow(std::move(w), nullptr, nullptr, false, opened);
}
int OpenWithParm(std::unique_ptr<Window> w, const Parm& parm, Window** opened) {
    return WindowHost::get().openWindow(std::move(w), &parm, nullptr, false, opened);
}
// The instance already exists, so the frame is tested in openWindow alone; when it refuses, the
// instance is destroyed with its unique_ptr.
int OpenSheetWithParm(std::unique_ptr<Window> w, const Parm& parm, Window* frame, Window** opened) {
    return WindowHost::get().openWindow(std::move(w), &parm, frame, true, opened);
}

int Close(Window* w) { return WindowHost::get().close(w); }

int CloseWithReturn(Window* w, const Parm& value) {
    // Tested first so that a call for a window that is not open leaves the Message object
    // untouched. When closequery keeps the window, the value stays in the Message object.
    if (!WindowHost::get().isOpen(w)) return -1;
    Message().set(value);
    return Close(w);
}

void Activate(Window* w) { WindowHost::get().activate(w); }

std::vector<Window*> OpenWindows() {
    std::vector<Window*> r;
    for (auto& p : WindowHost::get().open) r.push_back(p.get());
    return r;
}

Window* FindOpenWindow(const std::string& className) {
    std::string n = text::lowerAscii(className);
    for (auto& p : WindowHost::get().open)
        if (p->ClassName() == n) return p.get();
    return nullptr;
}

bool IsOpenWindow(const Window* w) { return WindowHost::get().isOpen(w); }

void resetWindows() { WindowHost::get().reset(); }

}  // namespace host
