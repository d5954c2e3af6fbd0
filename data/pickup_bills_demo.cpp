// The demo's prepaid pick-up bills: the five standard face-value items,
// four batches of June 2026 in the four batch states with their bills (the
// rows in the sales-sheet tables that the other system makes), and one
// approved redemption of a bill of the printed batch. The bills are valid
// up to the end of 2027, so that they can be redeemed.
#include <string>
#include <vector>

#include "data/demo.h"
#include "host/value.h"

namespace data {

namespace {

using host::Decimal;
using host::Value;

struct FaceValue {
    const char* item;
    const char* name;
    int amount;
};

// The standard face-value items "0001" to "0005", their wholesale price
// the face value.
const FaceValue kFaceValues[] = {{"0001", "提货券50元", 50},
                                 {"0002", "提货券100元", 100},
                                 {"0003", "提货券200元", 200},
                                 {"0004", "提货券500元", 500},
                                 {"0005", "提货券1000元", 1000}};
constexpr int kFaceValueCount = static_cast<int>(sizeof kFaceValues / sizeof kFaceValues[0]);

struct DemoBatch {
    const char* no;        // yyyymmdd + the day's sequence
    const char* customer;
    const char* state;     // '0' entered, '1' approved, '2' printed, '3' voided
    host::DateTime made;
    host::DateTime approved;  // also the voiding time of a voided batch
    int counts[kFaceValueCount];  // bills of each face value
    int cheque;            // the cheque part of the amount
    const char* chequeNos;
    const char* billState;  // the state of its bills
};

const DemoBatch kBatches[] = {
    {"202606010001", "C001", "2", {{2026, 6, 1}, {10, 0, 0, 0}}, {{2026, 6, 1}, {10, 30, 0, 0}}, {0, 3, 2, 0, 0},
     200, "ZP0601", "1"},
    {"202606080001", "C003", "1", {{2026, 6, 8}, {9, 0, 0, 0}}, {{2026, 6, 8}, {9, 20, 0, 0}}, {4, 0, 0, 0, 0}, 0,
     "", "1"},
    {"202606150001", "C005", "3", {{2026, 6, 15}, {14, 0, 0, 0}}, {{2026, 6, 16}, {11, 0, 0, 0}}, {0, 0, 0, 2, 0},
     1000, "ZP0615", "3"},
    {"202606220001", "C002", "0", {{2026, 6, 22}, {16, 0, 0, 0}}, {{2026, 6, 22}, {16, 0, 0, 0}}, {0, 2, 0, 0, 1}, 0,
     "", "0"},
};

const host::DateTime kValidFrom{{2026, 6, 1}, {0, 0, 0, 0}};
const host::DateTime kValidTo{{2027, 12, 31}, {0, 0, 0, 0}};

std::string pad(int n, std::size_t width) {
    std::string s = std::to_string(n);
    return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
}

}  // namespace

int pickupFaceValueItemCount() { return kFaceValueCount; }

int loadPickupBillsDemo(host::Transaction& tx, std::string& error) {
    for (const FaceValue& f : kFaceValues) {
        const Decimal amount(f.amount);
        if (!demoExec(tx,
                      "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, item_subname, unit_no, num1, "
                      "price, base_price, sale_price, vip_price, display_flag) "
                      "VALUES (?, ?, ?, ?, '张', 1, ?, ?, ?, ?, '1')",
                      {f.item, std::string("69000000") + f.item + "0", f.name, f.name, amount, amount, amount, amount},
                      error))
            return -1;
    }

    int billSerial = 0;
    for (const DemoBatch& b : kBatches) {
        Decimal total(0);
        host::Values par;
        for (int i = 0; i < kFaceValueCount; ++i) {
            total = total + Decimal(kFaceValues[i].amount * b.counts[i]);
            par.push_back(Value(std::string(kFaceValues[i].item)));
            par.push_back(Value(Decimal(kFaceValues[i].amount)));
            par.push_back(Value(static_cast<long>(b.counts[i])));
        }
        const Decimal cheque(b.cheque);
        const bool stamped = std::string(b.state) != "0";
        host::Values row = {b.no, b.customer, "000", total, total - cheque, cheque,
                            static_cast<long>(b.cheque > 0 ? 1 : 0), b.chequeNos, kValidFrom, kValidTo, "01",
                            b.state, "1001", b.made};
        row.push_back(stamped ? Value(std::string("1001")) : Value::null(host::VType::String));
        row.push_back(stamped ? Value(b.approved) : Value::null(host::VType::DateTime));
        row.insert(row.end(), par.begin(), par.end());
        if (!demoExec(tx,
                      "INSERT INTO sm_t_salesheet_batch (sheet_no, customer_no, branch_no, sheet_amt, cash_amt, "
                      "cheque_amt, cheque_num, cheque_nos, valid_from, valid_to, machine_no, approve_flag, oper_id, "
                      "oper_date, approve_id, approve_date, item_par1, par1_price, par1_num, item_par2, par2_price, "
                      "par2_num, item_par3, par3_price, par3_num, item_par4, par4_price, par4_num, item_par5, "
                      "par5_price, par5_num) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                      "?)",
                      row, error))
            return -1;

        // Its bills: own number "TH" + yymmdd + sequence, printed number
        // "TD26" + an eight-digit serial (the last eight digits that a
        // single bill's reprint asks for).
        int seq = 0;
        const std::string day = std::string(b.no).substr(2, 6);
        const host::DateTime issued = stamped ? b.approved : b.made;
        for (int i = 0; i < kFaceValueCount; ++i)
            for (int k = 0; k < b.counts[i]; ++k) {
                const std::string own = "TH" + day + pad(++seq, 4);
                const std::string printed = "TD26" + pad(++billSerial, 8);
                const Decimal face(kFaceValues[i].amount);
                if (!demoExec(tx,
                              "INSERT INTO sm_t_salesheet (sheet_no, voucher_no, trans_date, branch_no, cust_no, "
                              "pay_way, real_amount, total_amount, approve_flag, source_flag, oper_id, oper_date, "
                              "pay_date, other1, other2, coin_no, discount, paid_amount) "
                              "VALUES (?, ?, ?, '000', ?, '01', ?, 0, ?, '0', '1001', ?, ?, ?, '01', 'RMB', 1, 0)",
                              {own, b.no, kValidFrom, b.customer, face, b.billState, issued, kValidTo, printed},
                              error) ||
                    !demoExec(tx,
                              "INSERT INTO sm_t_salesheet_detail (sheet_no, item_no, unit_no, unit_factor, "
                              "sale_price, real_price, sale_qnty, sale_money, sale_tax, is_tax, other1) "
                              "VALUES (?, ?, '张', 1, ?, ?, 1, ?, 0, '0', ?)",
                              {own, kFaceValues[i].item, face, face, face, printed}, error))
                    return -1;
            }
    }

    // The first bill of the printed batch was handed in and redeemed; the
    // other system has set the bill redeemed.
    const host::DateTime redeemed{{2026, 6, 20}, {15, 0, 0, 0}};
    if (!demoExec(tx,
                  "INSERT INTO sm_t_salesheet_get (sheet_no, branch_no, bill_no, cust_no, bill_amt, approve_flag, "
                  "oper_id, oper_date, approve_id, approve_date) "
                  "VALUES ('202606200001', '000', 'TD2600000001', 'C001', 100, '1', '1001', ?, '1001', ?)",
                  {redeemed, redeemed}, error) ||
        !demoExec(tx, "UPDATE sm_t_salesheet SET approve_flag = '2' WHERE other1 = 'TD2600000001'", {}, error))
        return -1;
    return 0;
}

}  // namespace data
