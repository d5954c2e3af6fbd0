/*
 * Shows a host data grid in Qt's item views and carries the operator's edits back to it. The free
 * functions derive columns, order, headings and drop-down entries from the grid's definition;
 * GridModel caches the columns and the row count but reads cell values live. Listener callbacks
 * turn grid changes into Qt's insert, remove, reset and dataChanged signals. An edit runs from the
 * delegate's editor through setData, which first makes the cell current and then types or selects
 * the value. dw_ turns null on detach, which can happen in the middle of a host call, so it is
 * tested again afterwards.
 */
#include "app/grid_model.h"

#include <QRegularExpression>

#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "host/format.h"
#include "host/text.h"

namespace app {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

bool isNumericType(host::VType t) {
    return t == host::VType::Integer || t == host::VType::Long || t == host::VType::LongLong ||
           t == host::VType::Decimal || t == host::VType::Double;
}

bool isDateType(host::VType t) {
    return t == host::VType::Date || t == host::VType::DateTime || t == host::VType::Time;
}

// The whole text must be a number: "12" passes, while "" and "12a" fail and leave out untouched.
// strtol itself lets leading blanks and a sign through.
bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || *end != '\0') return false;
    out = static_cast<int>(v);
    return true;
}

// A time stamp shown without a display format loses the fractions of its
// seconds ("2026-12-27 01:46:44.669323" -> "2026-12-27 01:46:44").
QString withoutSecondFractions(const QString& text) {
    // Compiled once and anchored at both ends, so only a complete date and time is shortened; a
    // bare time such as "01:46:44.5" stays as it is.
    static const QRegularExpression stamp(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})\\.\\d+$"));
    QRegularExpressionMatch m = stamp.match(text);
    return m.hasMatch() ? m.captured(1) : text;
}

// The row whose visibility expressions decide the columns: the first one, or 0 when the grid is
// empty.
long probeRow(const host::DataGrid& dw) { return dw.RowCount() > 0 ? 1 : 0; }

bool hiddenObject(const host::DataGrid& dw, const std::string& name, long row) {
    std::string v = dw.propertyFor(name, "visible", row);
    return v == "0" || v == "false" || v == "no";
}

// Maps the 1-based column number to the definition's vector. The pointer leads into the definition
// itself, so it must not be kept across a change of definition.
const host::ColumnDef* columnDef(const host::DataGrid& dw, int column) {
    const host::GridDef* def = dw.definition();
    if (!def || column < 1 || column > static_cast<int>(def->columns.size())) return nullptr;
    return &def->columns[static_cast<size_t>(column - 1)];
}

// Accepts the number or the word. Anything else, the empty text included, falls back to the type:
// numbers right, the rest left.
Qt::Alignment alignmentOf(const std::string& a, bool numeric) {
    if (a == "1" || a == "right") return Qt::AlignRight | Qt::AlignVCenter;
    if (a == "2" || a == "center") return Qt::AlignHCenter | Qt::AlignVCenter;
    if (a == "0" || a == "left") return Qt::AlignLeft | Qt::AlignVCenter;
    return (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

}  // namespace

// Tries the text object named after the column with "_t", then a header text at the same x, and
// finally the name itself, so the result is empty only for an empty name without a heading.
std::string columnHeading(const host::DataGrid& dw, const std::string& name) {
    std::string h = dw.propertyFor(name + "_t", "text", 0);
    if (h.size() >= 2 && (h.front() == '"' || h.front() == '\'') && h.back() == h.front())
        h = h.substr(1, h.size() - 2);
    // The definition may be missing; then the search by position and the crosstab key are both
    // skipped.
    const host::GridDef* def = dw.definition();
    if (h.empty() && def) {
        // A heading of another name that stands over it: a header text at
        // the same place ("状态" over a computed state).
        std::string x;
        // Objects are asked before columns, so an object wins when both carry the name.
        if (int o = def->objectIndex(name); o >= 0) {
            auto p = def->objects[static_cast<size_t>(o)].props.find("x");
            if (p != def->objects[static_cast<size_t>(o)].props.end()) x = p->second;
        } else if (int c = def->columnIndex(name); c >= 0) {
            auto p = def->columns[static_cast<size_t>(c)].props.find("x");
            if (p != def->columns[static_cast<size_t>(c)].props.end()) x = p->second;
        }
        if (!x.empty())
            for (const host::ObjectDef& t : def->objects) {
                // Positions are compared as text, so "120" meets only "120". The first header text
                // found there ends the search even if its own text is empty.
                if (t.kind != host::ObjectDef::Kind::Text || t.band != "header") continue;
                auto p = t.props.find("x");
                if (p == t.props.end() || p->second != x) continue;
                h = dw.propertyFor(t.name, "text", 0);
                if (h.size() >= 2 && (h.front() == '"' || h.front() == '\'') && h.back() == h.front())
                    h = h.substr(1, h.size() - 2);
                break;
            }
    }
    if (h.empty()) h = name;
    // A crosstab's value column: under the key of its column group.
    int c = def ? def->columnIndex(name) : -1;
    // The key goes on a line of its own above the heading: key "2024" over "Amount" gives
    // "2024\nAmount".
    if (c >= 0) {
        auto key = def->columns[static_cast<size_t>(c)].props.find("crosstab.key");
        if (key != def->columns[static_cast<size_t>(c)].props.end() && !key->second.empty())
            h = key->second + "\n" + h;
    }
    return h;
}

// The lowest byte is red and the third is blue: 255 gives pure red, 65280 green and 16711680 blue.
// Text that is no number or lies outside 0 to 0xFFFFFF gives an invalid QColor, which callers test
// with isValid().
QColor hostColor(const std::string& text) {
    int v = 0;
    if (!parseInt(text, v) || v < 0 || v > 0xFFFFFF) return {};
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Collects the visible detail columns and computed fields, then orders them in one of two ways: by
// x position when the definition places columns, otherwise by tab order. Without a definition the
// list is empty.
std::vector<ShownColumn> shownColumns(const host::DataGrid& dw) {
    std::vector<ShownColumn> out;
    const host::GridDef* def = dw.definition();
    if (!def) return out;
    long row = probeRow(dw);
    struct Candidate {
        ShownColumn c;
        int tab = 0;
        int x = 0;
        bool hasX = false;
    };
    std::vector<Candidate> cands;
    for (size_t i = 0; i < def->columns.size(); ++i) {
        const host::ColumnDef& col = def->columns[i];
        if (!col.onLayout || col.band != "detail") continue;
        // Hiding the heading object hides the column too.
        if (hiddenObject(dw, col.name, row) || hiddenObject(dw, col.name + "_t", row)) continue;
        // A crosstab's source columns (before its first retrieve builds the
        // month columns) have no heading and are not shown.
        if (def->style == "crosstab" && def->objectIndex(col.name + "_t") < 0) continue;
        Candidate k;
        // Stored 1-based, as columnDef and the grid's cell calls expect it.
        k.c.column = static_cast<int>(i) + 1;
        k.c.name = col.name;
        k.c.heading = columnHeading(dw, col.name);
        k.c.style = col.edit.style;
        k.c.numeric = isNumericType(col.type);
        k.c.date = isDateType(col.type);
        k.tab = col.tabOrder;
        auto xp = col.props.find("x");
        // A missing or unreadable x leaves hasX false, which later sorts the column behind the
        // placed ones.
        k.hasX = xp != col.props.end() && parseInt(xp->second, k.x);
        cands.push_back(k);
    }
    std::vector<Candidate> computes;
    for (const host::ObjectDef& o : def->objects) {
        if (o.kind != host::ObjectDef::Kind::Compute || o.band != "detail") continue;
        if (hiddenObject(dw, o.name, row)) continue;
        Candidate k;
        k.c.name = o.name;
        k.c.heading = columnHeading(dw, o.name);
        k.c.compute = true;
        k.c.style = "edit";
        auto fp = o.props.find("format");
        // A computed field has no column type here, so its format decides: "#,##0.00" contains a 0
        // and counts as numeric, "yyyy-mm-dd" does not.
        k.c.numeric = fp != o.props.end() && fp->second.find('0') != std::string::npos;
        auto xp = o.props.find("x");
        k.hasX = xp != o.props.end() && parseInt(xp->second, k.x);
        computes.push_back(k);
    }
    // Only a nonzero x proves a layout by position; when all columns have x 0 or none, sorting by
    // x would say nothing. Computed fields have no vote.
    bool anyX = std::any_of(cands.begin(), cands.end(), [](const Candidate& k) { return k.x != 0; });
    if (anyX) {
        // Placed objects stand in the order of their positions; those the
        // definition does not place (a column a script shows later) follow
        // in tab order.
        cands.insert(cands.end(), computes.begin(), computes.end());
        // The sort is stable, so equal positions keep definition order, with columns ahead of
        // computed fields because those were appended. For example x 300, no x, x 100 becomes 100,
        // 300, no x.
        std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) {
            if (a.hasX != b.hasX) return a.hasX;
            if (a.hasX) return a.x < b.x;
            return a.tab < b.tab;
        });
        for (auto& k : cands) out.push_back(k.c);
        return out;
    }
    // The columns the operator enters take their slots in tab order; the
    // others keep their place.
    std::vector<Candidate> tabbed;
    for (auto& k : cands)
        if (k.tab > 0) tabbed.push_back(k);
    std::stable_sort(tabbed.begin(), tabbed.end(), [](const Candidate& a, const Candidate& b) { return a.tab < b.tab; });
    size_t next = 0;
    // With A at tab 20, B at tab 0 and C at tab 10, the slots of A and C are refilled in tab
    // order, giving C, B, A. The test is the same one that filled tabbed, so next cannot run past
    // its end.
    for (auto& k : cands) out.push_back(k.tab > 0 ? tabbed[next++].c : k.c);
    for (auto& k : computes) out.push_back(k.c);
    return out;
}

// Formats the field's value where a usable format is set and otherwise returns its plain text.
std::string computeText(const host::DataGrid& dw, const std::string& name, long row) {
    std::string fmt = dw.propertyFor(name, "format", row);
    host::Value v = dw.GetItemString(row, name);
    if (!fmt.empty() && fmt != "[general]" && fmt != "?") {
        // A format with 0 or # needs a number rather than text, unless "yy" marks it as a date:
        // "#,##0.00" is numeric, "yy-mm-dd hh:mm:00" is not.
        bool numericFormat = fmt.find_first_of("0#") != std::string::npos && fmt.find("yy") == std::string::npos;
        host::Value d = dw.GetItemDecimal(row, name);
        // The decimal reading is used only when it yields a value; otherwise the text is
        // formatted, so a value that is no number is not lost.
        std::string t = host::FormatValue(numericFormat && !d.isNull() ? d : v, fmt);
        // If formatting leaves nothing of a value that is not null, the raw text is shown instead
        // of a blank cell. A null keeps whatever the format made of it.
        if (!t.empty() || v.isNull()) return t;
    }
    return v.str();
}

// Takes the entries from a child grid for style "dddw" and from the column's own code table for
// other styles. The grid is not const because the child may be loaded on the way.
std::vector<DropDownEntry> dropDownEntries(host::DataGrid& dw, const std::string& column) {
    std::vector<DropDownEntry> out;
    int n = dw.columnNumber(column);
    const host::ColumnDef* col = columnDef(dw, n);
    if (!col) return out;
    if (col->edit.style == "dddw") {
        host::DataGrid* child = nullptr;
        if (dw.GetChild(column, child) != 1 || !child) return out;
        const host::GridDef* cdef = child->definition();
        // An empty child is loaded on demand, but only if its definition takes no arguments, since
        // none are passed here. A child that already has rows is not retrieved again.
        if (child->RowCount() == 0 && cdef && cdef->arguments.empty()) {
            // The parent's transaction is lent only to a child that has none of its own; with
            // neither, the list stays as it is.
            if (!child->transObject() && dw.transObject()) child->SetTransObject(dw.transObject());
            if (child->transObject()) child->Retrieve();
        }
        std::string dataCol = col->edit.dddwData, dispCol = col->edit.dddwDisplay;
        // Without a display column the operator sees the data values themselves.
        if (dispCol.empty()) dispCol = dataCol;
        for (long r = 1; r <= child->RowCount(); ++r)
            out.push_back({qs(child->GetItemString(r, dispCol).str()), qs(child->GetItemString(r, dataCol).str())});
        return out;
    }
    for (const host::CodeItem& c : col->edit.codes) out.push_back({qs(c.display), qs(c.data)});
    return out;
}

// --- GridModel ---------------------------------------------------------------------

GridModel::GridModel(host::DataWindow& dw, QObject* parent) : QAbstractTableModel(parent), dw_(&dw) {
    // The snapshot is taken before the model registers as a listener, so the first callback
    // already finds matching columns and row count.
    cols_ = shownColumns(dw);
    rows_ = static_cast<int>(dw.RowCount());
    dw.addListener(this);
}

GridModel::~GridModel() { detach(); }

// Safe to repeat: the second call returns at once, which lets the destructor call it after an
// explicit detach. The grid must still exist at the first call, because the listener is removed
// from it.
void GridModel::detach() {
    if (!dw_) return;
    dw_->removeListener(this);
    // The pointer and both caches are cleared inside one reset, so views drop their indexes and
    // next see an empty table.
    beginResetModel();
    dw_ = nullptr;
    cols_.clear();
    rows_ = 0;
    endResetModel();
}

// Matches by number and passes over computed fields, which have no data column. A hidden column
// gives -1.
int GridModel::viewColumnOf(int dataColumn) const {
    for (size_t i = 0; i < cols_.size(); ++i)
        if (!cols_[i].compute && cols_[i].column == dataColumn) return static_cast<int>(i);
    return -1;
}

// Finds computed fields as well, since they have names.
int GridModel::viewColumnOf(const std::string& name) const {
    for (size_t i = 0; i < cols_.size(); ++i)
        if (cols_[i].name == name) return static_cast<int>(i);
    return -1;
}

// A flat table: cells have no children, so a valid parent reports none.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(cols_.size());
}

// Answers from the grid at the moment of the call. The row is checked against the live count,
// because rows_ changes only when a notification arrives.
QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!dw_ || !index.isValid() || index.column() >= static_cast<int>(cols_.size())) return {};
    long row = index.row() + 1;
    if (row > dw_->RowCount()) return {};
    const ShownColumn& c = cols_[static_cast<size_t>(index.column())];
    const host::ColumnDef* def = c.compute ? nullptr : columnDef(*dw_, c.column);
    switch (role) {
    case Qt::DisplayRole: {
        // A checkbox cell shows its caption, not the stored code; the state goes out through
        // CheckStateRole.
        if (c.style == "checkbox" && def) return def->edit.checkText.empty() ? QVariant() : qs(def->edit.checkText);
        if (!c.compute) return withoutSecondFractions(qs(dw_->displayText(row, c.column)));
        return qs(computeText(*dw_, c.name, row));
    }
    case Qt::EditRole: {
        if (c.compute) return {};
        // While this very cell is being edited, the typed but not yet accepted text is returned,
        // so a reopened editor does not fall back to the stored value.
        if (dw_->editPending() && dw_->GetRow() == row && dw_->GetColumn() == c.column) return qs(dw_->GetText());
        host::Value v = dw_->GetItemString(row, c.column);
        return qs(v.str());
    }
    case Qt::CheckStateRole: {
        if (c.style != "checkbox" || !def) return {};
        std::string v = dw_->GetItemString(row, c.column).str();
        // Any value other than the "on" value shows as unchecked, not only the "off" value.
        return v == def->edit.checkOn ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole: {
        // Numbers stand right unless the definition says otherwise.
        bool explicitAlign = def ? def->props.count("alignment") > 0 : true;
        return QVariant::fromValue(explicitAlign ? alignmentOf(dw_->propertyFor(c.name, "alignment", row), c.numeric)
                                                 : alignmentOf("", c.numeric));
    }
    case Qt::ForegroundRole: {
        QColor col = hostColor(dw_->propertyFor(c.name, "color", row));
        if (col.isValid()) return col;
        return {};
    }
    case Qt::BackgroundRole: {
        // Selection comes before the cell's own colour, and that before the shading for cells that
        // cannot be entered.
        if (dw_->IsSelected(row)) return QPalette().color(QPalette::Highlight).lighter(160);
        QColor col = hostColor(dw_->propertyFor(c.name, "background.color", row));
        // White counts as no colour of its own, so such a cell can still be shaded below.
        if (col.isValid() && col != QColor(Qt::white)) return col;
        // In a grid the operator edits, the cells he cannot enter now
        // (no tab order, protected, display only) are shaded.
        const host::GridDef* gd = dw_->definition();
        if (gd && !gd->readOnly && (c.compute || (def && !dw_->cellEditable(row, c.column))))
            return QColor(0xF2, 0xF2, 0xF2);
        return {};
    }
    case Qt::FontRole: {
        int w = 0;
        // Weights from 700 up become bold; 400 or an unreadable weight leaves the view's font
        // alone.
        if (parseInt(dw_->propertyFor(c.name, "font.weight", row), w) && w >= 700) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    case Qt::ToolTipRole:
        return qs(c.heading);
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Vertical) return section + 1;
    if (section < 0 || section >= static_cast<int>(cols_.size())) return {};
    return qs(cols_[static_cast<size_t>(section)].heading);
}

// Editability is asked of the grid for the cell on each call and not cached, so it can differ by
// row.
Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!dw_ || !index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const ShownColumn& c = cols_[static_cast<size_t>(index.column())];
    if (c.compute) return f;
    if (!dw_->cellEditable(index.row() + 1, c.column)) return f;
    // A checkbox is toggled in place through setData with CheckStateRole and gets no editor, hence
    // no ItemIsEditable.
    if (c.style == "checkbox") return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

// Makes the cell current in the grid. 1 means it can take input; 0 or a negative result means it
// cannot, and setData stops on both.
int GridModel::operatorSetCell(const QModelIndex& index) {
    if (!dw_ || !index.isValid()) return -1;
    const ShownColumn& c = cols_[static_cast<size_t>(index.column())];
    long row = index.row() + 1;
    if (c.compute) {
        if (dw_->GetRow() == row) return 0;
        // A computed field cannot be current, so only the row moves and the present column is
        // kept, or column 1 when there is none. Success is reported as 0, not 1, because there is
        // nothing to enter.
        return dw_->OperatorSetCell(row, dw_->GetColumn() > 0 ? dw_->GetColumn() : 1) >= 0 ? 0 : -1;
    }
    // Already there: the grid is not asked again, which would otherwise repeat the move for a cell
    // being edited.
    if (dw_->GetRow() == row && dw_->GetColumn() == c.column) return 1;
    return dw_->OperatorSetCell(row, c.column);
}

// Runs one complete operator entry: make the cell current, hand over the value, then report a
// refusal. Returns true only when the grid accepted the value or nothing had changed.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!dw_ || !index.isValid()) return false;
    // A copy, not a reference: the host calls below can trigger rebuild(), which replaces cols_
    // while the name is still needed.
    const ShownColumn c = cols_[static_cast<size_t>(index.column())];
    if (c.compute) return false;
    long row = index.row() + 1;
    const host::ColumnDef* def = columnDef(*dw_, c.column);
    if (!def) return false;
    // A pending edit must go through even if the text is equal, since the data() it is compared
    // with returns that pending text.
    if (role == Qt::EditRole && !dw_->editPending() && value.toString() == data(index, Qt::EditRole).toString())
        return true;  // nothing changed: no edit cycle
    // Has to come before the value, because OperatorType and OperatorEnter take no cell and act on
    // the current one.
    if (operatorSetCell(index) != 1) return false;
    int r = -1;
    if (role == Qt::CheckStateRole) {
        bool on = value.toInt() == Qt::Checked;
        r = dw_->OperatorSelectDropDown(row, c.name, on ? def->edit.checkOn : def->edit.checkOff);
    } else if (role == DropDownDataRole) {
        r = dw_->OperatorSelectDropDown(row, c.name, value.toString().toStdString());
    } else if (role == Qt::EditRole) {
        // Free text takes two steps, typing and then accepting; a negative result from typing ends
        // the entry before it is accepted.
        if (dw_->OperatorType(value.toString().toStdString()) < 0) return false;
        r = dw_->OperatorEnter();
    } else {
        return false;
    }
    if (!dw_) return false;  // the window closed from the script
    if (r != 1) {
        // Sent only while the refused text is still pending, so a listener can bring the operator
        // back to that cell.
        if (dw_->editPending()) emit editRejected(index.row(), index.column());
        // A new index is built because a rebuild during the host calls makes the passed one stale.
        // The dataChanged signal then makes the view read the cell again.
        QModelIndex i = this->index(index.row(), index.column());
        emit dataChanged(i, i);
        return false;
    }
    return true;
}

// A full reset, needed when columns may have changed; views lose their selection and current
// index, so the row callbacks avoid it where they can.
void GridModel::rebuild() {
    beginResetModel();
    cols_ = dw_ ? shownColumns(*dw_) : std::vector<ShownColumn>{};
    rows_ = dw_ ? static_cast<int>(dw_->RowCount()) : 0;
    endResetModel();
}

// Catches up when the counts still differ after a single notification was applied, for instance
// because the grid had changed further by then.
void GridModel::syncRowCount() {
    if (dw_ && rows_ != static_cast<int>(dw_->RowCount())) rebuild();
}

void GridModel::rowsInserted(host::DataWindow&, long row, long count) {
    if (!dw_) return;  // detached while the grid was telling its listeners
    if (count <= 0) return;
    // Row 3 with count 2 gives first 2 and announces 2 to 3. A first equal to rows_ appends at the
    // end.
    int first = static_cast<int>(row) - 1;
    // The first row decides the columns whose visibility is an expression.
    if (first < 0 || first > rows_ || rows_ == 0) {
        rebuild();
        return;
    }
    // Qt requires the begin call before the count changes and the end call after it; otherwise
    // views and persistent indexes go out of step.
    beginInsertRows({}, first, first + static_cast<int>(count) - 1);
    rows_ += static_cast<int>(count);
    endInsertRows();
    syncRowCount();
}

void GridModel::rowsDeleted(host::DataWindow&, long row, long count) {
    if (!dw_) return;  // detached while the grid was telling its listeners
    if (count <= 0) return;
    int first = static_cast<int>(row) - 1;
    // With 5 rows, row 4 and count 2 give 3 to 4, which is fine; count 3 gives last 5, past the
    // end, and leads to a rebuild.
    int last = first + static_cast<int>(count) - 1;
    if (first < 0 || last >= rows_) {
        rebuild();
        return;
    }
    beginRemoveRows({}, first, last);
    rows_ -= static_cast<int>(count);
    endRemoveRows();
    syncRowCount();
}

// Repaints a range of rows without a reset. A first row of 0 or less means the whole grid.
void GridModel::rowsChanged(host::DataWindow&, long firstRow, long lastRow) {
    if (!dw_) return;
    if (rows_ != static_cast<int>(dw_->RowCount())) {
        rebuild();
        return;
    }
    if (rows_ == 0 || cols_.empty()) return;
    int first = firstRow <= 0 ? 0 : static_cast<int>(firstRow) - 1;
    // With 10 rows, (3, 0) and (3, 20) both give 2 to 9: a missing last row means through to the
    // end, and a larger one is cut to it.
    int last = firstRow <= 0 || lastRow <= 0 ? rows_ - 1 : std::min(rows_ - 1, static_cast<int>(lastRow) - 1);
    if (first > last) return;
    emit dataChanged(index(first, 0), index(last, static_cast<int>(cols_.size()) - 1));
}

void GridModel::itemChanged(host::DataWindow& dw, long row, int column) {
    if (!dw_) return;  // detached while the grid was telling its listeners
    // A row the model does not know yet cannot be repainted, so only the row count is compared.
    if (row < 1 || row > rows_) {
        syncRowCount();
        return;
    }
    // Computed fields may follow any column: refresh the whole row.
    (void)column;
    if (!cols_.empty()) emit dataChanged(index(static_cast<int>(row) - 1, 0), index(static_cast<int>(row) - 1, static_cast<int>(cols_.size()) - 1));
    (void)dw;
}

void GridModel::rowsRetrieved(host::DataWindow&, long) {
    if (dw_) rebuildKeepingColumns();
}
void GridModel::gridReset(host::DataWindow&) {
    if (dw_) rebuildKeepingColumns();
}

// Callers must have checked dw_, as it is used here without a test.
void GridModel::rebuildKeepingColumns() {
    // An emptied grid keeps its columns: without a row an expression for a
    // column's visibility falls back to its default, and the columns would
    // change under the operator until the next row arrives.
    if (cols_.empty() || dw_->RowCount() > 0) {
        rebuild();
        return;
    }
    beginResetModel();
    rows_ = 0;
    endResetModel();
}
void GridModel::definitionChanged(host::DataWindow&) {
    if (dw_) rebuild();
}

void GridModel::currentChanged(host::DataWindow&, long row, int column) {
    if (!dw_) return;  // detached while the grid was telling its listeners
    // Row 0 becomes -1, and a column that is not shown also gives -1, so receivers must expect an
    // invalid position.
    emit gridCurrentChanged(static_cast<int>(row) - 1, viewColumnOf(column));
}

// Properties that affect which columns appear, their order, headings or editors force a rebuild;
// others, such as a colour, need only a repaint.
void GridModel::propertyModified(host::DataWindow&, const std::string& object, const std::string& property) {
    if (!dw_) return;  // detached while the grid was telling its listeners
    const std::string p = host::text::lowerAscii(property);
    // rfind with position 0 tests for a prefix, so "dddw.name" matches as well as "dddw". An empty
    // object name or "datawindow" stands for the grid as a whole.
    if (p == "visible" || p == "text" || p == "tabsequence" || p == "edit.style" || p == "x" || p.rfind("dddw", 0) == 0 ||
        p.rfind("values", 0) == 0 || object.empty() || object == "datawindow") {
        rebuild();
        return;
    }
    rowsChanged(*dw_, 0, 0);
}

void GridModel::selectionChanged(host::DataWindow&, long row) {
    if (!dw_) return;  // detached while the grid was telling its listeners
    // A valid row repaints just itself; any other number repaints all rows, since the background
    // depends on the selection.
    if (row >= 1 && row <= rows_ && !cols_.empty())
        emit dataChanged(index(static_cast<int>(row) - 1, 0), index(static_cast<int>(row) - 1, static_cast<int>(cols_.size()) - 1));
    else
        rowsChanged(*dw_, 0, 0);
}

// --- GridDelegate --------------------------------------------------------------------

GridDelegate::GridDelegate(GridModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

// Builds a combo box for styles with a list of values and a line edit for the rest. Returning
// nullptr makes the view open no editor.
QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    host::DataWindow* dw = model_->grid();
    if (!dw || !index.isValid()) return nullptr;
    const ShownColumn& c = model_->shown(index.column());
    const host::ColumnDef* def = columnDef(*dw, c.column);
    if (!def) return nullptr;
    if (c.style == "ddlb" || c.style == "dddw" || c.style == "radiobuttons") {
        auto* combo = new QComboBox(parent);
        combo->setObjectName("dropdown");
        combo->setEditable(def->edit.allowEdit);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // An editable combo box comes with a completer that would finish typed text to a listed
        // entry; without it the operator's own text stays.
        if (combo->isEditable()) combo->setCompleter(nullptr);
        // The stored value travels as item data beside the display text; setEditorData and
        // setModelData both rely on it.
        for (const DropDownEntry& e : dropDownEntries(*dw, c.name)) combo->addItem(e.display, e.data);
        // A choice is entered at once, as the host's drop-down does.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, combo](int) {
            // createEditor is const while the signals are not, hence the cast. Commit must come
            // before close, because the view disposes of the editor on closing.
            auto* self = const_cast<GridDelegate*>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }
    auto* edit = new QLineEdit(parent);
    edit->setObjectName("cellEditor");
    // A limit of 0 leaves QLineEdit's own maximum in place.
    if (def->edit.limit > 0) edit->setMaxLength(def->edit.limit);
    // The mask is only shown as a hint in the empty field; it does not restrict typing.
    if (c.style == "editmask" && !def->edit.mask.empty()) edit->setPlaceholderText(QString::fromStdString(def->edit.mask));
    edit->setAlignment(alignmentOf(dw->propertyFor(c.name, "alignment", index.row() + 1), c.numeric));
    (void)option;
    return edit;
}

// Fills the editor from EditRole, which means pending text if the cell has any.
void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    QString value = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        int i = combo->findData(value);
        if (i < 0) {
            // Second try without surrounding blanks, so a padded "A  " still finds the entry "A".
            for (int k = 0; k < combo->count(); ++k)
                if (combo->itemData(k).toString().trimmed() == value.trimmed()) i = k;
        }
        // An index of -1 leaves nothing chosen; an editable combo box then shows the unlisted
        // value as text, while a fixed one stays blank.
        combo->setCurrentIndex(i);
        if (combo->isEditable() && i < 0) combo->setEditText(value);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(value);
        // With all text selected, the first key typed replaces the old value.
        edit->selectAll();
    }
}

// Chooses the role by how the value came about, which decides whether setData selects it from the
// list or types it.
void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        int i = combo->currentIndex();
        // In an editable combo box the index can still point at an entry while the text has been
        // changed. Picking "Open" with data "1" sends "1"; altering it to "Opened" no longer
        // matches the entry and goes the typed way.
        if (i >= 0 && (!combo->isEditable() || combo->currentText() == combo->itemText(i)))
            model->setData(index, combo->itemData(i), GridModel::DropDownDataRole);
        else if (combo->isEditable())
            model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) model->setData(index, edit->text(), Qt::EditRole);
}

}  // namespace app
