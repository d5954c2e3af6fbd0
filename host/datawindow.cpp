// The grid engine: buffers and statuses, retrieve and update, the edit
// cycle, find/filter/sort, Modify/Describe, drop-down children, export and
// the render model.
#include "host/datawindow.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <unordered_map>

#include "host/controls.h"
#include "host/expr.h"
#include "host/format.h"
#include "host/message.h"
#include "host/functions.h"
#include "host/object.h"
#include "host/ui.h"
#include "host/value_text.h"

namespace host {

GridMessageFn gridMessageHook = nullptr;

std::string standardItemErrorText(const std::string& editText) {
    return "项目“" + editText + "”未通过有效性检验。";
}

const char* itemStatusName(ItemStatus s) {
    switch (s) {
        case ItemStatus::NotModified: return "NotModified!";
        case ItemStatus::DataModified: return "DataModified!";
        case ItemStatus::New: return "New!";
        case ItemStatus::NewModified: return "NewModified!";
    }
    return "?";
}

namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Every row gets a serial number of its own when it is made, so that an
// edit can find its row again after a handler has inserted or deleted
// other rows.
std::uint64_t nextRowSerial() {
    static std::uint64_t n = 0;
    return ++n;
}

struct GridRow {
    std::uint64_t serial = nextRowSerial();
    std::vector<Value> v;
    std::vector<Value> orig;     // values as retrieved / last updated; empty until a change
    std::vector<uint8_t> mod;    // column DataModified flags; empty when none
    ItemStatus status = ItemStatus::NotModified;
    bool selected = false;

    const Value& original(int c) const { return orig.empty() ? v[c] : orig[c]; }
    bool modified(int c) const { return !mod.empty() && mod[c]; }
    void clearFlags() {
        orig.clear();
        mod.clear();
    }
};

using Rows = std::vector<GridRow>;

// Answers of the acceptance of a pending edit.
enum class Accept { Accepted, RejectedKeep, RejectedMove };

}  // namespace

// --- the engine's private state -------------------------------------------------------

struct DataWindow::Impl {
    DataWindow& dw;
    bool display = true;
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
    unsigned long groupVersion = 0;
    std::vector<std::vector<std::pair<long, long>>> groupRanges;

    unsigned long structure = 0;          // bumped by retrieve/reset/insert/delete/definition
    bool inAccept = false;
    bool quietErrors = false;  // database errors without a message (lists filling themselves)
    mutable int evalDepth = 0;

    explicit Impl(DataWindow& d) : dw(d) {}

    GridDef& def() { return *dw.def_; }
    const GridDef& def() const { return *dw.def_; }
    int ncols() const { return dw.def_ ? static_cast<int>(dw.def_->columns.size()) : 0; }

    Rows& buffer(Buffer b) { return b == Buffer::Primary ? primary : b == Buffer::Filter ? filtered : deleted; }
    const Rows& buffer(Buffer b) const {
        return b == Buffer::Primary ? primary : b == Buffer::Filter ? filtered : deleted;
    }

    void touch() {
        ++version;
    }

    // --- listeners ---
    template <class F>
    void notify(F&& f) {
        if (!dw.redraw_) return;
        auto copy = listeners;
        for (auto* l : copy) f(*l);
    }

    // --- events ---
    long fire(const char* ev, const Values& args = {}) {
        if (!dw.hasScript(ev)) return defaultResult();
        Value r = dw.TriggerEvent(ev, args);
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
    void resetCompiled() {
        computes.clear();
        computeObj.clear();
        if (dw.def_) {
            computeObj = def().computeObjects();
            computes.resize(computeObj.size());
            validations.clear();
            validations.resize(def().columns.size());
        } else {
            validations.clear();
        }
        propExprs.clear();
        groupKeys.clear();
        findCache.clear();
        aggCache.clear();
        groupRanges.clear();
        groupVersion = 0;
        touch();
    }

    void definitionChanged() {
        primary.clear();
        filtered.clear();
        deleted.clear();
        children.clear();
        childFetched.clear();
        crosstabSource.reset();
        crosstabValueColumns.clear();
        dw.curRow_ = 0;
        dw.curCol_ = -1;
        dw.editPending_ = false;
        dw.editText_.clear();
        ++structure;
        resetCompiled();
        if (dw.def_) dw.curCol_ = firstTabColumn();
        notify([&](GridListener& l) { l.definitionChanged(dw); });
    }

    int firstTabColumn() const {
        int best = -1;
        for (int i = 0; i < ncols(); ++i) {
            const auto& c = def().columns[i];
            if (c.tabOrder > 0 && c.onLayout && (best < 0 || c.tabOrder < def().columns[best].tabOrder)) best = i;
        }
        return best;
    }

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

    std::unique_ptr<Expression> compile(const std::string& text, std::string& error) const {
        Resolver r(*this);
        return Expression::compile(text, r, error);
    }

    Expression* compiled(Compiled& c, const std::string& text) {
        if (!c.tried) {
            c.tried = true;
            c.expr = compile(text, c.error);
        }
        return c.expr.get();
    }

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
        Value computedValue(int index, long row) const override {
            return const_cast<Impl&>(im).computeValue(index, row, *this);
        }
        long rowCount() const override { return static_cast<long>(rows.size()); }
        long currentRow() const override { return im.dw.curRow_; }
        Value editText() const override { return text ? Value(*text) : Value(im.dw.GetText()); }
        std::pair<long, long> aggregateRange(AggScope scope, int level, long row) const override {
            if (scope == AggScope::Group && &rows == &im.primary)
                return const_cast<Impl&>(im).groupRange(level, row);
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

    Value computeValue(int index, long row, const Ctx& ctx) {
        if (index < 0 || index >= static_cast<int>(computes.size())) return Value();
        if (evalDepth > 40) return Value();
        const ObjectDef& o = def().objects[computeObj[index]];
        auto it = o.props.find("expression");
        if (it == o.props.end()) return Value();
        Expression* e = compiled(computes[index], it->second);
        if (!e) return Value();
        bool cache = e->hasAggregate() && &ctx.rows == &primary && !ctx.text;
        long long key = (static_cast<long long>(index) << 40) | (row & 0xffffffffffLL);
        if (cache) {
            if (aggVersion != version) {
                aggCache.clear();
                aggVersion = version;
            }
            auto f = aggCache.find(key);
            if (f != aggCache.end()) return f->second;
        }
        ++evalDepth;
        Value v = e->evaluate(ctx, row);
        --evalDepth;
        if (cache) aggCache[key] = v;
        return v;
    }

    // --- groups ---
    void buildGroups() {
        if (groupVersion == version && groupRanges.size() == def().groups.size()) return;
        groupVersion = version;
        groupRanges.assign(def().groups.size(), {});
        if (groupKeys.size() != def().groups.size()) {
            groupKeys.clear();
            groupKeys.resize(def().groups.size());
            for (size_t g = 0; g < def().groups.size(); ++g) groupKeys[g].resize(def().groups[g].by.size());
        }
        Ctx ctx(*this, primary);
        long n = static_cast<long>(primary.size());
        std::vector<std::vector<Value>> prevKeys(def().groups.size());
        for (size_t g = 0; g < def().groups.size(); ++g) {
            long start = 1;
            std::vector<Value> prev;
            for (long r = 1; r <= n; ++r) {
                std::vector<Value> keys;
                // A group also breaks where an outer group breaks.
                for (size_t k = 0; k < def().groups[g].by.size(); ++k) {
                    Expression* e = compiled(groupKeys[g][k], def().groups[g].by[k]);
                    keys.push_back(e ? e->evaluate(ctx, r) : Value());
                }
                bool outerBreak = false;
                for (size_t og = 0; og < g; ++og)
                    for (auto& rg : groupRanges[og])
                        if (rg.first == r && r > 1) outerBreak = true;
                bool same = r > 1 && !outerBreak && keys.size() == prev.size();
                if (same)
                    for (size_t k = 0; k < keys.size(); ++k) {
                        bool eq = (keys[k].isNull() && prev[k].isNull()) ||
                                  (!keys[k].isNull() && !prev[k].isNull() && keys[k] == prev[k]);
                        if (!eq) same = false;
                    }
                if (r > 1 && !same) {
                    groupRanges[g].push_back({start, r - 1});
                    start = r;
                }
                prev = std::move(keys);
            }
            if (n > 0) groupRanges[g].push_back({start, n});
        }
    }

    std::pair<long, long> groupRange(int level, long row) {
        if (level < 1 || level > static_cast<int>(def().groups.size())) return {1, static_cast<long>(primary.size())};
        buildGroups();
        for (auto& rg : groupRanges[level - 1])
            if (row >= rg.first && row <= rg.second) return rg;
        return {1, static_cast<long>(primary.size())};
    }

    // --- values ---
    // Converts a script value for a column; false when the kinds do not fit.
    bool convertForColumn(const ColumnDef& c, const Value& v, Value& out) const {
        if (v.isNull()) {
            out = Value::null(c.type);
            return true;
        }
        if (v.type() == c.type) {
            out = v;
            return true;
        }
        switch (c.type) {
            case VType::String:
                if (!v.isText()) return false;
                out = v;
                return true;
            case VType::Integer:
            case VType::Long:
            case VType::LongLong:
            case VType::Decimal:
            case VType::Double:
                if (!v.isNumeric() && v.type() != VType::Boolean) return false;
                out = v.as(c.type);
                return true;
            case VType::Date:
                if (v.type() != VType::DateTime) return false;
                out = Value(v.date());
                return true;
            case VType::DateTime:
                if (v.type() != VType::Date) return false;
                out = Value(v.datetime());
                return true;
            case VType::Time:
                if (v.type() != VType::DateTime) return false;
                out = Value(v.time());
                return true;
            case VType::Boolean:
                if (!v.isNumeric()) return false;
                out = Value(v.lng() != 0);
                return true;
            default:
                out = v;
                return true;
        }
    }

    // Converts the operator's edit text for a column.
    bool convertText(const ColumnDef& c, const std::string& text, Value& out) const {
        std::string t = trim(text);
        if (c.edit.style == "editmask" && !c.edit.mask.empty() && !MaskAccepts(c.edit.mask, text)) return false;
        switch (c.type) {
            case VType::String:
                if (text.empty() && !c.edit.nullIfEmpty) {
                    out = Value(std::string());
                    return true;
                }
                if (text.empty()) {
                    out = Value::null(VType::String);
                    return true;
                }
                out = Value(text);
                return true;
            case VType::Integer:
            case VType::Long:
            case VType::LongLong:
            case VType::Decimal:
            case VType::Double: {
                if (t.empty()) {
                    out = Value::null(c.type);
                    return true;
                }
                auto d = Decimal::parse(t);
                if (!d) return false;
                out = Value(*d).as(c.type);
                return true;
            }
            case VType::Date: {
                if (t.empty()) { out = Value::null(c.type); return true; }
                auto d = detail::parseDate(t);
                if (!d || !d->valid()) return false;
                out = Value(*d);
                return true;
            }
            case VType::DateTime: {
                if (t.empty()) { out = Value::null(c.type); return true; }
                auto d = detail::parseDateTime(t);
                if (!d || !d->date.valid()) return false;
                out = Value(*d);
                return true;
            }
            case VType::Time: {
                if (t.empty()) { out = Value::null(c.type); return true; }
                auto d = detail::parseTime(t);
                if (!d) return false;
                out = Value(*d);
                return true;
            }
            case VType::Boolean:
                out = Value(t == "1" || lower(t) == "true" || lower(t) == "yes");
                return true;
            default:
                out = Value(text);
                return true;
        }
    }

    Value initialValue(const ColumnDef& c) const {
        if (!c.hasInitial) return Value::null(c.type);
        std::string t = c.initial;
        std::string l = lower(trim(t));
        if (l == "null") return Value::null(c.type);
        DateTime now = clockNowSafe();
        switch (c.type) {
            case VType::String: return Value(t);
            case VType::Date:
                if (l == "today" || l == "now") return Value(now.date);
                break;
            case VType::DateTime:
                if (l == "today") return Value(DateTime{now.date, Time{}});
                if (l == "now") return Value(now);
                break;
            case VType::Time:
                if (l == "now") return Value(now.time);
                break;
            default: break;
        }
        Value out;
        if (convertText(c, t, out)) return out;
        return Value::null(c.type);
    }

    static DateTime clockNowSafe();

    std::string editTextOf(long row, int col) const {
        if (row < 1 || row > static_cast<long>(primary.size()) || col < 0 || col >= ncols()) return {};
        const Value& v = primary[row - 1].v[col];
        if (v.isNull()) return {};
        if (v.type() == VType::DateTime) {
            DateTime dt = v.datetime();
            if (dt.time == Time{}) return detail::dateText(dt.date);
        }
        return v.str();
    }

    // Stores a value into a primary/filter/delete row with the status rules.
    void store(GridRow& r, int col, Value v) {
        if (r.status == ItemStatus::NotModified || r.status == ItemStatus::DataModified) {
            if (r.orig.empty()) r.orig = r.v;
        }
        if (r.mod.empty()) r.mod.assign(r.v.size(), 0);
        r.mod[col] = 1;
        if (r.status == ItemStatus::NotModified) r.status = ItemStatus::DataModified;
        else if (r.status == ItemStatus::New) r.status = ItemStatus::NewModified;
        r.v[col] = std::move(v);
        touch();
    }

    // --- code tables and children ---
    DataStore* child(int col) {
        auto it = children.find(col);
        if (it != children.end()) return it->second.get();
        const ColumnDef& c = def().columns[col];
        if (c.edit.style != "dddw" || c.edit.dddwName.empty()) return nullptr;
        auto ds = std::make_unique<DataStore>(c.name + "_child");
        if (ds->SetDataObject(c.edit.dddwName) != 1) return nullptr;
        DataStore* p = ds.get();
        children[col] = std::move(ds);
        fetchChild(col, p);
        return p;
    }

    // A drop-down list fills itself from the parent's transaction the first
    // time it is needed after the parent has one, unless a script filled it.
    void fetchChild(int col, DataStore* ch) {
        if (!dw.trans_ || !ch || childFetched.count(col)) return;
        childFetched.insert(col);
        if (ch->RowCount() > 0) return;
        if (!ch->transObject()) ch->SetTransObject(*dw.trans_);
        // A list that cannot fill itself stays empty without a message: the
        // code is then shown as it is.
        ch->impl_->quietErrors = true;
        if (ch->definition() && ch->definition()->arguments.empty()) ch->Retrieve();
        ch->impl_->quietErrors = false;
    }

    void fetchChildren() {
        if (!dw.trans_) return;
        for (int c = 0; c < ncols(); ++c)
            if (def().columns[c].edit.style == "dddw") fetchChild(c, child(c));
    }

    std::string displayOf(int col, const Value& v) {
        const ColumnDef& c = def().columns[col];
        std::string s = v.str();
        if (!c.edit.codes.empty()) {
            for (auto& ci : c.edit.codes)
                if (ci.data == s) return ci.display;
            return s;
        }
        if (c.edit.style == "dddw") {
            DataStore* ch = child(col);
            if (!ch || !ch->definition()) return s;
            int dc = ch->definition()->columnIndex(c.edit.dddwData);
            int sc = ch->definition()->columnIndex(c.edit.dddwDisplay);
            if (dc < 0) return s;
            long n = ch->RowCount();
            for (long r = 1; r <= n; ++r) {
                Value d = ch->GetItem(r, dc + 1);
                if (!d.isNull() && trim(d.str()) == trim(s)) {
                    if (sc >= 0) return ch->GetItem(r, sc + 1).str();
                    Value cv = ch->GetItem(r, c.edit.dddwDisplay);
                    return cv.str();
                }
            }
            return s;
        }
        return s;
    }

    // --- property expressions ---
    std::string rawProperty(const std::string& obj, const std::string& prop) const {
        std::string v;
        if (!dw.def_) return "";
        int c = def().columnIndex(obj);
        if (c >= 0) {
            if (getColumnProperty(def().columns[c], prop, v)) return v;
            return "";
        }
        int o = def().objectIndex(obj);
        if (o >= 0 && getObjectProperty(def().objects[o], prop, v)) return v;
        if (lower(obj) == "datawindow" && getGridProperty(def(), prop, v)) return v;
        return "";
    }

    std::string evalProperty(const std::string& obj, const std::string& prop, long row) {
        std::string raw = rawProperty(obj, prop);
        auto tab = raw.find('\t');
        if (tab == std::string::npos) return raw;
        std::string dflt = raw.substr(0, tab);
        if (row < 1 || row > static_cast<long>(primary.size())) return dflt;
        Compiled& c = propExprs[lower(obj) + "." + lower(prop) + "\x01" + raw];
        Expression* e = compiled(c, raw.substr(tab + 1));
        if (!e) return dflt;
        Ctx ctx(*this, primary);
        Value v = e->evaluate(ctx, row);
        if (v.isNull()) return dflt;
        if (v.type() == VType::Boolean) return v.boolean() ? "1" : "0";
        return v.str();
    }

    bool cellFocusable(long row, int col) {
        if (col < 0 || col >= ncols()) return false;
        const ColumnDef& c = def().columns[col];
        if (c.tabOrder <= 0 || !c.onLayout) return false;
        if (evalProperty(c.name, "visible", row) == "0") return false;
        return true;
    }

    bool cellEditable(long row, int col) {
        if (!cellFocusable(row, col)) return false;
        if (def().readOnly) return false;
        const ColumnDef& c = def().columns[col];
        std::string p = evalProperty(c.name, "protect", row);
        if (!p.empty() && p != "0") return false;
        auto it = c.props.find("edit.displayonly");
        if (it != c.props.end() && lower(it->second) == "yes") return false;
        return true;
    }

    // --- the edit cycle ---
    Accept itemError(long row, int col, const std::string& text, bool fromChanged, bool converted,
                     const Value& newValue) {
        const ColumnDef& c = def().columns[col];
        long ans = fire("itemerror", {Value(row), Value(c.name), Value(text)});
        switch (ans) {
            case 1: return Accept::RejectedKeep;
            case 2:
                if (converted && row <= static_cast<long>(primary.size())) {
                    store(primary[row - 1], col, newValue);
                    dw.editPending_ = false;
                    notify([&](GridListener& l) { l.itemChanged(dw, row, col + 1); });
                    return Accept::Accepted;
                }
                return Accept::RejectedKeep;
            case 3:
                dw.editPending_ = false;
                dw.editText_ = editTextOf(row, col);
                notify([&](GridListener& l) { l.editTextChanged(dw, dw.editText_); });
                return Accept::RejectedMove;
            default: {
                std::string msg;
                if (!fromChanged && converted && !c.validationMsg.empty()) msg = validationMessage(row, col, text);
                if (msg.empty()) msg = standardItemErrorText(text);
                showMessage("数据窗口错误", msg, Icon::Exclamation);
                return Accept::RejectedKeep;
            }
        }
    }

    // The rule's message: a plain text, or an expression in quotes or with
    // operators ("'金额不能为负' + gettext()").
    std::string validationMessage(long row, int col, const std::string& text) {
        const std::string& m = def().columns[col].validationMsg;
        std::string t = trim(m);
        if (!t.empty() && (t[0] == '\'' || t[0] == '"')) {
            std::string err;
            auto e = compile(t, err);
            if (e) {
                Ctx ctx(*this, primary);
                ctx.text = &text;
                Value v = e->evaluate(ctx, row);
                if (!v.isNull()) return v.str();
            }
            if (t.size() >= 2 && t.back() == t[0]) return t.substr(1, t.size() - 2);
        }
        return m;
    }

    Accept acceptPending() {
        if (!dw.editPending_) return Accept::Accepted;
        long row = dw.curRow_;
        int col = dw.curCol_;
        if (!dw.def_ || row < 1 || row > static_cast<long>(primary.size()) || col < 0 || col >= ncols()) {
            dw.editPending_ = false;
            return Accept::Accepted;
        }
        // A handler of this grid that asks it to accept again: the pending
        // handler is not run a second time.
        if (inAccept) return Accept::Accepted;
        inAccept = true;
        struct Guard {
            bool& b;
            ~Guard() { b = false; }
        } guard{inAccept};
        unsigned long shape = structure;
        const std::string text = dw.editText_;
        const ColumnDef& c = def().columns[col];
        Value newValue;
        bool converted = convertText(c, text, newValue);
        bool ok = converted;
        if (ok && !c.validation.empty()) {
            Expression* e = compiled(validations[col], c.validation);
            if (!e || e->hasAggregate()) {  // aggregates have no place in a rule
                ok = false;
            } else {
                Ctx ctx(*this, primary);
                ctx.text = &text;
                ok = e->test(ctx, row);
            }
        }
        if (!ok) return itemError(row, col, text, false, converted, newValue);
        const std::uint64_t serial = primary[row - 1].serial;
        long ans = fire("itemchanged", {Value(row), Value(c.name), Value(text)});
        if (shape != structure && dw.def_) {
            // The handler inserted or deleted rows (an empty line appended
            // at the end, say): the edit belongs to its row wherever that
            // row is now.
            long at = 0;
            if (row <= static_cast<long>(primary.size()) && primary[row - 1].serial == serial) at = row;
            for (long i = 1; at == 0 && i <= static_cast<long>(primary.size()); ++i)
                if (primary[i - 1].serial == serial) at = i;
            if (at > 0 && col < ncols()) {
                row = at;
                shape = structure;
            }
        }
        if (shape != structure || row > static_cast<long>(primary.size()) || !dw.def_) {
            // The handler rebuilt the grid; nothing is left to store into.
            dw.editPending_ = false;
            return Accept::Accepted;
        }
        if (ans == 0) {
            // The handler may have moved the focus or replaced the text; the
            // accepted value goes where the edit was made.
            store(primary[row - 1], col, newValue);
            dw.editPending_ = false;
            dw.editText_ = editTextOf(dw.curRow_, dw.curCol_);
            notify([&](GridListener& l) { l.itemChanged(dw, row, col + 1); });
            return Accept::Accepted;
        }
        if (ans == 2) {
            dw.editPending_ = false;
            dw.editText_ = editTextOf(row, col);
            notify([&](GridListener& l) { l.editTextChanged(dw, dw.editText_); });
            return Accept::RejectedMove;
        }
        return itemError(row, col, text, true, converted, newValue);
    }

    // Moves the current row, raising the focus events. false when refused.
    bool moveRow(long row) {
        if (row == dw.curRow_) return true;
        if (fire("rowfocuschanging", {Value(dw.curRow_), Value(row)}) == 1) return false;
        dw.curRow_ = row;
        dw.editPending_ = false;
        dw.editText_ = editTextOf(row, dw.curCol_);
        fire("rowfocuschanged", {Value(row)});
        notify([&](GridListener& l) { l.currentChanged(dw, dw.curRow_, dw.curCol_ + 1); });
        return true;
    }

    void moveColumn(int col) {
        if (col == dw.curCol_) return;
        dw.curCol_ = col;
        dw.editPending_ = false;
        dw.editText_ = editTextOf(dw.curRow_, col);
        fire("itemfocuschanged", {Value(dw.curRow_), Value(col >= 0 ? def().columns[col].name : std::string())});
        notify([&](GridListener& l) { l.currentChanged(dw, dw.curRow_, dw.curCol_ + 1); });
    }

    void fixCurrentRow() {
        long n = static_cast<long>(primary.size());
        long old = dw.curRow_;
        if (n == 0) dw.curRow_ = 0;
        else if (dw.curRow_ < 1) dw.curRow_ = 1;
        else if (dw.curRow_ > n) dw.curRow_ = n;
        if (old != dw.curRow_) {
            dw.editPending_ = false;
            dw.editText_ = editTextOf(dw.curRow_, dw.curCol_);
            if (dw.curRow_ > 0) fire("rowfocuschanged", {Value(dw.curRow_)});
            notify([&](GridListener& l) { l.currentChanged(dw, dw.curRow_, dw.curCol_ + 1); });
        }
    }

    // --- column helpers ---
    int colIndex(const std::string& name) const { return dw.def_ ? def().columnIndex(name) : -1; }

    // --- SQL ---
    void bindSelect() {
        if (boundSelectFor == def().select && !boundSelect.empty()) return;
        boundSelectFor = def().select;
        boundSelect = bindNamedArguments(def().select, boundNames);
    }

    bool dbError(const std::string& sql, Buffer b, long row) {
        Transaction& t = *dw.trans_;
        long bufNo = b == Buffer::Primary ? 1 : b == Buffer::Delete ? 2 : 3;
        long ans = fire("dberror", {Value(static_cast<long>(t.SQLDBCode)), Value(t.SQLErrText), Value(sql),
                                    Value(bufNo), Value(row)});
        std::string text = t.SQLErrText.empty() ? "数据库操作失败" : t.SQLErrText;
        if (ans != 1 && !quietErrors) showMessage("数据库错误", text, Icon::StopSign);
        else dw.lastMessage_ = text;
        return false;
    }

    // Filter and sort as the definition holds them.
    int applyFilter();
    int applySort();

    // --- crosstab ---
    // A crosstab grid retrieves its source rows with the definition as
    // written, then shows one row per row key with the value columns of
    // every column key. The definition as written is kept for the next
    // retrieve.
    std::shared_ptr<GridDef> crosstabSource;
    std::vector<std::vector<int>> crosstabValueColumns;  // value n -> result columns
    std::vector<std::string> crosstabKeys;               // column keys, in order

    Value crosstabSum(int n, long row, const Rows& rows) {
        if (n < 1 || n > static_cast<int>(crosstabValueColumns.size())) return Value();
        if (row < 1 || row > static_cast<long>(rows.size())) return Value();
        Value total;
        for (int c : crosstabValueColumns[n - 1]) {
            const Value& v = rows[row - 1].v[c];
            if (v.isNull()) continue;
            total = total.isNull() ? v : total + v;
        }
        return total;
    }

    bool buildCrosstab(std::string& error);

    static int copyRows(Impl& src, long start, long end, Buffer from, Impl& dst, long before, Buffer to, bool move);
};

DateTime DataWindow::Impl::clockNowSafe() { return clockNow(); }

// --- construction ---------------------------------------------------------------------

DataWindow::DataWindow(std::string name) : DataWindow(std::move(name), true) {}

DataWindow::DataWindow(std::string name, bool display) : Control(std::move(name)) {
    impl_ = std::make_unique<Impl>(*this);
    impl_->display = display;
}

DataWindow::~DataWindow() = default;

DataStore::DataStore(std::string name) : DataWindow(std::move(name), false) {}

// --- definition -----------------------------------------------------------------------

int DataWindow::SetDataObject(const std::string& name) {
    dataObject_ = name;
    if (trim(name).empty()) {
        def_.reset();
        impl_->definitionChanged();
        return 1;
    }
    auto found = GridLibrary::instance().find(name);
    if (!found) {
        def_.reset();
        impl_->definitionChanged();
        return -1;
    }
    def_ = std::make_shared<GridDef>(*found);
    impl_->definitionChanged();
    return 1;
}

int DataWindow::Create(const std::string& syntax, std::string& error) {
    auto d = parseGridDef(syntax, error);
    if (!d) return -1;
    def_ = std::shared_ptr<GridDef>(std::move(d));
    dataObject_ = def_->name;
    impl_->definitionChanged();
    return 1;
}

// --- transaction and retrieve -------------------------------------------------------------

int DataWindow::SetTransObject(Transaction& trans) { return SetTransObject(&trans); }

int DataWindow::SetTransObject(Transaction* trans) {
    if (!def_ || !trans) return -1;
    trans_ = trans;
    for (auto& [c, ch] : impl_->children)
        if (!ch->transObject()) ch->SetTransObject(trans);
    return 1;
}

long DataWindow::Retrieve(const Values& args) {
    if (!def_ || !trans_) return -1;
    Impl& im = *impl_;
    if (im.crosstabSource) {
        // a crosstab retrieves its source rows with the definition as written
        def_ = im.crosstabSource;
        im.crosstabSource.reset();
        im.children.clear();
        im.childFetched.clear();
        im.resetCompiled();
    }
    editPending_ = false;
    long start = im.fire("retrievestart");
    if (start == 1) return -1;
    bool append = start == 2 || def_->retrieveAppend;
    if (!append) {
        im.primary.clear();
        im.filtered.clear();
        im.deleted.clear();
        im.touch();
    }
    ++im.structure;
    if (trim(def_->select).empty()) {
        trans_->SQLCode = -1;
        trans_->SQLErrText = "the grid has no retrieve statement";
        im.dbError(def_->select, Buffer::Primary, 0);
        return -1;
    }
    im.bindSelect();
    Values params;
    params.reserve(im.boundNames.size());
    for (auto& n : im.boundNames) {
        int ai = -1;
        for (size_t i = 0; i < def_->arguments.size(); ++i)
            if (def_->arguments[i].name == n) ai = static_cast<int>(i);
        if (ai < 0) {
            trans_->SQLCode = -1;
            trans_->SQLErrText = "unknown retrieve argument :" + n;
            im.dbError(def_->select, Buffer::Primary, 0);
            return -1;
        }
        Value v = ai < static_cast<int>(args.size()) ? args[ai] : Value::null(def_->arguments[ai].type);
        if (!v.isNull() && v.type() != def_->arguments[ai].type) v = v.as(def_->arguments[ai].type);
        params.push_back(std::move(v));
    }
    auto rs = trans_->query(im.boundSelect, params);
    if (!rs) {
        im.dbError(im.boundSelect, Buffer::Primary, 0);
        return -1;
    }
    const int n = im.ncols();
    const int rn = static_cast<int>(rs->columns().size());
    const int m = std::min(n, rn);
    // How each column's values are brought to the column's type, decided once.
    std::vector<VType> types(n);
    std::vector<int> scales(n, -1);
    for (int i = 0; i < n; ++i) {
        types[i] = def_->columns[i].type;
        if (types[i] == VType::Decimal) scales[i] = def_->columns[i].scale;
    }
    const bool perRow = hasScript("retrieverow");
    int r;
    while ((r = rs->next()) == 1) {
        GridRow row;
        row.v.resize(n);
        for (int i = 0; i < m; ++i) {
            Value v = rs->take(i);
            if (v.type() != types[i]) {
                if (v.isNull()) v = Value::null(types[i]);
                else v = v.as(types[i]);
            }
            if (scales[i] >= 0 && !v.isNull() && v.dec().scale() > scales[i]) v = Value(v.dec().round(scales[i]));
            row.v[i] = std::move(v);
        }
        for (int i = m; i < n; ++i) row.v[i] = Value::null(types[i]);
        im.primary.push_back(std::move(row));
        if (perRow && im.fire("retrieverow", {Value(static_cast<long>(im.primary.size()))}) == 1) break;
    }
    im.touch();
    if (r == -1) {
        im.dbError(im.boundSelect, Buffer::Primary, 0);
        im.fixCurrentRow();
        return -1;
    }
    if (def_->style == "crosstab" && !def_->crosstab.values.empty()) {
        std::string err;
        if (!im.buildCrosstab(err)) {
            trans_->SQLCode = -1;
            trans_->SQLErrText = err;
            im.dbError(def_->select, Buffer::Primary, 0);
            return -1;
        }
    }
    if (!trim(def_->filter).empty()) im.applyFilter();
    if (!trim(def_->sort).empty()) im.applySort();
    // A retrieve makes the first row current.
    long old = curRow_;
    curRow_ = im.primary.empty() ? 0 : 1;
    editText_ = im.editTextOf(curRow_, curCol_);
    if (curRow_ != old && curRow_ > 0) im.fire("rowfocuschanged", {Value(curRow_)});
    long count = RowCount();
    im.fire("retrieveend", {Value(count)});
    im.fetchChildren();
    im.notify([&](GridListener& l) { l.rowsRetrieved(*this, count); });
    return count;
}

int DataWindow::Reset() {
    Impl& im = *impl_;
    im.primary.clear();
    im.filtered.clear();
    im.deleted.clear();
    ++im.structure;
    im.touch();
    curRow_ = 0;
    editPending_ = false;
    editText_.clear();
    im.notify([&](GridListener& l) { l.gridReset(*this); });
    return 1;
}

std::string DataWindow::GetSQLSelect() const { return def_ ? def_->select : std::string(); }

namespace {
bool looksLikeSelect(const std::string& sql) {
    std::string t = trim(sql);
    while (!t.empty() && t[0] == '(') t = trim(t.substr(1));
    std::string w;
    for (char c : t) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return w == "select" || w == "with";
}
}  // namespace

int DataWindow::SetSQLSelect(const std::string& sql) {
    if (!def_ || !looksLikeSelect(sql)) return -1;
    def_->select = sql;
    return 1;
}

// --- rows -------------------------------------------------------------------------------

long DataWindow::InsertRow(long row) {
    if (!def_) return -1;
    Impl& im = *impl_;
    long n = RowCount();
    if (row < 0 || row > n) return -1;
    GridRow r;
    r.v.reserve(def_->columns.size());
    for (auto& c : def_->columns) r.v.push_back(im.initialValue(c));
    r.status = ItemStatus::New;
    long at = row == 0 ? n + 1 : row;
    im.primary.insert(im.primary.begin() + (at - 1), std::move(r));
    ++im.structure;
    im.touch();
    if (curRow_ >= at && curRow_ > 0) ++curRow_;
    im.notify([&](GridListener& l) { l.rowsInserted(*this, at, 1); });
    if (curRow_ == 0) im.fixCurrentRow();
    im.fetchChildren();
    return at;
}

int DataWindow::DeleteRow(long row) {
    if (!def_) return -1;
    Impl& im = *impl_;
    if (row == 0) row = curRow_;
    long n = RowCount();
    if (row < 1 || row > n) return -1;
    GridRow r = std::move(im.primary[row - 1]);
    im.primary.erase(im.primary.begin() + (row - 1));
    r.selected = false;
    if (!def_->updateTable.empty()) im.deleted.push_back(std::move(r));
    ++im.structure;
    im.touch();
    if (row == curRow_) {
        editPending_ = false;
    }
    if (row < curRow_) --curRow_;
    im.notify([&](GridListener& l) { l.rowsDeleted(*this, row, 1); });
    long before = curRow_;
    im.fixCurrentRow();
    if (before == curRow_ && row == curRow_) editText_ = im.editTextOf(curRow_, curCol_);
    return 1;
}


int DataWindow::RowsCopy(long startRow, long endRow, Buffer from, DataWindow& target, long beforeRow, Buffer to) {
    if (!def_ || !target.def_) return -1;
    return Impl::copyRows(*impl_, startRow, endRow, from, *target.impl_, beforeRow, to, false);
}

int DataWindow::RowsMove(long startRow, long endRow, Buffer from, DataWindow& target, long beforeRow, Buffer to) {
    if (!def_ || !target.def_) return -1;
    return Impl::copyRows(*impl_, startRow, endRow, from, *target.impl_, beforeRow, to, true);
}

int DataWindow::Impl::copyRows(Impl& src, long start, long end, Buffer from, Impl& dst, long before, Buffer to,
                               bool move) {
    Rows& sb = src.buffer(from);
    long n = static_cast<long>(sb.size());
    if (start < 1 || end < start || start > n) return -1;
    end = std::min(end, n);
    bool same = &src == &dst;
    std::vector<GridRow> rows;
    int dn = dst.ncols();
    for (long r = start; r <= end; ++r) {
        GridRow g;
        const GridRow& s = sb[r - 1];
        if (same && move) {
            g = s;
        } else {
            g.v.resize(dn);
            for (int c = 0; c < dn; ++c) {
                if (c < static_cast<int>(s.v.size())) {
                    Value v;
                    if (!src.dw.definition() || !dst.convertForColumn(dst.def().columns[c], s.v[c], v)) {
                        if (s.v[c].isNull()) v = Value::null(dst.def().columns[c].type);
                        else v = s.v[c].as(dst.def().columns[c].type);
                    }
                    g.v[c] = std::move(v);
                } else {
                    g.v[c] = Value::null(dst.def().columns[c].type);
                }
            }
            g.status = ItemStatus::NewModified;
        }
        g.selected = false;
        rows.push_back(std::move(g));
    }
    if (move) {
        sb.erase(sb.begin() + (start - 1), sb.begin() + end);
        ++src.structure;
        src.touch();
        if (from == Buffer::Primary) {
            long gone = end - start + 1;
            if (src.dw.curRow_ > end) src.dw.curRow_ -= gone;
            else if (src.dw.curRow_ >= start) src.dw.editPending_ = false;
            src.notify([&](GridListener& l) { l.rowsDeleted(src.dw, start, end - start + 1); });
            src.fixCurrentRow();
        }
    }
    Rows& db = dst.buffer(to);
    long dcount = static_cast<long>(db.size());
    long at = (before < 1 || before > dcount) ? dcount + 1 : before;
    long count = static_cast<long>(rows.size());
    db.insert(db.begin() + (at - 1), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    ++dst.structure;
    dst.touch();
    if (to == Buffer::Primary) {
        if (dst.dw.curRow_ >= at) dst.dw.curRow_ += count;
        dst.notify([&](GridListener& l) { l.rowsInserted(dst.dw, at, count); });
        dst.fixCurrentRow();
    }
    return 1;
}

int DataWindow::RowsDiscard(long startRow, long endRow, Buffer b) {
    if (!def_) return -1;
    Rows& rows = impl_->buffer(b);
    long n = static_cast<long>(rows.size());
    if (startRow < 1 || endRow < startRow || startRow > n) return -1;
    endRow = std::min(endRow, n);
    rows.erase(rows.begin() + (startRow - 1), rows.begin() + endRow);
    ++impl_->structure;
    impl_->touch();
    if (b == Buffer::Primary) {
        if (curRow_ > endRow) curRow_ -= (endRow - startRow + 1);
        impl_->notify([&](GridListener& l) { l.rowsDeleted(*this, startRow, endRow - startRow + 1); });
        impl_->fixCurrentRow();
    }
    return 1;
}

long DataWindow::RowCount() const { return static_cast<long>(impl_->primary.size()); }
long DataWindow::FilteredCount() const { return static_cast<long>(impl_->filtered.size()); }
long DataWindow::DeletedCount() const { return static_cast<long>(impl_->deleted.size()); }

long DataWindow::ModifiedCount() const {
    long n = 0;
    for (const Rows* rs : {&impl_->primary, &impl_->filtered})
        for (auto& r : *rs)
            if (r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified) ++n;
    return n;
}

// --- items --------------------------------------------------------------------------------

int DataWindow::SetItem(long row, const std::string& column, const Value& v) {
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    return SetItem(row, c + 1, v);
}

int DataWindow::SetItem(long row, int column, const Value& v) {
    if (!def_) return -1;
    Impl& im = *impl_;
    if (row < 1 || row > RowCount() || column < 1 || column > im.ncols()) return -1;
    Value conv;
    if (!im.convertForColumn(def_->columns[column - 1], v, conv)) return -1;
    im.store(im.primary[row - 1], column - 1, std::move(conv));
    if (row == curRow_ && column - 1 == curCol_ && !editPending_) editText_ = im.editTextOf(row, column - 1);
    im.notify([&](GridListener& l) { l.itemChanged(*this, row, column); });
    return 1;
}

Value DataWindow::GetItem(long row, int column, Buffer b, bool original) const {
    if (!def_) return Value();
    const Rows& rows = impl_->buffer(b);
    if (row < 1 || row > static_cast<long>(rows.size()) || column < 1 || column > impl_->ncols())
        return Value();
    const GridRow& r = rows[row - 1];
    return original ? r.original(column - 1) : r.v[column - 1];
}

Value DataWindow::GetItem(long row, const std::string& column, Buffer b, bool original) const {
    if (!def_) return Value();
    int c = impl_->colIndex(column);
    if (c >= 0) return GetItem(row, c + 1, b, original);
    int k = def_->computeIndex(column);
    if (k < 0) return Value();
    const Rows& rows = impl_->buffer(b);
    if (row < 1 || row > static_cast<long>(rows.size())) return Value();
    Impl::Ctx ctx(*impl_, rows);
    return impl_->computeValue(k, row, ctx);
}

namespace {
Value asKind(const Value& v, VType t) {
    if (v.isNull()) return Value::null(t);
    if (v.type() == t) return v;
    if (t == VType::Double && v.isNumeric()) return v;  // numbers keep their exactness
    if (t == VType::Double && v.isText()) {
        auto d = Decimal::parse(trim(v.str()));
        return d ? Value(*d) : Value::null(VType::Double);
    }
    return v.as(t);
}
}  // namespace

Value DataWindow::GetItemString(long row, const std::string& c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::String); }
Value DataWindow::GetItemString(long row, int c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::String); }
Value DataWindow::GetItemNumber(long row, const std::string& c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Double); }
Value DataWindow::GetItemNumber(long row, int c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Double); }
Value DataWindow::GetItemDecimal(long row, const std::string& c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Decimal); }
Value DataWindow::GetItemDecimal(long row, int c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Decimal); }
Value DataWindow::GetItemDateTime(long row, const std::string& c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::DateTime); }
Value DataWindow::GetItemDateTime(long row, int c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::DateTime); }
Value DataWindow::GetItemDate(long row, const std::string& c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Date); }
Value DataWindow::GetItemDate(long row, int c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Date); }
Value DataWindow::GetItemTime(long row, const std::string& c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Time); }

std::string DataWindow::LookupDisplay(long row, const std::string& column) const {
    int c = impl_->colIndex(column);
    if (c < 0 || row < 1 || row > RowCount()) return "";
    return impl_->displayOf(c, impl_->primary[row - 1].v[c]);
}

ItemStatus DataWindow::GetItemStatus(long row, int column, Buffer b) const {
    if (!def_) return ItemStatus::NotModified;
    const Rows& rows = impl_->buffer(b);
    if (row < 1 || row > static_cast<long>(rows.size())) return ItemStatus::NotModified;
    const GridRow& r = rows[row - 1];
    if (column == 0) return r.status;
    if (column < 1 || column > impl_->ncols()) return ItemStatus::NotModified;
    return r.modified(column - 1) ? ItemStatus::DataModified : ItemStatus::NotModified;
}

ItemStatus DataWindow::GetItemStatus(long row, const std::string& column, Buffer b) const {
    if (trim(column).empty()) return GetItemStatus(row, 0, b);
    int c = impl_->colIndex(column);
    if (c < 0) return ItemStatus::NotModified;
    return GetItemStatus(row, c + 1, b);
}

int DataWindow::SetItemStatus(long row, const std::string& column, Buffer b, ItemStatus s) {
    if (trim(column).empty()) return SetItemStatus(row, 0, b, s);
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    return SetItemStatus(row, c + 1, b, s);
}

int DataWindow::SetItemStatus(long row, int column, Buffer b, ItemStatus s) {
    if (!def_) return -1;
    Impl& im = *impl_;
    Rows& rows = im.buffer(b);
    if (row < 1 || row > static_cast<long>(rows.size())) return -1;
    GridRow& r = rows[row - 1];
    const int n = im.ncols();
    im.touch();
    if (column == 0) {
        using S = ItemStatus;
        S from = r.status;
        if (from == s) return 1;
        S result = s;
        switch (from) {
            case S::New:
                if (s == S::NotModified) return -1;
                break;
            case S::NewModified:
                if (s == S::New) return -1;
                if (s == S::NotModified) result = S::New;
                break;
            case S::DataModified:
                if (s == S::New) result = S::NewModified;
                break;
            case S::NotModified: break;
        }
        r.status = result;
        if (result == S::New || result == S::NotModified) {
            r.clearFlags();
        } else if (result == S::DataModified) {
            // A row marked modified by a script writes all its updatable columns.
            if (r.orig.empty()) r.orig = r.v;
            bool any = false;
            for (int c = 0; c < n; ++c) any = any || r.modified(c);
            if (!any) {
                r.mod.assign(n, 0);
                for (int c = 0; c < n; ++c) r.mod[c] = def_->columns[c].updatable ? 1 : 0;
            }
        }
        return 1;
    }
    if (column < 1 || column > n) return -1;
    int c = column - 1;
    if (s == ItemStatus::DataModified) {
        if (r.orig.empty()) r.orig = r.v;
        if (r.mod.empty()) r.mod.assign(n, 0);
        r.mod[c] = 1;
        if (r.status == ItemStatus::NotModified) r.status = ItemStatus::DataModified;
        else if (r.status == ItemStatus::New) r.status = ItemStatus::NewModified;
        return 1;
    }
    if (s == ItemStatus::NotModified) {
        if (!r.mod.empty()) r.mod[c] = 0;
        if (!r.orig.empty()) r.orig[c] = r.v[c];
        bool any = false;
        for (int k = 0; k < n; ++k) any = any || r.modified(k);
        if (!any && r.status == ItemStatus::DataModified) {
            r.status = ItemStatus::NotModified;
            r.clearFlags();
        }
        return 1;
    }
    return -1;
}

// --- current cell and edit text ---------------------------------------------------------------

int DataWindow::SetRow(long row) {
    if (!def_ || row < 1 || row > RowCount()) return -1;
    if (row == curRow_) return 1;
    if (impl_->acceptPending() == Accept::RejectedKeep) return -1;
    return impl_->moveRow(row) ? 1 : -1;
}

int DataWindow::ScrollToRow(long row) {
    if (!def_) return -1;
    long n = RowCount();
    if (n == 0) return -1;
    if (row < 1) row = 1;
    if (row > n) row = n;
    return SetRow(row);
}

std::string DataWindow::GetColumnName() const {
    if (!def_ || curCol_ < 0 || curCol_ >= impl_->ncols()) return "";
    return def_->columns[curCol_].name;
}

int DataWindow::SetColumn(int column) {
    if (!def_ || column < 1 || column > impl_->ncols()) return -1;
    int c = column - 1;
    if (c == curCol_) return 1;
    const ColumnDef& cd = def_->columns[c];
    if (cd.tabOrder <= 0 || !cd.onLayout) return -1;
    if (impl_->acceptPending() == Accept::RejectedKeep) return -1;
    impl_->moveColumn(c);
    return 1;
}

int DataWindow::SetColumn(const std::string& column) {
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    return SetColumn(c + 1);
}

std::string DataWindow::GetText() const {
    if (editPending_) return editText_;
    return impl_->editTextOf(curRow_, curCol_);
}

void DataWindow::SetText(const std::string& text) {
    if (!def_ || curRow_ < 1 || curCol_ < 0) return;
    editText_ = text;
    editPending_ = true;
    impl_->notify([&](GridListener& l) { l.editTextChanged(*this, text); });
}

int DataWindow::AcceptText() {
    if (!def_) return -1;
    return impl_->acceptPending() == Accept::Accepted ? 1 : -1;
}

// --- selection --------------------------------------------------------------------------------

int DataWindow::SelectRow(long row, bool select) {
    if (!def_) return -1;
    if (row == 0) {
        for (auto& r : impl_->primary) r.selected = select;
    } else {
        if (row < 1 || row > RowCount()) return -1;
        impl_->primary[row - 1].selected = select;
    }
    impl_->notify([&](GridListener& l) { l.selectionChanged(*this, row); });
    return 1;
}

bool DataWindow::IsSelected(long row) const {
    if (row < 1 || row > RowCount()) return false;
    return impl_->primary[row - 1].selected;
}

long DataWindow::GetSelectedRow(long afterRow) const {
    long n = RowCount();
    for (long r = std::max(afterRow, 0L) + 1; r <= n; ++r)
        if (impl_->primary[r - 1].selected) return r;
    return 0;
}

// --- find, filter, sort -------------------------------------------------------------------------

long DataWindow::Find(const std::string& expr, long start, long end) {
    if (!def_) return -1;
    Impl& im = *impl_;
    // Searches repeat: their compiled expressions are kept, a few dozen.
    if (im.findCache.size() >= 64 && !im.findCache.count(expr)) im.findCache.clear();
    Expression* e = im.compiled(im.findCache[expr], expr);
    if (!e) return -1;
    if (e->hasAggregate()) return -1;
    long n = RowCount();
    if (n == 0) return 0;
    Impl::Ctx ctx(im, im.primary);
    if (start <= end) {
        long from = std::max(start, 1L), to = std::min(end, n);
        for (long r = from; r <= to; ++r)
            if (e->test(ctx, r)) return r;
    } else {
        long from = std::min(start, n), to = std::max(end, 1L);
        for (long r = from; r >= to; --r)
            if (e->test(ctx, r)) return r;
    }
    return 0;
}

int DataWindow::SetFilter(const std::string& expr) {
    if (!def_) return -1;
    if (!trim(expr).empty()) {
        std::string err;
        auto e = impl_->compile(expr, err);
        if (!e || e->hasAggregate()) return -1;
    }
    def_->filter = expr;
    return 1;
}

int DataWindow::Filter() {
    if (!def_) return -1;
    if (impl_->acceptPending() == Accept::RejectedKeep) return -1;
    return impl_->applyFilter();
}

int DataWindow::Impl::applyFilter() {
    std::string text = trim(def().filter);
    std::unique_ptr<Expression> e;
    if (!text.empty()) {
        std::string err;
        e = compile(text, err);
        if (!e || e->hasAggregate()) return -1;
    }
    std::vector<char> keepP(primary.size(), 1), backF(filtered.size(), 1);
    if (e) {
        Ctx cp(*this, primary);
        for (size_t i = 0; i < primary.size(); ++i) keepP[i] = e->test(cp, static_cast<long>(i + 1));
        Ctx cf(*this, filtered);
        for (size_t i = 0; i < filtered.size(); ++i) backF[i] = e->test(cf, static_cast<long>(i + 1));
    }
    Rows np, nf;
    np.reserve(primary.size() + filtered.size());
    for (size_t i = 0; i < primary.size(); ++i) (keepP[i] ? np : nf).push_back(std::move(primary[i]));
    for (size_t i = 0; i < filtered.size(); ++i) (backF[i] ? np : nf).push_back(std::move(filtered[i]));
    primary = std::move(np);
    filtered = std::move(nf);
    ++structure;
    touch();
    dw.editPending_ = false;
    notify([&](GridListener& l) { l.rowsChanged(dw, 0, 0); });
    fixCurrentRow();
    return 1;
}

int DataWindow::SetSort(const std::string& keys) {
    if (!def_) return -1;
    // Checked when Sort runs; an obviously broken text is refused here.
    std::string old = def_->sort;
    def_->sort = keys;
    if (!trim(keys).empty()) {
        // compile each key
        std::string s = keys;
        int depth = 0;
        std::string cur;
        std::vector<std::string> parts;
        char q = 0;
        for (char ch : s) {
            if (q) { cur += ch; if (ch == q) q = 0; continue; }
            if (ch == '\'' || ch == '"') q = ch;
            if (ch == '(') ++depth;
            if (ch == ')') --depth;
            if (ch == ',' && depth == 0) { parts.push_back(cur); cur.clear(); continue; }
            cur += ch;
        }
        parts.push_back(cur);
        for (auto& p : parts) {
            std::string t = trim(p);
            if (t.empty()) { def_->sort = old; return -1; }
            auto sp = t.find_last_of(" \t");
            if (sp != std::string::npos) {
                std::string dir = lower(trim(t.substr(sp + 1)));
                if (dir == "a" || dir == "d" || dir == "asc" || dir == "desc") t = trim(t.substr(0, sp));
            }
            std::string err;
            if (!impl_->compile(t, err)) { def_->sort = old; return -1; }
        }
    }
    return 1;
}

int DataWindow::Sort() {
    if (!def_) return -1;
    if (impl_->acceptPending() == Accept::RejectedKeep) return -1;
    return impl_->applySort();
}

int DataWindow::Impl::applySort() {
    std::string sortText = trim(def().sort);
    if (sortText.empty()) return 1;
    struct Key {
        int column = -1;
        std::unique_ptr<Expression> expr;
        bool desc = false;
    };
    std::vector<Key> keys;
    {
        std::string cur;
        std::vector<std::string> parts;
        int depth = 0;
        char q = 0;
        for (char ch : sortText) {
            if (q) { cur += ch; if (ch == q) q = 0; continue; }
            if (ch == '\'' || ch == '"') q = ch;
            if (ch == '(') ++depth;
            if (ch == ')') --depth;
            if (ch == ',' && depth == 0) { parts.push_back(cur); cur.clear(); continue; }
            cur += ch;
        }
        parts.push_back(cur);
        for (auto& p : parts) {
            std::string t = trim(p);
            if (t.empty()) return -1;
            Key k;
            auto sp = t.find_last_of(" \t");
            if (sp != std::string::npos) {
                std::string dir = lower(trim(t.substr(sp + 1)));
                if (dir == "a" || dir == "d" || dir == "asc" || dir == "desc") {
                    k.desc = dir[0] == 'd';
                    t = trim(t.substr(0, sp));
                }
            }
            k.column = def().columnIndex(lower(t));
            if (k.column < 0) {
                std::string err;
                k.expr = compile(t, err);
                if (!k.expr) return -1;
            }
            keys.push_back(std::move(k));
        }
    }
    const size_t n = primary.size();
    const size_t nk = keys.size();
    // The keys of every row, computed once and held in the form that
    // compares fastest: text, decimal, or any value.
    struct KeyValues {
        enum Kind { Number, Scaled, General } kind = General;
        std::vector<Decimal> number;
        std::vector<long long> scaled;  // numbers brought to one scale
        std::vector<Value> general;
        std::vector<char> null;
    };
    std::vector<KeyValues> kv(nk);
    Ctx ctx(*this, primary);
    for (size_t k = 0; k < nk; ++k) {
        std::vector<Value> vals(n);
        for (size_t i = 0; i < n; ++i)
            vals[i] = keys[k].column >= 0 ? primary[i].v[keys[k].column]
                                          : keys[k].expr->evaluate(ctx, static_cast<long>(i + 1));
        bool allText = true, allNumber = true;
        for (auto& v : vals) {
            if (v.isNull()) continue;
            allText = allText && v.isText();
            allNumber = allNumber && v.isNumeric() && v.type() != VType::Double;
        }
        KeyValues& K = kv[k];
        K.null.resize(n);
        for (size_t i = 0; i < n; ++i) K.null[i] = vals[i].isNull();
        if (allText) {
            // Texts become their rank among the distinct texts, so that the
            // sort itself compares integers.
            K.kind = KeyValues::Scaled;
            K.scaled.assign(n, 0);
            std::unordered_map<std::string, long long> ids;
            std::vector<const std::string*> distinct;
            std::vector<long long> id(n, -1);
            for (size_t i = 0; i < n; ++i) {
                if (K.null[i]) continue;
                auto [it, added] = ids.try_emplace(vals[i].str(), static_cast<long long>(distinct.size()));
                if (added) distinct.push_back(&it->first);
                id[i] = it->second;
            }
            std::vector<long long> order(distinct.size());
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(),
                      [&](long long a, long long b) { return compareText(*distinct[a], *distinct[b]) < 0; });
            std::vector<long long> rank(distinct.size());
            for (size_t r = 0; r < order.size(); ++r) {
                // texts that compare equal share a rank
                if (r > 0 && compareText(*distinct[order[r - 1]], *distinct[order[r]]) == 0) rank[order[r]] = rank[order[r - 1]];
                else rank[order[r]] = static_cast<long long>(r);
            }
            for (size_t i = 0; i < n; ++i)
                if (!K.null[i]) K.scaled[i] = rank[id[i]];
        } else if (allNumber) {
            K.kind = KeyValues::Number;
            K.number.resize(n);
            int scale = 0;
            for (size_t i = 0; i < n; ++i)
                if (!K.null[i]) {
                    K.number[i] = vals[i].dec();
                    scale = std::max(scale, K.number[i].scale());
                }
            // Small numbers of one scale compare as integers.
            bool fits = scale <= 9;
            const __int128 limit = static_cast<__int128>(1) << 62;
            if (fits) {
                K.scaled.resize(n);
                for (size_t i = 0; i < n && fits; ++i) {
                    if (K.null[i]) continue;
                    __int128 m = K.number[i].mantissa();
                    for (int p = K.number[i].scale(); p < scale && fits; ++p) {
                        m *= 10;
                        fits = m < limit && m > -limit;
                    }
                    fits = fits && m < limit && m > -limit;
                    K.scaled[i] = static_cast<long long>(m);
                }
            }
            if (fits) {
                K.kind = KeyValues::Scaled;
                K.number.clear();
            }
        } else {
            K.kind = KeyValues::General;
            K.general = std::move(vals);
        }
    }
    std::vector<size_t> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    auto cmp = [&](const KeyValues& K, size_t x, size_t y) -> int {
        bool an = K.null[x], bn = K.null[y];
        if (an || bn) return an == bn ? 0 : (an ? -1 : 1);  // nulls first
        switch (K.kind) {
            case KeyValues::Scaled: return K.scaled[x] < K.scaled[y] ? -1 : (K.scaled[x] > K.scaled[y] ? 1 : 0);
            case KeyValues::Number: {
                auto o = K.number[x] <=> K.number[y];
                return o < 0 ? -1 : (o > 0 ? 1 : 0);
            }
            default: {
                auto o = compare(K.general[x], K.general[y]);  // text in the code page's order
                if (!o) return compareText(K.general[x].str(), K.general[y].str());
                return *o < 0 ? -1 : (*o > 0 ? 1 : 0);
            }
        }
    };
    bool allScaled = nk <= 4;
    for (auto& K : kv) allScaled = allScaled && K.kind == KeyValues::Scaled;
    if (allScaled) {
        // Every key is an integer: sort packed entries, the row number last
        // so that equal keys keep their order.
        struct Entry {
            long long k[4];
            size_t row;
        };
        std::vector<Entry> e(n);
        for (size_t i = 0; i < n; ++i) {
            e[i].row = i;
            for (size_t k = 0; k < 4; ++k) {
                long long v = 0;
                if (k < nk) {
                    bool desc = keys[k].desc;
                    if (kv[k].null[i]) v = desc ? LLONG_MAX : LLONG_MIN;  // nulls first, last when descending
                    else v = desc ? -kv[k].scaled[i] : kv[k].scaled[i];
                }
                e[i].k[k] = v;
            }
        }
        std::sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) {
            for (int k = 0; k < 4; ++k)
                if (a.k[k] != b.k[k]) return a.k[k] < b.k[k];
            return a.row < b.row;
        });
        for (size_t i = 0; i < n; ++i) idx[i] = e[i].row;
    } else {
        std::stable_sort(idx.begin(), idx.end(), [&](size_t x, size_t y) {
            for (size_t k = 0; k < nk; ++k) {
                int c = cmp(kv[k], x, y);
                if (c != 0) return keys[k].desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    Rows sorted;
    sorted.reserve(n);
    for (size_t i : idx) sorted.push_back(std::move(primary[i]));
    primary = std::move(sorted);
    touch();
    dw.editPending_ = false;
    notify([&](GridListener& l) { l.rowsChanged(dw, 0, 0); });
    return 1;
}

bool DataWindow::Impl::buildCrosstab(std::string& error) {
    const GridDef& src = def();
    const CrosstabDef& ct = src.crosstab;
    std::vector<int> rowCols;
    for (auto& r : ct.rows) {
        int c = src.columnIndex(lower(trim(r)));
        if (c < 0) {
            error = "crosstab row column '" + r + "' is not a column";
            return false;
        }
        rowCols.push_back(c);
    }
    std::vector<std::unique_ptr<Expression>> keyExprs, valueExprs;
    for (auto& k : ct.columns) {
        auto e = compile(k, error);
        if (!e) return false;
        keyExprs.push_back(std::move(e));
    }
    for (auto& v : ct.values) {
        auto e = compile(v, error);
        if (!e) return false;
        valueExprs.push_back(std::move(e));
    }
    // Source rows by row key and column key.
    Ctx sctx(*this, primary);
    std::map<std::string, long> rowIndex;      // row key text -> result row
    std::vector<std::vector<Value>> rowKeyValues;
    std::vector<std::string> colKeys;
    std::map<std::string, int> colIndex;
    std::map<std::pair<long, int>, Rows> cells;
    std::vector<std::vector<std::string>> colKeyParts;
    for (long r = 1; r <= static_cast<long>(primary.size()); ++r) {
        std::string rk;
        std::vector<Value> rkv;
        for (int c : rowCols) {
            rkv.push_back(primary[r - 1].v[c]);
            rk += primary[r - 1].v[c].str() + '\x1f';
        }
        std::string ck;
        std::vector<std::string> parts;
        for (auto& e : keyExprs) {
            parts.push_back(e->evaluate(sctx, r).str());
            ck += parts.back() + '\x1f';
        }
        auto [ri, newRow] = rowIndex.try_emplace(rk, static_cast<long>(rowKeyValues.size()));
        if (newRow) rowKeyValues.push_back(rkv);
        auto [ci, newCol] = colIndex.try_emplace(ck, static_cast<int>(colKeys.size()));
        if (newCol) {
            colKeys.push_back(ck);
            colKeyParts.push_back(parts);
        }
        cells[{ri->second, ci->second}].push_back(primary[r - 1]);
    }
    // Column keys in text order.
    std::vector<int> colOrder(colKeys.size());
    std::iota(colOrder.begin(), colOrder.end(), 0);
    std::sort(colOrder.begin(), colOrder.end(), [&](int a, int b) { return compareText(colKeys[a], colKeys[b]) < 0; });
    // The result definition: the row columns, then per column key the values.
    auto result = std::make_shared<GridDef>(src);
    result->style = "crosstab";
    result->select = src.select;
    result->columns.clear();
    result->updateTable.clear();
    for (int c : rowCols) result->columns.push_back(src.columns[c]);
    std::vector<std::string> valueNames;
    for (size_t v = 0; v < ct.values.size(); ++v) {
        // named after the first column the value reads, else value_n
        std::string name;
        std::string t = lower(ct.values[v]);
        for (auto& col : src.columns) {
            size_t p = t.find(col.name);
            if (p != std::string::npos &&
                (name.empty() || p < t.find(name)))
                name = col.name;
        }
        if (name.empty()) name = "value_" + std::to_string(v + 1);
        for (auto& other : valueNames)
            if (other == name) name += "_v" + std::to_string(v + 1);
        valueNames.push_back(name);
    }
    crosstabValueColumns.assign(ct.values.size(), {});
    crosstabKeys.clear();
    result->objects.erase(std::remove_if(result->objects.begin(), result->objects.end(),
                                         [](const ObjectDef& o) { return o.name.rfind("crosstab_key_", 0) == 0; }),
                          result->objects.end());
    for (size_t k = 0; k < colOrder.size(); ++k) {
        std::string keyText;
        for (auto& part : colKeyParts[colOrder[k]]) keyText += (keyText.empty() ? "" : " ") + part;
        crosstabKeys.push_back(keyText);
        ObjectDef head;
        head.kind = ObjectDef::Kind::Text;
        head.name = "crosstab_key_" + std::to_string(k + 1);
        head.band = "header";
        head.props["text"] = keyText;
        result->objects.push_back(head);
        for (size_t v = 0; v < ct.values.size(); ++v) {
            ColumnDef c;
            c.name = k == 0 ? valueNames[v] : valueNames[v] + "_" + std::to_string(k);
            c.dbName = c.name;
            c.typeText = "number";
            c.type = VType::Decimal;
            c.typeText = "decimal(8)";
            c.scale = 8;
            c.band = "detail";
            crosstabValueColumns[v].push_back(static_cast<int>(result->columns.size()));
            result->columns.push_back(c);
            ObjectDef label;
            label.kind = ObjectDef::Kind::Text;
            label.name = c.name + "_t";
            label.band = "header";
            label.props["text"] = v < ct.valueLabels.size() ? ct.valueLabels[v] : c.name;
            if (result->objectIndex(label.name) < 0) result->objects.push_back(label);
        }
    }
    // Result rows in the order of their row keys.
    std::vector<long> rowOrder(rowKeyValues.size());
    std::iota(rowOrder.begin(), rowOrder.end(), 0);
    std::stable_sort(rowOrder.begin(), rowOrder.end(), [&](long a, long b) {
        for (size_t i = 0; i < rowCols.size(); ++i) {
            const Value &x = rowKeyValues[a][i], &y = rowKeyValues[b][i];
            if (x.isNull() != y.isNull()) return x.isNull();
            if (x.isNull()) continue;
            auto o = compare(x, y);
            if (o && *o != 0) return *o < 0;
        }
        return false;
    });
    Rows out;
    const int ncol = static_cast<int>(result->columns.size());
    for (long r : rowOrder) {
        GridRow g;
        g.v.assign(ncol, Value());
        for (size_t i = 0; i < rowCols.size(); ++i) g.v[i] = rowKeyValues[r][i];
        for (size_t k = 0; k < colOrder.size(); ++k) {
            auto it = cells.find({r, colOrder[k]});
            for (size_t v = 0; v < valueExprs.size(); ++v) {
                int c = crosstabValueColumns[v][k];
                if (it == cells.end()) {
                    g.v[c] = Value::null(VType::Decimal);
                    continue;
                }
                Ctx cctx(*this, it->second);
                Value val = valueExprs[v]->evaluate(cctx, 1);
                g.v[c] = val.isNull() ? Value::null(VType::Decimal) : val.as(VType::Decimal);
            }
        }
        out.push_back(std::move(g));
    }
    crosstabSource = dw.def_;
    dw.def_ = result;
    children.clear();
    childFetched.clear();
    resetCompiled();
    primary = std::move(out);
    filtered.clear();
    deleted.clear();
    return true;
}

// --- children ------------------------------------------------------------------------------

int DataWindow::GetChild(const std::string& column, DataWindow*& child) {
    child = nullptr;
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    DataStore* ch = impl_->child(c);
    if (!ch) return -1;
    child = ch;
    return 1;
}

// --- Modify / Describe ------------------------------------------------------------------------

namespace {

struct ModifyParser {
    const std::string& s;
    size_t i = 0;
    explicit ModifyParser(const std::string& t) : s(t) {}
    void skipSpace() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    bool atEnd() {
        skipSpace();
        return i >= s.size();
    }
    std::string word() {
        size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '=') ++i;
        return s.substr(b, i - b);
    }
    // A quoted value with the host's ~ escapes, or a bare word.
    bool value(std::string& out, std::string& err) {
        skipSpace();
        out.clear();
        if (i >= s.size()) {
            err = "missing value";
            return false;
        }
        char q = s[i];
        if (q == '\'' || q == '"') {
            ++i;
            while (i < s.size()) {
                char c = s[i++];
                if (c == '~' && i < s.size()) {
                    char e = s[i++];
                    switch (e) {
                        case 't': out += '\t'; break;
                        case 'n': out += '\n'; break;
                        case 'r': out += '\r'; break;
                        default: out += e;
                    }
                    continue;
                }
                if (c == q) return true;
                out += c;
            }
            err = "missing closing quote";
            return false;
        }
        size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        out = s.substr(b, i - b);
        return true;
    }
};

}  // namespace

std::string DataWindow::Modify(const std::string& text) {
    if (!def_) return "Line 1 Column 1: the grid has no definition.";
    Impl& im = *impl_;
    ModifyParser p(text);
    auto errAt = [&](size_t pos, const std::string& msg) {
        return "Line 1 Column " + std::to_string(pos + 1) + ": " + msg + ".";
    };
    while (!p.atEnd()) {
        size_t startPos = p.i;
        std::string w = p.word();
        std::string lw = lower(w);
        if (lw == "destroy") {
            p.skipSpace();
            std::string name = lower(p.word());
            if (name == "column") {
                p.skipSpace();
                name = lower(p.word());
            }
            int o = def_->objectIndex(name);
            int c = def_->columnIndex(name);
            if (o >= 0) {
                def_->objects.erase(def_->objects.begin() + o);
                im.resetCompiled();
            } else if (c >= 0) {
                def_->columns[c].onLayout = false;
            } else {
                return errAt(startPos, "unknown object '" + name + "'");
            }
            im.notify([&](GridListener& l) { l.propertyModified(*this, name, "destroy"); });
            continue;
        }
        if (lw == "create") return errAt(startPos, "create is not supported");
        p.skipSpace();
        if (p.i >= text.size() || text[p.i] != '=') return errAt(p.i, "expected '=' after '" + w + "'");
        ++p.i;
        std::string value, err;
        if (!p.value(value, err)) return errAt(p.i, err);
        auto dot = w.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 >= w.size()) return errAt(startPos, "expected object.property");
        std::string obj = lower(w.substr(0, dot));
        std::string prop = lower(w.substr(dot + 1));
        // A property expression must compile.
        auto tab = value.find('\t');
        if (tab != std::string::npos && prop != "table.select" && prop != "values") {
            std::string e2;
            if (!im.compile(value.substr(tab + 1), e2)) return errAt(startPos, "bad expression: " + e2);
        }
        std::string e;
        if (obj == "datawindow") {
            if (prop == "table.select") {
                if (SetSQLSelect(value) != 1) return errAt(startPos, "not a select statement");
            } else if (prop == "syntax" || prop == "objects" || prop == "processing") {
                return errAt(startPos, "property '" + prop + "' cannot be set");
            } else {
                e = setGridProperty(*def_, prop, value);
                if (prop == "table.filter") SetFilter(value);
            }
        } else {
            int c = def_->columnIndex(obj);
            int o = def_->objectIndex(obj);
            if (c >= 0) {
                if (prop == "name" || prop == "type" || prop == "id") return errAt(startPos, "property '" + prop + "' cannot be set");
                e = setColumnProperty(def_->columns[c], prop, value);
                if (e.empty()) {
                    im.validations[c] = Impl::Compiled{};
                    if (prop == "dddw.name") {
                        im.children.erase(c);
                        im.childFetched.erase(c);
                    }
                }
            } else if (o >= 0) {
                if (prop == "name" || prop == "type") return errAt(startPos, "property '" + prop + "' cannot be set");
                e = setObjectProperty(def_->objects[o], prop, value);
                if (e.empty() && prop == "expression") im.resetCompiled();
            } else {
                return errAt(startPos, "unknown object '" + obj + "'");
            }
        }
        if (!e.empty()) return errAt(startPos, e);
        im.touch();
        im.notify([&](GridListener& l) { l.propertyModified(*this, obj, prop); });
    }
    return "";
}

namespace {
// Splits a Describe text into its requests (blank separated, keeping
// quoted and parenthesised parts together).
std::vector<std::string> describeItems(const std::string& s) {
    std::vector<std::string> out;
    for (auto& part : splitOutsideQuotes(s, ' '))
        if (!part.empty()) out.push_back(part);
    return out;
}
}  // namespace

std::string DataWindow::Describe(const std::string& text) const {
    std::string result;
    bool first = true;
    for (auto& item : describeItems(text)) {
        std::string ans = "!";
        std::string li = lower(item);
        if (!def_) {
            ans = "!";
        } else if (li.rfind("evaluate(", 0) == 0 && li.back() == ')') {
            // evaluate('expr', row)
            std::string inner = item.substr(9, item.size() - 10);
            size_t k = 0;
            while (k < inner.size() && std::isspace(static_cast<unsigned char>(inner[k]))) ++k;
            if (k < inner.size() && (inner[k] == '\'' || inner[k] == '"')) {
                char q = inner[k++];
                std::string expr;
                while (k < inner.size() && inner[k] != q) {
                    if (inner[k] == '~' && k + 1 < inner.size()) {
                        ++k;
                        expr += inner[k] == 't' ? '\t' : inner[k];
                    } else {
                        expr += inner[k];
                    }
                    ++k;
                }
                ++k;
                auto comma = inner.find(',', k);
                long row = comma == std::string::npos ? 0 : std::atol(inner.c_str() + comma + 1);
                std::string err;
                auto e = impl_->compile(expr, err);
                if (e) {
                    Impl::Ctx ctx(*impl_, impl_->primary);
                    Value v = e->evaluate(ctx, row);
                    ans = v.isNull() ? "" : v.str();
                }
            }
        } else {
            auto dot = item.find('.');
            if (dot != std::string::npos && dot > 0) {
                std::string obj = lower(item.substr(0, dot));
                std::string prop = lower(item.substr(dot + 1));
                std::string v;
                if (obj == "datawindow") {
                    if (prop == "objects") {
                        v.clear();
                        bool any = false;
                        for (auto& c : def_->columns)
                            if (c.onLayout) { v += (any ? "\t" : "") + c.name; any = true; }
                        for (auto& o : def_->objects) { v += (any ? "\t" : "") + o.name; any = true; }
                        ans = v;
                    } else if (prop == "syntax") {
                        ans = serializeGridDef(*def_);
                    } else if (getGridProperty(*def_, prop, v)) {
                        ans = v.empty() ? "?" : v;
                    }
                } else {
                    int c = def_->columnIndex(obj);
                    int o = def_->objectIndex(obj);
                    if (c >= 0) {
                        if (prop == "id") ans = std::to_string(c + 1);
                        else if (getColumnProperty(def_->columns[c], prop, v)) ans = v.empty() ? "?" : v;
                    } else if (o >= 0) {
                        if (getObjectProperty(def_->objects[o], prop, v)) ans = v.empty() ? "?" : v;
                    }
                }
            }
        }
        if (!first) result += "\n";
        result += ans;
        first = false;
    }
    return result;
}

std::string DataWindow::propertyFor(const std::string& object, const std::string& prop, long row) const {
    if (!def_) return "";
    return impl_->evalProperty(object, prop, row);
}

int DataWindow::SetTabOrder(const std::string& column, int tabOrder) {
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    return SetTabOrder(c + 1, tabOrder);
}

int DataWindow::SetTabOrder(int column, int tabOrder) {
    if (!def_ || column < 1 || column > impl_->ncols() || tabOrder < 0) return -1;
    ColumnDef& c = def_->columns[column - 1];
    int old = c.tabOrder;
    c.tabOrder = tabOrder;
    impl_->notify([&](GridListener& l) { l.propertyModified(*this, c.name, "tabsequence"); });
    return old;
}

std::string DataWindow::GetObjectAtPointer() const {
    if (!def_ || pointerObject_.empty()) return "";
    return pointerObject_ + "\t" + std::to_string(pointerRow_);
}

void DataWindow::OperatorPointAt(long row, const std::string& object) {
    pointerObject_ = lower(trim(object));
    pointerRow_ = row;
}

std::string DataWindow::renderText() const {
    std::string out;
    for (auto& band : Render()) {
        std::vector<const RenderedItem*> items;
        for (auto& i : band.items) items.push_back(&i);
        std::stable_sort(items.begin(), items.end(), [](const RenderedItem* a, const RenderedItem* b) {
            return a->y != b->y ? a->y < b->y : a->x < b->x;
        });
        std::string line;
        bool any = false;
        for (size_t k = 0; k < items.size(); ++k) {
            if (k) line += '\t';
            line += items[k]->text;
            any = any || !items[k]->text.empty();
        }
        if (any) out += line + "\n";
    }
    return out;
}

int DataWindow::Print(bool preview) {
    if (!def_) return -1;
    if (impl_->acceptPending() == Accept::RejectedKeep) return -1;
    PrintJob job;
    auto t = def_->props.find("title");
    job.title = t != def_->props.end() && !t->second.empty() ? t->second : dataObject_;
    job.content = renderText();
    job.preview = preview;
    return ui().print(job) == 1 ? 1 : -1;
}

int DataWindow::SetRedraw(bool on) {
    bool was = redraw_;
    redraw_ = on;
    if (on && !was) impl_->notify([&](GridListener& l) { l.rowsChanged(*this, 0, 0); });
    return 1;
}

// --- update ------------------------------------------------------------------------------------

int DataWindow::Update(bool accept, bool resetFlags) {
    if (!def_ || !trans_) return -1;
    Impl& im = *impl_;
    if (accept && AcceptText() != 1) return -1;
    if (im.fire("updatestart") == 1) return -1;
    const GridDef& d = *def_;
    const int n = im.ncols();

    bool anything = !im.deleted.empty();
    for (const Rows* rs : {&im.primary, &im.filtered})
        for (auto& r : *rs)
            if (r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified) anything = true;
    if (!anything) {
        im.fire("updateend", {Value(0L), Value(0L), Value(0L)});
        return 1;
    }
    if (d.updateTable.empty()) {
        trans_->SQLCode = -1;
        trans_->SQLErrText = "该数据窗口没有可更新的表";
        im.dbError("", Buffer::Primary, 0);
        return -1;
    }
    // Which columns go into the statements, decided once for the update.
    std::string table = lower(d.updateTable);
    std::vector<int> upd, keys;
    int identity = -1;
    for (int c = 0; c < n; ++c) {
        const ColumnDef& cd = d.columns[c];
        std::string t = lower(cd.tableName());
        bool ours = t.empty() || t == table;
        if (cd.identity && ours && identity < 0) identity = c;
        if (cd.key && ours) keys.push_back(c);
        if (cd.updatable && !cd.identity && ours) upd.push_back(c);
    }
    if (keys.empty()) {
        trans_->SQLCode = -1;
        trans_->SQLErrText = "该数据窗口没有关键字列";
        im.dbError("", Buffer::Primary, 0);
        return -1;
    }
    std::string insertSql;
    {
        std::string cols, marks;
        for (int c : upd) {
            if (!cols.empty()) { cols += ", "; marks += ", "; }
            cols += d.columns[c].updateName();
            marks += "?";
        }
        insertSql = "INSERT INTO " + d.updateTable + " (" + cols + ") VALUES (" + marks + ")";
    }
    auto whereFor = [&](const GridRow& r, std::string& sql, Values& params) {
        std::vector<int> cols = keys;
        if (d.where == WhereMode::KeyAndUpdatable) {
            for (int c : upd)
                if (!d.columns[c].key) cols.push_back(c);
        } else if (d.where == WhereMode::KeyAndModified) {
            for (int c : upd)
                if (!d.columns[c].key && r.modified(c)) cols.push_back(c);
        }
        sql += " WHERE ";
        bool firstCond = true;
        for (int c : cols) {
            if (!firstCond) sql += " AND ";
            firstCond = false;
            const Value& v = r.original(c);
            if (v.isNull()) {
                sql += d.columns[c].updateName() + " IS NULL";
            } else {
                sql += d.columns[c].updateName() + " = ?";
                params.push_back(v);
            }
        }
    };
    auto preview = [&](long type, const std::string& sql, Buffer b, long row) -> long {
        if (!hasScript("sqlpreview")) return 0;
        long bufNo = b == Buffer::Primary ? 1 : b == Buffer::Delete ? 2 : 3;
        return im.fire("sqlpreview", {Value(type), Value(sql), Value(bufNo), Value(row)});
    };
    auto fail = [&](const std::string& sql, Buffer b, long row) {
        im.dbError(sql, b, row);
        return -1;
    };
    long inserted = 0, updated = 0, deletedN = 0;
    // DELETE for rows deleted from the database's rows.
    for (size_t i = 0; i < im.deleted.size(); ++i) {
        GridRow& r = im.deleted[i];
        if (r.status != ItemStatus::NotModified && r.status != ItemStatus::DataModified) continue;
        std::string sql = "DELETE FROM " + d.updateTable;
        Values params;
        whereFor(r, sql, params);
        long pv = preview(4, sql, Buffer::Delete, static_cast<long>(i + 1));
        if (pv == 1) return -1;
        if (pv == 2) continue;
        if (trans_->execute(sql, params) < 0) return fail(sql, Buffer::Delete, static_cast<long>(i + 1));
        if (trans_->SQLNRows == 0) {
            trans_->SQLCode = -1;
            trans_->SQLErrText = "要删除的行已被其他用户修改或删除";
            return fail(sql, Buffer::Delete, static_cast<long>(i + 1));
        }
        ++deletedN;
    }
    for (Buffer b : {Buffer::Primary, Buffer::Filter}) {
        Rows& rows = im.buffer(b);
        for (size_t i = 0; i < rows.size(); ++i) {
            GridRow& r = rows[i];
            long rowNo = static_cast<long>(i + 1);
            if (r.status == ItemStatus::NewModified) {
                Values params;
                params.reserve(upd.size());
                for (int c : upd) params.push_back(r.v[c]);
                long pv = preview(2, insertSql, b, rowNo);
                if (pv == 1) return -1;
                if (pv == 2) continue;
                if (identity >= 0) {
                    Value id;
                    if (trans_->insertIdentity(insertSql, params, d.columns[identity].updateName(), id) < 0)
                        return fail(insertSql, b, rowNo);
                    Value conv;
                    if (im.convertForColumn(d.columns[identity], id, conv)) r.v[identity] = conv;
                    else r.v[identity] = id.as(d.columns[identity].type);
                } else if (trans_->execute(insertSql, params) < 0) {
                    return fail(insertSql, b, rowNo);
                }
                ++inserted;
            } else if (r.status == ItemStatus::DataModified) {
                std::string sql = "UPDATE " + d.updateTable + " SET ";
                Values params;
                bool anyCol = false;
                for (int c : upd) {
                    if (!r.modified(c)) continue;
                    if (anyCol) sql += ", ";
                    sql += d.columns[c].updateName() + " = ?";
                    params.push_back(r.v[c]);
                    anyCol = true;
                }
                if (!anyCol) continue;  // only read-only columns changed
                whereFor(r, sql, params);
                long pv = preview(3, sql, b, rowNo);
                if (pv == 1) return -1;
                if (pv == 2) continue;
                if (trans_->execute(sql, params) < 0) return fail(sql, b, rowNo);
                if (trans_->SQLNRows == 0) {
                    trans_->SQLCode = -1;
                    trans_->SQLErrText = "要修改的行已被其他用户修改或删除";
                    return fail(sql, b, rowNo);
                }
                ++updated;
            }
        }
    }
    if (resetFlags) ResetUpdate();
    im.touch();
    im.fire("updateend", {Value(inserted), Value(updated), Value(deletedN)});
    im.notify([&](GridListener& l) { l.rowsChanged(*this, 0, 0); });
    return 1;
}

int DataWindow::ResetUpdate() {
    if (!def_) return -1;
    for (Rows* rs : {&impl_->primary, &impl_->filtered})
        for (auto& r : *rs) {
            r.clearFlags();
            if (r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified)
                r.status = ItemStatus::NotModified;
        }
    impl_->deleted.clear();
    impl_->touch();
    return 1;
}

// --- export ------------------------------------------------------------------------------------

std::string DataWindow::exportText(const std::string& format, bool headings) const {
    if (!def_) return "";
    bool csv = lower(trim(format)) == "csv";
    auto field = [&](const std::string& s) {
        if (!csv) {
            std::string o;
            for (char c : s) o += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
            return o;
        }
        bool q = s.find_first_of(",\"\n\r") != std::string::npos;
        if (!q) return s;
        std::string o = "\"";
        for (char c : s) {
            if (c == '"') o += '"';
            o += c;
        }
        return o + "\"";
    };
    const char sep = csv ? ',' : '\t';
    std::string out;
    const int n = impl_->ncols();
    if (headings) {
        for (int c = 0; c < n; ++c) {
            if (c) out += sep;
            out += field(def_->columns[c].name);
        }
        out += "\r\n";
    }
    for (auto& r : impl_->primary) {
        for (int c = 0; c < n; ++c) {
            if (c) out += sep;
            const Value& v = r.v[c];
            out += field(v.isNull() ? std::string() : v.str());
        }
        out += "\r\n";
    }
    return out;
}

int DataWindow::SaveAs(const std::string& file, const std::string& format, bool headings) {
    if (!def_) return -1;
    std::string path = file, fmt = format;
    if (trim(path).empty()) {
        path = ui().chooseFile(FileMode::Save, "另存为", "文本文件 (*.txt),*.txt,CSV 文件 (*.csv),*.csv", "");
        if (path.empty()) return -1;
        if (trim(fmt).empty() && path.size() > 4 && lower(path.substr(path.size() - 4)) == ".csv") fmt = "csv";
    }
    std::string l = lower(trim(fmt));
    if (l.empty()) l = "text";
    if (l != "text" && l != "csv") return -1;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return -1;
    std::string gbk = utf8ToGbk(exportText(l, headings));
    f.write(gbk.data(), static_cast<std::streamsize>(gbk.size()));
    return f.good() ? 1 : -1;
}

// --- for front-ends ----------------------------------------------------------------------------

void DataWindow::addListener(GridListener* l) {
    if (l && std::find(impl_->listeners.begin(), impl_->listeners.end(), l) == impl_->listeners.end())
        impl_->listeners.push_back(l);
}

void DataWindow::removeListener(GridListener* l) {
    auto& v = impl_->listeners;
    v.erase(std::remove(v.begin(), v.end(), l), v.end());
}

int DataWindow::columnCount() const { return impl_->ncols(); }

std::string DataWindow::columnName(int column) const {
    if (!def_ || column < 1 || column > impl_->ncols()) return "";
    return def_->columns[column - 1].name;
}

int DataWindow::columnNumber(const std::string& name) const { return impl_->colIndex(name) + 1; }

std::string DataWindow::displayText(long row, int column) const {
    if (!def_ || row < 1 || row > RowCount() || column < 1 || column > impl_->ncols()) return "";
    const ColumnDef& c = def_->columns[column - 1];
    const Value& v = impl_->primary[row - 1].v[column - 1];
    if (!c.edit.codes.empty() || c.edit.style == "dddw") return impl_->displayOf(column - 1, v);
    std::string fmt = impl_->evalProperty(c.name, "format", row);
    if (fmt.empty() || lower(fmt) == "[general]") return v.isNull() ? "" : v.str();
    return FormatValue(v, fmt);
}

bool DataWindow::cellEditable(long row, int column) const {
    if (!def_) return false;
    return impl_->cellEditable(row, column - 1);
}

std::vector<RenderedBand> DataWindow::Render() const {
    std::vector<RenderedBand> out;
    if (!def_) return out;
    Impl& im = *impl_;
    const GridDef& d = *def_;
    auto num = [](const std::string& s, int dflt) {
        if (s.empty() || s == "?") return dflt;
        char* end = nullptr;
        long v = std::strtol(s.c_str(), &end, 10);
        return end == s.c_str() ? dflt : static_cast<int>(v);
    };
    auto bandColor = [&](const std::string& band) -> long {
        auto it = d.props.find(band + ".color");
        if (it == d.props.end()) return -1;
        return std::atol(it->second.c_str());
    };
    auto fill = [&](RenderedItem& it, const std::string& name, long row) {
        it.x = num(im.evalProperty(name, "x", row), 0);
        it.y = num(im.evalProperty(name, "y", row), 0);
        it.width = num(im.evalProperty(name, "width", row), 0);
        it.height = num(im.evalProperty(name, "height", row), 0);
        std::string a = im.evalProperty(name, "alignment", row);
        it.alignment = a == "1" ? "right" : a == "2" ? "center" : "left";
        it.color = std::atol(im.evalProperty(name, "color", row).c_str());
        it.fontWeight = num(im.evalProperty(name, "font.weight", row), 400);
    };
    Impl::Ctx ctx(im, im.primary);
    auto bandItems = [&](const std::string& band, long row, long prevRow) {
        std::vector<RenderedItem> items;
        for (int c = 0; c < im.ncols(); ++c) {
            const ColumnDef& cd = d.columns[c];
            if (!cd.onLayout || cd.band != band) continue;
            if (im.evalProperty(cd.name, "visible", row) == "0") continue;
            RenderedItem it;
            it.name = cd.name;
            it.kind = "column";
            if (row >= 1 && row <= RowCount()) {
                it.value = im.primary[row - 1].v[c];
                it.text = displayText(row, c + 1);
                if (cd.suppress && prevRow >= 1) {
                    const Value& pv = im.primary[prevRow - 1].v[c];
                    if ((pv.isNull() && it.value.isNull()) || (!pv.isNull() && !it.value.isNull() && pv == it.value))
                        it.text.clear();
                }
            }
            fill(it, cd.name, row);
            items.push_back(std::move(it));
        }
        for (const ObjectDef& o : d.objects) {
            if (o.band != band) continue;
            if (im.evalProperty(o.name, "visible", row) == "0") continue;
            RenderedItem it;
            it.name = o.name;
            it.kind = objectKindName(o.kind);
            if (o.kind == ObjectDef::Kind::Compute) {
                int k = d.computeIndex(o.name);
                it.value = im.computeValue(k, std::max(row, 1L), ctx);
                std::string fmt = im.evalProperty(o.name, "format", row);
                it.text = (fmt.empty() || lower(fmt) == "[general]") ? (it.value.isNull() ? "" : it.value.str())
                                                                      : FormatValue(it.value, fmt);
            } else if (o.kind == ObjectDef::Kind::Text || o.kind == ObjectDef::Kind::Button) {
                it.text = im.evalProperty(o.name, "text", row);
                if (it.text == "?") it.text.clear();
            } else if (o.kind == ObjectDef::Kind::Picture) {
                it.text = im.evalProperty(o.name, "filename", row);
            }
            fill(it, o.name, row);
            items.push_back(std::move(it));
        }
        return items;
    };
    long n = RowCount();
    RenderedBand header;
    header.kind = RenderedBand::Kind::Header;
    header.background = bandColor("header");
    header.items = bandItems("header", n > 0 ? 1 : 0, 0);
    out.push_back(std::move(header));
    const int ng = static_cast<int>(d.groups.size());
    if (ng) im.buildGroups();
    // A group's header or trailer band for row r.
    auto groupBand = [&](RenderedBand::Kind kind, const std::string& prefix, int g, long r) {
        RenderedBand b;
        b.kind = kind;
        b.group = g;
        b.row = r;
        b.background = bandColor(prefix + std::to_string(g));
        b.items = bandItems(prefix + std::to_string(g), r, 0);
        return b;
    };
    for (long r = 1; r <= n; ++r) {
        for (int g = 1; g <= ng; ++g) {
            auto rg = im.groupRange(g, r);
            if (rg.first == r) out.push_back(groupBand(RenderedBand::Kind::GroupHeader, "header.", g, r));
        }
        RenderedBand b;
        b.kind = RenderedBand::Kind::Detail;
        b.row = r;
        b.background = bandColor("detail");
        long prev = 0;
        if (r > 1) {
            prev = r - 1;
            for (int g = 1; g <= ng; ++g)
                if (im.groupRange(g, r).first == r) prev = 0;
        }
        b.items = bandItems("detail", r, prev);
        out.push_back(std::move(b));
        for (int g = ng; g >= 1; --g) {
            auto rg = im.groupRange(g, r);
            if (rg.second == r) out.push_back(groupBand(RenderedBand::Kind::GroupTrailer, "trailer.", g, r));
        }
    }
    RenderedBand summary;
    summary.kind = RenderedBand::Kind::Summary;
    summary.row = n;
    summary.background = bandColor("summary");
    summary.items = bandItems("summary", n, 0);
    out.push_back(std::move(summary));
    RenderedBand footer;
    footer.kind = RenderedBand::Kind::Footer;
    footer.row = n;
    footer.background = bandColor("footer");
    footer.items = bandItems("footer", n, 0);
    out.push_back(std::move(footer));
    return out;
}

// --- operator entry points -------------------------------------------------------------------------

int DataWindow::OperatorSetCell(long row, const std::string& column) {
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    return OperatorSetCell(row, c + 1);
}

int DataWindow::OperatorSetCell(long row, int column) {
    if (!def_ || row < 1 || row > RowCount() || column < 1 || column > impl_->ncols()) return -1;
    Impl& im = *impl_;
    int c = column - 1;
    int result = 1;
    {
        EventScope scope;
        if (!(row == curRow_ && c == curCol_)) {
            if (im.acceptPending() == Accept::RejectedKeep) {
                result = -1;
            } else if (!im.moveRow(row)) {
                result = -1;
            } else if (!im.cellFocusable(row, c)) {
                result = 0;
            } else {
                im.moveColumn(c);
            }
        }
    }
    runPostedEvents();
    return result;
}

int DataWindow::OperatorType(const std::string& text) {
    if (!def_ || curRow_ < 1 || curCol_ < 0) return -1;
    Impl& im = *impl_;
    if (!im.cellEditable(curRow_, curCol_)) return -1;
    const ColumnDef& c = def_->columns[curCol_];
    std::string t = text;
    if (c.edit.limit > 0 && static_cast<int>(t.size()) > 0) {
        // The edit's limit counts characters of the code page.
        while (static_cast<int>(gbkLength(t)) > c.edit.limit && !t.empty()) {
            // drop the last UTF-8 character
            size_t k = t.size() - 1;
            while (k > 0 && (static_cast<unsigned char>(t[k]) & 0xC0) == 0x80) --k;
            t.erase(k);
        }
    }
    editText_ = t;
    editPending_ = true;
    {
        EventScope scope;
        im.notify([&](GridListener& l) { l.editTextChanged(*this, editText_); });
        im.fire("editchanged", {Value(curRow_), Value(c.name), Value(t)});
    }
    runPostedEvents();
    return 1;
}

int DataWindow::OperatorEnter() {
    if (!def_) return -1;
    Accept a;
    {
        EventScope scope;
        a = impl_->acceptPending();
    }
    runPostedEvents();
    return a == Accept::Accepted ? 1 : -1;
}

int DataWindow::OperatorTab() {
    if (!def_) return -1;
    Impl& im = *impl_;
    int result = 1;
    {
        EventScope scope;
        if (im.acceptPending() == Accept::RejectedKeep) {
            result = -1;
        } else {
            // the next column in tab order after the current one
            int cur = curCol_ >= 0 ? def_->columns[curCol_].tabOrder : 0;
            int best = -1;
            for (int c = 0; c < im.ncols(); ++c) {
                const ColumnDef& cd = def_->columns[c];
                if (cd.tabOrder > cur && im.cellFocusable(curRow_, c) &&
                    (best < 0 || cd.tabOrder < def_->columns[best].tabOrder))
                    best = c;
            }
            if (best >= 0) im.moveColumn(best);
            else result = 0;
        }
    }
    runPostedEvents();
    return result;
}

int DataWindow::OperatorEscape() {
    if (!def_ || !editPending_) return 0;
    editPending_ = false;
    editText_.clear();
    long row = curRow_;
    int column = curCol_ + 1;
    impl_->notify([&](GridListener& l) { l.editTextChanged(*this, GetText()); });
    impl_->notify([&](GridListener& l) { l.itemChanged(*this, row, column); });
    return 1;
}

int DataWindow::OperatorClick(long row, const std::string& object) {
    if (!def_) return -1;
    int o = def_->objectIndex(object);
    if (o >= 0 && def_->objects[o].kind == ObjectDef::Kind::Button) return OperatorClickButton(object, row);
    int result = 1;
    if (impl_->colIndex(object) >= 0 && row >= 1) {
        result = OperatorSetCell(row, object);
        if (result < 0) return result;
    }
    {
        // A click is the left button going down: scripts that poll it see it held.
        PointerState& pointer = Pointer();
        const bool wasDown = pointer.left;
        pointer.left = true;
        EventScope scope;
        impl_->fire("clicked", {Value(0L), Value(0L), Value(row), Value(lower(object))});
        pointer.left = wasDown;
    }
    runPostedEvents();
    return result;
}

int DataWindow::OperatorClickButton(const std::string& button, long row) {
    if (!def_) return -1;
    int o = def_->objectIndex(button);
    if (o < 0 || def_->objects[o].kind != ObjectDef::Kind::Button) return -1;
    std::string name = def_->objects[o].name;
    int result = 1;
    {
        EventScope scope;
        if (impl_->fire("buttonclicking", {Value(row), Value(name)}) == 1) result = 0;
        else impl_->fire("buttonclicked", {Value(row), Value(0L), Value(name)});
    }
    runPostedEvents();
    return result;
}

int DataWindow::OperatorDoubleClick(long row, const std::string& object) {
    if (!def_) return -1;
    int result = 1;
    if (impl_->colIndex(object) >= 0 && row >= 1) {
        result = OperatorSetCell(row, object);
        if (result < 0) return result;
    }
    {
        EventScope scope;
        impl_->fire("doubleclicked", {Value(0L), Value(0L), Value(row), Value(lower(object))});
    }
    runPostedEvents();
    return result;
}

int DataWindow::OperatorSelectDropDown(long row, const std::string& column, const std::string& dataValue) {
    if (!def_) return -1;
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    const ColumnDef& cd = def_->columns[c];
    if (cd.edit.style != "ddlb" && cd.edit.style != "dddw" && cd.edit.style != "checkbox" &&
        cd.edit.style != "radiobuttons" && cd.edit.codes.empty())
        return -1;
    if (OperatorSetCell(row, column) != 1) return -1;
    if (!impl_->cellEditable(row, c)) return -1;
    editText_ = dataValue;
    editPending_ = true;
    Accept a;
    {
        EventScope scope;
        impl_->notify([&](GridListener& l) { l.editTextChanged(*this, editText_); });
        a = impl_->acceptPending();
    }
    runPostedEvents();
    return a == Accept::Accepted ? 1 : -1;
}

}  // namespace host
