// The batch window's frame (controls, layout, closing), its opening with the
// operator's rights, and the new batch sheet.
#include "pickup_bills/vrel_sm_w_sheet_saleaudit_batch.h"

#include <cstdint>
#include <initializer_list>

#include "data/pickup_batch.h"
#include "data/pickup_grants.h"
#include "data/system_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/place.h"
#include "host/functions.h"
#include "host/ui.h"
#include "host/window.h"
#include "pickup_bills/pickup_windows.h"

namespace pickup_bills {

using framework::place;

using framework::gvar;
using host::Value;

namespace {

// Positions and sizes are 16-bit signed integers, as the host computes them.
int unit16(long v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

// The operator's code as the grants and stamps take it.
std::string operatorCode() { return gvar.operinfo.operid; }

}  // namespace

// ============================================================================
// The frame
// ============================================================================

vrel_sm_w_sheet_saleaudit_batch::vrel_sm_w_sheet_saleaudit_batch()
    : w_sheet("vrel_sm_w_sheet_saleaudit_batch"),
      dw_print("dw_print"),
      tv_1("tv_1"),
      dw_1("dw_1"),
      cb_refresh("cb_refresh", "刷新"),
      cb_query("cb_query", "查询"),
      cb_add("cb_add", "新增(&A)"),
      cb_save("cb_save", "保存(&S)"),
      cb_delete("cb_delete", "删除(&D)"),
      cb_audit("cb_audit", "审核(&A)"),
      cb_end("cb_end", "作废(&E)"),
      cb_print("cb_print", "打印(&P)"),
      cb_singleprint("cb_singleprint", "单打(&I)"),
      cb_get("cb_get", "收款(&G)"),
      cb_grant("cb_grant", "授权(&R)"),
      cb_close("cb_close", "关闭(&C)"),
      idt_from(Value(host::DateTime{})),
      idt_to(Value(host::DateTime{})) {
    Title = "提货单批量制单";
    Width = 2912;
    Height = 1700;

    // The controls in the order of creation, with their designed places.
    for (host::Control* c : std::initializer_list<host::Control*>{
             &dw_print, &tv_1, &dw_1, &cb_refresh, &cb_query, &cb_add, &cb_save, &cb_delete, &cb_audit, &cb_end,
             &cb_print, &cb_singleprint, &cb_get, &cb_grant, &cb_close})
        add(*c);
    place(dw_print, 55, 1160, 686, 400);
    place(tv_1, 0, 112, 869, 1476);
    place(dw_1, 878, 0, 1984, 1376);
    place(cb_refresh, 5, 4, 434, 104);
    place(cb_query, 434, 4, 430, 104);
    const std::initializer_list<std::pair<host::Control*, int>> row = {
        {&cb_add, 910},   {&cb_save, 1129},        {&cb_delete, 1349}, {&cb_audit, 1568}, {&cb_end, 1787},
        {&cb_print, 2007}, {&cb_singleprint, 2226}, {&cb_get, 2446},    {&cb_grant, 2665}};
    for (const auto& [button, bx] : row) place(*button, bx, 1420, 224, 104);
    place(cb_close, 2885, 1420, 224, 104);
    cb_close.Cancel = true;

    // The print buffer is never shown; its layout is settled at opening.
    dw_print.Visible = false;
    dw_print.SetDataObject(kPrintLayout);
    dw_1.SetDataObject("vrel_sm_dw_salesheet_batch");

    // The tree's stock pictures, by index.
    for (const char* p : {"LibraryOpen!", "Custom101!", "Custom081!", "DataWindow!", "Report!", "Debug5!",
                          "ScriptYes!", "Hand!", "Compute!"})
        tv_1.AddPicture(p);

    // --- events ---------------------------------------------------------------------
    on("ue_insert", script([this] { return ue_insert(); }));
    dw_1.on("itemchanged", [this](const host::Values& a) {
        return Value(dw_1_itemchanged(a.at(0).lng(), a.at(1).str(), a.at(2).str()));
    });
    dw_print.on("retrievestart", script([this] { return dw_print_retrievestart(); }));
    tv_1.on("constructor", script([this] { return tv_1_constructor(); }));
    tv_1.on("selectionchanged", [this](const host::Values& a) {
        return Value(tv_1_selectionchanged(a.at(0).lng(), a.at(1).lng()));
    });
    cb_refresh.onClicked([this] { return cb_refresh_clicked(); });
    cb_query.onClicked([this] { return cb_query_clicked(); });
    cb_add.onClicked([this] { return cb_add_clicked(); });
    cb_save.onClicked([this] { return cb_save_clicked(); });
    cb_delete.onClicked([this] { return cb_delete_clicked(); });
    cb_audit.onClicked([this] { return cb_audit_clicked(); });
    cb_end.onClicked([this] { return cb_end_clicked(); });
    cb_print.onClicked([this] { return cb_print_clicked(); });
    cb_singleprint.onClicked([this] { return cb_singleprint_clicked(); });
    cb_get.onClicked([this] { return cb_get_clicked(); });
    cb_grant.onClicked([this] { return cb_grant_clicked(); });
    cb_close.onClicked([this] { return cb_close_clicked(); });
}

std::vector<host::Control*> vrel_sm_w_sheet_saleaudit_batch::bottomButtons() {
    return {&cb_add, &cb_audit, &cb_close, &cb_delete, &cb_end, &cb_get, &cb_print, &cb_singleprint, &cb_save,
            &cb_grant};
}

long vrel_sm_w_sheet_saleaudit_batch::create() {
    w_sheet::create();
    // The host constructs the controls: the tree is built a first time, with
    // the initial period, which lists nothing.
    if (!refused()) tv_1.TriggerEvent("constructor");
    return host::defaultResult();
}

long vrel_sm_w_sheet_saleaudit_batch::destroy() {
    w_sheet::destroy();
    return host::defaultResult();
}

long vrel_sm_w_sheet_saleaudit_batch::closequery() {
    w_sheet::closequery();
    // Unsaved changes of the batch sheet (the value still being typed does
    // not count): the operator must confirm that they are lost.
    if (dw_1.ModifiedCount() > 0 && !ask("数据未把保存，确定要退出吗？")) return 1;
    return host::defaultResult();
}

long vrel_sm_w_sheet_saleaudit_batch::resize(long sizeType, long newWidth, long newHeight) {
    w_sheet::resize(sizeType, newWidth, newHeight);
    // The tree and the grid follow the bottom of the window, the grid its
    // right edge too; the bottom buttons follow the bottom, 关闭 the right edge.
    const int li_width = unit16(newWidth + 50);
    const int li_height = unit16(newHeight + 110);
    tv_1.Height = unit16(li_height - 224);
    dw_1.Height = unit16(li_height - 324);
    for (host::Control* b : bottomButtons()) b->Y = unit16(li_height - 280);
    dw_1.Width = unit16(li_width - 942);
    cb_close.X = unit16(li_width - 393);
    return host::defaultResult();
}

// ============================================================================
// Opening
// ============================================================================

long vrel_sm_w_sheet_saleaudit_batch::open() {
    w_sheet::open();
    if (refused()) return host::defaultResult();

    // The operator's rights on the window's buttons.
    if (!applyRights()) return host::defaultResult();

    // The period of the tree: from the server's clock five days back to the
    // end of the workstation's day.
    host::Transaction& tx = framework::sqlca();
    data::readServerDateBack(tx, data::ServerDateStep::FiveDaysBack, idt_from);
    idt_to = host::fn::DateTime(host::RelativeDate(host::Today(), Value(1L)), Value(host::Time{}));
    tv_1.TriggerEvent("constructor");

    dw_1.SetTransObject(tx);
    dw_print.SetTransObject(tx);
    TriggerEvent("ue_insert");

    // The print layout: the optional one when it can be loaded.
    dw_print.SetDataObject(kPreferredPrintLayout);
    if (dw_print.SetTransObject(tx) == -1) {
        dw_print.SetDataObject(kPrintLayout);
        dw_print.SetTransObject(tx);
    }
    return host::defaultResult();
}

bool vrel_sm_w_sheet_saleaudit_batch::applyRights() {
    // The administrator keeps every button; his grant strings are not read.
    if (framework::isAdministrator(operatorCode())) return true;

    // The batch window: without the right to open it, the window closes.
    const std::string batch = data::operatorGrantString(framework::sqlca(), operatorCode(), data::kGrantBatch);
    if (batch.size() < 6 || (kOpenRightTested && !data::grantAt(batch, 1))) {
        tell("您没有对本窗口的操作权限！");
        host::Close(this);
        return false;
    }
    // Each right withheld disables its buttons.
    const std::initializer_list<std::pair<int, std::vector<host::Control*>>> rights = {
        {2, {&cb_add, &cb_save}}, {3, {&cb_audit}}, {4, {&cb_print, &cb_singleprint}}, {5, {&cb_end}},
        {6, {&cb_delete}}};
    for (const auto& [position, buttons] : rights)
        if (!data::grantAt(batch, position))
            for (host::Control* b : buttons) b->SetEnabled(false);

    // The redemption: its right to open governs the redeem button.
    if (!data::grantAt(data::operatorGrantString(framework::sqlca(), operatorCode(), data::kGrantRedeem), 1))
        cb_get.SetEnabled(false);
    // Grants are the administrator's alone.
    cb_grant.SetEnabled(false);
    return true;
}

// ============================================================================
// New batch sheet
// ============================================================================

std::string vrel_sm_w_sheet_saleaudit_batch::nextSheetNumber(const std::string& dateText) {
    host::Transaction& tx = framework::sqlca();
    Value highest = Value::null(host::VType::String);
    if (data::readHighestBatchNumber(tx, Value(dateText), highest) < 0) {
        // Starting the day again at 0001 could hand out a number in use.
        tell("读取单据编号失败！\r\n" + framework::dbErrorText(tx));
        return {};
    }
    const std::string number = nextDayNumber(dateText, highest);
    if (number.empty()) tell("今天的单据编号已经用完，不能再新增单据！");
    return number;
}

long vrel_sm_w_sheet_saleaudit_batch::ue_insert() {
    // Unsaved changes: Yes saves and keeps the sheet; No and Cancel drop them.
    if (dw_1.ModifiedCount() > 0) {
        if (ask("数据未保存，要保存数据吗？")) {
            cb_save.TriggerEvent("clicked");
            return host::defaultResult();
        }
    }
    // The validity: from the day before to 30 days ahead, at the time of day now.
    const Value today = host::Today();
    const Value now = host::Now();
    const Value validFrom = host::fn::DateTime(host::RelativeDate(today, Value(-1L)), now);
    const Value validTo = host::fn::DateTime(host::RelativeDate(today, Value(30L)), now);
    // The number: the date and the day's next sequence.
    const std::string dateText = host::String(today, Value("yyyymmdd")).str();
    const std::string number = nextSheetNumber(dateText);
    if (number.empty()) return host::defaultResult();

    dw_1.Reset();
    const long row = dw_1.InsertRow(0);
    dw_1.SetItem(row, "sheet_no", Value(number));
    dw_1.SetItem(row, "branch_no", Value(gvar.g_branch_no));
    // The five standard face values, each with its price.
    for (int n = 1; n <= 5; ++n) {
        const std::string column = "item_par" + std::to_string(n);
        const std::string item = "000" + std::to_string(n);
        dw_1.SetItem(row, column, Value(item));
        dw_1_itemchanged(row, column, item);
    }
    dw_1.SetItem(row, "approve_flag", Value(data::kBatchEntered));
    dw_1.SetItem(row, "valid_from", validFrom);
    dw_1.SetItem(row, "valid_to", validTo);
    dw_1.SetItem(row, "oper_id", Value(operatorCode()));
    dw_1.SetItem(row, "oper_date", stampNow());
    // The defaults alone are no change of the operator's.
    dw_1.SetItemStatus(row, 0, host::Buffer::Primary, host::ItemStatus::NotModified);
    return host::defaultResult();
}

}  // namespace pickup_bills
