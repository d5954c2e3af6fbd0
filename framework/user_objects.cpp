/*
 * Gives the framework's small controls and grids the behaviour they add to their host bases,
 * mostly by declaring events and registering handlers in their constructors. The grids build on
 * uo_dw: one turns the name of a column title into a sort, the other records a database error in
 * the fields of uo_dw and queues its message. The tooltip and status bar classes keep a little
 * state of their own, the tips by control and the section widths.
 */
#include "framework/user_objects.h"

#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework {

namespace {

using host::text::lowerAscii;

}  // namespace

uo_cb::uo_cb(std::string name, std::string text) : host::CommandButton(std::move(name), std::move(text)) {}

void uo_cb::onClicked(std::function<long()> script) {
    on("clicked", [script](const host::Values&) { return host::Value(script ? script() : 0L); });
}

int nvo_tooltip::addtool(host::Control& control, const std::string& text, int) {
    // Keyed by the control's address: a second call for the same control replaces its text.
    tips_[&control] = text;
    return 1;
}

std::string nvo_tooltip::tipFor(const host::Control& control) const {
    auto it = tips_.find(&control);
    return it == tips_.end() ? std::string() : it->second;
}

uo_dw_view_gr::uo_dw_view_gr(std::string name) : uo_dw(std::move(name)) { declare("ue_dwkey"); }

int uo_dw_view_gr::uf_dwsort(const std::string& titleObject, long) {
    std::string t = lowerAscii(titleObject);
    // The size test leaves at least one letter before the suffix: "item_no_t" gives "item_no",
    // while "_t" alone is refused.
    if (t.size() < 3 || t.compare(t.size() - 2, 2, "_t") != 0) return -1;
    std::string col = t.substr(0, t.size() - 2);
    if (!hasColumn(col)) return -1;
    // A new column starts ascending and the same one flips, so three calls in a row for one title
    // sort A, D, A.
    ascending_ = col == sortColumn_ ? !ascending_ : true;
    sortColumn_ = col;
    if (SetSort(col + (ascending_ ? " A" : " D")) != 1) return -1;
    return Sort() == 1 ? 1 : -1;
}

long uo_dw_view_gr::keyPressed(long key, unsigned long keyflags) {
    return static_cast<long>(
        TriggerEvent("ue_dwkey", {host::Value(key), host::Value(static_cast<long long>(keyflags))}).lng());
}

uo_dw_input_gr::uo_dw_input_gr(std::string name) : uo_dw(std::move(name)) {
    declare("ue_mousemove");
    on("dberror", [this](const host::Values& a) -> host::Value {
        il_dberror_code = a.size() > 0 ? static_cast<long>(a[0].lng()) : 0;
        is_dberror_text = a.size() > 1 ? a[1].str() : std::string();
        // Told once a unit of work the grid's statement is a part of has ended.
        tellAfterUnit(sqlca(), "数据库错误：\r\n" + dbErrorText(il_dberror_code, is_dberror_text));
        return host::Value(1);
    });
}

long uo_dw_input_gr::mouseMoved(unsigned long flags, int x, int y, long row, const std::string& object) {
    return OperatorPointerMove(flags, x, y, row, object);
}

uo_tv::uo_tv(std::string name) : host::TreeView(std::move(name)) {
    AddPicture("Custom039!");
    AddPicture("Custom035!");
    declare("ue_tv_insert");
    declare("ue_tv_delete");
    declare("ue_tv_modi");
}

uo_comctl_datetime::uo_comctl_datetime(std::string name) : host::DatePicker(std::move(name)) {}

uo_comctl_statusbar::uo_comctl_statusbar(std::string name) : host::StatusBar(std::move(name), 1) {}

int uo_comctl_statusbar::of_setparts(const std::vector<long>& widths) {
    widths_ = widths;
    // Panels are counted from 1 and i from 0: with one panel present and three widths, panels 2
    // and 3 get empty text. Fewer widths remove no panel.
    for (int i = PanelCount(); i < static_cast<int>(widths.size()); ++i) SetPanelText(i + 1, "");
    return 1;
}

int uo_comctl_statusbar::of_settext(int part, const std::string& text) {
    if (part < 0) return -1;
    return SetPanelText(part + 1, text);
}

}  // namespace framework
