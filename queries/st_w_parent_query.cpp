#include "queries/st_w_parent_query.h"

#include <vector>

#include "framework/func.h"
#include "framework/place.h"
#include "host/message.h"
#include "host/window.h"
#include "queries/st_w_parent_query_condition.h"

namespace queries {

using framework::place;
using host::Value;

st_w_parent_query::st_w_parent_query() : st_w_query_template("st_w_parent_query") {
    paintQueryWindow("综合单据查询", 50, 43);
    ddlb_type.Sorted = true;
    st_type.Enabled = false;
    // No default button here: Enter in a box does not run the query.
    cb_retrieve.Default = false;
    dw_1.SetDataObject("ic_d_query_in_detail");

    place(st_date, 78, 136, 219, 60);
    place(cb_exec, 3159, 172, 384, 96);
    place(em_cls, 315, 212, 1435, 80);
    place(st_cls, 78, 224, 219, 60);
    place(st_brand, 78, 320, 219, 60);
    place(em_item, 315, 308, 1435, 80);
    place(pb_cls, 1769, 308, 101, 80);
    place(cb_exit, 3159, 396, 384, 96);
    place(cb_retrieve, 2715, 60, 384, 96);
    place(pb_sup, 1769, 212, 101, 80);
    place(st_branch, 78, 416, 219, 60);
    place(cb_advquery, 3159, 56, 384, 96);
    place(uo_1, 315, 116, 389, 84);
    place(uo_2, 759, 116, 389, 84);
    place(st_to, 713, 148, 46, 44);
    place(st_week, 1559, 124, 160, 64);
    place(st_month, 1723, 124, 160, 64);
    place(ddlb_type, 1449, 404, 425, 1180);
    place(st_type, 1280, 416, 165, 60);
    place(cb_print, 2715, 400, 384, 96);
    place(cb_preview, 2715, 176, 384, 96);
    place(rb_in, 1975, 332, 274, 76);
    place(rb_out, 2299, 332, 274, 76);
    place(rb_pd, 1975, 404, 274, 76);
    place(st_preday, 1170, 124, 201, 64);
    place(st_nextday, 1371, 124, 201, 64);
    place(rb_pos, 2299, 404, 274, 76);
    place(ddlb_branch, 315, 404, 823, 1180);
    place(gb_transno, 1943, 264, 645, 244);
    place(gb_way, 1943, 36, 645, 212);
    place(gb_findfilter, 37, 36, 1879, 472);
    place(dw_1, 32, 532, 3525, 1180);
    place(rb_like_contains, 1975, 120, 219, 76);
    place(rb_like_begins, 2299, 120, 219, 76);
    place(dw_2, 1134, 864, 494, 360);

    // The window's 36 controls, in the order of the screen's rows (as the
    // desktop lays them out): the three frames with the controls they
    // surround, the buttons, the grid, the status bar.
    for (host::Control* c : std::vector<host::Control*>{
             &gb_findfilter, &st_date, &uo_1, &st_to, &uo_2, &st_preday, &st_nextday, &st_week, &st_month,
             &st_cls, &em_cls, &pb_sup, &st_brand, &em_item, &pb_cls, &st_branch, &ddlb_branch, &st_type,
             &ddlb_type, &gb_way, &rb_like_contains, &rb_like_begins, &gb_transno, &rb_in, &rb_out, &rb_pd,
             &rb_pos, &cb_retrieve, &cb_advquery, &cb_preview, &cb_exec, &cb_print, &cb_exit, &dw_1, &dw_2,
             &uo_statusbar})
        add(*c);
    // The frames: the conditions, the kinds' buttons (one group; the
    // template groups the like mode's buttons).
    frameConditions({}, {&st_type, &ddlb_type});
    for (host::RadioButton* b : {&rb_in, &rb_out, &rb_pd, &rb_pos}) gb_transno.add(*b);
    rb_in.SetChecked(true);

    rb_in.on("clicked", [this](const host::Values&) { return Value(rb_kind_clicked(QueryKind::In)); });
    rb_out.on("clicked", [this](const host::Values&) { return Value(rb_kind_clicked(QueryKind::Out)); });
    rb_pd.on("clicked", [this](const host::Values&) { return Value(rb_kind_clicked(QueryKind::Pd)); });
    rb_pos.on("clicked", [this](const host::Values&) { return Value(rb_kind_clicked(QueryKind::Pos)); });
    cb_retrieve.onClicked([this] { return cb_retrieve_clicked(); });
    cb_advquery.onClicked([this] { return cb_advquery_clicked(); });
    // ue_print_only runs no ancestor (the template declares the other
    // sheet events without action).
    on("ue_print_only", [](const host::Values&) { return Value(host::defaultResult()); });
}

long st_w_parent_query::open() {
    framework::w_sheet::open();
    // The operator's right to the window; a refusal ends the opening here.
    if (wf_oper_grant(this, 1) == 0) return host::defaultResult();
    dw_1.SetTransObject(&framework::sqlca());
    // The base SELECT of the receiving kind's grid, as painted.
    is_dw1sql = dw_1.GetSQLSelect();
    wf_get_branch();
    // The receiving kind's stored column layout, when one is registered.
    wf_apply_registered_layout(Title + queryKindInfo(QueryKind::In)->layoutSuffix);
    splitStatusBar("通用业务查询--可分类查询各业务单据明细数据！");
    // The receiving kind is painted selected: its button keeps the grid,
    // the base SELECT and the layout, and fills the sheet types.
    rb_in.TriggerEvent("clicked");
    wf_set_date("amonth");
    return host::defaultResult();
}

long st_w_parent_query::ue_print() { return st_w_query_template::ue_print(); }

// --- query kinds ------------------------------------------------------------------------

QueryKind st_w_parent_query::checkedKind() const {
    if (rb_in.Checked()) return QueryKind::In;
    if (rb_out.Checked()) return QueryKind::Out;
    if (rb_pd.Checked()) return QueryKind::Pd;
    if (rb_pos.Checked()) return QueryKind::Pos;
    return QueryKind::None;
}

long st_w_parent_query::rb_kind_clicked(QueryKind kind) {
    const QueryKindInfo& k = *queryKindInfo(kind);
    auto fillTypes = [&] {
        ddlb_type.Reset();
        for (const char* entry : k.sheetTypes) ddlb_type.AddItem(entry);
    };
    dw_1.SetRedraw(false);
    // An advanced condition belongs to the kind it was set for.
    is_advcondtion.clear();
    istr_advcondition = {};
    if (dw_1.DataObject() != k.dataObject) {
        dw_1.SetDataObject(k.dataObject);
        if (kind != QueryKind::In) fillTypes();
        is_dw1sql = dw_1.GetSQLSelect();
    }
    dw_1.SetRedraw(true);
    // The receiving kind fills its sheet types on every click.
    if (kind == QueryKind::In) fillTypes();
    wf_modify_dw();
    uo_statusbar.of_settext(0, k.statusText);
    return host::defaultResult();
}

// --- building and running the query -------------------------------------------------------

long st_w_parent_query::cb_retrieve_clicked() {
    DocumentQueryInput in;
    in.kind = checkedKind();
    if (in.kind == QueryKind::None) return host::defaultResult();
    in.advanced = istr_advcondition;
    in.sheetType = ddlb_type.Text();
    in.from = uo_1.of_getdatetime().date;
    in.to = uo_2.of_getdatetime().date;
    in.item = em_item.Text();
    in.cls = em_cls.Text();
    in.branch = ddlb_branch.Text();
    in.contains = rb_like_contains.Checked();
    // The kind's base SELECT with the conditions, their values bound.
    dw_1.SetSQLSelect(is_dw1sql);
    for (const BoundCondition& c : buildDocumentQuery(in)) dw_1.AddSelectCondition(c.condition, c.values);
    dw_1.SetTransObject(&framework::sqlca());
    dw_1.Retrieve();
    return host::defaultResult();
}

// --- advanced conditions -------------------------------------------------------------------

long st_w_parent_query::cb_advquery_clicked() {
    const QueryKindInfo* k = queryKindInfo(checkedKind());
    if (!k) return host::defaultResult();
    host::Message().StringParm.clear();
    host::Message().PowerObjectParm.reset();
    host::OpenWithParm("st_w_parent_query_condition", host::Parm(std::string(k->code) + "^" + k->masterTable));
    // The answer replaces the condition held before; Cancel gives none.
    // The query runs the answer's conditions with their values bound.
    is_advcondtion = framework::gfunc.pub_f_str2str(host::Message().StringParm);
    const AdvancedCondition* bound = host::Message().object<AdvancedCondition>();
    istr_advcondition = bound && !is_advcondtion.empty() ? *bound : AdvancedCondition{};
    istr_advcondition.text = is_advcondtion;
    host::Message().PowerObjectParm.reset();
    // The first field the condition names, for the status bar.
    static const struct {
        std::vector<const char*> texts;
        const char* label;
    } labels[] = {
        {{"sheet_no"}, "[单据编号]"},
        {{"approve_flag"}, "[审核标志]"},
        {{"oper_id"}, "[操作员]"},
        {{"supcust_no", "cust_no"}, "[供应商客户]"},
        {{"other1", "meno"}, "[备注]"},
    };
    std::string ls_statustxt;
    for (const auto& l : labels) {
        for (const char* t : l.texts)
            if (is_advcondtion.find(t) != std::string::npos) ls_statustxt = l.label;
        if (!ls_statustxt.empty()) break;
    }
    uo_statusbar.of_settext(0, "业务查询已设置高级条件{" + ls_statustxt + "}，请按[检索数据]按钮获得数据！");
    return host::defaultResult();
}

// --- stored column layouts -------------------------------------------------------------------

std::string st_w_parent_query::layoutName() const {
    const QueryKindInfo* k = queryKindInfo(checkedKind());
    return k ? Title + k->layoutSuffix : Title;
}

}  // namespace queries
