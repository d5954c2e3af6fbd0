// The grid classes of the framework: stamps, display masks, list sorting.
#include <gtest/gtest.h>

#include "framework/global.h"
#include "framework/main_frame.h"
#include "framework/uo_dw.h"
#include "framework/user_objects.h"

namespace {

// The tags decide what the calls below find: calc_money on price and money on the compute take the
// money mask, qty takes the number mask, and nn makes memo the required column. item_no carries no
// tag and is the column the sort test orders by.
const char* kGrid = R"(grid fw_t_masks
  style: grid
column item_no
  type: char(13)
  label: 商品编码
column price
  type: decimal(4)
  tag: calc_money
  label: 单价
column qty
  type: decimal(4)
  tag: qty
column memo
  type: char(20)
  tag: nn
  label: 备注
compute amount
  expression: price * qty
  tag: money
)";

TEST(GridClasses, StampsAreShownAndRemovedByCode) {
    framework::uo_dw dw("dw_1");
    dw.uf_mark(true, "已审核", "2");
    dw.uf_paid_mark(true, "部分付款", "1");
    EXPECT_EQ(dw.markText("2"), "已审核");
    EXPECT_EQ(dw.markText("1"), "部分付款");
    // The old stamp comes off code 1 before the new text goes on, while the stamp under code 2
    // stays.
    dw.uf_paid_mark(false, "部分付款", "1");
    dw.uf_paid_mark(true, "全部付款", "1");
    EXPECT_EQ(dw.markText("1"), "全部付款");
    dw.uf_mark(false, "已审核", "2");
    EXPECT_EQ(dw.markText("2"), "");
    EXPECT_EQ(dw.marks().size(), 1u);
}

TEST(GridClasses, MasksFollowTheTagsAndListsSortByTheirTitles) {
    // gvar is shared by the whole test program, so it is reset here and again at the end;
    // otherwise these masks would reach other tests.
    framework::gvar.reset();
    framework::gvar.moneymask = "#,##0.000";
    framework::gvar.numbermask = "0.0";
    framework::uo_dw_view_gr dw("dw_list");
    std::string error;
    ASSERT_EQ(dw.Create(kGrid, error), 1) << error;
    // Three masks are set: price, amount and qty.
    EXPECT_EQ(dw.uf_display_mask(), 3);
    EXPECT_EQ(dw.Describe("price.format"), "#,##0.000");
    EXPECT_EQ(dw.Describe("amount.format"), "#,##0.000");
    EXPECT_EQ(dw.Describe("qty.format"), "0.0");
    EXPECT_EQ(dw.uf_changeform(), 1);  // the label of the required column
    EXPECT_GT(dw.uf_getobjects(), 4);

    // InsertRow(0) appends and answers the new row's number, which SetItem needs. The order B, C,
    // A is unsorted both ways, so A first and then C first prove each sort.
    for (const char* code : {"B", "C", "A"}) dw.SetItem(dw.InsertRow(0), "item_no", host::Value(code));
    EXPECT_EQ(dw.uf_dwsort("item_no_t"), 1);
    EXPECT_EQ(dw.GetItemString(1, "item_no").str(), "A");
    EXPECT_EQ(dw.uf_dwsort("item_no_t"), 1);  // the same title again reverses
    EXPECT_EQ(dw.GetItemString(1, "item_no").str(), "C");
    EXPECT_EQ(dw.uf_dwsort("amount"), -1);    // not a title
    framework::gvar.reset();
}

TEST(GridClasses, TheMainFrameHoldsAnOrderSuggestion) {
    framework::sys_w_main_frame frame;
    EXPECT_EQ(frame.Type, host::WindowType::Frame);
    EXPECT_FALSE(frame.ib_coorder);
    frame.setOrderSuggestion("S001", "01", {{"6901", host::Decimal(12)}, {"6902", host::Decimal(3)}});
    EXPECT_TRUE(frame.ib_coorder);
    // The first two arguments are kept in the Tag, joined by a bar.
    EXPECT_EQ(frame.Tag, "S001|01");
    ASSERT_EQ(frame.idw_coorder.RowCount(), 2);
    // A suggested line starts out ticked.
    EXPECT_EQ(frame.idw_coorder.GetItemString(1, "cbx_select").str(), "1");
    EXPECT_EQ(frame.idw_coorder.GetItemString(2, "item_no").str(), "6902");
    EXPECT_EQ(frame.idw_coorder.GetItemDecimal(1, "c_bal").dec(), host::Decimal(12));
    frame.clearOrderSuggestion();
    EXPECT_FALSE(frame.ib_coorder);
    EXPECT_EQ(frame.idw_coorder.RowCount(), 0);
}

}  // namespace
