// The demo data set of the embedded database: a small chain with five
// branches, suppliers and customers, a few hundred items in classes and
// brands, stock per branch, currencies, two operators and the system
// variables the windows read. Built by code, the same every time.
#pragma once

#include <string>

#include "host/transaction.h"

namespace data {

// What the demo data set holds, for reports and tests.
struct DemoCounts {
    int branches = 0;
    int suppliers = 0;
    int customers = 0;
    int items = 0;           // the goods and the pick-up bills' face-value items
    int itemsNotInUse = 0;   // display_flag '0'
    int classes = 0;         // item_flag '0'
    int brands = 0;          // item_flag '1'
    int nameGroups = 0;      // item_flag '2'
    int stockRows = 0;
    int currencies = 0;
    int operators = 0;
    int roles = 0;           // rows of sa_t_operator_i with oper_type '角色'
    int rights = 0;
    int custPrices = 0;
    int branchPrices = 0;
    int regions = 0;
    int paymentWays = 0;
    int systemVars = 0;      // besides the schema's own rows
};

// The counts of the data set that loadDemoData writes (computed from the
// same tables of names, without a database).
DemoCounts demoCounts();

// Installs the schema if needed, then loads the demo data once: a database
// that already holds it is left as it is. One unit of work, committed on
// success and rolled back on failure. Answers 1 when loaded now, 0 when it
// was there already, -1 with `error` set.
int loadDemoData(host::Transaction& tx, std::string& error);

// The demo sales sheets (with the open account items of the approved
// ones); part of loadDemoData. 0, or -1 with `error` set.
int loadSalesDemo(host::Transaction& tx, std::string& error);

// Open account items of other documents (customers and suppliers, RMB and
// foreign currencies) with their receipts and payments; part of
// loadDemoData. 0, or -1 with `error` set.
int loadAccountsDemo(host::Transaction& tx, std::string& error);

// The demo stock flow: sales, sales returns (with their in/out sheets)
// and other sale movements over several months, so that the sales reports
// show something; part of loadDemoData. 0, or -1 with `error` set.
int loadStockFlowDemo(host::Transaction& tx, std::string& error);

// Approved purchase receipts and a purchase return on the in/out sheets
// (with one receipt not approved), so that the purchase reports show
// something; part of loadDemoData. 0, or -1 with `error` set.
int loadStockReportsDemo(host::Transaction& tx, std::string& error);
// The business codes of the stock flow and the direction of the demo
// movements; part of loadDemoData. 0, or -1 with `error` set.
int loadQueriesDemo(host::Transaction& tx, std::string& error);

// The demo's pick-up bill grants (sa_t_oper_grant: 1001 may do everything)
// and the role that the demo operators belong to;
// part of loadDemoData. 0, or -1 with `error` set.
int loadPickupGrantsDemo(host::Transaction& tx, std::string& error);

// The demo stock-take sheet, cashiers and POS flow of the document query;
// part of loadDemoData. 0, or -1 with `error` set.
int loadDocumentQueryDemo(host::Transaction& tx, std::string& error);

// The demo company's data on the printed pick-up bills (sys_t_customer_i);
// part of loadDemoData. 0, or -1 with `error` set.
int loadPickupPrintDemo(host::Transaction& tx, std::string& error);

// The pick-up bills: the face-value items, batches in each state with their
// bills and a redemption; part of loadDemoData. 0, or -1 with `error` set.
int loadPickupBillsDemo(host::Transaction& tx, std::string& error);
// The number of face-value items that loadPickupBillsDemo writes.
int pickupFaceValueItemCount();

// One statement of the demo data; false with `error` set (the database's
// text) when it fails.
bool demoExec(host::Transaction& tx, const std::string& sql, const host::Values& params, std::string& error);

// Whether the demo data set is in the database.
bool demoDataLoaded(host::Transaction& tx, bool& loaded, std::string& error);

}  // namespace data
