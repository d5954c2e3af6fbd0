// The grid engine's private header, shared by its sources and by no one
// else: the row of a buffer and the engine's state behind DataGrid. Each
// concern has a source of its own:
//   datawindow.cpp       construction, the definition, listeners, redraw
//   grid_buffers.cpp     rows of the three buffers, items and their statuses, selection
//   grid_retrieve.cpp    the transaction, retrieve, the bound select, database errors
//   grid_edit.cpp        the current cell, the edit cycle, the operator's entry points
//   grid_find.cpp        find, filter and sort
//   grid_columns.cpp     typed columns that filter and sort read
//   grid_compute.cpp     compiled expressions, computed fields, group ranges
//   grid_crosstab.cpp    crosstab grids
//   grid_children.cpp    drop-down child grids and code tables
//   grid_properties.cpp  Modify and Describe, property expressions, tab order
//   grid_update.cpp      the update of the changes
//   grid_render.cpp      the render model, display texts, printing
//   grid_export.cpp      SaveAs and the exported text
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/datawindow.h"
#include "host/expr.h"
#include "host/format.h"
#include "host/functions.h"
#include "host/message.h"
#include "host/object.h"
#include "host/text.h"
#include "host/ui.h"

namespace host {

namespace grid {
// Every row gets a serial number of its own when it is made, so that an
// edit can find its row again after a handler has inserted or deleted
// other rows.
inline std::uint64_t nextRowSerial() {
    static std::uint64_t n = 0;
    return ++n;
}

// A row's entry is one cache line: what changed since the retrieve or the
// last update is kept apart (most rows have no change), so that moving rows
// (a sort, a filter) moves little.
struct alignas(64) GridRow {
    struct Changes {
        std::vector<Value> orig;   // values as retrieved / last updated; empty until a change
        std::vector<uint8_t> mod;  // column DataModified flags; empty when none
    };
    std::uint64_t serial = nextRowSerial();
    std::vector<Value> v;
    std::unique_ptr<Changes> ch;
    ItemStatus status = ItemStatus::NotModified;
    bool selected = false;

    GridRow() = default;
    GridRow(GridRow&&) noexcept = default;
    GridRow& operator=(GridRow&&) noexcept = default;
    GridRow(const GridRow& o)
        : serial(o.serial), v(o.v), ch(o.ch ? std::make_unique<Changes>(*o.ch) : nullptr), status(o.status),
          selected(o.selected) {}
    GridRow& operator=(const GridRow& o) {
        if (this != &o) *this = GridRow(o);
        return *this;
    }

    bool hasOriginal() const { return ch && !ch->orig.empty(); }
    const Value& original(int c) const { return hasOriginal() ? ch->orig[c] : v[c]; }
    bool modified(int c) const { return ch && !ch->mod.empty() && ch->mod[c]; }
    // The original values, kept from now on (a copy of the values when none yet).
    void keepOriginal() {
        if (!hasOriginal()) changes().orig = v;
    }
    // The modified flags, all clear when there were none.
    std::vector<uint8_t>& modFlags(size_t columns) {
        auto& m = changes().mod;
        if (m.empty()) m.assign(columns, 0);
        return m;
    }
    Changes& changes() {
        if (!ch) ch = std::make_unique<Changes>();
        return *ch;
    }
    void clearFlags() { ch.reset(); }
};

using Rows = std::vector<GridRow>;

// Answers of the acceptance of a pending edit.
enum class Accept { Accepted, RejectedKeep, RejectedMove };
}  // namespace grid

using grid::Accept;
using grid::GridRow;
using grid::Rows;

// --- the engine's private state -------------------------------------------------------

struct DataGrid::Impl {
    DataGrid& dw;
    Rows primary, filtered, deleted;
    std::vector<GridListener*> listeners;

    // Compiled expressions, built on first use, dropped when the
    // definition changes.
    struct Compiled {
        bool tried = false;
        std::unique_ptr<Expression> expr;
        std::string error;
    };
    std::vector<Compiled> computes;       // by compute number
    std::vector<int> computeObj;          // compute number -> object index
    std::vector<Compiled> validations;    // by column
    std::map<std::string, Compiled> propExprs;  // "obj.prop" -> property expression
    std::vector<std::vector<Compiled>> groupKeys;
    std::map<std::string, Compiled> findCache;
    std::map<int, std::unique_ptr<DataStore>> children;
    std::set<int> childFetched;

    std::string boundSelectFor;           // the select text the bound form was made of
    std::string boundSelect;
    std::vector<std::string> boundNames;

    // Aggregate values cached by (compute, row) for one data version.
    unsigned long version = 1;
    unsigned long aggVersion = 0;
    std::unordered_map<long long, Value> aggCache;
    // The rows of the page being printed (0, 0: a page is every row).
    std::pair<long, long> pageRows{0, 0};
    unsigned long groupVersion = 0;
    std::vector<std::vector<std::pair<long, long>>> groupRanges;

    size_t lastRetrieved = 0;             // rows of the last retrieve, to reserve for the next
    unsigned long structure = 0;          // bumped by retrieve/reset/insert/delete/definition
    bool inAccept = false;
    // The database's declared precision of each decimal column (0 unknown),
    // learnt from the retrieve statement's result columns.
    std::vector<int> dbPrecision;
    bool limitsLearned = false;
    mutable std::string limitText;  // why the last edit text was out of range
    void learnLimits(const std::vector<ColumnInfo>& cols);
    // Whether a decimal fits the column as the database stores it; sets
    // limitText when not.
    bool fitsColumn(int col, const Decimal& d) const;
    bool quietErrors = false;  // database errors without a message (lists filling themselves)
    mutable int evalDepth = 0;

    explicit Impl(DataGrid& d) : dw(d) {}

    GridDef& def() { return *dw.def_; }
    const GridDef& def() const { return *dw.def_; }
    int ncols() const { return dw.def_ ? static_cast<int>(dw.def_->columns.size()) : 0; }

    Rows& buffer(Buffer b) { return b == Buffer::Primary ? primary : b == Buffer::Filter ? filtered : deleted; }
    const Rows& buffer(Buffer b) const {
        return b == Buffer::Primary ? primary : b == Buffer::Filter ? filtered : deleted;
    }

    void touch() {
        ++version;
        // typed columns of the data before are of no use any more
        if (!typed.columns.empty()) typed.columns.clear();
    }
    // The same for one cell of a primary or filter row just written: the
    // typed columns stay, that cell's typed value with them.
    void touchCell(const GridRow& r, int col);
    // The same for a filter or a sort, which bring the typed columns along.
    std::map<int, TypedColumn> touchKeepingTyped() {
        auto kept = std::move(typed.columns);
        typed.columns.clear();
        ++version;
        return kept;
    }

    // --- listeners ---
    // Only a DataWindow has listeners (a front-end showing it).
    template <class F>
    void notify(F&& f) {
        if (!dw.control_ || !dw.redraw_ || listeners.empty()) return;
        auto copy = listeners;
        for (auto* l : copy) f(*l, *dw.control_);
    }

    // --- events ---
    long fire(const char* ev, const Values& args = {}) {
        if (!dw.events_.hasScript(ev)) return defaultResult();
        Value r = dw.events_.TriggerEvent(ev, args);
        if (r.isNull()) return 0;
        return static_cast<long>(r.lng());
    }

    void showMessage(const std::string& title, const std::string& text, Icon icon) {
        dw.lastMessage_ = text;
        if (gridMessageHook) {
            gridMessageHook(title, text, static_cast<int>(icon), 0, 1);
            return;
        }
        MessageBox(title, text, icon, Buttons::OK, 1);
    }

    // --- definition set-up ---
    void resetCompiled();

    void definitionChanged();

    int firstTabColumn() const;

    // --- names for the expression language ---
    struct Resolver : NameResolver {
        const Impl& im;
        explicit Resolver(const Impl& i) : im(i) {}
        NameRef resolve(const std::string& n) const override {
            NameRef r;
            if (!im.dw.def_) return r;
            int c = im.def().columnIndex(n);
            if (c >= 0) {
                r.kind = NameRef::Column;
                r.index = c;
                r.type = im.def().columns[c].type;
                return r;
            }
            int k = im.def().computeIndex(n);
            if (k >= 0) {
                r.kind = NameRef::Computed;
                r.index = k;
                r.type = VType::Any;
            }
            return r;
        }
    };

    std::unique_ptr<Expression> compile(const std::string& text, std::string& error) const;

    Expression* compiled(Compiled& c, const std::string& text);

    // --- evaluation context over one buffer ---
    struct Ctx : EvalContext {
        const Impl& im;
        const Rows& rows;
        const std::string* text = nullptr;
        Ctx(const Impl& i, const Rows& r) : im(i), rows(r) {}
        Value columnValue(int index, long row) const override {
            if (row < 1 || row > static_cast<long>(rows.size())) return Value::null(im.def().columns[index].type);
            return rows[row - 1].v[index];
        }
        const Value* columnRef(int index, long row) const override {
            if (row < 1 || row > static_cast<long>(rows.size())) return nullptr;
            return &rows[row - 1].v[index];
        }
        Value computedValue(int index, long row) const override {
            return const_cast<Impl&>(im).computeValue(index, row, *this);
        }
        long rowCount() const override { return static_cast<long>(rows.size()); }
        long currentRow() const override { return im.dw.curRow_; }
        Value editText() const override { return text ? Value(*text) : Value(im.dw.GetText()); }
        std::pair<long, long> aggregateRange(AggScope scope, int level, long row) const override {
            if (scope == AggScope::Group && &rows == &im.primary)
                return const_cast<Impl&>(im).groupRange(level, row);
            if (scope == AggScope::Page && &rows == &im.primary && im.pageRows.first > 0) return im.pageRows;
            return {1, rowCount()};
        }
        std::string describe(const std::string& what) const override { return im.dw.Describe(what); }
        Value crosstabSum(int n, long row) const override {
            return const_cast<Impl&>(im).crosstabSum(n, row, rows);
        }
        Value lookupDisplay(int columnIndex, long row) const override {
            if (row < 1 || row > static_cast<long>(rows.size())) return Value::null(VType::String);
            return Value(const_cast<Impl&>(im).displayOf(columnIndex, rows[row - 1].v[columnIndex]));
        }
    };

    Value computeValue(int index, long row, const Ctx& ctx);

    // --- groups ---
    void buildGroups();

    std::pair<long, long> groupRange(int level, long row);

    // --- values ---
    // Converts a script value for a column; false when the kinds do not fit.
    bool convertForColumn(const ColumnDef& c, const Value& v, Value& out) const;

    // Converts the operator's edit text for a column.
    bool convertText(const ColumnDef& c, const std::string& text, Value& out) const;

    Value initialValue(const ColumnDef& c) const;

    static DateTime clockNowSafe();

    std::string editTextOf(long row, int col) const;

    // Stores a value into a primary/filter/delete row with the status rules.
    void store(GridRow& r, int col, Value v);

    // --- code tables and children ---
    DataStore* child(int col);

    // A drop-down list fills itself from the parent's transaction the first
    // time it is needed after the parent has one, unless a script filled it.
    void fetchChild(int col, DataStore* ch);

    void fetchChildren();

    std::string displayOf(int col, const Value& v);

    // --- property expressions ---
    std::string rawProperty(const std::string& obj, const std::string& prop) const;

    std::string evalProperty(const std::string& obj, const std::string& prop, long row);

    bool cellFocusable(long row, int col);

    bool cellEditable(long row, int col);

    // --- the edit cycle ---
    Accept itemError(long row, int col, const std::string& text, bool fromChanged, bool converted,
                     const Value& newValue);

    // The rule's message: a plain text, or an expression in quotes or with
    // operators ("'金额不能为负' + gettext()").
    std::string validationMessage(long row, int col, const std::string& text);

    Accept acceptPending();

    // Moves the current row, raising the focus events. false when refused.
    bool moveRow(long row);

    void moveColumn(int col);

    void fixCurrentRow();

    // --- column helpers ---
    int colIndex(const std::string& name) const { return dw.def_ ? def().columnIndex(name) : -1; }

    // --- SQL ---
    void bindSelect();
    // The update's statements in their order, each handed to `take` as it
    // is made (grid_update.cpp).
    template <class Take>
    bool planUpdate(std::string& error, Take&& take) const;

    bool dbError(const std::string& sql, Buffer b, long row);

    // --- typed columns ---
    // Typed forms of the columns a filter or a sort has read, for the
    // primary and filter buffers; valid while the data version is the one
    // they were made at. Filter and sort keep them in step with the rows
    // they move; any other change makes them be read again.
    struct TypedColumns {
        unsigned long version = 0;
        std::map<int, TypedColumn> columns;
    } typed;
    // The typed form of a column (made on first use), nullptr when the
    // column holds values of mixed kinds, doubles, dates or large numbers.
    const TypedColumn* typedColumn(int col);
    // The rank of each distinct text of a text column, made on first need
    // (a sort); a filter compares the texts themselves.
    static void rankTexts(TypedColumn& tc);
    // Makes the typed forms of the columns that have none yet, in one pass
    // over the rows.
    void makeTyped(const std::vector<int>& cols);
    // The typed columns after a filter moved the rows (keepP: primary rows
    // that stay; backF: filtered rows that come back), or after a sort put
    // the primary rows in the order `idx`. `valid`: whether they were
    // valid before the rows moved.
    void filterTyped(bool valid, const std::vector<char>& keepP, const std::vector<char>& backF);
    void sortTyped(bool valid, const std::vector<size_t>& idx);
    bool typedValid() const { return typed.version == version; }

    // Filter and sort as the definition holds them.
    int applyFilter();
    int applySort();
    struct SortKey {
        int column = -1;                   // a column, or
        std::unique_ptr<Expression> expr;  // an expression over the row
        bool desc = false;
    };
    bool parseSortKeys(const std::string& text, std::vector<SortKey>& keys) const;

    // --- crosstab ---
    // A crosstab grid retrieves its source rows with the definition as
    // written, then shows one row per row key with the value columns of
    // every column key. The definition as written is kept for the next
    // retrieve.
    std::shared_ptr<GridDef> crosstabSource;
    std::vector<std::vector<int>> crosstabValueColumns;  // value n -> result columns
    std::vector<std::string> crosstabKeys;               // column keys, in order

    Value crosstabSum(int n, long row, const Rows& rows);

    bool buildCrosstab(std::string& error);
    void layoutCrosstab(GridDef& result, const std::vector<int>& rowCols,
                        const std::vector<std::vector<std::string>>& keyParts, const std::vector<int>& keyOrder,
                        const std::vector<std::string>& valueNames);

    static int copyRows(Impl& src, long start, long end, Buffer from, Impl& dst, long before, Buffer to, bool move);
};

}  // namespace host
