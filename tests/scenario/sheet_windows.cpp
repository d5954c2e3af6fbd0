// A small document sheet of the scenarios, built on the framework's
// pub_w_sheetno_input: a one-table head (co_t_order_main) and a one-table
// line grid (co_t_order_child), sheet type "TS". It extends the framework's
// events the way the system's sheets do.
#include "framework/func.h"
#include "framework/global.h"
#include "framework/windows.h"
#include "host/griddef.h"
#include "host/window.h"

namespace scenario {

namespace {

const char* kHeadGrid = R"(grid scn_dw_test_head
  style: freeform
  argument: as_sheetno string
  select: select sheet_no, oper_id, approve_flag, memo, trans_no, order_status from co_t_order_main where sheet_no = :as_sheetno
  update: co_t_order_main
  where: key
column sheet_no
  type: char(14)
  key: yes
  update: yes
  label: 单据号:
column oper_id
  type: char(4)
  update: yes
  tabsequence: 10
  label: 操作员:
column approve_flag
  type: char(1)
  update: yes
  initial: 0
column memo
  type: char(100)
  update: yes
  tabsequence: 20
  label: 备    注:
column trans_no
  type: char(1)
  update: yes
  initial: T
column order_status
  type: char(1)
  update: yes
  initial: 0
)";

const char* kLineGrid = R"(grid scn_dw_test_line
  style: grid
  argument: as_sheetno string
  select: select flow_id, sheet_no, item_no, order_qnty from co_t_order_child where sheet_no = :as_sheetno order by flow_id
  update: co_t_order_child
  where: key
column flow_id
  type: long
  key: yes
  identity: yes
column sheet_no
  type: char(14)
  update: yes
column item_no
  type: char(13)
  update: yes
  tabsequence: 10
  label: 商品编码
column order_qnty
  type: decimal(4)
  update: yes
  initial: 0
  tabsequence: 20
  label: 数量
compute c_total_amount
  expression: sum(order_qnty for all)
  band: summary
)";

class scn_w_test_sheet : public framework::pub_w_sheetno_input {
public:
    scn_w_test_sheet() : pub_w_sheetno_input("scn_w_test_sheet") {
        Title = "测试单";
        dw_1.SetDataObject("scn_dw_test_head");
        dw_2.SetDataObject("scn_dw_test_line");
        on("ue_append_line", [this](const host::Values&) {
            long n = dw_2.RowCount();
            if (n > 0 && !dw_2.GetItemString(n, "item_no").str().empty()) dw_2.InsertRow(0);
            return host::Value(0);
        });
    }
    long open() override {
        is_sheetcode = "TS";
        is_sheetname = "测试单";
        return pub_w_sheetno_input::open();
    }
    long ue_new() override {
        pub_w_sheetno_input::ue_new();
        dw_1.SetItem(dw_1.GetRow(), "oper_id", host::Value(framework::gvar.operinfo.operid));
        return 1;
    }
    long ue_save() override {
        pub_w_sheetno_input::ue_save();
        return wf_save("TS");
    }
    long ue_approve() override {
        pub_w_sheetno_input::ue_approve();
        if (!framework::gfunc.pub_f_approve(is_sheetno, "co_t_order_main")) return 0;
        uo_1.uf_cb_enabled(3, false);
        dw_1.Modify("datawindow.readonly=yes");
        dw_2.Modify("datawindow.readonly=yes");
        dw_1.uf_mark(true, "已审核", "2");
        return 1;
    }
    long ue_delsheet() override {
        pub_w_sheetno_input::ue_delsheet();
        return wf_delete_sheet("co_t_order_child", "co_t_order_main");
    }
    // An edit of the last line appends an empty line once the edit is
    // stored (posted: the grid is not reshaped under its own edit).
    long dw_2_itemchanged(long row, const std::string&, const std::string& data) override {
        uo_1.uf_cb_enabled(2, true);
        uo_1.uf_cb_enabled(3, false);
        if (row == dw_2.RowCount() && !data.empty()) PostEvent("ue_append_line");
        return 0;
    }
    long dw_1_itemchanged(long, const std::string&, const std::string&) override {
        uo_1.uf_cb_enabled(2, true);
        uo_1.uf_cb_enabled(3, false);
        return 0;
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
        dw_2.SetItem(r, "order_qnty", il_check_qty);
        uo_1.uf_cb_enabled(2, true);
        return 0;
    }
    long dw_1_updatestart() override { return wf_update_check(dw_1, dw_1.GetRow(), "oper_id/S") ? 0 : 1; }
    long dw_2_updatestart() override {
        for (long r = 1; r <= dw_2.RowCount(); ++r) {
            if (dw_2.GetItemString(r, "item_no").str().empty()) {
                dw_2.DeleteRow(r--);
                continue;
            }
            if (!wf_update_check(dw_2, r, "order_qnty/N")) return 1;
        }
        return wf_update() == 0 ? 1 : 0;
    }
};

}  // namespace

void registerSheetWindows() {
    std::string error;
    host::GridLibrary::instance().add("scn_dw_test_head", kHeadGrid, &error);
    host::GridLibrary::instance().add("scn_dw_test_line", kLineGrid, &error);
    host::WindowRegistry::add<scn_w_test_sheet>("scn_w_test_sheet");
}

}  // namespace scenario
