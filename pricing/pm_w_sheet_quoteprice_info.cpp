#include "pricing/pm_w_sheet_quoteprice_info.h"

#include <vector>

#include "data/master_reads.h"
#include "data/pricing.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "framework/structures.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"
#include "pricing/approval.h"
#include "pricing/line_item.h"

namespace pricing {

using framework::gfunc;
using framework::gvar;
using framework::warn;
using host::text::lowerAscii;
using host::text::trimSpace;
using host::text::upperAscii;
using host::Value;
using framework::cellText;
using framework::decimalOrNull;
using framework::startOfToday;
using framework::tellAfterUnit;

namespace {

bool aboveZero(const Value& v) { return !v.isNull() && v.dec().sign() > 0; }

}  // namespace

pm_w_sheet_quoteprice_info::pm_w_sheet_quoteprice_info() : pub_w_sheetno_input("pm_w_sheet_quoteprice_info") {
    Title = "报价单";
    Tag = "报价单";
    dw_1.SetDataObject("pm_dw_quote_head");
    dw_2.SetDataObject("pm_dw_quote_detail");
}

// ============================================================================
// The window: opening, new sheet, saving, deleting
// ============================================================================

long pm_w_sheet_quoteprice_info::open() {
    // The open parameter: sheet number / sheet type, the type upper-cased
    // once here and compared in that form everywhere.
    const std::string parm = host::Message().StringParm;
    is_sheetno = trimSpace(gfunc.pub_f_xsubs(parm, "/", 1));
    is_sheettype = upperAscii(trimSpace(gfunc.pub_f_xsubs(parm, "/", 2)));
    is_tempname = "缺省";
    if (is_sheetno == "''") is_sheetno.clear();
    is_optype = is_sheetno.empty() ? "ADD" : "MOD";
    // The mode.
    if (is_sheettype == "BJ" || is_sheettype == "XJ") {
        const bool bj = quotation();
        is_sheetname = bj ? "报价单" : "询价单";
        is_sheetcode = is_sheettype;
        if (!bj) {
            SetTag("询价单");
            SetTitle("询价单");
        }
        if (wf_oper_grant(this, 1) == 0) return host::defaultResult();
        dw_1.SetDataObject(bj ? "pm_dw_quote_head" : "pm_dw_inquire_head");
        if (framework::hasSqlca()) dw_1.SetTransObject(framework::sqlca());
        if (wf_data_init(bj ? "customer_no" : "sup_no") == 0) {
            host::Close(this);
            return host::defaultResult();
        }
    }
    // The grids set up for their definitions.
    dw_1.uf_getobjects();
    dw_1.uf_display_mask();
    dw_1.uf_changeform();
    dw_2.uf_display_mask();
    SetTag(is_sheetname);
    dw_1.Modify("t_title.Text='" + is_sheetname + "'");
    if (framework::hasSqlca()) dw_2.SetTransObject(framework::sqlca());
    dw_1.SetFocus();
    // No head row (no mode, or nothing to load): nothing to work on.
    const long row = dw_1.GetRow();
    if (row < 1) {
        host::Close(this);
        return host::defaultResult();
    }
    if (is_optype == "ADD") {
        dw_1.SetItem(row, "oper_date", Value(startOfToday()));
        dw_1.SetItem(row, "oper_id", Value(gvar.operinfo.operid));
        dw_1.SetItem(row, "price_date", Value(startOfToday()));
    }
    wf_open_init();
    wf_set_amount();
    return host::defaultResult();
}

long pm_w_sheet_quoteprice_info::ue_new() {
    pub_w_sheetno_input::ue_new();
    dw_1.SetItem(dw_1.GetRow(), "oper_date", Value(startOfToday()));
    dw_1.SetItem(dw_1.GetRow(), "oper_id", Value(gvar.operinfo.operid));
    dw_1.SetItem(dw_1.GetRow(), "price_date", Value(startOfToday()));
    return host::defaultResult();
}

long pm_w_sheet_quoteprice_info::ue_save() {
    wf_save_sheet();
    return host::defaultResult();
}

long pm_w_sheet_quoteprice_info::ue_delsheet() {
    wf_delete_sheet("pm_t_price_rep_detail", "pm_t_price_rep_master");
    return host::defaultResult();
}

// ============================================================================
// Head: the partner, the check before writing, the partner chooser
// ============================================================================

long pm_w_sheet_quoteprice_info::dw_1_itemchanged(long row, const std::string& column, const std::string& data) {
    pub_w_sheetno_input::dw_1_itemchanged(row, column, data);
    if (row < 1) return host::defaultResult();
    const std::string col = lowerAscii(column);
    if (col != "customer_no" && col != "sup_no") return host::defaultResult();
    const std::string known = wf_textset(col, data);
    if (known == "0") {
        dw_1.SetItem(row, col, Value(std::string()));
        return 1;
    }
    // A code typed with blanks around it was found by its trimmed text: the
    // head keeps that code, not the typed text.
    const std::string code = trimSpace(data);
    if (known == "1" && code != data) {
        dw_1.SetItem(row, col, Value(code));
        return 2;
    }
    return host::defaultResult();
}

long pm_w_sheet_quoteprice_info::dw_1_updatestart() {
    const long row = dw_1.GetRow();
    if (row < 1) return 1;
    std::string checks;
    if (is_sheetcode == "BJ") {
        dw_1.SetItem(row, "type_flag", Value("0"));
        checks = "customer_no/S";
    } else if (is_sheetcode == "XJ") {
        dw_1.SetItem(row, "type_flag", Value("1"));
        checks = "sup_no/S";
    }
    if (!wf_update_check(dw_1, row, checks)) return 1;
    return host::defaultResult();
}

long pm_w_sheet_quoteprice_info::dw_1_buttonclicked(long row, long actionReturnCode, const std::string& object) {
    pub_w_sheetno_input::dw_1_buttonclicked(row, actionReturnCode, object);
    if (row < 1 || lowerAscii(object) != "cb_sup_cust") return host::defaultResult();
    if (is_sheettype == "XJ")
        wf_set_supcust("通用选择供应商信息", "S", "supcust_no", dw_1, "sup_no", row);
    else if (is_sheettype == "BJ")
        wf_set_supcust("通用选择客户信息", "C", "supcust_no", dw_1, "customer_no", row);
    return host::defaultResult();
}

// ============================================================================
// Lines: item entry, the check before writing, the item chooser
// ============================================================================

long pm_w_sheet_quoteprice_info::dw_2_itemchanged(long row, const std::string& column, const std::string& data) {
    pub_w_sheetno_input::dw_2_itemchanged(row, column, data);
    // Every change of a line can be saved and must be before approval.
    if (row >= 1) {
        uo_1.uf_cb_enabled(2, true);
        uo_1.uf_cb_enabled(3, false);
    }
    return wf_line_entry(row, column, data, true);
}

long pm_w_sheet_quoteprice_info::dw_2_ue_itemchanged(long row, const std::string& column, const std::string& data) {
    wf_line_entry(row, column, data, false);
    return 0;
}

long pm_w_sheet_quoteprice_info::dw_2_itemerror(long row, const std::string& column, const std::string& data) {
    // The refusal has been explained already: the focus stays, no second message.
    if (ib_line_told) {
        ib_line_told = false;
        return 1;
    }
    return pub_w_sheetno_input::dw_2_itemerror(row, column, data);
}

long pm_w_sheet_quoteprice_info::wf_item_line(const std::string& item, long row) {
    for (long line = 1; line <= dw_2.RowCount(); ++line)
        if (line != row && cellText(dw_2.GetItemString(line, "item_no")) == item) return line;
    return 0;
}

long pm_w_sheet_quoteprice_info::wf_line_entry(long row, const std::string& column, const std::string& data,
                                               bool byOperator) {
    if (row < 1) return host::defaultResult();
    const std::string col = lowerAscii(column);
    framework::ItemInfo item;
    const std::string found = lookUpItem(*this, col, data, item);
    if (found == "0") {
        clearItem(dw_2, row);
        return 1;
    }
    if (found != "1") return host::defaultResult();
    // One line per item: a second line of an item is refused.
    if (const long other = wf_item_line(item.itemNo, row); other > 0) {
        warn("商品[" + item.itemNo + "]已在第" + std::to_string(other) + "行，同一商品不能重复录入！");
        ib_line_told = byOperator;
        return 1;
    }
    fillItem(dw_2, row, item);
    dw_2.SetItem(row, "orgi_price", item.basePrice);
    dw_2.SetItem(row, "pifa_price", item.wholesalePrice);
    dw_2.SetItem(row, "sale_price", item.salePrice);
    if (quotation()) {
        // The operator's entry proposes the customer's own price where it is
        // above 0; otherwise (and for the entry by code) the wholesale price.
        Value quoted = item.wholesalePrice;
        if (byOperator) {
            const long headRow = dw_1.GetRow();
            const std::string customer = headRow > 0 ? cellText(dw_1.GetItemString(headRow, "customer_no")) : "";
            Value custPrice = Value(host::Decimal(0));
            data::readCustomerPrice(framework::sqlca(), Value(customer), Value(item.itemNo), custPrice);
            if (aboveZero(custPrice)) quoted = Value(custPrice.dec());
        }
        dw_2.SetItem(row, "rep_price", quoted);
    }
    fillItemExtras(dw_2, row, item);
    // An item on the last line keeps an empty line below it to type into.
    if (row == dw_2.RowCount()) dw_2.InsertRow(0);
    // An item found under another text than its code keeps its code.
    if (foundUnderOtherText(item, col, data)) return 2;
    return host::defaultResult();
}

long pm_w_sheet_quoteprice_info::dw_2_updatestart() {
    // A line without an item is not written.
    for (long row = dw_2.RowCount(); row >= 1; --row)
        if (cellText(dw_2.GetItemString(row, "item_no")).empty()) dw_2.DeleteRow(row);
    // An approval at another workstation is seen here, or waits for this save.
    if (!holdForSave(*this, framework::sqlca(), data::PriceSheet::Quotation)) {
        ib_check_told = true;
        return 1;
    }
    if (wf_update() == 0) return 1;
    return host::defaultResult();
}

long pm_w_sheet_quoteprice_info::ue_other2() {
    if (dw_1.AcceptText() == -1) return host::defaultResult();
    // The inquiry's supplier narrows the chooser's list; it must exist.
    std::string supplier;
    if (dw_1.hasColumn("sup_no")) {
        const long row = dw_1.GetRow();
        if (row < 1) return host::defaultResult();
        supplier = cellText(dw_1.GetItemString(row, "sup_no"));
    }
    if (!supplier.empty()) {
        Value name;
        if (data::readPartnerName(framework::sqlca(), Value(supplier), name) != 0) {
            warn("对象[" + supplier + "]不存在，请重新输入(选择)！");
            return host::defaultResult();
        }
    }
    // The items on the lines before the choice.
    std::vector<std::string> before;
    for (long line = 1; line <= dw_2.RowCount(); ++line) before.push_back(cellText(dw_2.GetItemString(line, "item_no")));
    framework::pub_s_dwobject parm;
    parm.dw_control = &dw_2;
    parm.objectname = "";
    parm.x = is_sheettype;
    parm.border = supplier;
    if (host::OpenWithParm("bi_w_item_choose", host::Parm::object(parm)) == -1) {
        warn("商品选择窗口[bi_w_item_choose]不能打开！");
        return host::defaultResult();
    }
    if (host::Message().StringParm.empty()) return host::defaultResult();
    // The chosen items get their reference prices (and on a quotation the
    // wholesale price as quoted price) as an entry by code gives them.
    for (long line = 1; line <= dw_2.RowCount(); ++line) {
        const std::string item = cellText(dw_2.GetItemString(line, "item_no"));
        const bool chosen = line > static_cast<long>(before.size()) || before[line - 1] != item;
        if (chosen && !item.empty()) wf_line_entry(line, "item_no", item, false);
    }
    wf_set_amount();
    uo_1.uf_cb_enabled(2, true);
    return host::defaultResult();
}

// ============================================================================
// Saving, approval, the customer's price list
// ============================================================================

int pm_w_sheet_quoteprice_info::wf_save_sheet() {
    // The customer prices of a quotation are the approval's: saving writes
    // the sheet only (and an approved sheet not at all).
    if (wf_save(is_sheetcode) == -1) return -1;
    return 1;
}

long pm_w_sheet_quoteprice_info::ue_approve() {
    pub_w_sheetno_input::ue_approve();
    // Only a stored sheet without unsaved changes is approved.
    if (!wf_approve_ready()) return host::defaultResult();
    host::Transaction& tx = framework::sqlca();
    {
        // The approval mark and, for a quotation, the customer's prices from
        // its stored lines: one unit of work, stamped with the approving
        // operator and the time of the approval. The operator is told only
        // once the unit has ended.
        db::UnitOfWork unit(tx);
        if (!markAndCompare(*this, tx, "pm_t_price_rep_master")) return host::defaultResult();
        const long row = dw_1.GetRow();
        const std::string customer = row > 0 && quotation() ? cellText(dw_1.GetItemString(row, "customer_no")) : "";
        // The quoted prices at the places the lines hold and show.
        const bool written =
            customer.empty() || data::writeCustomerPrices(tx, Value(is_sheetno), Value(customer),
                                                          Value(gvar.operinfo.operid), framework::stampNow(),
                                                          decimalPlaces(dw_2, "rep_price")) == 0;
        if (!written || !unit.commit()) {
            tellApprovalFailed(tx);
            return host::defaultResult();
        }
    }
    showApproved(*this);
    return host::defaultResult();
}

int pm_w_sheet_quoteprice_info::wf_quote_data(const std::string& as_custid) {
    std::vector<data::CustomerPriceRow> rows;
    if (data::readCustomerPriceList(framework::sqlca(), Value(trimSpace(as_custid)), rows) != 0) return 1;
    for (const data::CustomerPriceRow& r : rows) {
        if (wf_item_line(cellText(r.itemNo), 0) > 0) continue;  // one line per item
        // The last line when it has no item yet, else a new one.
        long line = dw_2.RowCount();
        if (line < 1 || !cellText(dw_2.GetItemString(line, "item_no")).empty()) line = dw_2.InsertRow(0);
        if (line < 1) break;
        dw_2.SetItem(line, "item_no", Value(cellText(r.itemNo)));
        dw_2.SetItem(line, "item_subno", r.itemSubno);
        dw_2.SetItem(line, "item_name", r.itemName);
        dw_2.SetItem(line, "unit_no", r.unitNo);
        dw_2.SetItem(line, "item_size", r.itemSize);
        Value quoted = Value(host::Decimal(0));
        for (const Value* candidate : {&r.newPrice, &r.discountedPrice, &r.basePrice, &r.price})
            if (aboveZero(*candidate)) {
                quoted = Value(candidate->dec());
                break;
            }
        dw_2.SetItem(line, "rep_price", quoted);
        dw_2.SetItem(line, "pifa_price", decimalOrNull(r.basePrice));
        dw_2.SetItem(line, "orgi_price", decimalOrNull(r.price));
        dw_2.SetItem(line, "sale_price", decimalOrNull(r.salePrice));
    }
    return 1;
}

}  // namespace pricing
