// render_window: opens a window class of the system with a parameter on the
// demo database, under Qt's offscreen platform, and writes a PNG of it, so
// that the look of a window can be checked by eye.
//
//   render_window [--db PATH] [--user CODE --password PW] [--out FILE.png] [--frame]
//                 CLASS [PARM]
//
//   render_window co_w_sheet_orderinfo /PO           -> co_w_sheet_orderinfo.png
//   render_window --report co_dw_order               -> the report window with that report
//   render_window --report co_dw_order --preview     -> its print preview
//   render_window --report co_dw_order --bands       -> also prints its render model
//
// Message boxes the window raises are answered with their default button
// and printed on stderr. --frame draws the whole main frame.
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QDir>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "app/main_frame.h"
#include "app/menu.h"
#include "app/print.h"
#include "app/qt_operator.h"
#include "app/report_window.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/startup.h"
#include "host/window.h"

namespace {

// Answers every box with its default button (nobody sits at the screen).
class UnattendedOperator : public app::QtOperator {
public:
    int messageBox(const std::string& title, const std::string& text, host::Icon icon, host::Buttons buttons,
                   int defaultButton) override {
        // Goes to stderr, so stdout carries just the picture's name and size and the --bands
        // listing.
        std::fprintf(stderr, "message box [%s] %s -> button %d\n", title.c_str(), text.c_str(), defaultButton);
        (void)icon;
        (void)buttons;
        return defaultButton;
    }
};

void usage() {
    std::fprintf(stderr,
                 "usage: render_window [--db PATH] [--user CODE --password PW] [--out FILE.png] [--frame]\n"
                 "                     (CLASS [PARM] | --report NAME [--preview])\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication is built, since Qt picks its platform plugin there. A
    // value already in the environment is kept, so the tool can also be run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string db, user = "1001", password = "1001", out, cls, parm, report;
    bool wholeFrame = false, preview = false, bands = false;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current option by advancing the loop's own index, so the
        // loop then steps past it: with "--db x.db CLASS", i goes from 1 to 2 here and the next
        // turn starts at 3. An option at the very end has no value and ends the run with code 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--db") db = value();
        else if (a == "--user") user = value();
        else if (a == "--password") password = value();
        else if (a == "--out") out = value();
        else if (a == "--frame") wholeFrame = true;
        else if (a == "--report") report = value();
        else if (a == "--preview") preview = true;
        else if (a == "--bands") bands = true;
        else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else rest.push_back(a);
    }
    // CLASS and PARM are read only without --report; with a report name cls and parm stay empty.
    if (report.empty()) {
        if (rest.empty() || rest.size() > 2) {
            usage();
            return 2;
        }
        cls = rest[0];
        if (rest.size() > 1) parm = rest[1];
    }
    if (out.empty()) out = (report.empty() ? cls : report) + ".png";

    // The settings parser gets a list of its own with the program name first and at most --db, so
    // it doesn't meet the options that belong to this tool.
    std::vector<std::string> args = {"render_window"};
    if (!db.empty()) {
        args.push_back("--db");
        args.push_back(db);
    }
    app::Settings settings = app::parseSettings(args);
    if (!settings.error.empty()) {
        std::fprintf(stderr, "render_window: %s\n", settings.error.c_str());
        return 2;
    }

    // Fonts, translations, the icon and every widget below need this object first.
    QApplication qapp(argc, argv);
    std::string font = app::setupFonts(qapp);
    if (font.empty()) std::fprintf(stderr, "render_window: no font with Chinese characters\n");
    app::installTranslations(qapp);
    QApplication::setWindowIcon(app::applicationIcon());
    app::registerModules();
    std::string error;
    auto tx = app::openDatabase(settings, error);
    // Exit code 1 stands for a failure while running, 2 for a bad command line or bad settings.
    if (!tx) {
        std::fprintf(stderr, "render_window: %s\n", error.c_str());
        return 1;
    }
    app::useDatabase(*tx, settings);
    // An empty answer means the login is accepted; any other text is the reason for refusal.
    std::string why = app::checkLogin(*tx, user, password);
    if (!why.empty()) {
        std::fprintf(stderr, "render_window: login %s: %s\n", user.c_str(), why.c_str());
        return 1;
    }
    UnattendedOperator op;
    // The host keeps the address of a local object, so it is reset to null before main returns.
    host::setUi(&op);
    host::Window* hostFrame = app::openHostFrame();
    if (!hostFrame) {
        std::fprintf(stderr, "render_window: no main frame\n");
        return 1;
    }
    app::MainFrame frame(hostFrame, op, app::currentSession(*tx, settings));
    frame.resize(1280, 860);
    frame.show();

    int rc = 0;
    bool saved = false;
    // Marks the picture as taken even when writing fails: the last step then doesn't draw a second
    // one over it, and the failure is reported through rc.
    auto save = [&](QWidget* w) {
        saved = true;
        QPixmap pm = w->grab();
        if (!pm.save(QString::fromStdString(out))) {
            std::fprintf(stderr, "render_window: cannot write %s\n", out.c_str());
            rc = 1;
        } else {
            std::printf("%s: %dx%d\n", out.c_str(), pm.width(), pm.height());
        }
    };
    // A modal dialog blocks the opening call: draw it from a timer, then close it.
    QTimer modalPoll;
    // The dialog's nested event loop still delivers timer events, which is how this runs while
    // openSheet has not yet returned.
    QObject::connect(&modalPoll, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == &frame) return;
        // Without the stop, the 50 ms poll would fire about six more times during the 300 ms wait
        // and queue a picture each time.
        modalPoll.stop();
        // With m as context object the call is dropped if the dialog is destroyed first. m is
        // captured by value because the handler's local is gone by then.
        QTimer::singleShot(300, m, [&, m] {
            save(m);
            // Ends the dialog's own loop, so that the blocked opening call can return.
            if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
        });
    });
    // Runs once qapp.exec() has started, so windows open with the event loop already running and
    // qapp.quit() takes effect.
    QTimer::singleShot(0, [&] {
        if (!report.empty()) {
            frame.openReports();
            auto* rw = frame.findChild<app::ReportWindow*>();
            if (!rw || !rw->selectReport(report)) {
                std::fprintf(stderr, "render_window: no report %s\n", report.c_str());
                rc = 1;
                qapp.quit();
                return;
            }
            rw->retrieve();
            if (bands) {
                // Indexed by the numeric value of the band kind, so the order must follow that
                // enumeration.
                static const char* kinds[] = {"header", "group header", "detail", "group trailer", "summary", "footer"};
                for (const host::RenderedBand& b : app::documentOf(*rw->grid(), QString()).sections.front().bands) {
                    std::printf("%s %d row %ld:", kinds[static_cast<int>(b.kind)], b.group, b.row);
                    for (const host::RenderedItem& it : b.items)
                        std::printf(" [%s %s x=%d w=%d '%s']", it.kind.c_str(), it.name.c_str(), it.x, it.width, it.text.c_str());
                    std::printf("\n");
                }
            }
            if (preview) {
                // Must be set before preview() is called, and the widget handed in must be a
                // QDialog because of the unchecked cast below. The delay gives the dialog time to
                // paint before it is drawn and closed.
                app::previewHook = [&](QWidget* dlg) {
                    QTimer::singleShot(600, dlg, [&, dlg] {
                        save(dlg);
                        static_cast<QDialog*>(dlg)->reject();
                    });
                };
                rw->preview();
                // The hook refers to locals of this function and must not outlive them.
                app::previewHook = nullptr;
            }
        } else {
            // Started before the opening call, which may not return until a modal dialog is
            // closed.
            modalPoll.start(50);
            if (frame.openSheet(QString::fromStdString(cls), QString::fromStdString(parm)) != 1) {
                std::fprintf(stderr, "render_window: %s was not opened\n", cls.c_str());
                rc = 1;
                qapp.quit();
                return;
            }
        }
        // Reached only when the report or sheet was opened; the failing branches quit earlier. The
        // wait lets pending paint and posted events run first.
        QTimer::singleShot(400, [&] {
            modalPoll.stop();
            QMdiSubWindow* sub = frame.mdiArea()->activeSubWindow();
            // A dialog or preview already drawn wins, even over --frame. Otherwise the active
            // sheet is drawn, or the main frame if asked for or if no sheet is active.
            if (!saved) save(wholeFrame || !sub ? static_cast<QWidget*>(&frame) : sub);
            qapp.quit();
        });
    });
    qapp.exec();
    // Closed while the operator is still set, so a message box raised on closing is answered too.
    for (host::Window* w : host::OpenWindows()) host::Close(w);
    host::setUi(nullptr);
    return rc;
}
