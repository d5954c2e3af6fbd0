#include "queries/st_w_flow_query.h"

#include <vector>

#include "data/query_reads.h"
#include "framework/func.h"
#include "framework/place.h"
#include "host/text.h"
#include "host/window.h"

namespace queries {

using framework::place;
using host::Value;

st_w_flow_query::st_w_flow_query() : st_w_query_template("st_w_flow_query") {
    paintQueryWindow("综合业务查询", 46, 44);
    ddlb_type.Sorted = true;
    dw_1.SetDataObject("ic_d_query_trade_detail");
    is_dw1sql = dw_1.GetSQLSelect();

    place(st_date, 315, 136, 219, 60);
    place(cb_exec, 2729, 228, 384, 96);
    place(em_cls, 549, 208, 1435, 80);
    place(st_cls, 315, 224, 219, 60);
    place(st_brand, 315, 320, 219, 60);
    place(em_item, 549, 308, 1435, 80);
    place(pb_cls, 2007, 308, 101, 80);
    place(cb_exit, 3154, 408, 384, 96);
    place(cb_retrieve, 2729, 60, 384, 96);
    place(pb_sup, 2007, 208, 101, 80);
    place(st_branch, 315, 416, 219, 60);
    place(uo_1, 553, 116, 389, 84);
    place(uo_2, 997, 116, 389, 84);
    place(st_to, 951, 148, 46, 44);
    place(st_week, 1797, 124, 160, 64);
    place(st_month, 1961, 124, 160, 64);
    place(ddlb_type, 1591, 404, 517, 1180);
    place(st_type, 1426, 416, 165, 60);
    place(cb_print, 3154, 60, 384, 96);
    place(cb_preview, 3154, 228, 384, 96);
    place(st_preday, 1408, 124, 201, 64);
    place(st_nextday, 1609, 124, 201, 64);
    place(ddlb_branch, 553, 396, 823, 1180);
    place(gb_way, 2263, 36, 407, 292);
    place(gb_findfilter, 37, 36, 2162, 472);
    place(dw_1, 37, 532, 3525, 1180);
    place(rb_like_contains, 2359, 120, 219, 76);
    place(rb_like_begins, 2359, 208, 219, 76);
    place(dw_2, 1280, 896, 494, 360);
    place(p_1, 105, 132, 165, 140);
    st_type.Enabled = false;

    // The window's controls, in the order of the screen's rows: the two
    // frames with the controls they surround, the buttons, the grid, the
    // status bar.
    for (host::Control* c : std::vector<host::Control*>{
             &gb_findfilter, &p_1, &st_date, &uo_1, &st_to, &uo_2, &st_preday, &st_nextday, &st_week, &st_month,
             &st_cls, &em_cls, &pb_sup, &st_brand, &em_item, &pb_cls, &st_branch, &ddlb_branch, &st_type, &ddlb_type,
             &gb_way, &rb_like_contains, &rb_like_begins, &cb_retrieve, &cb_print, &cb_exec, &cb_preview, &cb_exit,
             &dw_1, &dw_2, &uo_statusbar})
        add(*c);
    // The conditions' frame holds the controls it surrounds (the template
    // groups the match mode's two buttons).
    frameConditions({&p_1}, {&st_type, &ddlb_type});

    cb_retrieve.onClicked([this] { return cb_retrieve_clicked(); });
    on("ue_print_only", [this](const host::Values&) { return Value(ue_print_only()); });
}

long st_w_flow_query::open() {
    framework::w_sheet::open();
    // The operator's right to the window; a refusal ends the opening here.
    if (wf_oper_grant(this, 1) == 0) return host::defaultResult();
    dw_1.SetTransObject(&framework::sqlca());
    wf_get_branch();
    wf_get_transcode();
    // The stored column layout of the window, when one is registered.
    wf_apply_registered_layout(Title);
    splitStatusBar("通用业务查询--查询指定条件下的历史出入库业务数据！");
    wf_set_date("amonth");
    return host::defaultResult();
}

host::Value st_w_flow_query::wf_get_transcode() {
    return wf_code_list(ddlb_type, is_transno, data::readBusinessCodeList, "[%] 所有业务", data::readBusinessCodeMaxima);
}

std::string st_w_flow_query::wf_like_pattern(const std::string& value) const {
    return likePattern(value, rb_like_contains.Checked());
}

long st_w_flow_query::cb_retrieve_clicked() {
    // The period covers whole days, whatever times the pickers show.
    const host::DateTime ld_start{uo_1.of_getdatetime().date, host::Time{0, 0, 0, 0}};
    const host::DateTime ld_end{uo_2.of_getdatetime().date, host::Time{23, 59, 59, 0}};
    const std::vector<std::string> ls_item = boxCodes(em_item.Text());
    const std::vector<std::string> ls_clsno = boxCodes(em_cls.Text());
    const std::string ls_branch = shownCode(ddlb_branch);
    const std::string ls_transno = shownCode(ddlb_type);
    // Every value is a bound retrieval argument of the grid. A box of one
    // code (or none) has its one LIKE; several chosen codes let the grid's
    // own LIKE match any code and narrow it by one bound LIKE per code,
    // OR'ed.
    dw_1.ClearSelectConditions();
    auto codes = [&](const std::string& column, const std::vector<std::string>& box) {
        if (box.size() <= 1) return Value(wf_like_pattern(box.empty() ? "" : box.front()));
        host::Values values;
        const std::string any = likeAnyCode(column, box, rb_like_contains.Checked(), values);
        dw_1.AddSelectCondition(any, values);
        return Value("%");
    };
    const Value ls_itemcls = codes("bi_t_item_info.item_clsno", ls_clsno);
    const Value ls_items = codes("ic_t_flow.item_no", ls_item);
    dw_1.Retrieve({Value(ld_start), Value(ld_end), ls_itemcls, ls_items, Value(wf_like_pattern(ls_branch)),
                   Value(wf_like_pattern(ls_transno))});
    return host::defaultResult();
}

long st_w_flow_query::ue_print() { return framework::w_sheet::ue_print(); }

}  // namespace queries
