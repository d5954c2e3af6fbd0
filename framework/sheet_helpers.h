// The helpers every sheet window shares: the text and decimal of a cell,
// telling and asking the operator, today's start and the time stamp of an
// entry, and the texts of a database failure and of a sheet changed at
// another workstation. Subsystems use these instead of copies of their own.
#pragma once

#include <string>

#include "host/transaction.h"
#include "host/ui.h"
#include "host/value.h"

namespace framework {

// The text of a cell without the blanks around it; "" for null.
std::string cellText(const host::Value& v);

// A value as a decimal; null stays a null decimal, and so does a value
// beyond the decimal range.
host::Value decimalOrNull(const host::Value& v);

// A plain message under the application title.
void tell(const std::string& text);

// A question with Yes and No under the application title; `defaultButton`
// 1 proposes Yes, 2 No. True when the operator answers Yes.
bool askYesNo(const std::string& text, int defaultButton = 1);

// Today at 00:00:00.
host::DateTime startOfToday();

// The workstation's date and time now in whole seconds, as sheets are
// stamped: a stamp never falls between the last second of a day and the
// next day.
host::Value stampNow();

// The operator's text of the transaction's last failure: the database's
// code and text, below a line in the system's words when the failure is a
// conflict with another workstation, a number too large for its column, a
// duplicate number or a lost connection (db::errorText).
std::string dbErrorText(const host::Transaction& tx);
// The same from a failure's code and text as a unit of work keeps them
// (db::UnitOfWork::code() and text()) or a grid read them.
std::string dbErrorText(long code, const std::string& text);

// The one wording of a sheet that another workstation changed since it was
// loaded: nothing was saved (or approved), and it must be opened again.
std::string changedElsewhereText(bool approving = false);

// Shows a failure under the application title once the outermost unit of
// work open on `tx` has ended, at once when none is open: no row stays
// locked while the box waits. The text is taken now, so it may quote the
// database's failure.
void tellAfterUnit(host::Transaction& tx, const std::string& text, host::Icon icon = host::Icon::StopSign);

}  // namespace framework
