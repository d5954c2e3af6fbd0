#include "pricing/approval.h"

#include <compare>
#include <vector>

#include "framework/func.h"
#include "framework/sheet_helpers.h"
#include "host/griddef.h"
#include "host/text.h"

namespace pricing {

using host::Value;
using framework::changedElsewhereText;
using framework::dbErrorText;
using framework::tellAfterUnit;

namespace {

// Two values of a column alike as stored: texts without trailing blanks,
// decimals at the column's scale, nulls only alike to nulls.
bool sameStored(const host::ColumnDef& c, const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (c.type == host::VType::String) return host::text::trimSpaceRight(a.str()) == host::text::trimSpaceRight(b.str());
    if (c.type == host::VType::Decimal && c.scale >= 0) return a.dec().round(c.scale) == b.dec().round(c.scale);
    const auto order = compare(a, b);
    return order && *order == std::strong_ordering::equal;
}

}  // namespace

int storedAsShown(host::DataWindow& dw, host::Transaction& tx, const Value& sheetNo, const std::string& ignored) {
    const host::GridDef* def = dw.definition();
    if (!def) return 1;
    host::DataStore stored;
    if (stored.SetDataObject(dw.DataObject()) != 1) return -1;
    // The store only compares values: its drop-down lists are not read (a
    // list with a row counts as filled).
    for (const host::ColumnDef& c : def->columns) {
        host::DataGrid* list = nullptr;
        if (c.edit.style == "dddw" && stored.GetChild(c.name, list) == 1 && list) list->InsertRow(0);
    }
    stored.SetTransObject(tx);
    stored.on("dberror", [](const host::Values&) { return Value(1L); });  // the caller tells
    const long count = stored.Retrieve(sheetNo);
    if (count < 0) return -1;
    std::vector<long> shown;
    for (long r = 1; r <= dw.RowCount(); ++r)
        if (dw.GetItemStatus(r, 0, host::Buffer::Primary) != host::ItemStatus::New) shown.push_back(r);
    if (static_cast<long>(shown.size()) != count) return 0;
    std::vector<bool> matched(static_cast<std::size_t>(count) + 1, false);
    for (long r : shown) {
        long found = 0;
        for (long s = 1; s <= count && !found; ++s) {
            if (matched[static_cast<std::size_t>(s)]) continue;
            bool alike = true;
            for (const host::ColumnDef& c : def->columns)
                if ((c.key || c.updatable) && c.name != ignored && !sameStored(c, dw.GetItem(r, c.name), stored.GetItem(s, c.name))) {
                    alike = false;
                    break;
                }
            if (alike) found = s;
        }
        if (!found) return 0;
        matched[static_cast<std::size_t>(found)] = true;
    }
    return 1;
}

bool markAndCompare(framework::pub_w_sheetno_input& w, host::Transaction& tx, const std::string& headTable) {
    // The mark first: from here on no other workstation's save or approval
    // of the sheet can commit before this unit has ended.
    std::string why;
    if (framework::approveSheet(tx, w.is_sheetno, headTable, why) != 1) {
        tellAfterUnit(tx, "单据审核失败！\r\n" + why, host::Icon::StopSign);
        return false;
    }
    // The prices and the customer come from the screen: only a screen that
    // still shows the stored sheet is approved.
    const Value no(host::text::trimSpace(w.is_sheetno));
    // The head's approval mark is this unit's own.
    int state = storedAsShown(w.dw_1, tx, no, "approve_flag");
    if (state == 1) state = storedAsShown(w.dw_2, tx, no);
    if (state == 0) tellAfterUnit(tx, changedElsewhereText(true), host::Icon::StopSign);
    if (state < 0) tellApprovalFailed(tx);
    return state == 1;
}

void tellApprovalFailed(host::Transaction& tx) {
    tellAfterUnit(tx, "数据库修改错误\r\n" + dbErrorText(tx), host::Icon::StopSign);
}

bool holdForSave(framework::pub_w_sheetno_input& w, host::Transaction& tx, data::PriceSheet sheet) {
    const std::string no = host::text::trimSpace(w.is_sheetno);
    const int rc = data::holdUnapprovedSheet(tx, sheet, Value(no));
    if (rc == 0) return true;
    if (rc == 100)
        tellAfterUnit(tx, "单据[" + no + "]已审核，不能保存！", host::Icon::Information);
    else
        tellAfterUnit(tx, "单据保存失败！\r\n" + dbErrorText(tx), host::Icon::StopSign);
    return false;
}

int decimalPlaces(const host::DataWindow& dw, const std::string& column) {
    const host::GridDef* def = dw.definition();
    if (!def) return -1;
    for (const host::ColumnDef& c : def->columns)
        if (c.name == column) return c.type == host::VType::Decimal ? c.scale : -1;
    return -1;
}

void showApproved(framework::pub_w_sheetno_input& w) {
    w.uo_1.uf_cb_enabled(3, false);
    w.uo_1.cb_select.SetEnabled(false);
    w.dw_1.Modify("datawindow.readonly=yes");
    w.dw_2.Modify("datawindow.readonly=yes");
    w.dw_1.uf_mark(true, "已审核", "2");
}

}  // namespace pricing
