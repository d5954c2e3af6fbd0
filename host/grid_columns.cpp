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

const TypedColumn* DataGrid::Impl::typedColumn(int col) {
    if (col < 0 || col >= ncols()) return nullptr;
    if (!typedValid()) {
        typed.columns.clear();
        typed.version = version;
    }
    auto [it, added] = typed.columns.try_emplace(col);
    if (added) buildTypedColumn(col, it->second);
    return it->second.kind == TypedColumn::Kind::Other ? nullptr : &it->second;
}

void DataGrid::Impl::buildTypedColumn(int col, TypedColumn& tc) const {
    enum class Seen { Nothing, Text, Number, Mixed } seen = Seen::Nothing;
    std::unordered_map<std::string_view, long long> ids;
    std::vector<std::string_view> distinct;
    std::vector<Decimal> numbers[2];
    bool decimals = true;
    int scale = 0;
    const Rows* parts[2] = {&primary, &filtered};
    // One pass over the rows reads each value once: a text becomes the
    // index of its distinct text, a number its decimal.
    for (int p = 0; p < 2 && seen != Seen::Mixed; ++p) {
        const Rows& rows = *parts[p];
        const size_t n = rows.size();
        TypedColumn::Part& part = tc.part[p];
        part.null.assign(n, 0);
        part.key.assign(n, 0);
        for (size_t i = 0; i < n && seen != Seen::Mixed; ++i) {
            if (i + kAhead < n) __builtin_prefetch(rows[i + kAhead].v.data() + col);
            const Value& v = rows[i].v[col];
            if (v.isNull()) {
                part.null[i] = 1;
                continue;
            }
            const VType t = v.type();
            if (const std::string* text = v.textPtr()) {
                if (seen == Seen::Number) seen = Seen::Mixed;
                if (seen == Seen::Mixed) break;
                seen = Seen::Text;
                auto [it, added] = ids.try_emplace(*text, static_cast<long long>(distinct.size()));
                if (added) distinct.push_back(*text);
                part.key[i] = it->second;
            } else if (t != VType::Double && v.isNumeric()) {
                if (seen == Seen::Text) seen = Seen::Mixed;
                if (seen == Seen::Mixed) break;
                if (seen == Seen::Nothing) {
                    seen = Seen::Number;
                    numbers[0].resize(primary.size());
                    numbers[1].resize(filtered.size());
                }
                const Decimal* d = v.decimalPtr();
                decimals = decimals && d;
                Decimal& out = numbers[p][i];
                out = d ? *d : v.dec();
                scale = std::max(scale, out.scale());
            } else {
                seen = Seen::Mixed;
            }
        }
    }
    if (seen == Seen::Mixed || seen == Seen::Nothing) {
        // nothing to gain (no values) or no single kind: the rows are read
        tc = TypedColumn{};
        return;
    }
    if (seen == Seen::Text) {
        tc.kind = TypedColumn::Kind::Text;
        tc.texts.reserve(distinct.size());
        for (std::string_view t : distinct) tc.texts.emplace_back(t);
        // the code page order of the distinct texts; texts that compare
        // equal share a rank
        std::vector<size_t> order(tc.texts.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return compareText(tc.texts[a], tc.texts[b]) < 0; });
        tc.rank.assign(tc.texts.size(), 0);
        for (size_t r = 0; r < order.size(); ++r) {
            if (r > 0 && compareText(tc.texts[order[r - 1]], tc.texts[order[r]]) == 0) tc.rank[order[r]] = tc.rank[order[r - 1]];
            else tc.rank[order[r]] = static_cast<long long>(r);
        }
        return;
    }
    // Numbers at one scale, as long as every one fits in 62 bits.
    const __int128 limit = static_cast<__int128>(1) << 62;
    for (int p = 0; p < 2; ++p) {
        TypedColumn::Part& part = tc.part[p];
        for (size_t i = 0; i < part.key.size(); ++i) {
            if (part.null[i]) continue;
            const Decimal& d = numbers[p][i];
            __int128 m = d.mantissa();
            for (int s = d.scale(); s < scale; ++s) {
                m *= 10;
                if (m >= limit || m <= -limit) {
                    tc = TypedColumn{};
                    return;
                }
            }
            if (m >= limit || m <= -limit) {
                tc = TypedColumn{};
                return;
            }
            part.key[i] = static_cast<long long>(m);
        }
    }
    tc.kind = TypedColumn::Kind::Number;
    tc.decimals = decimals;
    tc.scale = scale;
}

void DataGrid::Impl::filterTyped(bool valid, const std::vector<char>& keepP, const std::vector<char>& backF) {
    if (!valid) {
        typed.columns.clear();
        return;
    }
    for (auto& [col, tc] : typed.columns) {
        if (tc.kind == TypedColumn::Kind::Other) continue;
        TypedColumn::Part np, nf;
        const TypedColumn::Part& P = tc.part[0];
        const TypedColumn::Part& F = tc.part[1];
        np.null.reserve(P.null.size() + F.null.size());
        np.key.reserve(P.null.size() + F.null.size());
        for (size_t i = 0; i < P.null.size(); ++i) {
            TypedColumn::Part& to = keepP[i] ? np : nf;
            to.null.push_back(P.null[i]);
            to.key.push_back(P.key[i]);
        }
        for (size_t i = 0; i < F.null.size(); ++i) {
            TypedColumn::Part& to = backF[i] ? np : nf;
            to.null.push_back(F.null[i]);
            to.key.push_back(F.key[i]);
        }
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
