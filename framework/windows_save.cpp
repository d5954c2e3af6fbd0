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

// --- save -------------------------------------------------------------------------------------------------

// The head's values of a one-row head, in the order of its columns
// (empty for another head).
std::vector<host::Value> pub_w_sheetno_input::headValues() const {
    std::vector<host::Value> out;
    const host::GridDef* def = dw_1.definition();
    if (!def || dw_1.RowCount() != 1) return out;
    for (const auto& c : def->columns) out.push_back(dw_1.GetItem(1, c.name));
    return out;
}

// After a failed save has put the head back: the values that the sheet's
// update start computed (they differ from those put back) are set again,
// but for what the save itself wrote (the number, the identities).
void pub_w_sheetno_input::keepComputedHead(const std::vector<host::Value>& computed) {
    const host::GridDef* def = dw_1.definition();
    if (!def || dw_1.RowCount() != 1 || computed.size() != def->columns.size()) return;
    for (std::size_t i = 0; i < computed.size(); ++i) {
        const auto& c = def->columns[i];
        if (c.identity || c.name == "sheet_no") continue;
        if (!dw_1.GetItem(1, c.name).same(computed[i])) dw_1.SetItem(1, c.name, computed[i]);
    }
}

int pub_w_sheetno_input::wf_save(const std::string& typeCode) {
    if (ib_refused || ib_in_save) return -1;
    if (!hasSqlca() || !dw_1.hasDefinition()) return -1;
    host::Transaction& tx = sqlca();
    if (dw_1.AcceptText() < 0) return -1;
    if (dw_2.hasDefinition() && dw_2.AcceptText() < 0) return -1;
    if (dw_1.RowCount() < 1) {
        box("没有可保存的单据！");
        return -1;
    }
    if (refuseApproved("单据[" + trimSpace(is_sheetno) + "]已审核，不能保存！")) return -1;
    if (refuseMissingItems("保存")) return -1;
    bindGrids();
    ib_in_save = true;
    ib_check_told = false;
    ib_updatestart_cancelled = false;

    const std::string oldSheetNo = is_sheetno;
    const std::string oldOptype = is_optype;
    const bool isNew = trimSpace(is_sheetno).empty();
    std::string number = trimSpace(is_sheetno);
    std::string error;

    // The grids as they are, put back when the save fails: the number,
    // the statuses, identities read back and rows the sheet's checks drop.
    const host::GridSnapshot headBefore = dw_1.snapshot();
    const host::GridSnapshot linesBefore = dw_2.hasDefinition() ? dw_2.snapshot() : host::GridSnapshot();
    bool ok = true;

    // The number, the head and the lines: one unit of work.
    db::UnitOfWork unit(tx);
    if (isNew) {
        number = drawSheetNumber(tx, typeCode, error);
        if (number.empty()) ok = false;
    }
    if (ok) {
        for (uo_dw* dw : {&dw_1, &dw_2}) {
            if (!dw->hasDefinition() || !gridHas(*dw, "sheet_no")) continue;
            for (long r = 1; r <= dw->RowCount(); ++r) {
                host::ItemStatus rs = dw->GetItemStatus(r, 0);
                // A new row nobody filled is never written; numbering it
                // would make it a line of its own.
                if (rs == host::ItemStatus::New && dw == &dw_2) continue;
                host::Value cur = dw->GetItemString(r, "sheet_no");
                if (!cur.isNull() && trimSpace(cur.str()) == number) continue;
                dw->SetItem(r, "sheet_no", host::Value(number));
            }
        }
        is_sheetno = number;
    }
    long failCode = 0;
    std::string failText;
    // Head first, then lines; a cancelled update start counts as a failure.
    for (uo_dw* dw : {&dw_1, &dw_2}) {
        if (!ok || !dw->hasDefinition()) continue;
        dw->il_dberror_code = 0;
        dw->is_dberror_text.clear();
        int rc = dw->Update(true, false);
        if (rc == 1 && !ib_updatestart_cancelled) continue;
        ok = false;
        if (!ib_updatestart_cancelled) {
            failCode = dw->il_dberror_code ? dw->il_dberror_code : tx.SQLDBCode;
            failText = !dw->is_dberror_text.empty() ? dw->is_dberror_text : tx.SQLErrText;
            if (failText.empty()) failText = "数据窗口更新失败";
        }
    }
    if (ok && !unit.commit()) {
        ok = false;
        failCode = unit.code();
        failText = unit.text();
    }

    if (ok) {
        dw_1.ResetUpdate();
        if (dw_2.hasDefinition()) dw_2.ResetUpdate();
        is_sheetno = number;
        is_optype = "MOD";
        ib_lines_loaded = true;
        uo_1.uf_cb_enabled(2, false);
        uo_1.uf_cb_enabled(3, true);
        ib_in_save = false;
        wf_set_amount();
        return 1;
    }

    // A write the sheet's checks cancelled keeps the lines they dropped on
    // purpose; a failed write (a check's read too) gives the lines back as
    // they were.
    const bool checksRefused = ib_updatestart_cancelled && unit.intact();
    unit.rollback();
    // A save the sheet's checks refused leaves what its rules computed on
    // the head meanwhile (its totals) as they computed it: it follows the
    // lines on screen. A failed write puts the head back as it was.
    const std::vector<host::Value> computed = checksRefused ? headValues() : std::vector<host::Value>();
    // Back to the rows and statuses before the save: the number given back.
    dw_1.restore(headBefore);
    keepComputedHead(computed);
    if (!linesBefore.empty()) {
        if (checksRefused)
            dw_2.restoreRows(linesBefore);
        else
            dw_2.restore(linesBefore);
    }
    is_sheetno = oldSheetNo;
    is_optype = oldOptype;
    ib_in_save = false;
    if (!error.empty())
        box("单据保存失败！\r\n" + error, host::Icon::StopSign);
    else if (!failText.empty() || failCode != 0)
        box("单据保存失败！\r\n\n" + writeFailureText(failCode, failText), host::Icon::StopSign);
    else if (!ib_check_told)
        box("单据数据检查未通过，没有保存！");
    return -1;
}

// --- delete ---------------------------------------------------------------------------------------------------

int pub_w_sheetno_input::wf_delete_sheet(const std::string& lineTable, const std::string& headTable) {
    if (ib_refused || !hasSqlca()) return 0;
    std::string line = lowerAscii(trimSpace(lineTable)), head = lowerAscii(trimSpace(headTable));
    if (!isSheetTablePair(line, head)) {
        box("[" + headTable + "]不是可删除的单据表！", host::Icon::StopSign);
        return -1;
    }
    std::string no = trimSpace(is_sheetno);
    if (no.empty()) {
        box("单据尚未保存，不需要删除！");
        return 0;
    }
    if (wf_is_approved() || gfunc.pub_f_if_sheetapproved(head, no) == "1") {
        box("单据[" + no + "]已审核，不能删除！");
        return 0;
    }
    if (box("确定要删除单据[" + no + "]吗？", host::Icon::Question, host::Buttons::YesNo, 2) != 1) return 0;
    host::Transaction& tx = sqlca();
    db::UnitOfWork unit(tx);
    bool ok = true;
    if (line != head) ok = tx.execute("delete from " + line + " where sheet_no = ?", {no}) >= 0;
    long headRows = 0;
    if (ok) {
        // The condition keeps a sheet that another workstation approved meanwhile.
        ok = tx.execute("delete from " + head + " where sheet_no = ? and approve_flag = '0'", {no}) >= 0;
        headRows = tx.SQLNRows;
    }
    if (!ok) {
        long code = tx.SQLDBCode;
        std::string text = tx.SQLErrText;
        unit.rollback();
        box("单据删除失败！\r\n\n" + dbErrorText(code, text), host::Icon::StopSign);
        return -1;
    }
    if (headRows < 1) {
        unit.rollback();
        box("单据[" + no + "]不存在或已审核，没有删除！");
        return 0;
    }
    if (!unit.commit()) {
        box("单据删除失败！\r\n\n" + dbErrorText(unit.code(), unit.text()), host::Icon::StopSign);
        return -1;
    }
    // The window goes on with a new sheet.
    newSheet();
    TriggerEvent("ue_new");
    return 1;
}

}  // namespace framework
