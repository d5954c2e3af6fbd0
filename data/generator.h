// Bulk data for benchmarks: items with stock, partners, order lines, stock
// movements and in/out sheets in the sizes asked for. Generated rows carry
// codes of their own ("G..." for items, partners and branches, "POG"/"SSG"
// for orders, "IOG" for in/out sheets, "FLG" for the movements' vouchers),
// so they never collide with the demo data; generating again replaces the
// earlier rows.
#pragma once

#include <string>

#include "host/transaction.h"

namespace data {

struct GenSizes {
    long items = 1000;      // rows of bi_t_item_info, each stocked in every generated branch
    long partners = 100;    // rows of bi_t_supcust_info, half suppliers and half customers
    long flowRows = 10000;  // order lines (co_t_order_child), 20 per order head
    // A year (2026) of the stock module's records the queries and reports
    // read: stock movements (ic_t_flow; sales, sales returns, receipts) and
    // in/out sheet lines (ic_t_inout_store_detail, 20 per sheet head),
    // spread evenly over the days.
    long stockFlowRows = 0;
    long sheetLines = 0;
};

struct GenReport {
    long long branches = 0, items = 0, stockRows = 0, partners = 0, orders = 0, orderLines = 0;
    long long stockFlowRows = 0, sheets = 0, sheetLines = 0;
};

// Installs the schema if needed, then writes everything in one unit of
// work (committed on success, rolled back on failure). Answers 0, or -1
// with `error` set.
int generate(host::Transaction& tx, const GenSizes& sizes, std::string& error, GenReport* report = nullptr);

}  // namespace data
