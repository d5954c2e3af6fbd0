/*
 * Turns the shown columns of a grid into delimited text and writes it to a file in one go.
 * writeDelimited collects the rows in memory, taking each cell from valueText and passing it
 * through field, and converts the whole from UTF-8 to GBK just before writing.
 */
#include "app/text_export.h"

#include <QFile>
#include <vector>

#include "app/grid_model.h"
#include "host/value.h"

namespace app {

namespace {

std::string field(const std::string& text, char separator) {
    // Tab-separated text has no quoting here, so tabs and line breaks inside a value become spaces
    // to keep rows and columns intact.
    if (separator != ',') {
        std::string t = text;
        for (char& c : t)
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        return t;
    }
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    // Quotes inside a quoted value are doubled: 5" pipe, red becomes "5"" pipe, red".
    std::string q = "\"";
    for (char c : text) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// A value as the file holds it: codes by their shown text, dates as shown,
// numbers and texts as stored.
std::string valueText(const host::DataGrid& dw, const ShownColumn& c, long row) {
    // A computed column is worked out by its name, so it has to be handled before the lookups by
    // column.
    if (c.compute) return computeText(dw, c.name, row);
    const bool coded = c.style == "ddlb" || c.style == "dddw" || c.style == "radiobuttons" || c.style == "checkbox";
    if (coded || c.date) return dw.displayText(row, c.column);
    host::Value v = dw.GetItem(row, c.column);
    return v.isNull() ? std::string() : v.str();
}

}  // namespace

bool writeDelimited(const host::DataGrid& dw, const QString& file, char separator, bool headings,
                    std::string& error) {
    const std::vector<ShownColumn> cols = shownColumns(dw);
    std::string out;
    auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i) out += separator;
            out += field(cells[i], separator);
        }
        out += "\r\n";
    };
    if (headings) {
        std::vector<std::string> cells;
        for (const ShownColumn& c : cols) cells.push_back(c.heading);
        line(cells);
    }
    for (long r = 1; r <= dw.RowCount(); ++r) {
        std::vector<std::string> cells;
        for (const ShownColumn& c : cols) cells.push_back(valueText(dw, c, r));
        line(cells);
    }
    QFile f(file);
    const std::string bytes = host::utf8ToGbk(out);
    // The length is compared in GBK bytes, and a short write counts as failure too. Truncate has
    // emptied an older file by then.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        error = "无法写入文件 " + file.toStdString();
        return false;
    }
    return true;
}

QString exportFileName(const QString& title, const host::DataGrid& dw, const QString& extension) {
    // A title such as "A/B: 1" gives "A_B_ 1". The extension is appended as it is, so it must
    // bring its own dot.
    QString name = title.trimmed();
    for (QChar bad : {QChar('/'), QChar('\\'), QChar(':'), QChar('*'), QChar('?'), QChar('"'), QChar('<'),
                      QChar('>'), QChar('|')})
        name.replace(bad, '_');
    if (name.isEmpty()) name = QString::fromStdString(dw.DataObject());
    return name + extension;
}

}  // namespace app
