// The sales item chooser sm_w_item_choose: the modal dialog in which the
// sales order and the sales sheet pick many items at once.
//
// Opened with OpenWithParm and a framework::pub_s_dwobject:
//
//   dw_control  the caller's line grid; the chosen items are written into it
//   x           the caller's sheet type code ("SS" sales order, "SO" sales sheet)
//   objectname  customer "^" branch ["^" discount]
//
// The dialog lists the items of the item master for one branch (its stock)
// and one customer (its price and discount), narrowed by a tree of item
// classes, brands or brand names (filled as the operator expands it) and by
// the search box. The operator selects rows (click with Shift or Ctrl,
// double-click, arrow keys, "全选", the navigation buttons) and presses
// Apply (or Enter in the list) or OK: every selected row becomes a line of
// the caller's grid, written column by column (the caller's item-changed
// scripts do not run), with the price chosen from the customer's and the
// item's prices. OK and Cancel close the dialog; the answer is always "OK".
// Nothing is written to the database.
#pragma once

#include <string>

#include "framework/user_objects.h"
#include "framework/windows.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "host/value.h"

namespace item_chooser {

class sm_w_item_choose : public framework::w_response {
public:
    sm_w_item_choose();

    // --- controls, in the order of creation ---------------------------------------
    framework::uo_dw dw_2;                  // hidden: classes, brands, brand names
    host::RadioButton rb_name, rb_no;       // "按降序", "按升序"
    host::StaticText st_tsort;
    host::DropDownPictureListBox ddplb_type;  // "[1].类别", "[2].品牌", "[3].品名"
    host::StaticText st_2;
    framework::uo_cb_ok cb_ok;
    framework::uo_cb_cancel cb_cancel;
    host::CheckBox cbx_all;                 // "全选"
    framework::uo_cb_apply cb_apply;
    host::Tab tab_1;
    host::TabPage tabpage_1;                // "商品信息"
    framework::uo_dw_view_gr dw_1;          // tab_1.tabpage_1.dw_1, the item list
    host::DropDownPictureListBox ddplb_branch;
    host::StaticText st_branch;
    host::SingleLineEdit em_find;           // the search box
    host::CheckBox cbx_display;             // "全部显示"
    framework::uo_cb_help cb_1;
    host::CommandButton cb_last, cb_back, cb_prior, cb_first;
    framework::uo_cb cb_item;               // invisible
    framework::uo_cb cb_3;                  // "恢复(&V)"
    host::StaticText st_row;                // "已选：n 共：m"
    host::DropDownPictureListBox ddplb_guest;
    framework::uo_tv tv_1;
    host::StaticText st_guest;

    // --- state ------------------------------------------------------------------------
    long il_currentrow = 1;      // navigation position
    long il_addok = 1;
    long il_lastclickedrow = 0;  // anchor of Shift ranges, 0 none
    long il_podlen = 0;          // class levels in a six-character class code
    long il_len = 0;             // characters of one class level
    long il_labelflag = 0;       // tree grouping: 0 classes, 1 brands, 2 brand names
    long il_findrow = 1;         // where wf_find_item starts again
    long il_selectrow = 0;       // lines written into the caller since opening
    long il_rowcount = 0;        // rows the list shows, as last counted
    host::DataGrid* ldw_data = nullptr;  // the caller's line grid
    std::string il_dwstr;        // the caller's grid's object names, lower case
    long il_level = 0;
    host::Value is_data = host::Value(std::string());  // code of the chosen tree node
    std::string is_branch;       // branch of the list
    std::string is_cust;         // customer of the list
    bool ib_cancel = false;
    host::Decimal id_discount;   // the caller's sheet discount, in (0, 1]
    long il_handle = 0;          // tree node last selected
    std::string is_transno;      // the caller's sheet type

    // --- window events ------------------------------------------------------------------
    long create() override;
    long open() override;
    long ue_postopen();

    // --- tree ---------------------------------------------------------------------------
    std::string wf_item_cls_data(int as_flag, long as_level, const std::string& as_type);
    int wf_item_populate(long as_hand);
    int wf_data_get();
    long tv_1_itempopulate(long handle);
    long tv_1_selectionchanged(long oldhandle, long newhandle);
    long tv_1_clicked(long handle);
    long tv_1_rightclicked(long handle);
    long tv_1_regroup(long flag);  // ue_tv_insert (0), ue_tv_delete (1), ue_tv_modi (2)
    long ddplb_type_constructor();
    long ddplb_type_selectionchanged(int index);
    long rb_sort_clicked(bool ascending);

    // --- item list ------------------------------------------------------------------------
    int wf_item_display(const host::Value& as_data);
    long wf_find_item(const host::Value& as_find, long al_row);

    // --- branch and customer lists ----------------------------------------------------------
    long ddplb_branch_constructor();
    long ddplb_guest_constructor();
    int wf_sale_guest();
    int wf_branch_retrieve();
    long ddplb_selectionchanged();
    int wf_db_cancel();

    // --- row transfer -----------------------------------------------------------------------
    struct ListRow {
        host::Value item, subno, size, name, itemcls, stock, unit, baseprice, pifaprice, pifanew, discount,
            subname, prdarea, itemother1, itemother2, itemother3, itemnum1;
    };
    int wf_getitem(long al_row, ListRow& out);
    int wf_pos_column(host::DataGrid& adw_check, const std::string& as_column, long al_row,
                      const host::Value& as_data, const host::Value& ad_data, const std::string& as_flag,
                      const host::Value& adt_data);
    int wf_item_choose(const std::string& as_adddel);

    // --- confirming and closing -----------------------------------------------------------------
    long cb_ok_clicked();
    long cb_apply_clicked();
    long cb_cancel_clicked();
    long dw_1_ue_dwkey(long key, unsigned long keyflags);

    // --- selection ----------------------------------------------------------------------------
    int wf_item_select();
    long dw_1_clicked(long row);
    long dw_1_doubleclicked(long row, const std::string& object);
    long dw_1_rowfocuschanged(long currentrow);
    // The count label and il_rowcount for the last row a retrieve read; run
    // once per retrieve by wf_item_display.
    long dw_1_retrieverow(long row);

    // --- search -------------------------------------------------------------------------------
    long wf_filter_item(const host::Value& as_filter, int as_dictflag);
    int wf_filter_display(const std::string& as_filter);
    long em_find_ue_keydow();
    long em_find_modified();
    long cbx_display_clicked();
    long cb_3_clicked();

    // --- navigation -----------------------------------------------------------------------------
    int wf_cross_page(host::DataWindow& adw_check, int ai_num, bool ab_change);

private:
    std::string gridSelect_;  // the list grid's own statement, for every branch and customer
    void showCounts();
    // The code of a pick-list entry: from the second character up to the
    // one before the first "]".
    static std::string entryCode(const std::string& text);
    // One line's prices (the tail of the transfer loop); false when a
    // column write was refused.
    bool writePrices(long line, const ListRow& r, const std::string& branch);
};

}  // namespace item_chooser
