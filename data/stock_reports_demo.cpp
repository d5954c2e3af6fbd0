// Demo in/out sheets of purchases, so that the purchase reports show
// something: the receipt PI2611050001 (S001, 8,600) and the return
// RO2611180001 (S001, 600) that the demo account items name, a receipt of
// another warehouse and supplier in December (S004, 1,374), and one receipt
// that is not approved and counts nowhere. Lines are valued at the item's
// purchase price; their second price is the item's retail price.
#include <string>
#include <vector>

#include "data/demo.h"
#include "host/value.h"

namespace data {

namespace {

struct DemoLine {
    const char* item;
    int qty;
};

struct DemoSheet {
    const char* sheet;
    const char* trans;
    const char* branch;
    const char* supplier;
    const char* approved;
    host::DateTime when;
    const char* oper;
    std::vector<DemoLine> lines;
};

}  // namespace

int loadStockReportsDemo(host::Transaction& tx, std::string& error) {
    const DemoSheet sheets[] = {
        {"PI2611050001", "A", "000", "S001", "1", {{2026, 11, 5}, {9, 30, 0, 0}}, "1001",
         {{"6901000000196", 200}, {"6901000000240", 265}, {"6901000000110", 265}}},
        {"RO2611180001", "F", "000", "S001", "1", {{2026, 11, 18}, {15, 0, 0, 0}}, "1001",
         {{"6901000000196", 13}, {"6901000000240", 10}, {"6901000000110", 32}}},
        {"PI2612030001", "A", "001", "S004", "1", {{2026, 12, 3}, {10, 15, 0, 0}}, "1002",
         {{"6901111000719", 240}, {"6901111000740", 60}, {"6901111000887", 48}}},
        {"PI2612100001", "A", "000", "S002", "0", {{2026, 12, 10}, {11, 0, 0, 0}}, "1002",
         {{"6901037000213", 50}}},
    };
    for (const DemoSheet& s : sheets) {
        if (!demoExec(tx,
                      "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, branch_no, supcust_no, approve_flag, "
                      "oper_id, oper_date) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {s.sheet, s.trans, s.branch, s.supplier, s.approved, s.oper, s.when}, error))
            return -1;
        for (const DemoLine& l : s.lines)
            if (!demoExec(tx,
                          "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, orgi_price) "
                          "SELECT ?, item_no, ?, price, sale_price FROM bi_t_item_info WHERE item_no = ?",
                          {s.sheet, host::Decimal(l.qty), l.item}, error))
                return -1;
    }
    return 0;
}

}  // namespace data
