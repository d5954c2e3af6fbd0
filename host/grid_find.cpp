// The grid's find, filter and sort.
#include <algorithm>
#include <bit>
#include <cctype>
#include <climits>
#include <fstream>
#include <numeric>

#include "host/controls.h"
#include "host/grid_internal.h"
#include "host/message.h"
#include "host/object.h"
#include "host/ui.h"
#include "host/value_text.h"

namespace host {

namespace {

// Rows ahead whose values a scan asks the memory for before it reads them.
constexpr size_t kAhead = 32;

// A value may straddle two cache lines (rows are not line-aligned): both.
void prefetchValue(const Value* v) {
    __builtin_prefetch(v);
    __builtin_prefetch(reinterpret_cast<const char*>(v) + sizeof(Value) - 1);
}

// The first values of a row (a row of ten fills a few cache lines).
void prefetchRow(const GridRow& r) {
    const char* p = reinterpret_cast<const char*>(r.v.data());
    const size_t bytes = r.v.size() * sizeof(Value);
    for (size_t off = 0; off < bytes && off < 512; off += 64) __builtin_prefetch(p + off);
}

// Sorts 64-bit entries by their bits from lowBit (inclusive) to highBit
// (exclusive), keeping the order of entries equal there: eleven bits at a
// time, the lowest first.
void radixSort(std::vector<unsigned long long>& e, int lowBit, int highBit) {
    constexpr int kDigit = 11;
    constexpr size_t kBuckets = size_t{1} << kDigit;
    std::vector<unsigned long long> tmp(e.size());
    std::vector<size_t> count(kBuckets);
    for (int shift = lowBit; shift < highBit; shift += kDigit) {
        const int width = std::min(kDigit, highBit - shift);
        const unsigned long long mask = (1ULL << width) - 1;
        std::fill(count.begin(), count.end(), 0);
        for (unsigned long long x : e) ++count[(x >> shift) & mask];
        size_t at = 0;
        for (size_t b = 0; b <= mask; ++b) {
            size_t c = count[b];
            count[b] = at;
            at += c;
        }
        for (unsigned long long x : e) tmp[count[(x >> shift) & mask]++] = x;
        e.swap(tmp);
    }
}

}  // namespace

// --- find, filter, sort -------------------------------------------------------------------------

long DataGrid::Find(const std::string& expr, long start, long end) {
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
    const auto& rows = im.primary;
    if (start <= end) {
        long from = std::max(start, 1L), to = std::min(end, n);
        for (long r = from; r <= to; ++r) {
            if (r + static_cast<long>(kAhead) <= to) prefetchRow(rows[static_cast<size_t>(r - 1) + kAhead]);
            if (e->test(ctx, r)) return r;
        }
    } else {
        long from = std::min(start, n), to = std::max(end, 1L);
        for (long r = from; r >= to; --r) {
            if (r - static_cast<long>(kAhead) >= to) prefetchRow(rows[static_cast<size_t>(r - 1) - kAhead]);
            if (e->test(ctx, r)) return r;
        }
    }
    return 0;
}

int DataGrid::SetFilter(const std::string& expr) {
    if (!def_) return -1;
    if (!text::trimSpace(expr).empty()) {
        std::string err;
        auto e = impl_->compile(expr, err);
        if (!e || e->hasAggregate()) return -1;
    }
    def_->filter = expr;
    return 1;
}

int DataGrid::Filter() {
    if (!def_) return -1;
    if (impl_->acceptPending() == Accept::RejectedKeep) return -1;
    return impl_->applyFilter();
}

int DataGrid::Impl::applyFilter() {
    std::string text = text::trimSpace(def().filter);
    std::unique_ptr<Expression> e;
    if (!text.empty()) {
        std::string err;
        e = compile(text, err);
        if (!e || e->hasAggregate()) return -1;
    }
    std::vector<char> keepP(primary.size(), 1), backF(filtered.size(), 1);
    // A filter of column comparisons reads the typed columns; any other
    // expression is evaluated row by row.
    struct Source : ColumnSource {
        Impl& im;
        explicit Source(Impl& i) : im(i) {}
        // the columns it compares, read together
        void prepare(const std::vector<int>& indexes) override { im.makeTyped(indexes); }
        const TypedColumn* column(int index) override { return im.typedColumn(index); }
        const TypedColumn* madeColumn(int index) override {
            if (!im.typedValid()) return nullptr;
            auto it = im.typed.columns.find(index);
            return it == im.typed.columns.end() || it->second.kind == TypedColumn::Kind::Other ? nullptr : &it->second;
        }
        const Value* value(int index, int part, size_t row) override {
            const Rows& rows = part == 0 ? im.primary : im.filtered;
            const size_t col = static_cast<size_t>(index);
            if (index < 0 || index >= im.ncols() || row >= rows.size()) return nullptr;
            // read in row order: the values ahead, and the texts of those nearer
            if (row + kAhead < rows.size()) prefetchValue(rows[row + kAhead].v.data() + col);
            if (row + kAhead / 2 < rows.size())
                if (const std::string* t = rows[row + kAhead / 2].v[col].textPtr()) __builtin_prefetch(t->data());
            return &rows[row].v[col];
        }
    } source(*this);
    if (e && !(e->testColumns(source, 0, primary.size(), keepP) && e->testColumns(source, 1, filtered.size(), backF))) {
        keepP.assign(primary.size(), 1);
        backF.assign(filtered.size(), 1);
        Ctx cp(*this, primary);
        // Only the values the filter reads are asked of the memory ahead;
        // a filter on computed fields reads whole rows.
        std::vector<int> cols;
        bool wholeRows = false;
        for (const NameRef& n : e->names()) {
            if (n.kind == NameRef::Column) cols.push_back(n.index);
            else if (n.kind == NameRef::Computed) wholeRows = true;
        }
        for (size_t i = 0; i < primary.size(); ++i) {
            if (i + kAhead < primary.size()) {
                const GridRow& ahead = primary[i + kAhead];
                if (wholeRows) prefetchRow(ahead);
                else
                    for (int c : cols)
                        if (c >= 0 && static_cast<size_t>(c) < ahead.v.size()) prefetchValue(ahead.v.data() + c);
            }
            keepP[i] = e->test(cp, static_cast<long>(i + 1));
        }
        Ctx cf(*this, filtered);
        for (size_t i = 0; i < filtered.size(); ++i) backF[i] = e->test(cf, static_cast<long>(i + 1));
    }
    const bool wasTyped = typedValid();
    Rows np, nf;
    const size_t kept = static_cast<size_t>(std::count(keepP.begin(), keepP.end(), 1) + std::count(backF.begin(), backF.end(), 1));
    np.reserve(kept);
    nf.reserve(primary.size() + filtered.size() - kept);
    for (size_t i = 0; i < primary.size(); ++i) (keepP[i] ? np : nf).push_back(std::move(primary[i]));
    for (size_t i = 0; i < filtered.size(); ++i) (backF[i] ? np : nf).push_back(std::move(filtered[i]));
    primary = std::move(np);
    filtered = std::move(nf);
    ++structure;
    typed.columns = touchKeepingTyped();
    filterTyped(wasTyped, keepP, backF);
    dw.editPending_ = false;
    notify([&](GridListener& l, DataWindow& view) { l.rowsChanged(view, 0, 0); });
    fixCurrentRow();
    return 1;
}

int DataGrid::SetSort(const std::string& keys) {
    if (!def_) return -1;
    // A broken key is refused here, before Sort runs.
    std::vector<Impl::SortKey> parsed;
    if (!impl_->parseSortKeys(keys, parsed)) return -1;
    def_->sort = keys;
    return 1;
}

int DataGrid::Sort() {
    if (!def_) return -1;
    if (impl_->acceptPending() == Accept::RejectedKeep) return -1;
    return impl_->applySort();
}

int DataGrid::Impl::applySort() {
    std::string sortText = text::trimSpace(def().sort);
    if (sortText.empty()) return 1;
    std::vector<SortKey> keys;
    if (!parseSortKeys(sortText, keys)) return -1;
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
    {
        // the key columns, read together
        std::vector<int> cols;
        for (const SortKey& key : keys)
            if (key.column >= 0) cols.push_back(key.column);
        makeTyped(cols);
    }
    for (size_t k = 0; k < nk; ++k) {
        // A column key is read where the rows hold it; an expression key is
        // evaluated once per row.
        std::vector<Value> computed;
        std::vector<const Value*> vals(n);
        if (keys[k].column < 0) {
            computed.resize(n);
            for (size_t i = 0; i < n; ++i) computed[i] = keys[k].expr->evaluate(ctx, static_cast<long>(i + 1));
        }
        KeyValues& K = kv[k];
        if (keys[k].column >= 0) {
            // a column with a typed form: its keys are integers already
            if (const TypedColumn* tc = typedColumn(keys[k].column)) {
                rankTexts(const_cast<TypedColumn&>(*tc));
                const TypedColumn::Part& P = tc->part[0];
                K.kind = KeyValues::Scaled;
                K.null.assign(P.null.begin(), P.null.end());
                if (tc->kind == TypedColumn::Kind::Text) {
                    K.scaled.resize(n);
                    for (size_t i = 0; i < n; ++i) K.scaled[i] = P.null[i] ? 0 : tc->rank[static_cast<size_t>(P.key[i])];
                } else {
                    K.scaled = P.key;
                }
                continue;
            }
        }
        K.null.assign(n, 0);
        // One pass over the rows reads each key value once, while it is at
        // hand: a text becomes the number of its distinct text, a number its
        // decimal; what kind of values the key holds is learnt on the way.
        // The later steps work on these compact forms only.
        enum class Seen { Nothing, Text, Number, Mixed } seen = Seen::Nothing;
        std::vector<long long> textId;
        std::unordered_map<std::string_view, long long> ids;
        std::vector<const std::string*> distinct;
        std::vector<Decimal> numbers;
        int scale = 0;
        const int col = keys[k].column;
        for (size_t i = 0; i < n; ++i) {
            // The rows' values lie apart in memory: ask for later ones early.
            if (col >= 0 && i + kAhead < n) prefetchValue(primary[i + kAhead].v.data() + col);
            const Value* v = col >= 0 ? &primary[i].v[col] : &computed[i];
            vals[i] = v;
            if (v->isNull()) {
                K.null[i] = 1;
                continue;
            }
            if (seen == Seen::Mixed) continue;
            const VType t = v->type();
            if (seen == Seen::Nothing) {
                if (t == VType::String) {
                    seen = Seen::Text;
                    textId.assign(n, -1);
                    ids.reserve(n / 4 + 16);
                } else if (t != VType::Double && v->isNumeric()) {
                    seen = Seen::Number;
                    numbers.resize(n);
                } else {
                    seen = Seen::Mixed;
                    continue;
                }
            }
            if (seen == Seen::Text) {
                const std::string* text = v->textPtr();
                if (!text) {
                    seen = Seen::Mixed;
                    continue;
                }
                auto [it, added] = ids.try_emplace(*text, static_cast<long long>(distinct.size()));
                if (added) distinct.push_back(text);
                textId[i] = it->second;
            } else {
                if (t == VType::Double || !v->isNumeric()) {
                    seen = Seen::Mixed;
                    continue;
                }
                const Decimal* d = v->decimalPtr();
                numbers[i] = d ? *d : v->dec();
                scale = std::max(scale, numbers[i].scale());
            }
        }
        if (seen == Seen::Nothing || seen == Seen::Text) {
            // Texts become their rank among the distinct texts, so that the
            // sort itself compares integers.
            K.kind = KeyValues::Scaled;
            K.scaled.assign(n, 0);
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
                if (!K.null[i]) K.scaled[i] = rank[textId[i]];
        } else if (seen == Seen::Number) {
            // Small numbers brought to one scale compare as integers; the
            // decimals themselves only where they do not fit.
            bool fits = scale <= 9;
            const __int128 limit = static_cast<__int128>(1) << 62;
            if (fits) {
                K.scaled.resize(n);
                for (size_t i = 0; i < n && fits; ++i) {
                    if (K.null[i]) continue;
                    const Decimal& d = numbers[i];
                    __int128 m = d.mantissa();
                    for (int p = d.scale(); p < scale && fits; ++p) {
                        m *= 10;
                        fits = m < limit && m > -limit;
                    }
                    fits = fits && m < limit && m > -limit;
                    K.scaled[i] = static_cast<long long>(m);
                }
            }
            if (fits) {
                K.kind = KeyValues::Scaled;
            } else {
                K.kind = KeyValues::Number;
                K.scaled.clear();
                K.number = std::move(numbers);
            }
        } else {
            K.kind = KeyValues::General;
            K.general.reserve(n);
            for (const Value* v : vals) K.general.push_back(*v);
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
    // Every key an integer of a small range: each row becomes one 64-bit
    // number (the keys' offsets from their least value, then the row
    // number, so that equal keys keep their order), sorted as such.
    bool packed = false;
    if (allScaled) {
        std::vector<long long> lo(nk, 0), hi(nk, 0);
        std::vector<int> bits(nk, 0);
        int total = std::bit_width(n);
        bool fits = true;
        for (size_t k = 0; k < nk && fits; ++k) {
            bool any = false;
            for (size_t i = 0; i < n; ++i) {
                if (kv[k].null[i]) continue;
                long long v = keys[k].desc ? -kv[k].scaled[i] : kv[k].scaled[i];
                if (!any || v < lo[k]) lo[k] = v;
                if (!any || v > hi[k]) hi[k] = v;
                any = true;
            }
            // room below the least value (nulls first) and above the
            // greatest (nulls last when descending)
            __int128 span = static_cast<__int128>(hi[k]) - lo[k] + 2;
            fits = span < (static_cast<__int128>(1) << 62);
            if (!fits) break;
            bits[k] = std::bit_width(static_cast<unsigned long long>(span));
            total += bits[k];
        }
        if (fits && total <= 64) {
            const int rowBits = std::bit_width(n);
            std::vector<unsigned long long> e(n);
            for (size_t i = 0; i < n; ++i) {
                unsigned long long key = 0;
                for (size_t k = 0; k < nk; ++k) {
                    long long t = kv[k].null[i] ? (keys[k].desc ? hi[k] + 1 : lo[k] - 1)
                                                : (keys[k].desc ? -kv[k].scaled[i] : kv[k].scaled[i]);
                    key = (key << bits[k]) | static_cast<unsigned long long>(t - (lo[k] - 1));
                }
                e[i] = rowBits ? (key << rowBits) | i : key;
            }
            radixSort(e, rowBits, total);
            const unsigned long long rowMask = rowBits ? (~0ULL >> (64 - rowBits)) : 0;
            for (size_t i = 0; i < n; ++i) idx[i] = static_cast<size_t>(e[i] & rowMask);
            packed = true;
        }
    }
    if (packed) {
        // sorted above
    } else if (allScaled) {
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
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            // a row's entry may straddle two cache lines: both
            const char* ahead = reinterpret_cast<const char*>(&primary[idx[i + kAhead]]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(GridRow) - 1);
        }
        sorted.push_back(std::move(primary[idx[i]]));
    }
    primary = std::move(sorted);
    const bool wasTyped = typedValid();
    typed.columns = touchKeepingTyped();
    sortTyped(wasTyped, idx);
    dw.editPending_ = false;
    notify([&](GridListener& l, DataWindow& view) { l.rowsChanged(view, 0, 0); });
    return 1;
}

// Sort keys "name [A|D], expression [A|D], ...": commas inside
// parentheses or quotes belong to the key. Each key is a column or an
// expression over the row; false for an empty or broken key.
bool DataGrid::Impl::parseSortKeys(const std::string& text, std::vector<SortKey>& keys) const {
    keys.clear();
    if (text::trimSpace(text).empty()) return true;
    std::vector<std::string> parts;
    std::string cur;
    int depth = 0;
    char q = 0;
    for (char ch : text) {
        if (q) {
            cur += ch;
            if (ch == q) q = 0;
            continue;
        }
        if (ch == '\'' || ch == '"') q = ch;
        if (ch == '(') ++depth;
        if (ch == ')') --depth;
        if (ch == ',' && depth == 0) {
            parts.push_back(cur);
            cur.clear();
            continue;
        }
        cur += ch;
    }
    parts.push_back(cur);
    for (auto& p : parts) {
        std::string t = text::trimSpace(p);
        if (t.empty()) return false;
        SortKey k;
        auto sp = t.find_last_of(" \t");
        if (sp != std::string::npos) {
            std::string dir = text::lowerAscii(text::trimSpace(t.substr(sp + 1)));
            if (dir == "a" || dir == "d" || dir == "asc" || dir == "desc") {
                k.desc = dir[0] == 'd';
                t = text::trimSpace(t.substr(0, sp));
            }
        }
        k.column = def().columnIndex(text::lowerAscii(t));
        if (k.column < 0) {
            std::string err;
            k.expr = compile(t, err);
            if (!k.expr) return false;
        }
        keys.push_back(std::move(k));
    }
    return true;
}

}  // namespace host
