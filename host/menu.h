// Menus of the host: a menu is an item with entries, each entry an item
// with its own `clicked` event and possibly entries of its own. A script
// pops a menu up with PopMenu; the operator interface lets the operator
// choose an entry (or none), and the chosen entry's `clicked` runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/object.h"

namespace host {

class Menu : public EventObject {
public:
    explicit Menu(std::string name = {}, std::string text = {});
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    std::string Text;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;

    // Appends an entry (owned by this menu) and answers it.
    Menu& add(const std::string& name, const std::string& text);
    // The entry at a 1-based position, nullptr when there is none.
    Menu* item(int index) const;
    int itemCount() const { return static_cast<int>(items_.size()); }
    // The entries the operator can see now (visible ones), in order.
    std::vector<Menu*> shownItems() const;

    // Pops the menu's entries up at (x, y) and waits for the operator's
    // choice; the chosen entry's clicked runs before it answers. Answers 1
    // when an entry was chosen, 0 when the menu was dismissed or shows no
    // entry.
    int PopMenu(int x, int y);
    // The operator chooses this entry: runs clicked (enabled and visible
    // entries only; -1 otherwise), then the posted events.
    long OperatorSelect();

private:
    std::vector<std::unique_ptr<Menu>> items_;
};

}  // namespace host
