// Objects of the window host that take events by name: windows, controls
// and grids. A script registers its handlers under the event's name; the
// host (and other scripts) run them with TriggerEvent, or queue them with
// PostEvent to run after the current event.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/value.h"

namespace host {

class Window;

using EventHandler = std::function<Value(const Values& args)>;

class PowerObject {
public:
    virtual ~PowerObject() = default;
};

class EventObject : public PowerObject {
public:
    explicit EventObject(std::string name = {}) : name_(std::move(name)) {}
    // A copy is a new object: it has the same scripts but its own identity
    // (events posted to the original do not run on the copy).
    EventObject(const EventObject& o) : name_(o.name_), handlers_(o.handlers_) {}
    EventObject& operator=(const EventObject& o) {
        name_ = o.name_;
        handlers_ = o.handlers_;
        return *this;
    }
    ~EventObject() override;

    const std::string& ClassName() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Registers (or replaces) the script of an event. A window's script that
    // extends an ancestor's calls the ancestor's method itself.
    void on(const std::string& event, EventHandler h) { handlers_[event] = std::move(h); }
    bool hasEvent(const std::string& event) const { return handlers_.count(event) != 0; }
    // Declares an event without a script (it answers the default result
    // until a script is registered with on()). Keeps an existing script.
    void declare(const std::string& event) { handlers_.try_emplace(event); }
    // Whether the event has a script (not only declared).
    bool hasScript(const std::string& event) const {
        auto it = handlers_.find(event);
        return it != handlers_.end() && it->second;
    }

    // Runs the event now and answers its result. An event without a script
    // answers the Message object's pending return value (normally 0); a
    // name that is not an event of the object answers -1.
    Value TriggerEvent(const std::string& event, const Values& args = {});
    // Queues the event; the host runs the queue after the current event.
    // Answers 1 when queued, -1 when the object has no such event.
    int PostEvent(const std::string& event, const Values& args = {});

    // Alive while the object exists; the posted-event queue holds a weak
    // reference so that an event posted to a destroyed object is dropped.
    std::weak_ptr<int> lifeToken() const { return life_; }

private:
    std::string name_;
    std::map<std::string, EventHandler> handlers_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// --- the posted-event queue -------------------------------------------------
// Runs the queued events in order, including those they post, until the
// queue is empty. Operator entry points (a click, typing, a selection) call
// it after their event; an outermost TriggerEvent (one not run from inside
// another event) calls it before it answers.
void runPostedEvents();
// Number of events running now (0 outside any event).
int eventDepth();
std::size_t postedEventCount();
// Drops every queued event (tests).
void clearPostedEvents();

// Marks a stretch of code as an event for the dispatcher (the depth count
// rises for its lifetime). Entry points that run handlers without going
// through TriggerEvent use it; it runs nothing.
class EventScope {
public:
    EventScope();
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;
};

}  // namespace host
