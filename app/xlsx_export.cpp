/*
 * Writes the columns a data grid shows into a one-sheet .xlsx workbook through libxlsxwriter,
 * keeping plain numbers and dates as typed cells and turning the rest into text. writeXlsx does
 * the work: it takes the column list from shownColumns, asks formatOf for each cell's display
 * format and sheetName for a legal tab name. Nothing is known to be on disk until workbook_close
 * returns without error. offerXlsxToSaveAs plugs the same writer into the host's save-as types.
 */
#include "app/xlsx_export.h"

#include <QFile>
#include <xlsxwriter.h>

#include <algorithm>
#include <map>

#include "app/grid_model.h"
#include "host/datawindow.h"

namespace app {

namespace {

// The display format of a column or computed field, "" when none.
std::string formatOf(const host::DataGrid& dw, const ShownColumn& c) {
    // The definition is used without a null test here; writeXlsx has checked it before any cell is
    // written.
    const host::GridDef* def = dw.definition();
    const host::PropertyMap* props = nullptr;
    if (c.compute) {
        int o = def->objectIndex(c.name);
        // Column numbers start at 1 while the vectors start at 0, hence the range test and the
        // subtraction below.
        if (o >= 0) props = &def->objects[static_cast<size_t>(o)].props;
    } else if (c.column >= 1 && c.column <= static_cast<int>(def->columns.size())) {
        props = &def->columns[static_cast<size_t>(c.column - 1)].props;
    }
    if (!props) return {};
    auto f = props->find("format");
    if (f == props->end()) return {};
    std::string t = f->second;
    // One pair of matching quotes is dropped, so "#,##0.00" in quotes becomes #,##0.00; a lone
    // quote character stays as it is.
    if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front()) t = t.substr(1, t.size() - 2);
    if (t == "[general]" || t == "?") return {};
    return t;
}

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\ .
std::string sheetName(const QString& title) {
    QString n = title;
    for (QChar bad : {QChar('['), QChar(']'), QChar(':'), QChar('*'), QChar('?'), QChar('/'), QChar('\\')}) n.replace(bad, ' ');
    // Trimming comes after the replacement, so a title made only of forbidden characters ends up
    // empty and falls back to Sheet1.
    n = n.trimmed().left(31);
    return n.isEmpty() ? std::string("Sheet1") : n.toStdString();
}

}  // namespace

bool writeXlsx(const host::DataGrid& dw, const QString& title, const QString& file, std::string& error,
               bool headings) {
    if (!dw.definition()) {
        error = "数据窗口没有定义";
        return false;
    }
    QByteArray path = QFile::encodeName(file);
    lxw_workbook* wb = workbook_new(path.constData());
    if (!wb) {
        error = "无法创建文件 " + file.toStdString();
        return false;
    }
    std::string name = sheetName(title);
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
    // If the library refuses the name, a null name lets it pick its default one.
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);

    lxw_format* titleFormat = workbook_add_format(wb);
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 14);
    lxw_format* headFormat = workbook_add_format(wb);
    format_set_bold(headFormat);
    format_set_bottom(headFormat, LXW_BORDER_THIN);
    format_set_bg_color(headFormat, 0xE8E8E8);
    std::map<std::string, lxw_format*> formats;
    // Creates one workbook format per distinct format string and reuses it for later cells. The
    // workbook owns the formats; nullptr means the default cell style.
    auto numberFormat = [&](const std::string& f) -> lxw_format* {
        if (f.empty()) return nullptr;
        lxw_format*& fmt = formats[f];
        if (!fmt) {
            fmt = workbook_add_format(wb);
            format_set_num_format(fmt, f.c_str());
        }
        return fmt;
    };

    std::vector<ShownColumn> cols = shownColumns(dw);
    lxw_row_t row = 0;
    if (headings && !title.isEmpty()) {
        QByteArray t = title.toUtf8();
        worksheet_write_string(ws, row++, 0, t.constData(), titleFormat);
    }
    // With headings and a title, the title is in row 0, headRow is 1 and data starts at row 2;
    // without headings data starts at row 0.
    lxw_row_t headRow = row;
    std::vector<size_t> widths(cols.size(), 8);
    if (headings) {
        for (size_t c = 0; c < cols.size(); ++c) {
            worksheet_write_string(ws, row, static_cast<lxw_col_t>(c), cols[c].heading.c_str(), headFormat);
            // Two units per character plus 2: a heading of 6 characters asks for 14. Widths only
            // grow from their start of 8.
            widths[c] = std::max<size_t>(widths[c], static_cast<size_t>(QString::fromStdString(cols[c].heading).size()) * 2 + 2);
        }
        ++row;
    }
    for (long r = 1; r <= dw.RowCount(); ++r, ++row) {
        for (size_t c = 0; c < cols.size(); ++c) {
            const ShownColumn& sc = cols[c];
            auto col = static_cast<lxw_col_t>(c);
            host::Value v = sc.compute ? dw.GetItem(r, sc.name) : dw.GetItem(r, sc.column);
            // These edit styles can show something other than the stored value, so even a numeric
            // code goes to the text branch, where displayText supplies what the grid shows.
            bool coded = !sc.compute && (sc.style == "ddlb" || sc.style == "dddw" || sc.style == "radiobuttons" ||
                                         sc.style == "checkbox");
            std::string fmt = formatOf(dw, sc);
            if (v.isNull()) continue;
            host::VType t = v.type();
            bool number = t == host::VType::Integer || t == host::VType::Long || t == host::VType::LongLong ||
                          t == host::VType::Decimal || t == host::VType::Double;
            if (number && !coded) {
                double d = t == host::VType::Decimal ? v.dec().toDouble() : v.dbl();
                // Only a format with a digit placeholder is passed on; #,##0.00 is used, while one
                // without 0 or # leaves the default style.
                worksheet_write_number(ws, row, col, d, numberFormat(fmt.find_first_of("0#") != std::string::npos ? fmt : ""));
                widths[c] = std::max<size_t>(widths[c], 12);
            } else if ((t == host::VType::Date || t == host::VType::DateTime) && !coded) {
                host::DateTime dt = t == host::VType::Date ? host::DateTime{v.date(), {}} : v.datetime();
                lxw_datetime x{dt.date.year, dt.date.month, dt.date.day, dt.time.hour, dt.time.minute,
                               static_cast<double>(dt.time.second)};
                bool withTime = t == host::VType::DateTime && (dt.time.hour || dt.time.minute || dt.time.second);
                // The column's own format wins if it contains y or d. Otherwise a DateTime at
                // exactly midnight is shown as a bare date, like a Date.
                std::string df = fmt.find('y') != std::string::npos || fmt.find('d') != std::string::npos
                                     ? fmt
                                     : (withTime ? "yyyy-mm-dd hh:mm:ss" : "yyyy-mm-dd");
                worksheet_write_datetime(ws, row, col, &x, numberFormat(df));
                widths[c] = std::max(widths[c], df.size() + 2);
            } else {
                std::string text = sc.compute ? v.str() : dw.displayText(r, sc.column);
                worksheet_write_string(ws, row, col, text.c_str(), nullptr);
                // The cap of 60 keeps one long text from stretching the column: 40 characters
                // would ask for 82 and get 60.
                widths[c] = std::max<size_t>(widths[c], std::min<size_t>(60, static_cast<size_t>(QString::fromStdString(text).size()) * 2 + 2));
            }
        }
    }
    for (size_t c = 0; c < cols.size(); ++c)
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), static_cast<double>(widths[c]), nullptr);
    // Freezes everything through the heading row, so two rows stay in view when there is a title
    // and one when there is not.
    if (headings) worksheet_freeze_panes(ws, headRow + 1, 0);
    // Closing writes the file and frees the workbook even on failure, so ws and the formats must
    // not be used afterwards.
    lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        error = "无法写入文件 " + file.toStdString() + "（" + lxw_strerror(rc) + "）";
        return false;
    }
    return true;
}

void offerXlsxToSaveAs() {
    host::addSaveAsType({"Excel 工作簿", ".xlsx", [](const host::DataGrid& grid, const std::string& path, bool headings) {
                             std::string error;
                             // The empty title means no title row and a sheet called Sheet1; the
                             // caller receives only the success flag.
                             return writeXlsx(grid, QString(), QString::fromStdString(path), error, headings);
                         }});
}

}  // namespace app
