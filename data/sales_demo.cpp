// Demo sales sheets: two approved sheets (one partly collected, one not yet
// collected) and one entered sheet, on items of the demo item master, with
// the open account items of the approved ones; the shops' counters.
#include <string>
#include <utility>
#include <vector>

#include "data/demo.h"
#include "db/cursor.h"
#include "host/value.h"

namespace data {

namespace {

using host::Decimal;
using host::Value;

struct DemoLine {
    std::string item;
    std::string unit;
    Decimal price;  // the item's wholesale price
};

// One row of the table in loadSalesDemo. The firstItem and lineCount of a row must stay inside the
// eight items read, since the line loop indexes them without a check.
struct DemoSheet {
    const char* no;
    const char* customer;
    const char* branch;
    const char* approve;
    host::DateTime day;
    int firstItem;       // index into the items read
    int lineCount;
    // Decimal text, a factor on the price: "0.95" charges 95 % of it. The parse result is
    // dereferenced unchecked, so it must be a valid number.
    const char* discount;
    const char* paid;    // collected on the account item ("" none)
};

}  // namespace

// Answers 0, or -1 with error set. Nothing here commits or rolls back, so rows inserted before a
// failure stay in the caller's transaction.
int loadSalesDemo(host::Transaction& tx, std::string& error) {
    // The first packaged items in use that carry a wholesale price.
    std::vector<DemoLine> items;
    db::Cursor cur(tx,
                   "SELECT item_no, unit_no, base_price FROM bi_t_item_info "
                   "WHERE display_flag = '1' AND base_price > 0 AND num1 > 1 ORDER BY item_no");
    if (cur.open() != 0) {
        error = tx.SQLErrText;
        return -1;
    }
    Value no, unit, price;
    // The size is tested first, so no ninth row is fetched.
    while (items.size() < 8 && cur.fetch({&no, &unit, &price}) == 0)
        items.push_back({no.str(), unit.str(), price.dec()});
    cur.close();
    // The sheets below use items 0-2, 3-4 and 5-7, so all eight must be there before any insert.
    if (items.size() < 8) {
        error = "too few items for the demo sales sheets";
        return -1;
    }

    const DemoSheet sheets[] = {
        {"SO2611200001", "C001", "000", "1", {{2026, 11, 20}, {10, 0, 0, 0}}, 0, 3, "1", "100"},
        {"SO2611250001", "C004", "001", "1", {{2026, 11, 25}, {15, 30, 0, 0}}, 3, 2, "0.95", ""},
        {"SO2611280001", "C002", "000", "0", {{2026, 11, 28}, {9, 15, 0, 0}}, 5, 3, "0.9", ""},
    };
    for (const DemoSheet& s : sheets) {
        const Decimal discount = *Decimal::parse(s.discount);
        Decimal total(0);
        for (int i = 0; i < s.lineCount; ++i) {
            const DemoLine& l = items[static_cast<std::size_t>(s.firstItem + i)];
            // Quantities run 2, 5, 8 down the lines of a sheet.
            const Decimal qty(2 + i * 3);
            // The unit price is rounded before it is multiplied, so the stored real_price times
            // the quantity gives the line's amount exactly. A price of 10 at 0.95 gives 9.5, and 5
            // of them 47.5.
            const Decimal real = (l.price * discount).round(4);
            const Decimal amount = real * qty;
            total = total + amount;
            if (!demoExec(tx,
                      "INSERT INTO sm_t_salesheet_detail (sheet_no, item_no, unit_no, unit_factor, sale_price, "
                      "real_price, sale_qnty, sale_money, sale_tax, is_tax, other2, other3, other4) "
                      "VALUES (?, ?, ?, 1, ?, ?, ?, ?, 0, '0', '1', ?, 0)",
                      {s.no, l.item, l.unit, l.price, real, qty, amount, amount.toString(2)}, error))
                return -1;
        }
        // The head follows its lines because real_amount is their sum, rounded once to 2 places.
        if (!demoExec(tx,
                  "INSERT INTO sm_t_salesheet (sheet_no, voucher_no, trans_date, branch_no, cust_no, pay_way, "
                  "real_amount, total_amount, approve_flag, source_flag, oper_id, sale_man, oper_date, pay_date, "
                  "coin_no, discount, paid_amount) "
                  "VALUES (?, '', ?, ?, ?, '01', ?, 0, ?, '0', '1001', '1002', ?, ?, 'RMB', ?, 0)",
                  {s.no, s.day, s.branch, s.customer, total.round(2), s.approve, s.day, s.day, discount}, error))
            return -1;
        // A sheet not yet approved owes nothing, so SO2611280001 gets no account item.
        if (std::string(s.approve) != "1") continue;
        const Decimal paid = std::string(s.paid).empty() ? Decimal(0) : *Decimal::parse(s.paid);
        // The item is keyed by the sheet number and repeats the head's rounded total. Its own
        // discount is 1 because the sheet's discount is already in that amount.
        if (!demoExec(tx,
                  "INSERT INTO rp_t_accout_payrec_flow (voucher_no, pay_type, supcust_no, sheet_amount, "
                  "paid_amount, coin_no, discount, tax_amount, pay_way, sell_way, pay_date, memo) "
                  "VALUES (?, 1, ?, ?, ?, 'RMB', 1, 0, '01', 'A', ?, '')",
                  {s.no, s.customer, total.round(2), paid, s.day}, error))
            return -1;
    }
    // The counters a sheet's head may name.
    for (const auto& [no, name] : {std::pair<const char*, const char*>{"01", "食品柜"}, {"02", "日化柜"}, {"03", "烟酒柜"}})
        if (!demoExec(tx, "INSERT INTO pos_t_counter (counter_no, counter_name) VALUES (?, ?)", {no, name}, error))
            return -1;
    return 0;
}

}  // namespace data
