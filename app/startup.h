// Start-up of the desktop program: the database (created and filled with
// the demo data on first start), the fonts for Chinese text, the sign-in
// check and the host's main frame window.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/settings.h"
#include "db/transaction.h"

class QApplication;
class QIcon;
class QMessageBox;
class QString;
class QWidget;

namespace host {
class Window;
}

namespace app {

// Connects, installs or upgrades the schema and loads the demo data when
// the database does not hold it yet. nullptr with `error` on failure.
// `log` (may be null) receives one line per step.
std::unique_ptr<db::SqlTransaction> openDatabase(const Settings& s, std::string& error, std::FILE* log = nullptr);

// Prints the row count of every table of the schema; answers 0, or 1 on error.
int printCounts(host::Transaction& tx, std::FILE* out);

// Makes the database the application's transaction object and reads the
// settings (initialisation file, system variables).
void useDatabase(host::Transaction& tx, const Settings& s);

// Picks a font that has Chinese glyphs for the whole program; answers its
// family, "" when the machine has none (texts would show as boxes).
std::string setupFonts(QApplication& app);

// Makes Chinese (China) the program's locale and loads Qt's own Chinese
// texts (buttons and tooltips of the print, file and preview dialogs).
// Answers false when Qt's translations are not installed.
bool installTranslations(QApplication& app);

// The program's own icon (a "商" on a blue tile), in the usual sizes.
QIcon applicationIcon();

// The box that reports a database that cannot be opened: what happened in
// the system's words, the technical detail below it. `error` is what
// openDatabase answered. The caller shows it (exec).
void prepareDatabaseErrorBox(QMessageBox& box, const Settings& s, const std::string& error);

// The sign-in check for the login dialog: "" when the code and password
// are right (gvar then holds the operator), else the text for the operator.
std::string checkLogin(host::Transaction& tx, const std::string& code, const std::string& password);

// Opens the host's main frame sys_w_main_frame (a frame window); answers it.
host::Window* openHostFrame();

}  // namespace app
