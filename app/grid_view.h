// A host grid on screen. Grid, tabular and crosstab grids are tables
// (GridTable over GridModel); freeform grids are forms of label and field
// (GridForm). GridView holds the one that fits the grid's current
// definition and switches when a script gives the grid another one.
#pragma once

#include <QLabel>
#include <QTableView>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "host/datawindow.h"

class QStackedLayout;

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

// A freeform grid: one label and one field per shown column of the current
// row, the grid's buttons, computed fields and free texts.
class GridForm : public QWidget, public host::GridListener {
    Q_OBJECT
public:
    explicit GridForm(host::DataWindow& dw, QWidget* parent = nullptr);
    ~GridForm() override;
    void detach();
    // The field widget of a column (QLineEdit, QComboBox, QCheckBox or QLabel).
    QWidget* field(const std::string& column) const;
    // The label of a free text object (a stamp such as "已审核"), nullptr when none.
    QLabel* textObject(const std::string& name) const;
    // Puts the focus on the first field the operator can enter (tab
    // order); false when there is none.
    bool enterFirstField();

    // --- host::GridListener ---
    void rowsInserted(host::DataWindow&, long, long) override { refresh(); }
    void rowsDeleted(host::DataWindow&, long, long) override { refresh(); }
    void rowsChanged(host::DataWindow&, long, long) override { refresh(); }
    void itemChanged(host::DataWindow&, long, int) override { refresh(); }
    void rowsRetrieved(host::DataWindow&, long) override { refresh(); }
    void gridReset(host::DataWindow&) override { refresh(); }
    void currentChanged(host::DataWindow&, long, int) override { refresh(); }
    void propertyModified(host::DataWindow&, const std::string&, const std::string&) override;
    void definitionChanged(host::DataWindow&) override { scheduleRebuild(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Field {
        std::string name;
        int column = 0;     // 0 for computed fields
        std::string style;
        QLabel* label = nullptr;
        QWidget* widget = nullptr;
        bool dirty = false;  // the operator typed since the last refresh
    };
    void rebuild();
    // Rebuilds after the current event (a field's own signal may be running).
    void scheduleRebuild();
    void refresh();
    long row() const;
    void commit(Field& f);
    void focusField(Field& f);
    Field* fieldOf(QObject* w);
    // The field after (before) `from` in tab order that the operator can
    // enter now; "" asks for the first (last). nullptr when none.
    Field* nextField(const std::string& from, bool forward);
    // After Enter or Tab was accepted: the next field, or the window's next control.
    void moveOn(const std::string& from, bool forward);

    host::DataWindow* dw_;
    std::vector<Field> fields_;
    std::map<std::string, QLabel*> texts_;
    std::vector<std::pair<std::string, QWidget*>> buttons_;
    QWidget* body_ = nullptr;
    bool refreshing_ = false;
    bool committing_ = false;
    bool rebuildPending_ = false;
};

class GridView : public QWidget, public host::GridListener {
    Q_OBJECT
public:
    explicit GridView(host::DataWindow& dw, QWidget* parent = nullptr);
    ~GridView() override;
    host::DataWindow* grid() const { return dw_; }
    void detach();

    GridTable* table() const { return table_; }
    GridForm* form() const { return form_; }

    // The summary band's texts and sums under a table ("" when it has none).
    QString summaryText() const;
    QLabel* summaryBar() const { return summary_; }

    // The stamp over the grid ("已审核"); empty text hides it.
    void setStamp(const QString& text);
    QLabel* stamp() const { return stamp_; }

    void definitionChanged(host::DataWindow&) override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void build();
    void placeStamp();
    void refreshSummary();

    host::DataWindow* dw_;
    QStackedLayout* stack_;
    GridTable* table_ = nullptr;
    GridForm* form_ = nullptr;
    QLabel* stamp_;
    QLabel* summary_ = nullptr;
    bool freeform_ = false;
    bool summaryPending_ = false;
};

bool isFreeform(const host::DataWindow& dw);

}  // namespace app
