// The document query: its window as painted, the advanced condition and
// the conditions of its query.
#include <gtest/gtest.h>

#include "host/controls.h"
#include "queries/register.h"
#include "queries/st_w_flow_query.h"
#include "queries/st_w_parent_query.h"
#include "queries/st_w_parent_query_condition.h"

namespace {

bool hasDefaultButton(host::Window& w) {
    for (host::Control* c : w.controls())
        if (auto* b = dynamic_cast<host::CommandButton*>(c); b && b->Default) return true;
    return false;
}

// Enter presses a window's default button: the business-flow query runs
// its query by it, the document query has none.
TEST(DocumentQueryWindow, EnterRunsNoQuery) {
    queries::registerWindows();
    queries::st_w_flow_query flow;
    EXPECT_TRUE(hasDefaultButton(flow));
    queries::st_w_parent_query document;
    EXPECT_FALSE(hasDefaultButton(document));
}

}  // namespace

namespace {

using host::Value;
using queries::BoundCondition;

std::string conditionsText(const std::vector<BoundCondition>& conditions) {
    std::string out;
    for (const BoundCondition& c : conditions) {
        out += c.condition + " [";
        for (std::size_t i = 0; i < c.values.size(); ++i) out += (i ? "|" : "") + c.values[i].str();
        out += "]\n";
    }
    return out;
}

// The dialog's answer keeps the text its interface and the window's status
// bar read; the conditions the query runs carry every value bound.
TEST(AdvancedCondition, AnswersTheTextAndRunsTheValuesBound) {
    queries::ConditionFields f;
    f.kind = "in";
    f.masterTable = "ic_t_inout_store_master";
    f.sheetNo = "  AB'C ";
    f.partner = "[S001]\t供应商";
    f.oper = "[%]\t所有操作员";
    f.memo = "it's";
    const queries::AdvancedCondition c = queries::buildAdvancedCondition(f);
    EXPECT_EQ(c.text,
              " AND (ic_t_inout_store_master.sheet_no like 'AB''C') AND (ic_t_inout_store_master.approve_flag ='1')"
              " AND (ic_t_inout_store_master.supcust_no like 'S001') AND (ic_t_inout_store_master.oper_id like '%')"
              " AND (ic_t_inout_store_master.other1 like 'it''s')");
    EXPECT_EQ(conditionsText(c.conditions),
              "ic_t_inout_store_master.sheet_no like ? [AB'C]\n"
              "ic_t_inout_store_master.approve_flag = ? [1]\n"
              "ic_t_inout_store_master.supcust_no like ? [S001]\n"
              "ic_t_inout_store_master.oper_id like ? [%]\n"
              "ic_t_inout_store_master.other1 like ? [it's]\n");
    // The POS flow: its flow number, no approval, no partner, no memo.
    f.kind = "pos";
    f.masterTable = "pos_t_saleflow";
    EXPECT_EQ(conditionsText(queries::buildAdvancedCondition(f).conditions),
              "pos_t_saleflow.flow_no like ? [AB'C]\npos_t_saleflow.oper_id like ? [%]\n");
}

// The retrieve button's conditions: the advanced ones first, then the
// sheet type of the receiving kind, whole days, the boxes' codes and the
// warehouse, each value bound.
TEST(DocumentQuery, ConditionsInOrderWithTheirValuesBound) {
    queries::DocumentQueryInput in;
    in.kind = queries::QueryKind::In;
    in.advanced.conditions = {{"ic_t_inout_store_master.approve_flag = ?", {Value("1")}}};
    in.sheetType = "[A] 验收入库单";
    in.from = host::Date{2026, 11, 1};
    in.to = host::Date{2026, 11, 30};
    in.item = "1001,1'2";
    in.cls = "01";
    in.branch = " [000] 总部 ";
    EXPECT_EQ(conditionsText(queries::buildDocumentQuery(in)),
              "ic_t_inout_store_master.approve_flag = ? [1]\n"
              "ic_t_inout_store_master.trans_no like ? [%A%]\n"
              "ic_t_inout_store_master.oper_date >= ? [2026-11-01 00:00:00]\n"
              "ic_t_inout_store_master.oper_date <= ? [2026-11-30 23:59:59]\n"
              "(bi_t_item_info.item_no like ? OR bi_t_item_info.item_no like ?) [%1001%|%1'2%]\n"
              "bi_t_item_info.item_clsno like ? [%01%]\n"
              "ic_t_inout_store_master.branch_no like ? [%000%]\n");
    in.kind = queries::QueryKind::Out;  // the sheet type narrows the receiving kind only
    in.advanced = {};
    in.item.clear();
    in.cls.clear();
    in.from.reset();
    EXPECT_EQ(conditionsText(queries::buildDocumentQuery(in)),
              "sm_t_salesheet.oper_date <= ? [2026-11-30 23:59:59]\nsm_t_salesheet.branch_no like ? [%000%]\n");
    in.kind = queries::QueryKind::None;
    EXPECT_TRUE(queries::buildDocumentQuery(in).empty());
}

}  // namespace
