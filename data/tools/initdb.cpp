// backoffice_initdb: creates or upgrades the database, loads the demo data
// once, reports what the database holds and exits.
//
//   backoffice_initdb [--db PATH | --pg CONNINFO] [--generate ITEMS,PARTNERS,FLOWROWS]
//
// Without options it works on backoffice.db in the current directory.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/demo.h"
#include "data/generator.h"
#include "data/schema.h"
#include "db/transaction.h"

namespace {

// Goes to stderr in both uses: asked for with -h or --help it accompanies exit code 0, after a bad
// command line exit code 2.
void usage() {
    std::fprintf(stderr,
                 "usage: backoffice_initdb [--db PATH | --pg CONNINFO] [--generate ITEMS,PARTNERS,FLOWROWS]\n"
                 "  --db PATH      embedded SQLite database file (default backoffice.db)\n"
                 "  --pg CONNINFO  PostgreSQL connection string instead of the embedded file\n"
                 "  --generate     add benchmark data of the given sizes\n");
}

// Reads three counts separated by commas; zero is accepted, a negative one is not. The extra %c
// catches anything after the third number: "10,5,100x" converts four items and "10,5" only two,
// and both are refused because exactly three are wanted. `out` is written only on success.
bool parseSizes(const std::string& text, data::GenSizes& out) {
    long a = 0, b = 0, c = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%ld,%ld,%ld%c", &a, &b, &c, &tail) != 3 || a < 0 || b < 0 || c < 0) return false;
    out = data::GenSizes{a, b, c};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults for a run without options. --db and --pg each set the backend along with their
    // value, so when both are given the later one decides.
    db::Settings settings;
    settings.backend = "sqlite";
    settings.sqlitePath = "backoffice.db";
    bool generate = false;
    data::GenSizes sizes;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop does not
        // read it again as an option. Whatever follows is taken, even a text starting with "--".
        // With nothing left the program ends at once with code 2, so callers need no check.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                usage();
                std::exit(2);
            }
            out = argv[++i];
        };
        if (a == "--db") {
            value(settings.sqlitePath);
            settings.backend = "sqlite";
        } else if (a == "--pg") {
            value(settings.pgConninfo);
            settings.backend = "postgresql";
        } else if (a == "--generate") {
            std::string s;
            value(s);
            if (!parseSizes(s, sizes)) {
                std::fprintf(stderr, "--generate wants three counts, e.g. 10000,500,100000\n");
                return 2;
            }
            generate = true;
        } else if (a == "--init-only") {
            // this program always stops after initialising
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option: %s\n", a.c_str());
            usage();
            return 2;
        }
    }

    // Only the embedded file needs a folder. A bare name such as backoffice.db has no parent path,
    // so nothing is created and ec stays clear; a folder that already exists is no error either.
    if (settings.backend == "sqlite") {
        std::filesystem::path p(settings.sqlitePath);
        std::error_code ec;
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
        if (ec) {
            std::fprintf(stderr, "cannot create the folder of %s: %s\n", settings.sqlitePath.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }

    std::string error;
    auto tx = db::connect(settings, error);
    if (!tx) {
        std::fprintf(stderr, "cannot connect: %s\n", error.c_str());
        return 1;
    }
    std::printf("database: %s %s\n", tx->backend().c_str(),
                settings.backend == "sqlite" ? settings.sqlitePath.c_str() : "(server)");

    // The schema comes before the demo data, whose rows go into its tables. A negative answer is a
    // failure, any other the number of steps installed in this run.
    int steps = data::installSchema(*tx, error);
    if (steps < 0) {
        std::fprintf(stderr, "schema: %s\n", error.c_str());
        return 1;
    }
    std::printf("schema: %d step(s) installed now, %zu in all\n", steps, data::schemaSteps().size());

    // Three outcomes: negative is a failure, 1 means loaded in this run, and anything else is
    // reported as already present.
    int demo = data::loadDemoData(*tx, error);
    if (demo < 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("demo data: %s\n", demo == 1 ? "loaded now" : "already present");

    if (generate) {
        data::GenReport rep;
        if (data::generate(*tx, sizes, error, &rep) != 0) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("benchmark data: %lld items, %lld stock rows, %lld partners, %lld orders, %lld order lines\n",
                    rep.items, rep.stockRows, rep.partners, rep.orders, rep.orderLines);
    }

    std::printf("%-28s %10s\n", "table", "rows");
    for (const std::string& t : data::schemaTables()) {
        host::Value n(0LL);
        // A table name cannot be a bound value, so it is joined into the text; it comes from the
        // program's own schema list, not from the command line. A count gives one row even for an
        // empty table, so any answer but 0 is a failure.
        if (tx->selectInto("SELECT count(*) FROM " + t, {}, {&n}) != 0) {
            std::fprintf(stderr, "%s: %s\n", t.c_str(), tx->SQLErrText.c_str());
            tx->rollback();
            return 1;
        }
        std::printf("%-28s %10lld\n", t.c_str(), n.lng());
    }
    // The counts only read, so ending their unit of work loses nothing. A write added after them
    // would need its own commit to survive this.
    tx->rollback();
    tx->disconnect();
    return 0;
}
