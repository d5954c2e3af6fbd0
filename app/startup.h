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

// The sign-in check for the login dialog: "" when the code and password
// are right (gvar then holds the operator), else the text for the operator.
std::string checkLogin(host::Transaction& tx, const std::string& code, const std::string& password);

// Opens the host's main frame sys_w_main_frame (a frame window); answers it.
host::Window* openHostFrame();

}  // namespace app
