// A grid, tabular or crosstab grid on screen: a table over GridModel with
// the host's edit cycle, tab order and the grid's print and export commands.
#pragma once

#include <QTableView>
#include <string>
#include <vector>

#include "host/datawindow.h"

namespace app {

class GridModel;

class GridTable : public QTableView {
    Q_OBJECT
public:
    explicit GridTable(host::DataWindow& dw, QWidget* parent = nullptr);
    ~GridTable() override;
    GridModel* gridModel() const { return model_; }
    void detach();

    // Starts editing a cell as the operator does (moves the grid's current
    // cell first). Answers the editor, nullptr when the cell is read-only.
    QWidget* editCell(int row, const std::string& column);
    // The editor open now, nullptr when none.
    QWidget* openEditor() const;
    // Column widths from the contents, the headings and the definition;
    // the spare width of the view goes to the widest text column.
    void fitColumns();
    // The next (or previous) cell the operator can enter, in the
    // definition's tab order, on to the following rows; invalid when none.
    QModelIndex nextEnterable(const QModelIndex& from, bool forward) const;
    // Puts the focus on the current cell, or the first cell of its row the
    // operator can enter; false when there is none.
    bool enterFirstCell();

    // The grid's print, preview, PDF and export commands (its context menu).
    void previewGrid();
    void printGrid();
    void pdfGrid();
    void exportGrid();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // Every pointer move over the lines is reported to the grid with the
    // object and row under the pointer (its ue_mousemove runs, if any).
    void mouseMoveEvent(QMouseEvent* e) override;
    // A double-click runs the grid's doubleclicked script; the cell's edit
    // starts only when the script opened no window.
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // Enter that the grid accepted moves on to the next cell the operator
    // can enter (the next column, then the next line).
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // The view columns the operator enters, in the definition's tab order.
    std::vector<int> tabColumns() const;
    void followGrid(int row, int viewColumn);
    void reopen(int row, int viewColumn);
    QString documentTitle() const;

    GridModel* model_;
    bool syncing_ = false;
};

}  // namespace app
