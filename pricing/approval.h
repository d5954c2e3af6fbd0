// What the approvals and saves of both price sheets share: whether the
// sheet on screen is still the one stored, taking the stored head for a
// save, and the approved sheet's display.
//
// Both approvals write what the screen shows (the new prices of the lines,
// the quotation's customer), so they first mark the sheet approved, which
// takes it for their unit of work on both backends, and then read the
// stored sheet again: a save of another workstation either committed before
// (the sheet differs from the screen: refused) or waits for the approval
// and is then refused as a save of an approved sheet. Whatever they tell
// the operator is shown once the unit of work has ended.
#pragma once

#include <string>

#include "data/pricing.h"
#include "framework/windows.h"
#include "host/datawindow.h"
#include "host/transaction.h"

namespace pricing {

// Whether the stored rows of a saved grid are still the ones it shows: the
// sheet retrieved again must hold exactly the rows the grid has written
// (every row but the new, never written ones), alike in every written
// column (texts without trailing blanks, decimals at the column's scale)
// but `ignored`. 1 alike, 0 changed at another workstation since, -1 the
// read failed.
int storedAsShown(host::DataWindow& dw, host::Transaction& tx, const host::Value& sheetNo,
                  const std::string& ignored = {});

// The approval inside its open unit of work, up to the sheet's own writes:
// the mark (which takes the sheet), then the stored head and lines compared
// with the screen. False when the approval is to end here: the operator is
// told why once the unit has ended.
bool markAndCompare(framework::pub_w_sheetno_input& w, host::Transaction& tx, const std::string& headTable);

// Tells, once the unit has ended, that a statement or the commit of an
// approval failed, with the database's own words (as tx holds them after
// the failure).
void tellApprovalFailed(host::Transaction& tx);

// Inside a save's unit of work, before the lines are written: takes the
// stored head, so that an approval at another workstation is either seen
// here or waits for this save. False when the save is to be refused (the
// operator is told once the unit has ended).
bool holdForSave(framework::pub_w_sheetno_input& w, host::Transaction& tx, data::PriceSheet sheet);

// The decimal places of a grid's decimal column; -1 for any other column.
int decimalPlaces(const host::DataWindow& dw, const std::string& column);

// The approved sheet: approve and choose buttons off, both grids read-only,
// the head stamped.
void showApproved(framework::pub_w_sheetno_input& w);

}  // namespace pricing
