// Menus.
#include "host/menu.h"

#include "host/ui.h"

namespace host {

// Keeps a tree of entries, each owned by its parent, and fires an entry's clicked event, either
// after a choice in PopMenu or directly through OperatorSelect.
Menu::Menu(std::string name, std::string text) : EventObject(std::move(name)), Text(std::move(text)) {
    declare("clicked");
}

Menu& Menu::add(const std::string& name, const std::string& text) {
    items_.push_back(std::make_unique<Menu>(name, text));
    return *items_.back();
}

Menu* Menu::item(int index) const {
    if (index < 1 || index > itemCount()) return nullptr;
    return items_[static_cast<std::size_t>(index - 1)].get();
}

std::vector<Menu*> Menu::shownItems() const {
    std::vector<Menu*> r;
    for (const auto& m : items_)
        if (m->Visible) r.push_back(m.get());
    return r;
}

int Menu::PopMenu(int x, int y) {
    if (shownItems().empty()) return 0;
    Menu* chosen = ui().popupMenu(*this, x, y);
    // A disabled entry is still shown, so the choice is checked again and answers 0 without
    // running clicked.
    if (!chosen || !chosen->Enabled || !chosen->Visible) return 0;
    chosen->TriggerEvent("clicked");
    return 1;
}

long Menu::OperatorSelect() {
    if (!Enabled || !Visible) return -1;
    Value r;
    {
        // The scope ends before the posted events run, so they start only after clicked has
        // returned.
        EventScope scope;
        r = TriggerEvent("clicked");
    }
    runPostedEvents();
    return r.isNull() ? 0 : static_cast<long>(r.lng());
}

}  // namespace host
