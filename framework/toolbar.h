// The sheet toolbar uo_sheet_toolbar (the control uo_1 of every sheet).
//
// Buttons by number, each raising a toolbar event whose default script
// triggers the sheet's event (a sheet may give the toolbar event a script
// of its own with uo_1.on(...), which then takes the default's place):
//
//   1 cb_new      新增  ue_new      -> sheet ue_new
//   2 cb_save     保存  ue_save     -> sheet ue_save
//   3 cb_confirm  审核  ue_confirm(true) -> approval gate -> sheet ue_approve
//   4 cb_select   选单  ue_select   -> sheet ue_sheet
//   5 cb_edit     修改  ue_edit     -> sheet ue_edit
//   6 cb_delete   删除  ue_delete   -> sheet ue_delsheet
//   7 cb_print    打印  ue_print    -> sheet ue_print
//   8 cb_import   导入  ue_import   -> sheet ue_import (the line import)
//   9 cb_detail   明细  ue_detail   -> sheet ue_detail
//  10 cb_formula  公式  ue_formula  -> sheet ue_formula
//  11 cb_other3   其他  ue_other3   -> sheet ue_other3
//  12 cb_other2   选择  ue_other2   -> sheet ue_other2
//  13 cb_close    退出  ue_close    -> closes the sheet
//
// "Other-button" numbers of uf_buttom_label: 2 is cb_other2, 3 cb_other3.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/controls.h"

namespace framework {

class pub_w_sheetno_input;

class uo_sheet_toolbar : public host::Control {
public:
    static constexpr int kButtons = 13;

    explicit uo_sheet_toolbar(pub_w_sheetno_input& sheet, std::string name = "uo_1");
    std::string kind() const override { return "usercontrol"; }

    host::CommandButton cb_new, cb_save, cb_confirm, cb_select, cb_edit, cb_delete, cb_print, cb_import,
        cb_detail, cb_formula, cb_other3, cb_other2, cb_close;

    // The button of a number (1 to 13), nullptr otherwise.
    host::CommandButton* button(int number);
    std::vector<host::CommandButton*> buttons();

    // Enables or disables a button; answers 1, -1 for an unknown number.
    int uf_cb_enabled(int number, bool enabled);
    int uf_cb_visible(int number, bool visible);
    // Caption of an other-button (2: cb_other2, 3: cb_other3).
    int uf_buttom_label(int other, const std::string& text);
    // The approval command: true runs the approval gate and then the
    // sheet's ue_approve. Answers 1 when ue_approve ran, 0 otherwise.
    long ue_confirm(bool flag);

    // Presses a button as the operator does (enabled and visible only).
    long press(int number);

private:
    pub_w_sheetno_input& sheet_;
};

}  // namespace framework
