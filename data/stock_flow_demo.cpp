// Demo stock flow over the second half of 2026: the sales of the approved
// demo sales sheets, further sales to the demo customers in every month
// (each with its approved sales sheet),
// counter sales ('S') without a customer, and two approved sales returns
// with their in/out sheets (one with its salesman, one without).
#include <string>
#include <vector>

#include "data/demo.h"
#include "db/cursor.h"
#include "host/value.h"

namespace data {

namespace {

using host::Decimal;
using host::Value;

struct FlowItem {
    std::string no;
    Decimal price;  // wholesale price, the price of a sale
};

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

bool addFlow(host::Transaction& tx, const std::string& item, const std::string& branch, const Value& customer,
             const char* trans, const host::DateTime& when, const char* oper, const std::string& voucher,
             const Decimal& qty, const Decimal& price, std::string& error) {
    return demoExec(tx,
                "INSERT INTO ic_t_flow (item_no, branch_no, supcust_no, trans_no, oper_date, oper_id, voucher_no, "
                "real_qty, sale_price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {item, branch, customer, trans, when, oper, voucher, qty, price}, error);
}

// The approved sales sheet of a demo sale (one line at the wholesale
// price, no discount), so that the flow row's source document opens. Its
// account item is not part of the demo: these sales count as settled.
bool addSalesSheet(host::Transaction& tx, const std::string& sheetNo, const std::string& customer,
                   const std::string& branch, const host::DateTime& when, const char* oper, const FlowItem& item,
                   const Decimal& qty, std::string& error) {
    const Decimal amount = item.price * qty;
    return demoExec(tx,
                    "INSERT INTO sm_t_salesheet_detail (sheet_no, item_no, unit_no, unit_factor, sale_price, "
                    "real_price, sale_qnty, sale_money, sale_tax, is_tax, other2, other3, other4) "
                    "SELECT ?, item_no, unit_no, 1, ?, ?, ?, ?, 0, '0', '1', ?, 0 FROM bi_t_item_info "
                    "WHERE item_no = ?",
                    {sheetNo, item.price, item.price, qty, amount, amount.toString(2), item.no}, error) &&
           demoExec(tx,
                    "INSERT INTO sm_t_salesheet (sheet_no, voucher_no, trans_date, branch_no, cust_no, pay_way, "
                    "real_amount, total_amount, approve_flag, source_flag, oper_id, sale_man, oper_date, pay_date, "
                    "coin_no, discount, paid_amount) "
                    "VALUES (?, '', ?, ?, ?, '01', ?, 0, '1', '0', ?, ?, ?, ?, 'RMB', 1, 0)",
                    {sheetNo, when, branch, customer, amount.round(2), oper, oper, when, when}, error);
}

}  // namespace

int loadStockFlowDemo(host::Transaction& tx, std::string& error) {
    // The sales of the approved demo sales sheets, at the time of the sheet.
    if (!demoExec(tx,
              "INSERT INTO ic_t_flow (item_no, branch_no, supcust_no, trans_no, oper_date, oper_id, voucher_no, "
              "real_qty, sale_price) "
              "SELECT d.item_no, m.branch_no, m.cust_no, 'I', m.oper_date, m.oper_id, m.sheet_no, d.sale_qnty, "
              "d.real_price FROM sm_t_salesheet m, sm_t_salesheet_detail d "
              "WHERE m.sheet_no = d.sheet_no AND m.approve_flag = '1'",
              {}, error))
        return -1;

    std::vector<FlowItem> items;
    db::Cursor cur(tx,
                   "SELECT item_no, base_price FROM bi_t_item_info "
                   "WHERE display_flag = '1' AND base_price > 0 ORDER BY item_no");
    if (cur.open() != 0) {
        error = tx.SQLErrText;
        return -1;
    }
    Value no, price;
    while (items.size() < 12 && cur.fetch({&no, &price}) == 0) items.push_back({no.str(), price.dec()});
    cur.close();
    if (items.size() < 12) {
        error = "too few items for the demo stock flow";
        return -1;
    }

    // Four sales a month to customers C001..C008, one counter sale a month.
    for (int month = 7; month <= 12; ++month) {
        for (int k = 0; k < 4; ++k) {
            const FlowItem& it = items[static_cast<std::size_t>((month * 5 + k * 3) % 12)];
            const int day = 3 + k * 6;
            const std::string customer = "C00" + std::to_string(1 + (month + k) % 8);
            const std::string voucher = "SO26" + two(month) + two(day) + "900" + std::to_string(k + 1);
            const host::DateTime when{{2026, month, day}, {10, 30, 0, 0}};
            const char* oper = k % 2 ? "1002" : "1001";
            const Decimal qty(1 + (month * (k + 1)) % 9);
            if (!addFlow(tx, it.no, "000", Value(customer), "I", when, oper, voucher, qty, it.price, error) ||
                !addSalesSheet(tx, voucher, customer, "000", when, oper, it, qty, error))
                return -1;
        }
        const FlowItem& it = items[static_cast<std::size_t>(month % 12)];
        if (!addFlow(tx, it.no, "001", Value::null(host::VType::String), "S", {{2026, month, 15}, {18, 0, 0, 0}},
                     "1002", "PS26" + two(month) + "150001", Decimal(10 + month), it.price, error))
            return -1;
    }

    // Two approved sales returns: the first names its salesman, the second
    // is counted for the operator who made it.
    struct Return {
        const char* sheet;
        const char* customer;
        host::DateTime when;
        const char* oper;
        const char* salesman;  // "" none
        int item;
        int qty;
    };
    const Return returns[] = {
        {"ID2610180001", "C002", {{2026, 10, 18}, {14, 0, 0, 0}}, "1001", "1002", 5, 2},
        {"ID2612050001", "C004", {{2026, 12, 5}, {11, 0, 0, 0}}, "1001", "", 1, 1},
    };
    for (const Return& r : returns) {
        const FlowItem& it = items[static_cast<std::size_t>(r.item)];
        const Value salesman = *r.salesman ? Value(std::string(r.salesman)) : Value::null(host::VType::String);
        if (!demoExec(tx,
                  "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, branch_no, supcust_no, approve_flag, "
                  "oper_id, oper_date, other3) VALUES (?, 'D', '000', ?, '1', ?, ?, ?)",
                  {r.sheet, r.customer, r.oper, r.when, salesman}, error) ||
            !demoExec(tx,
                  "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price) VALUES (?, ?, ?, ?)",
                  {r.sheet, it.no, Decimal(r.qty), it.price}, error) ||
            !addFlow(tx, it.no, "000", Value(std::string(r.customer)), "D", r.when, r.oper, r.sheet, Decimal(r.qty),
                     it.price, error))
            return -1;
    }
    return 0;
}

}  // namespace data
