/*
 * Judges whether a sheet's rows are complete, whether it may be written or approved, and whether
 * stock covers its lines, and looks up the names behind head codes. A refused window gets the
 * refusal value before any database read. On the way to approval, wf_approve_ready looks at the
 * state of the sheet and wf_approve_check at its lines; both take over pending edits first, so
 * that they judge what the operator typed last. The approval check and wf_check_qnty read stock
 * through readStock, which reports its own failures, so callers just stop.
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

namespace {

// A shortage, titled "库存提示", once the unit of work open on the
// framework's transaction has ended.
void stockNotice(const std::string& text) {
    // The text is captured by copy because the notice may run after the caller's string is gone.
    db::afterUnit(sqlca(), [text] {
        host::MessageBox("库存提示", text, host::Icon::Exclamation, host::Buttons::OK, 1);
    });
}

}  // namespace

// --- checks ---------------------------------------------------------------------------------

bool pub_w_sheetno_input::wf_update_check(host::DataWindow& dw, long row, const std::string& checks) {
    if (ib_refused) return false;
    std::string list = checks;
    // Both separators become commas, so "a/S;b/N" and "a/S,b/N" give the same two entries.
    std::replace(list.begin(), list.end(), ';', ',');
    for (const std::string& entry : split(list, ',')) {
        std::string e = trimSpace(entry);
        if (e.empty()) continue;
        // The last slash divides name and kind: " Qty / n" gives column "qty" and kind "N".
        // Without a slash the whole entry is the name and the kind is "S".
        std::size_t slash = e.rfind('/');
        std::string col = lowerAscii(trimSpace(e.substr(0, slash)));
        std::string kind = slash == std::string::npos ? "S" : upperAscii(trimSpace(e.substr(slash + 1)));
        // A column the grid lacks is skipped without a message, so an entry takes effect only when
        // its name matches.
        if (!gridHas(dw, col)) continue;
        bool missing = false;
        if (kind == "N") {
            // Only null counts as missing; a quantity of 0 passes.
            missing = dw.GetItemNumber(row, col).isNull();
        } else if (kind == "D") {
            host::Value v = dw.GetItemDateTime(row, col);
            missing = v.isNull() || !v.datetime().date.valid();
        } else {
            // Any kind other than "N" and "D" is checked as text, and blanks alone count as
            // missing.
            missing = isNullOrBlank(dw.GetItemString(row, col));
        }
        if (!missing) continue;
        std::string where = &dw == &dw_2 ? "第" + std::to_string(row) + "行的" : std::string();
        box(where + "[" + columnLabel(dw, col) + "]不能为空，请输入！");
        ib_check_told = true;
        dw.SetFocus();
        dw.ScrollToRow(row);
        dw.SetColumn(col);
        return false;
    }
    return true;
}

int pub_w_sheetno_input::wf_update() {
    if (ib_refused) return 0;
    // A failed read of the approval state also ends here with 0, so nothing is written while that
    // state is unknown.
    if (refuseApproved("单据[" + trimSpace(is_sheetno) + "]已审核，不能修改！")) return 0;
    return 1;
}

bool pub_w_sheetno_input::wf_approve_ready() {
    if (ib_refused) return false;
    // Must come before wf_modified, or a value still in the edit field would not count as a
    // change.
    if (dw_1.AcceptText() < 0 || dw_2.AcceptText() < 0) return false;
    // A number alone does not prove the sheet is stored: while is_optype is "ADD" it still counts
    // as new.
    if (trimSpace(is_sheetno).empty() || upperAscii(is_optype) == "ADD") {
        box("单据尚未保存，请先保存单据！");
        return false;
    }
    if (!wf_approve_saves() && wf_modified()) {
        box("单据已修改，请先保存！");
        return false;
    }
    if (refuseApproved("单据[" + trimSpace(is_sheetno) + "]已审核！")) return false;
    if (refuseMissingItems("审核")) return false;
    return true;
}

bool pub_w_sheetno_input::readStock(const std::string& branch, const std::string& item, host::Decimal& have) {
    host::Value stock;
    // The reader takes the item before the branch, the reverse of this function's own order.
    int rc = data::readBranchStock(sqlca(), host::Value(item), host::Value(branch), stock);
    if (rc < 0) {
        box("读取库存失败！\r\n" + dbErrorText(sqlca().SQLDBCode, sqlca().SQLErrText), host::Icon::StopSign);
        return false;
    }
    // A missing row or a null stock becomes 0, so any positive need is then short. After a failed
    // read `have` is left unchanged.
    have = rc == 0 && !stock.isNull() ? stock.dec() : host::Decimal(0);
    return true;
}

// Works in two passes: the first checks the lines and adds up their needs, the second reads stock
// once per branch and item. With 10 in stock, lines of 6 and 5 would each fit, but their sum of 11
// is refused.
bool pub_w_sheetno_input::wf_approve_check(const std::string& branchColumn, const std::string& itemColumn,
                                           const std::string& qtyColumn) {
    if (ib_refused) return false;
    if (dw_1.AcceptText() < 0 || dw_2.AcceptText() < 0) return false;
    std::string item = lowerAscii(trimSpace(itemColumn)), qty = lowerAscii(trimSpace(qtyColumn)), branchCol = lowerAscii(trimSpace(branchColumn));
    if (!gridHas(dw_2, item) || !gridHas(dw_2, qty)) {
        box("单据明细没有列[" + (gridHas(dw_2, item) ? qty : item) + "]，不能审核！", host::Icon::StopSign);
        return false;
    }
    if (trimSpace(is_sheetno).empty()) {
        box("单据尚未保存，请先保存单据！");
        return false;
    }
    if (wf_modified()) {
        box("单据已修改，请先保存！");
        return false;
    }
    // GetRow may answer 0 when no row is current; the head is then read from row 1.
    long headRow = std::max(1L, dw_1.GetRow());
    std::string headBranch = gridHas(dw_1, "branch_no") ? trimSpace(dw_1.GetItemString(headRow, "branch_no").str()) : "";
    long items = 0;
    // The quantities per branch and item: two lines of one item draw on
    // the same stock.
    struct Need {
        std::string branch, item;
        host::Decimal qty;
    };
    std::vector<Need> needs;
    for (long r = 1; r <= dw_2.RowCount(); ++r) {
        std::string code = trimSpace(dw_2.GetItemString(r, item).str());
        if (code.empty()) continue;
        ++items;
        host::Value q = dw_2.GetItemDecimal(r, qty);
        // Tested before the stock_check switch, so an empty quantity blocks approval even with
        // stock checking off. Zero is accepted.
        if (q.isNull()) {
            box("第" + std::to_string(r) + "行商品[" + code + "]的[" + columnLabel(dw_2, qty) + "]不能为空！");
            return false;
        }
        if (!gvar.stock_check) continue;
        std::string branch = gridHas(dw_2, branchCol) ? trimSpace(dw_2.GetItemString(r, branchCol).str()) : "";
        // The branch comes from the line, else from the head's branch_no, else from
        // gvar.g_branch_no. It is settled before the search below, so lines that reach one branch
        // by different ways share a need.
        if (branch.empty()) branch = headBranch.empty() ? trimSpace(gvar.g_branch_no) : headBranch;
        auto it = std::find_if(needs.begin(), needs.end(),
                               [&](const Need& n) { return n.branch == branch && n.item == code; });
        if (it == needs.end())
            needs.push_back({branch, code, q.dec()});
        else
            it->qty = it->qty + q.dec();
    }
    std::string shortages;
    for (const Need& n : needs) {
        host::Decimal have;
        if (!readStock(n.branch, n.item, have)) return false;
        // A need equal to the stock passes. Shortages are collected, not returned at once, so that
        // one message names them all.
        if (n.qty > have)
            shortages += "\r\n商品[" + n.item + "] 数量" + n.qty.toString() + "，库存" + have.toString();
    }
    // Lines with a blank item code were not counted, so a sheet holding only the empty entry line
    // is refused here.
    if (items == 0) {
        box("单据没有商品明细，不能审核！");
        return false;
    }
    if (!shortages.empty()) {
        stockNotice("以下商品库存不足，不能审核：" + shortages);
        return false;
    }
    return true;
}

int pub_w_sheetno_input::wf_check_qnty(const std::string& branch, const std::string& item, const host::Value& qty) {
    if (ib_refused) return -1;
    // With no quantity or no item there is nothing to compare, so the answer is 1 without a read.
    if (qty.isNull() || trimSpace(item).empty()) return 1;
    host::Decimal have;
    if (!readStock(trimSpace(branch), trimSpace(item), have)) return -1;
    if (qty.dec() > have) {
        stockNotice("商品[" + trimSpace(item) + "]在仓库[" + trimSpace(branch) + "]的库存不足！\r\n当前库存：" +
                    have.toString() + "，需要：" + qty.dec().toString());
        return 0;
    }
    return 1;
}

// --- names of codes -----------------------------------------------------------------------------

namespace {

struct CodeColumn {
    const char* column;
    int (*read)(host::Transaction&, const host::Value&, host::Value&);  // reads the name of a code
    const char* display;  // head column that shows the name ("" none)
};

// An entry with "" as display still has its codes checked, but no name is shown. Use "", not a
// null pointer, as wf_textset dereferences it.
const CodeColumn kCodeColumns[] = {
    {"sup_no", data::readPartnerName, "t_supcust_t"},
    {"supcust_no", data::readPartnerName, "t_supcust_t"},
    {"customer_no", data::readPartnerName, ""},
    {"cust_no", data::readPartnerName, ""},
    {"cust_id", data::readPartnerName, ""},
    {"branch_no", data::readBranchName, "t_branch_t"},
    {"oper_id", data::readOperatorName, ""},
    {"order_man", data::readOperatorName, ""},
    {"sale_man", data::readOperatorName, ""},
    {"coin_no", data::readCurrencyName, "t_coin_t"},
};

}  // namespace

std::string pub_w_sheetno_input::wf_textset(const std::string& column, const std::string& code) {
    std::string col = lowerAscii(trimSpace(column));
    const CodeColumn* cc = nullptr;
    for (const auto& c : kCodeColumns)
        if (col == c.column) cc = &c;
    if (!cc) return "2";
    if (ib_refused || !hasSqlca()) return "0";
    long row = dw_1.GetRow();
    bool show = *cc->display && gridHas(dw_1, cc->display) && row > 0;
    std::string value = trimSpace(code);
    if (value.empty()) {
        // Clears the shown name, which would otherwise still belong to the previous code.
        if (show) dw_1.SetItem(row, cc->display, host::Value(std::string()));
        return "1";
    }
    host::Value name;
    int rc = cc->read(sqlca(), host::Value(value), name);
    // Leaves before the head is touched, so the name shown earlier stays there.
    if (rc != 0) return "0";
    if (show) dw_1.SetItem(row, cc->display, host::Value(trimSpaceRight(name.str())));
    return "1";
}

int pub_w_sheetno_input::wf_set_supcust(const std::string& title, const std::string& kind,
                                        const std::string& keyColumn, host::DataWindow& dw,
                                        const std::string& column, long row) {
    if (ib_refused) return 0;
    std::string k = upperAscii(trimSpace(kind));
    // Only "S" or "C" gets past this test, so the query below is always built for one of these two
    // kinds.
    if ((k != "S" && k != "C") || lowerAscii(trimSpace(keyColumn)) != "supcust_no") return 0;
    if (row < 1 || row > dw.RowCount() || !gridHas(dw, column)) return 0;
    std::string select = data::partnerChoiceQuery(k[0]);
    gfunc.pub_f_choose_code(title, "grid", select, "supcust_no", "sup_name", "N", "",
                            "supcust_no_t.text='编码' sup_name_t.text='名称'");
    // Cuts the chooser's answer at "|" and then at "^", keeping the first piece each time:
    // "S01^Name|S02^Other" gives "S01". An empty result leaves the cell as it was.
    std::string code = trimSpace(gfunc.pub_f_xsubs(gfunc.pub_f_xsubs(host::Message().StringParm, "|", 1), "^", 1));
    if (code.empty()) return 0;
    dw.SetItem(row, lowerAscii(trimSpace(column)), host::Value(code));
    return 1;
}

}  // namespace framework
