// What the front-end tests share: a fresh embedded database opened as the
// desktop program opens it, the logged-in main frame, the frame's menu
// entries, and the operator's answers to message boxes and dialogs.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app/main_frame.h"
#include "app/menu.h"
#include "app/qt_operator.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/startup.h"

namespace apptest {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

// Opens a fresh embedded database in `dir` as the program `program` does,
// with every module registered and no settings of the machine's user;
// the reason when it cannot, else empty.
inline std::string openTestDatabase(const QTemporaryDir& dir, const char* program, app::Settings& settings,
                                    std::unique_ptr<db::SqlTransaction>& tx) {
    if (!dir.isValid()) return "no temporary folder";
    settings = app::parseSettings({program, "--db", (dir.path() + "/test.db").toStdString()});
    if (!settings.error.empty()) return settings.error;
    settings.iniFile = (dir.path() + "/none.ini").toStdString();
    app::registerModules();
    std::string error;
    tx = app::openDatabase(settings, error);
    if (!tx) return error.empty() ? std::string("the database does not open") : error;
    app::useDatabase(*tx, settings);
    return {};
}

// Logs in as operator 1001 and builds the main frame (not yet shown);
// null when the login or the frame fails.
inline std::unique_ptr<app::MainFrame> loggedInFrame(db::SqlTransaction& tx, const app::Settings& settings,
                                                     app::QtOperator& op) {
    if (!app::checkLogin(tx, "1001", "1001").empty()) return nullptr;
    host::Window* hostFrame = app::openHostFrame();
    if (!hostFrame) return nullptr;
    return std::make_unique<app::MainFrame>(hostFrame, op, app::currentSession(tx, settings));
}

// The last action of that text under `w` (a frame's menu entry), or null.
inline QAction* actionNamed(QWidget& w, const QString& text) {
    QAction* found = nullptr;
    for (QAction* a : w.findChildren<QAction*>())
        if (a->text() == text) found = a;
    return found;
}

// Runs `action` once a visible top-level widget of that object name is up.
inline void whenShown(const QString& name, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, name, action] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(w);
                return;
            }
    });
    timer->start(20);
}

// The button an operator presses on a message box; null leaves it open.
using BoxPick = std::function<QAbstractButton*(QMessageBox&)>;

// Questions with No, every other box with its first button (OK, Yes).
inline QAbstractButton* noOrFirst(QMessageBox& box) {
    QList<QAbstractButton*> buttons = box.buttons();
    QAbstractButton* pick = buttons.isEmpty() ? nullptr : buttons.first();
    for (QAbstractButton* b : buttons)
        if (b->text().startsWith(QStringLiteral("否"))) pick = b;
    return pick;
}

// Answers every message box while it lives with the button `pick` gives
// and keeps the texts shown; on a tick that answers no box, runs `idle`.
class BoxLog : public QObject {
public:
    explicit BoxLog(BoxPick pick = noOrFirst, std::function<void()> idle = {})
        : pick_(std::move(pick)), idle_(std::move(idle)) {
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start(20);
    }
    QStringList texts;

private:
    void poll() {
        bool answered = false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->property("answered").toBool()) continue;
            box->setProperty("answered", true);
            answered = true;
            texts << box->text();
            if (QAbstractButton* b = pick_(*box)) QTest::mouseClick(b, Qt::LeftButton);
        }
        if (!answered && idle_) idle_();
    }
    BoxPick pick_;
    std::function<void()> idle_;
    QTimer timer_;
};

}  // namespace apptest
