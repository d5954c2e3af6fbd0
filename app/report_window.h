// The report window of the main frame: lists the system's report
// definitions by name, asks for their retrieve arguments (dates with a
// date picker, texts), retrieves, and previews, prints or exports the
// result (PDF, or text / CSV through the grid's SaveAs).
//
// Reports are the definitions of the grid library that retrieve with
// arguments and either are on the list of the system's reports (the order
// lists and item summaries) or carry the word "report" in their grid `tag`;
// a definition's `title` names it, else the list's name does.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "host/datawindow.h"

class QDateEdit;
class QFormLayout;
class QLabel;
class QListWidget;
class QPushButton;

namespace app {

class GridView;

struct ReportInfo {
    std::string name;   // definition name
    std::string title;  // what the list shows
};

// The reports of the grid library, in title order.
std::vector<ReportInfo> systemReports();

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReportWindow(QWidget* parent = nullptr);
    ~ReportWindow() override;

    QListWidget* list() const { return list_; }
    // Selects a report by definition name; answers false when unknown.
    bool selectReport(const std::string& name);
    const std::string& current() const { return current_; }
    // The argument editors of the selected report, in argument order
    // (QDateEdit or QLineEdit).
    const std::vector<QWidget*>& argumentEditors() const { return editors_; }
    // The argument values as they will be passed to Retrieve.
    host::Values argumentValues() const;

    // Retrieves the selected report; answers the row count, -1 on error.
    long retrieve();
    host::DataWindow* grid() const { return dw_.get(); }
    GridView* view() const { return view_; }

    void preview();
    void print();
    // Writes the retrieved report as PDF; answers true on success.
    bool writePdfTo(const QString& file);
    void exportPdf();
    void exportText();

    // The prompt of a report argument: the first and last day of a period
    // for dates (the `dateNumber`th date argument), the known codes in
    // Chinese, else the argument's name.
    static QString argumentPrompt(const std::string& name, bool isDate, int dateNumber);

private:
    void showArguments();

    QListWidget* list_;
    QLabel* caption_;
    QFormLayout* argsForm_;
    QWidget* argsBox_;
    std::vector<QWidget*> editors_;
    std::vector<std::string> argTypes_;
    std::string current_;
    std::unique_ptr<host::DataWindow> dw_;
    GridView* view_ = nullptr;
    QWidget* viewHolder_;
    bool retrieved_ = false;
};

}  // namespace app
