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

std::unique_ptr<Expression> DataWindow::Impl::compile(const std::string& text, std::string& error) const {
    Resolver r(*this);
    return Expression::compile(text, r, error);
}

Expression* DataWindow::Impl::compiled(Compiled& c, const std::string& text) {
    if (!c.tried) {
        c.tried = true;
        c.expr = compile(text, c.error);
    }
    return c.expr.get();
}

Value DataWindow::Impl::computeValue(int index, long row, const Ctx& ctx) {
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

void DataWindow::Impl::buildGroups() {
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

std::pair<long, long> DataWindow::Impl::groupRange(int level, long row) {
    if (level < 1 || level > static_cast<int>(def().groups.size())) return {1, static_cast<long>(primary.size())};
    buildGroups();
    for (auto& rg : groupRanges[level - 1])
        if (row >= rg.first && row <= rg.second) return rg;
    return {1, static_cast<long>(primary.size())};
}

}  // namespace host
