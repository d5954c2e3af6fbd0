/*
 * Brings a sheet into its window: takes apart the opening parameter, prepares a blank sheet or
 * loads a stored one, and lets the operator pick another from a list. wf_open_init and
 * wf_data_init both settle on "ADD" or "MOD" and leave a stored sheet to wf_load_sheet, where
 * wf_select_sheet ends too. They share is_sheetno, is_optype, ib_lines_loaded and is_load_failed,
 * which spare a second load or a repeated failure message. Each load also records the items
 * missing from the master, and refuseMissingItems turns that record into a refusal.
 */
#include "framework/windows.h"

#include <algorithm>

#include "data/master_reads.h"
#include "data/sheet_reads.h"
#include "data/system_reads.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/line_rules.h"
#include "framework/tables.h"
#include "framework/windows_internal.h"
#include "host/format.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework {

using namespace windows_internal;

// --- opening --------------------------------------------------------------------------------

bool pub_w_sheetno_input::wf_checkdate() {
    host::Date d = host::clockNow().date;
    // Years 2000 to 2099 pass, both ends included; a clock at 1999-12-31 or 2100-01-01 is refused.
    if (!d.valid() || d.year < 2000 || d.year > 2099) {
        box("计算机的系统日期[" + host::FormatValue(host::Value(d), "yyyy-mm-dd") + "]不正确，请先调整日期！",
            host::Icon::StopSign);
        return false;
    }
    return true;
}

// Gives 1 when the grids are ready for work and 0 when the window can't go on. codeColumns is a
// list parted by "/"; blank parts are skipped, and each other name must be a column of the head.
int pub_w_sheetno_input::wf_data_init(const std::string& codeColumns) {
    if (ib_refused) return 0;
    if (!ib_rights_checked && !checkRights()) {
        refuse();
        return 0;
    }
    if (!dw_1.hasDefinition()) {
        box("单据[" + ClassName() + "]的表头格式没有定义！", host::Icon::StopSign);
        return 0;
    }
    for (const std::string& c : split(codeColumns, '/')) {
        std::string col = lowerAscii(trimSpace(c));
        if (col.empty()) continue;
        if (!dw_1.hasColumn(col)) {
            box("单据表头没有编码列[" + col + "]！", host::Icon::StopSign);
            return 0;
        }
    }
    bindGrids();
    // A type set earlier is kept; otherwise a blank number means a new sheet and any other number
    // a stored one.
    if (is_optype.empty()) is_optype = trimSpace(is_sheetno).empty() ? "ADD" : "MOD";
    if (upperAscii(is_optype) == "ADD") {
        // Rows are added only to empty grids, so whatever the sheet has already filled in
        // survives.
        if (dw_1.RowCount() == 0) dw_1.InsertRow(0);
        if (dw_1.GetRow() < 1) dw_1.SetRow(1);
        if (dw_2.hasDefinition() && dw_2.RowCount() == 0) dw_2.InsertRow(0);
        if (dw_2.hasDefinition() && dw_2.RowCount() > 0 && dw_2.GetRow() < 1) dw_2.SetRow(1);
        // Button 3 stays off for a sheet not yet stored; wf_save turns it on after a successful
        // save.
        uo_1.uf_cb_enabled(3, false);
        return 1;
    }
    // Skips the load when wf_open_init has already done it, which would otherwise retrieve the
    // sheet twice.
    if (!ib_lines_loaded || dw_1.RowCount() == 0) {
        // A number whose loading has just failed (and been told) is not
        // tried again.
        if (!is_load_failed.empty() && is_load_failed == trimSpace(is_sheetno)) return 0;
        return wf_load_sheet(is_sheetno) == 1 ? 1 : 0;
    }
    return 1;
}

// Splits is_open_parm by "/": "A001/SO/x" gives number A001, type SO and x in is_parm3. Number and
// type only fill fields still empty, while is_parm3 is overwritten.
int pub_w_sheetno_input::wf_open_init() {
    std::string f1 = gfunc.pub_f_xsubs(is_open_parm, "/", 1);
    std::string f2 = gfunc.pub_f_xsubs(is_open_parm, "/", 2);
    is_parm3 = gfunc.pub_f_xsubs(is_open_parm, "/", 3);
    // A sheet that has set its type itself still takes the number of the
    // parameter.
    if (is_sheetno.empty()) {
        is_sheetno = trimSpace(f1);
        // Two quote marks stand for no number, so "''/SO" opens a new sheet of type SO.
        if (is_sheetno == "''") is_sheetno.clear();
    }
    if (is_sheettype.empty()) is_sheettype = f2;
    if (is_optype.empty()) is_optype = trimSpace(is_sheetno).empty() ? "ADD" : "MOD";
    if (ib_refused) return 0;
    if (!ib_granted) return 1;  // nothing is loaded before the rights check
    bindGrids();
    if (upperAscii(is_optype) == "MOD") {
        // The result is not passed on: a failed load still returns 1 here. wf_load_sheet has noted
        // the number in is_load_failed, and wf_data_init then gives 0 without a second message.
        if (!ib_lines_loaded && dw_1.hasDefinition() && !trimSpace(is_sheetno).empty()) wf_load_sheet(is_sheetno);
        return 1;
    }
    // A new sheet keeps the head row its sheet has filled in and gets one
    // empty line to type into.
    if (dw_1.RowCount() > 0 && dw_2.hasDefinition() && dw_2.RowCount() == 0) {
        dw_2.InsertRow(0);
        dw_2.SetRow(1);
    }
    return 1;
}

// Gives 1 when the head was found, else 0. The number, type and loaded flag change only after
// that, so a failed load leaves them as they were.
int pub_w_sheetno_input::wf_load_sheet(const std::string& sheetNo) {
    if (ib_refused) return 0;
    std::string no = trimSpace(sheetNo);
    if (no.empty() || !dw_1.hasDefinition()) return 0;
    bindGrids();
    // Retrieve below passes the number alone, so the head must take exactly one argument.
    if (argumentCount(dw_1) != 1) return 0;
    long n = dw_1.Retrieve(host::Value(no));
    // Set on failure and cleared on success, so a number that loads later is no longer held back.
    is_load_failed = n < 1 ? no : std::string();
    if (n < 1) {
        if (n < 0)
            box("读取单据[" + no + "]失败！\r\n" + dbErrorText(dw_1.il_dberror_code, dw_1.is_dberror_text),
                host::Icon::StopSign);
        else
            box("单据[" + no + "]不存在！", host::Icon::Exclamation);
        return 0;
    }
    dw_1.SetRow(1);
    dw_1.ScrollToRow(1);
    if (dw_2.hasDefinition() && argumentCount(dw_2) == 1) {
        dw_2.Retrieve(host::Value(no));
        if (dw_2.RowCount() > 0) dw_2.SetRow(1);
    }
    // Must come before missingItems, which reads the number from is_sheetno and not from a
    // parameter.
    is_sheetno = no;
    is_optype = "MOD";
    ib_lines_loaded = true;
    // Lines whose item has left the item master are not among the lines
    // shown: the operator is told which, and the sheet is not saved or
    // approved from part of its lines.
    is_missing_items = missingItems();
    if (!is_missing_items.empty())
        box("单据[" + no + "]中的商品[" + is_missing_items + "]已不在商品档案中，这些商品行不能显示。\r\n"
            "恢复这些商品后重新打开单据，才能保存或审核。");
    // An approved sheet gets no empty line.
    bool approved = wf_is_approved();
    wf_show_approved(approved);
    if (!approved && dw_2.hasDefinition()) {
        // An empty line to type into; a new row without changes is never written.
        dw_2.InsertRow(0);
        if (dw_2.GetRow() < 1) dw_2.SetRow(1);
    }
    wf_set_amount();
    return 1;
}

// Gives the codes joined into one text, or an empty one when nothing is missing or it can't be
// told.
std::string pub_w_sheetno_input::missingItems() {
    const std::string line = lineTable();
    // The table name goes into a query, so it has to be a known line table first.
    if (!isSheetLineTable(line) || !gridHas(dw_2, "item_no") || trimSpace(is_sheetno).empty()) return {};
    host::Transaction& tx = sqlca();
    // Only when the grid shows fewer lines than are stored.
    host::Value stored(0LL);
    if (data::countSheetLines(tx, line, host::Value(trimSpace(is_sheetno)), stored) != 0) {
        tx.rollback();
        return {};
    }
    // Rows still New are typing lines that were never stored, and filtered rows are stored but out
    // of sight. With 5 stored, 3 shown and 1 filtered the count is 4, so the query runs; with 2
    // filtered it is 5 and the search ends.
    long shown = 0;
    for (long r = 1; r <= dw_2.RowCount(); ++r)
        if (dw_2.GetItemStatus(r, 0, host::Buffer::Primary) != host::ItemStatus::New) ++shown;
    shown += dw_2.FilteredCount();
    if (stored.lng() <= shown) return {};
    auto rs = data::queryMissingItems(tx, line, host::Value(trimSpace(is_sheetno)));
    std::string list;
    if (rs) {
        while (rs->next() == 1) list += (list.empty() ? "" : "、") + trimSpaceRight(rs->get(0).str());
    } else {
        tx.rollback();  // a line table without item codes: nothing to check
    }
    return list;
}

// True means refused and already told. The action is the verb put into the message, such as the
// one wf_save passes.
bool pub_w_sheetno_input::refuseMissingItems(const std::string& action) {
    if (is_missing_items.empty()) return false;
    box("单据[" + trimSpace(is_sheetno) + "]中的商品[" + is_missing_items + "]已不在商品档案中，不能" + action +
        "！\r\n恢复这些商品后重新打开单据。");
    // wf_save leaves out its general message about a failed check while this flag is set.
    ib_check_told = true;
    return true;
}

int pub_w_sheetno_input::wf_select_sheet() {
    if (ib_refused) return 0;
    std::string head = headTable();
    if (!isSheetHeadTable(head)) {
        box("本窗口没有可选择的单据！");
        return 0;
    }
    // Text still in an edit field must reach the grids first, or wf_modified could miss it.
    dw_1.AcceptText();
    dw_2.AcceptText();
    if (wf_modified() &&
        box("当前单据已修改，选择其他单据将放弃修改，是否继续？", host::Icon::Question, host::Buttons::YesNo, 2) != 1)
        return 0;
    std::string code = upperAscii(trimSpace(is_sheetcode.empty() ? is_sheettype : is_sheetcode));
    std::string filter;
    // The code is put into the filter as a literal, so only one to four letters or digits are
    // taken: "so" becomes left(sheet_no, 2) = 'SO'. With another code the filter stays empty and
    // the list is not narrowed.
    bool plain = !code.empty() && code.size() <= 4 &&
                 std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    if (plain) filter = "left(sheet_no, " + std::to_string(code.size()) + ") = '" + code + "'";
    // The columns of the list: those of the head table that the head grid
    // shows as well (names checked against its definition).
    std::string cols = "sheet_no";
    std::string labels = "sheet_no_t.text='单据号'";
    if (const host::GridDef* def = dw_1.definition()) {
        // A column counts when it is written to the head table or names no table; one belonging to
        // a joined table would not exist in the select below.
        auto has = [&](const char* name) {
            for (const auto& c : def->columns) {
                std::string t = lowerAscii(c.tableName());
                if (lowerAscii(c.updateName()) == name && (t.empty() || t == head)) return true;
            }
            return false;
        };
        if (has("oper_date")) {
            cols += ", oper_date";
            labels += " oper_date_t.text='日期'";
        }
        if (has("approve_flag")) {
            // The alias keeps the column's name, so the label approve_flag_t still fits. A null
            // flag falls under ELSE and shows as not approved.
            cols += ", CASE approve_flag WHEN '1' THEN '已审核' ELSE '未审核' END AS approve_flag";
            labels += " approve_flag_t.text='审核'";
        }
    }
    std::string select = "select distinct " + cols + " from " + head + " order by sheet_no desc";
    std::string title = "选择" + (is_sheetname.empty() ? std::string("单据") : is_sheetname);
    gfunc.pub_f_choose_code(title, "grid", select, "sheet_no", "sheet_no", "N", filter, labels);
    // The first row, then its first field: "A001^x|A002^y" gives "A001^x" and then "A001". An
    // empty choice leaves the current sheet in place.
    std::string chosen = gfunc.pub_f_xsubs(gfunc.pub_f_xsubs(host::Message().StringParm, "|", 1), "^", 1);
    if (trimSpace(chosen).empty()) return 0;
    return wf_load_sheet(chosen);
}

}  // namespace framework
