#include "app/print.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cctype>
#include <map>

#include "app/grid_model.h"

namespace app {

std::function<void(QWidget*)> previewHook;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::string lowerText(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

QColor itemColor(long c) {
    if (c <= 0 || c > 0xFFFFFF) return Qt::black;
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

bool printable(const host::RenderedItem& it) {
    return it.kind != "button" && it.kind != "picture";
}

// Page geometry and the scale from grid units to device pixels.
struct Geometry {
    QRectF page;       // printable area
    double scale = 1;  // grid unit -> device pixel
    double lineH = 20;
    bool positioned = false;
    double maxRight = 0;
};

double bandHeight(const host::RenderedBand& b, const Geometry& g) {
    double h = g.lineH;
    if (g.positioned)
        for (const auto& it : b.items)
            if (printable(it)) h = std::max(h, (it.y + std::max(it.height, 0)) * g.scale);
    return h;
}

void paintBand(QPainter& p, const host::RenderedBand& b, const Geometry& g, double top, const QFont& base) {
    double h = bandHeight(b, g);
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
            r = QRectF(g.page.left() + it.x * g.scale, top + it.y * g.scale, std::max(it.width, 1) * g.scale,
                       std::max(g.lineH, it.height * g.scale));
        } else {
            double w = g.page.width() / std::max(n, 1);
            r = QRectF(g.page.left() + i * w, top, w, g.lineH);
        }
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
        f.setBold(it.fontWeight >= 700 || b.kind == host::RenderedBand::Kind::Header);
        p.setFont(f);
        p.setPen(itemColor(it.color));
        Qt::Alignment a = Qt::AlignVCenter;
        if (it.alignment == "right" || it.alignment == "1") a |= Qt::AlignRight;
        else if (it.alignment == "center" || it.alignment == "2") a |= Qt::AlignHCenter;
        else a |= Qt::AlignLeft;
        p.drawText(r.adjusted(2, 0, -2, 0), static_cast<int>(a), qs(it.text));
    }
    p.setFont(base);
}

Geometry geometryOf(const PrintDocument& doc, QPagedPaintDevice& device, const QFont& font) {
    Geometry g;
    double dpi = device.logicalDpiX();
    double margin = dpi * 0.5;
    g.page = QRectF(margin, margin, device.width() - 2 * margin, device.height() - 2 * margin);
    QFontMetricsF fm(font, &device);
    g.lineH = fm.height() * 1.35;
    for (const auto& b : doc.bands)
        for (const auto& it : b.items)
            if (printable(it)) g.maxRight = std::max(g.maxRight, static_cast<double>(it.x + it.width));
    g.positioned = g.maxRight > 0;
    if (g.positioned) {
        g.scale = g.page.width() / g.maxRight;
        g.scale = std::min(g.scale, dpi / 96.0 * 1.5);
    }
    return g;
}

}  // namespace

namespace {

// Items the definition places without a width (sums in trailers and the
// summary, labels) go under the column their expression names, or get a
// width of their own.
void placeUnplaced(std::vector<host::RenderedBand>& bands, const host::GridDef* def) {
    std::map<std::string, std::pair<int, int>> columns;  // name -> (x, width) in the detail band
    for (const auto& b : bands) {
        if (b.kind != host::RenderedBand::Kind::Detail) continue;
        for (const auto& it : b.items)
            if (it.width > 0) columns.emplace(it.name, std::make_pair(it.x, it.width));
        break;
    }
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
            for (const auto& [name, xw] : columns) {
                size_t pos = expr.find(name);
                while (pos != std::string::npos) {
                    bool start = pos == 0 || !isWordChar(expr[pos - 1]);
                    bool end = pos + name.size() >= expr.size() || !isWordChar(expr[pos + name.size()]);
                    if (start && end) break;
                    pos = expr.find(name, pos + 1);
                }
                if (pos != std::string::npos) {
                    it.x = xw.first;
                    it.width = xw.second;
                    if (it.alignment.empty() || it.alignment == "0") it.alignment = "right";
                    placed = true;
                    break;
                }
            }
            if (!placed) it.width = 600;
        }
    }
}

}  // namespace

PrintDocument documentOf(const host::DataWindow& dw, const QString& title) {
    PrintDocument doc;
    doc.title = title;
    doc.bands = dw.Render();
    const host::GridDef* def = dw.definition();
    placeUnplaced(doc.bands, def);
    int right = 0;
    for (const auto& b : doc.bands)
        for (const auto& it : b.items) right = std::max(right, it.x + it.width);
    // The host's layout units are about 0.29 px at 96 dpi: wider than the
    // 7.3 inches of a portrait page goes across.
    doc.landscape = right * 0.29 / 96.0 > 7.3;
    int lastGroupRow = -1;
    for (const auto& b : doc.bands) {
        bool brk = false;
        if (def && b.kind == host::RenderedBand::Kind::GroupHeader && b.group >= 1 &&
            b.group <= static_cast<int>(def->groups.size()) && def->groups[static_cast<size_t>(b.group - 1)].newPage &&
            lastGroupRow >= 0)
            brk = true;
        if (b.kind == host::RenderedBand::Kind::GroupHeader) lastGroupRow = static_cast<int>(b.row);
        doc.newPageBefore.push_back(brk);
    }
    // A footer is rendered for each page's rows when it sums over the page.
    bool pageSums = false;
    if (def)
        for (const host::ObjectDef& o : def->objects) {
            auto e = o.props.find("expression");
            if (o.band == "footer" && e != o.props.end() && lowerText(e->second).find("for page") != std::string::npos)
                pageSums = true;
        }
    if (pageSums) {
        host::RenderedBand firstDetail;
        for (const auto& b : doc.bands)
            if (b.kind == host::RenderedBand::Kind::Detail) {
                firstDetail = b;
                break;
            }
        doc.pageFooter = [&dw, def, firstDetail](long first, long last) {
            std::vector<host::RenderedBand> v{firstDetail, dw.RenderFooter(first, last)};
            placeUnplaced(v, def);
            return v[1];
        };
    }
    if (doc.title.isEmpty() && def) {
        auto t = def->props.find("title");
        doc.title = qs(t != def->props.end() ? t->second : def->name);
    }
    return doc;
}

PrintDocument documentOf(const host::PrintJob& job) {
    PrintDocument doc;
    doc.title = qs(job.title);
    QString content = qs(job.content);
    content.replace("\r\n", "\n");
    doc.textPages = content.split('\f');
    return doc;
}

int paintDocument(const PrintDocument& doc, QPagedPaintDevice& device) {
    QPainter p;
    if (!p.begin(&device)) return 0;
    QFont base = QGuiApplication::font();  // the program's font, with Chinese glyphs
    base.setPointSizeF(8.5);
    p.setFont(base);
    Geometry g = geometryOf(doc, device, base);
    QFont titleFont = base;
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    QFontMetricsF tfm(titleFont, &device);
    QString printed = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm");

    using Kind = host::RenderedBand::Kind;
    std::vector<const host::RenderedBand*> headers, footers, body;
    std::vector<bool> breaks;
    bool pendingBreak = false;
    for (size_t i = 0; i < doc.bands.size(); ++i) {
        const auto& b = doc.bands[i];
        if (b.kind == Kind::Header) headers.push_back(&b);
        else if (b.kind == Kind::Footer) footers.push_back(&b);
        else if (b.kind == Kind::GroupHeader && b.items.empty()) {
            // an empty group header takes no room, but its page break stays
            if (i < doc.newPageBefore.size() && doc.newPageBefore[i] && !breaks.empty()) pendingBreak = true;
        } else {
            body.push_back(&b);
            breaks.push_back(pendingBreak || (i < doc.newPageBefore.size() && doc.newPageBefore[i]));
            pendingBreak = false;
        }
    }
    double headerH = tfm.height() * 1.6;
    for (auto* b : headers) headerH += bandHeight(*b, g);
    double footerH = g.lineH * 1.5;
    for (auto* b : footers) footerH += bandHeight(*b, g);
    double bodyTop = g.page.top() + headerH + g.lineH * 0.3;
    double bodyBottom = g.page.bottom() - footerH;

    // Pages: which body bands (or text lines) go on each.
    std::vector<std::vector<int>> pages;
    // Text pages: lines with tabs form tables whose columns line up.
    using TextLine = std::pair<QString, int>;  // the line and its table (-1 none)
    std::vector<std::vector<TextLine>> textPages;
    std::vector<std::vector<double>> tableStops;  // per table: x of each column
    if (doc.bands.empty()) {
        QFontMetricsF fm(base, &device);
        int perPage = std::max(1, static_cast<int>((bodyBottom - bodyTop) / g.lineH));
        for (const QString& page : doc.textPages) {
            QStringList ls = page.split('\n');
            std::vector<TextLine> lines;
            int table = -1;
            std::vector<double> widths;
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
                if (!l.contains('\t')) {
                    endTable();
                    lines.push_back({l, -1});
                    continue;
                }
                if (table < 0) {
                    table = static_cast<int>(tableStops.size());
                    tableStops.emplace_back();
                }
                QStringList cells = l.split('\t');
                if (widths.size() < static_cast<size_t>(cells.size())) widths.resize(static_cast<size_t>(cells.size()), 0);
                for (int k = 0; k < cells.size(); ++k)
                    widths[static_cast<size_t>(k)] =
                        std::max(widths[static_cast<size_t>(k)], fm.horizontalAdvance(cells[k]) + fm.averageCharWidth() * 2);
                lines.push_back({l, table});
            }
            endTable();
            for (size_t i = 0; i < lines.size() || i == 0; i += static_cast<size_t>(perPage)) {
                std::vector<TextLine> chunk;
                for (size_t k = i; k < std::min(lines.size(), i + static_cast<size_t>(perPage)); ++k) chunk.push_back(lines[k]);
                textPages.push_back(chunk);
                if (lines.empty()) break;
            }
        }
        if (textPages.empty()) textPages.push_back({});
    } else {
        pages.push_back({});
        double y = bodyTop;
        for (size_t i = 0; i < body.size(); ++i) {
            double h = bandHeight(*body[i], g);
            if ((!pages.back().empty() && (y + h > bodyBottom || breaks[i]))) {
                pages.push_back({});
                y = bodyTop;
            }
            pages.back().push_back(static_cast<int>(i));
            y += h;
        }
    }
    int total = doc.bands.empty() ? static_cast<int>(textPages.size()) : static_cast<int>(pages.size());

    for (int n = 0; n < total; ++n) {
        if (n > 0) device.newPage();
        // Title and the page header bands.
        p.setFont(titleFont);
        p.setPen(Qt::black);
        QRectF titleRect(g.page.left(), g.page.top(), g.page.width(), tfm.height() * 1.4);
        p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter, doc.title);
        p.setFont(base);
        double y = g.page.top() + tfm.height() * 1.6;
        for (auto* b : headers) {
            paintBand(p, *b, g, y, base);
            y += bandHeight(*b, g);
        }
        if (!headers.empty()) {
            p.setPen(QPen(Qt::black, std::max(1.0, device.logicalDpiX() / 150.0)));
            p.drawLine(QPointF(g.page.left(), y + 1), QPointF(g.page.right(), y + 1));
        }
        y = bodyTop;
        if (doc.bands.empty()) {
            for (const auto& [line, table] : textPages[static_cast<size_t>(n)]) {
                p.setPen(Qt::black);
                if (table < 0) {
                    p.drawText(QRectF(g.page.left(), y, g.page.width(), g.lineH), Qt::AlignLeft | Qt::AlignVCenter, line);
                } else {
                    const std::vector<double>& stops = tableStops[static_cast<size_t>(table)];
                    QStringList cells = line.split('\t');
                    for (int k = 0; k < cells.size() && k < static_cast<int>(stops.size()); ++k) {
                        double right = k + 1 < static_cast<int>(stops.size()) ? stops[static_cast<size_t>(k + 1)] : g.page.right();
                        p.drawText(QRectF(stops[static_cast<size_t>(k)], y, right - stops[static_cast<size_t>(k)], g.lineH),
                                   Qt::AlignLeft | Qt::AlignVCenter, cells[k]);
                    }
                }
                y += g.lineH;
            }
        } else {
            for (int idx : pages[static_cast<size_t>(n)]) {
                const host::RenderedBand& b = *body[static_cast<size_t>(idx)];
                if (b.kind == Kind::GroupTrailer || b.kind == Kind::Summary) {
                    p.setPen(QPen(Qt::gray, 1));
                    p.drawLine(QPointF(g.page.left(), y), QPointF(g.page.right(), y));
                }
                paintBand(p, b, g, y, base);
                y += bandHeight(b, g);
            }
        }
        // Footer bands (summed over the page's rows when they say so) and the page number.
        double fy = g.page.bottom() - footerH + g.lineH * 0.2;
        long first = 0, last = 0;
        if (doc.pageFooter && !doc.bands.empty())
            for (int idx : pages[static_cast<size_t>(n)]) {
                const host::RenderedBand& b = *body[static_cast<size_t>(idx)];
                if (b.kind != Kind::Detail) continue;
                if (first == 0) first = b.row;
                last = b.row;
            }
        if (doc.pageFooter) {
            // a page without detail rows (only the summary) has no page sums
            if (first > 0) paintBand(p, doc.pageFooter(first, last), g, fy, base);
        } else {
            for (auto* b : footers) {
                paintBand(p, *b, g, fy, base);
                fy += bandHeight(*b, g);
            }
        }
        p.setPen(Qt::black);
        p.setFont(base);
        QRectF foot(g.page.left(), g.page.bottom() - g.lineH, g.page.width(), g.lineH);
        p.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("打印时间：") + printed);
        p.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("第 %1 页 / 共 %2 页").arg(n + 1).arg(total));
    }
    p.end();
    return total;
}

bool writePdf(const PrintDocument& doc, const QString& file) {
    QPdfWriter pdf(file);
    if (!pdf.setPageSize(QPageSize(QPageSize::A4))) return false;
    pdf.setPageOrientation(doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    pdf.setResolution(150);
    pdf.setTitle(doc.title);
    pdf.setCreator(QStringLiteral("backoffice"));
    return paintDocument(doc, pdf) > 0;
}

int previewDocument(const PrintDocument& doc, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(doc.title);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName("printPreview");
    dlg.setWindowTitle(QStringLiteral("打印预览 - ") + doc.title);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&doc](QPrinter* pr) { paintDocument(doc, *pr); });
    dlg.resize(900, 700);
    if (previewHook) previewHook(&dlg);
    return dlg.exec() == QDialog::Accepted ? 1 : 0;
}

int printDocument(const PrintDocument& doc, QWidget* parent, int copies) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(std::max(1, copies));
    printer.setDocName(doc.title);
    printer.setPageOrientation(doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dlg(&printer, parent);
    dlg.setObjectName("printDialog");
    if (dlg.exec() != QDialog::Accepted) return -1;
    return paintDocument(doc, printer) > 0 ? 1 : -1;
}

int printJob(const host::PrintJob& job, QWidget* parent) {
    PrintDocument doc = documentOf(job);
    if (job.preview) {
        previewDocument(doc, parent);
        return 1;
    }
    return printDocument(doc, parent, job.copies);
}

int exportGrid(host::DataWindow& dw, const QString& suggestedName) {
    std::string file = host::ui().chooseFile(host::FileMode::Save, "导出数据",
                                             "文本文件 (*.txt),*.txt,CSV 文件 (*.csv),*.csv",
                                             suggestedName.toStdString());
    if (file.empty()) return 0;
    std::string format = QString::fromStdString(file).endsWith(".csv", Qt::CaseInsensitive) ? "csv" : "text";
    return dw.SaveAs(file, format, true);
}

}  // namespace app
