#include "framework/receipts.h"

#include "db/unit_of_work.h"
#include "framework/func.h"

namespace framework {

char paidState(const host::Value& sheetAmount, const host::Value& paidAmount) {
    if (paidAmount.isNull() || paidAmount.dec() <= host::Decimal(0)) return '0';
    if (!sheetAmount.isNull() && sheetAmount.dec() == paidAmount.dec()) return '2';
    return '1';
}

ReceiptResult writeSalesReceipt(host::Transaction& tx, const data::SalesReceiptRow& receipt, host::Decimal* open) {
    db::UnitOfWork unit(tx);
    // Settle the item: the database adds the amount to the stored value
    // (and holds the row until the unit ends).
    if (data::addReceiptToAccountItem(tx, receipt.settleNo, receipt.amount, receipt.note) != 1)
        return ReceiptResult::ItemFailed;
    // What the item holds now, with every other workstation's receipt
    // committed before: never paid beyond its amount.
    host::Value sheetAmount, paidAmount;
    if (data::readAccountItemAmounts(tx, receipt.settleNo, sheetAmount, paidAmount) != 0)
        return ReceiptResult::ItemFailed;
    const host::Decimal paid = paidAmount.isNull() ? host::Decimal(0) : paidAmount.dec();
    if (receipt.amount > host::Decimal(0) && !sheetAmount.isNull() && paid > sheetAmount.dec()) {
        if (open) *open = sheetAmount.dec() - (paid - receipt.amount);
        return ReceiptResult::Overpaid;
    }
    // One row per receipt number and settled document: a second receipt
    // under the same number replaces the amount of the first.
    host::Value rows(0);
    if (data::countReceiptRows(tx, receipt.receiptNo, receipt.settleNo, rows) < 0) return ReceiptResult::RecordFailed;
    long written = rows.isNull() || rows.lng() <= 0 ? data::insertSalesReceiptRow(tx, receipt)
                                                    : data::updateSalesReceiptRow(tx, receipt);
    if (written != 1) return ReceiptResult::RecordFailed;
    if (!unit.commit()) return ReceiptResult::RecordFailed;
    return ReceiptResult::Written;
}

int customerOpenDebt(host::Transaction& tx, const std::string& customer, host::Decimal& debt) {
    host::Decimal items(0), receipts(0);
    debt = host::Decimal(0);
    if (data::readCustomerBalance(tx, customer, items, receipts) < 0) return -1;
    debt = gfunc.pub_f_dec2dec(items) - gfunc.pub_f_dec2dec(receipts);
    return 0;
}

}  // namespace framework
