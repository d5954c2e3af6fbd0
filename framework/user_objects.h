// The framework's user objects: button classes with their captions, the
// list and query grid classes, the tree class, the date picker and status
// bar wrappers, and the tooltip object of the toolbar buttons.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/uo_dw.h"
#include "host/controls.h"

namespace framework {

// --- buttons ---------------------------------------------------------------------

// A command button of the framework. Its class script runs before the
// window's own `clicked` (register the window's with onClicked()).
class uo_cb : public host::CommandButton {
public:
    explicit uo_cb(std::string name = {}, std::string text = {});
    // The window's script of `clicked`; runs after the class's.
    void onClicked(std::function<long()> script);
};

class uo_cb_ok : public uo_cb {
public:
    explicit uo_cb_ok(std::string name = "cb_ok") : uo_cb(std::move(name), "确定(&O)") { Default = true; }
};
class uo_cb_cancel : public uo_cb {
public:
    explicit uo_cb_cancel(std::string name = "cb_cancel") : uo_cb(std::move(name), "取消(&C)") { Cancel = true; }
};
class uo_cb_apply : public uo_cb {
public:
    explicit uo_cb_apply(std::string name = "cb_apply") : uo_cb(std::move(name), "应用(&A)") {}
};
class uo_cb_help : public uo_cb {
public:
    explicit uo_cb_help(std::string name = "cb_help") : uo_cb(std::move(name), "帮助(&H)") {}
};
class uo_cb_exit : public uo_cb {
public:
    explicit uo_cb_exit(std::string name = "cb_exit") : uo_cb(std::move(name), "退出(&X)") {}
};

// The tooltip object of a button (nvo_tooltip): the text shown when the
// pointer rests on a control.
class nvo_tooltip {
public:
    int addtool(host::Control& control, const std::string& text, int flags = 0);
    std::string tipFor(const host::Control& control) const;

private:
    std::map<const host::Control*, std::string> tips_;
};

// --- grids -----------------------------------------------------------------------

// The list grid of choosers (uo_dw_view_gr): sorts by a column when the
// operator double-clicks its title; raises ue_dwkey(key, keyflags) through
// keyPressed().
class uo_dw_view_gr : public uo_dw {
public:
    explicit uo_dw_view_gr(std::string name = {});
    // Sorts the list by the column of a title object ("item_no_t" sorts by
    // item_no); the same title again reverses the order. Answers 1, -1 for
    // an object that is not a column's title.
    int uf_dwsort(const std::string& titleObject, long row = 0);
    // The operator presses a key while the grid has the focus.
    long keyPressed(long key, unsigned long keyflags = 0);

private:
    std::string sortColumn_;
    bool ascending_ = true;
};

// The result grid of the query windows (uo_dw_input_gr): raises
// ue_mousemove(flags, x, y) on every movement of the pointer over it; a
// database error of a retrieve is reported by the class itself (the
// message shows the database's text).
class uo_dw_input_gr : public uo_dw {
public:
    explicit uo_dw_input_gr(std::string name = {});
    // The pointer moved over the grid (a front-end or a test calls it): the
    // object under it ("" none) in a row (0 none) is what GetObjectAtPointer
    // then answers, and ue_mousemove runs. Answers the event's result.
    long mouseMoved(unsigned long flags, int x, int y, long row, const std::string& object);
};

// --- tree ------------------------------------------------------------------------

// The tree class (uo_tv): pictures 1 (root) and 2 (group); declares
// ue_tv_insert, ue_tv_delete, ue_tv_modi.
class uo_tv : public host::TreeView {
public:
    explicit uo_tv(std::string name = {});
};

// --- date picker and status bar --------------------------------------------------

class uo_comctl_datetime : public host::DatePicker {
public:
    explicit uo_comctl_datetime(std::string name = {});
    host::DateTime of_getdatetime() const { return Value(); }
    int of_setdatetime(const host::DateTime& v) {
        SetValue(v);
        return 1;
    }
};

class uo_comctl_statusbar : public host::StatusBar {
public:
    explicit uo_comctl_statusbar(std::string name = {});
    // Widths of the bar's sections from left to right (-1: the rest of the bar).
    int of_setparts(const std::vector<long>& widths);
    const std::vector<long>& parts() const { return widths_; }
    // Text of a part counted from 0.
    int of_settext(int part, const std::string& text);

private:
    std::vector<long> widths_;
};

}  // namespace framework
