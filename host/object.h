// Objects of the window host that take events by name: windows, controls
// and grids. A script registers its handlers under the event's name; the
// host (and other scripts) run them with TriggerEvent, or queue them with
// PostEvent to run after the current event.
#pragma once

#include <functional>
#include <map>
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

    const std::string& ClassName() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Registers (or replaces) the script of an event. A window's script that
    // extends an ancestor's calls the ancestor's method itself.
    void on(const std::string& event, EventHandler h) { handlers_[event] = std::move(h); }
    bool hasEvent(const std::string& event) const { return handlers_.count(event) != 0; }

    // Runs the event now and answers its result. An event without a script
    // answers the Message object's pending return value (normally 0); a
    // name that is not an event of the object answers -1.
    Value TriggerEvent(const std::string& event, const Values& args = {});
    // Queues the event; the host runs the queue after the current event.
    // Answers 1 when queued, -1 when the object has no such event.
    int PostEvent(const std::string& event, const Values& args = {});

private:
    std::string name_;
    std::map<std::string, EventHandler> handlers_;
};

}  // namespace host
