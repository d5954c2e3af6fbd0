/*
 * Turns rendered grids or plain text into a PrintDocument and paints it on a PDF, a preview or a
 * printer. documentOf settles what does not depend on the device: item places, styles, page
 * breaks, stamps and footers. paintDocument then measures against the actual device, spreads the
 * content over pages and draws them, once the page total is known. A section with unitsPerInch
 * above zero is drawn at its real size; other sections are fitted to the page width. A section's
 * pageFooter calls back into its grid, so the grid has to outlive the painting.
 */
#include "app/print.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cctype>
#include <map>

#include "app/grid_model.h"
#include "app/sheet_support.h"
#include "app/text_export.h"
#include "app/xlsx_export.h"
#include "host/ui.h"
#include "host/text.h"

namespace app {

// Both hooks are optional and run in previewDocument just before the dialog blocks: first the one
// that gets the document, then this one with the dialog.
std::function<void(QWidget*)> previewHook;
std::function<void(const PrintDocument&)> previewDocumentHook;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Red sits in the low byte: 255 gives pure red, 0xFF0000 pure blue. Zero, negative values and
// values above 0xFFFFFF come out black.
QColor itemColor(long c) {
    if (c <= 0 || c > 0xFFFFFF) return Qt::black;
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Items refused here count neither for band heights nor for the fitted page width, and paintBand
// leaves them out of fitted sections. sectionOf renames the pictures of real-size sections to
// "compute" so that they do count there.
bool printable(const host::RenderedItem& it) {
    return it.kind != "button" && it.kind != "picture";
}

// Page geometry and, per section, the scale from grid units to device pixels.
struct Geometry {
    QRectF page;       // printable area
    double scale = 1;  // grid unit -> device pixel
    // The least height of a band in a fitted section.
    double lineH = 20;
    // False when no printable item has a right edge above zero; paintBand then shares the page
    // width equally among a band's items.
    bool positioned = false;
    // A section in real units: drawn at its size, in its objects' styles.
    const PrintSection* exact = nullptr;
};

// Null for a fitted section and for an item without a style of its own; paintStyledItem then falls
// back to the base font and draws neither fill nor border.
const ItemStyle* styleOf(const Geometry& g, const host::RenderedItem& it) {
    if (!g.exact) return nullptr;
    auto s = g.exact->styles.find(it.name);
    return s == g.exact->styles.end() ? nullptr : &s->second;
}

// Height in device pixels. Paging and painting both ask here, so a band takes up exactly the room
// that was reserved for it. In a fitted section it is at least one text line, raised by the items
// only when they are positioned.
double bandHeight(const host::RenderedBand& b, const Geometry& g) {
    if (g.exact) {
        auto d = g.exact->bandHeights.find(static_cast<int>(b.kind));
        // A declared height wins over the items: 250 units at 1000 per inch on a 150 dpi device
        // give 250 * 0.15 = 37.5 pixels, even if an item reaches lower.
        if (d != g.exact->bandHeights.end()) return d->second * g.scale;
        double h = 0;
        for (const auto& it : b.items)
            if (printable(it)) h = std::max(h, (it.y + std::max(it.height, 0)) * g.scale);
        return h;
    }
    double h = g.lineH;
    if (g.positioned)
        for (const auto& it : b.items)
            if (printable(it)) h = std::max(h, (it.y + std::max(it.height, 0)) * g.scale);
    return h;
}

// Draws a text in its box: a text too wide is set smaller, and only then
// shortened, so that no cell runs into its neighbour.
void drawFitted(QPainter& p, const QRectF& r, Qt::Alignment a, const QString& text, const QFont& font) {
    // The font has to be set in points: pointSizeF gives -1 for one set in pixels, and the
    // shrinking below works from that number.
    QFont f = font;
    QFontMetricsF fm(f, p.device());
    double need = fm.horizontalAdvance(text);
    if (need > r.width() && need > 0) {
        // Sizes do not scale the advance exactly: a second step takes up the rest.
        const double least = f.pointSizeF() * 0.65;
        // With 8.5 points, a text 120 wide in a box of 100 goes to 8.5 * 100 / 120 * 0.99, about 7
        // points. One 200 wide would need 4.2 and stops at the floor of 65 percent, about 5.5
        // points, so it is then shortened with an ellipsis.
        for (int step = 0; step < 2 && need > r.width(); ++step) {
            f.setPointSizeF(std::max(least, f.pointSizeF() * r.width() / need * 0.99));
            fm = QFontMetricsF(f, p.device());
            need = fm.horizontalAdvance(text);
        }
    }
    p.setFont(f);
    QString shown = fm.horizontalAdvance(text) > r.width() ? fm.elidedText(text, Qt::ElideRight, r.width()) : text;
    p.drawText(r, static_cast<int>(a), shown);
    // Leaves the painter with the font as passed in, not the reduced one, so the shrinking does
    // not carry over to the next text.
    p.setFont(font);
}

// Numbers not listed draw solid, and so does 0, which exactLayoutOf puts in for a line without a
// pen style.
Qt::PenStyle penStyleOf(int pen) {
    switch (pen) {
        case 1: return Qt::DashLine;
        case 2: return Qt::DotLine;
        case 3: return Qt::DashDotLine;
        case 4: return Qt::DashDotDotLine;
        case 5: return Qt::NoPen;
        default: return Qt::SolidLine;
    }
}

// An item of a section in real units, in its own style: lines, pictures,
// opaque backgrounds, boxes and fonts as the layout gives them; nothing
// below the band's edge prints.
void paintStyledItem(QPainter& p, const host::RenderedItem& it, const ItemStyle* st, const Geometry& g, double top,
                     double bandH, const QFont& base) {
    // Item coordinates count from the page's left edge and the band's top; both are added after
    // scaling.
    const double left = g.page.left();
    if (st && st->line) {
        if (st->penStyle == 5) return;
        // The pen is held at one pixel or more, so a hairline still shows on a coarse device.
        QPen pen(itemColor(it.color), std::max(1.0, st->penWidth * g.scale), penStyleOf(st->penStyle));
        p.setPen(pen);
        // Each end is held at the band's edge: in a band 100 pixels high, a line from 20 to 150
        // stops at 100.
        double y1 = std::min(st->y1 * g.scale, bandH), y2 = std::min(st->y2 * g.scale, bandH);
        p.drawLine(QPointF(left + st->x1 * g.scale, top + y1), QPointF(left + st->x2 * g.scale, top + y2));
        return;
    }
    // Drops items that start at or below the edge. One that starts above it and reaches past is
    // cut by the clip paintBand has set.
    if (it.y * g.scale >= bandH) return;
    // A width or height of zero or less becomes one unit, so the rectangle stays valid.
    QRectF r(left + it.x * g.scale, top + it.y * g.scale, std::max(it.width, 1) * g.scale,
             std::max(it.height, 1) * g.scale);
    // A negative colour means no fill, while zero passes the test and fills black.
    if (st && st->background >= 0 && st->background <= 0xFFFFFF) p.fillRect(r, itemColor(st->background));
    if (st && st->picture) {
        // The item's text is the file name here. An unknown file gives an empty path and a null
        // image: nothing is drawn, but the border below still is.
        QImage img(picturePath(it.text));
        if (!img.isNull()) {
            // Keeps the proportions and centres the picture: an image of 400 by 200 in a box of
            // 100 by 100 is drawn 100 by 50, with 25 free above and below.
            QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                        img);
        }
    } else if (it.kind != "picture" && it.kind != "button") {
        QFont f = base;
        if (st && !st->fontFace.isEmpty()) f.setFamily(st->fontFace);
        // Zero points means the layout gave no size in points, so the base size stays.
        if (st && st->fontPoints > 0) f.setPointSizeF(st->fontPoints);
        f.setBold(it.fontWeight >= 700);
        p.setPen(itemColor(it.color));
        Qt::Alignment a = Qt::AlignVCenter;
        if (it.alignment == "right" || it.alignment == "1") a |= Qt::AlignRight;
        else if (it.alignment == "center" || it.alignment == "2") a |= Qt::AlignHCenter;
        else a |= Qt::AlignLeft;
        // Cells keep a margin of their own, so that a number right-aligned
        // in its column never reads as one with the next column's text.
        double pad = std::max(1.0, 60 * g.scale);
        // At 2540 units per inch and 150 dpi the margin is 60 * 150 / 2540, about 3.5 pixels on
        // each side.
        drawFitted(p, r.adjusted(pad, 0, -pad, 0), a, qs(it.text), f);
    }
    if (st && st->border != 0) {
        // Border 4 is only a line under the item; any other value but 0 draws the whole box.
        p.setPen(QPen(Qt::black, std::max(1.0, 26 * g.scale)));
        p.setBrush(Qt::NoBrush);
        if (st->border == 4) p.drawLine(r.bottomLeft(), r.bottomRight());
        else p.drawRect(r);
    }
}

// Draws one band with its top at the given pixel. A real-size section goes through paintStyledItem
// with its own styles; a fitted one gets the common look further down. In both, the background
// spans the full page width, not just the items.
void paintBand(QPainter& p, const host::RenderedBand& b, const Geometry& g, double top, const QFont& base) {
    double h = bandHeight(b, g);
    if (g.exact) {
        if (b.background >= 0 && b.background <= 0xFFFFFF)
            p.fillRect(QRectF(g.page.left(), top, g.page.width(), h), itemColor(b.background));
        // The clip is undone by the restore; otherwise the following bands would be cut to this
        // one's rectangle.
        p.save();
        p.setClipRect(QRectF(g.page.left(), top, g.page.width(), h));
        for (const auto& it : b.items) paintStyledItem(p, it, styleOf(g, it), g, top, h, base);
        p.restore();
        p.setFont(base);
        return;
    }
    if (b.background >= 0 && b.background <= 0xFFFFFF)
        p.fillRect(QRectF(g.page.left(), top, g.page.width(), h), itemColor(b.background));
    std::vector<const host::RenderedItem*> items;
    for (const auto& it : b.items)
        if (printable(it)) items.push_back(&it);
    int n = static_cast<int>(items.size());
    for (int i = 0; i < n; ++i) {
        const host::RenderedItem& it = *items[static_cast<size_t>(i)];
        QRectF r;
        if (g.positioned) {
            // At least one text line high, so an item with a small or missing height still has
            // room for its text.
            r = QRectF(g.page.left() + it.x * g.scale, top + it.y * g.scale, std::max(it.width, 1) * g.scale,
                       std::max(g.lineH, it.height * g.scale));
        } else {
            // Without positions the items stand side by side in equal shares: four items on 1000
            // pixels get 250 each.
            double w = g.page.width() / std::max(n, 1);
            r = QRectF(g.page.left() + i * w, top, w, g.lineH);
        }
        // Only the top edge counts for a line item; it is drawn level, one pixel below the top.
        if (it.kind == "line") {
            p.setPen(QPen(itemColor(it.color), 1));
            p.drawLine(QPointF(r.left(), r.top() + 1), QPointF(r.right(), r.top() + 1));
            continue;
        }
        if (it.kind == "rectangle") {
            p.setPen(QPen(itemColor(it.color), 1));
            p.drawRect(r);
            continue;
        }
        QFont f = base;
        // Header texts are bold whatever their own weight. One the layout itself makes bold is
        // taken for a title and set at 8.5 * 1.6 = 13.6 points, which drawFitted may reduce again
        // to fit its box.
        f.setBold(it.fontWeight >= 700 || b.kind == host::RenderedBand::Kind::Header);
        if (it.fontWeight >= 700 && b.kind == host::RenderedBand::Kind::Header && it.kind == "text")
            f.setPointSizeF(base.pointSizeF() * 1.6);  // a sheet's own title
        p.setPen(itemColor(it.color));
        Qt::Alignment a = Qt::AlignVCenter;
        if (it.alignment == "right" || it.alignment == "1") a |= Qt::AlignRight;
        else if (it.alignment == "center" || it.alignment == "2") a |= Qt::AlignHCenter;
        else a |= Qt::AlignLeft;
        drawFitted(p, r.adjusted(2, 0, -2, 0), a, qs(it.text), f);
    }
    p.setFont(base);
}

// The red stamp of an approved sheet, right of the middle of the section's
// top (a sheet's title stands in the middle, its number at the right).
void paintStamp(QPainter& p, const QString& text, const QRectF& page, double top, const QFont& base) {
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * 1.6);
    f.setBold(true);
    QFontMetricsF fm(f, p.device());
    // The frame is one font height wider than the text, which leaves half of that free at either
    // end.
    double w = fm.horizontalAdvance(text) + fm.height(), h = fm.height() * 1.3;
    QRectF r(page.left() + page.width() * 0.68, top, w, h);
    QColor red(0xd0, 0, 0);
    // A fiftieth of an inch thick, but at least 2 pixels: 3 at 150 dpi.
    p.setPen(QPen(red, std::max(2.0, p.device()->logicalDpiX() / 50.0)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, h * 0.2, h * 0.2);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, text);
    p.setFont(base);
}

// Items the definition places without a width (sums in trailers and the
// summary, labels) go under the column their expression names, or get a
// width of their own.
void placeUnplaced(std::vector<host::RenderedBand>& bands, const host::GridDef* def) {
    // Only the first detail band is read, as the columns stand alike in each row. Of two items
    // with the same name the first one counts.
    std::map<std::string, std::pair<int, int>> columns;  // name -> (x, width) in the detail band
    for (const auto& b : bands) {
        if (b.kind != host::RenderedBand::Kind::Detail) continue;
        for (const auto& it : b.items)
            if (it.width > 0) columns.emplace(it.name, std::make_pair(it.x, it.width));
        break;
    }
    // Empty without a definition, for an unknown object and for one without an expression; such an
    // item then gets the fallback width.
    auto expressionOf = [def](const std::string& name) -> std::string {
        if (!def) return {};
        int oi = def->objectIndex(name);
        if (oi < 0) return {};
        auto e = def->objects[static_cast<size_t>(oi)].props.find("expression");
        return e == def->objects[static_cast<size_t>(oi)].props.end() ? std::string() : e->second;
    };
    auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (auto& b : bands) {
        for (size_t i = 0; i < b.items.size(); ++i) {
            host::RenderedItem& it = b.items[i];
            if (it.width > 0) continue;
            std::string expr = expressionOf(it.name);
            bool placed = false;
            // The map is sorted by name, so the first match in name order wins, not the first in
            // the expression: "sum(qty * amt)" goes under amt.
            for (const auto& [name, xw] : columns) {
                size_t pos = expr.find(name);
                // Searches on until the name stands as a whole word. For a column amt, "sum(amt)"
                // matches, while "sum(amt_total)" does not, because the underscore counts as part
                // of a word.
                while (pos != std::string::npos) {
                    bool start = pos == 0 || !isWordChar(expr[pos - 1]);
                    bool end = pos + name.size() >= expr.size() || !isWordChar(expr[pos + name.size()]);
                    if (start && end) break;
                    pos = expr.find(name, pos + 1);
                }
                if (pos != std::string::npos) {
                    it.x = xw.first;
                    it.width = xw.second;
                    // A sum lines up with the figures above it unless the definition chose an
                    // alignment.
                    if (it.alignment.empty() || it.alignment == "0") it.alignment = "right";
                    placed = true;
                    break;
                }
            }
            // The item keeps its x and only gets room to show its text.
            if (!placed) it.width = 600;
        }
    }
}


// Works out the printable area and the scale for one section on one device. For a real-size
// section the result points at s, which therefore has to outlive it.
Geometry geometryOf(const PrintSection& s, QPagedPaintDevice& device, const QFont& font) {
    Geometry g;
    double dpi = device.logicalDpiX();
    if (s.unitsPerInch > 0) {
        // At its own size, from the paper's edge plus the layout's margins.
        g.exact = &s;
        g.positioned = true;
        // At 150 dpi, 2540 units per inch give a scale of about 0.059 and 1000 units per inch give
        // 0.15.
        g.scale = dpi / s.unitsPerInch;
        // Margins are in layout units, in the order left, top, right, bottom.
        g.page = QRectF(s.margins[0] * g.scale, s.margins[1] * g.scale,
                        device.width() - (s.margins[0] + s.margins[2]) * g.scale,
                        device.height() - (s.margins[1] + s.margins[3]) * g.scale);
        g.lineH = QFontMetricsF(font, &device).height() * 1.35;
        return g;
    }
    // Half an inch on each side, 75 pixels at 150 dpi.
    double margin = dpi * 0.5;
    g.page = QRectF(margin, margin, device.width() - 2 * margin, device.height() - 2 * margin);
    QFontMetricsF fm(font, &device);
    g.lineH = fm.height() * 1.35;
    double maxRight = 0;
    for (const auto& b : s.bands)
        for (const auto& it : b.items)
            if (printable(it)) maxRight = std::max(maxRight, static_cast<double>(it.x + it.width));
    g.positioned = maxRight > 0;
    // Fits the widest band to the page but caps the enlargement. On a page 1000 pixels wide at 150
    // dpi, a right edge of 4000 gives 0.25; one of 200 would give 5 and is held at 150 / 96 * 1.5,
    // about 2.34.
    if (g.positioned) g.scale = std::min(g.page.width() / maxRight, dpi / 96.0 * 1.5);
    return g;
}

// Judges by the rightmost edge of all items, buttons and pictures included. In a fitted section an
// edge at 2416 units stays portrait and one at 2417 turns the page.
bool landscapeFor(const PrintSection& s) {
    const std::vector<host::RenderedBand>& bands = s.bands;
    int right = 0;
    for (const auto& b : bands)
        for (const auto& it : b.items) right = std::max(right, it.x + it.width);
    // Margins are not added: at 2540 units per inch, an edge at 24000 is about 9.4 inches and goes
    // across, one at 20000 is about 7.9 and stays upright.
    if (s.unitsPerInch > 0) return right / s.unitsPerInch > 8.27;  // wider than A4 across
    // The host's layout units are about 0.29 px at 96 dpi: wider than the
    // 7.3 inches of a portrait page goes across.
    return right * 0.29 / 96.0 > 7.3;
}

// Columns of a table that the definition does not place (a column a script
// shows later) go after the placed ones, their headings with them, as the
// screen shows them.
void placeAfterTheOthers(std::vector<host::RenderedBand>& bands, const host::GridDef* def) {
    if (!def) return;
    // Looks among the columns first, then among the objects. A name found in neither counts as
    // placed and is left where it is.
    auto placed = [def](const std::string& name) {
        int c = def->columnIndex(name);
        if (c >= 0) return def->columns[static_cast<size_t>(c)].props.count("x") > 0;
        int o = def->objectIndex(name);
        return o < 0 || def->objects[static_cast<size_t>(o)].props.count("x") > 0;
    };
    std::map<std::string, std::pair<int, int>> moved;  // name -> new (x, width)
    int right = 0;
    for (const auto& b : bands)
        if (b.kind == host::RenderedBand::Kind::Detail || b.kind == host::RenderedBand::Kind::Header)
            for (const auto& it : b.items)
                if (placed(it.name)) right = std::max(right, it.x + it.width);
    // The first detail band sets the order and the places; the loop at the end applies them to the
    // items of the same name in the other bands.
    for (const auto& b : bands) {
        if (b.kind != host::RenderedBand::Kind::Detail) continue;
        for (const auto& it : b.items)
            if (!placed(it.name) && !moved.count(it.name)) {
                int w = it.width > 0 ? it.width : 300;
                // With placed items ending at 1000 and two new columns without a width, the first
                // goes to 1010 with width 300, the second to 1320.
                moved[it.name] = {right + 10, w};
                right += 10 + w;
            }
        break;
    }
    if (moved.empty()) return;
    for (auto& b : bands)
        for (auto& it : b.items) {
            // In a header, "qty_t" is the heading of column qty and moves with it. Other bands
            // match by the item's full name.
            std::string owner = it.name;
            if (b.kind == host::RenderedBand::Kind::Header && owner.size() > 2 && owner.compare(owner.size() - 2, 2, "_t") == 0)
                owner = owner.substr(0, owner.size() - 2);
            auto m = moved.find(owner);
            if (m == moved.end()) continue;
            it.x = m->second.first;
            it.width = m->second.second;
        }
}

// A layout in real units: its size, band heights, margins and the style
// of each object it places.
void exactLayoutOf(PrintSection& s, const host::GridDef& def) {
    // A missing property reads as an empty string, which number then turns into its default.
    auto prop = [](const host::PropertyMap& m, const char* name) -> std::string {
        auto i = m.find(name);
        return i == m.end() ? std::string() : i->second;
    };
    // Takes the number at the start of the text: "12abc" gives 12, while "abc" gives the default.
    auto number = [](const std::string& v, double dflt) {
        if (v.empty()) return dflt;
        char* end = nullptr;
        double d = std::strtod(v.c_str(), &end);
        return end == v.c_str() ? dflt : d;
    };
    // Only the units "3" and "2" make a real-size section. With any other value the section is
    // left untouched, and its empty style and height maps are not consulted.
    std::string units = prop(def.props, "units");
    if (units == "3") s.unitsPerInch = 2540;
    else if (units == "2") s.unitsPerInch = 1000;
    else return;
    using K = host::RenderedBand::Kind;
    // A band without a declared height gets no entry, nor do group headers and trailers;
    // bandHeight measures their items instead.
    for (auto [name, kind] : {std::pair{"header", K::Header}, {"detail", K::Detail}, {"summary", K::Summary},
                              {"footer", K::Footer}}) {
        std::string h = prop(def.props, (std::string(name) + ".height").c_str());
        if (!h.empty()) s.bandHeights[static_cast<int>(kind)] = static_cast<int>(number(h, 0));
    }
    const char* margins[] = {"print.margin.left", "print.margin.top", "print.margin.right", "print.margin.bottom"};
    // The order of the names fixes the order that geometryOf reads: left, top, right, bottom.
    for (int i = 0; i < 4; ++i) s.margins[i] = number(prop(def.props, margins[i]), 0);
    auto styleFrom = [&](const host::PropertyMap& m) {
        ItemStyle st;
        st.border = static_cast<int>(number(prop(m, "border"), 0));
        st.fontFace = QString::fromStdString(prop(m, "font.face"));
        double h = number(prop(m, "font.height"), 0);
        // A height of "-9" gives 9 points; "12" gives 0, which leaves the base size of 8.5.
        st.fontPoints = h < 0 ? -h : 0;  // a negative height is in points
        if (prop(m, "background.mode") == "0") st.background = static_cast<long>(number(prop(m, "background.color"), -1));
        return st;
    };
    // Columns go in first, so an object with the same name as a column replaces its style.
    for (const host::ColumnDef& c : def.columns) s.styles[c.name] = styleFrom(c.props);
    for (const host::ObjectDef& o : def.objects) {
        ItemStyle st = styleFrom(o.props);
        if (o.kind == host::ObjectDef::Kind::Line) {
            st.line = true;
            st.x1 = static_cast<int>(number(prop(o.props, "x1"), 0));
            st.y1 = static_cast<int>(number(prop(o.props, "y1"), 0));
            st.x2 = static_cast<int>(number(prop(o.props, "x2"), 0));
            st.y2 = static_cast<int>(number(prop(o.props, "y2"), 0));
            st.penStyle = static_cast<int>(number(prop(o.props, "pen.style"), 0));
            st.penWidth = static_cast<int>(number(prop(o.props, "pen.width"), 1));
        }
        // A picture object, or a computed field that is a bitmap() of a file name.
        std::string e = host::text::lowerAscii(prop(o.props, "expression"));
        // Drops leading blanks so that the prefix test below finds the name. With an empty or
        // blank expression the search gives npos and the whole string is erased.
        e.erase(0, e.find_first_not_of(" \t"));
        if (o.kind == host::ObjectDef::Kind::Picture || e.rfind("bitmap", 0) == 0) st.picture = true;
        s.styles[o.name] = st;
    }
}

// Renders the grid and prepares its bands for painting. The order matters: the units decide first
// whether any fitting is needed, and late columns get their places before sums look for the column
// they belong under.
PrintSection sectionOf(const host::DataWindow& dw) {
    PrintSection s;
    s.bands = dw.Render();
    const host::GridDef* def = dw.definition();
    if (def) exactLayoutOf(s, *def);
    if (s.unitsPerInch > 0) {
        // Marked as a form, so paintGrids neither repeats its headings on a new page nor rules its
        // rows.
        s.form = true;
        // A picture object prints its file.
        for (auto& b : s.bands)
            for (auto& it : b.items)
                if (it.kind == "picture") it.kind = "compute";
        // A real-size section ends here, with an empty list of page breaks, no stamp and no page
        // sums; its layout stands as given.
        return s;
    }
    s.form = def && def->style == "freeform";
    if (!s.form) {
        // Has to run before placeUnplaced, which would give a late column without a width 600
        // units and put its sums under the old position.
        placeAfterTheOthers(s.bands, def);
        // Headings stand over the middle of their columns, as on screen.
        for (auto& b : s.bands)
            if (b.kind == host::RenderedBand::Kind::Header)
                for (auto& it : b.items)
                    if (it.kind == "text" && (it.alignment.empty() || it.alignment == "0" || it.alignment == "left") &&
                        it.name.size() > 2 &&
                        it.name.compare(it.name.size() - 2, 2, "_t") == 0)
                        it.alignment = "center";
    }
    placeUnplaced(s.bands, def);
    // A check box prints as a tick when it is on, as nothing when it is off.
    if (def)
        for (auto& b : s.bands)
            for (auto& it : b.items) {
                // Only columns carry an edit style. The value is compared with the column's own
                // "on" value, so null and any other value print as blank.
                if (it.kind != "column") continue;
                int c = def->columnIndex(it.name);
                if (c < 0 || def->columns[static_cast<size_t>(c)].edit.style != "checkbox") continue;
                const std::string& on = def->columns[static_cast<size_t>(c)].edit.checkOn;
                it.text = !it.value.isNull() && it.value.str() == on ? "√" : "";
            }
    // Stays -1 until a group header has been met, so the first group does not start with a page
    // break.
    int lastGroupRow = -1;
    for (const auto& b : s.bands) {
        bool brk = false;
        if (def && b.kind == host::RenderedBand::Kind::GroupHeader && b.group >= 1 &&
            b.group <= static_cast<int>(def->groups.size()) && def->groups[static_cast<size_t>(b.group - 1)].newPage &&
            lastGroupRow >= 0)
            brk = true;
        if (b.kind == host::RenderedBand::Kind::GroupHeader) lastGroupRow = static_cast<int>(b.row);
        // Runs parallel to the bands, one flag for each, so paintGrids can look it up by the same
        // index.
        s.newPageBefore.push_back(brk);
    }
    // The stamp the sheet shows on screen, unless a text of the layout prints it already.
    QString stamp = qs(sheetStamp(dw));
    // The stamp is tested for being empty because any text contains an empty string.
    bool printed = false;
    for (const auto& b : s.bands)
        for (const auto& it : b.items) printed = printed || (!stamp.isEmpty() && qs(it.text).contains(stamp));
    if (!printed) s.stamp = stamp;
    // A footer that sums over the page is rendered again for each page's
    // rows, its items where the footer band has them.
    bool pageSums = false;
    // A footer object whose expression holds "for page", in any case of letters, marks the
    // section.
    if (def)
        for (const host::ObjectDef& o : def->objects) {
            auto e = o.props.find("expression");
            if (o.band == "footer" && e != o.props.end() && host::text::lowerAscii(e->second).find("for page") != std::string::npos)
                pageSums = true;
        }
    if (pageSums)
        for (const auto& b : s.bands)
            if (b.kind == host::RenderedBand::Kind::Footer) {
                // Keeps a reference to the grid but a copy of the band. Text and value come from
                // the fresh rendering, while places and widths come from the copy, which has
                // already been through placeUnplaced. An item without a counterpart of the same
                // name keeps its old text.
                s.pageFooter = [&dw, laidOut = b](long first, long last) {
                    host::RenderedBand fresh = dw.RenderFooter(first, last), out = laidOut;
                    for (auto& it : out.items)
                        for (const auto& f : fresh.items)
                            if (f.name == it.name) {
                                it.text = f.text;
                                it.value = f.value;
                            }
                    return out;
                };
                break;
            }
    return s;
}

// A band placed on a page.
struct Placed {
    // Points into the document's own sections, so these may not change between paging and
    // painting.
    const host::RenderedBand* band;
    int section;
    // The band's top in device pixels.
    double y;
};

}  // namespace

// A grid on its own makes one section. Without a given title, the definition's title property is
// used, and failing that the definition's name.
PrintDocument documentOf(const host::DataWindow& dw, const QString& title) {
    PrintDocument doc;
    doc.title = title;
    doc.sections.push_back(sectionOf(dw));
    doc.landscape = landscapeFor(doc.sections.front());
    doc.exact = doc.sections.front().unitsPerInch > 0;
    if (doc.exact) doc.titleOnPage = false;
    const host::GridDef* def = dw.definition();
    if (doc.title.isEmpty() && def) {
        auto t = def->props.find("title");
        doc.title = qs(t != def->props.end() ? t->second : def->name);
    }
    return doc;
}

// A job's grids become one section each, in their order; only when none of them is usable is its
// text content printed.
PrintDocument documentOf(const host::PrintJob& job) {
    PrintDocument doc;
    doc.title = qs(job.title);
    // Null grids and grids without a definition are skipped.
    for (const host::DataWindow* g : job.grids)
        if (g && g->hasDefinition()) doc.sections.push_back(sectionOf(*g));
    if (!doc.sections.empty()) {
        // One fitted section is enough to page the whole document the fitted way, with a foot line
        // and gaps between sections.
        doc.exact = std::all_of(doc.sections.begin(), doc.sections.end(),
                                [](const PrintSection& s) { return s.unitsPerInch > 0; });
        if (doc.exact) doc.titleOnPage = false;
        // A head with a title band of its own needs no page title.
        const PrintSection& first = doc.sections.front();
        for (const auto& b : first.bands)
            if (first.form && b.kind == host::RenderedBand::Kind::Header)
                for (const auto& it : b.items)
                    if (it.kind == "text" && !it.text.empty()) doc.titleOnPage = false;
        // The paper is turned for the whole document, so one wide section turns all pages.
        for (const PrintSection& s : doc.sections) doc.landscape = doc.landscape || landscapeFor(s);
        return doc;
    }
    QString content = qs(job.content);
    content.replace("\r\n", "\n");
    // A form feed starts a new page: "a\fb" gives two. Empty content still gives one empty page.
    doc.textPages = content.split('\f');
    return doc;
}

namespace {

using Kind = host::RenderedBand::Kind;

// The sizes derived in this file start from these 8.5 points.
QFont baseFont() {
    QFont base = QGuiApplication::font();  // the program's font, with Chinese glyphs
    base.setPointSizeF(8.5);
    return base;
}

QFont titleFontOf(const QFont& base) {
    QFont t = base;
    t.setPointSize(14);
    t.setBold(true);
    return t;
}

// The foot of every page: the document, the time it was printed, the page number.
void paintFoot(QPainter& p, const PrintDocument& doc, const QRectF& page, double lineH, const QFont& base, int n,
               int total, const QString& printed) {
    p.setPen(Qt::black);
    p.setFont(base);
    // Takes the last text line of the printable area; the callers end their content above it.
    QRectF foot(page.left(), page.bottom() - lineH, page.width(), lineH);
    QString left = QStringLiteral("打印时间：") + printed;
    // A document whose title is not printed at the top names itself here instead.
    if (!doc.titleOnPage) left = doc.title + QStringLiteral("    ") + left;
    p.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, left);
    // n counts from 0, the printed number from 1.
    p.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("第 %1 页 / 共 %2 页").arg(n + 1).arg(total));
}

// Works in two passes: the text is first cut into pages and its table columns measured, then
// drawn, because each foot names the total number of pages.
int paintText(const PrintDocument& doc, QPagedPaintDevice& device, QPainter& p) {
    QFont base = baseFont();
    p.setFont(base);
    PrintSection none;
    // An empty section has no items to fit, so this yields just the default margins and the line
    // height.
    Geometry g = geometryOf(none, device, base);
    QFont titleFont = titleFontOf(base);
    QFontMetricsF tfm(titleFont, &device);
    QString printed = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm");
    double bodyTop = g.page.top() + tfm.height() * 1.6 + g.lineH * 0.3;
    double bodyBottom = g.page.bottom() - g.lineH * 1.5;
    // Text pages: lines with tabs form tables whose columns line up.
    using TextLine = std::pair<QString, int>;  // the line and its table (-1 none)
    std::vector<std::vector<TextLine>> textPages;
    std::vector<std::vector<double>> tableStops;  // per table: x of each column
    QFontMetricsF fm(base, &device);
    // At least one line, or the chunk loop below would never advance. A body of 1500 pixels with
    // lines of 25 holds 60, so a text of 130 lines becomes pages of 60, 60 and 10.
    int perPage = std::max(1, static_cast<int>((bodyBottom - bodyTop) / g.lineH));
    for (const QString& page : doc.textPages) {
        QStringList ls = page.split('\n');
        std::vector<TextLine> lines;
        int table = -1;
        std::vector<double> widths;
        // Closes a run of tabbed lines and turns its column widths into left edges. Two columns of
        // 600 on a page of 1000 shrink by 1000 / 1200 to 500 each, so the second starts 500 in.
        auto endTable = [&] {
            if (table < 0) return;
            double total = 0;
            for (double w : widths) total += w;
            double shrink = total > g.page.width() ? g.page.width() / total : 1.0;
            std::vector<double> stops;
            double x = g.page.left();
            for (double w : widths) {
                stops.push_back(x);
                x += w * shrink;
            }
            tableStops[static_cast<size_t>(table)] = stops;
            table = -1;
            widths.clear();
        };
        for (const QString& l : ls) {
            // A line without a tab ends the table, so tables above and below it get column widths
            // of their own.
            if (!l.contains('\t')) {
                endTable();
                lines.push_back({l, -1});
                continue;
            }
            if (table < 0) {
                // Reserves the slot at once: the lines refer to it by number, while its stops are
                // known only when the table ends.
                table = static_cast<int>(tableStops.size());
                tableStops.emplace_back();
            }
            QStringList cells = l.split('\t');
            // Rows may differ in their number of cells; the widths grow to the longest, and each
            // column to its widest cell plus two average characters.
            if (widths.size() < static_cast<size_t>(cells.size())) widths.resize(static_cast<size_t>(cells.size()), 0);
            for (int k = 0; k < cells.size(); ++k)
                widths[static_cast<size_t>(k)] =
                    std::max(widths[static_cast<size_t>(k)], fm.horizontalAdvance(cells[k]) + fm.averageCharWidth() * 2);
            lines.push_back({l, table});
        }
        // A table that runs to the end of the text is closed here; without stops, its cells would
        // not be drawn.
        endTable();
        for (size_t i = 0; i < lines.size() || i == 0; i += static_cast<size_t>(perPage)) {
            std::vector<TextLine> chunk;
            for (size_t k = i; k < std::min(lines.size(), i + static_cast<size_t>(perPage)); ++k) chunk.push_back(lines[k]);
            textPages.push_back(chunk);
            if (lines.empty()) break;
        }
    }
    // A document without text still prints one page with title and foot.
    if (textPages.empty()) textPages.push_back({});
    int total = static_cast<int>(textPages.size());
    for (int n = 0; n < total; ++n) {
        // The painter already stands on the first page when it begins.
        if (n > 0) device.newPage();
        p.setFont(titleFont);
        p.setPen(Qt::black);
        p.drawText(QRectF(g.page.left(), g.page.top(), g.page.width(), tfm.height() * 1.4),
                   Qt::AlignHCenter | Qt::AlignVCenter, doc.title);
        p.setFont(base);
        double y = bodyTop;
    for (const auto& [line, table] : textPages[static_cast<size_t>(n)]) {
        p.setPen(Qt::black);
        if (table < 0) {
            p.drawText(QRectF(g.page.left(), y, g.page.width(), g.lineH), Qt::AlignLeft | Qt::AlignVCenter, line);
        } else {
            const std::vector<double>& stops = tableStops[static_cast<size_t>(table)];
            QStringList cells = line.split('\t');
            for (int k = 0; k < cells.size() && k < static_cast<int>(stops.size()); ++k) {
                // A cell reaches to the next column's start, the last one to the edge of the page.
                double right = k + 1 < static_cast<int>(stops.size()) ? stops[static_cast<size_t>(k + 1)] : g.page.right();
                p.drawText(QRectF(stops[static_cast<size_t>(k)], y, right - stops[static_cast<size_t>(k)], g.lineH),
                           Qt::AlignLeft | Qt::AlignVCenter, cells[k]);
            }
        }
        y += g.lineH;
    }
        paintFoot(p, doc, g.page, g.lineH, base, n, total, printed);
    }
    return total;
}

// Needs at least one section. First places all bands on pages, then draws them, so that the foot
// can name the total and each stamp knows its page.
int paintGrids(const PrintDocument& doc, QPagedPaintDevice& device, QPainter& p) {
    QFont base = baseFont();
    p.setFont(base);
    QFont titleFont = titleFontOf(base);
    QFontMetricsF tfm(titleFont, &device);
    QString printed = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm");
    std::vector<Geometry> geo;
    for (const PrintSection& s : doc.sections) geo.push_back(geometryOf(s, device, base));
    // The first section's page area sets the paging, title, foot and rules for all sections; each
    // still draws its items by its own geometry.
    const QRectF page = geo.front().page;
    const double lineH = geo.front().lineH;
    double rule = std::max(1.0, device.logicalDpiX() / 150.0);

    // The footer bands of the grids stand at the foot of every page.
    std::vector<std::pair<const host::RenderedBand*, int>> footers;
    // The page foot needs 1.5 lines, which a document wholly in real units does not have. The
    // footer bands are added to this before paging, so the same room is kept free on all pages.
    double footerH = doc.exact ? 0 : lineH * 1.5;
    for (size_t si = 0; si < doc.sections.size(); ++si)
        for (const auto& b : doc.sections[si].bands)
            if (b.kind == Kind::Footer && !b.items.empty()) {
                footers.push_back({&b, static_cast<int>(si)});
                footerH += bandHeight(b, geo[si]);
            }
    double pageTop = page.top() + (doc.titleOnPage ? tfm.height() * 1.6 : 0);
    double bottom = page.bottom() - footerH;

    // Pages: the bands placed on each. A table that runs on to a new page
    // takes its headings along.
    std::vector<std::vector<Placed>> pages(1);
    struct Stamp {
        int page;
        double y;
        QString text;
    };
    // Filled while paging, because only then are the page and height of a section's start known.
    std::vector<Stamp> stamps;
    double y = pageTop;
    // Resets the height only; repeating the headings is left to the caller.
    auto newPage = [&] {
        pages.emplace_back();
        y = pageTop;
    };
    for (size_t si = 0; si < doc.sections.size(); ++si) {
        const PrintSection& s = doc.sections[si];
        const Geometry& g = geo[si];
        std::vector<const host::RenderedBand*> heads, body;
        std::vector<bool> breaks;
        // A group header without items is not placed, so its page break is carried over to the
        // next band of the body.
        bool pendingBreak = false;
        for (size_t i = 0; i < s.bands.size(); ++i) {
            const auto& b = s.bands[i];
            // The bounds test is needed for real-size sections, whose list of breaks is empty.
            bool brk = i < s.newPageBefore.size() && s.newPageBefore[i];
            if (b.kind == Kind::Header) heads.push_back(&b);
            else if (b.kind == Kind::Footer) continue;
            else if (b.kind == Kind::GroupHeader && b.items.empty()) pendingBreak = pendingBreak || (brk && !body.empty());
            else {
                body.push_back(&b);
                breaks.push_back(pendingBreak || brk);
                pendingBreak = false;
            }
        }
        double headsH = 0;
        for (auto* b : heads) headsH += bandHeight(*b, g);
        auto placeHeads = [&] {
            for (auto* b : heads) {
                pages.back().push_back({b, static_cast<int>(si), y});
                y += bandHeight(*b, g);
            }
        };
        if (si > 0 && !doc.exact) y += lineH * 0.6;
        double firstH = body.empty() ? 0 : bandHeight(*body.front(), g);
        // Keeps the headings together with the first band: with the bottom at 1500, y at 1440,
        // headings of 40 and a band of 30 reach 1510, so the section starts on a new page. On an
        // empty page that would gain nothing and is not done.
        if (!pages.back().empty() && y + headsH + firstH > bottom) newPage();
        // Taken before the headings move y on, so the stamp stands at the section's top.
        if (!s.stamp.isEmpty()) stamps.push_back({static_cast<int>(pages.size()) - 1, y, s.stamp});
        placeHeads();
        for (size_t i = 0; i < body.size(); ++i) {
            double h = bandHeight(*body[i], g);
            // True once the page holds more than this section's own headings. Without the test, a
            // band too tall for a page, or a break right after the headings, would leave a page
            // with headings alone.
            bool onPage = std::any_of(pages.back().begin(), pages.back().end(),
                                      [&](const Placed& pl) { return pl.band->kind != Kind::Header || pl.section != static_cast<int>(si); });
            if (onPage && (y + h > bottom || breaks[i])) {
                newPage();
                if (!s.form) placeHeads();
            }
            pages.back().push_back({body[i], static_cast<int>(si), y});
            y += h;
        }
    }
    int total = static_cast<int>(pages.size());

    for (int n = 0; n < total; ++n) {
        if (n > 0) device.newPage();
        if (doc.titleOnPage) {
            p.setFont(titleFont);
            p.setPen(Qt::black);
            p.drawText(QRectF(page.left(), page.top(), page.width(), tfm.height() * 1.4),
                       Qt::AlignHCenter | Qt::AlignVCenter, doc.title);
            p.setFont(base);
        }
        const std::vector<Placed>& placed = pages[static_cast<size_t>(n)];
        for (size_t k = 0; k < placed.size(); ++k) {
            const Placed& pl = placed[k];
            const PrintSection& s = doc.sections[static_cast<size_t>(pl.section)];
            const Geometry& g = geo[static_cast<size_t>(pl.section)];
            const host::RenderedBand& b = *pl.band;
            double h = bandHeight(b, g);
            // In a table, a grey line sets sums off from the rows above them.
            if (!s.form && (b.kind == Kind::GroupTrailer || b.kind == Kind::Summary)) {
                p.setPen(QPen(Qt::gray, rule));
                p.drawLine(QPointF(page.left(), pl.y), QPointF(page.right(), pl.y));
            }
            paintBand(p, b, g, pl.y, base);
            if (!s.form) {
                // A table: a rule under its headings, a light one under each row.
                bool lastHead = b.kind == Kind::Header &&
                                (k + 1 == placed.size() || placed[k + 1].band->kind != Kind::Header ||
                                 placed[k + 1].section != pl.section);
                // Header bands that follow one another count as one heading, and only the last is
                // ruled.
                if (lastHead) {
                    p.setPen(QPen(Qt::black, rule));
                    p.drawLine(QPointF(page.left(), pl.y + h), QPointF(page.right(), pl.y + h));
                } else if (b.kind == Kind::Detail) {
                    p.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), rule * 0.6));
                    p.drawLine(QPointF(page.left(), pl.y + h), QPointF(page.right(), pl.y + h));
                }
            }
        }
        // Stamps go on after the bands, whose backgrounds would otherwise cover them.
        for (const Stamp& st : stamps)
            if (st.page == n) paintStamp(p, st.text, page, st.y, base);
        double fy = page.bottom() - footerH + lineH * 0.2;
        for (auto [b, si] : footers) {
            const PrintSection& s = doc.sections[static_cast<size_t>(si)];
            // Rows are counted from 1, so 0 stands for none. The bands are in row order: a page
            // with rows 21 to 40 calls pageFooter(21, 40).
            if (s.pageFooter) {
                // summed over the section's rows on this page; none, no sums
                long first = 0, last = 0;
                for (const Placed& pl : placed)
                    if (pl.section == si && pl.band->kind == Kind::Detail) {
                        if (first == 0) first = pl.band->row;
                        last = pl.band->row;
                    }
                if (first > 0) paintBand(p, s.pageFooter(first, last), geo[static_cast<size_t>(si)], fy, base);
            } else {
                paintBand(p, *b, geo[static_cast<size_t>(si)], fy, base);
            }
            // Moves on even when no sums were drawn, so the footers below keep their place on each
            // page.
            fy += bandHeight(*b, geo[static_cast<size_t>(si)]);
        }
        if (!doc.exact) paintFoot(p, doc, page, lineH, base, n, total, printed);
    }
    return total;
}

}  // namespace

// Gives the number of pages painted, or 0 when the painter cannot start on the device; the callers
// read 0 as failure.
int paintDocument(const PrintDocument& doc, QPagedPaintDevice& device) {
    QPainter p;
    if (!p.begin(&device)) return 0;
    int pages = doc.sections.empty() ? paintText(doc, device, p) : paintGrids(doc, device, p);
    p.end();
    return pages;
}

// False when the page size is refused or painting cannot start, as with a file that cannot be
// opened for writing.
bool writePdf(const PrintDocument& doc, const QString& file) {
    QPdfWriter pdf(file);
    if (!pdf.setPageSize(QPageSize(QPageSize::A4))) return false;
    pdf.setPageOrientation(doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Size, orientation and resolution have to be set before painting, since geometryOf takes its
    // measures from the device.
    pdf.setResolution(150);
    pdf.setTitle(doc.title);
    pdf.setCreator(QStringLiteral("backoffice"));
    return paintDocument(doc, pdf) > 0;
}

int previewDocument(const PrintDocument& doc, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    // A real-size layout counts its margins from the paper's edge, so the printer's own margins
    // must not be added.
    printer.setFullPage(doc.exact);
    printer.setDocName(doc.title);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName("printPreview");
    dlg.setWindowTitle(QStringLiteral("打印预览 - ") + doc.title);
    // The dialog asks for the pages again when its settings change, so painting has to be
    // repeatable. Holding the document by reference is enough, because exec returns only after the
    // dialog has closed.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&doc](QPrinter* pr) { paintDocument(doc, *pr); });
    dlg.resize(900, 700);
    if (previewDocumentHook) previewDocumentHook(doc);
    if (previewHook) previewHook(&dlg);
    return dlg.exec() == QDialog::Accepted ? 1 : 0;
}

// Gives 1 when pages were painted, and -1 when the operator cancelled or painting could not start.
int printDocument(const PrintDocument& doc, QWidget* parent, int copies) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(doc.exact);
    // A count of zero or less prints one copy.
    printer.setCopyCount(std::max(1, copies));
    printer.setDocName(doc.title);
    printer.setPageOrientation(doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dlg(&printer, parent);
    dlg.setObjectName("printDialog");
    if (dlg.exec() != QDialog::Accepted) return -1;
    return paintDocument(doc, printer) > 0 ? 1 : -1;
}

// Prints without asking. With no default printer the preview takes over, and closing it without
// accepting counts as not printed, -1.
int printDirect(const PrintDocument& doc, int copies) {
    if (QPrinterInfo::defaultPrinter().isNull()) return previewDocument(doc, nullptr) == 1 ? 1 : -1;
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printer.setFullPage(doc.exact);
    printer.setCopyCount(std::max(1, copies));
    printer.setDocName(doc.title);
    printer.setPageOrientation(doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return paintDocument(doc, printer) > 0 ? 1 : -1;
}

int printJob(const host::PrintJob& job, QWidget* parent) {
    PrintDocument doc = documentOf(job);
    // A preview reports 1 however the operator closes it.
    if (job.preview) {
        previewDocument(doc, parent);
        return 1;
    }
    if (!job.askPrinter) {
        // Tested here as well because printDirect opens its preview without a parent window.
        if (QPrinterInfo::defaultPrinter().isNull()) return previewDocument(doc, parent) == 1 ? 1 : -1;
        return printDirect(doc, job.copies);
    }
    return printDocument(doc, parent, job.copies);
}

// Finds a picture by the name in the data, or gives an empty string. Relative names are tried in
// the working folder, then the program's folder, then the root set at build time, if there is one;
// the first file found wins.
QString picturePath(const std::string& name) {
    QString file = qs(name).trimmed();
    // Lets names with backslashes, such as img\logo.bmp, be found on systems that separate folders
    // with a slash.
    file.replace('\\', '/');
    if (file.isEmpty()) return {};
    if (QFileInfo(file).isAbsolute()) return QFileInfo::exists(file) ? file : QString();
    QStringList roots{QDir::currentPath(), QCoreApplication::applicationDirPath()};
#ifdef BACKOFFICE_PICTURE_ROOT
    roots << QStringLiteral(BACKOFFICE_PICTURE_ROOT);
#endif
    for (const QString& root : roots) {
        QString path = QDir(root).filePath(file);
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

void previewGrid(const host::DataWindow& dw, const QString& title, QWidget* parent) {
    previewDocument(documentOf(dw, title), parent);
}

void printGrid(const host::DataWindow& dw, const QString& title, QWidget* parent) {
    printDocument(documentOf(dw, title), parent);
}

void pdfGrid(const host::DataWindow& dw, const QString& title) {
    std::string file =
        host::ui().chooseFile(host::FileMode::Save, "导出PDF", "PDF 文件 (*.pdf),*.pdf",
                              exportFileName(title, dw, ".pdf").toStdString());
    // No name means the dialog was cancelled; the document is rendered only after a file has been
    // chosen.
    if (file.empty()) return;
    if (!writePdf(documentOf(dw, title), qs(file))) host::MessageBox("导出PDF", "无法写入文件 " + file, host::Icon::StopSign);
}

// Gives 1 when the file was written, 0 when none was chosen, and -1 after a failure, which has
// then been shown to the operator.
int exportGrid(host::DataGrid& dw, const QString& suggestedName, const QString& title) {
    std::string file = host::ui().chooseFile(
        host::FileMode::Save, "导出数据",
        "Excel 工作簿 (*.xlsx),*.xlsx,文本文件 (*.txt),*.txt,CSV 文件 (*.csv),*.csv", suggestedName.toStdString());
    if (file.empty()) return 0;
    QString name = qs(file);
    // The ending of the name decides the format, not the filter picked in the dialog.
    if (name.endsWith(".xlsx", Qt::CaseInsensitive)) {
        std::string error;
        if (writeXlsx(dw, title, name, error)) return 1;
        host::MessageBox("导出数据", error, host::Icon::StopSign);
        return -1;
    }
    // CSV and text as the operator sees the grid: its shown columns under
    // their headings.
    std::string error;
    // Any ending other than .csv, or none at all, is written with tabs.
    if (writeDelimited(dw, name, name.endsWith(".csv", Qt::CaseInsensitive) ? ',' : '\t', true, error)) return 1;
    host::MessageBox("导出数据", error, host::Icon::StopSign);
    return -1;
}

}  // namespace app
