// The redemption dialog: its frame, opening, new sheet and sheet tree. The
// bill entry is in vrel_sm_dw_salesheet_get_entry.cpp, the sheet buttons in
// vrel_sm_dw_salesheet_get_sheet.cpp.
#include "pickup_bills/vrel_sm_dw_salesheet_get.h"

#include "data/pickup_grants.h"
#include "data/pickup_redeem.h"
#include "data/system_reads.h"
#include "db/cursor.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/place.h"
#include "host/functions.h"
#include "host/message.h"
#include "host/ui.h"
#include "host/window.h"
#include "pickup_bills/pickup_windows.h"

namespace pickup_bills {

using framework::place;

using framework::gvar;
using host::Value;

namespace {

// Pictures of the tree, by their place in its picture list.
enum TreePicture { kRootPicture = 1, kDayPicture, kEnteredPicture, kApprovedPicture, kOtherPicture, kBillPicture };

}  // namespace

vrel_sm_dw_salesheet_get::vrel_sm_dw_salesheet_get()
    : w_response("vrel_sm_dw_salesheet_get"),
      cb_delete("cb_delete", "删除"),
      cb_query("cb_query", "查询"),
      cb_refresh("cb_refresh", "刷新"),
      cb_delrow("cb_delrow", "删除行(&D)"),
      cb_addrow("cb_addrow", "增加行(&A)"),
      cb_close("cb_close", "退出"),
      cb_save("cb_save", "保存"),
      cb_add("cb_add", "新增"),
      dw_1("dw_1"),
      tv_1("tv_1"),
      cb_audit("cb_audit", "审核"),
      cb_print("cb_print", "打印") {
    Title = "批量收款单";
    Width = 2949;
    Height = 1844;
    // The tree on the left below refresh and query, the sheet on the right,
    // below it the sheet buttons, the two row buttons stacked, then close.
    place(cb_delete, 1431, 1504, 247, 104);
    place(cb_query, 434, 4, 430, 104);
    place(cb_refresh, 5, 4, 434, 104);
    place(cb_delrow, 2203, 1580, 343, 104);
    place(cb_addrow, 2203, 1480, 343, 104);
    place(cb_close, 2597, 1504, 247, 104);
    place(cb_save, 1189, 1504, 247, 104);
    place(cb_add, 946, 1504, 247, 104);
    // The grid starts level with the tree (designed at the top, beside
    // the two tree buttons), so that a screen lays the two side by side.
    place(dw_1, 878, 112, 2043, 1328);
    place(tv_1, 0, 112, 869, 1636);
    place(cb_audit, 1673, 1504, 247, 104);
    place(cb_print, 1915, 1504, 247, 104);
    for (host::Control* c : std::initializer_list<host::Control*>{&cb_delete, &cb_query, &cb_refresh, &cb_delrow,
                                                                  &cb_addrow, &cb_close, &cb_save, &cb_add, &dw_1,
                                                                  &tv_1, &cb_audit, &cb_print})
        add(*c);
    dw_1.SetDataObject("vrel_sm_dw_salesheet_get");
    for (const char* p : {"LibraryOpen!", "Custom101!", "Custom081!", "DataWindow!", "Report!", "ScriptYes!"})
        tv_1.AddPicture(p);

    // --- events ---------------------------------------------------------------------
    auto text = [](const host::Values& a, std::size_t i) { return a.size() > i ? a[i].str() : std::string(); };
    auto number = [](const host::Values& a, std::size_t i) { return a.size() > i ? static_cast<long>(a[i].lng()) : 0L; };
    on("ue_insert", script([this] { return ue_insert(); }));
    tv_1.on("constructor", script([this] { return tv_1_constructor(); }));
    tv_1.on("selectionchanged", [this, number](const host::Values& a) {
        return Value(tv_1_selectionchanged(number(a, 0), number(a, 1)));
    });
    dw_1.on("itemchanged", [this, text, number](const host::Values& a) {
        return Value(dw_1_itemchanged(number(a, 0), text(a, 1), text(a, 2)));
    });
    // No box of the grid's own for a failed statement: the save tells it,
    // with the database's code and text, once its unit of work has ended.
    dw_1.on("dberror", [](const host::Values&) { return Value(1); });
    dw_1.on("itemerror", [this, text, number](const host::Values& a) {
        return Value(dw_1_itemerror(number(a, 0), text(a, 1), text(a, 2)));
    });
    cb_refresh.on("clicked", script([this] { return cb_refresh_clicked(); }));
    cb_query.on("clicked", script([this] { return cb_query_clicked(); }));
    cb_addrow.on("clicked", script([this] { return cb_addrow_clicked(); }));
    cb_delrow.on("clicked", script([this] { return cb_delrow_clicked(); }));
    cb_save.on("clicked", script([this] { return cb_save_clicked(); }));
    cb_delete.on("clicked", script([this] { return cb_delete_clicked(); }));
    cb_audit.on("clicked", script([this] { return cb_audit_clicked(); }));
    cb_print.on("clicked", script([this] { return cb_print_clicked(); }));
    cb_add.on("clicked", script([this] { return cb_add_clicked(); }));
    cb_close.on("clicked", script([this] { return cb_close_clicked(); }));
}

// The controls are constructed: the tree builds itself a first time, with
// the period not yet set.
long vrel_sm_dw_salesheet_get::create() {
    w_response::create();
    tv_1.TriggerEvent("constructor");
    return host::defaultResult();
}

// Withholds the buttons of the rights the operator lacks, sets the period
// (the server's time a month back to the start of the workstation's
// tomorrow), builds the tree and starts a new sheet.
long vrel_sm_dw_salesheet_get::open() {
    w_response::open();
    host::Transaction& tx = framework::sqlca();

    // Rights: only a "1" at its position grants; a missing, empty or short
    // grant string grants nothing.
    if (!framework::isAdministrator(gvar.operinfo.operid)) {
        std::string grant = data::operatorGrantString(tx, gvar.operinfo.operid, data::kGrantRedeem);
        if (host::Len(Value(grant)).lng() < 6) grant = "000000";
        if (!data::grantAt(grant, 2)) {
            cb_add.SetEnabled(false);
            cb_save.SetEnabled(false);
        }
        if (!data::grantAt(grant, 3)) cb_audit.SetEnabled(false);
        if (!data::grantAt(grant, 4)) cb_print.SetEnabled(false);
        if (!data::grantAt(grant, 6)) cb_delete.SetEnabled(false);
    }

    // Period: from the server's time one month back (kept at its initial
    // value when the server date cannot be read) to the workstation's
    // tomorrow at 00:00:00.
    data::readServerDateBack(tx, data::ServerDateStep::OneMonthBack, idt_from);
    idt_to = host::fn::DateTime(host::RelativeDate(host::Today(), Value(1)));

    tv_1.TriggerEvent("constructor");
    dw_1.SetTransObject(tx);
    TriggerEvent("ue_insert");
    return host::defaultResult();
}

// A new, empty redemption sheet in the grid, after the question whether to
// save unsaved changes (Yes saves and keeps the sheet).
long vrel_sm_dw_salesheet_get::ue_insert() {
    if (dw_1.ModifiedCount() > 0) {
        if (ask("数据未保存，要保存数据吗？")) {
            cb_save_clicked();
            return host::defaultResult();
        }
    }

    // The number: today's date and the day's next sequence.
    const std::string ls_date = host::String(host::Today(), Value("yyyymmdd")).str();
    std::string ls_sheetno;
    if (!nextSheetNumber(ls_date, ls_sheetno)) return host::defaultResult();

    // The grid holds the new sheet alone, its one row marked unchanged.
    dw_1.Reset();
    const long ll_row = dw_1.InsertRow(0);
    dw_1.SetItem(ll_row, "sheet_no", Value(ls_sheetno));
    dw_1.SetItem(ll_row, "branch_no", Value(gvar.g_branch_no));
    dw_1.SetItem(ll_row, "approve_flag", Value("0"));
    dw_1.SetItem(ll_row, "oper_id", Value(gvar.operinfo.operid));
    dw_1.SetItem(ll_row, "oper_date", stampNow());
    dw_1.SetItemStatus(ll_row, 0, host::Buffer::Primary, host::ItemStatus::NotModified);
    return host::defaultResult();
}

// The day's highest stored number plus one, "0001" for the first of a day.
// A failed read hands out no number (it might be one in use), nor does a
// day whose sequence has reached 9999.
bool vrel_sm_dw_salesheet_get::nextSheetNumber(const std::string& dayText, std::string& number) {
    host::Transaction& tx = framework::sqlca();
    Value ls_max = Value(std::string());
    if (data::readHighestRedeemSheet(tx, dayText, ls_max) < 0) {
        tell("单据号读取失败！\r\n" + framework::dbErrorText(tx));
        return false;
    }
    number = nextDayNumber(dayText, ls_max);
    if (number.empty()) {
        tell("当日收款单已满9999张，不能再新增！");
        return false;
    }
    return true;
}

// ============================================================================
// The sheet tree
// ============================================================================

// Rebuilds the tree from the period: the root, one node per day, the sheets
// of each day with their state's picture and below each its bill numbers.
long vrel_sm_dw_salesheet_get::tv_1_constructor() {
    host::Transaction& tx = framework::sqlca();
    host::DataStore lds_query;
    lds_query.SetDataObject("vrel_sm_d_salesheet_get_query");
    lds_query.SetTransObject(tx);
    lds_query.on("dberror", [](const host::Values&) { return Value(1); });  // no message: the root alone shows
    const long ll_rows = lds_query.Retrieve(idt_from, idt_to, Value("%"));

    const long ll_first = tv_1.FindItem(host::TreeNavigation::RootTreeItem, 0);
    if (ll_first > 0) tv_1.DeleteItem(ll_first);

    host::TreeViewItem root = treeItem("批量收款单据列表", "", kRootPicture);
    root.Expanded = true;
    const long ll_root = tv_1.InsertItemLast(0, root);

    std::string ls_prev_sheet, ls_prev_date;
    long ll_day = 0;
    db::Cursor cbill(tx, data::redeemBillsSql());
    for (long i = 1; i <= ll_rows; ++i) {
        const std::string ls_sheet = lds_query.GetItemString(i, "sheet_no").str();
        // A sheet is listed once per run of rows that carry its number.
        if (ls_sheet == ls_prev_sheet) continue;
        const Value ls_flag = lds_query.GetItemString(i, "approve_flag");
        const std::string ls_date =
            host::String(lds_query.GetItemDateTime(i, "oper_date"), Value("yyyy/mm/dd")).str();
        if (ls_date != ls_prev_date) {
            ll_day = tv_1.InsertItemLast(ll_root, treeItem(ls_date + "日", ls_date, kDayPicture, true));
        }
        const int picture = ls_flag == Value("0")   ? kEnteredPicture
                            : ls_flag == Value("1") ? kApprovedPicture
                                                    : kOtherPicture;
        const long ll_sheet = tv_1.InsertItemLast(ll_day, treeItem(ls_sheet, ls_sheet, picture));

        // The bills of the sheet, in the order the database gives them.
        cbill.open({Value(ls_sheet)});
        Value ls_bill;
        while (cbill.fetch({&ls_bill}) == 0 && tx.SQLCode == 0)
            tv_1.InsertItemLast(ll_sheet, treeItem(ls_bill.str(), ls_bill.str(), kBillPicture));
        if (cbill.isOpen()) cbill.close();

        ls_prev_date = ls_date;
        ls_prev_sheet = ls_sheet;
    }
    return host::defaultResult();
}

// A node whose data is a 12-character sheet number loads that sheet; the
// root and the day nodes load nothing. Unsaved edits are dropped.
long vrel_sm_dw_salesheet_get::tv_1_selectionchanged(long /*oldhandle*/, long newhandle) {
    host::TreeViewItem item;
    if (tv_1.GetItem(newhandle, item) != 1) return host::defaultResult();
    const Value ls_data = Value(item.Data.str());
    if (host::Len(ls_data).lng() == 12) dw_1.Retrieve(ls_data);
    return host::defaultResult();
}

long vrel_sm_dw_salesheet_get::cb_refresh_clicked() {
    tv_1.TriggerEvent("constructor");
    return host::defaultResult();
}

// A new period from the date-range dialog: its first day from 00:00:00 to
// the start of the day after its last day; Cancel keeps the period.
long vrel_sm_dw_salesheet_get::cb_query_clicked() {
    if (!askPeriod(idt_from, idt_to)) return host::defaultResult();
    tv_1.TriggerEvent("constructor");
    return host::defaultResult();
}

}  // namespace pickup_bills
