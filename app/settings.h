// Where the desktop program finds its database, from the command line and
// an optional initialisation file.
//
//   backoffice [--db PATH | --pg CONNINFO] [--ini FILE] [--init-only]
//
// The initialisation file (GBK, like every file the operator edits) may
// hold a section [database] with backend=sqlite|postgresql, path=... and
// conninfo=...; the command line wins over it. Without either the program
// uses the SQLite file ~/.backoffice/backoffice.db.
#pragma once

#include <string>
#include <vector>

namespace app {

struct Settings {
    std::string backend = "sqlite";  // "sqlite" or "postgresql"
    std::string sqlitePath;          // the SQLite file
    std::string pgConninfo;          // libpq connection string
    std::string iniFile;             // the initialisation file (may not exist)
    bool initOnly = false;           // create/upgrade the database, print counts, exit
    bool help = false;
    std::string error;               // a bad command line: the text to print

    // "sqlite /home/x/.backoffice/backoffice.db" or "postgresql host=..."
    // with any password hidden, for status lines.
    std::string describeDatabase() const;
};

// The directory of the program's own files, ~/.backoffice (the database's
// folder is created when the database is).
std::string dataDirectory();

// Reads the command line (argv[0] is skipped) and the initialisation file.
Settings parseSettings(const std::vector<std::string>& args);

std::string usageText();

// A conninfo text with the value of password=... replaced by "***".
std::string hidePassword(const std::string& conninfo);

}  // namespace app
