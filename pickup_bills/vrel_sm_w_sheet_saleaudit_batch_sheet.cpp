// The batch window's entry grid: its item-changed rules (face-value prices,
// the split of the total into cash and cheque), the add button and the save.
#include <string>
#include <utility>

#include "data/master_reads.h"
#include "data/pickup_batch.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"
#include "framework/sheet_helpers.h"
#include "pickup_bills/vrel_sm_w_sheet_saleaudit_batch.h"
#include "pickup_bills/pickup_windows.h"

namespace pickup_bills {

using framework::gvar;
using host::Value;

namespace {

// The batch's amounts, face values and counts, none of which may be
// negative, with the labels the sheet shows them under.
constexpr std::pair<const char*, const char*> kNotNegative[] = {
    {"sheet_amt", "总金额"},     {"cash_amt", "现金金额"},   {"cheque_amt", "支票金额"}, {"cheque_num", "支票张数"},
    {"par1_price", "面值1"},     {"par1_num", "数量1"},      {"par2_price", "面值2"},    {"par2_num", "数量2"},
    {"par3_price", "面值3"},     {"par3_num", "数量3"},      {"par4_price", "面值4"},    {"par4_num", "数量4"},
    {"par5_price", "面值5"},     {"par5_num", "数量5"},      {"par6_price", "面值6"},    {"par6_num", "数量6"},
};

// A typed amount as a number; the empty text is no amount (null).
Value typedAmount(const std::string& data) {
    if (host::text::trimSpace(data).empty()) return Value::null(host::VType::Decimal);
    return host::Dec(Value(data));
}

}  // namespace

// ============================================================================
// Entry rules
// ============================================================================

long vrel_sm_w_sheet_saleaudit_batch::dw_1_itemchanged(long row, const std::string& column, const std::string& data) {
    const std::string col = host::text::lowerAscii(column);
    // A face-value item brings its wholesale price as the face value: 0 when
    // the item master has no such item, null when the item has no price.
    if (col.size() > 1 && col.substr(0, col.size() - 1) == "item_par") {
        Value price(host::Decimal(0));
        data::readItemBasePrice(framework::sqlca(), Value(data), price);
        dw_1.SetItem(row, col.substr(col.size() - 4) + "_price", price.isNull() ? Value::null(host::VType::Decimal)
                                                                                   : price);
        return host::defaultResult();
    }
    // A new total goes wholly to the cheque side; the operator then types
    // the cash part (or the cheque part), and the other part is the rest.
    if (col == "sheet_amt") {
        dw_1.SetItem(row, "cash_amt", Value(host::Decimal(0)));
        dw_1.SetItem(row, "cheque_amt", typedAmount(data));
    } else if (col == "cash_amt") {
        dw_1.SetItem(row, "cheque_amt", dw_1.GetItemDecimal(row, "sheet_amt") - typedAmount(data));
    } else if (col == "cheque_amt") {
        dw_1.SetItem(row, "cash_amt", dw_1.GetItemDecimal(row, "sheet_amt") - typedAmount(data));
    }
    return host::defaultResult();
}

long vrel_sm_w_sheet_saleaudit_batch::cb_add_clicked() {
    TriggerEvent("ue_insert");
    return host::defaultResult();
}

// ============================================================================
// Saving
// ============================================================================

long vrel_sm_w_sheet_saleaudit_batch::cb_save_clicked() {
    // The value still being typed counts like the others: it is accepted
    // before the checks, so that the checks see what will be written.
    if (dw_1.AcceptText() != 1) return host::defaultResult();
    const long row = dw_1.GetRow();
    if (row <= 0) return host::defaultResult();

    // The checks, on the grid's values, first failure told.
    const Value state = dw_1.GetItemString(row, "approve_flag");
    if (!state.isNull() && state > Value(data::kBatchEntered)) {
        tell("单据已审核，不能修改！");
        return host::defaultResult();
    }
    const Value customer = dw_1.GetItemString(row, "customer_no");
    if (blank(customer)) {
        tell("请输入客户！");
        return host::defaultResult();
    }
    const Value validFrom = dw_1.GetItemDateTime(row, "valid_from");
    if (validFrom.isNull()) {
        tell("请输入有效开始日期！");
        return host::defaultResult();
    }
    const Value validTo = dw_1.GetItemDateTime(row, "valid_to");
    if (validTo.isNull()) {
        tell("请输入有效截止日期！");
        return host::defaultResult();
    }
    if (validFrom > validTo) {
        tell("有效开始日期不能大于截止日期！");
        return host::defaultResult();
    }
    // No amount, face value or count of a batch is below zero.
    for (const auto& [column, label] : kNotNegative) {
        const Value v = dw_1.GetItemNumber(row, column);
        if (!v.isNull() && host::Dec(v).dec().sign() < 0) {
            tell(std::string(label) + "不能为负数！");
            return host::defaultResult();
        }
    }
    const Value balance = dw_1.GetItemNumber(row, "balance_amt");
    if (balance.isNull()) {
        tell("没有数据！");
        return host::defaultResult();
    }
    if (!balance.dec().isZero()) {
        tell("余额不为零！");
        return host::defaultResult();
    }
    const Value total = dw_1.GetItemNumber(row, "sheet_amt");
    if (!total.isNull() && total.dec().isZero()) {
        tell("单据金额不能为零！");
        return host::defaultResult();
    }

    // The write: one unit of work. The stored batch is read again inside
    // it, so that a batch approved meanwhile at another workstation is not
    // overwritten from this screen.
    host::Transaction& tx = framework::sqlca();
    db::UnitOfWork unit(tx);
    Value stored = Value::null(host::VType::String);
    const int read = data::readBatchState(tx, dw_1.GetItemString(row, "sheet_no"), stored);
    if (read == 0 && !stored.isNull() && stored > Value(data::kBatchEntered)) {
        framework::tellAfterUnit(tx, "单据已审核，不能修改！", host::Icon::Information);
        return host::defaultResult();
    }
    // A failed write (a batch number stored meanwhile by another
    // workstation, say) is told with the database's code and text once the
    // unit has been rolled back; the grid keeps what the operator typed.
    if (read < 0 || dw_1.Update(true, false) != 1 || !unit.commit()) {
        framework::tellAfterUnit(tx, "数据保存失败！\r\n" + framework::dbErrorText(tx), host::Icon::Information);
        return host::defaultResult();
    }
    dw_1.ResetUpdate();
    tell("数据保存成功！");
    // The tree lists the batch as stored.
    cb_refresh.TriggerEvent("clicked");
    return host::defaultResult();
}

}  // namespace pickup_bills
