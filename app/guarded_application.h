// The program's QApplication: an exception that leaves an operator's
// action inside Qt's event loop (a dialog's button run from within the
// handler that opened the dialog, say) is told to the operator as an
// internal error, and the program goes on instead of ending.
#pragma once

#include <QApplication>

namespace app {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace app
