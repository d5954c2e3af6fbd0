// Receipts against open account items, shared by the sales sheet and the
// receipts and payments sheet.
//
// An open account item (rp_t_accout_payrec_flow) is one row per source
// document (voucher_no its sheet number, pay_type 1 or -1 its sign); its open
// amount is sheet_amount - paid_amount. A receipt record
// (rp_t_recpay_record_info) is one row per receipt or payment number,
// settled document (settle_no = the item's voucher_no) and sell way 'A'.
// A receipt of the sales sheet adds its amount unconverted to the item's
// paid_amount and stores its row in 'RMB' with discount 1.
#pragma once

#include <string>

#include "data/account_items.h"
#include "host/transaction.h"
#include "host/value.h"

namespace framework {

// The paid state of an item as the sales sheet's head shows it: '0' nothing
// paid (paid amount null, 0 or less), '2' fully paid (paid = amount), '1'
// partly paid.
char paidState(const host::Value& sheetAmount, const host::Value& paidAmount);

enum class ReceiptResult {
    Written,       // the item settled and the record row written
    ItemFailed,    // the item could not be updated (no such item, or an error)
    RecordFailed,  // the record row could not be read, written or committed
    Overpaid,      // the item, as it stands now, has less open than the amount
};

// Writes one receipt of the sales sheet in one unit of work (a part of the
// caller's unit when one is open): adds the amount to the settled
// document's item (exactly one item must change), then inserts the record
// row, or updates it when the receipt number already has a row for that
// document. The item is read again after its update, inside the unit: a
// receipt that would pay it beyond its amount (another workstation may have
// paid it meanwhile) is Overpaid, with `open` the amount that was still
// open. On any failure the whole unit is rolled back; the caller tells the
// operator.
ReceiptResult writeSalesReceipt(host::Transaction& tx, const data::SalesReceiptRow& receipt,
                                host::Decimal* open = nullptr);

// A customer's open debt: the signed amounts of the customer's items less
// the receipts against them (converted to the base currency by their
// currency's rate, divided by their discount, signed by their item), each
// sum normalised to four places. A customer without items owes 0, one
// without receipts has paid 0. 0 read, -1 a database error (debt left 0).
int customerOpenDebt(host::Transaction& tx, const std::string& customer, host::Decimal& debt);

}  // namespace framework
