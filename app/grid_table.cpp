/*
 * Shows a host grid as a Qt table and keeps two cursors in step: Qt's current index and the grid's
 * current row and column. A move made in the view passes through currentChanged to the grid, which
 * may refuse it; a move made by the grid comes back through followGrid, with syncing_ set so that
 * it is not sent out again. Editing ends in closeEditor, which looks at the grid's pending edit to
 * decide whether the cursor may go on, and nextEnterable finds the cell for both Enter and Tab.
 * View rows and columns count from 0, grid rows from 1. Once the grid is detached, model_->grid()
 * is null and the handlers that need it do nothing.
 */
#include "app/grid_table.h"
#include <QScrollBar>

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "app/grid_model.h"
#include "app/print.h"
#include "app/text_export.h"
#include "app/window_view.h"
#include "framework/user_objects.h"
#include "host/ui.h"
#include "host/window.h"
#include "host/text.h"
#include "app/grid_internal.h"

namespace app {

using namespace grid_detail;

// The model and delegate are children of the table, so Qt deletes them with it. The model is set
// before its signals are connected, so the first position and the first column widths are taken by
// hand at the end.
GridTable::GridTable(host::DataWindow& dw, QWidget* parent) : QTableView(parent) {
    setObjectName(qs(dw.ClassName()));
    model_ = new GridModel(dw, this);
    setModel(model_);
    setItemDelegate(new GridDelegate(model_, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A key typed on the current cell starts editing with that key at once,
    // however soon after the click (no delayed edit on a second click, which
    // would swallow the keys typed before it fires).
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultSectionSize(110);
    connect(model_, &QAbstractItemModel::modelReset, this, &GridTable::fitColumns);
    // The count is the total after the insert: the first two rows still shape the columns, and
    // later single rows leave the widths as they are.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (model_->rowCount() <= 2) fitColumns();
    });
    connect(model_, &GridModel::gridCurrentChanged, this, &GridTable::followGrid);
    connect(model_, &GridModel::editRejected, this, &GridTable::reopen);
    // The press has already moved the current cell through currentChanged, so the grid stands on
    // the clicked cell when it gets the click.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (host::DataWindow* g = model_->grid()) g->OperatorClick(i.row() + 1, model_->shown(i.column()).name);
    });
    // This stops the typed and double-click edits, but edit(index) called from code does not look
    // at the triggers; there the cell's flags decide.
    if (dw.definition() && dw.definition()->readOnly) setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Pointer moves without a button pressed reach mouseMoveEvent too.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // With no rows GetRow() - 1 is negative and followGrid leaves the view without a current cell.
    followGrid(static_cast<int>(dw.GetRow()) - 1, model_->viewColumnOf(dw.GetColumn()));
    fitColumns();
}

// Each column gets the largest of its contents, its heading, a sample value of its type and its
// defined width, kept between 48 and 420 pixels. Only then is the spare width given away, so the
// column receiving it may pass 420.
void GridTable::fitColumns() {
    host::DataWindow* g = model_->grid();
    if (!g || !g->definition()) return;
    const host::GridDef* def = g->definition();
    QFontMetrics fm(font());
    int pad = fm.averageCharWidth() * 2 + 8;
    std::vector<int> widths;
    int total = 0, widestText = -1, widestTextWidth = 0;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const ShownColumn& sc = model_->shown(c);
        // The definition's width is in the host's layout units (about 0.29 px).
        int defined = 0;
        // Computed fields keep their width with the definition's objects, data columns with its
        // columns. A column found in neither has no defined width and is sized by the rest.
        const host::PropertyMap* props = nullptr;
        const host::ColumnDef* cd = nullptr;
        if (sc.compute) {
            int oi = def->objectIndex(sc.name);
            if (oi >= 0) props = &def->objects[static_cast<size_t>(oi)].props;
        } else if (sc.column >= 1 && sc.column <= static_cast<int>(def->columns.size())) {
            cd = &def->columns[static_cast<size_t>(sc.column - 1)];
            props = &cd->props;
        }
        if (props) {
            auto w = props->find("width");
            // A defined width of 410 gives 118 pixels, the fraction being cut off; text that is
            // not a number gives 0 and so has no effect.
            if (w != props->end()) defined = static_cast<int>(std::atoi(w->second.c_str()) * 0.29);
        }
        // Room for a whole value of the column's type: a 13-digit item code,
        // a date, an amount.
        int typed = 0;
        // At most 16 digits are measured, so a 40-character column does not claim room for 40.
        // Drop-down columns are left out because their declared length says nothing about the text
        // shown.
        if (cd && cd->type == host::VType::String && cd->length > 0 && sc.style != "ddlb" && sc.style != "dddw")
            typed = fm.horizontalAdvance(QString(std::min(cd->length, 16), QLatin1Char('0'))) + pad;
        else if (sc.date)
            typed = fm.horizontalAdvance(QStringLiteral("0000-00-00")) + pad;
        else if (sc.numeric)
            typed = fm.horizontalAdvance(QStringLiteral("000,000.00")) + pad;
        int content = std::max({sizeHintForColumn(c), horizontalHeader()->sectionSizeHint(c), typed});
        int w = std::clamp(std::max(content, defined), 48, 420);
        widths.push_back(w);
        total += w;
        // The strict comparison lets the leftmost of equally wide text columns win. Numbers, dates
        // and check boxes never take the spare width.
        if (!sc.numeric && !sc.date && sc.style != "checkbox" && w > widestTextWidth) {
            widestText = c;
            widestTextWidth = w;
        }
    }
    // The table uses the width of its window: the spare goes to the widest
    // text column (the item name of a line grid).
    int spare = viewport()->width() - total;
    // With a viewport of 900 and a total of 700, a widest text column of 250 becomes 450. Before
    // the table is visible its viewport has no final width, so nothing is spread; a negative spare
    // leaves the columns to scroll.
    if (spare > 0 && widestText >= 0 && isVisible()) widths[static_cast<size_t>(widestText)] += spare;
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) setColumnWidth(c, widths[static_cast<size_t>(c)]);
}

void GridTable::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    // A change of height alone keeps the widths and the operator's horizontal scroll position.
    if (e->size().width() == e->oldSize().width()) return;
    fitColumns();
    // The columns start at the left again, as far as the current cell lets
    // them: a cell scrolled to while the table was narrow (before its
    // window was laid out) leaves the first columns out of sight otherwise.
    horizontalScrollBar()->setValue(0);
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

// The model is still alive here, since QObject deletes children after this body, so it can let go
// of the grid first.
GridTable::~GridTable() { detach(); }

void GridTable::detach() { model_->detach(); }

void GridTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // While syncing_ is set the move came from the grid itself, and reporting it back would run
    // the edit cycle a second time.
    if (syncing_ || !current.isValid() || !model_->grid()) return;
    if (model_->operatorSetCell(current) < 0) {
        // The grid kept the focus (a rejected value): go back to its cell.
        host::DataWindow* g = model_->grid();
        // The grid is fetched again because scripts run by the move may have detached it.
        if (!g) return;
        int r = static_cast<int>(g->GetRow()) - 1, c = model_->viewColumnOf(g->GetColumn());
        // Deferred because setting the index here would nest one current change inside another
        // that Qt has not finished. If the grid's column is not shown, c is -1 and followGrid
        // keeps the view's column.
        QTimer::singleShot(0, this, [this, r, c] { followGrid(r, c); });
    }
}

void GridTable::followGrid(int row, int viewColumn) {
    if (row < 0 || row >= model_->rowCount()) return;
    if (viewColumn < 0) viewColumn = currentIndex().isValid() ? currentIndex().column() : 0;
    if (viewColumn >= model_->columnCount()) return;
    QModelIndex i = model_->index(row, viewColumn);
    if (i == currentIndex()) return;
    // setCurrentIndex calls currentChanged before it returns, so the flag needs to cover only this
    // one call.
    syncing_ = true;
    setCurrentIndex(i);
    syncing_ = false;
    scrollTo(i);
}

void GridTable::reopen(int row, int viewColumn) {
    // Waits until the rejected editor has finished closing. Rows or columns may be gone by then,
    // hence the fresh checks.
    QTimer::singleShot(0, this, [this, row, viewColumn] {
        if (!model_->grid() || row >= model_->rowCount() || viewColumn >= model_->columnCount()) return;
        QModelIndex i = model_->index(row, viewColumn);
        // An editor already open on this cell is kept, with whatever has been typed in it.
        if (state() == EditingState && currentIndex() == i) return;
        syncing_ = true;
        setCurrentIndex(i);
        syncing_ = false;
        edit(i);
    });
}

QWidget* GridTable::editCell(int row, const std::string& column) {
    int c = model_->viewColumnOf(column);
    if (c < 0 || row < 0 || row >= model_->rowCount()) return nullptr;
    QModelIndex i = model_->index(row, c);
    if (!(state() == EditingState && currentIndex() == i)) {
        // syncing_ is not set here, so the grid hears of the move as if the operator had made it.
        // The flags are read afterwards because scripts run by the move can change them.
        setCurrentIndex(i);
        if (!(model_->flags(i) & Qt::ItemIsEditable)) return nullptr;
        edit(i);
    }
    return openEditor();
}

// isHidden() is true only for a widget hidden itself, so an editor is found even while the window
// around it is not showing.
QWidget* GridTable::openEditor() const {
    // Closed editors linger until deleted: the open one is visible.
    for (QWidget* w : findChildren<QWidget*>())
        if ((w->objectName() == "cellEditor" || w->objectName() == "dropdown") && !w->isHidden()) return w;
    return nullptr;
}

// An MDI child is not a window in Qt's sense; without the QMdiSubWindow test the walk would go on
// to the main window and take its title.
QString GridTable::documentTitle() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w)) return w->windowTitle();
    host::DataWindow* g = model_->grid();
    return g ? qs(g->DataObject()) : QString();
}

void GridTable::previewGrid() {
    if (host::DataWindow* g = model_->grid()) app::previewGrid(*g, documentTitle(), this);
}

void GridTable::printGrid() {
    if (host::DataWindow* g = model_->grid()) app::printGrid(*g, documentTitle(), this);
}

void GridTable::pdfGrid() {
    if (host::DataWindow* g = model_->grid()) app::pdfGrid(*g, documentTitle());
}

void GridTable::exportGrid() {
    if (host::DataWindow* g = model_->grid()) app::exportGrid(*g, exportFileName(documentTitle(), *g, ".xlsx"), documentTitle());
}

void GridTable::mouseDoubleClickEvent(QMouseEvent* e) {
    const QModelIndex index = indexAt(e->position().toPoint());
    host::DataWindow* g = model_->grid();
    if (!index.isValid() || !g) {
        QTableView::mouseDoubleClickEvent(e);
        return;
    }
    // The grid's doubleclicked script runs first. When it brings up a
    // window (a query row's source document), the cell is not edited: the
    // editor would take the focus, and its own window the front, back.
    const std::vector<host::Window*> before = host::OpenWindows();
    // The script may close the window and destroy this table, or delete the row. The guarded
    // pointer and the persistent index tell both afterwards, where a plain index could point to
    // another row.
    QPointer<GridTable> self(this);
    const QPersistentModelIndex cell(index);
    g->OperatorDoubleClick(index.row() + 1, model_->shown(index.column()).name);
    if (!self) return;
    for (host::Window* w : host::OpenWindows())
        if (std::find(before.begin(), before.end(), w) == before.end()) {
            e->accept();
            return;
        }
    // The base handler was not called for this cell, so the edit starts here. Passing
    // DoubleClicked keeps the edit triggers in force, so a read-only grid stays closed.
    if (cell.isValid() && e->button() == Qt::LeftButton) edit(cell, DoubleClicked, e);
}

void GridTable::mouseMoveEvent(QMouseEvent* e) {
    QTableView::mouseMoveEvent(e);
    host::DataWindow* g = model_->grid();
    if (!g) return;
    const QPoint at = e->position().toPoint();
    const QModelIndex i = indexAt(at);
    const bool onLine = i.isValid() && i.column() < model_->columnCount();
    // Off the lines the grid gets row 0 and an empty name.
    g->OperatorPointerMove(static_cast<unsigned long>(e->buttons().toInt()), at.x(), at.y(), onLine ? i.row() + 1 : 0,
                           onLine ? model_->shown(i.column()).name : std::string());
}

void GridTable::contextMenuEvent(QContextMenuEvent* e) {
    if (!model_->grid()) return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("打印预览"), this, &GridTable::previewGrid);
    menu.addAction(QStringLiteral("打印"), this, &GridTable::printGrid);
    menu.addAction(QStringLiteral("导出PDF"), this, &GridTable::pdfGrid);
    menu.addAction(QStringLiteral("导出数据"), this, &GridTable::exportGrid);
    menu.exec(e->globalPos());
}

void GridTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    host::DataWindow* g = model_->grid();
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        // Escape: the pending edit goes, the cell shows its stored value.
        QTableView::closeEditor(editor, hint);
        if (g) g->OperatorEscape();
        return;
    }
    // The delegate commits before it closes, so an edit still pending at this point means the grid
    // refused the value.
    if ((hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) && g &&
        g->editPending()) {
        // Tab on a rejected value: the editor stays in its cell.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
    QTableView::closeEditor(editor, hint);
    // Only Enter goes on from here. Tab has already been moved by the base class through
    // moveCursor, and a second step would skip a cell.
    if (hint != QAbstractItemDelegate::SubmitModelCache || !g || g->editPending()) return;
    QModelIndex next = nextEnterable(currentIndex(), true);
    if (next.isValid()) setCurrentIndex(next);
}

std::vector<int> GridTable::tabColumns() const {
    host::DataWindow* g = model_->grid();
    std::vector<int> order;
    if (!g || !g->definition()) return order;
    const host::GridDef* def = g->definition();
    // Tab order 0 marks a column the operator does not enter; computed fields count as 0 too. Tab
    // orders 20, 0 and 10 give view columns 2, 0.
    auto tabOf = [&](int viewColumn) {
        const ShownColumn& sc = model_->shown(viewColumn);
        if (sc.compute || sc.column < 1 || sc.column > static_cast<int>(def->columns.size())) return 0;
        return def->columns[static_cast<size_t>(sc.column - 1)].tabOrder;
    };
    for (int c = 0; c < model_->columnCount(); ++c)
        if (tabOf(c) > 0) order.push_back(c);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return tabOf(a) < tabOf(b); });
    return order;
}

QModelIndex GridTable::nextEnterable(const QModelIndex& from, bool forward) const {
    if (!model_->grid() || !from.isValid()) return {};
    std::vector<int> order = tabColumns();
    if (order.empty()) return {};
    auto enterable = [&](int row, int c) {
        return (model_->flags(model_->index(row, c)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) != 0;
    };
    int row = from.row();
    auto at = std::find(order.begin(), order.end(), from.column());
    // A column outside the tab order starts just before the first entry going forward, or just
    // after the last going back, so its whole row is searched.
    long pos = at == order.end() ? (forward ? -1 : static_cast<long>(order.size()))
                                 : static_cast<long>(at - order.begin());
    for (int r = row; forward ? r < model_->rowCount() : r >= 0; r += forward ? 1 : -1) {
        // With order {2, 0, 3}, going forward from column 0 starts at entry 2 (column 3) in the
        // same row, then at entry 0 (column 2) in the next. The search ends at the last or first
        // row without wrapping.
        long start = r == row ? pos + (forward ? 1 : -1) : (forward ? 0 : static_cast<long>(order.size()) - 1);
        for (long k = start; k >= 0 && k < static_cast<long>(order.size()); k += forward ? 1 : -1)
            if (enterable(r, order[static_cast<size_t>(k)])) return model_->index(r, order[static_cast<size_t>(k)]);
    }
    return {};
}

QModelIndex GridTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Tab and Backtab follow the definition's tab order and pass over the
    // cells the operator cannot enter.
    if (action == MoveNext || action == MovePrevious) {
        QModelIndex next = nextEnterable(currentIndex(), action == MoveNext);
        return next.isValid() ? next : currentIndex();
    }
    return QTableView::moveCursor(action, modifiers);
}

// Unlike nextEnterable, this asks for an editable cell: one that can only be checked does not
// count, and other rows are not tried.
bool GridTable::enterFirstCell() {
    if (!model_->grid() || model_->rowCount() == 0) return false;
    QModelIndex cur = currentIndex();
    int row = cur.isValid() ? cur.row() : 0;
    QModelIndex target;
    if (cur.isValid() && (model_->flags(cur) & Qt::ItemIsEditable)) target = cur;
    else
        for (int c : tabColumns())
            if (model_->flags(model_->index(row, c)) & Qt::ItemIsEditable) {
                target = model_->index(row, c);
                break;
            }
    if (!target.isValid()) return false;
    if (target != cur) setCurrentIndex(target);
    setFocus();
    return true;
}

void GridTable::keyPressEvent(QKeyEvent* e) {
    // Escape on a cell whose refused value is still pending gives it up.
    if (e->key() == Qt::Key_Escape && state() != EditingState) {
        if (host::DataWindow* g = model_->grid(); g && g->OperatorEscape() == 1) return;
    }
    // A list grid of the framework takes its keys as ue_dwkey (Enter: 13).
    if (auto* list = dynamic_cast<framework::uo_dw_view_gr*>(model_->grid());
        list && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState) {
        unsigned long flags = 0;
        if (e->modifiers() & Qt::ShiftModifier) flags |= 1;
        if (e->modifiers() & Qt::ControlModifier) flags |= 2;
        list->keyPressed(13, flags);
        return;
    }
    // Enter moves down like the host's grid after the value was accepted.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState) {
        QModelIndex i = currentIndex();
        // The column stays the same, and on the last row the key is used up without a move.
        if (i.isValid() && i.row() + 1 < model_->rowCount()) setCurrentIndex(model_->index(i.row() + 1, i.column()));
        return;
    }
    QTableView::keyPressEvent(e);
}

}  // namespace app
