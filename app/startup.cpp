/*
 * Brings the program from its settings to a usable state: it opens and fills the database,
 * prepares Qt for Chinese text, checks the sign-in and opens the main frame. openDatabase hands
 * out the connection; printCounts, useDatabase and checkLogin then borrow it and end with a
 * rollback, so that no transaction stays open behind them. When openDatabase fails, the wording of
 * its error decides which message prepareDatabaseErrorBox shows, so the two must be changed
 * together.
 */
#include "app/startup.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTranslator>
#include <filesystem>

#include "data/demo.h"
#include "data/schema.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/login.h"
#include "host/window.h"

namespace app {

std::unique_ptr<db::SqlTransaction> openDatabase(const Settings& s, std::string& error, std::FILE* log) {
    db::Settings ds;
    ds.backend = s.backend;
    ds.sqlitePath = s.sqlitePath;
    ds.pgConninfo = s.pgConninfo;
    if (s.backend == "sqlite") {
        std::filesystem::path p(s.sqlitePath);
        std::error_code ec;
        // SQLite creates the file but not its folder, so the folder is made first. A bare name
        // such as "shop.db" has no parent path and skips this; a folder that already exists leaves
        // ec clear.
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
        if (ec) {
            error = "cannot create the folder of " + s.sqlitePath + ": " + ec.message();
            return nullptr;
        }
    }
    auto tx = db::connect(ds, error);
    if (!tx) {
        // Each failing step puts its own prefix before the cause. prepareDatabaseErrorBox
        // recognises "cannot connect" and "cannot create" at the start of the text.
        error = "cannot connect to " + s.describeDatabase() + ": " + error;
        return nullptr;
    }
    if (log) std::fprintf(log, "database: %s\n", s.describeDatabase().c_str());
    int steps = data::installSchema(*tx, error);
    // A negative count means failure. Returning nullptr here also destroys tx, which this function
    // still owns.
    if (steps < 0) {
        error = "schema: " + error;
        return nullptr;
    }
    if (log) std::fprintf(log, "schema: %d step(s) installed now, %zu in all\n", steps, data::schemaSteps().size());
    int demo = data::loadDemoData(*tx, error);
    if (demo < 0) {
        error = "demo data: " + error;
        return nullptr;
    }
    if (log) std::fprintf(log, "demo data: %s\n", demo == 1 ? "loaded now" : "already present");
    return tx;
}

int printCounts(host::Transaction& tx, std::FILE* out) {
    std::fprintf(out, "%-28s %10s\n", "table", "rows");
    for (const std::string& t : data::schemaTables()) {
        host::Value n(0LL);
        if (tx.selectInto("SELECT count(*) FROM " + t, {}, {&n}) != 0) {
            std::fprintf(stderr, "%s: %s\n", t.c_str(), tx.SQLErrText.c_str());
            tx.rollback();
            return 1;
        }
        std::fprintf(out, "%-28s %10lld\n", t.c_str(), n.lng());
    }
    tx.rollback();
    return 0;
}

void useDatabase(host::Transaction& tx, const Settings& s) {
    framework::setSqlca(&tx);
    // A missing initialisation file is passed as an empty path; the settings are still loaded
    // through tx.
    framework::loadSettings(&tx, std::filesystem::exists(s.iniFile) ? s.iniFile : std::string());
    tx.rollback();
}

std::string setupFonts(QApplication& app) {
    QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    QString pick;
    for (const QString& f : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Zen Hei"),
                             QStringLiteral("AR PL UMing CN")})
        if (families.contains(f)) {
            pick = f;
            break;
        }
    // With none of the preferred fonts installed, the first family that supports simplified
    // Chinese serves. If there is no such family, the font stays as it was and the answer is
    // empty.
    if (pick.isEmpty() && !families.isEmpty()) pick = families.first();
    if (pick.isEmpty()) return {};
    QFont font(pick, 10);
    app.setFont(font);
    return pick.toStdString();
}

bool installTranslations(QApplication& app) {
    QLocale zh(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(zh);
    QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool any = false;
    for (const char* file : {"qtbase", "qt"}) {
        // A translator must live as long as it is installed, so the application owns it; one whose
        // file did not load is deleted at once.
        auto* t = new QTranslator(&app);
        if (t->load(zh, QString::fromLatin1(file), QStringLiteral("_"), dir)) {
            app.installTranslator(t);
            any = true;
        } else {
            delete t;
        }
    }
    return any;
}

QIcon applicationIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Each size is drawn anew, with measures in proportion: at 32 pixels the tile starts at
        // 1.28, is 29.44 wide and the font's pixel size is 19. Pixmaps need the QApplication to
        // exist already.
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF tile(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
        QPainterPath path;
        path.addRoundedRect(tile, size * 0.18, size * 0.18);
        QLinearGradient g(tile.topLeft(), tile.bottomLeft());
        g.setColorAt(0, QColor(0x2f, 0x80, 0xd8));
        g.setColorAt(1, QColor(0x14, 0x4a, 0x8c));
        p.fillPath(path, g);
        QFont f = QGuiApplication::font();
        f.setPixelSize(static_cast<int>(size * 0.62));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(tile, Qt::AlignCenter, QStringLiteral("商"));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

void prepareDatabaseErrorBox(QMessageBox& box, const Settings& s, const std::string& error) {
    box.setObjectName("databaseError");
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(QStringLiteral("商业后台管理系统"));
    QString where = QString::fromStdString(s.describeDatabase());
    // rfind at position 0 is a prefix test. Errors starting with "schema:" or "demo data:" get the
    // text about a failed initialisation instead.
    bool connect = error.rfind("cannot connect", 0) == 0 || error.rfind("cannot create", 0) == 0;
    box.setText(connect ? QStringLiteral("无法连接数据库，请检查数据库是否已启动、网络是否连通、数据库设置是否正确。")
                        : QStringLiteral("数据库初始化失败，程序无法启动。"));
    box.setInformativeText(QStringLiteral("数据库：%1\n%2").arg(where, QString::fromStdString(error)));
    box.setStandardButtons(QMessageBox::Ok);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setText(QStringLiteral("确定"));
}

std::string checkLogin(host::Transaction& tx, const std::string& code, const std::string& password) {
    std::string message;
    framework::LoginResult r = framework::login(tx, code, password, message);
    tx.rollback();
    if (r == framework::LoginResult::Ok) return {};
    // An empty answer means success, so a refusal without a text of its own must be given one.
    return message.empty() ? std::string("操作员代码或密码错误") : message;
}

namespace {
// The frame when the framework registers none of its own.
class PlainFrame : public host::Window {
public:
    PlainFrame() : host::Window("sys_w_main_frame") {
        Type = host::WindowType::Frame;
        Title = "商业管理系统";
    }
};
}  // namespace

host::Window* openHostFrame() {
    // A frame already registered under this name is kept. PlainFrame only fills the gap, and has
    // to be registered before Open looks the name up.
    if (!host::WindowRegistry::has("sys_w_main_frame")) host::WindowRegistry::add<PlainFrame>("sys_w_main_frame");
    host::Window* frame = nullptr;
    if (host::Open("sys_w_main_frame", &frame) != 1) return nullptr;
    return frame;
}

}  // namespace app
