// Events by name and the posted-event queue.
#include "host/object.h"

#include <deque>

#include "host/message.h"
#include "host/ui.h"
#include "host/window.h"

namespace host {

namespace detail {
// Destroys the windows closed since the last call (window.cpp); run only
// when no event is on the stack.
void collectClosedWindows();
}  // namespace detail

namespace {

struct Posted {
    std::weak_ptr<int> life;
    EventObject* object;
    std::string event;
    Values args;
};

std::deque<Posted>& queue() {
    static std::deque<Posted> q;
    return q;
}

int g_depth = 0;
int g_handlers = 0;  // event handlers running, the outermost first

// An exception that leaves the outermost event handler (the operator's
// action, or a posted event) ends that action only: the operator is told, and the
// window stays usable. A unit of work it left open rolls back as the
// exception unwinds it. The test harness's stops pass through.
template <class F>
Value guarded(const std::string& event, F&& run) {
    try {
        return run();
    } catch (const HarnessStop&) {
        throw;
    } catch (const std::exception& e) {
        ReportInternalError(event, e.what());
    } catch (...) {
        ReportInternalError(event, "");
    }
    return Value(-1);
}

// Events posted to a window that has closed, or to one of its controls,
// are dropped: the window is gone for the operator.
bool droppedWithWindow(EventObject* o) {
    if (auto* w = dynamic_cast<Window*>(o)) return w->isClosed();
    if (auto* c = dynamic_cast<Control*>(o)) return c->parent() && c->parent()->isClosed();
    return false;
}

}  // namespace

EventObject::~EventObject() = default;

EventScope::EventScope() { ++g_depth; }
EventScope::~EventScope() { --g_depth; }

int eventDepth() { return g_depth; }
std::size_t postedEventCount() { return queue().size(); }
void clearPostedEvents() { queue().clear(); }

Value EventObject::TriggerEvent(const std::string& event, const Values& args) {
    auto it = handlers_.find(event);
    if (it == handlers_.end()) return Value(-1);
    Value result;
    {
        EventScope scope;
        if (it->second) {
            // A copy: the script may replace its own handler while it runs.
            EventHandler h = it->second;
            struct Running {
                Running() { ++g_handlers; }
                ~Running() { --g_handlers; }
            };
            if (g_handlers == 0) {
                result = guarded(event, [&] {
                    Running running;
                    return h(args);
                });
            } else {
                Running running;
                result = h(args);
            }
        } else {
            result = Message().ReturnValue;
        }
    }
    if (g_depth == 0) runPostedEvents();
    return result;
}

int EventObject::PostEvent(const std::string& event, const Values& args) {
    if (!hasEvent(event)) return -1;
    queue().push_back(Posted{life_, this, event, args});
    return 1;
}

void runPostedEvents() {
    for (;;) {
        if (g_depth == 0) detail::collectClosedWindows();
        if (queue().empty()) break;
        Posted p = std::move(queue().front());
        queue().pop_front();
        if (p.life.expired()) continue;  // the object is gone
        if (droppedWithWindow(p.object)) continue;
        EventScope scope;
        p.object->TriggerEvent(p.event, p.args);
    }
}

}  // namespace host
