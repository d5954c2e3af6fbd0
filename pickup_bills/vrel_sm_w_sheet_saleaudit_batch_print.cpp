// Printing the pick-up bills: the whole batch shown in the entry grid, once
// (marking it printed; a second print is the administrator's), and a range
// of bills chosen by the last eight digits of their printed numbers (the
// administrator's, without touching any state). Both gather the bills in
// the hidden print grid dw_print, one retrieve per bill appended to the
// rows before, and send it to the printer as one job.
#include <string>

#include "data/pickup_batch.h"
#include "data/pickup_print.h"
#include "db/cursor.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/message.h"
#include "host/ui.h"
#include "host/window.h"
#include "pickup_bills/pickup_windows.h"
#include "pickup_bills/vrel_sm_w_sheet_saleaudit_batch.h"

namespace pickup_bills {

using framework::gvar;
using host::Value;

namespace {

// Asks the operator for a text with the text input dialog; "" when he
// cancelled (or the dialog could not open).
std::string askText(const std::string& prompt) {
    host::Message().StringParm.clear();
    if (host::OpenWithParm("vrel_sm_w_salesheet_batch_input", host::Parm(prompt)) != 1) return {};
    return host::Message().StringParm;
}

// The last eight characters of eight zeros followed by the answer: 123
// gives 00000123, 123456789 gives 23456789.
std::string eightDigits(const std::string& answer) {
    std::string s = "00000000" + answer;
    return s.substr(s.size() - 8);
}

// The bill whose printed number ends with `digits`: 0 one (its number and
// state read), 100 none, 2 more than one, -1 a failed read.
int findBillByNumberEnd(host::Transaction& tx, const std::string& digits, Value& billNo, Value& state) {
    db::UnitOfWork reading(tx);  // reads only; its end rolls back
    db::Cursor cbill(tx, data::billsByNumberEndQuery(), {Value("%" + digits)});
    if (cbill.open() != 0) return -1;
    Value more, moreState;
    const int found = cbill.fetch({&billNo, &state});
    const int second = found == 0 ? cbill.fetch({&more, &moreState}) : 100;
    cbill.close();
    if (found < 0 || second < 0) return -1;
    if (found == 100) return 100;
    return second == 0 ? 2 : 0;
}

bool allDigits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// ============================================================================
// Printing a batch
// ============================================================================

long vrel_sm_w_sheet_saleaudit_batch::cb_print_clicked() {
    // The batch of the entry grid's current row, as loaded.
    const long row = dw_1.GetRow();
    if (row <= 0) return host::defaultResult();
    const Value sheetNo = dw_1.GetItemString(row, "sheet_no");
    const std::string state = framework::cellText(dw_1.GetItemString(row, "approve_flag"));

    // Only an approved batch prints; a printed one again only by the administrator.
    if (state == data::kBatchEntered) {
        tell("该单据没有审核！");
        return host::defaultResult();
    }
    if (state == data::kBatchPrinted) {
        if (!framework::isAdministrator(gvar.operinfo.operid)) {
            tell("该单据已经打印过！\r\n只有系统管理员" + gvar.admin_oper_id + "才有权限再次打印。");
            return host::defaultResult();
        }
        if (!ask("该单据已经打印过！\r\n确定要再次打印吗？")) return host::defaultResult();
    } else if (state == data::kBatchVoided) {
        tell("该单据已经作废，不可打印！");
        return host::defaultResult();
    }

    // The batch's bills into the print grid, in the order of their lines,
    // and the batch marked printed: one unit of work, committed before the
    // job is sent, so that a further print needs the administrator even
    // when the job fails.
    host::Transaction& tx = framework::sqlca();
    const std::string failed = "单据打印失败！\r\n";
    dw_print.Reset();
    {
        db::UnitOfWork unit(tx);
        db::Cursor cbill(tx, data::batchPrintBillsQuery(), {sheetNo});
        bool ok = cbill.open() == 0;
        std::string why = ok ? std::string() : framework::dbErrorText(tx);
        Value billNo;
        int rc = 0;
        while (ok && (rc = cbill.fetch({&billNo})) == 0) {
            if (dw_print.Retrieve(billNo) < 0) {
                ok = false;
                why = framework::dbErrorText(tx);
            }
        }
        if (ok && rc < 0) {
            ok = false;
            why = framework::dbErrorText(tx);
        }
        // The mark holds only while the batch is as the window showed it.
        if (ok) {
            rc = data::markBatchPrinted(tx, sheetNo, state);
            if (rc < 0) {
                ok = false;
                why = framework::dbErrorText(tx);
            } else if (rc == 100) {
                unit.rollback();
                if (cbill.isOpen()) cbill.close();
                dw_print.Reset();
                dw_1.Retrieve(sheetNo);
                tell(framework::cellText(dw_1.RowCount() > 0 ? dw_1.GetItemString(1, "approve_flag") : Value()) ==
                             data::kBatchVoided
                         ? "该单据已经作废，不可打印！"
                         : "该单据已经打印过！");
                return host::defaultResult();
            }
        }
        if (ok && !unit.commit()) {
            ok = false;
            why = framework::dbErrorText(tx);
        }
        if (!ok) {
            framework::tellAfterUnit(tx, failed + why, host::Icon::Information);
            unit.rollback();
            dw_print.Reset();
            return host::defaultResult();
        }
        if (cbill.isOpen()) cbill.close();
    }

    // All bills in one job; the grid then shows the batch printed (the tree
    // keeps its picture until it is refreshed).
    dw_print.Print();
    dw_1.Retrieve(sheetNo);
    return host::defaultResult();
}

// ============================================================================
// Printing a range of bills
// ============================================================================

long vrel_sm_w_sheet_saleaudit_batch::cb_singleprint_clicked() {
    if (!framework::isAdministrator(gvar.operinfo.operid)) {
        tell("只有用户" + gvar.admin_oper_id + "才有权限单独打印提货单！");
        return host::defaultResult();
    }
    dw_print.Reset();

    // The first and the last bill number of the range, each the last eight
    // digits; no last number prints the first alone.
    const std::string firstAnswer = askText("请输入打印起始提货单号(后8位)：");
    if (firstAnswer.empty()) return host::defaultResult();
    const std::string lastAnswer = askText("请输入打印截至提货单号(后8位)：");
    const std::string first = eightDigits(firstAnswer);
    const std::string last = lastAnswer.empty() ? first : eightDigits(lastAnswer);
    // Bill numbers are digits; anything else would be a pattern, not a number.
    if (!allDigits(first) || !allDigits(last)) {
        tell("提货单号只能是数字！");
        return host::defaultResult();
    }

    host::Transaction& tx = framework::sqlca();
    for (long long n = std::stoll(first), end = std::stoll(last); n <= end; ++n) {
        std::string number = std::to_string(n);
        number = std::string(8 - number.size(), '0') + number;
        // The bill whose printed number ends with the eight digits.
        Value billNo, billState;
        const int found = findBillByNumberEnd(tx, number, billNo, billState);
        if (found < 0) {
            tell("单据读取失败！\r\n" + framework::dbErrorText(tx));
            return host::defaultResult();
        }
        if (found == 100) {
            tell("查无此单据！");
            continue;
        }
        // Two bills end with the same digits: neither is printed by them.
        if (found == 2) {
            tell("提货单号后8位为" + number + "的提货单不止一张，不可单独打印！");
            continue;
        }
        const std::string st = framework::cellText(billState);
        if (st == "0") {
            tell("单据未审核，不可打印！");
            return host::defaultResult();
        }
        if (st == "3") {
            tell("单据已作废，不可打印！");
            return host::defaultResult();
        }
        long got;
        {
            db::UnitOfWork reading(tx);  // reads only; its end rolls back
            got = dw_print.Retrieve(billNo);
        }
        if (got < 0) {
            tell("单据读取失败！\r\n" + framework::dbErrorText(tx));
            return host::defaultResult();
        }
    }
    // One job, also when it holds no bill.
    dw_print.Print();
    return host::defaultResult();
}

long vrel_sm_w_sheet_saleaudit_batch::dw_print_retrievestart() { return 2; }

}  // namespace pickup_bills
