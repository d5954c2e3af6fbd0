/*
 * Builds a Qt menu from a host menu's shown items, recursing into submenus, runs it at the mouse
 * pointer and maps the picked action back to its host entry.
 */
#include "app/popup_menu.h"

#include <QCursor>
#include <QMenu>
#include <functional>
#include <map>

#include "host/menu.h"

namespace app {

host::Menu* execPopupMenu(host::Menu& menu, QWidget* parent) {
    QMenu popup(parent);
    std::map<QAction*, host::Menu*> chosen;
    std::function<void(host::Menu&, QMenu&)> fill = [&](host::Menu& from, QMenu& into) {
        for (host::Menu* e : from.shownItems()) {
            if (e->Text == "-") {
                into.addSeparator();
                continue;
            }
            if (e->itemCount() > 0) {
                QMenu* sub = into.addMenu(QString::fromStdString(e->Text));
                sub->setEnabled(e->Enabled);
                fill(*e, *sub);
                continue;
            }
            QAction* a = into.addAction(QString::fromStdString(e->Text));
            a->setEnabled(e->Enabled);
            // Checkable has to come first: setChecked does nothing on an action that is not
            // checkable.
            a->setCheckable(e->Checked);
            a->setChecked(e->Checked);
            chosen[a] = e;
        }
    };
    fill(menu, popup);
    if (popup.isEmpty()) return nullptr;
    QAction* a = popup.exec(QCursor::pos());
    auto it = chosen.find(a);
    // Dismissing the menu gives a null action, which the map does not hold.
    return it == chosen.end() ? nullptr : it->second;
}

}  // namespace app
