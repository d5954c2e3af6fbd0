// The tree view control.
#include "host/text.h"
#include "host/controls.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "host/date_tokens.h"
#include "host/format.h"
#include "host/window.h"
#include "host/controls_internal.h"

namespace host {

using namespace detail;

// --- tree view -----------------------------------------------------------------------------

TreeView::TreeView(std::string name) : Control(std::move(name)) {
    for (const char* e : {"clicked", "doubleclicked", "itempopulate", "itemexpanding", "itemexpanded",
                          "itemcollapsed", "selectionchanging", "selectionchanged", "rightclicked", "getfocus",
                          "losefocus"})
        declare(e);
}

// Answers the picture's 1-based position. A name added twice gets two positions.
int TreeView::AddPicture(const std::string& name) {
    pictures_.push_back(name);
    return static_cast<int>(pictures_.size());
}

// Parent 0 stands for the top level, whose handles live in roots_ and not in a node. Any other
// parent must exist, because at() throws for an unknown handle; callers check with exists() first.
const std::vector<long>& TreeView::kidsOf(long parent) const {
    return parent == 0 ? roots_ : items_.at(parent).kids;
}
std::vector<long>& TreeView::kidsOf(long parent) { return parent == 0 ? roots_ : items_.at(parent).kids; }

bool TreeView::exists(long handle) const { return items_.count(handle) != 0; }

// The one place where nodes are made; the Insert* calls only choose the position. The parent must
// be 0 or an existing handle. DeleteItem does not turn next_ back, so a deleted item's handle is
// not given out again.
long TreeView::insert(long parent, std::size_t pos, const TreeViewItem& item) {
    long h = next_++;
    Node n;
    n.item = item;
    // The handle, selection and level come from the tree, whatever the caller's item holds.
    // Top-level items have level 1 and each step down adds 1.
    n.item.ItemHandle = h;
    n.item.Selected = false;
    n.item.Level = parent == 0 ? 1 : items_.at(parent).item.Level + 1;
    n.parent = parent;
    auto& kids = kidsOf(parent);
    // A position past the end appends.
    pos = std::min(pos, kids.size());
    kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(pos), h);
    items_[h] = std::move(n);
    if (parent != 0) {
        // A parent that receives a child shows it has children and counts
        // as populated from now on when it was filled by a script.
        Node& p = items_.at(parent);
        p.item.Children = true;
    }
    changed("items");
    return h;
}

// Uses one picture for both the normal and the selected state.
static TreeViewItem makeItem(const std::string& label, const Value& data, int picture) {
    TreeViewItem it;
    it.Label = label;
    it.Data = data;
    it.PictureIndex = picture;
    it.SelectedPictureIndex = picture;
    return it;
}

long TreeView::InsertItemLast(long parent, const TreeViewItem& item) {
    if (parent != 0 && !exists(parent)) return -1;
    return insert(parent, kidsOf(parent).size(), item);
}
long TreeView::InsertItemLast(long parent, const std::string& label, const Value& data, int picture) {
    return InsertItemLast(parent, makeItem(label, data, picture));
}
long TreeView::InsertItemFirst(long parent, const TreeViewItem& item) {
    if (parent != 0 && !exists(parent)) return -1;
    return insert(parent, 0, item);
}
long TreeView::InsertItemFirst(long parent, const std::string& label, const Value& data, int picture) {
    return InsertItemFirst(parent, makeItem(label, data, picture));
}
// `after` must be a direct child of `parent`. A parent without children therefore always answers
// -1, and its first child has to come through one of the other insert calls.
long TreeView::InsertItem(long parent, long after, const TreeViewItem& item) {
    if (parent != 0 && !exists(parent)) return -1;
    auto& kids = kidsOf(parent);
    auto it = std::find(kids.begin(), kids.end(), after);
    if (it == kids.end()) return -1;
    return insert(parent, static_cast<std::size_t>(it - kids.begin()) + 1, item);
}
long TreeView::InsertItem(long parent, long after, const std::string& label, const Value& data, int picture) {
    return InsertItem(parent, after, makeItem(label, data, picture));
}
// Expects the siblings to be in compareText order already, since the scan stops at the first label
// that sorts after the new one. With B and D present, C gets position 1. Equal labels are passed
// over, so a new duplicate goes behind the existing ones.
long TreeView::InsertItemSort(long parent, const TreeViewItem& item) {
    if (parent != 0 && !exists(parent)) return -1;
    auto& kids = kidsOf(parent);
    std::size_t pos = 0;
    while (pos < kids.size() && compareText(items_.at(kids[pos]).item.Label, item.Label) <= 0) ++pos;
    return insert(parent, pos, item);
}
long TreeView::InsertItemSort(long parent, const std::string& label, const Value& data, int picture) {
    return InsertItemSort(parent, makeItem(label, data, picture));
}

// Removes a node and everything below it from items_, and clears the current item if it was among
// them. The handle stays in its parent's list, so DeleteItem unlinks the top node itself; the
// lists further down vanish with their nodes.
void TreeView::erase(long handle) {
    auto kids = items_.at(handle).kids;
    for (long k : kids) erase(k);
    if (current_ == handle) current_ = 0;
    items_.erase(handle);
}

int TreeView::DeleteItem(long handle) {
    // Handle 0 empties the whole tree. No selection event runs, here or when the current item goes
    // with a deleted branch.
    if (handle == 0) {
        items_.clear();
        roots_.clear();
        current_ = 0;
        changed("items");
        return 1;
    }
    if (!exists(handle)) return -1;
    // Read before the erase, while the node still exists.
    long parent = items_.at(handle).parent;
    auto& kids = kidsOf(parent);
    kids.erase(std::remove(kids.begin(), kids.end(), handle), kids.end());
    erase(handle);
    changed("items");
    return 1;
}

// True when every ancestor is expanded. The item's own state does not matter, and top-level items
// are always visible. The handle must exist.
bool TreeView::visible(long handle) const {
    for (long p = items_.at(handle).parent; p != 0; p = items_.at(p).parent)
        if (!items_.at(p).item.Expanded) return false;
    return true;
}

// Lists the items as they appear from top to bottom, each parent before its children. With A
// expanded over A1 and a second root B, the order is A, A1, B.
std::vector<long> TreeView::visibleOrder() const {
    std::vector<long> r;
    std::function<void(const std::vector<long>&)> walk = [&](const std::vector<long>& ks) {
        for (long k : ks) {
            r.push_back(k);
            const Node& n = items_.at(k);
            if (n.item.Expanded) walk(n.kids);
        }
    };
    walk(roots_);
    return r;
}

// Answers -1 when there is no such item. The handle is ignored for the root, first visible and
// current items.
long TreeView::FindItem(TreeNavigation nav, long handle) const {
    auto sibling = [&](int step) -> long {
        if (!exists(handle)) return -1;
        const auto& kids = kidsOf(items_.at(handle).parent);
        auto it = std::find(kids.begin(), kids.end(), handle);
        std::ptrdiff_t i = (it - kids.begin()) + step;
        // The first item has no previous sibling (index -1) and the last no next one (index equal
        // to the size).
        if (i < 0 || i >= static_cast<std::ptrdiff_t>(kids.size())) return -1;
        return kids[static_cast<std::size_t>(i)];
    };
    switch (nav) {
    case TreeNavigation::RootTreeItem:
    case TreeNavigation::FirstVisibleTreeItem: return roots_.empty() ? -1 : roots_.front();
    case TreeNavigation::NextTreeItem: return sibling(1);
    case TreeNavigation::PreviousTreeItem: return sibling(-1);
    case TreeNavigation::ParentTreeItem: {
        if (!exists(handle)) return -1;
        long p = items_.at(handle).parent;
        return p == 0 ? -1 : p;
    }
    case TreeNavigation::ChildTreeItem:
        if (!exists(handle) || items_.at(handle).kids.empty()) return -1;
        return items_.at(handle).kids.front();
    case TreeNavigation::CurrentTreeItem: return current_ ? current_ : -1;
    case TreeNavigation::NextVisibleTreeItem:
    case TreeNavigation::PreviousVisibleTreeItem: {
        // An item under a collapsed parent is not in visibleOrder. Without this check the search
        // would end past the list, and stepping back by one would wrongly answer the last visible
        // item.
        if (!exists(handle) || !visible(handle)) return -1;
        auto order = visibleOrder();
        auto it = std::find(order.begin(), order.end(), handle);
        std::ptrdiff_t i = (it - order.begin()) + (nav == TreeNavigation::NextVisibleTreeItem ? 1 : -1);
        if (i < 0 || i >= static_cast<std::ptrdiff_t>(order.size())) return -1;
        return order[static_cast<std::size_t>(i)];
    }
    }
    return -1;
}

int TreeView::GetItem(long handle, TreeViewItem& out) const {
    if (!exists(handle)) return -1;
    out = items_.at(handle).item;
    // Whether an item is selected is worked out from current_ here; the stored flag stays false
    // from insert on.
    out.Selected = handle == current_;
    return 1;
}

// Takes over the fields a script may change. Handle, level and selection belong to the tree and
// are not copied. Setting Expanded this way runs no events and does not ask for children, unlike
// ExpandItem.
int TreeView::SetItem(long handle, const TreeViewItem& item) {
    if (!exists(handle)) return -1;
    TreeViewItem& it = items_.at(handle).item;
    it.Label = item.Label;
    it.Data = item.Data;
    it.PictureIndex = item.PictureIndex;
    it.SelectedPictureIndex = item.SelectedPictureIndex;
    it.Children = item.Children;
    it.Expanded = item.Expanded;
    it.Bold = item.Bold;
    changed("items");
    return 1;
}

int TreeView::ExpandItem(long handle) {
    if (!exists(handle)) return -1;
    {
        Node& n = items_.at(handle);
        if (n.item.Expanded) return 1;
        if (!n.populated) {
            // Marked before the event runs, so that a script which expands the same item again
            // does not start a second itempopulate.
            n.populated = true;
            // Only an item that claims children but has none yet asks its script for them. One
            // whose children were inserted beforehand goes straight on to expanding.
            if (n.item.Children && n.kids.empty()) TriggerEvent("itempopulate", {Value(handle)});
        }
    }
    if (!exists(handle)) return -1;  // the script removed it
    // Looked up afresh, because the itempopulate script may have inserted or deleted items.
    Node& n = items_.at(handle);
    if (n.kids.empty()) {
        // The item stays collapsed and itemexpanded does not run, yet the call still counts as
        // done.
        n.item.Children = false;  // nothing to show after all
        return 1;
    }
    n.item.Expanded = true;
    changed("items");
    TriggerEvent("itemexpanded", {Value(handle)});
    return 1;
}

// An item that is already expanded answers 1 from ExpandItem, so the walk still reaches collapsed
// items below it.
int TreeView::ExpandAll(long handle) {
    if (ExpandItem(handle) != 1) return -1;
    // The itemexpanded script may have deleted the item.
    if (!exists(handle)) return -1;
    // A copy, because scripts run by the recursive calls may add to or delete from the list during
    // the loop. A child deleted meanwhile just answers -1, which is ignored.
    auto kids = items_.at(handle).kids;
    for (long k : kids) ExpandAll(k);
    return 1;
}

// The items below keep their own Expanded state, so the branch comes back as it was when this item
// is opened again.
int TreeView::CollapseItem(long handle) {
    if (!exists(handle)) return -1;
    Node& n = items_.at(handle);
    if (!n.item.Expanded) return 1;
    n.item.Expanded = false;
    changed("items");
    TriggerEvent("itemcollapsed", {Value(handle)});
    return 1;
}

int TreeView::SelectItem(long handle) {
    if (!exists(handle)) return -1;
    // Selecting the current item again succeeds without any event.
    if (handle == current_) return 1;
    long old = current_;
    // An answer of 1 keeps the old selection. The old handle is 0 when nothing was selected.
    if (TriggerEvent("selectionchanging", {Value(old), Value(handle)}).lng() == 1) return -1;
    // The selectionchanging script may have deleted the item.
    if (!exists(handle)) return -1;
    current_ = handle;
    changed("selection");
    TriggerEvent("selectionchanged", {Value(old), Value(handle)});
    return 1;
}

// Answers a copy, so the caller can insert or delete while looping over it. Handle 0 gives the top
// level.
std::vector<long> TreeView::children(long handle) const {
    if (handle != 0 && !exists(handle)) return {};
    return kidsOf(handle);
}

// Finds the first item with exactly this label, searching each branch to its end before the next
// sibling. Collapsed branches are searched too.
long TreeView::findLabel(const std::string& label) const {
    std::function<long(const std::vector<long>&)> walk = [&](const std::vector<long>& ks) -> long {
        for (long k : ks) {
            if (items_.at(k).item.Label == label) return k;
            if (long f = walk(items_.at(k).kids); f > 0) return f;
        }
        return -1;
    };
    return walk(roots_);
}

long TreeView::OperatorSelect(long handle) {
    if (!usable(*this) || !exists(handle)) return -1;
    // clicked runs before the selection changes, and its answer is the result: a selection refused
    // by selectionchanging does not show in it. SelectItem checks the handle again in case the
    // clicked script deleted the item.
    return operatorAction([&] {
        SetFocus();
        long r = static_cast<long>(TriggerEvent("clicked", {Value(handle)}).lng());
        SelectItem(handle);
        return r;
    });
}

long TreeView::OperatorDoubleClick(long handle) {
    if (!usable(*this) || !exists(handle)) return -1;
    {
        EventScope scope;
        SetFocus();
        // The item is selected before doubleclicked runs, so its script finds it current. Posted
        // events wait until operatorEvent has run that script.
        SelectItem(handle);
    }
    return operatorEvent(*this, "doubleclicked", {Value(handle)});
}

long TreeView::OperatorExpand(long handle) {
    if (!usable(*this) || !exists(handle)) return -1;
    return operatorAction([&] { return ExpandItem(handle); });
}

// Sorts every level below the handle, or the whole tree for 0. The item itself keeps its place
// among its siblings.
int TreeView::SortAll(long handle, bool ascending) {
    if (handle != 0 && !exists(handle)) return -1;
    std::function<void(long)> sortBelow = [&](long h) {
        std::vector<long>& ks = kidsOf(h);
        std::stable_sort(ks.begin(), ks.end(), [&](long a, long b) {
            const std::string& la = items_.at(a).item.Label;
            const std::string& lb = items_.at(b).item.Label;
            // Descending order swaps the operands instead of negating the result, because the
            // comparison must answer false for equal labels; equal labels thus keep their order
            // both ways. Labels compare by byte value, so "Z" comes before "a".
            return ascending ? la < lb : lb < la;
        });
        for (long k : ks) sortBelow(k);
    };
    sortBelow(handle);
    changed("items");
    return 1;
}

long TreeView::OperatorRightClick(long handle) {
    // Handle 0, a click on no item, is allowed here, unlike in the other operator calls. The
    // selection does not change.
    if (!usable(*this) || (handle != 0 && !exists(handle))) return -1;
    return operatorEvent(*this, "rightclicked", {Value(handle)});
}

long TreeView::OperatorCollapse(long handle) {
    if (!usable(*this) || !exists(handle)) return -1;
    return operatorAction([&] { return CollapseItem(handle); });
}

}  // namespace host
