// The grid engine against plain code doing the same work:
//   retrieve of 100,000 rows x 10 columns from SQLite into a DataStore
//   against a sqlite3 loop over the same SELECT that keeps the rows;
//   Filter with a three-term expression, Sort on two keys and Find over
//   100,000 rows (filter and sort also right after an edit); a grouped report's trailer and summary sums (two group
//   levels over 100,000 rows) and the first sum of 20,000 small groups; Update of 1,000 new rows in one unit of work against the
//   same inserts sent directly. The Ratio benchmarks run both sides in the
//   same iterations and report grid time / plain time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/transaction.h"
#include "host/datawindow.h"

namespace {

// BM_Find looks for the code of row 99,999, so with fewer rows than that its key would not exist
// and the search would find nothing.
constexpr long kRows = 100000;
constexpr long kNewRows = 1000;

// The columns are read by position: plainRetrieve takes them as 0 to 9 in this order. The text
// repeats the select inside kGrid, and the two must stay alike for the ratio to compare equal
// work.
const char* kSelect =
    "SELECT id, code, name, qty, price, amount, flag, branch, made, note FROM t_bench ORDER BY id";

// Rows are addressed by column number as well as by name, counted from 1 in this order, so column
// 4 is qty. newGrid turns this text into the grid for t_new by replacing each t_bench in it, which
// covers the grid's name, the select and the update table.
const char* kGrid = R"(grid t_bench
  style: grid
  select: SELECT id, code, name, qty, price, amount, flag, branch, made, note FROM t_bench ORDER BY id
  update: t_bench
column id
  type: long
  key: yes
  update: yes
column code
  type: char(13)
  update: yes
column name
  type: char(40)
  update: yes
column qty
  type: decimal(4)
  update: yes
column price
  type: decimal(4)
  update: yes
column amount
  type: decimal(4)
  update: yes
column flag
  type: char(1)
  update: yes
column branch
  type: char(6)
  update: yes
column made
  type: datetime
  update: yes
column note
  type: char(20)
  update: yes
)";

struct Fixture {
    std::filesystem::path path;
    std::unique_ptr<db::SqlTransaction> tx;
    Fixture() {
        path = std::filesystem::temp_directory_path() / "bench_grid.db";
        // A file left by an interrupted run would make the create table below fail and the inserts
        // add to old rows.
        std::filesystem::remove(path);
        sqlite3* raw = nullptr;
        sqlite3_open(path.c_str(), &raw);
        // The begin at the end opens one transaction for all the inserts; the commit after the
        // loop closes it. Without it SQLite would commit each of the 100,000 rows separately.
        sqlite3_exec(raw,
                     "create table t_bench (id integer primary key, code char(13), name varchar(40), "
                     "qty decimal(12,4), price decimal(12,4), amount decimal(14,4), flag char(1), "
                     "branch char(6), made datetime, note varchar(20));"
                     "begin;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "insert into t_bench values (?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        char buf[64];
        for (long i = 1; i <= kRows; ++i) {
            sqlite3_bind_int64(st, 1, i);
            std::snprintf(buf, sizeof buf, "69%011ld", i);
            // buf is written again for the next column before the step, so SQLite has to take its
            // own copy (SQLITE_TRANSIENT). The literals bound with SQLITE_STATIC outlive the
            // statement and need none.
            sqlite3_bind_text(st, 2, buf, -1, SQLITE_TRANSIENT);
            // 7919 shares no factor with 100,000, so the names are all different but out of id
            // order: row 1 gets 7919, row 13 gets 102,947 % 100,000 = 2947.
            std::snprintf(buf, sizeof buf, "商品%ld", i * 7919 % kRows);
            sqlite3_bind_text(st, 3, buf, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, static_cast<double>(i % 100));
            // Prices run from 0 to 62.25 in quarters, which a double holds exactly, so the amounts
            // are exact too: row 249 has 49 * 62.25 = 3050.25.
            sqlite3_bind_double(st, 5, (i % 250) / 4.0);
            sqlite3_bind_double(st, 6, (i % 100) * ((i % 250) / 4.0));
            sqlite3_bind_text(st, 7, i % 3 ? "1" : "0", -1, SQLITE_STATIC);
            // Twenty branches, "00" to "19". Since 20 divides 100, a row's qty settles its branch,
            // and each pair of branch and qty occurs 1,000 times; the two-key sort therefore meets
            // many equal keys.
            std::snprintf(buf, sizeof buf, "%02ld", i % 20);
            sqlite3_bind_text(st, 8, buf, -1, SQLITE_TRANSIENT);
            // The day stops at 28 so that it exists in every month: row 27 gives 2024-04-28.
            std::snprintf(buf, sizeof buf, "2024-%02ld-%02ld 10:00:00", i % 12 + 1, i % 28 + 1);
            sqlite3_bind_text(st, 9, buf, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 10, "备注", -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // "where 0" copies the columns but no rows. A table made this way has no primary key, so
        // inserts into t_new maintain no index, for the grid and for the direct inserts alike.
        sqlite3_exec(raw, "commit; create table t_new as select * from t_bench where 0;", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        db::Settings s;
        s.backend = "sqlite";
        s.sqlitePath = path.string();
        std::string err;
        tx = db::connect(s, err);
        if (!tx) std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), err.c_str());
    }
    ~Fixture() {
        // The connection has to be closed before its file is removed.
        tx.reset();
        std::filesystem::remove(path);
    }
};

// Built on the first call, which fills the table. Benchmarks call it before their loop so that
// this cost stays out of the measured time.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// The plain loop keeps each row in a struct of native values.
struct PlainRow {
    long long id;
    std::string code, name;
    double qty, price, amount;
    std::string flag, branch, made, note;
};

// Opens its own read-only connection on every call, so opening, preparing and closing count in the
// plain side's time. Answers the number of rows kept.
long plainRetrieve(std::vector<PlainRow>& rows) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(fixture().path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, kSelect, -1, &st, nullptr);
    // clear keeps the vector's capacity, so after the first call the timings no longer include
    // growing it.
    rows.clear();
    auto text = [&](int i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        // A null becomes an empty string. The length is asked for after the text, when it is the
        // byte count of that UTF-8 text.
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, i)) : std::string();
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        PlainRow r;
        r.id = sqlite3_column_int64(st, 0);
        r.code = text(1);
        r.name = text(2);
        r.qty = sqlite3_column_double(st, 3);
        r.price = sqlite3_column_double(st, 4);
        r.amount = sqlite3_column_double(st, 5);
        r.flag = text(6);
        r.branch = text(7);
        r.made = text(8);
        r.note = text(9);
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return static_cast<long>(rows.size());
}

// An empty store on the t_bench grid, tied to the fixture's transaction; the caller decides when
// to retrieve. The store must not outlive the fixture.
std::unique_ptr<host::DataStore> grid() {
    auto ds = std::make_unique<host::DataStore>();
    ds->Create(kGrid);
    ds->SetTransObject(*fixture().tx);
    return ds;
}

void BM_RetrievePlainSqlite(benchmark::State& state) {
    fixture();
    std::vector<PlainRow> rows;
    for (auto _ : state) benchmark::DoNotOptimize(plainRetrieve(rows));
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_RetrievePlainSqlite)->Unit(benchmark::kMillisecond);

void BM_RetrieveDataStore(benchmark::State& state) {
    auto ds = grid();
    long n = 0;
    for (auto _ : state) {
        n = ds->Retrieve();
        // Ends the transaction the retrieve ran in, so each iteration starts afresh; it counts in
        // the measured time.
        fixture().tx->rollback();
    }
    state.counters["rows"] = static_cast<double>(n);
}
BENCHMARK(BM_RetrieveDataStore)->Unit(benchmark::kMillisecond);

// The database layer's part of a retrieve: the query and reading every value.
void BM_RetrieveResultSetOnly(benchmark::State& state) {
    fixture();
    long n = 0;
    for (auto _ : state) {
        auto rs = fixture().tx->query(kSelect, {});
        n = 0;
        while (rs->next() == 1) {
            // The bound is the number of columns in kSelect. DoNotOptimize keeps the compiler from
            // dropping reads whose values nobody uses.
            for (int i = 0; i < 10; ++i) benchmark::DoNotOptimize(rs->get(i));
            ++n;
        }
        fixture().tx->rollback();
    }
    state.counters["rows"] = static_cast<double>(n);
}
BENCHMARK(BM_RetrieveResultSetOnly)->Unit(benchmark::kMillisecond);

void BM_RetrieveRatio(benchmark::State& state) {
    auto ds = grid();
    std::vector<PlainRow> rows;
    double plain = 0, ours = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        plainRetrieve(rows);
        auto t1 = std::chrono::steady_clock::now();
        ds->Retrieve();
        fixture().tx->rollback();
        auto t2 = std::chrono::steady_clock::now();
        plain += std::chrono::duration<double>(t1 - t0).count();
        ours += std::chrono::duration<double>(t2 - t1).count();
    }
    // The ratio of the summed times, not the mean of the ratios of single iterations, so one odd
    // iteration weighs only by its length.
    state.counters["grid/plain"] = ours / plain;
}
BENCHMARK(BM_RetrieveRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

// One retrieved store shared by the filter, sort and find benchmarks, so each must undo what it
// does to it: runFilter clears its filter and runSort goes back to id order. The fixture is
// finished before this static is, and is therefore destroyed after it.
host::DataStore& loaded() {
    static std::unique_ptr<host::DataStore> ds = [] {
        auto d = grid();
        d->Retrieve();
        fixture().tx->rollback();
        return d;
    }();
    return *ds;
}

// The filter (three terms) and the sort (two keys) of the benchmarks; with
// `afterEdit` a cell is written (untimed) before each, so that the typed
// columns they read are made again from the rows: the first filter or sort
// after any change costs that much, later ones what the plain runs show.
void runFilter(benchmark::State& state, bool afterEdit) {
    auto& ds = loaded();
    const host::Value first = ds.GetItem(1, 4);
    long kept = 0;
    for (auto _ : state) {
        if (afterEdit) {
            state.PauseTiming();
            ds.SetItem(1, 4, first);
            state.ResumeTiming();
        }
        // The last term alone holds for 16,000 rows: price is below 10 when i % 250 is under 40,
        // in each of 400 rounds.
        ds.SetFilter("qty > 50 and flag = '1' or price < 10");
        ds.Filter();
        kept = ds.RowCount();
        // The filter is lifted off the clock, so every iteration starts from all the rows. The
        // count has to be taken before this.
        state.PauseTiming();
        ds.SetFilter("");
        ds.Filter();
        state.ResumeTiming();
    }
    state.counters["kept"] = static_cast<double>(kept);
}

void runSort(benchmark::State& state, bool afterEdit) {
    auto& ds = loaded();
    const host::Value first = ds.GetItem(1, 4);
    for (auto _ : state) {
        if (afterEdit) {
            state.PauseTiming();
            ds.SetItem(1, 4, first);
            state.ResumeTiming();
        }
        ds.SetSort("branch A, qty D");
        ds.Sort();
        // Back to id order off the clock; otherwise every iteration after the first would sort
        // rows already in the wanted order.
        state.PauseTiming();
        ds.SetSort("id A");
        ds.Sort();
        state.ResumeTiming();
    }
}

void BM_Filter(benchmark::State& state) { runFilter(state, false); }
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state) { runSort(state, false); }
BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond);

void BM_FilterAfterEdit(benchmark::State& state) { runFilter(state, true); }
BENCHMARK(BM_FilterAfterEdit)->Unit(benchmark::kMillisecond);

void BM_SortAfterEdit(benchmark::State& state) { runSort(state, true); }
BENCHMARK(BM_SortAfterEdit)->Unit(benchmark::kMillisecond);

void BM_Find(benchmark::State& state) {
    auto& ds = loaded();
    long found = 0;
    for (auto _ : state) {
        // Row 99,999 has this code, and flag '0' because 99,999 divides by 3. With the rows in id
        // order the search passes nearly all of them before it matches.
        found = ds.Find("code = '6900000099999' and flag = '0'", 1, ds.RowCount());
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond);

void BM_FindBackward(benchmark::State& state) {
    auto& ds = loaded();
    long found = 0;
    // A start after the end makes the search run backwards. The match is the row with id 1 (qty 1
    // % 100 = 1), the last one reached in id order.
    for (auto _ : state) found = ds.Find("code = '6900000000001' and qty = 1", ds.RowCount(), 1);
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindBackward)->Unit(benchmark::kMillisecond);

// A grouped report: groups by branch, then by flag, a sum of the amount in
// each trailer and in the summary.
const char* kGroupedGrid = R"(grid t_bench_report
  style: grid
  select: SELECT id, branch, flag, amount FROM t_bench ORDER BY branch, flag, id
  group: branch
  group: flag
column id
  type: long
column branch
  type: char(6)
column flag
  type: char(1)
column amount
  type: decimal(4)
compute c_branch_amount
  band: trailer.1
  expression: sum(amount for group 1)
compute c_flag_amount
  band: trailer.2
  expression: sum(amount for group 2)
compute c_amount
  band: summary
  expression: sum(amount for all)
)";

// The last row of each group of the report's two levels, from the data.
struct GroupEnds {
    std::vector<long> outer, inner;
};

// Needs the rows ordered by branch, then flag, since it only compares neighbours. Columns 2 and 3
// are those of kGroupedGrid. For 00/0, 00/1, 01/0 the inner ends are 1, 2, 3 and the outer ends 2,
// 3. An empty store gives two empty lists.
GroupEnds groupEnds(host::DataStore& ds) {
    GroupEnds e;
    long n = ds.RowCount();
    for (long r = 1; r <= n; ++r) {
        bool last = r == n;
        // "last" is tested first so that row n + 1 is never read. An outer end is also an inner
        // end, even if the flag stays the same across it.
        bool outerEnd = last || ds.GetItem(r, 2).str() != ds.GetItem(r + 1, 2).str();
        bool innerEnd = outerEnd || ds.GetItem(r, 3).str() != ds.GetItem(r + 1, 3).str();
        if (outerEnd) e.outer.push_back(r);
        if (innerEnd) e.inner.push_back(r);
    }
    return e;
}

// Every trailer's sum and the summary, after a change to the data (so the
// groups and sums are built again each time).
void BM_GroupedReport(benchmark::State& state) {
    fixture();
    host::DataStore ds;
    ds.Create(kGroupedGrid);
    ds.SetTransObject(*fixture().tx);
    ds.Retrieve();
    fixture().tx->rollback();
    GroupEnds ends = groupEnds(ds);
    host::Value first = ds.GetItem(1, 4);
    host::Decimal total;
    for (auto _ : state) {
        // Writes row 1's own amount back: it counts as a change, yet the sums stay the same from
        // one iteration to the next.
        ds.SetItem(1, 4, first);
        for (long r : ends.inner) benchmark::DoNotOptimize(ds.GetItem(r, "c_flag_amount"));
        for (long r : ends.outer) benchmark::DoNotOptimize(ds.GetItem(r, "c_branch_amount"));
        total = ds.GetItem(1, "c_amount").dec();
    }
    state.counters["rows"] = static_cast<double>(ds.RowCount());
    // 60 for the generated data: 20 branches, each with both flags, make 40 inner groups and 20
    // outer ones.
    state.counters["groups"] = static_cast<double>(ends.inner.size() + ends.outer.size());
}
BENCHMARK(BM_GroupedReport)->Unit(benchmark::kMillisecond);

// The first inner group's sum over 40,000 rows in 20,000 groups of two.
void BM_FirstInnerGroupSum(benchmark::State& state) {
    fixture();
    std::string g = kGroupedGrid;
    // The three edits depend on the exact text and lengths in kGroupedGrid (25, 13 and 11
    // characters) and on their order. After the second there are two "group: flag" lines, and the
    // "\ncolumn" in the third search picks the lower one, the inner group.
    g.replace(g.find("ORDER BY branch, flag, id"), 25, "WHERE id <= 40000 ORDER BY id");
    g.replace(g.find("group: branch"), 13, "group: flag");
    g.replace(g.find("group: flag\ncolumn"), 11, "group: long((id + 1) / 2)");
    host::DataStore ds;
    if (ds.Create(g) != 1) state.SkipWithError("the grid does not compile");
    ds.SetTransObject(*fixture().tx);
    ds.Retrieve();
    fixture().tx->rollback();
    host::Value first = ds.GetItem(1, 4);
    for (auto _ : state) {
        ds.SetItem(1, 4, first);
        // Row 2 ends the first inner group: ids 1 and 2 both give 1 and both have flag '1'. Its
        // sum is 1 * 0.25 + 2 * 0.5 = 1.25.
        benchmark::DoNotOptimize(ds.GetItem(2, "c_flag_amount"));
    }
    state.counters["rows"] = static_cast<double>(ds.RowCount());
}
BENCHMARK(BM_FirstInnerGroupSum)->Unit(benchmark::kMillisecond);

// The ten values in the order of kGrid's columns, which is also the order of the column list in
// directInserts. Both sides of the update comparison take their rows from here.
host::Values newRow(long i) {
    char code[32];
    std::snprintf(code, sizeof code, "70%011ld", i);
    return {host::Value(i), host::Value(code), host::Value("新商品"), host::Value(host::Decimal(i % 100)),
            host::Value(host::Decimal::parse("2.5").value()), host::Value(host::Decimal(i % 100) * host::Decimal(2)),
            host::Value("1"), host::Value("01"), host::Value(host::DateTime{{2024, 5, 6}, {10, 0, 0}}),
            host::Value("备注")};
}

// Answers the seconds that Update and its commit took; filling the store and emptying the table
// stay outside the clock. Reset comes first because the store still holds the rows of the previous
// call.
double gridUpdate(host::DataStore& ds) {
    ds.Reset();
    for (long i = 1; i <= kNewRows; ++i) {
        long r = ds.InsertRow(0);
        host::Values v = newRow(i);
        // Values count from 0, grid columns from 1.
        for (int c = 0; c < 10; ++c) ds.SetItem(r, c + 1, v[c]);
    }
    auto t0 = std::chrono::steady_clock::now();
    ds.Update();
    fixture().tx->commit();
    auto t1 = std::chrono::steady_clock::now();
    // Leaves t_new empty, so that the next call, from either side, inserts the same ids into an
    // empty table.
    fixture().tx->execute("delete from t_new", {});
    fixture().tx->commit();
    return std::chrono::duration<double>(t1 - t0).count();
}

// The counterpart of gridUpdate: the rows are built before the clock starts, and one commit covers
// all 1,000 inserts.
double directInserts() {
    std::vector<host::Values> rows;
    for (long i = 1; i <= kNewRows; ++i) rows.push_back(newRow(i));
    auto t0 = std::chrono::steady_clock::now();
    for (auto& v : rows)
        fixture().tx->execute(
            "INSERT INTO t_new (id, code, name, qty, price, amount, flag, branch, made, note) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            v);
    fixture().tx->commit();
    auto t1 = std::chrono::steady_clock::now();
    fixture().tx->execute("delete from t_new", {});
    fixture().tx->commit();
    return std::chrono::duration<double>(t1 - t0).count();
}

std::unique_ptr<host::DataStore> newGrid() {
    std::string g = kGrid;
    // Ends because "t_new" does not contain the text searched for; 7 is the length of "t_bench".
    for (auto p = g.find("t_bench"); p != std::string::npos; p = g.find("t_bench", p + 1)) g.replace(p, 7, "t_new");
    auto ds = std::make_unique<host::DataStore>();
    ds->Create(g);
    ds->SetTransObject(*fixture().tx);
    return ds;
}

void BM_UpdateDirectInserts(benchmark::State& state) {
    fixture();
    for (auto _ : state) state.SetIterationTime(directInserts());
}
// UseManualTime makes the reported figure the seconds handed to SetIterationTime; otherwise
// building the rows and the delete would count too.
BENCHMARK(BM_UpdateDirectInserts)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UpdateDataStore(benchmark::State& state) {
    auto ds = newGrid();
    for (auto _ : state) state.SetIterationTime(gridUpdate(*ds));
}
BENCHMARK(BM_UpdateDataStore)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UpdateRatio(benchmark::State& state) {
    auto ds = newGrid();
    double plain = 0, ours = 0;
    for (auto _ : state) {
        plain += directInserts();
        ours += gridUpdate(*ds);
    }
    state.counters["grid/plain"] = ours / plain;
}
// Without manual time the time reported for this benchmark covers both sides with their
// preparation; the grid/plain counter holds the comparison.
BENCHMARK(BM_UpdateRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
