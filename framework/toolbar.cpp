/*
 * Translates button presses into sheet commands in two steps: a button's clicked script raises a
 * toolbar event, and that event's script triggers the sheet's event. The middle step is where a
 * sheet can put in its own script without touching the buttons. Approval and closing do not use
 * the plain forwarding: ue_confirm asks the sheet's gate first, and ue_close closes the window
 * directly. Buttons are addressed by a number starting at 1, whose meaning is set by the order in
 * buttons(). The toolbar holds a reference to its sheet, which must outlive it.
 */
#include "framework/toolbar.h"

#include "framework/windows.h"

namespace framework {

uo_sheet_toolbar::uo_sheet_toolbar(pub_w_sheetno_input& sheet, std::string name)
    : host::Control(std::move(name)),
      cb_new("cb_new", "新增"),
      cb_save("cb_save", "保存"),
      cb_confirm("cb_confirm", "审核"),
      cb_select("cb_select", "选单"),
      cb_edit("cb_edit", "修改"),
      cb_delete("cb_delete", "删除"),
      cb_print("cb_print", "打印"),
      cb_import("cb_import", "导入"),
      cb_detail("cb_detail", "明细"),
      cb_formula("cb_formula", "公式"),
      cb_other3("cb_other3", "其他"),
      cb_other2("cb_other2", "选择"),
      cb_close("cb_close", "退出"),
      sheet_(sheet) {
    // The toolbar's events; each default script hands the command to the sheet.
    auto forward = [this](const char* toolbarEvent, const char* sheetEvent) {
        // Copied into a string that the handler owns, since the handler runs long after this
        // constructor has returned.
        std::string se = sheetEvent;
        on(toolbarEvent, [this, se](const host::Values&) { return sheet_.TriggerEvent(se); });
    };
    forward("ue_new", "ue_new");
    forward("ue_save", "ue_save");
    forward("ue_select", "ue_sheet");
    forward("ue_edit", "ue_edit");
    forward("ue_delete", "ue_delsheet");
    forward("ue_print", "ue_print");
    forward("ue_import", "ue_import");
    forward("ue_detail", "ue_detail");
    forward("ue_formula", "ue_formula");
    forward("ue_other3", "ue_other3");
    forward("ue_other2", "ue_other2");
    on("ue_confirm", [this](const host::Values& a) {
        // A missing or null argument counts as true, so raising ue_confirm without arguments asks
        // for approval; only an explicit false turns it off.
        bool flag = a.empty() || a[0].isNull() ? true : a[0].boolean();
        return host::Value(ue_confirm(flag));
    });
    on("ue_close", [this](const host::Values&) { return host::Value(host::Close(&sheet_)); });

    // Must keep the same order and length as buttons(), because the loop below pairs the two by
    // position: the third name, ue_confirm, belongs to cb_confirm. A button added to one list
    // alone would shift the pairs or read past the array.
    static const char* kEvents[kButtons] = {"ue_new",    "ue_save",   "ue_confirm", "ue_select", "ue_edit",
                                            "ue_delete", "ue_print",  "ue_import",  "ue_detail", "ue_formula",
                                            "ue_other3", "ue_other2", "ue_close"};
    int n = 1;
    for (host::CommandButton* b : buttons()) {
        std::string ev = kEvents[n - 1];
        b->on("clicked", [this, ev](const host::Values&) {
            // The click passes true explicitly, so a script that replaces the default ue_confirm
            // finds the flag in its first argument.
            if (ev == "ue_confirm") return TriggerEvent(ev, {host::Value(true)});
            return TriggerEvent(ev);
        });
        ++n;
    }
}

// This order defines the button numbers used by button(), the uf_ methods and press(); changing it
// renumbers the buttons for all of them.
std::vector<host::CommandButton*> uo_sheet_toolbar::buttons() {
    return {&cb_new,   &cb_save,   &cb_confirm, &cb_select,  &cb_edit,   &cb_delete, &cb_print,
            &cb_import, &cb_detail, &cb_formula, &cb_other3, &cb_other2, &cb_close};
}

host::CommandButton* uo_sheet_toolbar::button(int number) {
    if (number < 1 || number > kButtons) return nullptr;
    // Numbers start at 1 and the vector at 0: number 13 gives index 12, cb_close, while 0 and 14
    // were turned away above.
    return buttons()[static_cast<std::size_t>(number - 1)];
}

int uo_sheet_toolbar::uf_cb_enabled(int number, bool enabled) {
    host::CommandButton* b = button(number);
    if (!b) return -1;
    b->SetEnabled(enabled);
    return 1;
}

int uo_sheet_toolbar::uf_cb_visible(int number, bool visible) {
    host::CommandButton* b = button(number);
    if (!b) return -1;
    b->SetVisible(visible);
    return 1;
}

int uo_sheet_toolbar::uf_buttom_label(int other, const std::string& text) {
    // Takes the digit in the button's name, not its toolbar number: 2 is cb_other2, which is
    // button 12, and 3 is cb_other3, button 11.
    host::CommandButton* b = other == 2 ? &cb_other2 : other == 3 ? &cb_other3 : nullptr;
    if (!b) return -1;
    b->SetText(text);
    return 1;
}

long uo_sheet_toolbar::ue_confirm(bool flag) {
    if (!flag) return 0;
    // The gate runs before the event, so a sheet that is not ready never gets ue_approve from
    // here.
    if (!sheet_.wf_approve_ready()) return 0;
    sheet_.TriggerEvent("ue_approve");
    // The event's own result is dropped, so 1 says that ue_approve was triggered, not that the
    // approval succeeded.
    return 1;
}

long uo_sheet_toolbar::press(int number) {
    host::CommandButton* b = button(number);
    if (!b) return -1;
    // Goes through the operator's click path and not straight to the clicked event, so the
    // button's state is respected.
    return b->OperatorClick();
}

}  // namespace framework
