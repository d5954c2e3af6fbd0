// Demo in/out sheets of purchases, so that the purchase reports show
// something: the receipt PI2611050001 (S001, 8,600) and the return
// RO2611180001 (S001, 600) that the demo account items name, a receipt of
// another warehouse and supplier in December, and one receipt that is not
// approved and counts nowhere. Lines are valued at their purchase price;
// their second price is the item's retail price.
#include <string>
#include <vector>

#include "data/demo.h"
#include "db/cursor.h"
#include "host/value.h"

namespace data {

namespace {

using host::Decimal;
using host::Value;

struct DemoLine {
    int item;  // index into the items read below
    int qty;
    const char* price;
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
    std::vector<std::pair<std::string, Value>> items;  // item_no, retail price
    db::Cursor cur(tx,
                   "SELECT item_no, sale_price FROM bi_t_item_info "
                   "WHERE display_flag = '1' AND price > 0 AND item_clsno IS NOT NULL ORDER BY item_no");
    if (cur.open() != 0) {
        error = tx.SQLErrText;
        return -1;
    }
    Value no, retail;
    while (items.size() < 6 && cur.fetch({&no, &retail}) == 0) items.push_back({no.str(), retail});
    cur.close();
    if (items.size() < 6) {
        error = "too few items for the demo purchase sheets";
        return -1;
    }

    const DemoSheet sheets[] = {
        {"PI2611050001", "A", "000", "S001", "1", {{2026, 11, 5}, {9, 30, 0, 0}}, "1001",
         {{0, 100, "50"}, {1, 60, "60"}}},
        {"RO2611180001", "F", "000", "S001", "1", {{2026, 11, 18}, {15, 0, 0, 0}}, "1001", {{0, 12, "50"}}},
        {"PI2612030001", "A", "001", "S004", "1", {{2026, 12, 3}, {10, 15, 0, 0}}, "1002",
         {{2, 40, "12.5"}, {3, 24, "8"}, {4, 10, "30"}}},
        {"PI2612100001", "A", "000", "S002", "0", {{2026, 12, 10}, {11, 0, 0, 0}}, "1002", {{5, 20, "9.9"}}},
    };
    for (const DemoSheet& s : sheets) {
        if (!demoExec(tx,
                      "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, branch_no, supcust_no, approve_flag, "
                      "oper_id, oper_date) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {s.sheet, s.trans, s.branch, s.supplier, s.approved, s.oper, s.when}, error))
            return -1;
        for (const DemoLine& l : s.lines) {
            const auto& it = items[static_cast<std::size_t>(l.item)];
            if (!demoExec(tx,
                          "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, orgi_price) "
                          "VALUES (?, ?, ?, ?, ?)",
                          {s.sheet, it.first, Decimal(l.qty), *Decimal::parse(l.price), it.second}, error))
                return -1;
        }
    }
    return 0;
}

}  // namespace data
