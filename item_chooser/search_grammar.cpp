/*
 * Turns a typed search into a boolean expression for the grid. parseSearch sorts the text into one
 * of three kinds and splits a comparison into column, operator and number; filterExpression and
 * findExpression then build the expression from the same comparison and containment helpers. Both
 * answer an empty text themselves, before parsing.
 */
#include "item_chooser/search_grammar.h"

#include "host/expr.h"
#include "host/text.h"

namespace item_chooser {

namespace {

struct Letter {
    char letter;
    const char* column;
};
constexpr Letter kLetters[] = {{'v', "stock_qty"}, {'s', "pifanew_price"}, {'p', "pifajz_price"}, {'b', "base_price"}};

// The operator at the start of t ("<=" and ">=" taken whole), "" when none.
std::string leadingOperator(const std::string& t) {
    // The two-character operators are tested first; otherwise "<=5" would be split into "<" and
    // "=5".
    if (t.rfind("<=", 0) == 0 || t.rfind(">=", 0) == 0) return t.substr(0, 2);
    if (!t.empty() && (t[0] == '<' || t[0] == '>' || t[0] == '=')) return t.substr(0, 1);
    return std::string();
}

// A comparison's number goes into DEC as a literal.
std::string comparison(const std::string& column, const std::string& op, const std::string& number) {
    return "(" + column + " " + op + " DEC(" + host::ExprLiteral(number) + "))";
}

std::string plainComparison(const SearchText& s) {
    return comparison("stock_qty", s.op, s.number) + " or " + comparison("pifajz_price", s.op, s.number);
}

// (pos(a, b)>0) or ... over the columns, the text on the side `within`
// says: within the column's value, or the value within the text.
std::string containment(const std::string& text, bool valueWithinText, std::initializer_list<const char*> columns) {
    // The text is quoted once, and the same literal is used for each column.
    const std::string lit = host::ExprLiteral(text);
    std::string expr;
    for (const char* column : columns) {
        if (!expr.empty()) expr += " or ";
        expr += valueWithinText ? "(pos(" + lit + ", " + column + ")>0)" : "(pos(" + std::string(column) + ", " + lit + ")>0)";
    }
    return expr + " ";
}

}  // namespace

SearchText parseSearch(const std::string& t, bool columnLetters) {
    SearchText s;
    if (t == "*") {
        s.kind = SearchText::Kind::All;
        return s;
    }
    if (std::string op = leadingOperator(t); !op.empty()) {
        s.kind = SearchText::Kind::Compare;
        s.op = op;
        s.number = t.substr(op.size());
        return s;
    }
    if (columnLetters && t.size() >= 2) {
        // The letter is lowered before the lookup, so "S>=10" and "s>=10" name the same column.
        const char letter = host::text::lowerAscii(t.substr(0, 1))[0];
        for (const Letter& l : kLetters) {
            if (l.letter != letter) continue;
            const std::string op = leadingOperator(t.substr(1));
            // A column letter without an operator, such as "v12", is no comparison: the loop ends
            // and the text is searched for as a whole.
            if (op.empty()) break;
            s.kind = SearchText::Kind::Compare;
            s.column = l.column;
            s.op = op;
            // For "v<=5" the operator is "<=", so the number starts at position 3 and is "5". It
            // is not checked here and may be empty.
            s.number = t.substr(1 + op.size());
            return s;
        }
    }
    return s;
}

std::string filterExpression(const std::string& text, bool dictionary) {
    if (text.empty()) return std::string();
    const SearchText s = parseSearch(text, true);
    switch (s.kind) {
        case SearchText::Kind::All: return "1=1";
        case SearchText::Kind::Compare:
            return s.column.empty() ? plainComparison(s) : comparison(s.column, s.op, s.number);
        case SearchText::Kind::Text: break;
    }
    // A dictionary answer may hold several codes or names, so here the column's value is looked
    // for in the text and not the text in the column.
    if (dictionary) return containment(text, true, {"item_name", "item_no", "unit_no", "item_subno"});
    return containment(text, false, {"item_name", "item_no", "item_subno", "unit_no"});
}

std::string findExpression(const std::string& text) {
    if (text.empty()) return std::string();
    const SearchText s = parseSearch(text, false);
    switch (s.kind) {
        case SearchText::Kind::All: return "1=1";
        case SearchText::Kind::Compare: return plainComparison(s);
        case SearchText::Kind::Text: break;
    }
    return containment(text, false, {"item_name", "item_no"});
}

}  // namespace item_chooser
