// Expressions over the grid's rows: compiled expressions, computed fields
// and group ranges.
#include <algorithm>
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

// Evaluates expressions over the grid's rows and keeps the results while version stays the same.
// computeValue and buildGroups take their expressions from compiled, which parses a text once per
// slot, and groupRange calls buildGroups before it searches. A change to the primary rows has to
// raise version, or cached aggregates and group ranges go on describing the old data.
std::unique_ptr<Expression> DataGrid::Impl::compile(const std::string& text, std::string& error) const {
    Resolver r(*this);
    return Expression::compile(text, r, error);
}

// A text that fails is remembered too, so the result is null on later calls without a new parse.
// The slot ignores text after the first call, so it can serve one text until it is reset.
Expression* DataGrid::Impl::compiled(Compiled& c, const std::string& text) {
    if (!c.tried) {
        c.tried = true;
        c.expr = compile(text, c.error);
    }
    return c.expr.get();
}

Value DataGrid::Impl::computeValue(int index, long row, const Ctx& ctx) {
    if (index < 0 || index >= static_cast<int>(computes.size())) return Value();
    // Stops computes that lead back to themselves: with more than 40 evaluations open the result
    // is an empty Value.
    if (evalDepth > 40) return Value();
    const ObjectDef& o = def().objects[computeObj[index]];
    auto it = o.props.find("expression");
    if (it == o.props.end()) return Value();
    Expression* e = compiled(computes[index], it->second);
    if (!e) return Value();
    // The key holds just the compute and the row, so results for other row sets or with ctx.text
    // must stay out.
    bool cache = e->hasAggregate() && &ctx.rows == &primary && !ctx.text;
    // The row takes the low 40 bits: index 2, row 5 gives 2199023255552 + 5.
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

// The rows of every group level, built once per version of the data in
// one pass per level: a level breaks where its keys change or where an
// outer level breaks.
void DataGrid::Impl::buildGroups() {
    if (groupVersion == version && groupRanges.size() == def().groups.size()) return;
    groupVersion = version;
    const size_t levels = def().groups.size();
    groupRanges.assign(levels, {});
    if (groupKeys.size() != levels) {
        groupKeys.clear();
        groupKeys.resize(levels);
        for (size_t g = 0; g < levels; ++g) groupKeys[g].resize(def().groups[g].by.size());
    }
    Ctx ctx(*this, primary);
    const long n = static_cast<long>(primary.size());
    std::vector<char> outerBreak(static_cast<size_t>(n) + 2, 0);  // a group of an outer level starts here
    for (size_t g = 0; g < levels; ++g) {
        const auto& by = def().groups[g].by;
        std::vector<Expression*> exprs(by.size());
        for (size_t k = 0; k < by.size(); ++k) exprs[k] = compiled(groupKeys[g][k], by[k]);
        std::vector<Value> keys(by.size()), prev(by.size());
        long start = 1;
        for (long r = 1; r <= n; ++r) {
            // A key that does not compile is null in every row and so never breaks a group.
            for (size_t k = 0; k < by.size(); ++k) keys[k] = exprs[k] ? exprs[k]->evaluate(ctx, r) : Value();
            bool same = r > 1 && !outerBreak[static_cast<size_t>(r)];
            for (size_t k = 0; same && k < keys.size(); ++k)
                same = (keys[k].isNull() && prev[k].isNull()) ||
                       (!keys[k].isNull() && !prev[k].isNull() && keys[k] == prev[k]);
            if (r > 1 && !same) {
                groupRanges[g].push_back({start, r - 1});
                start = r;
            }
            std::swap(keys, prev);
        }
        if (n > 0) groupRanges[g].push_back({start, n});
        // Marked after the level is done, for the levels below: keys A A B give {1,2} and {3,3},
        // and the next level then breaks at row 3 even if its own key stays the same.
        for (auto& rg : groupRanges[g]) outerBreak[static_cast<size_t>(rg.first)] = 1;
    }
}

// The group of a level that holds a row, found by binary search.
std::pair<long, long> DataGrid::Impl::groupRange(int level, long row) {
    const long n = static_cast<long>(primary.size());
    if (level < 1 || level > static_cast<int>(def().groups.size())) return {1, n};
    buildGroups();
    const auto& ranges = groupRanges[static_cast<size_t>(level - 1)];
    // Finds the first range that starts after the row; the one before it is the candidate. A level
    // or row outside the groups gets the whole buffer.
    auto it = std::upper_bound(ranges.begin(), ranges.end(), row,
                               [](long r, const std::pair<long, long>& rg) { return r < rg.first; });
    if (it == ranges.begin()) return {1, n};
    --it;
    if (row > it->second) return {1, n};
    return *it;
}

}  // namespace host
