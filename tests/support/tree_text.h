// A tree view written out as one line, for checks: its items depth first,
// siblings separated by ", ", the children of an item in parentheses right
// after it (after `childrenOpen`, " (" or "("). With `pictures` each item
// is "label#picture index", else its label alone.
#pragma once

#include <string>

#include "host/controls.h"

namespace testsupport {

inline std::string treeText(const host::TreeView& tv, long parent = 0, bool pictures = false,
                            const std::string& childrenOpen = " (") {
    std::string out;
    for (long h : tv.children(parent)) {
        host::TreeViewItem it;
        tv.GetItem(h, it);
        if (!out.empty()) out += ", ";
        out += it.Label;
        if (pictures) out += "#" + std::to_string(it.PictureIndex);
        if (!tv.children(h).empty()) out += childrenOpen + treeText(tv, h, pictures, childrenOpen) + ")";
    }
    return out;
}

}  // namespace testsupport
