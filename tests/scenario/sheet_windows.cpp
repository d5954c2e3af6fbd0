// A small document sheet of the scenarios, built on the framework's
// pub_w_sheetno_input: a one-table head (co_t_order_main) and a one-table
// line grid (co_t_order_child), sheet type "TS". It extends the framework's
// events the way the system's sheets do.
#include "tests/support/test_sheet.h"

namespace scenario {

namespace {

const testsupport::TestSheetLayout kLayout{
    "scn_dw_test_head", "scn_dw_test_line", "co_t_order_main", "co_t_order_child", "order_qnty", 100,
    {{"trans_no", "T"}, {"order_status", "0"}}};

class scn_w_test_sheet : public testsupport::test_sheet {
public:
    scn_w_test_sheet() : test_sheet("scn_w_test_sheet", kLayout) {}
    long dw_1_itemchanged(long, const std::string&, const std::string&) override {
        framework::lines::toolbarUpdate(*this);
        return 0;
    }

protected:
    // A new empty line only after a line with an item.
    void appendLine() override {
        long n = dw_2.RowCount();
        if (n > 0 && !dw_2.GetItemString(n, "item_no").str().empty()) dw_2.InsertRow(0);
    }
};

}  // namespace

void registerSheetWindows() {
    std::string error;
    testsupport::addTestSheetGrids(kLayout, &error);
    host::WindowRegistry::add<scn_w_test_sheet>("scn_w_test_sheet");
}

}  // namespace scenario
