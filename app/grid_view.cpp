#include "app/grid_view.h"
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
#include "app/window_view.h"
#include "framework/user_objects.h"
#include "host/ui.h"
#include "host/text.h"

namespace app {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

const host::ColumnDef* columnDef(const host::DataWindow& dw, int column) {
    const host::GridDef* def = dw.definition();
    if (!def || column < 1 || column > static_cast<int>(def->columns.size())) return nullptr;
    return &def->columns[static_cast<size_t>(column - 1)];
}

bool hidden(const host::DataWindow& dw, const std::string& name, long row) {
    std::string v = dw.propertyFor(name, "visible", row);
    return v == "0" || v == "false" || v == "no";
}

std::string unquote(std::string s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    return s;
}

void styleStamp(QLabel* l) {
    l->setStyleSheet("QLabel { color: #d00000; border: 3px solid #d00000; border-radius: 6px;"
                     " padding: 1px 8px; font-size: 16pt; font-weight: bold; background: transparent; }");
}

}  // namespace

bool isFreeform(const host::DataWindow& dw) {
    const host::GridDef* def = dw.definition();
    return def && def->style == "freeform";
}

// --- GridTable ------------------------------------------------------------------------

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
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (model_->rowCount() <= 2) fitColumns();
    });
    connect(model_, &GridModel::gridCurrentChanged, this, &GridTable::followGrid);
    connect(model_, &GridModel::editRejected, this, &GridTable::reopen);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (host::DataWindow* g = model_->grid()) g->OperatorClick(i.row() + 1, model_->shown(i.column()).name);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (host::DataWindow* g = model_->grid()) g->OperatorDoubleClick(i.row() + 1, model_->shown(i.column()).name);
    });
    if (dw.definition() && dw.definition()->readOnly) setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Pointer moves without a button pressed reach mouseMoveEvent too.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    followGrid(static_cast<int>(dw.GetRow()) - 1, model_->viewColumnOf(dw.GetColumn()));
    fitColumns();
}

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
            if (w != props->end()) defined = static_cast<int>(std::atoi(w->second.c_str()) * 0.29);
        }
        // Room for a whole value of the column's type: a 13-digit item code,
        // a date, an amount.
        int typed = 0;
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
        if (!sc.numeric && !sc.date && sc.style != "checkbox" && w > widestTextWidth) {
            widestText = c;
            widestTextWidth = w;
        }
    }
    // The table uses the width of its window: the spare goes to the widest
    // text column (the item name of a line grid).
    int spare = viewport()->width() - total;
    if (spare > 0 && widestText >= 0 && isVisible()) widths[static_cast<size_t>(widestText)] += spare;
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) setColumnWidth(c, widths[static_cast<size_t>(c)]);
}

void GridTable::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    if (e->size().width() == e->oldSize().width()) return;
    fitColumns();
    // The columns start at the left again, as far as the current cell lets
    // them: a cell scrolled to while the table was narrow (before its
    // window was laid out) leaves the first columns out of sight otherwise.
    horizontalScrollBar()->setValue(0);
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

GridTable::~GridTable() { detach(); }

void GridTable::detach() { model_->detach(); }

void GridTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid() || !model_->grid()) return;
    if (model_->operatorSetCell(current) < 0) {
        // The grid kept the focus (a rejected value): go back to its cell.
        host::DataWindow* g = model_->grid();
        if (!g) return;
        int r = static_cast<int>(g->GetRow()) - 1, c = model_->viewColumnOf(g->GetColumn());
        QTimer::singleShot(0, this, [this, r, c] { followGrid(r, c); });
    }
}

void GridTable::followGrid(int row, int viewColumn) {
    if (row < 0 || row >= model_->rowCount()) return;
    if (viewColumn < 0) viewColumn = currentIndex().isValid() ? currentIndex().column() : 0;
    if (viewColumn >= model_->columnCount()) return;
    QModelIndex i = model_->index(row, viewColumn);
    if (i == currentIndex()) return;
    syncing_ = true;
    setCurrentIndex(i);
    syncing_ = false;
    scrollTo(i);
}

void GridTable::reopen(int row, int viewColumn) {
    QTimer::singleShot(0, this, [this, row, viewColumn] {
        if (!model_->grid() || row >= model_->rowCount() || viewColumn >= model_->columnCount()) return;
        QModelIndex i = model_->index(row, viewColumn);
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
        setCurrentIndex(i);
        if (!(model_->flags(i) & Qt::ItemIsEditable)) return nullptr;
        edit(i);
    }
    return openEditor();
}

QWidget* GridTable::openEditor() const {
    // Closed editors linger until deleted: the open one is visible.
    for (QWidget* w : findChildren<QWidget*>())
        if ((w->objectName() == "cellEditor" || w->objectName() == "dropdown") && !w->isHidden()) return w;
    return nullptr;
}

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
    if (host::DataWindow* g = model_->grid()) app::exportGrid(*g, qs(g->DataObject() + ".xlsx"), documentTitle());
}

void GridTable::mouseMoveEvent(QMouseEvent* e) {
    QTableView::mouseMoveEvent(e);
    host::DataWindow* g = model_->grid();
    if (!g) return;
    const QPoint at = e->position().toPoint();
    const QModelIndex i = indexAt(at);
    const bool onLine = i.isValid() && i.column() < model_->columnCount();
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
    if ((hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) && g &&
        g->editPending()) {
        // Tab on a rejected value: the editor stays in its cell.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
    QTableView::closeEditor(editor, hint);
    if (hint != QAbstractItemDelegate::SubmitModelCache || !g || g->editPending()) return;
    QModelIndex next = nextEnterable(currentIndex(), true);
    if (next.isValid()) setCurrentIndex(next);
}

std::vector<int> GridTable::tabColumns() const {
    host::DataWindow* g = model_->grid();
    std::vector<int> order;
    if (!g || !g->definition()) return order;
    const host::GridDef* def = g->definition();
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
    long pos = at == order.end() ? (forward ? -1 : static_cast<long>(order.size()))
                                 : static_cast<long>(at - order.begin());
    for (int r = row; forward ? r < model_->rowCount() : r >= 0; r += forward ? 1 : -1) {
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
        if (i.isValid() && i.row() + 1 < model_->rowCount()) setCurrentIndex(model_->index(i.row() + 1, i.column()));
        return;
    }
    QTableView::keyPressEvent(e);
}

// --- GridForm ----------------------------------------------------------------------------

GridForm::GridForm(host::DataWindow& dw, QWidget* parent) : QWidget(parent), dw_(&dw) {
    setObjectName(qs(dw.ClassName()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    dw.addListener(this);
}

GridForm::~GridForm() { detach(); }

void GridForm::detach() {
    if (!dw_) return;
    dw_->removeListener(this);
    dw_ = nullptr;
    for (Field& f : fields_)
        if (f.widget) f.widget->setEnabled(false);
}

long GridForm::row() const {
    if (!dw_ || dw_->RowCount() == 0) return 0;
    long r = dw_->GetRow();
    return r >= 1 && r <= dw_->RowCount() ? r : 1;
}

QWidget* GridForm::field(const std::string& column) const {
    for (const Field& f : fields_)
        if (f.name == column) return f.widget;
    return nullptr;
}

QLabel* GridForm::textObject(const std::string& name) const {
    auto it = texts_.find(name);
    return it == texts_.end() ? nullptr : it->second;
}

GridForm::Field* GridForm::fieldOf(QObject* w) {
    for (Field& f : fields_) {
        if (f.widget == w) return &f;
        if (auto* combo = qobject_cast<QComboBox*>(f.widget); combo && combo->lineEdit() == w) return &f;
    }
    return nullptr;
}

void GridForm::propertyModified(host::DataWindow&, const std::string&, const std::string& property) {
    if (!dw_) return;
    const std::string p = host::text::lowerAscii(property);
    if (p == "visible" || p == "edit.style" || p == "tabsequence" || p.rfind("values", 0) == 0 || p.rfind("dddw", 0) == 0) {
        // A field may come or go.
        scheduleRebuild();
        return;
    }
    refresh();
}

void GridForm::scheduleRebuild() {
    if (!dw_ || rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        if (dw_) rebuild();
    });
}

void GridForm::rebuild() {
    delete body_;
    fields_.clear();
    texts_.clear();
    buttons_.clear();
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    if (!dw_ || !dw_->definition()) return;
    const host::GridDef* def = dw_->definition();
    auto* grid = new QGridLayout(body_);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    std::vector<ShownColumn> cols = shownColumns(*dw_);
    long r = row();
    // Where each field goes: rows by the definition's y, in x order within a
    // row; without positions, two or three fields a row in tab order.
    struct Place {
        int x = 0, y = 0;
        size_t index = 0;
    };
    std::vector<Place> places;
    bool positioned = false;
    for (size_t k = 0; k < cols.size(); ++k) {
        const host::PropertyMap* props = nullptr;
        if (cols[k].compute) {
            int oi = def->objectIndex(cols[k].name);
            if (oi >= 0) props = &def->objects[static_cast<size_t>(oi)].props;
        } else if (const host::ColumnDef* cd = columnDef(*dw_, cols[k].column)) {
            props = &cd->props;
        }
        Place p;
        p.index = k;
        if (props) {
            auto xi = props->find("x"), yi = props->find("y");
            if (xi != props->end()) p.x = std::atoi(xi->second.c_str());
            if (yi != props->end()) p.y = std::atoi(yi->second.c_str());
        }
        positioned = positioned || p.y != 0;
        places.push_back(p);
    }
    // The grid's buttons take places of their own beside the fields.
    std::vector<const host::ObjectDef*> buttonDefs;
    for (const host::ObjectDef& o : def->objects)
        if (o.kind == host::ObjectDef::Kind::Button) buttonDefs.push_back(&o);
    // (row, slot) of each field
    std::vector<std::pair<int, int>> cell(cols.size(), {0, 0});
    int perRow = cols.size() > 8 ? 3 : 2;
    if (positioned) {
        std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        int rowNo = -1, rowY = 0, slot = 0;
        perRow = 1;
        for (const Place& p : places) {
            if (rowNo < 0 || p.y - rowY > 40) {
                ++rowNo;
                rowY = p.y;
                slot = 0;
            }
            cell[p.index] = {rowNo, slot++};
            perRow = std::max(perRow, slot);
        }
    } else {
        for (size_t k = 0; k < cols.size(); ++k)
            cell[k] = {static_cast<int>(k) / perRow, static_cast<int>(k) % perRow};
    }
    // A button placed on a field's line goes right after the field left of it.
    std::vector<int> buttonField(buttonDefs.size(), -1);
    if (positioned) {
        for (size_t j = 0; j < buttonDefs.size(); ++j) {
            auto xi = buttonDefs[j]->props.find("x"), yi = buttonDefs[j]->props.find("y");
            int bx = xi == buttonDefs[j]->props.end() ? 0 : std::atoi(xi->second.c_str());
            int by = yi == buttonDefs[j]->props.end() ? 0 : std::atoi(yi->second.c_str());
            int best = -1, bestX = -1;
            for (const Place& p : places)
                if (std::abs(p.y - by) <= 40 && p.x <= bx && p.x > bestX) {
                    best = static_cast<int>(p.index);
                    bestX = p.x;
                }
            buttonField[j] = best;
        }
    }

    // Free texts (not headings of a column): titles, notes, stamps.
    std::vector<std::string> headingNames;
    for (const host::ColumnDef& c : def->columns) headingNames.push_back(c.name + "_t");
    for (const host::ObjectDef& o : def->objects)
        if (o.kind == host::ObjectDef::Kind::Compute) headingNames.push_back(o.name + "_t");
    auto* texts = new QHBoxLayout;
    bool centred = false;
    for (const host::ObjectDef& o : def->objects) {
        if (o.kind != host::ObjectDef::Kind::Text) continue;
        if (std::find(headingNames.begin(), headingNames.end(), o.name) != headingNames.end()) continue;
        auto al = o.props.find("alignment");
        if (!centred && al != o.props.end() && al->second == "2") {
            texts->addStretch();  // a title stands in the middle
            centred = true;
        }
        auto* l = new QLabel(body_);
        l->setObjectName(qs(o.name));
        texts_[o.name] = l;
        texts->addWidget(l);
    }
    texts->addStretch();
    int gridRow = 0;
    if (!texts_.empty()) grid->addLayout(texts, gridRow++, 0, 1, perRow * 2);
    else delete texts;

    std::vector<QPushButton*> buttonWidgets;
    for (const host::ObjectDef* o : buttonDefs) {
        std::string text = unquote(dw_->propertyFor(o->name, "text", r));
        // A button with a picture shows it (here its stand-in, "…"); its text
        // becomes the tooltip.
        bool hasPicture = !unquote(dw_->propertyFor(o->name, "filename", r)).empty();
        bool picture = hasPicture || text.empty() || text == "?";
        auto* b = new QPushButton(picture ? QStringLiteral("…") : qs(text), body_);
        if (picture) b->setMaximumWidth(36);
        if (picture && !text.empty() && text != "?") b->setToolTip(qs(text));
        b->setObjectName(qs(o->name));
        std::string name = o->name;
        connect(b, &QPushButton::clicked, this, [this, name] {
            if (dw_) dw_->OperatorClickButton(name, row());
        });
        buttons_.push_back({o->name, b});
        buttonWidgets.push_back(b);
    }

    int i = 0;
    for (const ShownColumn& c : cols) {
        Field f;
        f.name = c.name;
        f.column = c.compute ? 0 : c.column;
        f.style = c.style;
        const host::ColumnDef* cd = c.compute ? nullptr : columnDef(*dw_, c.column);
        QString heading;
        if (def->objectIndex(c.name + "_t") >= 0) {
            heading = qs(c.heading).trimmed();
            while (heading.endsWith(':') || heading.endsWith(QStringLiteral("："))) heading.chop(1);
            heading = heading.trimmed() + QStringLiteral("：");
        }
        f.label = new QLabel(heading, body_);
        f.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (c.compute) {
            auto* l = new QLabel(body_);
            l->setFrameShape(QFrame::StyledPanel);
            l->setMinimumWidth(120);
            f.widget = l;
        } else if (c.style == "checkbox") {
            auto* cb = new QCheckBox(qs(cd ? cd->edit.checkText : std::string()), body_);
            std::string name = c.name;
            connect(cb, &QCheckBox::clicked, this, [this, name](bool on) {
                if (!dw_) return;
                int n = dw_->columnNumber(name);
                const host::ColumnDef* d = columnDef(*dw_, n);
                if (!d) return;
                dw_->OperatorSelectDropDown(row(), name, on ? d->edit.checkOn : d->edit.checkOff);
                refresh();
            });
            f.widget = cb;
        } else if (c.style == "ddlb" || c.style == "dddw" || c.style == "radiobuttons") {
            auto* combo = new QComboBox(body_);
            combo->setEditable(cd && cd->edit.allowEdit);
        // The typed text is the grid's edit text: no completion, no new items.
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (combo->isEditable()) combo->setCompleter(nullptr);
            combo->setMinimumWidth(140);
            for (const DropDownEntry& e : dropDownEntries(*dw_, c.name)) combo->addItem(e.display, e.data);
            std::string name = c.name;
            connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, combo, name](int idx) {
                if (!dw_ || refreshing_ || idx < 0) return;
                dw_->OperatorSelectDropDown(row(), name, combo->itemData(idx).toString().toStdString());
                refresh();
            });
            if (combo->lineEdit()) {
                combo->lineEdit()->installEventFilter(this);
                connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, combo] {
                    if (Field* ff = fieldOf(combo)) ff->dirty = true;
                });
                connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, combo] {
                    if (Field* ff = fieldOf(combo)) commit(*ff);
                });
            }
            f.widget = combo;
        } else {
            auto* edit = new QLineEdit(body_);
            edit->setMinimumWidth(120);
            if (cd && cd->edit.limit > 0) edit->setMaxLength(cd->edit.limit);
            if (c.numeric) edit->setAlignment(Qt::AlignRight);
            connect(edit, &QLineEdit::textEdited, this, [this, edit] {
                if (Field* ff = fieldOf(edit)) ff->dirty = true;
            });
            connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
                if (Field* ff = fieldOf(edit)) commit(*ff);
            });
            f.widget = edit;
        }
        f.widget->setObjectName(qs(c.name));
        f.widget->installEventFilter(this);
        f.label->setBuddy(f.widget);
        auto [cr, slot] = cell[static_cast<size_t>(i)];
        grid->addWidget(f.label, gridRow + cr, slot * 2);
        QWidget* holder = f.widget;
        for (size_t j = 0; j < buttonDefs.size(); ++j) {
            if (buttonField[j] != i) continue;
            if (holder == f.widget) {
                holder = new QWidget(body_);
                auto* h = new QHBoxLayout(holder);
                h->setContentsMargins(0, 0, 0, 0);
                h->setSpacing(2);
                f.widget->setParent(holder);
                h->addWidget(f.widget, 1);
            }
            buttonWidgets[j]->setParent(holder);
            holder->layout()->addWidget(buttonWidgets[j]);
        }
        grid->addWidget(holder, gridRow + cr, slot * 2 + 1);
        fields_.push_back(f);
        ++i;
    }
    int rowsUsed = 0;
    for (auto& [cr, slot] : cell) rowsUsed = std::max(rowsUsed, cr + 1);
    gridRow += rowsUsed;
    // The buttons without a field beside them, in a row of their own.
    auto* buttonRow = new QHBoxLayout;
    bool rowUsed = false;
    for (size_t j = 0; j < buttonDefs.size(); ++j)
        if (buttonField[j] < 0) {
            buttonRow->addWidget(buttonWidgets[j]);
            rowUsed = true;
        }
    buttonRow->addStretch();
    if (rowUsed) grid->addLayout(buttonRow, gridRow++, 0, 1, perRow * 2);
    else delete buttonRow;
    for (int k = 0; k < perRow; ++k) grid->setColumnStretch(k * 2 + 1, 1);
    refresh();
}

void GridForm::refresh() {
    if (!dw_ || refreshing_ || rebuildPending_) return;
    refreshing_ = true;
    long r = row();
    for (Field& f : fields_) {
        bool editable = r > 0 && f.column > 0 && dw_->cellEditable(r, f.column);
        bool current = dw_->editPending() && dw_->GetRow() == r && dw_->GetColumn() == f.column;
        QString text = r > 0 ? (f.column > 0 ? qs(current ? dw_->GetText() : dw_->displayText(r, f.column))
                                             : qs(dw_->GetItemString(r, f.name).str()))
                             : QString();
        if (auto* edit = qobject_cast<QLineEdit*>(f.widget)) {
            if (!(edit->hasFocus() && f.dirty)) {
                edit->setText(text);
                f.dirty = false;
            }
            edit->setReadOnly(!editable);
            edit->setStyleSheet(editable ? QString() : QStringLiteral("QLineEdit { background: palette(window); }"));
            edit->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
        } else if (auto* combo = qobject_cast<QComboBox*>(f.widget)) {
            if (combo->count() == 0)  // the list may have come since the form was built
                for (const DropDownEntry& e : dropDownEntries(*dw_, f.name)) combo->addItem(e.display, e.data);
            std::string data = r > 0 ? dw_->GetItemString(r, f.column).str() : std::string();
            int idx = combo->findData(qs(data));
            if (idx < 0)
                for (int k = 0; k < combo->count(); ++k)
                    if (combo->itemData(k).toString().trimmed() == qs(data).trimmed()) idx = k;
            if (!(combo->hasFocus() && f.dirty)) {
                combo->setCurrentIndex(idx);
                if (combo->isEditable() && idx < 0) combo->setEditText(text);
                f.dirty = false;
            }
            combo->setEnabled(editable);
        } else if (auto* cb = qobject_cast<QCheckBox*>(f.widget)) {
            const host::ColumnDef* d = columnDef(*dw_, f.column);
            cb->setChecked(d && r > 0 && dw_->GetItemString(r, f.column).str() == d->edit.checkOn);
            cb->setEnabled(editable);
        } else if (auto* l = qobject_cast<QLabel*>(f.widget)) {
            l->setText(text);
        }
        QColor col = hostColor(dw_->propertyFor(f.name, "color", r));
        if (col.isValid() && col != QColor(Qt::black)) {
            QPalette p = f.widget->palette();
            p.setColor(QPalette::Text, col);
            p.setColor(QPalette::WindowText, col);
            f.widget->setPalette(p);
        }
    }
    for (auto& [name, label] : texts_) {
        std::string text = unquote(dw_->propertyFor(name, "text", r));
        bool show = !hidden(*dw_, name, r) && !text.empty();
        label->setText(qs(text));
        label->setVisible(show);
        if (text.find("已审核") != std::string::npos || text.find("已付") != std::string::npos ||
            text.find("付款") != std::string::npos) {
            styleStamp(label);
        } else {
            QColor col = hostColor(dw_->propertyFor(name, "color", r));
            QString css = col.isValid() && col != QColor(Qt::black) ? QString("color: %1;").arg(col.name()) : QString();
            if (std::atoi(dw_->propertyFor(name, "font.weight", r).c_str()) >= 700) css += "font-weight: bold; font-size: 13pt;";
            label->setStyleSheet(css.isEmpty() ? QString() : "QLabel { " + css + " }");
        }
    }
    for (auto& [name, b] : buttons_) {
        b->setVisible(!hidden(*dw_, name, r));
        b->setEnabled(r > 0 && !(dw_->definition() && dw_->definition()->readOnly));
    }
    refreshing_ = false;
}

void GridForm::focusField(Field& f) {
    if (!dw_ || f.column <= 0) return;
    long r = row();
    if (r <= 0) return;
    if (dw_->GetRow() == r && dw_->GetColumn() == f.column) return;
    if (dw_->OperatorSetCell(r, f.column) < 0) {
        // The pending value was rejected: back to its field.
        int c = dw_->GetColumn();
        for (Field& g : fields_)
            if (g.column == c && g.widget) QTimer::singleShot(0, g.widget, [w = g.widget] { w->setFocus(); });
    }
}

void GridForm::commit(Field& f) {
    if (!dw_ || committing_ || refreshing_ || f.column <= 0) return;
    long r = row();
    if (r <= 0) return;
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(f.widget)) text = edit->text();
    else if (auto* combo = qobject_cast<QComboBox*>(f.widget)) text = combo->currentText();
    else return;
    bool pendingHere = dw_->editPending() && dw_->GetRow() == r && dw_->GetColumn() == f.column;
    if (!f.dirty && !pendingHere) return;
    committing_ = true;
    std::string name = f.name;
    QWidget* widget = f.widget;
    int result = 1;
    if (dw_->GetRow() != r || dw_->GetColumn() != f.column) result = dw_->OperatorSetCell(r, f.column);
    if (result == 1 && dw_) {
        if (dw_->OperatorType(text.toStdString()) < 0) result = -1;
        else if (dw_) result = dw_->OperatorEnter();
    }
    committing_ = false;
    if (!dw_) return;
    for (Field& g : fields_)
        if (g.name == name) g.dirty = false;
    if (result != 1 && dw_->editPending()) {
        // Rejected and the grid keeps the focus in the cell.
        QTimer::singleShot(0, widget, [widget] { widget->setFocus(); });
    }
    refresh();
}

GridForm::Field* GridForm::nextField(const std::string& from, bool forward) {
    if (!dw_ || !dw_->definition()) return nullptr;
    const host::GridDef* def = dw_->definition();
    long r = row();
    auto tabOf = [&](const Field& f) {
        return f.column >= 1 && f.column <= static_cast<int>(def->columns.size())
                   ? def->columns[static_cast<size_t>(f.column - 1)].tabOrder
                   : 0;
    };
    // The fields the operator can enter, in the definition's tab order.
    std::vector<Field*> order;
    for (Field& f : fields_)
        if (tabOf(f) > 0 && r > 0 && dw_->cellEditable(r, f.column) && f.widget && f.widget->isVisibleTo(this))
            order.push_back(&f);
    std::stable_sort(order.begin(), order.end(), [&](Field* a, Field* b) { return tabOf(*a) < tabOf(*b); });
    if (from.empty()) return order.empty() ? nullptr : (forward ? order.front() : order.back());
    int current = 0;
    for (Field& f : fields_)
        if (f.name == from) current = tabOf(f);
    if (forward) {
        for (Field* f : order)
            if (tabOf(*f) > current) return f;
    } else {
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if (tabOf(**it) < current) return *it;
    }
    return nullptr;
}

bool GridForm::enterFirstField() {
    Field* f = nextField({}, true);
    if (!f) return false;
    f->widget->setFocus(Qt::TabFocusReason);
    return true;
}

void GridForm::moveOn(const std::string& from, bool forward) {
    if (!dw_ || dw_->editPending()) return;  // rejected: the field keeps the focus
    if (Field* next = nextField(from, forward)) {
        QWidget* w = next->widget;
        QTimer::singleShot(0, w, [w] { w->setFocus(Qt::TabFocusReason); });
        return;
    }
    // Past the last field: on to the window's next control.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* view = qobject_cast<WindowView*>(p)) {
            QPointer<WindowView> v(view);
            QPointer<GridForm> self(this);
            QTimer::singleShot(0, view, [v, self, forward] {
                if (v && self) v->focusNeighbour(self, forward);
            });
            return;
        }
}

bool GridForm::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (Field* f = fieldOf(o)) focusField(*f);
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        bool tab = (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
                   !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (k->key() == Qt::Key_Escape) {
            // Escape gives up the edit: the field shows its stored value.
            if (Field* f = fieldOf(o); f && dw_ && (f->dirty || dw_->editPending())) {
                f->dirty = false;
                dw_->OperatorEscape();
                refresh();
                return true;
            }
        }
        if (enter || tab) {
            if (Field* f = fieldOf(o)) {
                f->dirty = f->dirty || (dw_ && dw_->editPending());
                std::string name = f->name;
                commit(*f);
                // Accepted: on to the next field the operator can enter, in
                // the definition's tab order.
                bool backward = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
                moveOn(name, !(tab && backward));
                return tab;  // Enter still reaches the field (its drop-down closes)
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

// --- GridView -----------------------------------------------------------------------------------

GridView::GridView(host::DataWindow& dw, QWidget* parent) : QWidget(parent), dw_(&dw) {
    setObjectName(qs(dw.ClassName()));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stamp_ = new QLabel(this);
    stamp_->setObjectName("stamp");
    styleStamp(stamp_);
    stamp_->hide();
    build();
    dw.addListener(this);
}

GridView::~GridView() { detach(); }

void GridView::detach() {
    if (!dw_) return;
    dw_->removeListener(this);
    if (table_) table_->detach();
    if (form_) form_->detach();
    dw_ = nullptr;
}

void GridView::build() {
    if (table_) {
        table_->detach();
        table_->parentWidget()->deleteLater();
        table_ = nullptr;
        summary_ = nullptr;
    }
    if (form_) {
        form_->detach();
        form_->deleteLater();
        form_ = nullptr;
    }
    freeform_ = isFreeform(*dw_);
    if (freeform_) {
        form_ = new GridForm(*dw_, this);
        stack_->addWidget(form_);
        stack_->setCurrentWidget(form_);
    } else {
        // A table with its summary line under it.
        auto* box = new QWidget(this);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        table_ = new GridTable(*dw_, box);
        l->addWidget(table_, 1);
        summary_ = new QLabel(box);
        summary_->setObjectName("summary");
        summary_->setWordWrap(true);  // a long row of totals goes on below, not out of sight
        l->addWidget(summary_);
        stack_->addWidget(box);
        stack_->setCurrentWidget(box);
        auto later = [this] {
            if (summaryPending_) return;
            summaryPending_ = true;
            QTimer::singleShot(0, this, [this] {
                summaryPending_ = false;
                refreshSummary();
            });
        };
        QAbstractItemModel* m = table_->model();
        connect(m, &QAbstractItemModel::dataChanged, this, later);
        connect(m, &QAbstractItemModel::modelReset, this, later);
        connect(m, &QAbstractItemModel::rowsInserted, this, later);
        connect(m, &QAbstractItemModel::rowsRemoved, this, later);
        refreshSummary();
    }
    stamp_->raise();
}

void GridView::definitionChanged(host::DataWindow&) {
    if (!dw_) return;
    if (dw_->Visible && dw_->hasDefinition() && isHidden()) show();
    // The table and the form follow a new definition themselves; only a
    // change between them needs a new widget, after the current event.
    if (isFreeform(*dw_) == freeform_) return;
    QTimer::singleShot(0, this, [this] {
        if (dw_ && isFreeform(*dw_) != freeform_) build();
    });
}

namespace {

// The shown column a summary total belongs to: the one it adds up
// ("sum(amount for all)", `byExpression` true), else the one it stands under
// by its position; "" when neither says.
std::string columnAbove(const host::DataWindow& dw, const host::ObjectDef& o, long row, bool& byExpression) {
    byExpression = false;
    std::vector<ShownColumn> cols = shownColumns(dw);
    auto e = o.props.find("expression");
    static const QRegularExpression sum(QStringLiteral("^\\s*sum\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)\\s+for\\s+all\\s*\\)\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (e != o.props.end()) {
        QRegularExpressionMatch m = sum.match(QString::fromStdString(e->second));
        if (m.hasMatch()) {
            const std::string name = m.captured(1).toLower().toStdString();
            for (const ShownColumn& c : cols)
                if (c.name == name) {
                    byExpression = true;
                    return name;
                }
        }
    }
    int x = 0;
    auto xp = o.props.find("x");
    if (xp != o.props.end()) x = std::atoi(xp->second.c_str());
    if (x > 0)
        for (const ShownColumn& c : cols) {
            int cx = std::atoi(dw.propertyFor(c.name, "x", row).c_str());
            int cw = std::atoi(dw.propertyFor(c.name, "width", row).c_str());
            if (cw > 0 && x >= cx && x < cx + cw) return c.name;
        }
    return {};
}

}  // namespace

QString GridView::summaryText() const {
    if (!dw_ || !dw_->definition()) return {};
    const host::GridDef* def = dw_->definition();
    long row = std::max(1L, dw_->RowCount() > 0 ? dw_->GetRow() : 0L);
    std::vector<std::pair<int, QString>> parts;
    // Part, heading of its column, whether the total adds that column up.
    std::vector<std::pair<size_t, std::pair<std::string, bool>>> labelled;
    for (const host::ObjectDef& o : def->objects) {
        if (o.band != "summary") continue;
        if (hidden(*dw_, o.name, row)) continue;
        std::string text;
        if (o.kind == host::ObjectDef::Kind::Text) text = unquote(dw_->propertyFor(o.name, "text", row));
        else if (o.kind == host::ObjectDef::Kind::Compute) text = dw_->RowCount() > 0 ? computeText(*dw_, o.name, row) : "";
        else continue;
        if (text.empty()) continue;
        // A total of a column says whose it is: the bar stands apart from
        // the columns it adds up.
        static const QRegularExpression number(QStringLiteral("^[-+]?[0-9][0-9,]*(\\.[0-9]+)?%?$"));
        if (o.kind == host::ObjectDef::Kind::Compute && number.match(qs(text).trimmed()).hasMatch()) {
            bool certain = false;
            const std::string under = columnAbove(*dw_, o, row, certain);
            if (!under.empty()) labelled.push_back({parts.size(), {columnHeading(*dw_, under), certain}});
        }
        auto x = o.props.find("x");
        parts.push_back({x == o.props.end() ? 0 : std::atoi(x->second.c_str()), qs(text)});
    }
    // A total that adds its column up takes the heading; one placed under a
    // column takes it only when no other total claims the same heading.
    for (const auto& [part, label] : labelled) {
        const std::string& heading = label.first;
        long others = std::count_if(labelled.begin(), labelled.end(),
                                    [&heading](const auto& l) { return l.second.first == heading; }) - 1;
        // (A no-break space: a wrapped bar keeps a heading with its number.)
        if (label.second || others == 0) parts[part].second = qs(heading) + QChar(0x00A0) + parts[part].second;
    }
    // By position when every part has one, else in the definition's order.
    bool allPlaced = std::all_of(parts.begin(), parts.end(), [](const auto& p) { return p.first > 0; });
    if (allPlaced)
        std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (auto& [x, t] : parts) out << t;
    return out.join("  ");
}

void GridView::refreshSummary() {
    if (!summary_) return;
    QString t = summaryText();
    summary_->setText(t);
    summary_->setVisible(!t.isEmpty());
}

void GridView::setStamp(const QString& text) {
    stamp_->setText(text);
    stamp_->setVisible(!text.isEmpty());
    stamp_->adjustSize();
    placeStamp();
    stamp_->raise();
}

void GridView::placeStamp() { stamp_->move(std::max(0, width() - stamp_->width() - 16), 0); }

void GridView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeStamp();
}

}  // namespace app
