// The price sheets' access to the item master, the branch stock and the
// customers' own prices. Every value goes to the database as a bound value;
// column names come from the fixed choices below, never from a text.
//
// Each function answers the transaction's SQLCode: 0 success, 100 no row
// (a read found nothing; an update touched no row), -1 a database error
// (SQLErrText tells why; outputs are left as they were). Nothing here
// commits or rolls back: the caller owns the unit of work.
#pragma once

#include <string>
#include <vector>

#include "host/transaction.h"
#include "host/value.h"

namespace data {

// --- reads -------------------------------------------------------------------------

// The price type code of a stored price adjustment sheet.
int readPriceSheetType(host::Transaction& tx, const host::Value& sheetNo, host::Value& priceType);

// The branch scope of a stored cost sheet ("*" every branch).
int readPriceSheetBranch(host::Transaction& tx, const host::Value& sheetNo, host::Value& branch);

// The four prices of an item: wholesale (base_price), retail (sale_price),
// purchase (price) and member (vip_price).
int readItemPrices(host::Transaction& tx, const host::Value& item, host::Value& basePrice,
                   host::Value& salePrice, host::Value& price, host::Value& vipPrice);

// The item's stock summed over every branch (null when the item has no
// stock row).
int readItemStockTotal(host::Transaction& tx, const host::Value& item, host::Value& total);

// A customer's own price of an item (new_price, 0 for null).
int readCustomerPrice(host::Transaction& tx, const host::Value& customer, const host::Value& item,
                      host::Value& newPrice);

// One row of a customer's price list with the item's data.
struct CustomerPriceRow {
    host::Value itemNo, itemSubno, itemName, unitNo, itemSize;
    host::Value newPrice;          // the customer's price
    host::Value discountedPrice;   // base_price * discount
    host::Value basePrice, price, salePrice;
};

// The customer's price rows whose item is in the item master, by item code.
int readCustomerPriceList(host::Transaction& tx, const host::Value& customer, std::vector<CustomerPriceRow>& rows);

// --- writes --------------------------------------------------------------------------

// The item master price that a price adjustment sets.
enum class ItemPrice { Purchase, Wholesale, Retail, Member };

// Sets one price of an item. 100 when there is no such item.
int updateItemPrice(host::Transaction& tx, ItemPrice which, const host::Value& item, const host::Value& price);

// Sets the cost price of an item in one branch, or in every branch that
// stocks it when `branch` is "*". 100 when no stock row matched.
int updateCostPrice(host::Transaction& tx, const host::Value& item, const host::Value& price,
                    const std::string& branch);

// The customer's prices from a stored quotation, two statements:
//   1. an item the customer has no row for yet and that a line quotes with
//      a price other than null and 0 gets a row (price 0, discount 1);
//   2. every row of the customer whose item a line quotes with a price
//      (not null) gets the largest quoted price of the item, discount 1,
//      and the operator and time given.
// A quoted price is taken at `places` decimal places, as the sheet's lines
// hold and show it, so that a price stored with more places (SQLite keeps
// what it was given) is written as the line shows it, on both backends
// (a negative `places`: as stored).
// Rows of items quoted only without a price, of items not on the sheet and
// of other customers stay as they are. Answers 0 or the failing
// statement's code.
int writeCustomerPrices(host::Transaction& tx, const host::Value& sheetNo, const host::Value& customer,
                        const host::Value& operId, const host::Value& when, int places);

// The two kinds of price sheet, by their head table.
enum class PriceSheet { Adjustment, Quotation };

// Takes the stored head of a sheet that is not approved for this unit of
// work: an update that changes nothing, so that another workstation's
// approval of the sheet waits for this unit (or this unit for it) and is
// seen once it has committed. 0 taken, 100 approved (or not stored), -1 a
// database error.
int holdUnapprovedSheet(host::Transaction& tx, PriceSheet sheet, const host::Value& sheetNo);

}  // namespace data
