// Helpers that the grid widgets (table, form, view) share; private to app/.
#pragma once

#include <QLabel>
#include <QString>
#include <string>

#include "host/datawindow.h"

namespace app::grid_detail {

// Expects UTF-8, which is what QString::fromStdString decodes.
inline QString qs(const std::string& s) { return QString::fromStdString(s); }

// Column numbers start at 1 and the vector at 0, so 1 maps to columns[0]. No definition, 0 or a
// number past the end gives nullptr.
inline const host::ColumnDef* columnDef(const host::DataWindow& dw, int column) {
    const host::GridDef* def = dw.definition();
    if (!def || column < 1 || column > static_cast<int>(def->columns.size())) return nullptr;
    return &def->columns[static_cast<size_t>(column - 1)];
}

// An empty or unknown value counts as visible, and the match is case sensitive.
inline bool hidden(const host::DataWindow& dw, const std::string& name, long row) {
    std::string v = dw.propertyFor(name, "visible", row);
    return v == "0" || v == "false" || v == "no";
}

// Strips one matching pair; the size test keeps a lone quote from serving as both ends.
inline std::string unquote(std::string s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    return s;
}

inline void styleStamp(QLabel* l) {
    l->setStyleSheet("QLabel { color: #d00000; border: 3px solid #d00000; border-radius: 6px;"
                     " padding: 1px 8px; font-size: 16pt; font-weight: bold; background: transparent; }");
}

}  // namespace app::grid_detail
