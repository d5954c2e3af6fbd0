#include "queries/document_query.h"

#include "queries/query_template.h"

namespace queries {

const std::vector<QueryKindInfo>& queryKinds() {
    static const std::vector<QueryKindInfo> kinds = {
        {QueryKind::In, "rb_in", "ic_d_query_in_detail", "ic_t_inout_store_master", "in", "-验收",
         "采购类业务查询--指明查询条件可查询采购类单据明细数据！",
         {"[%] 其他全部单", "[A] 验收入库单", "[G] 调拨单", "[D] 销售退货单", "[E] 赠送入库单", "[F] 采购退货单",
          "[K] 领用单", "[J] 报损单", "[O] 其它单"}},
        {QueryKind::Out, "rb_out", "ic_d_query_out_detail", "sm_t_salesheet", "out", "-销售",
         "销售类业务查询--指明查询条件可查询销售类单据明细数据！", {"[%] 其他全部单", "[I] 销售单"}},
        {QueryKind::Pd, "rb_pd", "ic_d_query_pd_detail", "ic_t_check_master", "pd", "-盘点",
         "盘点业务查询--指明查询条件可查询盘点单据明细数据！", {"[%] 其他全部单"}},
        {QueryKind::Pos, "rb_pos", "ic_d_query_pos_detail", "pos_t_saleflow", "pos", "-POS",
         "POS销售流水查询--指明查询条件可查询POS销售流水明细数据！", {"[%] 其他全部单"}},
    };
    return kinds;
}

const QueryKindInfo* queryKindInfo(QueryKind kind) {
    for (const QueryKindInfo& k : queryKinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

namespace {

// The conditions and the arguments that carry their values.
struct Builder {
    DocumentQuery q;
    std::string conditions;

    std::string argument(const std::string& name, const char* type, host::Value v) {
        if (!q.arguments.empty()) q.arguments += ", ";
        q.arguments += name + " " + type;
        q.values.push_back(std::move(v));
        return ":" + name;
    }
    void add(const std::string& condition) { conditions += " AND (" + condition + ")"; }
};

}  // namespace

DocumentQuery buildDocumentQuery(const DocumentQueryInput& in) {
    const QueryKindInfo* kind = queryKindInfo(in.kind);
    if (!kind) return {};
    Builder b;
    const std::string master = kind->masterTable;
    // A value's pattern: "%" after it, and before it too in the mode "含有".
    auto pattern = [&](const std::string& v) { return host::Value(likePattern(v, in.contains)); };
    // A box's codes: one LIKE per code, OR'ed.
    auto likeCodes = [&](const std::string& column, const std::string& arg, const std::vector<std::string>& codes) {
        std::string cond = likeAnyCode(column, arg, codes, in.contains, [&](const std::string& name, const std::string& p) {
            return b.argument(name, "string", host::Value(p));
        });
        if (!cond.empty()) b.add(cond);
    };
    // The business code narrows the receiving kind only.
    std::string type = st_w_query_template::shownCode(in.sheetType);
    if (in.kind == QueryKind::In && !type.empty())
        b.add(master + ".trans_no like " + b.argument("as_trans_no", "string", pattern(type)));
    // Whole days: from 00:00:00 of the first to 23:59:59 of the last.
    if (in.from)
        b.add(master + ".oper_date >= " +
              b.argument("ad_from", "datetime", host::Value(host::DateTime{*in.from, {0, 0, 0, 0}})));
    if (in.to)
        b.add(master + ".oper_date <= " +
              b.argument("ad_to", "datetime", host::Value(host::DateTime{*in.to, {23, 59, 59, 0}})));
    likeCodes("bi_t_item_info.item_no", "as_item_no", boxCodes(in.item));
    likeCodes("bi_t_item_info.item_clsno", "as_item_clsno", boxCodes(in.cls));
    std::string branch = st_w_query_template::shownCode(in.branch);
    if (!branch.empty()) b.add(master + ".branch_no like " + b.argument("as_branch_no", "string", pattern(branch)));
    b.q.sql = in.baseSelect + in.advanced + b.conditions;
    return b.q;
}

}  // namespace queries
