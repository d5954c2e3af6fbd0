/*
 * Shows a host window as Qt widgets and carries changes both ways. The constructor finds out which
 * controls belong inside others, and layoutControls arranges the rest in rows and columns, calling
 * build for each. build makes the widget, connects its signals to the control's Operator methods
 * and calls bind, which records the pair in bound_ and sets the listener that brings later changes
 * back to the widget. The host window is only borrowed: detach cuts the listeners and sets window_
 * to null, and signal handlers test window_ before they touch a control, some again after a host
 * call.
 */
#include "app/window_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QToolBar>
#include <QComboBox>
#include <QFontMetrics>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/grid_view.h"
#include "app/sheet_support.h"
#include "framework/toolbar.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "host/window.h"
#include "host/text.h"

namespace app {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Large kinds get a place of their own and may stretch; everything else is small and shares a line
// with its neighbours. columnsOf, layoutBlock and layoutControls all rely on this split.
bool isLarge(const std::string& kind) {
    return kind == "datawindow" || kind == "treeview" || kind == "tab" || kind == "multilineedit" ||
           kind == "groupbox" || kind == "usercontrol" || kind == "statusbar";
}

// The keys of the sheet toolbar's buttons, by button number.
QKeySequence sheetButtonKey(int n) {
    switch (n) {
    case 1: return QKeySequence(Qt::CTRL | Qt::Key_N);   // 新增
    case 2: return QKeySequence(Qt::CTRL | Qt::Key_S);   // 保存
    case 3: return QKeySequence(Qt::Key_F8);             // 审核
    case 4: return QKeySequence(Qt::CTRL | Qt::Key_O);   // 选单
    case 5: return QKeySequence(Qt::CTRL | Qt::Key_E);   // 修改
    case 6: return QKeySequence(Qt::CTRL | Qt::Key_D);   // 删除
    case 7: return QKeySequence(Qt::CTRL | Qt::Key_P);   // 打印
    case 8: return QKeySequence(Qt::CTRL | Qt::Key_I);   // 导入
    case 9: return QKeySequence(Qt::Key_F6);             // 明细
    case 10: return QKeySequence(Qt::Key_F7);            // 公式
    case 11: return QKeySequence(Qt::Key_F9);            // 其他
    case 12: return QKeySequence(Qt::Key_F5);            // 选择
    case 13: return QKeySequence(Qt::CTRL | Qt::Key_W);  // 退出
    default: return {};
    }
}

// A field the operator cannot change looks it: the window's colour behind
// the text, and Tab passes it by.
void showReadOnly(QLineEdit* w, bool readOnly) {
    w->setReadOnly(readOnly);
    // This replaces the whole style sheet, so it also removes the red border that a refused entry
    // leaves on a mask field. A read-only field can still be clicked into, for instance to copy
    // its text.
    w->setStyleSheet(readOnly ? QStringLiteral("QLineEdit { background: palette(window); }") : QString());
    w->setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
}

// Tree items keep the host's handle.
constexpr int kHandleRole = Qt::UserRole + 7;

// The picture of a tree item: a picture file, or for the host's stock
// pictures ("LibraryOpen!", "ScriptYes!", ...) the desktop's nearest icon,
// so that items of different pictures look different.
QIcon treePicture(const std::string& name) {
    if (name.empty()) return {};
    QStyle* st = QApplication::style();
    // A name ending in "!" is a stock picture, any other a file. Both ways end in the plain file
    // icon when nothing fits: a file that cannot be loaded, or a stock name not in the table.
    if (name.back() != '!') {
        QPixmap pm(qs(name));
        return pm.isNull() ? st->standardIcon(QStyle::SP_FileIcon) : QIcon(pm);
    }
    static const std::map<std::string, QStyle::StandardPixmap> stock = {
        {"LibraryOpen!", QStyle::SP_DirOpenIcon},      {"Library!", QStyle::SP_DirClosedIcon},
        {"DataWindow!", QStyle::SP_FileDialogDetailedView}, {"Report!", QStyle::SP_FileDialogContentsView},
        {"ScriptYes!", QStyle::SP_DialogApplyButton},  {"Hand!", QStyle::SP_BrowserStop},
        {"Compute!", QStyle::SP_ComputerIcon},         {"Debug5!", QStyle::SP_MessageBoxWarning},
        {"Custom050!", QStyle::SP_DirIcon},            {"Custom076!", QStyle::SP_FileIcon},
        {"Custom101!", QStyle::SP_DirIcon},            {"Custom081!", QStyle::SP_FileIcon},
        {"Custom039!", QStyle::SP_DirIcon},            {"Custom035!", QStyle::SP_FileIcon},
    };
    auto it = stock.find(name);
    return st->standardIcon(it != stock.end() ? it->second : QStyle::SP_FileIcon);
}

QIcon treePicture(const host::TreeView& tv, int index) {
    const auto& pictures = tv.pictures();
    // Picture indexes count from 1: with three pictures, 1 to 3 are valid and 3 reads element 2.
    // An index of 0 or one past the list gives an empty icon.
    if (index < 1 || index > static_cast<int>(pictures.size())) return {};
    return treePicture(pictures[static_cast<size_t>(index - 1)]);
}

// Adds the items below parent depth first, calling itself for each item's children; rebuild starts
// it with handle 0 and no parent item. The selected item is handed back through selected and not
// made current here, because the tree is still growing.
void fillTree(host::TreeView& tv, QTreeWidget* w, QTreeWidgetItem* parentItem, long parent, QTreeWidgetItem*& selected) {
    for (long h : tv.children(parent)) {
        host::TreeViewItem item;
        if (tv.GetItem(h, item) != 1) continue;
        auto* it = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(w);
        it->setText(0, qs(item.Label));
        it->setData(0, kHandleRole, static_cast<qlonglong>(h));
        // A selected item shows its selected picture only if it has one; index 0 falls back to the
        // ordinary picture.
        it->setIcon(0, treePicture(tv, item.Selected && item.SelectedPictureIndex ? item.SelectedPictureIndex
                                                                                  : item.PictureIndex));
        if (item.Bold) {
            QFont f = it->font(0);
            f.setBold(true);
            it->setFont(0, f);
        }
        fillTree(tv, w, it, h, selected);
        // The host says there are children but lists none yet. The expander is shown anyway, so
        // that the operator can open the item and OperatorExpand tells the host.
        if (item.Children && it->childCount() == 0)
            it->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        // This can raise itemExpanded; the syncing flag set by rebuild keeps it from being
        // reported to the host as an act of the operator.
        it->setExpanded(item.Expanded);
        if (item.Selected) selected = it;
    }
}

}  // namespace

WindowView::WindowView(host::Window& w, QWidget* parent) : QWidget(parent), window_(&w) {
    setObjectName(qs(w.ClassName()) + "_view");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // Controls placed in a group box or on a tab page are drawn there.
    for (host::Control* c : w.controls()) {
        // Controls listed in placedInside_ are skipped at the top level, because their container
        // builds them: a group box and a tab page lay out their own members, and a toolbar makes
        // its buttons. Without this a control would get two widgets, and only the one bound last
        // would hear its changes, since a control has a single listener.
        if (auto* g = dynamic_cast<host::GroupBox*>(c))
            for (host::Control* m : g->members()) placedInside_.push_back(m);
        if (auto* tb = dynamic_cast<framework::uo_sheet_toolbar*>(c))
            for (host::CommandButton* b : tb->buttons()) placedInside_.push_back(b);
        if (auto* p = dynamic_cast<host::TabPage*>(c)) {
            placedInside_.push_back(p);
            for (host::Control* m : p->members()) placedInside_.push_back(m);
        }
    }
    std::vector<host::Control*> top;
    for (host::Control* c : w.controls())
        if (std::find(placedInside_.begin(), placedInside_.end(), c) == placedInside_.end()) top.push_back(c);
    layoutControls(top, layout, w.Type == host::WindowType::Response, true);
    // The operator starts on the first field he can enter.
    QTimer::singleShot(0, this, [this] {
        // Runs once control is back in the event loop, by which time the window's script may have
        // set a focus itself. A focus inside this view is kept; one elsewhere in the program does
        // not count.
        QWidget* f = QApplication::focusWidget();
        if (!f || !isAncestorOf(f)) focusFirst();
    });
    w.listener = [this](host::Window& win, const std::string& what) {
        if (what == "title") emit titleChanged(qs(win.Title));
        if (what == "visible") {
            // The whole container follows: the sub-window, dialog or window.
            QWidget* c = this;
            // Climbs to the nearest sub-window or top-level window and stops there, so that a
            // sheet hides its own frame and not the main window around it. Without any parent, c
            // stays the view itself.
            for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
                c = p;
                if (qobject_cast<QMdiSubWindow*>(p) || p->isWindow()) break;
            }
            // (A modal dialog stays: hiding it would end its loop.)
            if (!qobject_cast<QDialog*>(c)) c->setVisible(win.Visible);
        }
    };
}

WindowView::~WindowView() {
    // This must come first: the listeners of the host window and its controls hold this view's
    // address and would otherwise call into a destroyed object.
    detach();
    // The child widgets die after this view (in QWidget's destructor); a
    // field that loses the focus then must not reach the view's handlers.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

bool WindowView::enter(const Bound& b) {
    // isVisibleTo asks whether the widget would show if the view did, so the test also works
    // before the window is on the screen, and a field on a tab page at the back is refused.
    // Entries bound with common false, the toolbar buttons, do not take the focus here.
    if (!b.widget || !b.common || !b.widget->isVisibleTo(this) || !b.widget->isEnabled()) return false;
    if (b.grid) {
        if (b.grid->form()) return b.grid->form()->enterFirstField();
        if (b.grid->table()) return b.grid->table()->enterFirstCell();
        return false;
    }
    host::Control* c = b.control;
    bool field = dynamic_cast<host::SingleLineEdit*>(c) || dynamic_cast<host::EditMask*>(c) ||
                 dynamic_cast<host::MultiLineEdit*>(c) || dynamic_cast<host::DropDownListBox*>(c) ||
                 dynamic_cast<host::DatePicker*>(c);
    if (!field) return false;
    if (auto* e = qobject_cast<QLineEdit*>(b.widget); e && e->isReadOnly()) return false;
    if (auto* e = qobject_cast<QPlainTextEdit*>(b.widget); e && e->isReadOnly()) return false;
    // The tab reason makes a line edit select its text, as if the operator had tabbed into it.
    b.widget->setFocus(Qt::TabFocusReason);
    return true;
}

bool WindowView::focusFirst() {
    if (!window_) return false;
    // A control the window's script gave the focus comes first.
    if (host::Control* f = window_->focused())
        for (const Bound& b : bound_)
            if (b.control == f && enter(b)) return true;
    for (const Bound& b : bound_)
        if (enter(b)) return true;
    return false;
}

bool WindowView::focusNeighbour(QWidget* from, bool forward) {
    if (!window_) return false;
    int at = -1;
    for (int i = 0; i < static_cast<int>(bound_.size()); ++i)
        if (bound_[static_cast<size_t>(i)].widget && (bound_[static_cast<size_t>(i)].widget == from ||
                                                      bound_[static_cast<size_t>(i)].widget->isAncestorOf(from)))
            at = i;
    if (at < 0) return false;
    int n = static_cast<int>(bound_.size());
    // Goes round the ring once and stops short of the start. The added n keeps the index from
    // going negative: with 5 entries and at = 0, one step backward gives ((-1 % 5) + 5) % 5 = 4,
    // the last entry.
    for (int k = 1; k < n; ++k) {
        const Bound& b = bound_[static_cast<size_t>(((forward ? at + k : at - k) % n + n) % n)];
        if (enter(b)) return true;
    }
    return false;
}

void WindowView::detach() {
    // A second call does nothing, so the destructor can follow an earlier detach. The window's
    // listener is cleared before window_, since after that the window can no longer be reached
    // from here.
    if (!window_) return;
    for (Bound& b : bound_) {
        if (b.grid) b.grid->detach();
        if (b.control) b.control->listener = nullptr;
    }
    bound_.clear();
    window_->listener = nullptr;
    window_ = nullptr;
}

QWidget* WindowView::widgetFor(const std::string& controlName) const {
    // Names are compared without regard to ASCII case, and the first match wins. A control without
    // a widget, or a view already detached, gives nullptr.
    const std::string n = host::text::lowerAscii(controlName);
    for (const Bound& b : bound_) {
        if (host::text::lowerAscii(b.control->ClassName()) == n) return b.widget;
    }
    return nullptr;
}

GridView* WindowView::gridView(const std::string& controlName) const {
    return qobject_cast<GridView*>(widgetFor(controlName));
}

void WindowView::fitContainer(QWidget* container) {
    QSize hint = container->sizeHint();
    // Sizes grow from the hint and are cut to 1400 by 900 last. A dialog with a grid that is 2510
    // wide and 2010 high in the host's units gets at least 727 by 582 pixels; a sheet with a grid
    // gets at least 960 by 600.
    int w = std::max(hint.width(), 480), h = std::max(hint.height(), 200);
    bool hasGrid = std::any_of(bound_.begin(), bound_.end(), [](const Bound& b) { return b.grid != nullptr; });
    if (hasGrid) {
        bool dialog = window_ && window_->Type == host::WindowType::Response;
        w = std::max(w, dialog ? 640 : 960);
        h = std::max(h, dialog ? 460 : 600);
        // A dialog with a grid is as large as its window was designed (the
        // host's layout units are about 0.29 px), so its columns are seen.
        if (dialog) {
            w = std::max(w, static_cast<int>(window_->Width * 0.29));
            h = std::max(h, static_cast<int>(window_->Height * 0.29));
        }
    }
    container->resize(std::min(w, 1400), std::min(h, 900));
}

// Ties a control to its widget: the entry in bound_ serves lookup, focus and detach, the listener
// serves later changes. With common true, the object name, enabled state and visibility are
// handled here; with false they are left to the caller and its refresh.
void WindowView::bind(host::Control& c, QWidget* w, std::function<void(const std::string&)> refresh, GridView* grid,
                      bool common) {
    if (common) w->setObjectName(qs(c.ClassName()));
    bound_.push_back(Bound{&c, w, refresh, grid, common});
    c.listener = [this, w, refresh, common](host::Control& ctl, const std::string& what) {
        if (!window_) return;
        if (common) refreshCommon(ctl, w);
        if (refresh) refresh(what);
    };
    if (common) refreshCommon(c, w);
    // The first refresh runs at once with an empty reason, which stands for a full update; the
    // drop-down list fills its items on it.
    if (refresh) refresh("");
}

QWidget* WindowView::buildToolbar(host::Control& c, QWidget* parent) {
    auto& tb = static_cast<framework::uo_sheet_toolbar&>(c);
    auto* bar = new QToolBar(parent);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setObjectName(qs(c.ClassName()));
    for (int n = 1; n <= framework::uo_sheet_toolbar::kButtons; ++n) {
        host::CommandButton* b = tb.button(n);
        if (!b) continue;
        QAction* a = bar->addAction(qs(b->Text()));
        a->setObjectName(qs(b->ClassName()));
        a->setData(n);
        // The button's key works anywhere in its sheet (and only there).
        a->setShortcut(sheetButtonKey(n));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // With this context a shortcut works only while the focus is in a widget that has the
        // action, or in one of its children. The bar alone would cover just the bar, so the view
        // takes the action too and the keys work from its fields.
        addAction(a);
        connect(a, &QAction::triggered, this, [this, &tb, n] {
            // Leaving the grid accepts its pending edit, as the host's
            // focus change does.
            if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
            // The focus change above may have run host code, so window_ is tested here, and again
            // after the press, which may have closed the sheet.
            if (window_) tb.press(n);
            // Back on a field of the sheet (a new sheet: its first one).
            if (window_ && isVisible() && !QApplication::focusWidget()) focusFirst();
        });
        QWidget* w = bar->widgetForAction(a);
        if (w) w->setObjectName(qs(b->ClassName()));
        // Text, enabled state and visibility go through the action, because a tool bar shows and
        // hides its buttons by their actions; that is why common is false. If the action has no
        // widget, the bar stands in for it.
        bind(*b, w ? w : bar, [a, b](const std::string&) {
            a->setText(qs(b->Text()));
            QString tip = qs(b->Text());
            if (!a->shortcut().isEmpty()) tip += QStringLiteral(" (%1)").arg(a->shortcut().toString(QKeySequence::NativeText));
            a->setToolTip(tip);
            a->setEnabled(b->Enabled);
            a->setVisible(b->Visible);
        }, nullptr, false);
    }
    bind(c, bar, nullptr);
    return bar;
}

void WindowView::refreshCommon(host::Control& c, QWidget* w) {
    // A text the window disables only takes no clicks (the host refuses
    // them); it is read as any other label, not greyed out.
    const bool label = dynamic_cast<host::StaticText*>(&c) != nullptr;
    w->setEnabled(c.Enabled || label);
    bool visible = c.Visible;
    // A grid without a definition has nothing to show.
    if (auto* dw = dynamic_cast<host::DataWindow*>(&c)) visible = visible && dw->hasDefinition();
    if (auto* t = dynamic_cast<host::StaticText*>(&c)) visible = visible && !t->Text().empty();
    // A widget inside a hidden parent stays hidden by itself.
    if (visible != !w->isHidden()) w->setVisible(visible);
}

namespace {

// A control with a place of its own in the window.
bool placed(const host::Control& c) { return c.Visible && c.Width > 0 && c.Height > 0; }

// How far two controls' heights overlap (negative when apart).
int verticalOverlap(int top1, int bottom1, int top2, int bottom2) {
    // Heights 100 to 200 and 150 to 300 overlap by 50; 100 to 200 and 240 to 300 give -40. Callers
    // want more than 24 before they count two controls as standing side by side.
    return std::min(bottom1, bottom2) - std::max(top1, top2);
}

// The columns of a set of controls: a column starts where no control of
// the columns before it reaches.
std::vector<std::vector<host::Control*>> columnsOf(std::vector<host::Control*> members) {
    std::stable_sort(members.begin(), members.end(), [](host::Control* a, host::Control* b) { return a->X < b->X; });
    std::vector<std::vector<host::Control*>> columns;
    // right is the furthest edge so far, not the edge of the last control. A tree at X 0 with
    // width 800 sets it to 800; a narrow button at 400 under the tree stays in that column, and a
    // grid at 810 starts the next, since 810 >= 792. The 8 units allow edges to overlap slightly.
    int right = 0;
    for (host::Control* c : members) {
        if (columns.empty() || c->X >= right - 8) columns.emplace_back();
        columns.back().push_back(c);
        right = std::max(right, c->X + c->Width);
    }
    // A column of small controls that only continues the lines of the
    // column before it (a last button of a row) stays on those lines.
    for (std::size_t i = 1; i < columns.size();) {
        // The column is taken over only if each of its controls is small and has a small neighbour
        // in the previous column within 24 units of its Y. After a merge i stays where it is, so
        // the next column is tried against the enlarged one.
        const auto& prev = columns[i - 1];
        bool continues = std::all_of(columns[i].begin(), columns[i].end(), [&](host::Control* c) {
            return !isLarge(c->kind()) && std::any_of(prev.begin(), prev.end(), [c](host::Control* p) {
                return !isLarge(p->kind()) && std::abs(p->Y - c->Y) <= 24;
            });
        });
        if (continues) {
            columns[i - 1].insert(columns[i - 1].end(), columns[i].begin(), columns[i].end());
            columns.erase(columns.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    return columns;
}

}  // namespace

// Controls standing side by side (a tree beside its grid, buttons beside
// the condition frames): one column each, top to bottom within a column,
// the controls of one height on one line.
QLayout* WindowView::layoutBlock(const std::vector<host::Control*>& members) {
    auto* block = new QHBoxLayout;
    block->setSpacing(6);
    // members must not be empty; layoutControls passes only blocks that fall into two or more
    // columns. The smallest Y is the common zero from which each column measures its free space.
    int blockTop = members.front()->Y;
    for (host::Control* c : members) blockTop = std::min(blockTop, c->Y);
    for (std::vector<host::Control*> column : columnsOf(members)) {
        std::stable_sort(column.begin(), column.end(), [](host::Control* a, host::Control* b) {
            if (std::abs(a->Y - b->Y) > 24) return a->Y < b->Y;
            return a->X < b->X;
        });
        auto* col = new QVBoxLayout;
        col->setSpacing(4);
        bool stretches = false;
        int width = 0;
        // A line: the small controls overlapping in height; among them the
        // ones at one place across stand one under the other (two row
        // buttons stacked in a row of buttons).
        std::vector<host::Control*> line;
        // bottom starts at the top of the block, so a column whose first control stands lower gets
        // the gap above it as well.
        int lineTop = 0, lineBottom = 0, bottom = blockTop;
        auto flushLine = [&] {
            if (line.empty()) return;
            auto* h = new QHBoxLayout;
            h->setSpacing(6);
            std::stable_sort(line.begin(), line.end(), [](host::Control* a, host::Control* b) { return a->X < b->X; });
            std::vector<std::vector<host::Control*>> stacks;
            int right = 0;
            // The same test as in columnsOf, within one line: two buttons both at X 100 and 80
            // wide share a stack, as 100 is below 180 - 8, while one at 190 opens the next.
            for (host::Control* c : line) {
                if (stacks.empty() || c->X >= right - 8) stacks.emplace_back();
                stacks.back().push_back(c);
                right = std::max(right, c->X + c->Width);
            }
            for (auto& stack : stacks) {
                std::stable_sort(stack.begin(), stack.end(), [](host::Control* a, host::Control* b) { return a->Y < b->Y; });
                if (stack.size() == 1) {
                    if (QWidget* w = build(*stack.front(), this)) h->addWidget(w);
                    continue;
                }
                auto* v = new QVBoxLayout;
                v->setSpacing(4);
                for (host::Control* c : stack)
                    if (QWidget* w = build(*c, this)) v->addWidget(w);
                h->addLayout(v);
            }
            h->addStretch();
            col->addLayout(h);
            line.clear();
        };
        for (host::Control* c : column) {
            // A control belongs to the open line if it overlaps the line's range of heights by
            // more than 24 units. The range grows with each control, so a tall one can draw in
            // controls that miss the first.
            const bool startsLine = line.empty() || verticalOverlap(lineTop, lineBottom, c->Y, c->Y + c->Height) <= 24;
            if (isLarge(c->kind()) || startsLine) {
                flushLine();
                // The room left free above it in the design (a button lower
                // down its column).
                if (c->Y - bottom > 24) col->addSpacing(std::min(200, static_cast<int>((c->Y - bottom) * 0.29)));
            }
            bottom = std::max(bottom, c->Y + c->Height);
            width = std::max(width, c->Width);
            if (isLarge(c->kind())) {
                QWidget* w = build(*c, this);
                if (!w) continue;
                bool stretch = c->kind() == "treeview" || c->kind() == "tab" ||
                               (c->kind() == "datawindow" && !isFreeform(*static_cast<host::DataWindow*>(c)));
                stretches = stretches || stretch;
                col->addWidget(w, stretch ? 1 : 0);
                continue;
            }
            if (line.empty()) lineTop = c->Y, lineBottom = c->Y + c->Height;
            line.push_back(c);
            lineTop = std::min(lineTop, c->Y);
            lineBottom = std::max(lineBottom, c->Y + c->Height);
        }
        flushLine();
        if (!stretches) col->addStretch();
        bool large = std::any_of(column.begin(), column.end(), [](host::Control* c) { return isLarge(c->kind()); });
        // Widths become proportions: a column 700 wide gets 7 parts and one 1800 wide gets 18.
        // Columns of small controls get 0, so the spare width goes to the large ones.
        block->addLayout(col, large ? std::max(1, width / 100) : 0);
    }
    return block;
}

void WindowView::layoutControls(const std::vector<host::Control*>& controls, QBoxLayout* into, bool dialogButtons,
                                bool topLevel) {
    // The sheet toolbar goes first.
    std::vector<host::Control*> order;
    for (host::Control* c : controls)
        if (isSheetToolbar(*c)) order.push_back(c);
    for (host::Control* c : controls)
        if (!isSheetToolbar(*c)) order.push_back(c);

    std::vector<host::Control*> buttons, statusBars;
    QHBoxLayout* row = nullptr;
    int rowY = 0;
    // Positions count as given only if more than one control has a Y other than 0. Otherwise the
    // order of the list decides, and the tests by position below are skipped.
    bool haveY = std::count_if(order.begin(), order.end(), [](host::Control* c) { return c->Y != 0; }) > 1;
    // A dialog whose controls have positions is laid out in their order:
    // top to bottom, then left to right.
    if (dialogButtons && haveY)
        std::stable_sort(order.begin(), order.end(), [](host::Control* a, host::Control* b) {
            if (std::abs(a->Y - b->Y) > 24) return a->Y < b->Y;
            return a->X < b->X;
        });
    // Small controls placed on a tab control's header line, right of its
    // tabs, stand in the tab control's corner.
    std::map<host::Control*, std::vector<host::Control*>> corners;
    if (dialogButtons && haveY)
        for (host::Control* t : order) {
            if (t->kind() != "tab" || t->Y == 0 || t->Width <= 0) continue;
            // A small control whose Y is within 24 units of the tab control's and whose X lies
            // between its edges counts as on the header line. It is built later together with the
            // tab control, and inCorner keeps the main loop and the blocks from placing it a
            // second time.
            for (host::Control* c : order)
                if (!isLarge(c->kind()) && c->Y != 0 && std::abs(c->Y - t->Y) <= 24 && c->X > t->X &&
                    c->X < t->X + t->Width)
                    corners[t].push_back(c);
        }
    auto inCorner = [&corners](host::Control* c) {
        for (const auto& [tab, members] : corners)
            if (std::find(members.begin(), members.end(), c) != members.end()) return true;
        return false;
    };
    // A grid, tree, tab or frame with controls beside it over its height
    // forms a block of columns with them, laid out by their positions.
    std::vector<std::vector<host::Control*>> blocks;
    // The answer points into blocks, and blocksLaid is keyed by these addresses. That works
    // because blocks no longer grows once the main loop starts.
    auto blockOf = [&blocks](host::Control* c) -> std::vector<host::Control*>* {
        for (auto& b : blocks)
            if (std::find(b.begin(), b.end(), c) != b.end()) return &b;
        return nullptr;
    };
    // Keeps out what has no usable position or has its place elsewhere: hidden or sizeless
    // controls, corner controls and the tab controls that own them, the toolbar, status bars, and
    // the buttons a dialog without positions collects at the bottom.
    auto mayJoin = [&](host::Control* c) {
        std::string k = c->kind();
        return placed(*c) && !inCorner(c) && !corners.count(c) && !isSheetToolbar(*c) && k != "statusbar" && k != "datastore" &&
               !(dialogButtons && !haveY && (k == "commandbutton" || k == "picturebutton"));
    };
    if (topLevel && haveY)
        for (host::Control* seed : order) {
            std::string k = seed->kind();
            if (blockOf(seed) || !mayJoin(seed) ||
                (k != "datawindow" && k != "treeview" && k != "tab" && k != "groupbox"))
                continue;
            std::vector<host::Control*> members{seed};
            int top = seed->Y, bottom = seed->Y + seed->Height;
            // The block's range of heights widens with each control that joins, so the list is
            // gone through until a pass adds nothing. A grid from 200 to 1200 takes in a tree from
            // 100 to 1500, and only then a frame from 1300 to 1480, which missed the first range.
            for (bool grew = true; grew;) {
                grew = false;
                for (host::Control* c : order) {
                    if (blockOf(c) || !mayJoin(c) || std::find(members.begin(), members.end(), c) != members.end())
                        continue;
                    if (verticalOverlap(top, bottom, c->Y, c->Y + c->Height) <= 24) continue;
                    members.push_back(c);
                    top = std::min(top, c->Y);
                    bottom = std::max(bottom, c->Y + c->Height);
                    grew = true;
                }
            }
            if (columnsOf(members).size() > 1) blocks.push_back(members);
        }
    std::set<const std::vector<host::Control*>*> blocksLaid;
    // Large controls at one height stand side by side, sized by their widths.
    QHBoxLayout* largeRow = nullptr;
    int largeY = 0;
    for (host::Control* c : order) {
        std::string kind = c->kind();
        if (inCorner(c)) continue;
        if (auto* b = blockOf(c)) {
            // The block is laid where its first member comes up in the order; the other members
            // find it in the set and are passed over. row and largeRow are dropped, so that what
            // follows starts below the block and does not join a row above it.
            if (blocksLaid.insert(b).second) {
                if (row) row->addStretch();
                row = nullptr;
                largeRow = nullptr;
                bool stretch = std::any_of(b->begin(), b->end(), [](host::Control* m) {
                    return m->kind() == "treeview" || m->kind() == "tab" ||
                           (m->kind() == "datawindow" && !isFreeform(*static_cast<host::DataWindow*>(m)));
                });
                into->addLayout(layoutBlock(*b), stretch ? 1 : 0);
            }
            continue;
        }
        // A dialog without positions gathers its buttons in a bar at the
        // bottom; one with positions keeps them where they stand.
        if (dialogButtons && !haveY && (kind == "commandbutton" || kind == "picturebutton")) {
            buttons.push_back(c);
            continue;
        }
        if (kind == "statusbar") {
            statusBars.push_back(c);
            continue;
        }
        if (kind == "datastore") continue;
        QWidget* w = build(*c, this);
        if (!w) continue;
        if (auto corner = corners.find(c); corner != corners.end())
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                auto* box = new QWidget(tabs);
                auto* line = new QHBoxLayout(box);
                line->setContentsMargins(0, 0, 0, 0);
                line->setSpacing(6);
                for (host::Control* m : corner->second)
                    if (QWidget* mw = build(*m, box)) line->addWidget(mw);
                tabs->setCornerWidget(box, Qt::TopRightCorner);
            }
        if (isLarge(kind) || isSheetToolbar(*c)) {
            // The line of small controls before it keeps them at their size.
            if (row) row->addStretch();
            row = nullptr;
            // A hidden grid (a print buffer) takes no room from the others.
            bool stretch = c->Visible && (kind == "treeview" || kind == "tab" ||
                                          (kind == "datawindow" && !isFreeform(*static_cast<host::DataWindow*>(c))));
            if (haveY && c->Y != 0 && c->Width > 0 && !isSheetToolbar(*c)) {
                // largeY stays the Y of the row's first control, so the reference does not drift
                // as others join. Whether the row stretches is likewise settled by its first
                // control.
                if (!largeRow || std::abs(c->Y - largeY) > 24) {
                    largeRow = new QHBoxLayout;
                    largeRow->setSpacing(6);
                    into->addLayout(largeRow, stretch ? 1 : 0);
                    largeY = c->Y;
                }
                largeRow->addWidget(w, std::max(1, c->Width / 100));
                continue;
            }
            largeRow = nullptr;
            into->addWidget(w, stretch ? 1 : 0);
            continue;
        }
        largeRow = nullptr;
        // A new row starts when there is none, when the control stands more than 24 units off the
        // row's first one, or when the row already holds 12 widgets. The last rule keeps a window
        // without positions from becoming one endless line.
        if (!row || (haveY && std::abs(c->Y - rowY) > 24) || row->count() >= 12) {
            if (row) row->addStretch();
            row = new QHBoxLayout;
            row->setSpacing(6);
            into->addLayout(row);
            rowY = c->Y;
        }
        row->addWidget(w);
    }
    if (row) row->addStretch();
    if (!buttons.empty()) {
        auto* bar = new QHBoxLayout;
        bar->addStretch();
        for (host::Control* c : buttons)
            if (QWidget* w = build(*c, this)) bar->addWidget(w);
        into->addLayout(bar);
    }
    for (host::Control* c : statusBars)
        if (QWidget* w = build(*c, this)) into->addWidget(w);
}

// Makes the widget for one control and binds it, or answers nullptr for a kind without one, which
// callers must expect. The first cast that fits decides, so a derived class has to be tested
// before its base. parent may be provisional: a widget that ends up in the layout of a group box
// or tab page is moved there by Qt.
QWidget* WindowView::build(host::Control& c, QWidget* parent) {
    std::string kind = c.kind();
    host::Control* cp = &c;

    if (auto* dw = dynamic_cast<host::DataWindow*>(cp)) {
        auto* gv = new GridView(*dw, parent);
        bind(c, gv, [this, dw, gv](const std::string&) {
            if (window_) gv->setStamp(qs(sheetStamp(*dw)));
        }, gv);
        gv->setStamp(qs(sheetStamp(*dw)));
        return gv;
    }
    if (auto* b = dynamic_cast<host::CommandButton*>(cp)) {
        auto* w = new QPushButton(qs(b->Text()), parent);
        // A picture button without a caption whose picture is not there
        // shows "…" (a chooser button beside its box).
        if (auto* pb = dynamic_cast<host::PictureButton*>(b); pb && pb->Text().empty()) {
            QPixmap pm(qs(pb->PictureName));
            if (pm.isNull()) w->setText(QStringLiteral("…"));
            else w->setIcon(QIcon(pm));
        }
        w->setDefault(b->Default);
        connect(w, &QPushButton::clicked, this, [this, b] {
            if (window_) b->OperatorClick();
        });
        if (b->Cancel) w->setShortcut(QKeySequence(Qt::Key_Escape));
        bind(c, w, [w, b](const std::string&) {
            // An empty caption on a picture button is left alone, since writing it would wipe out
            // the "…" set above.
            if (!b->Text().empty() || !dynamic_cast<host::PictureButton*>(b)) w->setText(qs(b->Text()));
        });
        return w;
    }
    if (auto* t = dynamic_cast<host::StaticText*>(cp)) {
        auto* w = new QLabel(qs(t->Text()), parent);
        // A label has no click signal, so eventFilter watches its mouse events and passes them to
        // the control.
        w->installEventFilter(this);
        // Its weight, underline and colour (a link of the query windows).
        auto look = [w, t] {
            QFont f = w->font();
            f.setBold(t->FontWeight >= 600);
            f.setUnderline(t->Underline);
            w->setFont(f);
            // TextColor holds red in the lowest byte, then green, then blue: 255 is pure red and
            // 16711680 pure blue. A negative value leaves the palette's own colour.
            if (t->TextColor >= 0) {
                QPalette p = w->palette();
                p.setColor(QPalette::WindowText,
                           QColor(t->TextColor & 0xff, (t->TextColor >> 8) & 0xff, (t->TextColor >> 16) & 0xff));
                w->setPalette(p);
            }
        };
        look();
        bind(c, w, [w, t, look](const std::string&) {
            w->setText(qs(t->Text()));
            look();
        });
        return w;
    }
    if (auto* p = dynamic_cast<host::Picture*>(cp)) {
        auto* w = new QLabel(parent);
        w->installEventFilter(this);
        bind(c, w, [w, p](const std::string&) {
            // A picture file missing here leaves its place empty: its name
            // ("bitmap\\rep_freeForm") says nothing to the operator.
            QPixmap pm(qs(p->PictureName).replace(QLatin1Char('\\'), QLatin1Char('/')));
            if (!pm.isNull()) w->setPixmap(pm.scaledToHeight(std::min(pm.height(), 64)));
            else w->clear();
        });
        return w;
    }
    if (auto* em = dynamic_cast<host::EditMask*>(cp)) {
        auto* w = new QLineEdit(qs(em->Text()), parent);
        // A date or time mask shows the layout to type; a number mask ("#,##0.00")
        // says nothing an operator reads, and would look like a value.
        // Nor does a text mask of "any character" ("xxxx...").
        const bool anyCharacters = em->Type == host::MaskType::String &&
                                   em->Mask.find_first_not_of('x') == std::string::npos;
        if (em->Type != host::MaskType::Number && em->Type != host::MaskType::Decimal && !anyCharacters)
            w->setPlaceholderText(qs(em->Mask));
        w->setReadOnly(em->DisplayOnly);
        connect(w, &QLineEdit::editingFinished, this, [this, w, em] {
            if (!window_ || w->text() == qs(em->Text())) return;
            // An entry counts as refused only if the host answers -1 and its text still differs
            // from the typed one. The style is set after the call, since a refresh during it would
            // replace the style sheet through showReadOnly.
            bool ok = em->OperatorType(w->text().toStdString()) != -1 || qs(em->Text()) == w->text();
            w->setStyleSheet(ok ? QString() : QStringLiteral("QLineEdit { border: 1px solid red; }"));
        });
        bind(c, w, [w, em](const std::string&) {
            // While the field has the focus, the operator's typing is left alone; the control's
            // own text is shown at a refresh without the focus.
            if (!w->hasFocus()) w->setText(qs(em->Text()));
            showReadOnly(w, em->DisplayOnly);
        });
        return w;
    }
    if (auto* ml = dynamic_cast<host::MultiLineEdit*>(cp)) {
        auto* w = new QPlainTextEdit(parent);
        w->setPlainText(qs(ml->Text()));
        // This widget has no editingFinished signal, so eventFilter hands the text over when the
        // focus is lost.
        w->installEventFilter(this);
        bind(c, w, [w, ml](const std::string&) {
            if (!w->hasFocus()) w->setPlainText(qs(ml->Text()));
            w->setReadOnly(ml->DisplayOnly);
        });
        return w;
    }
    if (auto* sle = dynamic_cast<host::SingleLineEdit*>(cp)) {
        auto* w = new QLineEdit(qs(sle->Text()), parent);
        if (sle->Limit > 0) w->setMaxLength(sle->Limit);
        if (sle->Password) w->setEchoMode(QLineEdit::Password);
        w->setMinimumWidth(100);
        // textEdited comes only from the operator's editing, not from setText, so a refresh cannot
        // be taken for a key press.
        connect(w, &QLineEdit::textEdited, this, [this, sle](const QString& t) {
            if (window_) sle->OperatorKeyDown(t.toStdString());
        });
        connect(w, &QLineEdit::editingFinished, this, [this, w, sle] {
            // Even an equal text is handed over while keys are pending, because the control's text
            // may already have followed the typing through OperatorKeyDown without the entry being
            // completed.
            if (window_ && (w->text() != qs(sle->Text()) || sle->keyPending()))
                sle->OperatorType(w->text().toStdString());
        });
        bind(c, w, [w, sle](const std::string&) {
            // A field in use is overwritten only while nothing has been typed in it, so a text set
            // by a script still appears there. setText clears the modified mark again.
            if (!w->hasFocus() || !w->isModified()) w->setText(qs(sle->Text()));
            showReadOnly(w, sle->DisplayOnly);
        });
        return w;
    }
    if (auto* cb = dynamic_cast<host::CheckBox*>(cp)) {
        auto* w = new QCheckBox(qs(cb->Text()), parent);
        connect(w, &QCheckBox::clicked, this, [this, w, cb] {
            // Qt has flipped the box already, but the host has the last word: its state is written
            // back after the click. setChecked raises no clicked signal, so this does not loop.
            if (window_) cb->OperatorClick();
            if (window_) w->setChecked(cb->Checked);
        });
        bind(c, w, [w, cb](const std::string&) {
            w->setText(qs(cb->Text()));
            w->setChecked(cb->Checked);
        });
        return w;
    }
    if (auto* rb = dynamic_cast<host::RadioButton*>(cp)) {
        auto* w = new QRadioButton(qs(rb->Text()), parent);
        w->setAutoExclusive(false);  // the host keeps the group
        connect(w, &QRadioButton::clicked, this, [this, w, rb] {
            if (window_) rb->OperatorClick();
            if (window_) w->setChecked(rb->Checked());
        });
        bind(c, w, [w, rb](const std::string&) {
            w->setText(qs(rb->Text()));
            w->setChecked(rb->Checked());
        });
        return w;
    }
    if (auto* g = dynamic_cast<host::GroupBox*>(cp)) {
        auto* w = new QGroupBox(qs(g->Text()), parent);
        // The title stands on the frame's top line, inside the frame's
        // width, as the windows' group boxes are drawn.
        w->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 0.7em; padding-top: 0.5em; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px;"
            " padding: 0 3px; }"));
        auto* l = new QVBoxLayout(w);
        std::vector<host::Control*> members(g->members().begin(), g->members().end());
        // Members placed on several lines keep their lines, top to bottom,
        // each left to right; radio buttons of a box without positions
        // stand side by side.
        bool allSmall = std::none_of(members.begin(), members.end(), [](host::Control* m) { return isLarge(m->kind()); });
        // Several lines are assumed when any member stands more than 24 units off the first;
        // otherwise small members share a single row. In an empty box front() is not reached,
        // because any_of calls nothing on an empty list.
        bool severalLines = std::any_of(members.begin(), members.end(), [&](host::Control* m) {
            return std::abs(m->Y - members.front()->Y) > 24;
        });
        if (severalLines) {
            std::stable_sort(members.begin(), members.end(), [](host::Control* a, host::Control* b) {
                if (std::abs(a->Y - b->Y) > 24) return a->Y < b->Y;
                return a->X < b->X;
            });
            layoutControls(members, l, false);
        } else if (allSmall) {
            auto* h = new QHBoxLayout;
            for (host::Control* m : members)
                if (QWidget* mw = build(*m, w)) h->addWidget(mw);
            h->addStretch();
            l->addLayout(h);
        } else {
            layoutControls(members, l, false);
        }
        bind(c, w, [w, g](const std::string&) { w->setTitle(qs(g->Text())); });
        return w;
    }
    if (auto* dd = dynamic_cast<host::DropDownListBox*>(cp)) {
        auto* w = new QComboBox(parent);
        w->setEditable(dd->AllowEdit);
        w->setMinimumWidth(120);
        // As wide as its longest entry ("[1001] 系统管理员\t--后台操作员").
        w->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Shared by the handlers and the refresh below: while it is set, changes the program makes
        // to the widget are not reported to the host as the operator's. The lambdas hold it
        // together, so it lives as long as they do.
        auto syncing = std::make_shared<bool>(false);
        connect(w, QOverload<int>::of(&QComboBox::activated), this, [this, w, dd, syncing](int i) {
            if (!window_ || *syncing) return;
            // The host counts entries from 1 and uses 0 for none, Qt counts from 0 and uses -1:
            // row 2 goes out as 3. Afterwards the host's choice is shown again, in case it did not
            // accept the new one.
            dd->OperatorSelect(i + 1);
            if (window_) w->setCurrentIndex(dd->SelectedIndex() - 1);
        });
        if (w->lineEdit())
            connect(w->lineEdit(), &QLineEdit::editingFinished, this, [this, w, dd, syncing] {
                if (window_ && !*syncing && w->currentText() != qs(dd->Text())) dd->OperatorType(w->currentText().toStdString());
            });
        bind(c, w, [w, dd, syncing](const std::string& what) {
            *syncing = true;
            if (what.empty() || what == "items") {
                w->clear();
                int widest = 0;
                const QFontMetrics fm(w->font());
                for (int i = 1; i <= dd->TotalItems(); ++i) {
                    const QString text = qs(dd->ItemText(i));
                    w->addItem(text);
                    // A tab is drawn as a wide gap, which the size hint leaves out.
                    widest = std::max(widest, fm.horizontalAdvance(QString(text).replace('\t', QStringLiteral("        "))));
                }
                w->setMinimumWidth(std::max(120, widest + 40));
            }
            w->setCurrentIndex(dd->SelectedIndex() - 1);
            // A freely typed text need not match an entry, so with index 0 it has to be put back
            // by hand.
            if (dd->AllowEdit && dd->SelectedIndex() == 0) w->setEditText(qs(dd->Text()));
            *syncing = false;
        });
        return w;
    }
    if (auto* tv = dynamic_cast<host::TreeView*>(cp)) {
        auto* w = new QTreeWidget(parent);
        w->setHeaderHidden(true);
        w->setMinimumHeight(160);
        auto syncing = std::make_shared<bool>(false);
        auto pending = std::make_shared<bool>(false);
        auto rebuild = [w, tv, syncing] {
            *syncing = true;
            w->clear();
            QTreeWidgetItem* selected = nullptr;
            fillTree(*tv, w, nullptr, 0, selected);
            if (selected) w->setCurrentItem(selected);
            *syncing = false;
        };
        auto handle = [](QTreeWidgetItem* it) { return it ? static_cast<long>(it->data(0, kHandleRole).toLongLong()) : 0L; };
        connect(w, &QTreeWidget::itemExpanded, this, [this, tv, syncing, handle](QTreeWidgetItem* it) {
            if (window_ && !*syncing) tv->OperatorExpand(handle(it));
        });
        connect(w, &QTreeWidget::itemCollapsed, this, [this, tv, syncing, handle](QTreeWidgetItem* it) {
            if (window_ && !*syncing) tv->OperatorCollapse(handle(it));
        });
        connect(w, &QTreeWidget::currentItemChanged, this, [this, tv, syncing, handle](QTreeWidgetItem* it, QTreeWidgetItem*) {
            if (window_ && !*syncing && it) tv->OperatorSelect(handle(it));
        });
        connect(w, &QTreeWidget::itemDoubleClicked, this, [this, tv, handle](QTreeWidgetItem* it, int) {
            if (window_) tv->OperatorDoubleClick(handle(it));
        });
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QTreeWidget::customContextMenuRequested, this, [this, w, tv, handle](const QPoint& pos) {
            if (window_) tv->OperatorRightClick(handle(w->itemAt(pos)));
        });
        bind(c, w, [this, w, rebuild, pending](const std::string&) {
            // Rebuild after the current event: the event may come from an
            // item of the tree itself.
            if (*pending) return;
            *pending = true;
            // Further changes before the timer fires are covered by the same rebuild. The tree is
            // the timer's context, so a destroyed tree drops the call.
            QTimer::singleShot(0, w, [this, rebuild, pending] {
                *pending = false;
                if (window_) rebuild();
            });
        });
        rebuild();
        return w;
    }
    if (auto* tab = dynamic_cast<host::Tab*>(cp)) {
        auto* w = new QTabWidget(parent);
        auto syncing = std::make_shared<bool>(true);
        for (host::TabPage* p : tab->pages()) {
            auto* page = new QWidget(w);
            auto* l = new QVBoxLayout(page);
            std::vector<host::Control*> members(p->members().begin(), p->members().end());
            layoutControls(members, l, false);
            w->addTab(page, qs(p->Text()));
            bind(*p, page, [w, page, p](const std::string&) {
                int i = w->indexOf(page);
                if (i >= 0) w->setTabText(i, qs(p->Text()));
            });
        }
        connect(w, &QTabWidget::currentChanged, this, [this, w, tab, syncing](int i) {
            if (!window_ || *syncing) return;
            // Pages count from 1 at the host: index 2 goes out as 3. If the host stays on page 1,
            // 0 differs from 2 and the widget is switched back, with syncing set so that the
            // switch is not reported again.
            tab->OperatorSelectTab(i + 1);
            if (window_ && tab->SelectedTab() - 1 != i) {
                *syncing = true;
                w->setCurrentIndex(tab->SelectedTab() - 1);
                *syncing = false;
            }
        });
        bind(c, w, [w, tab, syncing](const std::string&) {
            *syncing = true;
            if (tab->SelectedTab() > 0) w->setCurrentIndex(tab->SelectedTab() - 1);
            *syncing = false;
        });
        *syncing = false;
        return w;
    }
    if (auto* dp = dynamic_cast<host::DatePicker*>(cp)) {
        auto* w = new QDateEdit(parent);
        w->setCalendarPopup(true);
        w->setDisplayFormat("yyyy-MM-dd");
        auto syncing = std::make_shared<bool>(false);
        connect(w, &QDateEdit::dateChanged, this, [this, dp, syncing](const QDate& d) {
            if (!window_ || *syncing) return;
            // Only the day is replaced; the time of day in the control's value is kept.
            host::DateTime v = dp->Value();
            v.date = host::Date{d.year(), d.month(), d.day()};
            dp->OperatorSetValue(v);
        });
        bind(c, w, [w, dp, syncing](const std::string&) {
            *syncing = true;
            host::Date d = dp->GetDate();
            w->setDate(QDate(d.year, d.month, d.day));
            *syncing = false;
        });
        return w;
    }
    if (auto* sb = dynamic_cast<host::StatusBar*>(cp)) {
        auto* w = new QFrame(parent);
        w->setFrameShape(QFrame::StyledPanel);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(4, 1, 4, 1);
        bind(c, w, [w, l, sb](const std::string&) {
            // Labels are added up to the panel count at each refresh, so panels that appear later
            // get theirs. Equal stretch factors share out the width.
            while (l->count() < sb->PanelCount()) {
                auto* lab = new QLabel(w);
                lab->setObjectName(QString("panel%1").arg(l->count() + 1));
                l->addWidget(lab, 1);
            }
            for (int i = 0; i < l->count(); ++i)
                if (auto* lab = qobject_cast<QLabel*>(l->itemAt(i)->widget())) lab->setText(qs(sb->PanelText(i + 1)));
        });
        return w;
    }
    if (isSheetToolbar(c)) return buildToolbar(c, parent);
    if (kind == "usercontrol") {
        auto* w = new QLabel(qs(c.Text()), parent);
        bind(c, w, [w, cp](const std::string&) { w->setText(qs(cp->Text())); });
        return w;
    }
    return nullptr;  // an object without a look of its own
}

bool WindowView::eventFilter(QObject* o, QEvent* e) {
    if (window_ && e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        for (Bound& b : bound_) {
            if (b.widget != o) continue;
            if (auto* t = dynamic_cast<host::StaticText*>(b.control)) t->OperatorButtonDown();
            // The host call may have closed the window and emptied bound_, so the loop ends at the
            // match and does not go on to the next entry.
            break;
        }
    }
    if (window_ && e->type() == QEvent::MouseButtonRelease) {
        for (Bound& b : bound_) {
            if (b.widget != o) continue;
            if (auto* t = dynamic_cast<host::StaticText*>(b.control)) {
                if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) t->OperatorButtonUp();
                t->OperatorClick();
            }
            else if (auto* p = dynamic_cast<host::Picture*>(b.control)) p->OperatorClick();
            break;
        }
    }
    if (window_ && e->type() == QEvent::FocusOut) {
        for (Bound& b : bound_) {
            if (b.widget != o) continue;
            if (auto* ml = dynamic_cast<host::MultiLineEdit*>(b.control)) {
                auto* w = static_cast<QPlainTextEdit*>(b.widget);
                if (w->toPlainText() != qs(ml->Text())) ml->OperatorType(w->toPlainText().toStdString());
            }
            break;
        }
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace app
