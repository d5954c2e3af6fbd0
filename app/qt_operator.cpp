#include "app/qt_operator.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QSpacerItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/main_frame.h"
#include "app/popup_menu.h"
#include "app/print.h"
#include "app/window_view.h"
#include "host/controls.h"
#include "host/window.h"

namespace app {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Host texts break lines with "\r\n".
QString boxText(const std::string& s) {
    QString t = qs(s);
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

QMessageBox::Icon qtIcon(host::Icon i) {
    switch (i) {
    case host::Icon::Information: return QMessageBox::Information;
    case host::Icon::StopSign: return QMessageBox::Critical;
    case host::Icon::Exclamation: return QMessageBox::Warning;
    case host::Icon::Question: return QMessageBox::Question;
    case host::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleOf(host::Buttons set, int index) {
    std::vector<std::string> labels = host::buttonLabels(set);
    const std::string& l = labels.at(static_cast<size_t>(index - 1));
    if (l == "OK" || l == "Yes" || l == "Retry") return QMessageBox::AcceptRole;
    if (l == "No") return QMessageBox::NoRole;
    if (l == "Cancel" || l == "Abort") return QMessageBox::RejectRole;
    return QMessageBox::ActionRole;
}

// A modal dialog holding a host window: the operator closing it asks the
// host to close the window (closequery may keep it).
class HostDialog : public QDialog {
public:
    HostDialog(host::Window& w, QWidget* parent) : QDialog(parent), window_(&w) {}
    void windowGone() { window_ = nullptr; }
    void reject() override {
        if (!window_) {
            QDialog::reject();
            return;
        }
        host::Close(window_);  // windowClosed() ends the dialog
    }

private:
    host::Window* window_;
};

// Top-level (non-modal, non-sheet) windows.
class HostTopLevel : public QWidget {
public:
    explicit HostTopLevel(host::Window& w) : window_(&w) { setAttribute(Qt::WA_DeleteOnClose, false); }
    void windowGone() { window_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* e) override {
        if (!window_) {
            e->accept();
            return;
        }
        e->ignore();
        host::Close(window_);
    }

private:
    host::Window* window_;
};

}  // namespace

void keepTitleReadable(QMessageBox& box) {
    // The frame's buttons and icon take about as much as a few characters.
    QFontMetrics fm(box.font());
    int want = fm.horizontalAdvance(box.windowTitle()) + fm.averageCharWidth() * 4 + 120;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(want, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// The parent of a box or dialog: the front modal dialog or window that is
// still shown. A dialog that has just closed is hidden and about to be
// deleted, with its children: a box on it would go with it.
QWidget* dialogParent() {
    // The progress of a work is no parent: what the work shows stands over
    // the window the work runs in.
    auto progress = [](QWidget* w) { return w->objectName() == QLatin1String("hostProgress"); };
    if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible() && !progress(w)) return w;
    if (QWidget* w = QApplication::activeWindow(); w && w->isVisible() && !progress(w)) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal() && !progress(w) && qobject_cast<QDialog*>(w)) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<MainFrame*>(w) && w->isVisible()) return w;
    return nullptr;
}

QtOperator::QtOperator() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

namespace {
bool hostKey(int qtKey, host::Key& out) {
    static const std::pair<int, host::Key> keys[] = {
        {Qt::Key_Return, host::Key::Enter}, {Qt::Key_Enter, host::Key::Enter}, {Qt::Key_Escape, host::Key::Escape},
        {Qt::Key_Tab, host::Key::Tab}, {Qt::Key_Space, host::Key::Space}, {Qt::Key_Backspace, host::Key::Back},
        {Qt::Key_Delete, host::Key::Delete}, {Qt::Key_Insert, host::Key::Insert}, {Qt::Key_Home, host::Key::Home},
        {Qt::Key_End, host::Key::End}, {Qt::Key_PageUp, host::Key::PageUp}, {Qt::Key_PageDown, host::Key::PageDown},
        {Qt::Key_Up, host::Key::Up}, {Qt::Key_Down, host::Key::Down}, {Qt::Key_Left, host::Key::Left},
        {Qt::Key_Right, host::Key::Right}, {Qt::Key_Shift, host::Key::Shift}, {Qt::Key_Control, host::Key::Control},
        {Qt::Key_Alt, host::Key::Alt}, {Qt::Key_F1, host::Key::F1}, {Qt::Key_F2, host::Key::F2},
        {Qt::Key_F3, host::Key::F3}, {Qt::Key_F4, host::Key::F4}, {Qt::Key_F5, host::Key::F5},
        {Qt::Key_F6, host::Key::F6}, {Qt::Key_F7, host::Key::F7}, {Qt::Key_F8, host::Key::F8},
        {Qt::Key_F9, host::Key::F9}, {Qt::Key_F10, host::Key::F10}, {Qt::Key_F11, host::Key::F11},
        {Qt::Key_F12, host::Key::F12},
    };
    for (const auto& [q, h] : keys)
        if (q == qtKey) {
            out = h;
            return true;
        }
    return false;
}
}  // namespace

bool QtOperator::eventFilter(QObject* o, QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        host::Key key;
        if (!k->isAutoRepeat() && hostKey(k->key(), key)) host::setKeyDown(key, e->type() == QEvent::KeyPress);
        // The modifiers as the event carries them (a press elsewhere is missed otherwise).
        host::setKeyDown(host::Key::Shift, k->modifiers() & Qt::ShiftModifier);
        host::setKeyDown(host::Key::Control, k->modifiers() & Qt::ControlModifier);
        host::setKeyDown(host::Key::Alt, k->modifiers() & Qt::AltModifier);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        host::PointerState& p = host::Pointer();
        QPoint pos = m->position().toPoint();
        p.x = pos.x();
        p.y = pos.y();
        p.left = m->buttons() & Qt::LeftButton;
        p.right = m->buttons() & Qt::RightButton;
        host::setKeyDown(host::Key::Shift, m->modifiers() & Qt::ShiftModifier);
        host::setKeyDown(host::Key::Control, m->modifiers() & Qt::ControlModifier);
        host::setKeyDown(host::Key::Alt, m->modifiers() & Qt::AltModifier);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(o, e);
}

QtOperator::~QtOperator() {
    for (auto& [w, s] : shown_)
        if (s.view) s.view->detach();
}

WindowView* QtOperator::viewOf(const host::Window* w) const {
    auto it = shown_.find(w);
    return it == shown_.end() ? nullptr : it->second.view;
}

QWidget* QtOperator::containerOf(const host::Window* w) const {
    auto it = shown_.find(w);
    return it == shown_.end() ? nullptr : it->second.container.data();
}

QString QtOperator::buttonText(host::Buttons set, int index) {
    std::vector<std::string> labels = host::buttonLabels(set);
    if (index < 1 || index > static_cast<int>(labels.size())) return {};
    const std::string& l = labels[static_cast<size_t>(index - 1)];
    if (l == "OK") return QStringLiteral("确定");
    if (l == "Cancel") return QStringLiteral("取消");
    if (l == "Yes") return QStringLiteral("是(&Y)");
    if (l == "No") return QStringLiteral("否(&N)");
    if (l == "Retry") return QStringLiteral("重试(&R)");
    if (l == "Abort") return QStringLiteral("中止(&A)");
    if (l == "Ignore") return QStringLiteral("忽略(&I)");
    return qs(l);
}

int QtOperator::messageBox(const std::string& title, const std::string& text, host::Icon icon,
                           host::Buttons buttons, int defaultButton) {
    // On the heap: should its parent still be deleted while it is shown,
    // the box goes with it and the answer is the cancelling button.
    QPointer<QMessageBox> owner = new QMessageBox(dialogParent());
    QMessageBox& box = *owner;
    box.setObjectName("hostMessageBox");
    box.setWindowTitle(qs(title));
    box.setText(boxText(text));
    box.setIcon(qtIcon(icon));
    int n = host::buttonCount(buttons);
    std::vector<QPushButton*> pressed;
    for (int i = 1; i <= n; ++i) {
        QPushButton* b = box.addButton(buttonText(buttons, i), roleOf(buttons, i));
        b->setObjectName(QString("button%1").arg(i));
        pressed.push_back(b);
    }
    if (defaultButton < 1 || defaultButton > n) defaultButton = 1;
    box.setDefaultButton(pressed[static_cast<size_t>(defaultButton - 1)]);
    // Escape answers Cancel / No where the set has one, OK for OK alone.
    std::vector<std::string> labels = host::buttonLabels(buttons);
    for (int i = n; i >= 1; --i) {
        const std::string& l = labels[static_cast<size_t>(i - 1)];
        if (l == "Cancel" || l == "No" || n == 1) {
            box.setEscapeButton(pressed[static_cast<size_t>(i - 1)]);
            break;
        }
    }
    keepTitleReadable(box);
    box.exec();
    if (!owner) return n == 1 ? 1 : n;
    QAbstractButton* clicked = owner->clickedButton();
    int answer = n == 1 ? 1 : n;  // closed some other way: the last (cancelling) button
    for (int i = 0; i < n; ++i)
        if (clicked == pressed[static_cast<size_t>(i)]) answer = i + 1;
    delete owner.data();
    return answer;
}

void QtOperator::runModal(host::Window& w) {
    if (!host::IsOpenWindow(&w)) return;  // closed itself while opening
    auto* dlg = new HostDialog(w, dialogParent());
    dlg->setObjectName(qs(w.ClassName()));
    dlg->setModal(true);
    auto* layout = new QVBoxLayout(dlg);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* view = new WindowView(w, dlg);
    layout->addWidget(view);
    dlg->setWindowTitle(qs(w.Title));
    connect(view, &WindowView::titleChanged, dlg, &QWidget::setWindowTitle);
    view->fitContainer(dlg);
    // A window without a default button has none on screen either: Qt
    // would make the first button of the focus chain the default one, and
    // Enter in an edit would press it.
    const QList<QPushButton*> buttons = dlg->findChildren<QPushButton*>();
    if (std::none_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->isDefault(); }))
        for (QPushButton* b : buttons) b->setAutoDefault(false);
    shown_[&w] = Shown{view, dlg, dlg};
    QPointer<HostDialog> alive = dlg;
    dlg->exec();  // nested loop: windowClosed() ends it
    auto it = shown_.find(&w);
    if (it != shown_.end() && it->second.modal == dlg) {
        // The loop ended without the host closing the window (application
        // quit): close it now so the caller's script can go on.
        it->second.modal = nullptr;
        if (host::IsOpenWindow(&w)) host::Close(&w);
        forget(&w);
    }
    if (alive) dlg->deleteLater();
}

void QtOperator::releaseFrame(MainFrame* frame) {
    for (auto it = shown_.begin(); it != shown_.end();) {
        auto* sub = qobject_cast<QMdiSubWindow*>(it->second.container.data());
        if (sub && sub->mdiArea() == frame->mdiArea()) {
            if (it->second.view) it->second.view->detach();
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    if (frame_ == frame) frame_ = nullptr;
}

void QtOperator::forget(const host::Window* w) {
    auto it = shown_.find(w);
    if (it == shown_.end()) return;
    if (it->second.view) it->second.view->detach();
    shown_.erase(it);
}

void QtOperator::windowOpened(host::Window& w) {
    // Sheets of the frame arrive through sheetOpened(), dialogs through
    // runModal(); the frame is the program's own MainFrame. A sheet class
    // opened without a frame still goes into the MDI area when there is one.
    if (w.Type == host::WindowType::Frame || w.Type == host::WindowType::Response) return;
    if (w.Type == host::WindowType::Sheet && frame_) sheetOpened(w);
    else showTopLevel(w);
}

void QtOperator::showTopLevel(host::Window& w) {
    if (shown_.count(&w) || !host::IsOpenWindow(&w)) return;
    auto* top = new HostTopLevel(w);
    top->setObjectName(qs(w.ClassName()));
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* view = new WindowView(w, top);
    layout->addWidget(view);
    top->setWindowTitle(qs(w.Title));
    connect(view, &WindowView::titleChanged, top, &QWidget::setWindowTitle);
    view->fitContainer(top);
    shown_[&w] = Shown{view, top, nullptr};
    top->show();
}

void QtOperator::sheetOpened(host::Window& w) {
    if (shown_.count(&w) || !host::IsOpenWindow(&w)) return;
    if (!frame_) {
        showTopLevel(w);
        return;
    }
    auto* view = new WindowView(w, nullptr);
    QMdiSubWindow* sub = frame_->addSheet(w, view);
    shown_[&w] = Shown{view, sub, nullptr};
}

void QtOperator::windowClosed(host::Window& w) {
    auto it = shown_.find(&w);
    if (it == shown_.end()) return;
    Shown s = it->second;
    if (s.view) s.view->detach();
    shown_.erase(it);
    if (s.modal) {
        static_cast<HostDialog*>(s.modal)->windowGone();
        s.modal->done(QDialog::Accepted);
        return;
    }
    if (!s.container) return;
    if (auto* top = dynamic_cast<HostTopLevel*>(s.container.data())) top->windowGone();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(s.container.data())) {
        if (frame_) frame_->sheetClosed(sub);
    }
    s.container->hide();
    s.container->deleteLater();
}

QString QtOperator::qtFilter(const std::string& hostFilter) {
    // "Text files (*.txt),*.txt,All (*.*),*.*" -> "Text files (*.txt);;All (*.*)".
    // Qt reads the patterns between the description's parentheses, separated
    // by blanks; the host separates them with ';' ("(*.txt;*.csv)"), so the
    // parentheses get the filter's own patterns in Qt's form.
    QStringList parts = qs(hostFilter).split(',');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QString pattern = parts[i + 1].trimmed().replace(';', ' ').simplified();
        const qsizetype open = desc.lastIndexOf('(');
        const qsizetype close = open < 0 ? -1 : desc.indexOf(')', open);
        if (open < 0 || close < 0) desc += " (" + pattern + ")";
        else desc = desc.left(open + 1) + pattern + desc.mid(close);
        out << desc;
    }
    if (out.isEmpty() && !hostFilter.empty()) out << qs(hostFilter);
    return out.join(";;");
}

std::string QtOperator::chooseFile(host::FileMode mode, const std::string& title,
                                   const std::string& filter, const std::string& defaultName) {
    QString name;
    if (mode == host::FileMode::Save)
        name = QFileDialog::getSaveFileName(dialogParent(), qs(title), qs(defaultName), qtFilter(filter));
    else
        name = QFileDialog::getOpenFileName(dialogParent(), qs(title), qs(defaultName), qtFilter(filter));
    return name.toStdString();
}

int QtOperator::print(const host::PrintJob& job) { return printJob(job, dialogParent()); }

host::Menu* QtOperator::popupMenu(host::Menu& menu, int, int) { return execPopupMenu(menu, dialogParent()); }

void QtOperator::beep(int count) {
    for (int i = 0; i < count; ++i) QApplication::beep();
}

void QtOperator::progressBegin(const std::string& text) {
    if (!progress_) {
        progress_ = new QProgressDialog(dialogParent());
        progress_->setObjectName("hostProgress");
        progress_->setWindowTitle(QStringLiteral("处理进度"));
        progress_->setCancelButton(nullptr);
        progress_->setRange(0, 1000);
        progress_->setMinimumDuration(0);
        progress_->setWindowModality(Qt::ApplicationModal);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
    }
    progress_->setLabelText(qs(text));
    progress_->setValue(0);
    progress_->show();
    // Below the middle of its window: a message the work shows meanwhile
    // appears in the middle and leaves the progress readable.
    if (QWidget* p = progress_->parentWidget()) {
        QRect g = p->window()->geometry();
        progress_->adjustSize();
        progress_->move(g.center().x() - progress_->width() / 2,
                        g.top() + g.height() * 3 / 4 - progress_->height() / 2);
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtOperator::progressStep(const std::string& text, double fraction) {
    if (!progress_) progressBegin(text);
    if (!text.empty()) progress_->setLabelText(qs(text));
    if (fraction < 0) fraction = 0;
    if (fraction > 1) fraction = 1;
    progress_->setValue(static_cast<int>(fraction * 1000 + 0.5));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtOperator::progressEnd() {
    if (!progress_) return;
    progress_->hide();
    progress_->deleteLater();
    progress_ = nullptr;
}

}  // namespace app
