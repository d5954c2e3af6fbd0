// A small document sheet for tests, built on the framework's
// pub_w_sheetno_input the way the system's sheets are: sheet type "TS", a
// one-table head and a one-table line grid.
//
//   basic_test_sheet  number on save, approve (marks and locks the sheet).
//   test_sheet        also: the operator on a new head, delete, the line
//                     import ("REFUSE" is refused), an empty line appended
//                     after an edit of the last line, the update checks.
//
// The grid definitions of the plain (no layout) form come from headGrid()
// and lineGrid(); addTestSheetGrids() adds both to the grid library.
//
// Header-only: link the test with framework.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "db/transaction.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/line_rules.h"
#include "framework/windows.h"
#include "host/griddef.h"
#include "host/window.h"

namespace testsupport {

// What a test sheet is built on.
struct TestSheetLayout {
    std::string headGrid;   // grid names
    std::string lineGrid;
    std::string headTable;  // the head's table: sheet_no, oper_id, approve_flag, memo
    std::string lineTable;  // the lines' table: flow_id (identity), sheet_no, item_no, the quantity
    std::string qtyColumn;  // the lines' quantity column
    int memoWidth = 20;     // the head's memo, char(n)
    // Further head columns: type char(1), stored, with their initial value.
    std::vector<std::pair<std::string, std::string>> headFlags = {};
};

// The head grid: freeform, retrieved by sheet number.
inline std::string headGrid(const TestSheetLayout& l) {
    std::string cols = "sheet_no, oper_id, approve_flag, memo";
    std::string flags;
    for (const auto& [name, initial] : l.headFlags) {
        cols += ", " + name;
        flags += "column " + name + "\n  type: char(1)\n  update: yes\n  initial: " + initial + "\n";
    }
    return "grid " + l.headGrid +
           "\n"
           "  style: freeform\n"
           "  argument: as_sheetno string\n"
           "  select: select " + cols + " from " + l.headTable + " where sheet_no = :as_sheetno\n" +
           "  update: " + l.headTable +
           "\n"
           "  where: key+modified\n"
           "column sheet_no\n  type: char(14)\n  key: yes\n  update: yes\n  label: 单据号:\n"
           "column oper_id\n  type: char(4)\n  update: yes\n  tabsequence: 10\n  label: 操作员:\n"
           "column approve_flag\n  type: char(1)\n  update: yes\n  initial: 0\n"
           "column memo\n  type: char(" + std::to_string(l.memoWidth) +
           ")\n  update: yes\n  tabsequence: 20\n  label: 备    注:\n" + flags;
}

// The line grid: a grid of item code and quantity with the quantity's
// total in the summary band (c_total_amount).
inline std::string lineGrid(const TestSheetLayout& l) {
    return "grid " + l.lineGrid +
           "\n"
           "  style: grid\n"
           "  argument: as_sheetno string\n"
           "  select: select flow_id, sheet_no, item_no, " + l.qtyColumn + " from " + l.lineTable +
           " where sheet_no = :as_sheetno order by flow_id\n"
           "  update: " + l.lineTable +
           "\n"
           "  where: key+modified\n"
           "column flow_id\n  type: long\n  key: yes\n  identity: yes\n"
           "column sheet_no\n  type: char(14)\n  update: yes\n"
           "column item_no\n  type: char(13)\n  update: yes\n  tabsequence: 10\n  label: 商品编码\n"
           "column " + l.qtyColumn +
           "\n  type: decimal(4)\n  update: yes\n  initial: 0\n  tabsequence: 20\n  label: 数量\n"
           "compute c_total_amount\n  expression: sum(" + l.qtyColumn + " for all)\n  band: summary\n";
}

// The create statements of the layout's own tables on a backend: the head
// keyed by its sheet number, the lines numbered by an identity with a check
// on the quantity (under 1000), so that a test can make a save fail.
inline std::vector<std::string> testSheetTables(const TestSheetLayout& l, const std::string& backend) {
    auto type = [&](const char* declared) { return db::ddlType(backend, declared); };
    std::string flags;
    for (const auto& flag : l.headFlags) flags += ", " + flag.first + " " + type("char(1)");
    return {"create table " + l.headTable + " (sheet_no " + type("char(14)") + " primary key, oper_id " +
                type("char(4)") + ", approve_flag " + type("char(1)") + " not null, memo " +
                db::ddlType(backend, "char(" + std::to_string(l.memoWidth) + ")") + flags + ")",
            "create table " + l.lineTable + " (flow_id " + type("identity") + ", sheet_no " + type("char(14)") +
                " not null, item_no " + type("char(13)") + " not null, " + l.qtyColumn + " " +
                type("decimal(18,4)") + " check (" + l.qtyColumn + " < 1000))"};
}

// Adds both grids to the grid library; false with the reason on a fault.
inline bool addTestSheetGrids(const TestSheetLayout& l, std::string* error) {
    return host::GridLibrary::Add(l.headGrid, headGrid(l), error) &&
           host::GridLibrary::Add(l.lineGrid, lineGrid(l), error);
}

class basic_test_sheet : public framework::pub_w_sheetno_input {
public:
    basic_test_sheet(const std::string& name, const TestSheetLayout& layout)
        : pub_w_sheetno_input(name), layout_(layout) {
        Title = "测试单";
        dw_1.SetDataObject(layout_.headGrid);
        dw_2.SetDataObject(layout_.lineGrid);
    }
    long open() override {
        is_sheetcode = "TS";
        is_sheetname = "测试单";
        return pub_w_sheetno_input::open();
    }
    long ue_save() override {
        pub_w_sheetno_input::ue_save();
        return wf_save("TS");
    }
    long ue_approve() override {
        pub_w_sheetno_input::ue_approve();
        if (!framework::gfunc.pub_f_approve(is_sheetno, layout_.headTable)) return 0;
        uo_1.uf_cb_enabled(3, false);
        dw_1.Modify("datawindow.readonly=yes");
        dw_2.Modify("datawindow.readonly=yes");
        dw_1.uf_mark(true, "已审核", "2");
        return 1;
    }

protected:
    TestSheetLayout layout_;
};

class test_sheet : public basic_test_sheet {
public:
    test_sheet(const std::string& name, const TestSheetLayout& layout) : basic_test_sheet(name, layout) {
        // The empty line after the last one is appended once the edit has
        // been stored (the grid drops a pending value when its rows change
        // inside itemchanged).
        on("ue_append_line", [this](const host::Values&) {
            appendLine();
            return host::Value(0);
        });
    }
    long ue_new() override {
        pub_w_sheetno_input::ue_new();
        dw_1.SetItem(dw_1.GetRow(), "oper_id", host::Value(framework::gvar.operinfo.operid));
        return 1;
    }
    long ue_delsheet() override {
        pub_w_sheetno_input::ue_delsheet();
        return wf_delete_sheet(layout_.lineTable, layout_.headTable);
    }
    // The line import: one line per imported item; "REFUSE" is refused.
    long ue_update_detail() override {
        if (is_import_itemno == "REFUSE") {
            il_import_row = -1;
            return 0;
        }
        long r = dw_2.RowCount();
        if (r == 0 || !dw_2.GetItemString(r, "item_no").str().empty()) r = dw_2.InsertRow(0);
        dw_2.SetItem(r, "item_no", host::Value(is_import_itemno));
        dw_2.SetItem(r, layout_.qtyColumn, il_check_qty);
        uo_1.uf_cb_enabled(2, true);
        return 0;
    }
    long dw_2_itemchanged(long row, const std::string&, const std::string& data) override {
        framework::lines::toolbarUpdate(*this);
        if (row == dw_2.RowCount() && !data.empty()) PostEvent("ue_append_line");
        return 0;
    }
    long dw_1_updatestart() override { return wf_update_check(dw_1, dw_1.GetRow(), "oper_id/S") ? 0 : 1; }
    long dw_2_updatestart() override {
        for (long r = 1; r <= dw_2.RowCount(); ++r) {
            if (dw_2.GetItemString(r, "item_no").str().empty()) {
                dw_2.DeleteRow(r--);
                continue;
            }
            if (!wf_update_check(dw_2, r, layout_.qtyColumn + "/N")) return 1;
        }
        return wf_update() == 0 ? 1 : 0;
    }

protected:
    // Posted after an edit of the last line: a new empty line.
    virtual void appendLine() { dw_2.InsertRow(0); }
};

}  // namespace testsupport
