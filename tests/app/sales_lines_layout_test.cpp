// The sales sheet's line grid as the desktop program lays it out: with every
// column shown (as an operator's column layout may show the hidden ones),
// the headings stand in the sheet's order from the item code to the retail
// amount; below them the page subtotals and the grand totals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/grid_model.h"
#include "grids/grids.h"
#include "host/datawindow.h"

namespace {

TEST(SalesLinesLayout, EveryColumnShownStandsInTheSheetsOrder) {
    grids::registerAll();
    host::DataWindow dw;
    dw.SetDataObject("sm_dw_saleaudit_detail");
    for (const char* name : {"item_size", "other1", "item_other3", "other2", "unit_price", "other3", "item_subname",
                             "product_area", "item_other1", "item_other2", "other4", "other4_amt"})
        dw.Modify(std::string(name) + ".visible='1' " + name + "_t.visible='1'");
    std::vector<std::string> headings;
    for (const app::ShownColumn& c : app::shownColumns(dw)) headings.push_back(c.heading);
    const std::vector<std::string> expected = {
        "商品编码", "自定义码", "商品名称", "单位",      "数量",       "基准价",   "原始价",    "原始金额",
        "实际价",   "实际金额", "含税标志", "税率",      "税额",       "规格",     "备注1",     "大单位",
        "大单位数量", "大单位单价", "大单位金额", "商品简称", "产地", "商品备注1", "商品备注2", "零售价",
        "零售金额"};
    EXPECT_EQ(headings, expected);
    // The page subtotals (a band that is not shown) carry their label too.
    EXPECT_EQ(dw.Describe("t_page_total.text"), "本页小计：");
}

}  // namespace
