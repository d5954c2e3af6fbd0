// The grid's render model, display texts and printing.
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

// Turns the bands from Render into plain text, one line per band with its items separated by tabs.
// Print uses this as the job's content.
std::string DataGrid::renderText() const {
    std::string out;
    for (auto& band : Render()) {
        std::vector<const RenderedItem*> items;
        for (auto& i : band.items) items.push_back(&i);
        // Items arrive with columns before objects, so they are put in reading order: top to
        // bottom, then left to right. The stable sort keeps items at the same position in the
        // order Render gave them.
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
        // An empty item still takes its place, so "A", "" and "B" give "A\t\tB", but a band whose
        // texts are all empty adds no line.
        if (any) out += line + "\n";
    }
    return out;
}

int DataGrid::Print(bool preview) {
    if (!def_) return -1;
    // The text is taken from the buffer, so an edit in progress is settled first; one that is
    // rejected and kept in the editor stops the printing.
    if (impl_->acceptPending() == Accept::RejectedKeep) return -1;
    PrintJob job;
    auto t = def_->props.find("title");
    job.title = t != def_->props.end() && !t->second.empty() ? t->second : dataObject_;
    job.content = renderText();
    job.preview = preview;
    // The grid as laid out (a control's; a data store prints its text), on
    // the current printer.
    if (const DataWindow* shown = control()) job.grids.push_back(shown);
    job.askPrinter = false;
    return ui().print(job) == 1 ? 1 : -1;
}

// Text of one cell as the user sees it, with row and column counted from 1. Anything out of range
// gives an empty string.
std::string DataGrid::displayText(long row, int column) const {
    if (!def_ || row < 1 || row > RowCount() || column < 1 || column > impl_->ncols()) return "";
    const ColumnDef& c = def_->columns[column - 1];
    const Value& v = impl_->primary[row - 1].v[column - 1];
    // Columns with a code table or a dropdown grid show the display text for the stored code, and
    // their format isn't consulted.
    if (!c.edit.codes.empty() || c.edit.style == "dddw") return impl_->displayOf(column - 1, v);
    // The format is evaluated for this row, so it can differ from row to row. A null gives an
    // empty text if there is no format, but with one it goes to FormatValue like other values.
    std::string fmt = impl_->evalProperty(c.name, "format", row);
    if (fmt.empty() || text::lowerAscii(fmt) == "[general]") return v.isNull() ? "" : v.str();
    return FormatValue(v, fmt);
}

// Builds the bands from top to bottom: header, then for each row its group headers, detail and
// group trailers, and finally summary and footer. Positions, colours and visibility go through
// evalProperty, so they may depend on the row.
std::vector<RenderedBand> DataGrid::Render() const {
    std::vector<RenderedBand> out;
    if (!def_) return out;
    Impl& im = *impl_;
    const GridDef& d = *def_;
    // Reads the leading whole number and falls back to the default for an empty text, "?" or one
    // without a number: "12px" gives 12, "abc" the default.
    auto num = [](const std::string& s, int dflt) {
        if (s.empty() || s == "?") return dflt;
        char* end = nullptr;
        long v = std::strtol(s.c_str(), &end, 10);
        return end == s.c_str() ? dflt : static_cast<int>(v);
    };
    // Returns -1 for a band without a colour. The property is read directly, not through
    // evalProperty, so for one with an expression the number before the tab counts.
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
                // A repeated value is blanked in the text while it.value keeps it. Two nulls count
                // as equal, a null and a value don't. With values 7, 7, 8 in consecutive rows of a
                // group, the second row shows nothing.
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
                // In an empty grid the row is 0, and the compute is asked for row 1 instead. The
                // object's properties still use row 0 and so take their defaults.
                it.value = im.computeValue(k, std::max(row, 1L), ctx);
                std::string fmt = im.evalProperty(o.name, "format", row);
                it.text = (fmt.empty() || text::lowerAscii(fmt) == "[general]") ? (it.value.isNull() ? "" : it.value.str())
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
    // A band of one kind: its colour and items by band name, the items
    // those of `itemRow` (`prevRow` the row before it, 0 none).
    auto band = [&](RenderedBand::Kind kind, const std::string& name, int group, long row, long itemRow,
                    long prevRow) {
        RenderedBand b;
        b.kind = kind;
        b.group = group;
        b.row = row;
        b.background = bandColor(name);
        b.items = bandItems(name, itemRow, prevRow);
        return b;
    };
    using Kind = RenderedBand::Kind;
    long n = RowCount();
    // The header belongs to no row, so its own row is 0, but its items are taken from row 1 if
    // there is one.
    out.push_back(band(Kind::Header, "header", 0, 0, n > 0 ? 1 : 0, 0));
    const int ng = static_cast<int>(d.groups.size());
    // The group ranges read in the loop below depend on this having run.
    if (ng) im.buildGroups();
    for (long r = 1; r <= n; ++r) {
        // Headers open from the outermost group inward and trailers close from the innermost
        // outward, so the bands nest. If group 1 covers rows 1 to 3 and group 2 ends at rows 2 and
        // 3, row 3 is followed by trailer.2, then trailer.1.
        for (int g = 1; g <= ng; ++g) {
            auto rg = im.groupRange(g, r);
            if (rg.first == r) out.push_back(band(Kind::GroupHeader, "header." + std::to_string(g), g, r, r, 0));
        }
        long prev = 0;
        if (r > 1) {
            prev = r - 1;
            // The first row of a group at any level has no previous row to compare with, so
            // suppressed columns show their value again under a new group header.
            for (int g = 1; g <= ng; ++g)
                if (im.groupRange(g, r).first == r) prev = 0;
        }
        out.push_back(band(Kind::Detail, "detail", 0, r, r, prev));
        for (int g = ng; g >= 1; --g) {
            auto rg = im.groupRange(g, r);
            if (rg.second == r) out.push_back(band(Kind::GroupTrailer, "trailer." + std::to_string(g), g, r, r, 0));
        }
    }
    // Summary and footer take their items from the last row, or from row 0 when the grid is empty.
    out.push_back(band(Kind::Summary, "summary", 0, n, n, 0));
    out.push_back(band(Kind::Footer, "footer", 0, n, n, 0));
    return out;
}

// Renders the footer for one page, given its first and last row. The whole grid is rendered and
// all but the footer discarded, so the cost grows with the number of rows.
RenderedBand DataGrid::RenderFooter(long firstRow, long lastRow) const {
    Impl& im = *impl_;
    const long n = RowCount();
    firstRow = std::clamp(firstRow, 1L, std::max(n, 1L));
    // The first row must be clamped before it serves as the lower bound here. With 20 rows, 18 to
    // 40 becomes 18 to 20; an empty grid gives 1 to 1.
    lastRow = std::clamp(lastRow, firstRow, std::max(n, 1L));
    // Page sums are cached per row like other sums: drop them before and after.
    im.pageRows = {firstRow, lastRow};
    im.aggCache.clear();
    RenderedBand footer;
    for (RenderedBand& b : Render())
        if (b.kind == RenderedBand::Kind::Footer) footer = std::move(b);
    // The page range is shared state that a later Render would also see, so it goes back to zero
    // once the footer has been built.
    im.pageRows = {0, 0};
    im.aggCache.clear();
    return footer;
}

}  // namespace host
