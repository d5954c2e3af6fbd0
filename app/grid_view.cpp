#include "app/grid_view.h"
#include <QScrollBar>

#include <QAbstractButton>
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

bool isFreeform(const host::DataWindow& dw) {
    const host::GridDef* def = dw.definition();
    return def && def->style == "freeform";
}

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
    // Again once the head is laid out as shown.
    QTimer::singleShot(0, this, [this] { placeStamp(); });
    stamp_->raise();
}

void GridView::placeStamp() {
    // Top right, unless a field of the form stands there: then the nearest
    // place along the top, then further down, that covers no field. A head
    // whose fields leave no such place makes room above them.
    const QPoint topRight(std::max(0, width() - stamp_->width() - 16), 0);
    QPoint at = topRight;
    if (freeform_ && form_) {
        if (!stamp_->isVisible()) {
            if (stampRoom_) form_->setContentsMargins(0, 0, 0, 0);
            stampRoom_ = false;
        } else {
            if (form_->layout()) form_->layout()->activate();
            std::vector<QRect> taken;
            for (QWidget* w : form_->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(this)) continue;
                auto* label = qobject_cast<QLabel*>(w);
                if (label ? label->text().isEmpty()
                          : !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) &&
                                !qobject_cast<QAbstractButton*>(w))
                    continue;
                taken.push_back(QRect(w->mapTo(this, QPoint(0, 0)), w->size()));
            }
            auto free = [&](const QPoint& p) {
                const QRect r(p, stamp_->size());
                for (const QRect& t : taken)
                    if (t.intersects(r)) return false;
                return true;
            };
            bool found = false;
            for (int y = 0; y + stamp_->height() <= height() && !found; y += 8)
                for (int x = topRight.x(); x >= 0 && !found; x -= 8)
                    if (free(QPoint(x, y))) {
                        at = QPoint(x, y);
                        found = true;
                    }
            if (!found && !stampRoom_) {
                stampRoom_ = true;
                form_->setContentsMargins(0, stamp_->height() + 4, 0, 0);
                if (form_->layout()) form_->layout()->activate();
            }
        }
    }
    stamp_->move(at);
}

void GridView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeStamp();
}

}  // namespace app
