// The batch window's tree of batches (by day, each batch with its bills),
// the loading of a chosen batch, and the refresh, query, redemption, grants
// and close commands.
#include <string>

#include "data/pickup_batch.h"
#include "db/cursor.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/functions.h"
#include "host/message.h"
#include "host/window.h"
#include "pickup_bills/vrel_sm_w_sheet_saleaudit_batch.h"
#include "pickup_bills/pickup_windows.h"

namespace pickup_bills {

using host::Value;

namespace {

// Pictures of the tree's list (1-based).
enum Picture { kRoot = 1, kDay, kBatchEntered, kBatchApproved, kBatchPrinted, kBatchOther, kBillIssued, kBillOther,
               kBillRedeemed };

int batchPicture(const Value& state) {
    if (state == Value(data::kBatchEntered)) return kBatchEntered;
    if (state == Value(data::kBatchApproved)) return kBatchApproved;
    if (state == Value(data::kBatchPrinted)) return kBatchPrinted;
    return kBatchOther;  // voided, any other state and none
}

int billPicture(const Value& state) {
    if (state <= Value("1")) return kBillIssued;  // '0' and '1'
    if (state == Value("2")) return kBillRedeemed;
    return kBillOther;  // voided, any other state and none
}

}  // namespace

// ============================================================================
// The tree
// ============================================================================

long vrel_sm_w_sheet_saleaudit_batch::tv_1_constructor() {
    host::Transaction& tx = framework::sqlca();
    // The batches of the period, in every state, earliest first.
    host::DataStore list;
    list.SetDataObject("vrel_sm_dw_salesheet_batch_query");
    list.SetTransObject(tx);
    const long rows = list.Retrieve(idt_from, idt_to, Value("%"));

    // The tree is built anew: the one top-level item goes with everything below it.
    const long first = tv_1.FindItem(host::TreeNavigation::RootTreeItem, 0);
    if (first > 0) tv_1.DeleteItem(first);
    host::TreeViewItem root = treeItem("批量制单单据列表", "", kRoot, false);
    root.Expanded = true;
    const long rootHandle = tv_1.InsertItemLast(0, root);

    std::string previousDay;
    long dayHandle = 0;
    for (long r = 1; r <= rows; ++r) {
        const std::string sheetNo = list.GetItemString(r, "sheet_no").str();
        const Value state = list.GetItemString(r, "approve_flag");
        const std::string day = host::String(list.GetItemDateTime(r, "oper_date"), Value("yyyy/mm/dd")).str();
        if (day != previousDay) dayHandle = tv_1.InsertItemLast(rootHandle, treeItem(day + "日", day, kDay, true));
        const long batchHandle = tv_1.InsertItemLast(dayHandle, treeItem(sheetNo, sheetNo, batchPicture(state), false));
        // The batch's bills, each with the picture of its state; a failed
        // read ends this batch's list.
        db::Cursor cbill(tx, data::batchBillStatesQuery(), {Value(sheetNo)});
        if (cbill.open() == 0) {
            Value billNo, billState;
            while (cbill.fetch({&billNo, &billState}) == 0)
                tv_1.InsertItemLast(batchHandle, treeItem(billNo.str(), billNo.str(), billPicture(billState), false));
            cbill.close();
        }
        previousDay = day;
    }
    return host::defaultResult();
}

long vrel_sm_w_sheet_saleaudit_batch::tv_1_selectionchanged(long oldhandle, long newhandle) {
    (void)oldhandle;
    host::TreeViewItem item;
    if (tv_1.GetItem(newhandle, item) != 1) return host::defaultResult();
    // A batch node loads its batch; the root, days and bills do nothing.
    if (item.Level == 3) dw_1.Retrieve(Value(item.Data.str()));
    return host::defaultResult();
}

// ============================================================================
// Window commands
// ============================================================================

long vrel_sm_w_sheet_saleaudit_batch::cb_refresh_clicked() {
    tv_1.TriggerEvent("constructor");
    return host::defaultResult();
}

long vrel_sm_w_sheet_saleaudit_batch::cb_query_clicked() {
    // Whole days: the first from 00:00:00, the last up to its end.
    if (!askPeriod(idt_from, idt_to)) return host::defaultResult();
    tv_1.TriggerEvent("constructor");
    return host::defaultResult();
}

long vrel_sm_w_sheet_saleaudit_batch::cb_get_clicked() {
    host::Open("vrel_sm_dw_salesheet_get");
    return host::defaultResult();
}

long vrel_sm_w_sheet_saleaudit_batch::cb_grant_clicked() {
    host::Open("vrel_sm_w_grant");
    return host::defaultResult();
}

long vrel_sm_w_sheet_saleaudit_batch::cb_close_clicked() {
    host::Close(this);
    return host::defaultResult();
}

}  // namespace pickup_bills
