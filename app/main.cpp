// backoffice: the desktop program. Opens (and on first start creates) the
// database, signs the operator in and shows the main frame.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "app/guarded_application.h"
#include "app/login_dialog.h"
#include "app/main_frame.h"
#include "app/menu.h"
#include "app/qt_operator.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/xlsx_export.h"
#include "framework/func.h"
#include "host/window.h"

// Runs the start-up in order: settings, database, operator interface, login, main frame, event
// loop. The exit code is 2 for bad arguments, 1 for a failed start or a lockout, and 0 for the
// help text.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    app::Settings settings = app::parseSettings(args);
    if (settings.help) {
        std::fputs(app::usageText().c_str(), stdout);
        return 0;
    }
    if (!settings.error.empty()) {
        std::fprintf(stderr, "backoffice: %s\n%s", settings.error.c_str(), app::usageText().c_str());
        return 2;
    }
    if (settings.initOnly) {
        // Headless: no display is needed.
        std::string error;
        auto tx = app::openDatabase(settings, error, stdout);
        if (!tx) {
            std::fprintf(stderr, "backoffice: %s\n", error.c_str());
            return 1;
        }
        int r = app::printCounts(*tx, stdout);
        tx->disconnect();
        return r;
    }

    // Fonts, icon and message boxes need the application object; the branches above return before
    // it, so they work from a plain console.
    app::GuardedApplication qapp(argc, argv);
    QApplication::setApplicationName("backoffice");
    if (app::setupFonts(qapp).empty())
        std::fprintf(stderr, "backoffice: no font with Chinese characters found (install fonts-wqy-microhei)\n");
    if (!app::installTranslations(qapp))
        std::fprintf(stderr, "backoffice: Qt's Chinese texts are not installed (qt6-translations-l10n)\n");
    QApplication::setWindowIcon(app::applicationIcon());

    app::registerModules();
    std::string error;
    auto tx = app::openDatabase(settings, error);
    if (!tx) {
        std::fprintf(stderr, "backoffice: %s\n", error.c_str());
        QMessageBox box;
        app::prepareDatabaseErrorBox(box, settings, error);
        app::keepTitleReadable(box);
        box.exec();
        return 1;
    }
    app::useDatabase(*tx, settings);

    app::QtOperator op;
    host::setUi(&op);
    app::offerXlsxToSaveAs();
    int rc = 0;
    {
        // The inner block ends the login dialog and the main frame before the operator interface
        // and the connection go; MainFrame's destructor still calls op.
        app::LoginDialog login([&](const std::string& c, const std::string& p) { return app::checkLogin(*tx, c, p); },
                               QString::fromStdString(settings.describeDatabase()));
        if (login.exec() != QDialog::Accepted) {
            host::setUi(nullptr);
            // Leaving the dialog by choice is a normal end with code 0; three failed attempts give
            // 1.
            return login.lockedOut() ? 1 : 0;
        }
        host::Window* frame = app::openHostFrame();
        if (!frame) {
            std::fprintf(stderr, "backoffice: the main frame sys_w_main_frame is not registered\n");
            host::setUi(nullptr);
            return 1;
        }
        app::MainFrame mainFrame(frame, op, app::currentSession(*tx, settings));
        mainFrame.show();
        rc = qapp.exec();
        // MainFrame::closeEvent() closes the host frame itself, so it is still open here only when
        // the event loop ended another way.
        if (host::IsOpenWindow(frame)) host::Close(frame);
    }
    host::setUi(nullptr);
    framework::setSqlca(nullptr);
    // Work that is still uncommitted at this point is dropped before the connection closes.
    tx->rollback();
    tx->disconnect();
    return rc;
}
