// Demo open account items of documents other than the demo sales sheets:
// opening balances of customers, purchase sheets and a purchase return of
// suppliers, in RMB and in foreign currencies, some partly settled by an
// approved receipt or payment, for the receipts and payments sheet.
#include <string>

#include "data/demo.h"
#include "host/value.h"

namespace data {

namespace {

struct DemoItem {
    const char* voucher;
    const char* partner;
    int sign;
    const char* amount;
    const char* paid;
    const char* coin;
    const char* payWay;
    host::DateTime due;
};

struct DemoRecord {
    const char* sheet;     // receipt (CP) or payment (RP)
    const char* settle;    // the item's voucher_no
    const char* partner;
    const char* amount;
    const char* coin;
    host::DateTime day;
};

const DemoItem kItems[] = {
    {"QC2610010001", "C002", 1, "3000.00", "1000.00", "RMB", "01", {{2026, 10, 31}, {}}},
    {"QC2610010002", "C004", 1, "5800.00", "0", "RMB", "03", {{2026, 11, 15}, {}}},
    {"QC2610010003", "C004", -1, "300.00", "0", "RMB", "01", {{2026, 11, 15}, {}}},
    {"QC2610010004", "C006", 1, "1200.00", "0", "USD", "03", {{2026, 12, 10}, {}}},
    {"PI2611050001", "S001", 1, "8600.00", "2600.00", "RMB", "02", {{2026, 12, 5}, {}}},
    {"RO2611180001", "S001", -1, "600.00", "0", "RMB", "01", {{2026, 12, 18}, {}}},
    {"GI2611200001", "S003", 1, "2000.00", "0", "USD", "03", {{2026, 12, 20}, {}}},
    {"PI2611220001", "S002", 1, "4500.00", "0", "HKD", "03", {{2026, 12, 22}, {}}},
};

const DemoRecord kRecords[] = {
    {"CP2610150001", "QC2610010001", "C002", "1000.00", "RMB", {{2026, 10, 15}, {14, 0, 0, 0}}},
    {"RP2611250001", "PI2611050001", "S001", "2600.00", "RMB", {{2026, 11, 25}, {10, 30, 0, 0}}},
};

}  // namespace

int loadAccountsDemo(host::Transaction& tx, std::string& error) {
    for (const DemoItem& i : kItems)
        if (!demoExec(tx,
                  "INSERT INTO rp_t_accout_payrec_flow (voucher_no, pay_type, supcust_no, sheet_amount, "
                  "paid_amount, coin_no, discount, tax_amount, pay_way, sell_way, pay_date, memo) "
                  "VALUES (?, ?, ?, ?, ?, ?, 1, 0, ?, 'A', ?, '')",
                  {i.voucher, i.sign, i.partner, *host::Decimal::parse(i.amount),
                   *host::Decimal::parse(i.paid), i.coin, i.payWay, i.due},
                  error))
            return -1;
    for (const DemoRecord& r : kRecords) {
        const host::Decimal amount = *host::Decimal::parse(r.amount);
        if (!demoExec(tx,
                  "INSERT INTO rp_t_recpay_record_info (sheet_no, settle_no, sell_way, supcust_no, settle_date, "
                  "sheet_amount, coin_no, pay_way, approve_flag, oper_id, oper_date, flag_post, other1, other2, "
                  "other3, discount, total_amount) "
                  "VALUES (?, ?, 'A', ?, ?, ?, ?, '01', '1', '1001', ?, '0', '', '', '', 1, ?)",
                  {r.sheet, r.settle, r.partner, r.day, amount, r.coin, r.day, amount}, error))
            return -1;
    }
    return 0;
}

}  // namespace data
