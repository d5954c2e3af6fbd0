// scenario_runner [--backend sqlite|postgresql] [--pg] [-v] FILE...
//
// Runs scenario files, each against a fresh database with the schema and
// the demo data; prints every failing step as file:line: message and
// exits 1 when any failed, 2 on bad usage or unreadable files, 77 when
// every file was skipped (it does not run on the chosen backend).
// PostgreSQL is reached through BACKOFFICE_PG_DSN.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "tests/scenario/scenario.h"

int main(int argc, char** argv) {
    scenario::Options o;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--pg" || a == "--postgresql") o.backend = "postgresql";
        else if (a == "--backend" && i + 1 < argc) o.backend = argv[++i];
        else if (a == "-v" || a == "--verbose") o.verbose = true;
        else if (a == "-h" || a == "--help") {
            std::cout << "usage: scenario_runner [--backend sqlite|postgresql] [--pg] [-v] FILE...\n";
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "scenario_runner: unknown option " << a << "\n";
            return 2;
        } else files.push_back(a);
    }
    if (o.backend == "pg" || o.backend == "postgres") o.backend = "postgresql";
    if (o.backend != "sqlite" && o.backend != "postgresql") {
        std::cerr << "scenario_runner: unknown backend " << o.backend << "\n";
        return 2;
    }
    if (files.empty()) {
        std::cerr << "usage: scenario_runner [--backend sqlite|postgresql] [--pg] [-v] FILE...\n";
        return 2;
    }
    if (const char* dsn = std::getenv("BACKOFFICE_PG_DSN")) o.pgDsn = dsn;

    int failed = 0, passed = 0, skipped = 0, broken = 0;
    for (const std::string& f : files) {
        scenario::Scenario sc;
        std::vector<std::string> errors;
        if (!scenario::parseFile(f, sc, errors)) {
            for (auto& e : errors) std::cerr << e << "\n";
            ++broken;
            continue;
        }
        bool runsHere = false;
        for (auto& b : sc.backends) runsHere = runsHere || b == o.backend;
        if (!runsHere) {
            std::cout << "SKIP " << f << " (not for " << o.backend << ")\n";
            ++skipped;
            continue;
        }
        auto failures = scenario::run(sc, o);
        if (failures.empty()) {
            std::cout << "PASS " << f << " [" << o.backend << "]\n";
            ++passed;
        } else {
            for (auto& fl : failures) std::cout << fl.where << ": " << fl.message << "\n";
            std::cout << "FAIL " << f << " [" << o.backend << "]\n";
            ++failed;
        }
    }
    if (broken) return 2;
    if (failed) return 1;
    if (passed == 0 && skipped > 0) return 77;
    return 0;
}
