// The receipt/payment sheet's private header, shared by its sources and by
// no one else: the value rules its lines, saving and loading share. Each
// concern has a source of its own:
//   rp_w_pay_record.cpp        opening and the mode table, a new record, pay-all,
//                              deletion; record checks; partner choice; source documents
//   rp_w_pay_record_lines.cpp  totals, pay-all of the lines, settlement line entry
//   rp_w_pay_record_save.cpp   saving and approving
//   rp_w_pay_record_load.cpp   loading and choosing a saved record
#pragma once

#include <string>

#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "host/format.h"
#include "host/functions.h"
#include "host/value.h"

namespace accounts::pay_record {

using framework::cellText;
using framework::gvar;
using framework::tell;
using host::Decimal;
using host::Value;

inline const char* kRecordTable = "rp_t_recpay_record_info";

// A decimal read from a grid or the database as the sheet counts it: a
// null or a text that is no number counts as 0.
inline Decimal decOf(const Value& v) {
    Value d = framework::decimalOrNull(v);
    return d.isNull() ? Decimal(0) : d.dec();
}

// A discount rate: 0 (or none) counts as 1, no discount.
inline Decimal discountOf(const Value& v) {
    Decimal d = decOf(v);
    return d.isZero() ? Decimal(1) : d;
}

// A payment as the record row keeps it: its column holds 2 places. The
// total, the questions and the rows all count this value.
inline Decimal recordedPayment(const Value& v) { return decOf(v).round(2); }

// Today at 00:00:00 on the workstation's clock, moved by whole days.
inline host::DateTime dayStart(long days) {
    Value d = host::RelativeDate(Value(framework::startOfToday().date), Value(days));
    return host::DateTime{d.date(), host::Time{}};
}

inline std::string sqlDateText(const host::DateTime& dt) {
    return host::FormatValue(Value(dt), "yyyy-mm-dd hh:mm:ss");
}

}  // namespace accounts::pay_record
