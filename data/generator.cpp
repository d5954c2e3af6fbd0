/*
 * Fills the database with an invented data set of a chosen size: branches, classes, brands,
 * partners, items, stock, orders and, on request, a year of stock movements and in/out sheets.
 * generate checks the sizes, installs the schema and runs fill inside one unit of work. fill
 * clears the rows of an earlier run, writes master data before the documents that refer to it, and
 * ends with stockYear. Values are computed from row numbers, not drawn at random, so equal sizes
 * give equal rows. Codes carry fixed prefixes, by which clear finds the generated rows again.
 */
#include "data/generator.h"

#include <algorithm>
#include <cstdio>

#include "data/bulk.h"
#include "data/schema.h"
#include "db/unit_of_work.h"

namespace data {

namespace {

using host::Decimal;
using host::Value;

// Also the modulus that spreads documents over the branches. Each item gets one stock row per
// branch, so 100 items give 400 rows.
const int kBranches = 4;
// Groups the in/out sheets and the movements' voucher numbers as well as the orders.
const int kLinesPerOrder = 20;

// Pads with zeros, so that codes sort as text in number order: code("G", 7, 12) gives
// G000000000007. A number with more digits than the width is not cut; the code grows longer
// instead.
std::string code(const char* prefix, long long n, int width) {
    char b[40];
    std::snprintf(b, sizeof b, "%s%0*lld", prefix, width, n);
    return b;
}

// One letter and 12 digits fill the 13 characters of an item code. A changed prefix here or in the
// next three must be matched in clear.
std::string itemNo(long long i) { return code("G", i, 12); }
std::string branchNo(int b) { return code("G", b, 4); }
std::string supplierNo(long long i) { return code("GS", i, 6); }
std::string customerNo(long long i) { return code("GC", i, 6); }

// Makes a repeated run possible without duplicate keys. It goes by prefix alone, so any other row
// whose code starts the same way is deleted too.
bool clear(host::Transaction& tx, std::string& error) {
    // Documents and stock go before the items, partners and branches they name, and lines before
    // their heads. Movements are found by item code, not by voucher number. The business codes
    // that stockYear adds are not removed.
    const char* stmts[] = {
        "DELETE FROM ic_t_flow WHERE item_no LIKE 'G%'",
        "DELETE FROM ic_t_inout_store_detail WHERE sheet_no LIKE 'IOG%'",
        "DELETE FROM ic_t_inout_store_master WHERE sheet_no LIKE 'IOG%'",
        "DELETE FROM co_t_order_child WHERE sheet_no LIKE 'POG%' OR sheet_no LIKE 'SSG%'",
        "DELETE FROM co_t_order_main WHERE sheet_no LIKE 'POG%' OR sheet_no LIKE 'SSG%'",
        "DELETE FROM ic_t_branch_stock WHERE item_no LIKE 'G%'",
        "DELETE FROM bi_t_item_info WHERE item_no LIKE 'G%'",
        "DELETE FROM bi_t_supcust_info WHERE supcust_no LIKE 'G%'",
        "DELETE FROM bi_t_branch_info WHERE branch_no LIKE 'G%'",
        "DELETE FROM bi_t_item_cls WHERE item_clsno LIKE '99%' OR item_clsno LIKE 'G%'",
    };
    for (const char* sql : stmts) {
        if (tx.execute(sql, {}) < 0) {
            error = tx.SQLErrText;
            return false;
        }
    }
    return true;
}

// The day of the year 2026 (0 .. 364) as a date and a time of that day.
host::DateTime dayOf2026(long long day, long long second) {
    // February has 28 days, as 2026 is no leap year. Day 59 loses 31, then 28, and ends as 0 in
    // the third month: 1 March.
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    while (month < 11 && day >= kMonthDays[month]) day -= kMonthDays[month++];
    // Seconds wrap at a full day, so callers may pass a growing number; 3661 becomes 01:01:01.
    const int s = static_cast<int>(second % 86400);
    return host::DateTime{{2026, month + 1, static_cast<int>(day) + 1}, {s / 3600, s / 60 % 60, s % 60, 0}};
}

// The stock movements and in/out sheets of a year, with the business codes
// the movements use (added where the database has none of them yet).
int stockYear(host::Transaction& tx, const GenSizes& sz, long suppliers, long customers, std::string& error,
              GenReport& rep) {
    if (sz.stockFlowRows <= 0 && sz.sheetLines <= 0) return 0;
    // The loops below take remainders by these three counts, so a zero would divide by zero. As
    // fill splits the partners, at least two are needed to have a customer.
    if (sz.items <= 0 || suppliers <= 0 || customers <= 0) {
        error = "stock movements and sheets need items, suppliers and customers";
        return -1;
    }
    const struct {
        const char* no;
        const char* name;
    } codes[] = {{"I", "销售"}, {"D", "销售退货"}, {"A", "验收入库"}};
    // A code that exists already keeps its name and flag; the insert then adds no row, which is no
    // failure.
    for (const auto& c : codes) {
        if (tx.execute("INSERT INTO sys_t_trans_code (trans_no, trans_name, trans_flag) SELECT ?, ?, ? WHERE NOT EXISTS "
                       "(SELECT 1 FROM sys_t_trans_code WHERE trans_no = ?)",
                       {c.no, c.name, "1", c.no}) < 0) {
            error = tx.SQLErrText;
            return -1;
        }
    }
    // Movements: seven sales, one return and two receipts in ten.
    BulkInsert flow(tx, "ic_t_flow",
                    {"item_no", "branch_no", "supcust_no", "trans_no", "oper_date", "oper_id", "voucher_no", "real_qty",
                     "sale_price", "db_no"});
    for (long long r = 0; r < sz.stockFlowRows; ++r) {
        // The multiplier makes neighbouring movements jump between items instead of walking
        // through them in order. With 1000 items, rows 0, 1 and 2 take items 1, 920 and 839.
        const long long item = 1 + (r * 7919) % sz.items;
        const int kind = static_cast<int>(r % 10);
        const char* trans = kind < 7 ? "I" : kind == 7 ? "D" : "A";
        const bool in = kind >= 7;
        // The same formula as for the item's own sale price in fill, so the movement agrees with
        // the item without reading it back. Change them together.
        const Decimal sale = Decimal::fromMantissa(100 + (item * 37) % 9900, 2);
        // Sales and returns (kinds 0 to 7) name a customer, receipts (8 and 9) a supplier.
        const std::string partner = kind < 8 ? customerNo(1 + r % customers) : supplierNo(1 + r % suppliers);
        // Dates rise evenly through the year: r stays below the row count, so the day is at most
        // 364. Twenty movements in a row share a voucher number.
        flow.add({itemNo(item), branchNo(1 + static_cast<int>(r % kBranches)), partner, trans,
                  dayOf2026(r * 365 / sz.stockFlowRows, r * 7), "1001", code("FLG", r / kLinesPerOrder, 11),
                  Decimal(1 + r % 10), sale, in ? "+" : "-"});
    }
    if (!flow.flush()) {
        error = flow.error();
        return -1;
    }
    rep.stockFlowRows = flow.rows();
    // In/out sheets of the receiving kinds, 20 lines each.
    BulkInsert heads(tx, "ic_t_inout_store_master",
                     {"sheet_no", "trans_no", "branch_no", "supcust_no", "approve_flag", "oper_id", "oper_date", "db_no",
                      "sub_amount"});
    BulkInsert lines(tx, "ic_t_inout_store_detail", {"sheet_no", "item_no", "in_qty", "valid_price", "orgi_price"});
    // Rounds up: 45 lines make 3 sheets of 20, 20 and 5. No lines make no sheets, so the division
    // by sheets below is never reached with zero.
    const long long sheets = (sz.sheetLines + kLinesPerOrder - 1) / kLinesPerOrder;
    static const char* const kTypes[] = {"A", "A", "A", "D", "F", "G"};
    for (long long h = 0; h < sheets; ++h) {
        const std::string sheet = code("IOG", h + 1, 11);
        const char* type = kTypes[h % 6];
        const long long nLines = std::min<long long>(kLinesPerOrder, sz.sheetLines - h * kLinesPerOrder);
        // Summed while the lines are added, which is why the head is added after its lines.
        Decimal total(0);
        for (long long k = 0; k < nLines; ++k) {
            const long long item = 1 + (h * kLinesPerOrder + k) % sz.items;
            const Decimal price = Decimal::fromMantissa(100 + (item * 37) % 9900, 2);
            const Decimal qty(1 + k % 10);
            total = total + price * qty;
            lines.add({sheet, itemNo(item), qty, price, price});
        }
        const std::string partner = type[0] == 'D' ? customerNo(1 + h % customers) : supplierNo(1 + h % suppliers);
        // The first of every five sheets stays unapproved. Type F is the one that takes goods out.
        heads.add({sheet, type, branchNo(1 + static_cast<int>(h % kBranches)), partner, h % 5 == 0 ? "0" : "1", "1001",
                   dayOf2026(h * 365 / sheets, h * 13), type[0] == 'F' ? "-" : "+", total});
    }
    if (!heads.flush() || !lines.flush()) {
        error = !heads.error().empty() ? heads.error() : lines.error();
        return -1;
    }
    rep.sheets = heads.rows();
    rep.sheetLines = lines.rows();
    return 0;
}

// Expects to run inside the caller's unit of work: it returns -1 at the first failure and leaves
// the rows written so far to that unit.
int fill(host::Transaction& tx, const GenSizes& sz, std::string& error, GenReport& rep) {
    if (!clear(tx, error)) return -1;

    for (int b = 1; b <= kBranches; ++b) {
        if (tx.execute("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES (?, ?)",
                       {branchNo(b), "测试仓库" + std::to_string(b)}) != 0) {
            error = tx.SQLErrText;
            return -1;
        }
        ++rep.branches;
    }
    // Ten classes under one top class, ten brands.
    BulkInsert cls(tx, "bi_t_item_cls", {"item_clsno", "item_flag", "item_clsname"});
    // The ten classes 9900 to 9909 extend the top class's code 99; items are assigned to these,
    // not to 99 itself.
    cls.add({"99", "0", "测试类别"});
    for (int c = 0; c < 10; ++c) {
        cls.add({code("99", c, 2), "0", "测试类别" + std::to_string(c)});
        cls.add({code("GB", c, 2), "1", "测试品牌" + std::to_string(c)});
    }
    if (!cls.flush()) { error = cls.error(); return -1; }

    // An odd partner goes to the suppliers: 5 give 3 and 2, and a single partner is a supplier
    // with no customers.
    const long suppliers = (sz.partners + 1) / 2;
    const long customers = sz.partners - suppliers;
    BulkInsert partners(tx, "bi_t_supcust_info",
                        {"supcust_no", "supcust_flag", "sup_name", "sup_addr", "region_no", "credit_amt",
                         "check_out_flag", "check_out_day"});
    for (long i = 1; i <= suppliers; ++i)
        partners.add({supplierNo(i), "S", "测试供应商" + std::to_string(i), "测试地址" + std::to_string(i), "01",
                      Decimal(0), "1", Decimal(30)});
    for (long i = 1; i <= customers; ++i)
        partners.add({customerNo(i), "C", "测试客户" + std::to_string(i), "测试地址" + std::to_string(i), "01",
                      Decimal(50000), "0", Value::null(host::VType::Decimal)});
    if (!partners.flush()) { error = partners.error(); return -1; }
    rep.partners = partners.rows();

    BulkInsert items(tx, "bi_t_item_info",
                     {"item_no", "item_subno", "item_name", "item_subname", "item_size", "unit_no", "num1",
                      "other3", "item_clsno", "item_brand", "item_brandname", "price", "base_price", "sale_price",
                      "vip_price", "display_flag", "sup_no"});
    BulkInsert stock(tx, "ic_t_branch_stock", {"item_no", "branch_no", "stock_qty", "cost_price"});
    for (long long i = 1; i <= sz.items; ++i) {
        const Decimal sale = Decimal::fromMantissa(100 + (i * 37) % 9900, 2);  // 1.00 .. 99.99
        // The other prices are shares of the sale price, rounded to cents. Item 1 sells at 1.37,
        // so price is 0.99, base_price 1.21 and vip_price 1.30.
        const Decimal price = (sale * Decimal::fromMantissa(72, 2)).round(2);
        // Every fiftieth item is marked as not in use. Without partners the supplier stays null,
        // which also avoids a remainder by zero.
        items.add({itemNo(i), code("S", i, 10), "测试商品" + std::to_string(i), "商品" + std::to_string(i), "500g",
                   "个", Decimal(i % 4 == 0 ? 6 : 12), "箱", code("99", i % 10, 2), code("GB", i % 10, 2),
                   Value::null(host::VType::String), price, (sale * Decimal::fromMantissa(88, 2)).round(2), sale,
                   (sale * Decimal::fromMantissa(95, 2)).round(2), i % 50 == 0 ? "0" : "1",
                   suppliers > 0 ? Value(supplierNo(1 + i % suppliers)) : Value::null(host::VType::String)});
        for (int b = 1; b <= kBranches; ++b)
            stock.add({itemNo(i), branchNo(b), Decimal((i * 13 + b * 7) % 500), price});
    }
    if (!items.flush() || !stock.flush()) {
        error = !items.error().empty() ? items.error() : stock.error();
        return -1;
    }
    rep.items = items.rows();
    rep.stockRows = stock.rows();

    // Guards the remainders below; one partner is enough, since it is a supplier and the orders
    // then are all purchases.
    if (sz.flowRows > 0 && (sz.items <= 0 || sz.partners <= 0)) {
        error = "order lines need items and partners";
        return -1;
    }
    const host::DateTime day{{2026, 12, 1}, {10, 0, 0, 0}};
    BulkInsert heads(tx, "co_t_order_main",
                     {"p_sheet_no", "sheet_no", "sup_no", "order_man", "oper_id", "valid_date", "oper_date",
                      "total_amount", "paid_amount", "trans_no", "order_status", "coin_code", "branch_no", "sale_way",
                      "approve_flag"});
    BulkInsert lines(tx, "co_t_order_child",
                     {"sheet_no", "item_no", "pack_unit", "unit_no", "unit_factor", "in_price", "order_qnty",
                      "sub_amount", "real_qty", "tax_rate", "item_stock"});
    // Order number, total and sheet code outlive one pass: they are set at the first line of an
    // order, and the following lines reuse the sheet code.
    long long order = 0;
    Decimal total;
    std::string sheet;
    for (long long r = 0; r < sz.flowRows; ++r) {
        if (r % kLinesPerOrder == 0) {
            ++order;
            // Odd orders are purchases and even ones sales, in one number sequence:
            // POG00000000001, then SSG00000000002. Without customers all are purchases.
            const bool purchase = order % 2 == 1 || customers == 0;
            sheet = code(purchase ? "POG" : "SSG", order, 11);
            const long long nLines = std::min<long long>(kLinesPerOrder, sz.flowRows - r);
            // Lines of an order use consecutive items; the head carries their total.
            total = Decimal(0);
            // Runs ahead over the order's lines to get the total before the head is added. Item,
            // price and quantity must follow the same formulas as the lines below, or head and
            // lines disagree.
            for (long long k = 0; k < nLines; ++k) {
                const long long item = 1 + (r + k) % sz.items;
                const Decimal sale = Decimal::fromMantissa(100 + (item * 37) % 9900, 2);
                total = total + sale * Decimal(1 + (r + k) % 10);
            }
            host::DateTime when = day;
            // Days run from 1 to 28, so no order is dated after its valid date of the 28th.
            when.date.day = 1 + static_cast<int>(order % 28);
            host::DateTime valid = when;
            valid.date.month = 12;
            valid.date.day = 28;
            const std::string partner = purchase ? supplierNo(1 + order % suppliers) : customerNo(1 + order % customers);
            heads.add({" ", sheet, partner, "1001", "1001", valid, when, total, Decimal(0),
                       purchase ? "P" : "S", "0", "RMB", branchNo(1 + static_cast<int>(order % kBranches)), "A",
                       order % 3 == 0 ? "1" : "0"});
        }
        const long long item = 1 + r % sz.items;
        const Decimal sale = Decimal::fromMantissa(100 + (item * 37) % 9900, 2);
        const Decimal qty(1 + r % 10);
        lines.add({sheet, itemNo(item), "0", "个", Decimal(1), sale, qty, sale * qty, Decimal(0),
                   Decimal::fromMantissa(13, 2), Decimal((item * 13) % 500)});
    }
    // If the heads fail, the lines are not flushed, and the heads' text is the one reported.
    if (!heads.flush() || !lines.flush()) {
        error = !heads.error().empty() ? heads.error() : lines.error();
        return -1;
    }
    rep.orders = heads.rows();
    rep.orderLines = lines.rows();
    // Gets the partner counts from here, so that the codes it builds belong to partners written
    // above.
    return stockYear(tx, sz, suppliers, customers, error, rep);
}

}  // namespace

// Answers 0, or -1 with `error` set. `report` may be null and is written only after the commit, so
// a failed run leaves the caller's copy as it was.
int generate(host::Transaction& tx, const GenSizes& sizes, std::string& error, GenReport* report) {
    if (sizes.items < 0 || sizes.partners < 0 || sizes.flowRows < 0 || sizes.stockFlowRows < 0 || sizes.sheetLines < 0) {
        error = "sizes must not be negative";
        return -1;
    }
    // Comes before the unit of work is opened, so the schema step is not part of it.
    if (installSchema(tx, error) < 0) return -1;
    GenReport rep;
    std::string why;
    db::UnitOfWork unit(tx);
    if (fill(tx, sizes, why, rep) != 0) {
        error = "generator: " + why;
        return -1;
    }
    if (!unit.commit()) {
        error = "generator: " + unit.text();
        return -1;
    }
    if (report) *report = rep;
    return 0;
}

}  // namespace data
