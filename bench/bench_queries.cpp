// The business queries and a sales report at chain scale: a year (2026) of
// 1,000,000 stock movements and 1,000,000 in/out sheet lines over 10,000
// items, made by the data generator; each query over one month (June).
//   FlowQueryRatio      the flow query's grid (ic_d_query_trade_detail, with
//                       the arguments its retrieve button binds when every
//                       box is empty) against the plain client library
//                       stepping the same statement and reading every value;
//   DocumentQueryRatio  the document query's receiving kind (the conditions
//                       buildDocumentQuery gives for "[%] 其他全部单"), the same;
//   SalesByItemReport   the sales report by item (sm_dw_item_total) over the
//                       whole year.
// Each runs on SQLite, and on PostgreSQL when BACKOFFICE_PG_DSN names a
// server (scripts/pg-test-server.sh start); the generated rows are written
// there once per run (with BENCH_QUERIES_REUSE=1, a database that already
// holds them from an earlier run is read as it is, so that two builds can
// be measured one after the other on the same rows). The Ratio benchmarks time both sides in the same
// iterations and report grid time / plain time.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/generator.h"
#include "db/datetime_sql.h"
#include "db/sql_rewrite.h"
#include "db/transaction.h"
#include "grids/grids.h"
#include "host/datawindow.h"
#include "host/griddef.h"
#include "queries/document_query.h"

namespace {

using Clock = std::chrono::steady_clock;
using host::Value;

const data::GenSizes kSizes{10000, 100, 0, 1000000, 1000000};

const host::DateTime kFrom{{2026, 6, 1}, {0, 0, 0, 0}};
const host::DateTime kTo{{2026, 6, 30}, {23, 59, 59, 0}};

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Database {
    bool pg = false;
    std::filesystem::path path;
    std::string conninfo;
    std::unique_ptr<db::SqlTransaction> tx;
    std::string error;
};

bool reuse() {
    const char* r = std::getenv("BENCH_QUERIES_REUSE");
    return r && std::string(r) == "1";
}

// Whether the database holds the rows an earlier run generated.
bool generated(db::SqlTransaction& tx) {
    Value flows, lines;
    tx.selectInto("SELECT count(*) FROM ic_t_flow WHERE voucher_no LIKE 'FLG%'", {}, {&flows});
    const bool flowsOk = tx.SQLCode == 0 && flows.lng() == kSizes.stockFlowRows;
    tx.selectInto("SELECT count(*) FROM ic_t_inout_store_detail WHERE sheet_no LIKE 'IOG%'", {}, {&lines});
    const bool linesOk = tx.SQLCode == 0 && lines.lng() == kSizes.sheetLines;
    tx.rollback();
    return flowsOk && linesOk;
}

// The database of a backend, generated on first use; nullptr (with the
// reason) when it cannot be had.
Database* database(bool pg, std::string& why) {
    static std::map<bool, std::unique_ptr<Database>> made;
    auto& d = made[pg];
    if (!d) {
        d = std::make_unique<Database>();
        d->pg = pg;
        db::Settings s;
        if (pg) {
            const char* dsn = std::getenv("BACKOFFICE_PG_DSN");
            if (!dsn || !*dsn) {
                d->error = "BACKOFFICE_PG_DSN is not set";
            } else {
                s.backend = "postgresql";
                s.pgConninfo = d->conninfo = dsn;
            }
        } else {
            d->path = std::filesystem::temp_directory_path() / "bench_queries.db";
            if (!reuse()) std::filesystem::remove(d->path);
            s.sqlitePath = d->path.string();
        }
        if (d->error.empty()) {
            d->tx = db::connect(s, d->error);
            data::GenReport rep;
            if (d->tx && !(reuse() && generated(*d->tx))) {
                if (data::generate(*d->tx, kSizes, d->error, &rep) != 0) d->tx.reset();
                if (d->tx) {
                    d->tx->execute("ANALYZE", {});
                    d->tx->commit();
                }
            }
        }
        grids::registerAll();
    }
    if (!d->tx) {
        why = d->error;
        return nullptr;
    }
    return d.get();
}

// A statement with its :names bound in order, and the values by name.
struct Statement {
    std::string sql;  // with '?'
    host::Values values;
};

// A bound value as the plain client sends it: dates in the stored form.
std::string paramText(const Value& v) {
    if (v.type() == host::VType::DateTime) return db::dt::text(v.datetime());
    if (v.type() == host::VType::Date) return db::dt::text(v.date());
    return v.str();
}

// The plain client library stepping the statement, every value read as
// text; answers the rows.
long plainSqlite(Database& d, const Statement& st) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(d.path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::string sql = db::sql::rewrite(st.sql, db::sql::Flavour::SQLite).text;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "plain sqlite3: %s\n", sqlite3_errmsg(raw));
        sqlite3_close(raw);
        return -1;
    }
    for (size_t i = 0; i < st.values.size(); ++i) {
        const std::string t = paramText(st.values[i]);
        sqlite3_bind_text(s, static_cast<int>(i + 1), t.c_str(), -1, SQLITE_TRANSIENT);
    }
    long rows = 0;
    const int cols = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) benchmark::DoNotOptimize(sqlite3_column_text(s, c));
        ++rows;
    }
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return rows;
}

long plainLibpq(Database& d, const Statement& st) {
    PGconn* c = PQconnectdb(d.conninfo.c_str());
    const std::string sql = db::sql::rewrite(st.sql, db::sql::Flavour::PostgreSQL).text;
    std::vector<std::string> texts;
    for (const Value& v : st.values) texts.push_back(paramText(v));
    std::vector<const char*> params;
    for (const auto& t : texts) params.push_back(t.c_str());
    PGresult* r = PQexecParams(c, sql.c_str(), static_cast<int>(params.size()), nullptr, params.data(), nullptr,
                               nullptr, 0);
    long rows = -1;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        rows = PQntuples(r);
        const int cols = PQnfields(r);
        for (int i = 0; i < rows; ++i)
            for (int k = 0; k < cols; ++k) benchmark::DoNotOptimize(PQgetvalue(r, i, k));
    } else {
        std::fprintf(stderr, "plain libpq: %s\n", PQerrorMessage(c));
    }
    PQclear(r);
    PQfinish(c);
    return rows;
}

// The grid's statement with its arguments bound by name, as Retrieve binds them.
Statement bound(host::DataStore& ds, const std::vector<std::pair<std::string, Value>>& args) {
    Statement st;
    std::vector<std::string> names;
    st.sql = host::bindNamedArguments(ds.GetSQLSelect(), names);
    for (const auto& n : names)
        for (const auto& [name, v] : args)
            if (name == n) st.values.push_back(v);
    return st;
}

struct Query {
    std::unique_ptr<host::DataStore> grid;
    std::vector<std::pair<std::string, Value>> args;  // in the grid's order
    Statement plain;
};

Query flowQuery(Database& d) {
    Query q;
    q.grid = std::make_unique<host::DataStore>();
    q.grid->SetDataObject("ic_d_query_trade_detail");
    q.grid->SetTransObject(*d.tx);
    const Value any{std::string("%")};
    q.args = {{"ad_from", Value(kFrom)}, {"ad_to", Value(kTo)}, {"as_itemcls", any},
              {"as_item", any},          {"as_branch", any},    {"as_transno", any}};
    q.plain = bound(*q.grid, q.args);
    return q;
}

Query documentQuery(Database& d) {
    Query q;
    q.grid = std::make_unique<host::DataStore>();
    q.grid->SetDataObject("ic_d_query_in_detail");
    q.grid->SetTransObject(*d.tx);
    queries::DocumentQueryInput in;
    in.kind = queries::QueryKind::In;
    in.sheetType = "[%] 其他全部单";
    in.from = kFrom.date;
    in.to = kTo.date;
    // The grid gets the conditions bound; the plain statement is the base
    // select (which has its where) with the same conditions and values.
    q.plain.sql = q.grid->GetSQLSelect();
    for (const queries::BoundCondition& c : queries::buildDocumentQuery(in)) {
        q.grid->AddSelectCondition(c.condition, c.values);
        q.plain.sql += " AND (" + c.condition + ")";
        q.plain.values.insert(q.plain.values.end(), c.values.begin(), c.values.end());
    }
    return q;
}

host::Values argValues(const Query& q) {
    host::Values v;
    for (const auto& a : q.args) v.push_back(a.second);
    return v;
}

void runRatio(benchmark::State& state, Query (*make)(Database&), bool pg) {
    std::string why;
    Database* d = database(pg, why);
    if (!d) {
        state.SkipWithError(why.c_str());
        return;
    }
    Query q = make(*d);
    const host::Values values = argValues(q);
    double plain = 0, ours = 0;
    long rows = 0, plainRows = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        plainRows = pg ? plainLibpq(*d, q.plain) : plainSqlite(*d, q.plain);
        const Clock::time_point t1 = Clock::now();
        rows = q.grid->Retrieve(values);
        d->tx->rollback();
        const Clock::time_point t2 = Clock::now();
        plain += seconds(t0, t1);
        ours += seconds(t1, t2);
        state.SetIterationTime(seconds(t1, t2));
    }
    if (rows != plainRows) state.SkipWithError("the grid and the plain statement differ in their rows");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["plain_ms"] = plain * 1000 / static_cast<double>(state.iterations());
    state.counters["grid/plain"] = ours / plain;
}

void BM_FlowQueryRatio(benchmark::State& state) { runRatio(state, flowQuery, state.range(0) == 1); }
BENCHMARK(BM_FlowQueryRatio)->ArgName("pg")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DocumentQueryRatio(benchmark::State& state) { runRatio(state, documentQuery, state.range(0) == 1); }
BENCHMARK(BM_DocumentQueryRatio)->ArgName("pg")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SalesByItemReport(benchmark::State& state) {
    std::string why;
    Database* d = database(state.range(0) == 1, why);
    if (!d) {
        state.SkipWithError(why.c_str());
        return;
    }
    host::DataStore report;
    report.SetDataObject("sm_dw_item_total");
    report.SetTransObject(*d->tx);
    const host::DateTime yearFrom{{2026, 1, 1}, {0, 0, 0, 0}}, yearTo{{2026, 12, 31}, {23, 59, 59, 0}};
    long rows = 0;
    for (auto _ : state) {
        rows = report.Retrieve(Value(yearFrom), Value(yearTo));
        d->tx->rollback();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SalesByItemReport)->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
