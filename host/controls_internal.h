// What the sources of the window controls share (controls.cpp,
// controls_editmask.cpp, controls_treeview.cpp); private to host/.
#pragma once

#include <string>
#include <vector>

#include "host/controls.h"
#include "host/object.h"
#include "host/window.h"

namespace host::detail {

// Code points of a UTF-8 text (bytes that are not valid UTF-8 count alone).
std::vector<std::string> chars(const std::string& s);
bool startsWithNoCase(const std::string& text, const std::string& prefix);

// Runs an operator's action as one event, then the posted events; answers
// the action's result.
template <class Action>
auto operatorAction(Action&& action) {
    decltype(action()) r{};
    {
        EventScope scope;
        r = action();
    }
    runPostedEvents();
    return r;
}

// Runs an operator's event and then the posted events.

long operatorEvent(Control& c, const std::string& event, const Values& args = {});
// The operator's action moves the focus to the control first; a control
// that keeps the focus (a grid with a rejected edit) stops the action.
bool takeFocus(Control& c);
// Whether the operator can use the control now (enabled, visible, on an
// open and enabled window).
bool usable(const Control& c);

// A date or time laid out as an edit mask ("yyyy-mm-dd").
std::string formatDateTime(const std::string& mask, const DateTime& dt);

}  // namespace host::detail
