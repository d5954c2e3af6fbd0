/*
 * Holds one pending order suggestion and opens a purchase order for it. Setting a suggestion fills
 * the lines and Tag before raising ib_coorder, opening lowers the flag again, and clearing resets
 * all three. mainFrame finds the open frame by its class name.
 */
#include "framework/main_frame.h"

namespace framework {

namespace {

const char* kCoorderSyntax =
    "grid sys_d_coorder\n"
    "  style: grid\n"
    "column cbx_select\n"
    "  type: char(1)\n"
    "  label: 选择\n"
    "column item_no\n"
    "  type: char(13)\n"
    "  label: 商品编码\n"
    "column c_bal\n"
    "  type: decimal(4)\n"
    "  label: 数量\n";

}  // namespace

sys_w_main_frame::sys_w_main_frame() : w_master("sys_w_main_frame"), idw_coorder("idw_coorder") {
    Type = host::WindowType::Frame;
    Title = "商业管理系统";
    std::string error;
    idw_coorder.Create(kCoorderSyntax, error);
}

void sys_w_main_frame::setOrderSuggestion(const std::string& supplier, const std::string& branch,
                                          const std::vector<std::pair<std::string, host::Decimal>>& lines) {
    // Drops the lines of an earlier suggestion, which would otherwise stay ahead of the new ones
    // that InsertRow(0) appends.
    idw_coorder.Reset();
    for (const auto& [item, qty] : lines) {
        long r = idw_coorder.InsertRow(0);
        idw_coorder.SetItem(r, "cbx_select", host::Value("1"));
        idw_coorder.SetItem(r, "item_no", host::Value(item));
        idw_coorder.SetItem(r, "c_bal", host::Value(qty));
    }
    // Supplier "S01" and branch "00" give "S01|00".
    SetTag(supplier + "|" + branch);
    ib_coorder = true;
}

void sys_w_main_frame::clearOrderSuggestion() {
    idw_coorder.Reset();
    SetTag("");
    ib_coorder = false;
}

int sys_w_main_frame::wf_open_coorder(host::Window** opened) {
    if (opened) *opened = nullptr;
    // Stays -1 when this frame is not itself an open window; no sheet is then attempted and the
    // caller's pointer keeps nullptr.
    int result = -1;
    if (host::IsOpenWindow(this))
        result = host::OpenSheetWithParm("co_w_sheet_orderinfo", host::Parm(std::string("/PO")), this, opened);
    ib_coorder = false;
    return result;
}

sys_w_main_frame* mainFrame() {
    return dynamic_cast<sys_w_main_frame*>(host::FindOpenWindow("sys_w_main_frame"));
}

}  // namespace framework
