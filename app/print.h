// Printing, print preview and PDF output of grids and reports: the grid's
// render model (bands with formatted values) laid out on pages, with the
// page header band on every page, group headers and trailers, the summary
// at the end, the footer band and "第 n 页 / 共 m 页" at the foot of every
// page.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "host/datawindow.h"
#include "host/ui.h"

class QPainter;
class QPagedPaintDevice;
class QWidget;

namespace app {

// A document of bands, ready to be painted on pages.
struct PrintDocument {
    QString title;
    std::vector<host::RenderedBand> bands;
    std::vector<bool> newPageBefore;  // per band: a group that starts a new page
    bool landscape = false;           // the layout is wider than a portrait page
    // Plain text pages (a print job without a grid); used when bands is empty.
    QStringList textPages;
    // The footer band of a page with the detail rows first..last (page sums
    // such as "本页小计"); empty: the footer bands of `bands` on every page.
    std::function<host::RenderedBand(long first, long last)> pageFooter;
};

PrintDocument documentOf(const host::DataWindow& dw, const QString& title);
PrintDocument documentOf(const host::PrintJob& job);

// Paints the document on a paged device; answers the number of pages.
int paintDocument(const PrintDocument& doc, QPagedPaintDevice& device);

// Writes the document as PDF; answers true on success.
bool writePdf(const PrintDocument& doc, const QString& file);
// Shows the print preview (a modal dialog); answers 1 when printed from it.
int previewDocument(const PrintDocument& doc, QWidget* parent);
// Asks for a printer and prints; answers 1 printed, -1 cancelled.
int printDocument(const PrintDocument& doc, QWidget* parent, int copies = 1);

// The operator interface's print(): preview or print a job.
int printJob(const host::PrintJob& job, QWidget* parent);

// Exports a grid through its SaveAs, the file chosen through the operator
// interface; format from the extension (.csv, else tab-separated text).
// Answers SaveAs's answer, 0 when the operator cancelled.
int exportGrid(host::DataWindow& dw, const QString& suggestedName);

// Tests: called with the preview dialog before it is shown (it may close it).
extern std::function<void(QWidget* preview)> previewHook;

}  // namespace app
