/*
 * Presents one row of a host data window as a form of labelled Qt widgets and feeds the operator's
 * input back to it. The form listens to the grid: a property change leads either to a new layout,
 * built in rebuild(), or to refresh(), which copies values, colours and editability from the grid
 * into the widgets. Input goes the other way, with focus moving the grid's current cell and
 * commit() handing over the typed text and then showing what the grid accepted. The grid pointer
 * turns null once detach() has run, so the handlers test it before use. The flags refreshing_,
 * committing_ and rebuildPending_ keep these paths from re-entering one another.
 */
#include "app/grid_form.h"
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
#include "app/grid_internal.h"

namespace app {

using namespace grid_detail;

// The widgets are built before the form registers as a listener, so no grid notification can reach
// it while it is half built. The registration is undone in detach(), which the destructor also
// calls.
GridForm::GridForm(host::DataWindow& dw, QWidget* parent) : QWidget(parent), dw_(&dw) {
    setObjectName(qs(dw.ClassName()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    dw.addListener(this);
}

GridForm::~GridForm() { detach(); }

// Cuts the tie to the grid and can be called more than once, since a null dw_ ends it at once. The
// widgets stay on screen with their last values but are disabled. From here on row() gives 0, and
// the pending timers and signal handlers find dw_ null and do nothing.
void GridForm::detach() {
    if (!dw_) return;
    dw_->removeListener(this);
    dw_ = nullptr;
    for (Field& f : fields_)
        if (f.widget) f.widget->setEnabled(false);
}

// The row the form shows, counted from 1, with 0 meaning there is none. A current row outside the
// range falls back to the first: with 3 rows and GetRow() at 0, the form shows row 1.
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

// Finds the field that a widget belongs to, where the inner line edit of an editable combo counts
// as the combo itself. The result points into fields_, so it must not be kept across a rebuild(),
// which clears that vector.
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
    // The rfind(..., 0) == 0 tests match on the beginning of the name, so a property such as
    // "values.1" counts as well. These properties decide which fields exist, their widget type or
    // their list entries, which refresh() does not redo.
    if (p == "visible" || p == "edit.style" || p == "tabsequence" || p.rfind("values", 0) == 0 || p.rfind("dddw", 0) == 0) {
        // A field may come or go.
        scheduleRebuild();
        return;
    }
    refresh();
}

// Gathers a burst of property changes into one rebuild: the first call starts the timer and later
// ones return while the flag is set. The work waits for the event loop because the change may come
// from a handler of a widget that rebuild() deletes. With `this` as context, the timer is dropped
// if the form is destroyed first.
void GridForm::scheduleRebuild() {
    if (!dw_ || rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before rebuild() because refresh(), which rebuild() calls at its
        // end, returns at once while it is set.
        rebuildPending_ = false;
        if (dw_) rebuild();
    });
}

void GridForm::rebuild() {
    // Deleting the body deletes the labels, fields and buttons inside it, so the three lists of
    // pointers to them must be emptied along with it. After a detach the form is left with an
    // empty body.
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
        // A single column with a y other than 0 switches the whole form to positioned layout.
        // Columns without coordinates then count as standing at 0.
        positioned = positioned || p.y != 0;
        places.push_back(p);
    }
    // The grid's buttons take places of their own beside the fields.
    std::vector<const host::ObjectDef*> buttonDefs;
    for (const host::ObjectDef& o : def->objects)
        if (o.kind == host::ObjectDef::Kind::Button) buttonDefs.push_back(&o);
    // (row, slot) of each field
    std::vector<std::pair<int, int>> cell(cols.size(), {0, 0});
    // Used when nothing is positioned: 8 columns give two fields a row, 9 give three. The
    // positioned branch below replaces it with the length of its longest row.
    int perRow = cols.size() > 8 ? 3 : 2;
    if (positioned) {
        std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        int rowNo = -1, rowY = 0, slot = 0;
        perRow = 1;
        for (const Place& p : places) {
            // The distance is measured from the first field of the row, not from the previous
            // field, so small steps cannot add up to one endless row. With y at 10, 45 and 60, the
            // second joins the first (35 apart) and the third opens a new row (50 apart), although
            // it is only 15 below the second.
            if (rowNo < 0 || p.y - rowY > 40) {
                ++rowNo;
                rowY = p.y;
                slot = 0;
            }
            cell[p.index] = {rowNo, slot++};
            perRow = std::max(perRow, slot);
        }
    } else {
        // Fields are dealt out in order: with perRow at 3, index 4 lands in row 1, slot 1, both
        // counted from 0.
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
            // Takes the nearest field at or left of the button within 40 units of height. For a
            // button at x 300 and fields at 50, 200 and 400 on the same line, the one at 200 wins.
            // If none qualifies the entry stays -1 and the button goes to the row at the bottom.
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
    // A text object named after a column or compute plus "_t" is that field's heading. It is shown
    // in the field's own label, so it must not appear again among the free texts.
    for (const host::ColumnDef& c : def->columns) headingNames.push_back(c.name + "_t");
    for (const host::ObjectDef& o : def->objects)
        if (o.kind == host::ObjectDef::Kind::Compute) headingNames.push_back(o.name + "_t");
    auto* texts = new QHBoxLayout;
    bool centred = false;
    for (const host::ObjectDef& o : def->objects) {
        if (o.kind != host::ObjectDef::Kind::Text) continue;
        if (std::find(headingNames.begin(), headingNames.end(), o.name) != headingNames.end()) continue;
        auto al = o.props.find("alignment");
        // Only the first centred text gets a stretch in front of it, which balances the one added
        // after the loop.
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
    // Each slot takes two grid columns, one for the label and one for the widget, hence the span
    // of perRow * 2. A layout that is not handed to the grid has no owner and must be deleted
    // here.
    if (!texts_.empty()) grid->addLayout(texts, gridRow++, 0, 1, perRow * 2);
    else delete texts;

    std::vector<QPushButton*> buttonWidgets;
    for (const host::ObjectDef* o : buttonDefs) {
        std::string text = unquote(dw_->propertyFor(o->name, "text", r));
        // A button with a picture shows it (here its stand-in, "…"); its text
        // becomes the tooltip.
        bool hasPicture = !unquote(dw_->propertyFor(o->name, "filename", r)).empty();
        // A text of "?" is treated like no text: the button shows the "…" and gets no tooltip.
        bool picture = hasPicture || text.empty() || text == "?";
        auto* b = new QPushButton(picture ? QStringLiteral("…") : qs(text), body_);
        if (picture) b->setMaximumWidth(36);
        if (picture && !text.empty() && text != "?") b->setToolTip(qs(text));
        b->setObjectName(qs(o->name));
        std::string name = o->name;
        // The handler keeps a copy of the name and asks for the row at the time of the click,
        // since the current row can change after the form is built.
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
        // Column 0 marks a computed field. refresh() then reads it by name, and focusField() and
        // commit() leave it alone.
        f.column = c.compute ? 0 : c.column;
        f.style = c.style;
        const host::ColumnDef* cd = c.compute ? nullptr : columnDef(*dw_, c.column);
        QString heading;
        if (def->objectIndex(c.name + "_t") >= 0) {
            // Trailing colons of either width are cut before one full-width colon is added, so
            // headings written "Amount", "Amount:" and "Amount::" all end up as "Amount：". Without
            // a heading object the label stays empty.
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
            // clicked comes from the operator and not from setChecked(), so refresh() can set the
            // box without writing a value back to the grid.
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
            // The entry shows the display text and carries the stored value as its item data. The
            // grid is given the data, and refresh() searches by it.
            for (const DropDownEntry& e : dropDownEntries(*dw_, c.name)) combo->addItem(e.display, e.data);
            std::string name = c.name;
            connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, combo, name](int idx) {
                if (!dw_ || refreshing_ || idx < 0) return;
                dw_->OperatorSelectDropDown(row(), name, combo->itemData(idx).toString().toStdString());
                refresh();
            });
            if (combo->lineEdit()) {
                combo->lineEdit()->installEventFilter(this);
                // textEdited fires for typing but not for text set by the program, so dirty means
                // that the operator has typed something not yet committed.
                connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, combo] {
                    if (Field* ff = fieldOf(combo)) ff->dirty = true;
                });
                // editingFinished comes on Enter as well as on loss of focus, so it can follow a
                // commit made by the key handler. commit() then finds nothing dirty or pending and
                // returns. The field is looked up anew because pointers into fields_ do not
                // survive the vector growing during the build.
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
            // The first button beside a field creates a small container that takes both, and later
            // buttons join it. The grid cell then holds the container instead of the bare field.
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
    // Rows count from 0, so the highest one plus 1 is the number used, and the loose buttons start
    // below them.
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
    // Only the widget columns (1, 3, 5) take up extra width, and the label columns keep their
    // natural size.
    for (int k = 0; k < perRow; ++k) grid->setColumnStretch(k * 2 + 1, 1);
    refresh();
}

// Copies the grid's state into the widgets without sending anything back: refreshing_ makes
// commit() and the combo handler return while it runs. With a rebuild pending it does nothing,
// because the widgets are about to be replaced and rebuild() ends with a refresh.
void GridForm::refresh() {
    if (!dw_ || refreshing_ || rebuildPending_) return;
    refreshing_ = true;
    long r = row();
    for (Field& f : fields_) {
        bool editable = r > 0 && f.column > 0 && dw_->cellEditable(r, f.column);
        // While the shown cell has a pending edit, the field gets the grid's edit text, as the
        // stored value does not hold the typed text yet.
        bool current = dw_->editPending() && dw_->GetRow() == r && dw_->GetColumn() == f.column;
        QString text = r > 0 ? (f.column > 0 ? qs(current ? dw_->GetText() : dw_->displayText(r, f.column))
                                             : qs(dw_->GetItemString(r, f.name).str()))
                             : QString();
        if (auto* edit = qobject_cast<QLineEdit*>(f.widget)) {
            // A field that has the focus and uncommitted typing is not overwritten, so a refresh
            // caused by another change does not wipe out what the operator is entering.
            if (!(edit->hasFocus() && f.dirty)) {
                edit->setText(text);
                f.dirty = false;
            }
            edit->setReadOnly(!editable);
            edit->setStyleSheet(editable ? QString() : QStringLiteral("QLineEdit { background: palette(window); }"));
            // A locked field can still be clicked into, for example to copy its text, but Tab
            // passes over it.
            edit->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
        } else if (auto* combo = qobject_cast<QComboBox*>(f.widget)) {
            if (combo->count() == 0)  // the list may have come since the form was built
                for (const DropDownEntry& e : dropDownEntries(*dw_, f.name)) combo->addItem(e.display, e.data);
            std::string data = r > 0 ? dw_->GetItemString(r, f.column).str() : std::string();
            int idx = combo->findData(qs(data));
            // Stored values may be padded, so when there is no exact match the comparison is
            // repeated with blanks trimmed: "01 " finds the entry "01".
            if (idx < 0)
                for (int k = 0; k < combo->count(); ++k)
                    if (combo->itemData(k).toString().trimmed() == qs(data).trimmed()) idx = k;
            if (!(combo->hasFocus() && f.dirty)) {
                combo->setCurrentIndex(idx);
                // A value outside the list leaves the index at -1. An editable combo then shows it
                // as plain text, while a fixed list shows no selection.
                if (combo->isEditable() && idx < 0) combo->setEditText(text);
                f.dirty = false;
            }
            combo->setEnabled(editable);
        } else if (auto* cb = qobject_cast<QCheckBox*>(f.widget)) {
            const host::ColumnDef* d = columnDef(*dw_, f.column);
            // The box is checked only when the stored value equals the column's "on" value
            // exactly, and any other value shows as unchecked.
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

void GridForm::backToRefused(QWidget* field) {
    // The field keeps the focus with its refused text selected: what the
    // operator types next replaces it instead of joining it.
    QTimer::singleShot(0, field, [field] {
        // Runs from the event loop, after the focus change now in progress has finished, since
        // that would otherwise take the focus away again. The timer is bound to the field and
        // lapses if the field is deleted before it fires.
        field->setFocus();
        QLineEdit* edit = qobject_cast<QLineEdit*>(field);
        if (auto* combo = qobject_cast<QComboBox*>(field)) edit = combo->lineEdit();
        if (edit) edit->selectAll();
    });
}

void GridForm::focusField(Field& f) {
    if (!dw_ || f.column <= 0) return;
    long r = row();
    if (r <= 0) return;
    // The grid is already on this cell. This is the usual case when backToRefused() returns the
    // focus to a refused field, and stopping here keeps that from starting another cell change.
    if (dw_->GetRow() == r && dw_->GetColumn() == f.column) return;
    // Moving to another cell makes the grid check the pending value of the old one. On a refusal
    // the grid stays where it was, so GetColumn() names the field to go back to.
    if (dw_->OperatorSetCell(r, f.column) < 0) {
        // The pending value was rejected: back to its field.
        int c = dw_->GetColumn();
        for (Field& g : fields_)
            if (g.column == c && g.widget) backToRefused(g.widget);
    }
}

// Hands the typed text to the grid in the order an operator would: go to the cell, type, press
// Enter. A result of 1 means accepted, and a failing step keeps the later ones from running.
// committing_ blocks a second commit when the grid's reaction moves the focus and editingFinished
// fires again.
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
    // Name and widget are copied so that `f` is not touched after the grid calls, and the field is
    // found again by name below. dw_ is tested again for the same reason, since code run by those
    // calls may have detached the form.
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
    // A refusal without a pending edit needs no return to the field, and the refresh below simply
    // shows the stored value again.
    if (result != 1 && dw_->editPending()) {
        // Rejected and the grid keeps the focus in the cell.
        backToRefused(widget);
    }
    refresh();
}

// Picks the field to enter after or before the named one, or the first or last one when the name
// is empty. With tab orders 10, 20 and 30, going forward from 20 gives 30, backward gives 10, and
// forward from 30 gives null, which moveOn() takes as leaving the form.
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
    // A tab order of 0 keeps a field out of the sequence. isVisibleTo(this) ignores whether the
    // form itself is on screen, so the order can be worked out before it is shown.
    for (Field& f : fields_)
        if (tabOf(f) > 0 && r > 0 && dw_->cellEditable(r, f.column) && f.widget && f.widget->isVisibleTo(this))
            order.push_back(&f);
    std::stable_sort(order.begin(), order.end(), [&](Field* a, Field* b) { return tabOf(*a) < tabOf(*b); });
    if (from.empty()) return order.empty() ? nullptr : (forward ? order.front() : order.back());
    int current = 0;
    // The starting field is searched among all fields, not only the enterable ones, so the move
    // still works if the commit has just locked it.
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

// Gives false when no field can be entered, for example without a row, so that the caller can
// place the focus elsewhere.
bool GridForm::enterFirstField() {
    Field* f = nextField({}, true);
    if (!f) return false;
    f->widget->setFocus(Qt::TabFocusReason);
    return true;
}

void GridForm::moveOn(const std::string& from, bool forward) {
    // Relies on commit() having run just before: an edit still pending at this point is one that
    // the grid refused.
    if (!dw_ || dw_->editPending()) return;  // rejected: the field keeps the focus
    if (Field* next = nextField(from, forward)) {
        QWidget* w = next->widget;
        QTimer::singleShot(0, w, [w] { w->setFocus(Qt::TabFocusReason); });
        return;
    }
    // Past the last field: on to the window's next control.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* view = qobject_cast<WindowView*>(p)) {
            // Either widget may be destroyed before the timer fires, so both are held by guarded
            // pointers and checked again. Without a WindowView among the parents the focus stays
            // where it is.
            QPointer<WindowView> v(view);
            QPointer<GridForm> self(this);
            QTimer::singleShot(0, view, [v, self, forward] {
                if (v && self) v->focusNeighbour(self, forward);
            });
            return;
        }
}

// Sees the events of the fields, and of the line edits inside editable combos, before those
// widgets do. Focus events are passed on after the grid's cell has followed them. Returning true
// keeps a key from reaching the widget.
bool GridForm::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (Field* f = fieldOf(o)) focusField(*f);
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Tab with Ctrl or Alt is left to Qt and the window.
        bool tab = (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
                   !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Escape is swallowed only when there is an edit to give up; otherwise it passes on and
        // can act on the window.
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
                // Shift reverses Tab only: Shift+Enter still moves forward.
                moveOn(name, !(tab && backward));
                // Tab is consumed so that Qt's own focus chain does not move the focus a second
                // time.
                return tab;  // Enter still reaches the field (its drop-down closes)
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace app
