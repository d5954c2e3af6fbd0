/*
 * Lets the operator edit a grid's column layout and stores it under a layout and template name.
 * open copies the message's parameter into setup_, fillList reads the live grid through Describe
 * into dw_list, and wf_save turns the edited rows into layout rows and writes them in one unit of
 * work. The shaped grid itself is only read here. The dialog ends through answer, with "1" after a
 * commit and "" otherwise, so the caller can tell whether a new layout exists.
 */
#include "framework/sheet_setup.h"

#include <algorithm>
#include <cstdlib>

#include "data/query_reads.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/datawindow.h"
#include "host/griddef.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"

namespace framework {

namespace {

// A property as the grid describes it; a value with an expression keeps
// its default (the part before the tab).
std::string described(const host::DataWindow& dw, const std::string& object, const std::string& prop) {
    std::string v = dw.Describe(object + "." + prop);
    // Describe answers "!" for an unknown object or property and "?" for one without a value; both
    // become an empty string, which atol later reads as 0.
    if (v == "!" || v == "?") return {};
    if (const std::size_t tab = v.find('\t'); tab != std::string::npos) v = v.substr(0, tab);
    // One pair of matching quotes is taken off, so "120" in quotes becomes 120; the size test
    // keeps a lone quote character from being treated as a pair.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return v;
}

host::Value textOrNull(const host::Value& v) {
    return v.isNull() ? host::Value::null(host::VType::String) : host::Value(v.str());
}

}  // namespace

pub_w_sheet_setup::pub_w_sheet_setup() : w_answer_dialog("pub_w_sheet_setup"), dw_list("dw_list") {
    Title = "设置选项";
    add(dw_list);
    add(cb_ok);
    add(cb_cancel);
    cb_ok.onClicked([this] { return static_cast<long>(wf_save()); });
    cb_cancel.onClicked([this] {
        cancel();
        return 0L;
    });
}

long pub_w_sheet_setup::open() {
    w_response::open();
    if (auto* s = host::Message().object<pub_s_sheet_setup>()) setup_ = *s;
    // Without a grid there is nothing to list, and without a layout name nothing to store under,
    // so the dialog answers "" before the list is built.
    if (!setup_.dw_1 || host::text::trimSpace(setup_.sheetname).empty()) {
        cancel();
        return host::defaultResult();
    }
    SetTitle("设置选项 - " + setup_.sheetname);
    dw_list.SetDataObject("pub_d_sheet_setup");
    fillList();
    return host::defaultResult();
}

// One row per column of the shaped grid that has its heading object, in the
// order of the columns' positions, as the grid shows them now (the stored
// layout already applied).
void pub_w_sheet_setup::fillList() {
    const host::DataWindow& dw = *setup_.dw_1;
    const host::GridDef* def = dw.definition();
    if (!def) return;
    struct Entry {
        std::string column, head;
        long x;
    };
    std::vector<Entry> entries;
    for (const auto& c : def->columns) {
        const std::string head = c.name + "_t";
        // A column without a heading object is left out of the list, and so also out of the layout
        // that wf_save writes.
        if (dw.Describe(head + ".type") == "!") continue;
        entries.push_back({c.name, head, std::atol(described(dw, c.name, "x").c_str())});
    }
    // Stable, so columns at the same position keep their order in the definition: x values 400,
    // 10, 10 give the second, third and first column.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.x < b.x; });
    for (const Entry& e : entries) {
        const long row = dw_list.InsertRow(0);
        const std::string visible = described(dw, e.column, "visible");
        dw_list.SetItem(row, "column_code", host::Value(e.column));
        dw_list.SetItem(row, "head_code", host::Value(e.head));
        // Anything but "0" counts as shown, including a property that could not be read.
        dw_list.SetItem(row, "display_flag", host::Value(visible == "0" ? "0" : "1"));
        dw_list.SetItem(row, "head_name", host::Value(described(dw, e.head, "text")));
        dw_list.SetItem(row, "x", host::Value(static_cast<long long>(e.x)));
        dw_list.SetItem(row, "width",
                        host::Value(static_cast<long long>(std::atol(described(dw, e.column, "width").c_str()))));
    }
    // Clears the modified state left by the inserts and SetItem calls, so the freshly filled list
    // counts as unchanged.
    dw_list.ResetUpdate();
    if (dw_list.RowCount() > 0) dw_list.SetRow(1);
}

int pub_w_sheet_setup::wf_save() {
    // Brings the edit still open in a cell into the row before the rows are read; if that value is
    // refused, the dialog stays open and nothing is written.
    if (dw_list.AcceptText() != 1) return 0;
    std::vector<data::LayoutRow> rows;
    for (long r = 1; r <= dw_list.RowCount(); ++r) {
        const host::Value x = dw_list.GetItemNumber(r, "x"), width = dw_list.GetItemNumber(r, "width");
        // Checked before the write starts, so one missing number stops the whole save; the cursor
        // goes to the first empty cell, x before width.
        if (x.isNull() || width.isNull()) {
            host::MessageBox(gvar.apptitle, "第" + std::to_string(r) + "行的位置和宽度不能为空，请输入！",
                             host::Icon::Exclamation);
            dw_list.SetRow(r);
            dw_list.SetColumn(x.isNull() ? "x" : "width");
            return 0;
        }
        data::LayoutRow row;
        row.column_code = dw_list.GetItemString(r, "column_code");
        row.head_code = dw_list.GetItemString(r, "head_code");
        row.head_name = dw_list.GetItemString(r, "head_name");
        // A cleared heading is stored as empty text and a missing flag below as shown, so neither
        // field reaches the layout as null.
        if (row.head_name.isNull()) row.head_name = host::Value("");
        row.display_flag = dw_list.GetItemString(r, "display_flag");
        if (row.display_flag.isNull()) row.display_flag = host::Value("1");
        row.print_flag = row.display_flag;
        row.masterdetail_flag = host::Value("0");
        // Numbers follow the list's rows, which fillList sorted by position at opening; changing x
        // in the dialog does not renumber them.
        row.order_no = host::Value(static_cast<long long>(r));
        // The layout row carries position and width as text, so a whole number such as 250 goes in
        // as "250".
        row.x = textOrNull(host::Value(std::to_string(x.lng())));
        row.width = textOrNull(host::Value(std::to_string(width.lng())));
        rows.push_back(std::move(row));
    }
    host::Transaction& tx = sqlca();
    {
        db::UnitOfWork unit(tx);
        if (data::writeQueryLayout(tx, setup_.sheetname, setup_.tempname, rows) != 0) {
            // The failure text is taken before the rollback, which is itself a database call and
            // may replace what the transaction reports. The rollback then comes before the box, so
            // no lock is held while the operator reads it.
            const std::string why = dbErrorText(tx);
            unit.rollback();
            host::MessageBox(gvar.apptitle, "保存失败\r\n" + why, host::Icon::StopSign);
            return 0;
        }
        if (!unit.commit()) {
            // After a failed commit the reason comes from the unit, which keeps its own code and
            // text, not from the transaction.
            host::MessageBox(gvar.apptitle, "保存失败\r\n" + dbErrorText(unit.code(), unit.text()), host::Icon::StopSign);
            return 0;
        }
    }
    // Reached only after a successful commit and with the unit already out of scope, so "1" means
    // the layout is stored.
    answer("1");
    return 1;
}

void pub_w_sheet_setup::cancel() {
    answer("");
}

}  // namespace framework
