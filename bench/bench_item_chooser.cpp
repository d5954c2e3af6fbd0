// The sales item chooser on the generator's data (100,000 items stocked in
// four branches, on SQLite):
//   Open      opening the chooser and listing every item of the generated
//             class (the class list and the tree's first level, the retrieve
//             of 100,000 rows, the first screen of the list drawn);
//   Search    one key in the search box over the 100,000 rows listed, for
//             each form of the search grammar;
//   ShiftRange a Shift-click range of 10,000 rows.
//   ListStatementPlainSqlite  the statement the chooser runs for the list
//             (the grid's, joined on the whole stock and price keys for the
//             given branch and customer) in plain sqlite3, each value read in
//             the type SQLite holds it in: what bounds the opening.
// Each figure is the time of that step alone (manual time), averaged over
// the iterations.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "data/generator.h"
#include "db/transaction.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/register.h"
#include "framework/structures.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "host/griddef.h"
#include "host/ui.h"
#include "host/window.h"
#include "item_chooser/list_statement.h"
#include "item_chooser/register.h"
#include "item_chooser/sm_w_item_choose.h"

namespace {

using Clock = std::chrono::steady_clock;
using item_chooser::sm_w_item_choose;

constexpr long kItems = 100000;

const char* kLines = R"(grid t_bench_lines
  style: grid
column item_no
  type: char(13)
column item_name
  type: char(40)
column base_price
  type: decimal(4)
)";

struct Session {
    std::filesystem::path path;
    std::unique_ptr<db::SqlTransaction> tx;
    host::ScriptedOperator op;
    std::unique_ptr<host::ScopedOperator> scoped;
    host::DataStore lines;

    Session() {
        path = std::filesystem::temp_directory_path() / "bench_item_chooser.db";
        std::filesystem::remove(path);
        db::Settings s;
        s.sqlitePath = path.string();
        std::string error;
        tx = db::connect(s, error);
        data::GenReport rep;
        if (!tx || data::generate(*tx, data::GenSizes{kItems, 100, 0}, error, &rep) != 0) {
            std::fprintf(stderr, "bench_item_chooser: %s\n", error.c_str());
            std::exit(1);
        }
        framework::setSqlca(tx.get());
        framework::registerWindows();
        item_chooser::registerWindows();
        framework::gvar.g_branch_no = "G0001";
        lines.Create(kLines);
        scoped = std::make_unique<host::ScopedOperator>(op);
    }
    ~Session() {
        scoped.reset();
        framework::setSqlca(nullptr);
        tx.reset();
        std::filesystem::remove(path);
    }

    // Opens the chooser on the generated customer and branch; `act` plays
    // the operator inside it and closes it.
    void open(const std::function<void(sm_w_item_choose&)>& act) {
        op.onDialog("sm_w_item_choose", [&](host::Window& w) { act(dynamic_cast<sm_w_item_choose&>(w)); });
        framework::pub_s_dwobject parm;
        parm.dw_control = &lines;
        parm.x = "SS";
        parm.objectname = "GC000001^G0001";
        host::OpenWithParm("sm_w_item_choose", host::Parm::object(parm));
    }

    // Selects the generated class, which holds every generated item.
    static void listAll(sm_w_item_choose& d) {
        const long root = d.tv_1.FindItem(host::TreeNavigation::RootTreeItem, 0);
        for (long h : d.tv_1.children(root)) {
            host::TreeViewItem it;
            d.tv_1.GetItem(h, it);
            if (it.Data.str() == "99") d.tv_1.OperatorSelect(h);
        }
    }

    // The first screen of the list: 30 rows of the shown columns as text.
    static std::size_t firstScreen(host::DataWindow& dw) {
        std::size_t chars = 0;
        const int cols = dw.columnCount();
        for (long r = 1; r <= 30 && r <= dw.RowCount(); ++r)
            for (int c = 1; c <= cols; ++c) chars += dw.displayText(r, c).size();
        return chars;
    }
};

Session& session() {
    static Session s;
    return s;
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// What bounds the opening: the chooser's statement for the generated class,
// branch and customer, stepped by plain sqlite3 with every value read (a
// number as a number, a text as a text).
void BM_ChooserListStatementPlainSqlite(benchmark::State& state) {
    Session& s = session();
    host::DataStore list;
    list.SetDataObject("sm_dw_item_select_info");
    std::vector<std::string> names;
    const std::string sql =
        host::bindNamedArguments(item_chooser::listStatement(list.GetSQLSelect(), "G0001", "GC000001"), names);
    const std::map<std::string, std::string> args = {{"as_branchno", "G0001"}, {"as_custid", "GC000001"},
                                                     {"as_clsno", "99"},       {"as_brand", ""},
                                                     {"as_brandname", ""},     {"as_display", "1"}};
    sqlite3* raw = nullptr;
    sqlite3_open_v2(s.path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    long rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr);
        for (size_t i = 0; i < names.size(); ++i)
            sqlite3_bind_text(st, static_cast<int>(i + 1), args.at(names[i]).c_str(), -1, SQLITE_TRANSIENT);
        rows = 0;
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < cols; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
                default: benchmark::DoNotOptimize(sqlite3_column_text(st, c)); break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(raw);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ChooserListStatementPlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChooserOpenAndList100k(benchmark::State& state) {
    Session& s = session();
    long rows = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now(), t1;
        s.open([&](sm_w_item_choose& d) {
            Session::listAll(d);
            benchmark::DoNotOptimize(Session::firstScreen(d.dw_1));
            t1 = Clock::now();
            rows = d.dw_1.RowCount();
            d.cb_cancel.OperatorClick();
        });
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ChooserOpenAndList100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One key in the search box right after the list is shown, for each form
// of the search grammar: a text, a comparison of one column, a comparison
// of the stock or the wholesale price, and the dictionary's answer (which
// the search box passes on with the dictionary flag).
struct SearchForm {
    const char* text;
    bool dictionary;
};
constexpr SearchForm kSearchForms[] = {
    {"测试商品1234", false}, {"v<5", false}, {"<5", false}, {"测试商品12345", true}};

void BM_ChooserSearch100k(benchmark::State& state) {
    Session& s = session();
    const SearchForm& form = kSearchForms[state.range(0)];
    long rows = 0;
    for (auto _ : state) {
        double took = 0;
        s.open([&](sm_w_item_choose& d) {
            Session::listAll(d);
            Clock::time_point t0 = Clock::now();
            if (form.dictionary) {
                d.wf_filter_item(host::Value(std::string(form.text)), 1);
            } else {
                d.em_find.OperatorKeyDown(form.text);
            }
            took = seconds(t0, Clock::now());
            rows = d.dw_1.RowCount();
            d.cb_cancel.OperatorClick();
        });
        state.SetIterationTime(took);
    }
    state.SetLabel(std::string(form.text) + (form.dictionary ? " (dictionary)" : ""));
    state.counters["rows_left"] = static_cast<double>(rows);
}
BENCHMARK(BM_ChooserSearch100k)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChooserShiftRange10k(benchmark::State& state) {
    Session& s = session();
    long selected = 0;
    s.open([&](sm_w_item_choose& d) {
        Session::listAll(d);
        for (auto _ : state) {
            d.dw_1.OperatorClick(1, "item_no");
            host::setKeyDown(host::Key::Shift, true);
            Clock::time_point t0 = Clock::now();
            d.dw_1.OperatorClick(10000, "item_no");
            const double took = seconds(t0, Clock::now());
            host::setKeyDown(host::Key::Shift, false);
            state.SetIterationTime(took);
        }
        for (long r = d.dw_1.GetSelectedRow(0); r > 0; r = d.dw_1.GetSelectedRow(r)) ++selected;
        d.cb_cancel.OperatorClick();
    });
    state.counters["selected"] = static_cast<double>(selected);
}
BENCHMARK(BM_ChooserShiftRange10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
