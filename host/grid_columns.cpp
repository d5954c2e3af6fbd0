// Typed columns of the grid: a column of the primary and filter buffers
// held as compact arrays (a number at one scale, or the index of a distinct
// text), made once and kept while the data stays the same, so that a filter
// or a sort reads a few bytes per row instead of the rows' values.
#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "host/grid_internal.h"

namespace host {

namespace {

// Rows ahead whose value a scan asks the memory for before it reads it.
constexpr size_t kAhead = 32;

}  // namespace

namespace {

// Makes the typed form of one column from its values, given row by row.
class TypedBuilder {
public:
    TypedBuilder(int col, TypedColumn& tc, size_t primaryRows, size_t filterRows) : col_(col), tc_(tc) {
        rows_[0] = primaryRows;
        rows_[1] = filterRows;
        for (int p = 0; p < 2; ++p) {
            tc_.part[p].null.assign(rows_[p], 0);
            tc_.part[p].key.assign(rows_[p], 0);
        }
    }
    int column() const { return col_; }
    bool mixed() const { return seen_ == Seen::Mixed; }

    // The value of row i of part p: a text becomes the index of its
    // distinct text, a number its decimal.
    void add(int p, size_t i, const Value& v) {
        if (seen_ == Seen::Mixed) return;
        TypedColumn::Part& part = tc_.part[p];
        if (v.isNull()) {
            part.null[i] = 1;
            return;
        }
        if (const std::string* text = v.textPtr()) {
            if (seen_ == Seen::Number) {
                seen_ = Seen::Mixed;
                return;
            }
            seen_ = Seen::Text;
            auto [it, added] = ids_.try_emplace(*text, static_cast<long long>(distinct_.size()));
            if (added) distinct_.push_back(*text);
            part.key[i] = it->second;
            return;
        }
        if (v.type() == VType::Double || !v.isNumeric() || seen_ == Seen::Text) {
            seen_ = Seen::Mixed;
            return;
        }
        if (seen_ == Seen::Nothing) {
            seen_ = Seen::Number;
            numbers_[0].resize(rows_[0]);
            numbers_[1].resize(rows_[1]);
        }
        const Decimal* d = v.decimalPtr();
        decimals_ = decimals_ && d;
        Decimal& out = numbers_[p][i];
        out = d ? *d : v.dec();
        scale_ = std::max(scale_, out.scale());
    }

    void finish() {
        if (seen_ == Seen::Mixed || seen_ == Seen::Nothing) {
            // nothing to gain (no values) or no single kind: the rows are read
            tc_ = TypedColumn{};
            return;
        }
        if (seen_ == Seen::Text) {
            tc_.kind = TypedColumn::Kind::Text;
            tc_.texts.reserve(distinct_.size());
            for (std::string_view t : distinct_) tc_.texts.emplace_back(t);
            // the texts' order is made when a sort asks for it (rankTexts)
            return;
        }
        // Numbers at one scale, as long as every one fits in 62 bits.
        const __int128 limit = static_cast<__int128>(1) << 62;
        for (int p = 0; p < 2; ++p) {
            TypedColumn::Part& part = tc_.part[p];
            for (size_t i = 0; i < part.key.size(); ++i) {
                if (part.null[i]) continue;
                const Decimal& d = numbers_[p][i];
                __int128 m = d.mantissa();
                for (int s = d.scale(); s < scale_ && m < limit && m > -limit; ++s) m *= 10;
                if (m >= limit || m <= -limit) {
                    tc_ = TypedColumn{};
                    return;
                }
                part.key[i] = static_cast<long long>(m);
            }
        }
        tc_.kind = TypedColumn::Kind::Number;
        tc_.decimals = decimals_;
        tc_.scale = scale_;
    }

private:
    enum class Seen { Nothing, Text, Number, Mixed };
    int col_;
    TypedColumn& tc_;
    size_t rows_[2];
    Seen seen_ = Seen::Nothing;
    std::unordered_map<std::string_view, long long> ids_;  // views into the rows' values
    std::vector<std::string_view> distinct_;
    std::vector<Decimal> numbers_[2];
    bool decimals_ = true;
    int scale_ = 0;
};

}  // namespace

void DataGrid::Impl::makeTyped(const std::vector<int>& cols) {
    if (!typedValid()) {
        typed.columns.clear();
        typed.version = version;
    }
    std::vector<TypedBuilder> builders;
    for (int col : cols) {
        if (col < 0 || col >= ncols()) continue;
        auto [it, added] = typed.columns.try_emplace(col);
        if (added) builders.emplace_back(col, it->second, primary.size(), filtered.size());
    }
    if (builders.empty()) return;
    // One pass over the rows reads each value of the columns once.
    const Rows* parts[2] = {&primary, &filtered};
    for (int p = 0; p < 2; ++p) {
        const Rows& rows = *parts[p];
        const size_t n = rows.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n) {
                const Value* ahead = rows[i + kAhead].v.data();
                for (const TypedBuilder& b : builders) __builtin_prefetch(ahead + b.column());
            }
            const Value* values = rows[i].v.data();
            for (TypedBuilder& b : builders) b.add(p, i, values[b.column()]);
        }
    }
    for (TypedBuilder& b : builders) b.finish();
}

void DataGrid::Impl::rankTexts(TypedColumn& tc) {
    if (tc.kind != TypedColumn::Kind::Text || tc.rank.size() == tc.texts.size()) return;
    // the code page order of the distinct texts; texts that compare equal
    // share a rank
    std::vector<size_t> order(tc.texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return compareText(tc.texts[a], tc.texts[b]) < 0; });
    tc.rank.assign(tc.texts.size(), 0);
    for (size_t r = 0; r < order.size(); ++r) {
        if (r > 0 && compareText(tc.texts[order[r - 1]], tc.texts[order[r]]) == 0)
            tc.rank[order[r]] = tc.rank[order[r - 1]];
        else
            tc.rank[order[r]] = static_cast<long long>(r);
    }
}

const TypedColumn* DataGrid::Impl::typedColumn(int col) {
    if (col < 0 || col >= ncols()) return nullptr;
    if (!typedValid() || !typed.columns.count(col)) makeTyped({col});
    const TypedColumn& tc = typed.columns.at(col);
    return tc.kind == TypedColumn::Kind::Other ? nullptr : &tc;
}

void DataGrid::Impl::touchCell(const GridRow& r, int col) {
    const bool valid = typedValid() && !typed.columns.empty();
    ++version;
    if (!valid) {
        typed.columns.clear();
        return;
    }
    typed.version = version;
    // the row's place in the buffers the typed columns hold
    int part = -1;
    size_t i = 0;
    const Rows* parts[2] = {&primary, &filtered};
    for (int p = 0; p < 2 && part < 0; ++p) {
        const Rows& rows = *parts[p];
        if (!rows.empty() && &r >= rows.data() && &r < rows.data() + rows.size()) {
            part = p;
            i = static_cast<size_t>(&r - rows.data());
        }
    }
    auto it = typed.columns.find(col);
    if (part < 0 || it == typed.columns.end()) return;  // a deleted row, or a column no filter read
    TypedColumn& tc = it->second;
    TypedColumn::Part& P = tc.part[part];
    const Value& v = r.v[static_cast<size_t>(col)];
    if (tc.kind == TypedColumn::Kind::Other || i >= P.key.size()) return;
    if (v.isNull()) {
        P.null[i] = 1;
        P.key[i] = 0;
        return;
    }
    if (tc.kind == TypedColumn::Kind::Text) {
        if (const std::string* text = v.textPtr()) {
            // a text of its own at the end (equal texts may repeat; the
            // ranks are made again when a sort asks)
            P.null[i] = 0;
            P.key[i] = static_cast<long long>(tc.texts.size());
            tc.texts.push_back(*text);
            return;
        }
    } else if (v.type() != VType::Double && v.isNumeric()) {
        // the number at the column's scale, where it fits
        const Decimal* d = v.decimalPtr();
        const Decimal n = d ? *d : v.dec();
        __int128 m = n.mantissa();
        const __int128 limit = static_cast<__int128>(1) << 62;
        for (int s = n.scale(); s < tc.scale && m < limit && m > -limit; ++s) m *= 10;
        if (n.scale() <= tc.scale && m < limit && m > -limit) {
            P.null[i] = 0;
            P.key[i] = static_cast<long long>(m);
            tc.decimals = tc.decimals && d;
            return;
        }
    }
    // anything else: this column is read again when it is needed
    typed.columns.erase(it);
}

void DataGrid::Impl::filterTyped(bool valid, const std::vector<char>& keepP, const std::vector<char>& backF) {
    if (!valid) {
        typed.columns.clear();
        return;
    }
    const size_t kept = static_cast<size_t>(std::count(keepP.begin(), keepP.end(), 1) + std::count(backF.begin(), backF.end(), 1));
    const size_t all = keepP.size() + backF.size();
    for (auto& [col, tc] : typed.columns) {
        if (tc.kind == TypedColumn::Kind::Other) continue;
        TypedColumn::Part np, nf;
        np.null.resize(kept);
        np.key.resize(kept);
        nf.null.resize(all - kept);
        nf.key.resize(all - kept);
        size_t a = 0, b = 0;
        auto move = [&](const TypedColumn::Part& from, const std::vector<char>& keep) {
            for (size_t i = 0; i < keep.size(); ++i) {
                if (keep[i]) {
                    np.null[a] = from.null[i];
                    np.key[a++] = from.key[i];
                } else {
                    nf.null[b] = from.null[i];
                    nf.key[b++] = from.key[i];
                }
            }
        };
        move(tc.part[0], keepP);
        move(tc.part[1], backF);
        tc.part[0] = std::move(np);
        tc.part[1] = std::move(nf);
    }
    typed.version = version;
}

void DataGrid::Impl::sortTyped(bool valid, const std::vector<size_t>& idx) {
    if (!valid) {
        typed.columns.clear();
        return;
    }
    for (auto& [col, tc] : typed.columns) {
        if (tc.kind == TypedColumn::Kind::Other) continue;
        TypedColumn::Part& P = tc.part[0];
        TypedColumn::Part out;
        out.null.resize(idx.size());
        out.key.resize(idx.size());
        for (size_t i = 0; i < idx.size(); ++i) {
            out.null[i] = P.null[idx[i]];
            out.key[i] = P.key[idx[i]];
        }
        P = std::move(out);
    }
    typed.version = version;
}

}  // namespace host
