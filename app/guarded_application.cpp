/*
 * Wraps Qt's event delivery in a catch-all: whatever a handler throws is reported under the
 * receiver's class name and the event counts as not handled.
 */
#include "app/guarded_application.h"

#include <exception>

#include "host/ui.h"

namespace app {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        host::ReportInternalError(receiver ? receiver->metaObject()->className() : "Qt", e.what());
    } catch (...) {
        host::ReportInternalError(receiver ? receiver->metaObject()->className() : "Qt", "");
    }
    return false;
}

}  // namespace app
