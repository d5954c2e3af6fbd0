/*
 * Works out the start-up settings in layers: built-in defaults, then the database section of the
 * initialisation file, then the command line, which wins. parseSettings scans the arguments first,
 * since they may name the file to read, and lays their values on top after reading it. A problem
 * fills error and returns at once with the rest unfinished, so callers must look at error first.
 */
#include "app/settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "host/text.h"
#include "host/value.h"

namespace app {

namespace {

using host::text::lowerAscii;
using host::text::trimSpace;

// Keys of one section of a GBK ini file, lower-cased, values in UTF-8.
std::map<std::string, std::string> readSection(const std::string& file, const std::string& section) {
    std::map<std::string, std::string> out;
    std::ifstream in(file, std::ios::binary);
    if (!in) return out;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // Decoded before it is searched, since the second byte of a GBK character can equal ']' or
        // an ASCII letter.
        line = trimSpace(host::gbkToUtf8(line));
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            inSection = close != std::string::npos &&
                        lowerAscii(trimSpace(line.substr(1, close - 1))) == lowerAscii(section);
            continue;
        }
        if (!inSection) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The line is split at its first '=', so conninfo=host=localhost dbname=backoffice keeps
        // host=localhost dbname=backoffice as its value. A repeated key takes the last value.
        out[lowerAscii(trimSpace(line.substr(0, eq)))] = trimSpace(line.substr(eq + 1));
    }
    return out;
}

}  // namespace

std::string dataDirectory() {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the working directory.
    return (std::filesystem::path(home && *home ? home : ".") / ".backoffice").string();
}

std::string hidePassword(const std::string& conninfo) {
    std::string out = conninfo;
    // The lower-cased copy serves only to find the key in any case. Positions found in it are used
    // on out, so it is made anew after each replacement changes the length. For example, host=a
    // PASSWORD='x y' dbname=b becomes host=a PASSWORD=*** dbname=b.
    std::string low = lowerAscii(conninfo);
    size_t pos = low.find("password");
    while (pos != std::string::npos) {
        size_t eq = out.find('=', pos);
        if (eq == std::string::npos) break;
        size_t start = eq + 1;
        while (start < out.size() && out[start] == ' ') ++start;
        size_t end = start;
        if (end < out.size() && out[end] == '\'') {
            end = out.find('\'', end + 1);
            // A quote that is never closed hides the rest of the text.
            end = end == std::string::npos ? out.size() : end + 1;
        } else {
            while (end < out.size() && out[end] != ' ') ++end;
        }
        out.replace(start, end - start, "***");
        low = lowerAscii(out);
        pos = low.find("password", start);
    }
    return out;
}

std::string Settings::describeDatabase() const {
    if (backend == "postgresql") return "postgresql " + hidePassword(pgConninfo);
    return "sqlite " + sqlitePath;
}

std::string usageText() {
    return "usage: backoffice [--db PATH | --pg CONNINFO] [--ini FILE] [--init-only]\n"
           "  --db PATH       the embedded SQLite database (default ~/.backoffice/backoffice.db),\n"
           "                  created with the demo data on first start\n"
           "  --pg CONNINFO   a PostgreSQL server, e.g. \"host=localhost dbname=backoffice\"\n"
           "  --ini FILE      the initialisation file (default ~/.backoffice/backoffice.ini);\n"
           "                  section [database]: backend=, path=, conninfo=\n"
           "  --init-only     create or upgrade the database, print its counts and exit\n";
}

Settings parseSettings(const std::vector<std::string>& args) {
    Settings s;
    std::string cliDb, cliPg;
    bool haveDb = false, havePg = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* opt) -> std::string {
            if (i + 1 >= args.size()) {
                s.error = std::string(opt) + " needs a value";
                return {};
            }
            // Moves i past the value, so the loop does not read it as an option.
            return args[++i];
        };
        if (a == "--db") { cliDb = value("--db"); haveDb = true; }
        else if (a.rfind("--db=", 0) == 0) { cliDb = a.substr(5); haveDb = true; }
        else if (a == "--pg") { cliPg = value("--pg"); havePg = true; }
        else if (a.rfind("--pg=", 0) == 0) { cliPg = a.substr(5); havePg = true; }
        else if (a == "--ini") s.iniFile = value("--ini");
        else if (a.rfind("--ini=", 0) == 0) s.iniFile = a.substr(6);
        else if (a == "--init-only") s.initOnly = true;
        else if (a == "-h" || a == "--help") s.help = true;
        else if (a.rfind("-platform", 0) == 0 || a.rfind("-style", 0) == 0) { if (i + 1 < args.size()) ++i; }  // Qt's own
        else s.error = "unknown option: " + a;
        if (!s.error.empty()) return s;
    }
    if (haveDb && havePg) {
        s.error = "--db and --pg exclude each other";
        return s;
    }
    // An argument of --db= with nothing after it sets haveDb but leaves cliDb empty; the flags are
    // kept apart from the texts to tell this from no option at all.
    if ((haveDb && cliDb.empty()) || (havePg && cliPg.empty())) {
        s.error = haveDb ? "--db needs a file name" : "--pg needs a connection string";
        return s;
    }
    bool explicitIni = !s.iniFile.empty();
    if (!explicitIni) s.iniFile = (std::filesystem::path(dataDirectory()) / "backoffice.ini").string();
    // Only a file named on the command line has to exist; a missing default one reads as an empty
    // section.
    if (explicitIni && !std::filesystem::exists(s.iniFile)) {
        s.error = "initialisation file not found: " + s.iniFile;
        return s;
    }
    auto ini = readSection(s.iniFile, "database");
    if (ini.count("path")) s.sqlitePath = ini["path"];
    if (ini.count("conninfo")) s.pgConninfo = ini["conninfo"];
    if (ini.count("backend")) {
        std::string b = lowerAscii(ini["backend"]);
        if (b == "postgres" || b == "pg") b = "postgresql";
        if (b != "sqlite" && b != "postgresql") {
            s.error = "unknown backend in " + s.iniFile + ": " + ini["backend"];
            return s;
        }
        s.backend = b;
    }
    // The option also picks the backend: with backend=postgresql in the file, --db shop.db still
    // runs on SQLite.
    if (haveDb) { s.backend = "sqlite"; s.sqlitePath = cliDb; }
    if (havePg) { s.backend = "postgresql"; s.pgConninfo = cliPg; }
    if (s.backend == "postgresql" && s.pgConninfo.empty()) {
        s.error = "backend postgresql needs conninfo= in [database] or --pg";
        return s;
    }
    if (s.sqlitePath.empty()) s.sqlitePath = (std::filesystem::path(dataDirectory()) / "backoffice.db").string();
    return s;
}

}  // namespace app
