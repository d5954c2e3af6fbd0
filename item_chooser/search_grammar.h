// The chooser's search grammar: what a search text asks for, and the grid
// expressions that the list's filter (the search box, restore) and the
// find-next build of it. Pure functions: they read no row and keep no state.
//
//   "*"                 every row
//   "<5" "<=5" "=0" ... the stock or the wholesale base price compared
//   "v<5" "S>=10" ...   one column compared: v stock, s the customer's
//                       price, p the wholesale base price, b the base price
//                       (the filter only; the find-next has no letters)
//   anything else       a text looked for in the item's texts
//
// The search text reaches the expression only as literals: quotes, "%" and
// "_" are searched for as typed.
#pragma once

#include <string>

namespace item_chooser {

struct SearchText {
    enum class Kind { All, Compare, Text };
    Kind kind = Kind::Text;
    // Compare: the one column compared, empty for the stock or the
    // wholesale base price; the operator and the number text as typed.
    std::string column, op, number;
};

// Reads a search text. `columnLetters`: whether a column letter before the
// operator names one column (else such a text is a text search).
SearchText parseSearch(const std::string& text, bool columnLetters);

// The list's filter for a search text, "" for an empty text. `dictionary`:
// the text is the dictionary search's answer, and a row passes when its
// code, name, unit or own code lies within the text; else when the text
// lies within one of them.
std::string filterExpression(const std::string& text, bool dictionary);

// The find-next's expression for a search text, "" for an empty text: a
// text is looked for in the item's name and code.
std::string findExpression(const std::string& text);

}  // namespace item_chooser
