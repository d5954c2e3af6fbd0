// The item list's statement for the branch and the customer of a retrieve.
//
// The list grid's own statement joins the branch's stock row and the
// customer's price row with "(code = :argument OR :argument = '%')", so
// that "%" stands for every branch or customer. Written so, the join
// cannot reach a row by its whole key (item and branch, customer and item):
// SQLite reads every stock row of an item and tests each. For a branch or
// customer code other than "%" the condition is the plain "code =
// :argument", which selects the same rows; the rows, their columns and
// their order do not change.
#pragma once

#include <string>

namespace item_chooser {

// `gridSelect` with the branch's and the customer's join conditions written
// for the codes given; a condition that is not in the statement as written
// above stays as it is.
std::string listStatement(const std::string& gridSelect, const std::string& branch, const std::string& customer);

}  // namespace item_chooser
