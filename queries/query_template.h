// The query template that both query windows carry (the business-flow
// query st_w_flow_query and the document query st_w_parent_query): an MDI
// sheet with
//
//   - the period in two date pickers and four links beside them
//     (前一天, 后一天, 一周, 一月), drawn bold while pressed;
//   - the branch list and the item and item-class boxes with their code
//     choosers;
//   - the result grid dw_1 (a stored column layout, the layout editor, the
//     grid colours; the row under the pointer's sheet number becomes
//     current, a double-click opens the row's source document, the record
//     count in the status bar);
//   - export to a file and the print preview; the exit button; fitting
//     the grid and the status bar to the window's size.
//
// A query window derives from st_w_query_template, gives dw_1 its grid
// definition, places the template's controls and its own (positions,
// masks) and adds them to the window in its own order, and scripts its own
// open and retrieval. The template's scripts are wired to its controls by
// the template itself. Everything here only reads the database, except the
// layout editor, which stores the layout it edits.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/query_reads.h"
#include "framework/user_objects.h"
#include "framework/windows.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "host/value.h"

namespace queries {

// A link of the date range: a static text drawn underlined in blue, at
// font weight 400 (700 while the mouse button is down on it).
class st_link : public host::StaticText {
public:
    st_link(std::string name, std::string text);
};

// --- the codes of the item and class boxes ----------------------------------------------
// The codes of a box: one code, or several that a code chooser joined by
// ","; each without blanks at both ends, empty ones left out.
std::vector<std::string> boxCodes(const std::string& box);
// The LIKE pattern of a query value: "%" for an empty value, else the value
// with a trailing "%" and, in the mode "含有", a leading one.
std::string likePattern(const std::string& value, bool contains);
// One "column like ?" per code, OR'ed and in parentheses when there are
// several, each code's pattern appended to `values`. No codes answer "".
std::string likeAnyCode(const std::string& column, const std::vector<std::string>& codes, bool contains,
                        host::Values& values);

class st_w_query_template : public framework::w_sheet {
public:
    explicit st_w_query_template(std::string className);

    // --- the template's controls ---------------------------------------------------
    host::StaticText st_date{"st_date", "日  期："};
    framework::uo_comctl_datetime uo_1{"uo_1"};
    host::StaticText st_to{"st_to", "~"};  // bold
    framework::uo_comctl_datetime uo_2{"uo_2"};
    st_link st_preday{"st_preday", "前一天"};
    st_link st_nextday{"st_nextday", "后一天"};
    st_link st_week{"st_week", "一周"};
    st_link st_month{"st_month", "一月"};
    host::StaticText st_cls{"st_cls", "类  别："};
    host::EditMask em_cls{"em_cls"};
    host::PictureButton pb_sup{"pb_sup", "", "bitmap\\select.bmp"};
    host::StaticText st_brand{"st_brand", "商  品："};
    host::EditMask em_item{"em_item"};
    host::PictureButton pb_cls{"pb_cls", "", "bitmap\\select.bmp"};
    host::StaticText st_branch{"st_branch", "仓  库："};
    host::DropDownListBox ddlb_branch{"ddlb_branch"};
    host::GroupBox gb_way{"gb_way", "模糊查询方式"};
    host::RadioButton rb_like_contains{"rb_%like%", "含有"};
    host::RadioButton rb_like_begins{"rb_like%", "类似"};
    host::GroupBox gb_findfilter{"gb_findfilter", "查询条件设置"};
    host::Picture p_1{"p_1", "bitmap\\rep_freeForm.bmp"};
    framework::uo_cb cb_retrieve{"cb_retrieve", "检索数据(&R)"};
    framework::uo_cb cb_exec{"cb_exec", "设置选项(&O)"};
    framework::uo_cb cb_print{"cb_print", "数据导出(&E)"};
    framework::uo_cb cb_preview{"cb_preview", "打印预览(&S)"};
    framework::uo_cb_exit cb_exit{"cb_exit"};
    framework::uo_dw_input_gr dw_1{"dw_1"};
    host::DataWindow dw_2{"dw_2"};  // hidden; handed to the layout editor
    framework::uo_comctl_statusbar uo_statusbar{"uo_statusbar"};

    // --- instance variables ----------------------------------------------------------
    std::string is_branch;           // the branch code last read back from ddlb_branch
    std::string is_master_modi_str;  // the stored layout last applied, as the preview takes it
    std::string is_detail_modi_str;  // the same for a detail grid (none: stays empty)
    std::string is_dw1sql;           // the base SELECT of dw_1's grid (the document query's: its kind's)
    std::string is_advcondtion;      // the document query's advanced condition

    // --- window events -----------------------------------------------------------------
    // Fits dw_1 to the new size (width - 70, height - 620, its position kept)
    // and lays the status bar out again along the bottom.
    long resize(long sizeType, long newWidth, long newHeight) override;

    // --- date range and day shortcuts ------------------------------------------------------
    // "priorday" / "nextday" move both pickers' dates by a day; "aweek" /
    // "amonth" set today - 7 / - 30 days to today (any letter case). The
    // from-picker gets 15:00:00, the to-picker 14:59:59. Any other flag
    // changes nothing. Answers 1.
    int wf_set_date(const std::string& as_flag);
    // Font weight of a link: 700 for "bold" (any case), else 400. Answers 1.
    int wf_set_statictxt(const std::string& as_flag, st_link& ast_object);
    // The link's handlers: pressed, released, clicked.
    long st_link_ue_mdn(st_link& link);
    long st_link_ue_mup(st_link& link);
    long st_link_clicked(st_link& link);

    // --- branch list and code choosers ---------------------------------------------------------
    // With at most one entry in ddlb_branch: fills it with every branch
    // ("[no] name") and "[%] 所有仓库", selects the entry of the branch that
    // is_branch names and answers its text (null when none matches).
    // Otherwise reads the shown entry's code into is_branch and answers "".
    host::Value wf_get_branch();
    // The same for any code list: its rows, its all-entry, the look-up of
    // the maxima of the codes like `code`; `code` takes the read-back.
    using ListRead = std::function<int(host::Transaction&, std::vector<data::CodeName>&)>;
    using MaximaRead = std::function<int(host::Transaction&, const std::string&, host::Value&, host::Value&)>;
    host::Value wf_code_list(host::DropDownListBox& list, std::string& code, const ListRead& readList,
                             const std::string& allEntry, const MaximaRead& readMaxima);
    // One kind of code that the query windows' choosers offer: the
    // chooser's statement, its key column, the column each chosen entry
    // carries after the key ("code^name"; the key itself for codes), and
    // the headings of the chooser's columns as pub_f_choose_code takes them.
    struct CodeChoice {
        const char* kind;  // "0" item classes, "1" brands, "2" brand names, "i" items,
                           // "s" suppliers, "c" customers, "sc" suppliers and customers
        const char* select;
        const char* key;
        const char* ret;
        const char* headings;
    };
    // The kind's chooser; nullptr for a kind that none offers.
    static const CodeChoice* codeChoice(const std::string& kind);
    // Opens the chooser of a kind with several rows at once; false (and no
    // chooser) for a kind that none offers. Its answer is in
    // Message.StringParm: the chosen entries separated by "|".
    static bool openCodeChooser(const std::string& kind);
    // Opens the code chooser for a kind of code ("0" item classes, "i"
    // items, "1" brands, "2" brand names), several rows at once; answers
    // the chosen codes joined by "," ("" when nothing was chosen).
    std::string wf_select_code(const std::string& as_selectcode);
    // The chooser's answer (entries separated by "|") as codes joined by
    // ","; empty entries are left out, blanks cut at both ends of the whole.
    static std::string joinChosenCodes(const std::string& answer);
    long pb_cls_clicked();  // items into em_item
    long pb_sup_clicked();  // item classes into em_cls

    // --- stored column layouts and grid colours --------------------------------------------------
    // Applies the stored layout (masterdetail_flag "0" rows of that layout
    // and template name) to dw_1 in one Modify and keeps its text for the
    // preview. is_reporttitle is not consulted. Answers 1.
    int wf_dw_setup(const std::string& is_reporttitle, const std::string& is_sheetname,
                    const std::string& is_tempname);
    // Applies the stored layout of that name and "缺省" when one is
    // registered as a query-grid layout (the windows' opening).
    void wf_apply_registered_layout(const std::string& layoutName);
    // Header 15780518, body 15793151, summary yellow. Answers 1.
    int wf_modify_dw();
    // The layout name of the window's grid (the flow query: its title; the
    // document query adds the kind's suffix).
    virtual std::string layoutName() const { return Title; }
    // Opens the layout editor and applies the layout again when it answers "1".
    virtual long cb_exec_clicked();

    // --- the result grid ---------------------------------------------------------------------------------
    // Opens the source document of dw_1's current row (sys_t_sheet_no by
    // the number's first two characters).
    virtual void wf_open_sheet();
    virtual long dw_1_doubleclicked(long xpos, long ypos, long row, const std::string& dwo);
    virtual long dw_1_ue_mousemove(unsigned long flags, long xpos, long ypos);
    virtual long dw_1_retrieveend(long rowcount);

    // --- export, preview and exit ----------------------------------------------------------------------
    virtual long cb_print_clicked();
    virtual long cb_preview_clicked();
    virtual long cb_exit_clicked();

    // --- helpers for the windows -----------------------------------------------------------------------
    // The code of a pick-list entry: the characters from the second one up
    // to the one before the first "]" ("" when there is none).
    static std::string entryCode(const std::string& entry);
    // A list's shown text without blanks at both ends, reduced to its code.
    static std::string shownCode(const host::DropDownListBox& list);
    // The same for a list's text as read.
    static std::string shownCode(const std::string& text);

protected:
    // The painted frame both query windows share: title and tag, place and
    // size (110, 212, 3630 x 1944), the masks of the class and item boxes
    // (so many characters of any kind), the status bar's place and size.
    void paintQueryWindow(const std::string& title, int classMaskLength, int itemMaskLength);
    // The status bar in two parts, 620 wide and the rest of the window's
    // width: the window's description, and the row count ("记录数：").
    void splitStatusBar(const std::string& description);
    // Puts the template's condition controls (date range and its links,
    // class, item, branch) into gb_findfilter, after `before` and followed
    // by `after` (the window's own controls in that frame).
    void frameConditions(std::initializer_list<host::Control*> before, std::initializer_list<host::Control*> after);

private:
    // Registers the template's scripts on its controls.
    void wireTemplate();
};

}  // namespace queries
