// A Qt table model over a host grid (host::DataWindow): the columns the
// grid shows, in tab order, with their headings, display formats, colours,
// drop-down lists and check boxes. Every change the operator makes goes
// through the grid's own edit cycle (OperatorSetCell, OperatorType,
// OperatorEnter / OperatorSelectDropDown), so the grid's scripts run and a
// rejected value keeps the old one; the model follows the grid through its
// listener.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

#include "host/datawindow.h"

namespace app {

// A column as shown: a data column of the grid or a computed field.
struct ShownColumn {
    int column = 0;        // 1-based data column, 0 for a computed field
    std::string name;      // column or compute name
    std::string heading;   // heading text ("<name>_t", else the name)
    std::string style;     // edit style: edit, editmask, checkbox, ddlb, dddw, radiobuttons
    bool compute = false;
    bool numeric = false;
    bool date = false;
};

// Which columns and computed fields a grid shows now, in order: tab order
// for the columns the operator enters (each in a slot of the definition
// order), the other columns and the detail band's computed fields where the
// definition places them.
std::vector<ShownColumn> shownColumns(const host::DataGrid& dw);
// The heading of a column: the text of the object "<name>_t", else the name.
std::string columnHeading(const host::DataGrid& dw, const std::string& name);
// The colour of a host colour number (0xBBGGRR); invalid for the host's
// "default" colours.
QColor hostColor(const std::string& text);

// The text of a computed field for a row, in its display format.
std::string computeText(const host::DataGrid& dw, const std::string& name, long row);

// One entry of a drop-down list: what the operator sees and the value stored.
struct DropDownEntry {
    QString display;
    QString data;
};
// The entries of a ddlb or dddw column (the code table, or the child grid's
// rows by its display and data columns).
std::vector<DropDownEntry> dropDownEntries(host::DataGrid& dw, const std::string& column);

class GridModel : public QAbstractTableModel, public host::GridListener {
    Q_OBJECT
public:
    // Role carrying a drop-down entry's data value into setData().
    static constexpr int DropDownDataRole = Qt::UserRole + 1;

    explicit GridModel(host::DataWindow& dw, QObject* parent = nullptr);
    ~GridModel() override;

    host::DataWindow* grid() const { return dw_; }
    // Stops following the grid (its window is closing).
    void detach();

    const ShownColumn& shown(int viewColumn) const { return cols_.at(static_cast<size_t>(viewColumn)); }
    int viewColumnOf(int dataColumn) const;   // -1 when not shown
    int viewColumnOf(const std::string& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Runs the grid's edit cycle; answers false when the grid rejected the
    // value (its message has been shown) and keeps the old one.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Moves the grid's current cell (the operator clicked a cell). Answers
    // the host's answer: 1 moved, 0 row only, -1 refused.
    int operatorSetCell(const QModelIndex& index);

    // --- host::GridListener ---
    void rowsInserted(host::DataWindow&, long row, long count) override;
    void rowsDeleted(host::DataWindow&, long row, long count) override;
    void rowsChanged(host::DataWindow&, long firstRow, long lastRow) override;
    void itemChanged(host::DataWindow&, long row, int column) override;
    void rowsRetrieved(host::DataWindow&, long rowCount) override;
    void gridReset(host::DataWindow&) override;
    void currentChanged(host::DataWindow&, long row, int column) override;
    void propertyModified(host::DataWindow&, const std::string& object, const std::string& property) override;
    void definitionChanged(host::DataWindow&) override;
    void selectionChanged(host::DataWindow&, long row) override;

signals:
    // The grid moved its current cell (a script, or the operator's action).
    void gridCurrentChanged(int row, int viewColumn);
    // A value was rejected and the grid keeps the focus in the cell.
    void editRejected(int row, int viewColumn);

private:
    void rebuild();
    void rebuildKeepingColumns();
    void syncRowCount();

    host::DataWindow* dw_;
    std::vector<ShownColumn> cols_;
    int rows_ = 0;
};

// Editors for the grid's edit styles: a combo box for drop-down lists, a
// line edit (with the column's limit) otherwise.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(GridModel* model, QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    GridModel* model_;
};

}  // namespace app
