// Built-in scenario steps: grids by script (Modify, SetItem, computed
// fields, finding a row, exact cell texts) and reports read through a data
// store (rows, group trailers, summary band).
#include <algorithm>

#include "host/datawindow.h"
#include "tests/scenario/steps.h"

namespace scenario {

using host::text::lowerAscii;

namespace {

const char* bandKindName(host::RenderedBand::Kind k) {
    switch (k) {
        case host::RenderedBand::Kind::Header: return "header";
        case host::RenderedBand::Kind::GroupHeader: return "header.";
        case host::RenderedBand::Kind::Detail: return "detail";
        case host::RenderedBand::Kind::GroupTrailer: return "trailer.";
        case host::RenderedBand::Kind::Summary: return "summary";
        case host::RenderedBand::Kind::Footer: return "footer";
    }
    return "";
}

std::string bandName(const host::RenderedBand& b) {
    std::string n = bandKindName(b.kind);
    if (n.back() == '.') n += std::to_string(b.group);
    return n;
}

// The items' texts of a band in the order of their x positions.
std::string bandText(const host::RenderedBand& b) {
    std::vector<const host::RenderedItem*> items;
    for (auto& it : b.items)
        if (!it.text.empty()) items.push_back(&it);
    std::stable_sort(items.begin(), items.end(), [](auto* a, auto* c) { return a->x < c->x; });
    std::string t;
    for (auto* it : items) t += (t.empty() ? "" : " | ") + it->text;
    return t;
}

}  // namespace

void registerGridSteps() {
    // A data store of the session for a report or a list: retrieved with
    // the arguments in the definition's types.
    addCommand("datastore", [](Context& ctx, const Step& s) {
        need(s, 2, "datastore NAME DATAOBJECT [ARGUMENT]...");
        auto ds = std::make_unique<host::DataStore>(s.args[0]);
        if (ds->SetDataObject(s.args[1]) != 1) throw StepError("no grid definition " + s.args[1]);
        ds->SetTransObject(*ctx.tx);
        const auto& want = ds->definition()->arguments;
        if (s.args.size() - 2 != want.size())
            throw StepError(s.args[1] + " takes " + std::to_string(want.size()) + " argument(s)");
        host::Values args;
        for (std::size_t i = 0; i < want.size(); ++i) {
            const std::string& t = s.args[i + 2];
            args.push_back(lowerAscii(t) == "null" && !s.quoted[i + 2] ? host::Value::null(want[i].type)
                                                                   : host::Value(t).as(want[i].type));
        }
        long n = ds->Retrieve(args);
        if (n < 0) throw StepError("the retrieve of " + s.args[1] + " failed: " + ds->lastMessage());
        ctx.datastores[s.args[0]] = std::move(ds);
    });

    addCommand("modify", [](Context& ctx, const Step& s) {
        need(s, 2, "modify GRID \"TEXT\" [= ANSWER]");
        host::DataGrid& dw = grid(ctx, s.args[0]);
        if (s.args.size() > 2) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 2) throw StepError("usage: modify GRID \"TEXT\" [= ANSWER]");
            ctx.expect(s, "the answer of Modify", e, dw.Modify(l[1]));
            return;
        }
        std::string err = dw.Modify(s.args[1]);
        if (!err.empty()) throw StepError("Modify refused \"" + s.args[1] + "\": " + err);
    });

    addCommand("setitem", [](Context& ctx, const Step& s) {
        need(s, 4, "setitem GRID ROW COLUMN VALUE");
        host::DataGrid& dw = grid(ctx, s.args[0]);
        int col = columnOf(dw, s.args[2]);
        bool null = lowerAscii(s.args[3]) == "null" && !s.quoted[3];
        host::Value v = null ? host::Value::null(dw.definition()->columns[col - 1].type) : columnValue(dw, col, s.args[3]);
        if (dw.SetItem(rowOf(dw, s.args[1]), col, v) != 1)
            throw StepError("SetItem refused row " + s.args[1] + " column " + s.args[2] + " value \"" + s.args[3] + "\"");
    });

    // The text exactly, not by number: "10" does not match "10.00".
    addCommand(
        "celltext",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() != 3) throw StepError("usage: celltext GRID ROW COLUMN = TEXT");
            host::DataGrid& dw = grid(ctx, l[0]);
            long row = checkedRow(ctx, s, dw, l[0], l[1]);
            if (!row) return;
            std::string got = valueText(itemOf(dw, row, l[2]));
            std::string want = e == "''" ? std::string() : e;
            if (got != want) ctx.fail(s, l[0] + " row " + l[1] + " " + l[2] + ": expected exactly \"" + want + "\", got \"" + got + "\"");
        },
        true);

    addCommand(
        "find",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() < 3) throw StepError("usage: find GRID COLUMN VALUE [COLUMN VALUE]... = ROW");
            host::DataGrid& dw = grid(ctx, l[0]);
            ctx.expect(s, "the row of " + l[0] + " found", e, std::to_string(findRow(dw, l, 1)));
        },
        true);

    // band GRID KIND [N] [ITEM] = TEXT: the Nth band of a kind (header,
    // header.1, detail, trailer.1, summary, footer) as rendered, its items'
    // texts in x order separated by " | ", or one item's text.
    addCommand(
        "band",
        [](Context& ctx, const Step& s) {
            auto [l, e] = splitExpect(s);
            if (l.size() < 2 || l.size() > 4) throw StepError("usage: band GRID KIND [N] [ITEM] = TEXT");
            host::DataGrid& dw = grid(ctx, l[0]);
            std::string kind = lowerAscii(l[1]);
            long nth = 1;
            std::string item;
            std::size_t i = 2;
            if (i < l.size() && isNumber(l[i], nth)) ++i;
            if (i < l.size()) item = lowerAscii(l[i++]);
            long seen = 0;
            for (const auto& b : dw.Render()) {
                if (bandName(b) != kind || ++seen != nth) continue;
                if (item.empty()) return (void)ctx.expect(s, kind + " band " + std::to_string(nth), e, bandText(b));
                for (auto& it : b.items)
                    if (lowerAscii(it.name) == item) return (void)ctx.expect(s, kind + " band " + std::to_string(nth) + " " + item, e, it.text);
                return ctx.fail(s, "the " + kind + " band " + std::to_string(nth) + " has no item " + item);
            }
            ctx.fail(s, l[0] + " shows " + std::to_string(seen) + " " + kind + " band(s), not " + std::to_string(nth));
        },
        true);
}

void registerBlockSteps() {
    // A table inside a case: its steps once per row, in the same session.
    addPrep("table", [](Context& ctx, const Step& s) { ctx.runTable(s); });
}

}  // namespace scenario
