#include "pricing/pm_w_sheet_priceaudit_info.h"

#include "data/pricing.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/ini.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"
#include "pricing/approval.h"
#include "pricing/line_item.h"

namespace pricing {

using framework::gfunc;
using framework::gvar;
using host::text::lowerAscii;
using host::text::trimSpace;
using host::text::upperAscii;
using host::Value;
using framework::cellText;
using framework::decimalOrNull;
using framework::startOfToday;
using framework::tellAfterUnit;

namespace {

// One price kind: its letter, its code in price_type, the window title.
struct Kind {
    const char* letter;
    const char* code;
    const char* title;
};

constexpr Kind kKinds[] = {
    {"P", "0", "调进货价单"}, {"B", "1", "调批发价单"}, {"R", "2", "调零售价单"},
    {"C", "C", "调成本价单"}, {"V", "V", "调会员价单"},
};

const Kind* kindOfLetter(const std::string& letter) {
    for (const Kind& k : kKinds)
        if (letter == k.letter) return &k;
    return nullptr;
}

const Kind* kindOfCode(const std::string& code) {
    for (const Kind& k : kKinds)
        if (code == k.code) return &k;
    return nullptr;
}

// A number mask widened to show up to `places` decimal places: "#,##0.00"
// and 4 give "#,##0.00##". A mask of another kind (sections, texts) stays.
std::string widenedMask(const std::string& mask, int places) {
    if (mask.empty() || mask.find_first_not_of("#0,.") != std::string::npos) return mask;
    const std::size_t dot = mask.find('.');
    const int shown = dot == std::string::npos ? 0 : static_cast<int>(mask.size() - dot - 1);
    std::string out = dot == std::string::npos ? mask + "." : mask;
    for (int i = shown; i < places; ++i) out += '#';
    return shown < places ? out : mask;
}

// A date some days after today, at 00:00:00.
Value daysFromToday(long days) {
    Value d = host::RelativeDate(Value(host::clockNow().date), Value(days));
    return Value(host::DateTime{d.date(), host::Time{}});
}

}  // namespace

pm_w_sheet_priceaudit_info::pm_w_sheet_priceaudit_info() : pub_w_sheetno_input("pm_w_sheet_priceaudit_info") {
    Title = "调价单";
    Tag = "调价单";
    dw_1.SetDataObject("pm_dw_price_head");
    dw_2.SetDataObject("pm_dw_price_detail");
}

// ============================================================================
// The window: opening, new sheet, saving, deleting
// ============================================================================

long pm_w_sheet_priceaudit_info::open() {
    // The kind letter of the open parameter; a stored sheet opened without
    // one is the kind it was entered with.
    const std::string parm = host::Message().StringParm;
    is_pricetype = upperAscii(trimSpace(gfunc.pub_f_xsubs(parm, "/", 3)));
    if (!kindOfLetter(is_pricetype)) {
        const std::string stored = wf_stored_kind(trimSpace(gfunc.pub_f_xsubs(parm, "/", 1)));
        if (!stored.empty()) is_pricetype = stored;
    }
    const Kind* kind = kindOfLetter(is_pricetype);
    // The title, and for the cost kind the head with the branch scope, whose
    // list starts with the entry for every branch.
    if (kind) SetTitle(kind->title);
    if (kind && is_pricetype == "C") {
        dw_1.SetDataObject("pm_dw_price_head_cost");
        if (framework::hasSqlca()) dw_1.SetTransObject(framework::sqlca());
        host::DataGrid* branches = nullptr;
        if (dw_1.GetChild("branch_no", branches) == 1 && branches) {
            if (framework::hasSqlca()) branches->SetTransObject(framework::sqlca());
            branches->Retrieve();
            const long first = branches->InsertRow(1);
            if (first > 0) {
                branches->SetItem(first, "branch_no", Value("*"));
                branches->SetItem(first, "branch_name", Value("<<全部>>"));
            }
        }
        dw_1.TriggerEvent("constructor");
    }
    // The operator's right, then the framework's loading of the sheet.
    if (wf_oper_grant(this, 1) == 0) return host::defaultResult();
    wf_open_init();
    if (wf_data_init("") == 0) {
        host::Close(this);
        return host::defaultResult();
    }
    const bool isNew = is_optype == "ADD";
    // A new sheet: today's date, the operator, and the first line valid
    // from today for 30 days. A stored sheet opens as it was stored.
    if (isNew) {
        dw_1.SetItem(dw_1.GetRow(), "oper_date", Value(startOfToday()));
        dw_1.SetItem(dw_1.GetRow(), "oper_id", Value(gvar.operinfo.operid));
        const long line = dw_2.GetRow();
        if (line > 0) {
            dw_2.SetItem(line, "start_date", Value(startOfToday()));
            dw_2.SetItem(line, "end_date", daysFromToday(30));
        }
    }
    // The kind's code: written into a new head, and the initial value of
    // every head row the framework inserts later. The cost sheet's lines
    // take their old price from the item entry, not from the operator.
    if (kind) {
        const std::string code = kind->code;
        if (isNew) dw_1.SetItem(dw_1.GetRow(), "price_type", Value(code));
        dw_1.Modify("price_type.Initial='" + code + "'");
        if (code == "C") dw_2.Modify("old_price.TabSequence='0'");
    }
    // The kind of an open sheet does not change.
    dw_1.Modify("price_type.protect='1'");
    wf_set_amount();
    return host::defaultResult();
}

std::string pm_w_sheet_priceaudit_info::wf_stored_kind(const std::string& sheetNo) {
    if (sheetNo.empty() || !framework::hasSqlca()) return {};
    Value code;
    if (data::readPriceSheetType(framework::sqlca(), Value(sheetNo), code) != 0) return {};
    const Kind* k = kindOfCode(upperAscii(cellText(code)));
    return k ? k->letter : std::string();
}

long pm_w_sheet_priceaudit_info::ue_other2() {
    pub_w_sheetno_input::ue_other2();
    return host::defaultResult();
}

long pm_w_sheet_priceaudit_info::ue_save() {
    wf_save_sheet();
    return host::defaultResult();
}

long pm_w_sheet_priceaudit_info::ue_new() {
    pub_w_sheetno_input::ue_new();
    dw_1.SetItem(dw_1.GetRow(), "oper_date", Value(startOfToday()));
    dw_1.SetItem(dw_1.GetRow(), "oper_id", Value(gvar.operinfo.operid));
    return host::defaultResult();
}

long pm_w_sheet_priceaudit_info::ue_delsheet() {
    pub_w_sheetno_input::ue_delsheet();
    wf_delete_sheet("pm_t_price_flow_detial", "pm_t_flow_main");
    return host::defaultResult();
}

// ============================================================================
// Head
// ============================================================================

long pm_w_sheet_priceaudit_info::dw_1_itemchanged(long row, const std::string& column, const std::string& data) {
    pub_w_sheetno_input::dw_1_itemchanged(row, column, data);
    if (row < 1 || lowerAscii(column) != "price_type") return host::defaultResult();
    // No lines, or one line without an item: nothing to reprice.
    const long lines = dw_2.RowCount();
    if (lines == 0) return host::defaultResult();
    if (lines == 1 && cellText(dw_2.GetItemString(1, "item_no")).empty()) return host::defaultResult();
    const int answer = host::MessageBox(gvar.apptitle,
                                        "您是否要改变当前单据的[调价类型],\n注意:选[是],价格将随着改变!",
                                        host::Icon::Exclamation, host::Buttons::YesNoCancel, 2);
    if (answer != 1) return 1;  // the head keeps its kind, the lines their prices
    wf_price_change(data);
    return host::defaultResult();
}

long pm_w_sheet_priceaudit_info::dw_1_updatestart() {
    if (dw_1.GetRow() < 1) return 1;
    if (dw_1.AcceptText() == -1) return 1;
    return host::defaultResult();
}

// ============================================================================
// Lines: item entry, validity dates, the check before writing
// ============================================================================

long pm_w_sheet_priceaudit_info::dw_2_constructor() {
    pub_w_sheetno_input::dw_2_constructor();
    // The money mask shows two places; the approval writes every place the
    // line holds, so the new price shows them all.
    const std::string shown = dw_2.Describe("new_price.format");
    const std::string widened = widenedMask(shown, decimalPlaces(dw_2, "new_price"));
    if (widened != shown) dw_2.Modify("new_price.format='" + widened + "'");
    return host::defaultResult();
}

long pm_w_sheet_priceaudit_info::dw_2_itemchanged(long row, const std::string& column, const std::string& data) {
    return wf_line_entry(row, column, data);
}

long pm_w_sheet_priceaudit_info::dw_2_ue_itemchanged(long row, const std::string& column, const std::string& data) {
    wf_line_entry(row, column, data);
    return 0;
}

long pm_w_sheet_priceaudit_info::wf_line_entry(long row, const std::string& column, const std::string& data) {
    if (row < 1) return host::defaultResult();
    // Every change of a line can be saved and must be before approval.
    uo_1.uf_cb_enabled(2, true);
    uo_1.uf_cb_enabled(3, false);
    // A value in the last line keeps an empty line below it.
    if (row == dw_2.RowCount() && !data.empty()) {
        const long added = dw_2.InsertRow(0);
        if (added > 0) {
            dw_2.SetItem(added, "start_date", Value(startOfToday()));
            dw_2.SetItem(added, "end_date", daysFromToday(gvar.query_day));
        }
    }
    const std::string col = lowerAscii(column);
    if ((col == "start_date" || col == "end_date") && !wf_check_date(row, col, data)) return 2;
    // The item of the line.
    framework::ItemInfo item;
    const std::string found = lookUpItem(*this, col, data, item);
    if (found == "0") {
        clearItem(dw_2, row);
        return 1;
    }
    if (found != "1") return host::defaultResult();
    fillItem(dw_2, row, item);
    // An item found under another text than its code keeps its code.
    const long result = foundUnderOtherText(item, col, data) ? 2 : host::defaultResult();
    const long headRow = dw_1.GetRow();
    if (headRow < 1) return result;
    // The old price of the sheet's kind; the cost sheet starts from the
    // purchase price.
    const std::string code = cellText(dw_1.GetItemString(headRow, "price_type"));
    if (code == "0" || code == "C")
        dw_2.SetItem(row, "old_price", item.basePrice);
    else if (code == "1")
        dw_2.SetItem(row, "old_price", item.wholesalePrice);
    else if (code == "2")
        dw_2.SetItem(row, "old_price", item.salePrice);
    else if (code == "V")
        dw_2.SetItem(row, "old_price", item.vipPrice);
    fillItemExtras(dw_2, row, item);
    // The quantity that weighs the difference: the item's stock in every
    // branch (kept as it was when the item has no stock row).
    Value stock = Value::null(host::VType::Decimal);
    if (data::readItemStockTotal(framework::sqlca(), Value(item.itemNo), stock) == 0 && !stock.isNull())
        dw_2.SetItem(row, "buy_qnty", Value(stock.dec()));
    return result;
}

bool pm_w_sheet_priceaudit_info::wf_check_date(long row, const std::string& column, const std::string& data) {
    // The range runs from the start day's 00:00:00 to the end day's 23:59:59.
    Value start, end;
    const Value entered = host::fn::IsDate(Value(data)).boolean() ? host::fn::Date(Value(data)) : Value();
    if (column == "start_date") {
        if (!entered.isNull()) start = Value(host::DateTime{entered.date(), host::Time{}});
        end = dw_2.GetItemDateTime(row, "end_date");
    } else {
        start = dw_2.GetItemDateTime(row, "start_date");
        if (!entered.isNull()) end = Value(host::DateTime{entered.date(), host::Time{23, 59, 59, 0}});
    }
    if (start.isNull() || end.isNull()) return true;
    if (!(start.datetime() > end.datetime())) return true;
    host::MessageBox(gvar.apptitle, "开始日期不能大于结束日期", host::Icon::Information, host::Buttons::OK, 1);
    dw_2.SetItem(row, column, Value::null(host::VType::DateTime));
    return false;
}

long pm_w_sheet_priceaudit_info::dw_2_updatestart() {
    if (dw_2.AcceptText() == -1) return 1;
    long count = dw_2.RowCount();
    for (long row = 1; row <= count; ++row) {
        // A line without an item is dropped (a code of blanks is a code).
        const Value item = dw_2.GetItemString(row, "item_no");
        if (item.isNull() || item.str().empty()) {
            dw_2.DeleteRow(row);
            --row;
            --count;
            continue;
        }
        const Value start = dw_2.GetItemDateTime(row, "start_date");
        const Value end = dw_2.GetItemDateTime(row, "end_date");
        if (!start.isNull() && !end.isNull() && start.datetime() > end.datetime()) {
            // Told once the save's unit has ended.
            framework::tellAfterUnit(framework::sqlca(),
                                     "开始日期不能大于终止日期(第" + std::to_string(row) + "行)",
                                     host::Icon::Information);
            ib_check_told = true;
            return 1;
        }
    }
    // An approval at another workstation is seen here, or waits for this save.
    if (!holdForSave(*this, framework::sqlca(), data::PriceSheet::Adjustment)) {
        ib_check_told = true;
        return 1;
    }
    if (wf_update() == 0) return 1;
    return host::defaultResult();
}

// ============================================================================
// Old prices, rounding and formula
// ============================================================================

int pm_w_sheet_priceaudit_info::wf_price_change(const std::string& as_pricetype) {
    const long lines = dw_2.RowCount();
    if (lines == 0) return 0;
    for (long row = 1; row <= lines; ++row) {
        const std::string item = cellText(dw_2.GetItemString(row, "item_no"));
        if (item.empty()) continue;
        Value basePrice, salePrice, price, vipPrice;
        if (data::readItemPrices(framework::sqlca(), Value(item), basePrice, salePrice, price, vipPrice) != 0)
            continue;
        if (as_pricetype == "0")
            dw_2.SetItem(row, "old_price", decimalOrNull(price));
        else if (as_pricetype == "1")
            dw_2.SetItem(row, "old_price", decimalOrNull(basePrice));
        else if (as_pricetype == "2")
            dw_2.SetItem(row, "old_price", decimalOrNull(salePrice));
        else if (as_pricetype == "V")
            dw_2.SetItem(row, "old_price", decimalOrNull(vipPrice));
    }
    return 1;
}

int pm_w_sheet_priceaudit_info::wf_set_decimal() {
    // decimal_point: the places kept, rounded or truncated, and the format.
    // Unprocessed prices keep every place they have (the column holds four),
    // and the approval writes them all: the format shows them.
    struct Rule {
        const char* setting;
        int places;
        bool truncate;
        const char* format;
    };
    static constexpr Rule kRules[] = {
        {"不处理", -1, false, "###0.00##"}, {"角", 1, false, "###0.0"},     {"元", 0, false, "###0"},
        {"抹零到角", 1, true, "###0.0"},  {"抹零到元", 0, true, "###0"},
    };
    const std::string setting = host::ProfileString(gvar.initfile, "app_env", "decimal_point", "不处理");
    const Rule* rule = nullptr;
    for (const Rule& r : kRules)
        if (setting == r.setting) rule = &r;
    for (long row = 1; row <= dw_2.RowCount(); ++row) {
        Value price = gfunc.pub_f_dec2dec(dw_2.GetItemDecimal(row, "new_price"));
        if (rule) {
            if (!price.isNull() && rule->places >= 0)
                price = Value(rule->truncate ? price.dec().truncate(rule->places) : price.dec().round(rule->places));
            dw_2.Modify(std::string("new_price.format='") + rule->format + "'");
        }
        dw_2.SetItem(row, "new_price", price);
    }
    return 1;
}

long pm_w_sheet_priceaudit_info::ue_formula() {
    gfunc.pub_f_colvalue(dw_2, "sheet", "formula");
    if (host::Message().StringParm.empty()) return host::defaultResult();
    wf_set_decimal();
    wf_set_amount();
    uo_1.uf_cb_enabled(2, true);
    uo_1.uf_cb_enabled(3, false);
    return host::defaultResult();
}

// ============================================================================
// Saving and approval
// ============================================================================

std::string pm_w_sheet_priceaudit_info::wf_kind_code() {
    const long row = dw_1.GetRow();
    if (row < 1) return {};
    return lowerAscii(cellText(dw_1.GetItemString(row, "price_type")));
}

int pm_w_sheet_priceaudit_info::wf_save_sheet() {
    if (dw_1.AcceptText() == -1) return -1;
    if (dw_1.GetRow() < 1) return -1;
    // The operator confirms which price the sheet adjusts.
    const std::string code = wf_kind_code();
    std::string name = code;
    if (code == "0")
        name = "基准价";
    else if (code == "1")
        name = "批发价";
    else if (code == "2")
        name = "零售价";
    else if (code == "v")
        name = "会员价";
    else if (code == "c")
        name = "成本价";
    if (host::MessageBox(gvar.apptitle, "请确认您调的是商品的[" + name + "]!", host::Icon::Exclamation,
                         host::Buttons::YesNoCancel, 1) != 1)
        return -1;
    if (wf_save("PA") == -1) return -1;
    return 1;
}

long pm_w_sheet_priceaudit_info::ue_approve() {
    pub_w_sheetno_input::ue_approve();
    // Only a stored sheet without unsaved changes is approved.
    if (!wf_approve_ready()) return host::defaultResult();
    host::Transaction& tx = framework::sqlca();
    // The approval mark and every price of the sheet are one unit of work:
    // all of it is committed, or nothing. The operator is told only once
    // the unit has ended.
    {
        db::UnitOfWork unit(tx);
        if (!markAndCompare(*this, tx, "pm_t_flow_main")) return host::defaultResult();
        if (dw_1.GetRow() < 1) return host::defaultResult();
        const std::string kind = wf_kind_code();
        // A cost sheet names the branch (or "*") whose cost prices it sets.
        std::string scope;
        if (kind == "c" && !wf_branch_scope(scope)) {
            tellApprovalFailed(tx);
            return host::defaultResult();
        }
        if (kind == "c" && scope.empty()) {
            tellAfterUnit(tx, "[调价范围]不能为空，请输入！", host::Icon::Exclamation);
            return host::defaultResult();
        }
        if (!wf_apply_prices(kind, scope) || !unit.commit()) {
            tellApprovalFailed(tx);
            return host::defaultResult();
        }
    }
    showApproved(*this);
    return host::defaultResult();
}

bool pm_w_sheet_priceaudit_info::wf_branch_scope(std::string& scope) {
    // The cost head shows it; a cost sheet taken into the window of another
    // kind keeps it in its stored head only.
    if (dw_1.hasColumn("branch_no")) {
        scope = cellText(dw_1.GetItemString(1, "branch_no"));
        return true;
    }
    Value branch;
    const int rc = data::readPriceSheetBranch(framework::sqlca(), Value(trimSpace(is_sheetno)), branch);
    if (rc < 0) return false;
    scope = rc == 0 ? cellText(branch) : std::string();
    return true;
}

bool pm_w_sheet_priceaudit_info::wf_apply_prices(const std::string& kind, const std::string& branch) {
    host::Transaction& tx = framework::sqlca();
    const bool cost = kind == "c";
    data::ItemPrice column = data::ItemPrice::Purchase;
    if (kind == "0")
        column = data::ItemPrice::Purchase;
    else if (kind == "1")
        column = data::ItemPrice::Wholesale;
    else if (kind == "2")
        column = data::ItemPrice::Retail;
    else if (kind == "v")
        column = data::ItemPrice::Member;
    else if (!cost)
        return true;  // a kind that writes no price
    // The price written is the line's at the column's places, as the line
    // shows it and as both backends store it.
    const int places = decimalPlaces(dw_2, "new_price");
    for (long row = 1; row <= dw_2.RowCount(); ++row) {
        const Value item = dw_2.GetItemString(row, "item_no");
        if (item.isNull() || item.str().empty()) continue;
        Value price = dw_2.GetItemDecimal(row, "new_price");
        if (!price.isNull() && places >= 0) price = Value(price.dec().round(places));
        if (price.isNull() || price.dec().sign() < 0) continue;
        if (cost) {
            // A cost price of 0 is no price; an item without stock in the
            // branch has no cost price there to change.
            if (price.dec().sign() == 0) continue;
            if (data::updateCostPrice(tx, item, price, branch) < 0)
                return false;
        } else if (data::updateItemPrice(tx, column, item, price) != 0) {
            return false;  // a database error, or no such item
        }
    }
    return true;
}

}  // namespace pricing
