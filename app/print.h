// Printing, print preview and PDF output of grids and reports: the grid's
// render model (bands with formatted values) laid out on pages, with the
// page header band on every page, group headers and trailers, the summary
// at the end, the footer band and "第 n 页 / 共 m 页" at the foot of every
// page.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/datawindow.h"
#include "host/ui.h"

class QPainter;
class QPagedPaintDevice;
class QWidget;

namespace app {

// How one object of a layout measured in real units is drawn: its box,
// font, opaque background, the line it is or the picture it names.
struct ItemStyle {
    int border = 0;            // 0 none; any other: a box around it (4: a line under it)
    QString fontFace;          // "" the print font
    double fontPoints = 0;     // 0 the print font's size
    long background = -1;      // an opaque background's colour, -1 transparent
    bool picture = false;      // the item's text names a picture file
    bool line = false;         // a line from (x1, y1) to (x2, y2)
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int penStyle = 0;          // 0 solid, 1 dashes, 2 dots, 3 dash-dot, 4 dash-dot-dot, 5 none
    int penWidth = 1;
};

// The bands of one grid, as its definition lays them out.
struct PrintSection {
    std::vector<host::RenderedBand> bands;
    std::vector<bool> newPageBefore;  // per band: a group that starts a new page
    // A form (a freeform grid, the head of a sheet): printed once where it
    // stands. A table repeats its header band (the headings) on every page
    // it runs on, with rules under the headings and the rows.
    bool form = false;
    QString stamp;  // a stamp over the section ("已审核"), "" none
    // The footer band of a page with the detail rows first..last (page sums
    // such as "本页小计"); empty: the footer band of `bands` on every page.
    std::function<host::RenderedBand(long first, long last)> pageFooter;
    // A layout measured in real units (the grid's `units` 2: 1/1000 inch,
    // 3: 1/1000 cm) prints at its own size: grid units per inch, its bands'
    // declared heights, its print margins and each object's style.
    // 0: scaled to the page.
    double unitsPerInch = 0;
    std::map<int, int> bandHeights;  // by RenderedBand::Kind
    double margins[4] = {0, 0, 0, 0};  // left, top, right, bottom, in grid units
    std::map<std::string, ItemStyle> styles;
};

// A document of sections, ready to be painted on pages: a report is one
// grid, a sheet its head and then its lines.
struct PrintDocument {
    QString title;
    // The title heads every page; a sheet whose head has a title band of
    // its own names itself at the foot of every page instead.
    bool titleOnPage = true;
    std::vector<PrintSection> sections;
    bool landscape = false;  // the layout is wider than a portrait page
    // Every section lays itself out in real units: the pages carry no title
    // and no foot, and the paper's edge is the layout's margin.
    bool exact = false;
    // Plain text pages (a print job without a grid); used when there are no sections.
    QStringList textPages;
};

PrintDocument documentOf(const host::DataWindow& dw, const QString& title);
// A print job: its grids as laid out, else its text.
PrintDocument documentOf(const host::PrintJob& job);

// Paints the document on a paged device; answers the number of pages.
int paintDocument(const PrintDocument& doc, QPagedPaintDevice& device);

// Writes the document as PDF; answers true on success.
bool writePdf(const PrintDocument& doc, const QString& file);
// Shows the print preview (a modal dialog); answers 1 when printed from it.
int previewDocument(const PrintDocument& doc, QWidget* parent);
// Asks for a printer and prints; answers 1 printed, -1 cancelled.
int printDocument(const PrintDocument& doc, QWidget* parent, int copies = 1);

// Prints on the current printer without asking; where the machine has no
// printer the preview shows the document instead. Answers 1 printed, -1 not.
int printDirect(const PrintDocument& doc, int copies = 1);

// The operator interface's print(): preview or print a job.
int printJob(const host::PrintJob& job, QWidget* parent);

// The file a layout's picture names: a relative name ("bitmap\flag0100.jpg",
// either slash) is looked for below the working directory, the program's
// folder and the build's picture folder; "" when none holds it.
QString picturePath(const std::string& name);

// Exports a grid, the file chosen through the operator interface: an Excel
// workbook (.xlsx, with the title), CSV (.csv) or tab-separated text (the
// last two with the shown columns under their headings, GBK). Answers 1, -1 on failure (the
// operator is told), 0 when he cancelled.
int exportGrid(host::DataGrid& dw, const QString& suggestedName, const QString& title = {});

// A grid's own print commands (its context menu and the frame's print
// menu): preview, print, and PDF to a file the operator chooses.
void previewGrid(const host::DataWindow& dw, const QString& title, QWidget* parent);
void printGrid(const host::DataWindow& dw, const QString& title, QWidget* parent);
void pdfGrid(const host::DataWindow& dw, const QString& title);

// Tests: called with the preview dialog before it is shown (it may close
// it), and with the document the preview shows.
extern std::function<void(QWidget* preview)> previewHook;
extern std::function<void(const PrintDocument& doc)> previewDocumentHook;

}  // namespace app
