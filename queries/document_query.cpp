/*
 * Turns the input of the query window into SQL conditions with bound values. The kinds sit in a
 * function-local static table that is not changed after it is built, so the pointers its look-ups
 * return stay valid. buildDocumentQuery finds the kind's row first, because that row's master
 * table qualifies the type, date and branch conditions, while item and class are tested on
 * bi_t_item_info.
 */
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

// Code and table must come from the same row: "in" with ic_t_check_master gives nullptr.
const QueryKindInfo* queryKindOfCode(const std::string& code, const std::string& masterTable) {
    for (const QueryKindInfo& k : queryKinds())
        if (code == k.code && masterTable == k.masterTable) return &k;
    return nullptr;
}

std::vector<BoundCondition> buildDocumentQuery(const DocumentQueryInput& in) {
    const QueryKindInfo* kind = queryKindInfo(in.kind);
    // Without a kind even the advanced conditions are dropped.
    if (!kind) return {};
    std::vector<BoundCondition> conditions = in.advanced.conditions;
    const std::string master = kind->masterTable;
    auto add = [&](std::string condition, host::Values values) {
        conditions.push_back({std::move(condition), std::move(values)});
    };
    // A value's pattern: "%" after it, and before it too in the mode "含有".
    auto pattern = [&](const std::string& v) { return host::Value(likePattern(v, in.contains)); };
    // A box's codes: one LIKE per code, OR'ed.
    auto likeCodes = [&](const std::string& column, const std::vector<std::string>& codes) {
        // An empty box gives an empty condition and adds nothing. "A1,B2" with in.contains set
        // adds one bracketed condition with two placeholders and the values %A1% and %B2%, in that
        // order.
        host::Values values;
        const std::string cond = likeAnyCode(column, codes, in.contains, values);
        if (!cond.empty()) add(cond, std::move(values));
    };
    // The business code narrows the receiving kind only.
    std::string type = st_w_query_template::shownCode(in.sheetType);
    // The entry "[A] 验收入库单" is cut to "A", which becomes the pattern "%A%" or "A%".
    if (in.kind == QueryKind::In && !type.empty()) add(master + ".trans_no like ?", {pattern(type)});
    // Whole days: from 00:00:00 of the first to 23:59:59 of the last.
    if (in.from) add(master + ".oper_date >= ?", {host::Value(host::DateTime{*in.from, {0, 0, 0, 0}})});
    if (in.to) add(master + ".oper_date <= ?", {host::Value(host::DateTime{*in.to, {23, 59, 59, 0}})});
    likeCodes("bi_t_item_info.item_no", boxCodes(in.item));
    likeCodes("bi_t_item_info.item_clsno", boxCodes(in.cls));
    std::string branch = st_w_query_template::shownCode(in.branch);
    if (!branch.empty()) add(master + ".branch_no like ?", {pattern(branch)});
    return conditions;
}

}  // namespace queries
