// Demo documents of the document query's stock-take and POS flow kinds in
// December 2026: two cashiers, a stock-take sheet of the head office's
// warehouse, and the tills' flow of 一分店 (sales, a return, a gift); the
// direction of the demo in/out sheets.
#include "data/demo.h"

namespace data {

int loadDocumentQueryDemo(host::Transaction& tx, std::string& error) {
    using host::Decimal;
    using host::Value;
    const host::DateTime takeDay{{2026, 12, 20}, {18, 0, 0, 0}};
    struct Cashier {
        const char* no;
        const char* name;
    };
    for (const Cashier& c : {Cashier{"0101", "收银甲"}, Cashier{"0102", "收银乙"}})
        if (!demoExec(tx, "INSERT INTO pos_t_cashier (cashier_id, cashier_name) VALUES (?, ?)", {c.no, c.name}, error))
            return -1;
    if (!demoExec(tx,
                  "INSERT INTO ic_t_check_master (sheet_no, branch_no, approve_flag, oper_id, oper_date, meno) "
                  "VALUES ('PD2612200001', '000', '1', '1001', ?, '年终盘点')",
                  {takeDay}, error))
        return -1;
    struct Count {
        const char* item;
        int stock, real;
        const char* inPrice;
        const char* salePrice;
    };
    for (const Count& c : {Count{"10001", 40, 38, "1.20", "2.50"}, Count{"10002", 25, 25, "1.80", "3.00"},
                           Count{"6901000000011", 12, 13, "3.50", "5.00"}})
        if (!demoExec(tx,
                      "INSERT INTO ic_t_check_detail (sheet_no, item_no, stock_qty, real_qty, balance_qty, in_price, "
                      "sale_price) SELECT 'PD2612200001', item_no, ?, ?, ?, ?, ? FROM bi_t_item_info WHERE item_no = ?",
                      {Value(static_cast<long>(c.stock)), Value(static_cast<long>(c.real)),
                       Value(static_cast<long>(c.real - c.stock)), Value(*Decimal::parse(c.inPrice)),
                       Value(*Decimal::parse(c.salePrice)), c.item},
                      error))
            return -1;
    struct Line {
        const char* flow;
        const char* way;
        const char* cashier;
        int day, hour;
        const char* item;
        int qty;
        const char* price;
    };
    for (const Line& l : {Line{"P26122100001", "A", "0101", 21, 9, "10001", 2, "2.50"},
                          Line{"P26122100001", "A", "0101", 21, 9, "6901000000011", 1, "5.00"},
                          Line{"P26122100002", "B", "0102", 21, 15, "10001", 1, "2.50"},
                          Line{"P26122200001", "C", "0101", 22, 10, "10002", 1, "0.00"}}) {
        Decimal price = *Decimal::parse(l.price);
        if (!demoExec(tx,
                      "INSERT INTO pos_t_saleflow (flow_no, sell_way, branch_no, oper_id, oper_date, item_no, "
                      "sale_qnty, source_price, sale_price, sale_money) VALUES (?, ?, '001', ?, ?, ?, ?, ?, ?, ?)",
                      {l.flow, l.way, l.cashier, host::DateTime{{2026, 12, l.day}, {l.hour, 0, 0, 0}}, l.item,
                       Value(static_cast<long>(l.qty)), price, price, price * Decimal(static_cast<long long>(l.qty))},
                      error))
            return -1;
    }
    // The direction of the demo in/out sheets: receipts, sales returns and
    // gifts received bring goods in, the other kinds take them out.
    return demoExec(tx,
                    "UPDATE ic_t_inout_store_master SET db_no = CASE WHEN trans_no IN ('A', 'D', 'E') THEN '+' "
                    "ELSE '-' END WHERE db_no IS NULL",
                    {}, error)
               ? 0
               : -1;
}

}  // namespace data
