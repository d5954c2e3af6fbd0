// The popup menu of tree views, pub_m_tree_property: one submenu
// m_property of thirteen entries and the tree it acts on (ltv_menu).
//
// Every entry starts switched off (not shown); a window switches on the
// entries it offers (Visible) and may give them its own texts before it
// pops m_property up. Entry 10 is a separator line; entries 11, 12 and 13
// raise ue_tv_insert, ue_tv_delete and ue_tv_modi on the tree in ltv_menu
// (the item chooser's three groupings). Entries 1 to 9 are spare: switched
// on they show their text and do nothing.
#pragma once

#include "host/controls.h"
#include "host/menu.h"

namespace framework {

class pub_m_tree_property : public host::Menu {
public:
    pub_m_tree_property();

    host::Menu& m_property;
    host::TreeView* ltv_menu = nullptr;  // the tree the menu acts on
};

}  // namespace framework
