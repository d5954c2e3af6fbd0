/*
 * Translates T-SQL flavoured statements for PostgreSQL or SQLite, and splits SQL scripts, by
 * working on tokens rather than on raw text. tokenize cuts the text into pieces that join back to
 * the exact input, so whatever is not rewritten keeps its spacing and comments. rewrite then
 * replaces function calls in the token list, runs two further passes for PostgreSQL, and joins the
 * tokens while numbering the parameters. The splitting functions use the same tokens, so a
 * semicolon or question mark inside a literal or comment is not taken for syntax. Forms that are
 * not recognised pass through unchanged.
 */
#include "db/sql_rewrite.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "host/text.h"

namespace db::sql {

using host::text::lowerAscii;

namespace {

// Bytes from 0x80 up count as letters, so a UTF-8 name stays one word instead of falling apart
// into single punctuation bytes.
bool isWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

bool significant(const Token& t) { return t.kind != Token::Space && t.kind != Token::Comment; }

// Means "no such token". Zero cannot serve, as it is a valid index, so results must be compared
// with npos before they are used.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

// The search starts after i, so the token at i itself is not returned.
std::size_t nextSig(const std::vector<Token>& t, std::size_t i) {
    for (std::size_t j = i + 1; j < t.size(); ++j)
        if (significant(t[j])) return j;
    return npos;
}

std::size_t prevSig(const std::vector<Token>& t, std::size_t i) {
    // The test comes before the decrement, so i == 0 ends at once and the unsigned index does not
    // wrap into the loop body.
    for (std::size_t j = i; j-- > 0;)
        if (significant(t[j])) return j;
    return npos;
}

bool isPunct(const Token& t, std::string_view p) { return t.kind == Token::Punct && t.text == p; }
// w must be given in lower case, since only the token's text is lowered. A quoted name does not
// match, so a column called "order" is not taken for the keyword.
bool isWord(const Token& t, std::string_view w) { return t.kind == Token::Word && lowerAscii(t.text) == w; }

// Index of the ')' closing the '(' at `open`, or npos.
std::size_t closeParen(const std::vector<Token>& t, std::size_t open) {
    int depth = 0;
    // The scan starts on the opening parenthesis itself, which brings the depth to 1; the match is
    // the ')' that takes it back to 0.
    for (std::size_t j = open; j < t.size(); ++j) {
        if (isPunct(t[j], "(")) ++depth;
        else if (isPunct(t[j], ")") && --depth == 0) return j;
    }
    return npos;
}

// Index of the '(' opening the ')' at `close`, or npos.
std::size_t openParen(const std::vector<Token>& t, std::size_t close) {
    int depth = 0;
    // Starts at close + 1 because the loop decrements before its first look, so the ')' at `close`
    // is counted first.
    for (std::size_t j = close + 1; j-- > 0;) {
        if (isPunct(t[j], ")")) ++depth;
        else if (isPunct(t[j], "(") && --depth == 0) return j;
    }
    return npos;
}

// Holds indexes, not tokens, so a range is valid only until something is inserted into or erased
// from the list it was made from.
struct Range {
    std::size_t b, e;  // [b, e)
};

// Arguments between the parentheses at open/close, split at top-level commas.
std::vector<Range> splitArgs(const std::vector<Token>& t, std::size_t open, std::size_t close) {
    std::vector<Range> out;
    int depth = 0;
    std::size_t start = open + 1;
    // Commas inside nested parentheses belong to an inner call: "a, f(b, c)" gives the two ranges
    // "a" and "f(b, c)".
    for (std::size_t j = open + 1; j < close; ++j) {
        if (isPunct(t[j], "(")) ++depth;
        else if (isPunct(t[j], ")")) --depth;
        else if (depth == 0 && isPunct(t[j], ",")) {
            out.push_back({start, j});
            start = j + 1;
        }
    }
    // The last argument has no comma after it and is added here. Empty parentheses therefore give
    // one empty range, not zero ranges, which is why callers also check emptyRange.
    out.push_back({start, close});
    return out;
}

// Gives a type one spelling to compare and parse: "Decimal (18, 4)" becomes "decimal(18,4)", the
// form typeNumber expects with no blanks.
std::string compactLower(const std::vector<Token>& t, Range r) {
    std::string s;
    for (std::size_t j = r.b; j < r.e; ++j)
        if (significant(t[j])) s += lowerAscii(t[j].text);
    return s;
}

bool emptyRange(const std::vector<Token>& t, Range r) {
    for (std::size_t j = r.b; j < r.e; ++j)
        if (significant(t[j])) return false;
    return true;
}

// New text is tokenized too, so later passes see its words and parentheses like those of the
// source. Each piece passed in must consist of whole tokens.
void append(std::vector<Token>& out, std::string_view text) {
    auto more = tokenize(text);
    out.insert(out.end(), more.begin(), more.end());
}

// out and t must be different lists: inserting a vector's own elements into it through iterators
// is not allowed.
void append(std::vector<Token>& out, const std::vector<Token>& t, Range r) {
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(r.b), t.begin() + static_cast<std::ptrdiff_t>(r.e));
}

// First number inside "char(10)" / "decimal(18,4)"; `which` 0 or 1.
int typeNumber(const std::string& type, int which, int fallback) {
    // For "decimal(18,4)" the loop reads 18 for `which` 0, then steps over the comma and reads 4
    // for `which` 1. "decimal(18)" has no comma, so `which` 1 gives the fallback, and so does
    // "varchar(max)" because no digit follows the parenthesis.
    auto p = type.find('(');
    if (p == std::string::npos) return fallback;
    std::size_t i = p + 1;
    for (int k = 0; k <= which; ++k) {
        if (i >= type.size() || !std::isdigit(static_cast<unsigned char>(type[i]))) return fallback;
        int v = 0;
        while (i < type.size() && std::isdigit(static_cast<unsigned char>(type[i]))) v = v * 10 + (type[i++] - '0');
        if (k == which) return v;
        if (i >= type.size() || type[i] != ',') return fallback;
        ++i;
    }
    return fallback;
}

// convert(TYPE, x [, style]) -> tokens both backends parse; false when the
// form is not one we know (the text is then left to the backend).
bool convertCall(const std::vector<Token>& t, const std::vector<Range>& args, Flavour f, std::vector<Token>& out) {
    // Each refusal in this function comes before anything is appended, so a false result leaves
    // `out` as it was.
    if (args.size() < 2 || args.size() > 3) return false;
    std::string type = compactLower(t, args[0]);
    std::string base = type.substr(0, type.find('('));
    Range x = args[1];
    if (emptyRange(t, x)) return false;
    if (base == "datetime" || base == "smalldatetime" || base == "datetime2" || base == "date") {
        append(out, "bo_datetime(");
        append(out, t, x);
        append(out, ")");
        return true;
    }
    if (base == "char" || base == "varchar" || base == "nchar" || base == "nvarchar") {
        // T-SQL takes a length of 30 when convert names a character type without one.
        int n = typeNumber(type, 0, 30);
        append(out, "bo_convert_text(");
        append(out, t, x);
        append(out, ", ");
        // A missing style is passed as NULL rather than as a default number, because
        // bo_convert_text tells the two apart. Text such as '2024-03-05' with no time part is
        // reformatted only when a style was given.
        if (args.size() == 3 && !emptyRange(t, args[2])) append(out, t, args[2]);
        else append(out, "NULL");
        // convert(char(10), d, 120) ends up as bo_convert_text(d, 120, 10): the length moves from
        // the type to the last argument.
        append(out, ", " + std::to_string(n) + ")");
        return true;
    }
    if (base == "decimal" || base == "numeric" || base == "money") {
        // The fallbacks are T-SQL's own: decimal alone means decimal(18,0), and money has 19
        // digits with 4 decimals.
        int p = base == "money" ? 19 : typeNumber(type, 0, 18);
        int s = base == "money" ? 4 : typeNumber(type, 1, 0);
        if (f == Flavour::PostgreSQL) {
            append(out, "cast(");
            append(out, t, x);
            append(out, " as numeric(" + std::to_string(p) + "," + std::to_string(s) + "))");
        } else {
            // SQLite does not enforce precision or scale, so the value is made a real and rounded
            // to the scale; the precision is not used in this branch.
            append(out, "round(cast(");
            append(out, t, x);
            append(out, " as real), " + std::to_string(s) + ")");
        }
        return true;
    }
    if (base == "int" || base == "integer" || base == "bigint" || base == "smallint" || base == "tinyint") {
        // T-SQL truncates toward zero; PostgreSQL's cast would round.
        if (f == Flavour::PostgreSQL) {
            // The inner cast to numeric lets text arguments through as well. '2.9' is truncated to
            // 2 before the outer cast sees it, while casting 2.9 straight to integer would give 3.
            // The small integer types are widened to integer.
            append(out, "cast(trunc(cast(");
            append(out, t, x);
            append(out, std::string(" as numeric)) as ") + (base == "bigint" ? "bigint" : "integer") + ")");
        } else {
            // SQLite's cast from real to integer already drops the fraction, so no trunc is
            // needed.
            append(out, "cast(");
            append(out, t, x);
            append(out, " as integer)");
        }
        return true;
    }
    if (base == "float" || base == "real" || base == "double") {
        append(out, "cast(");
        append(out, t, x);
        append(out, f == Flavour::PostgreSQL ? " as double precision)" : " as real)");
        return true;
    }
    return false;
}

// Expects lower case and returns null for a word it does not know. The caller then passes the word
// on as written, so "dayofyear" still reaches PostgreSQL's bo_date_unit, which maps it to day.
const char* dateUnit(const std::string& w) {
    static const std::array<std::pair<const char*, const char*>, 24> units{{
        {"yy", "year"}, {"yyyy", "year"}, {"year", "year"},
        {"qq", "quarter"}, {"q", "quarter"}, {"quarter", "quarter"},
        {"mm", "month"}, {"m", "month"}, {"month", "month"},
        {"wk", "week"}, {"ww", "week"}, {"week", "week"},
        {"dd", "day"}, {"d", "day"}, {"day", "day"}, {"dy", "day"},
        {"hh", "hour"}, {"hour", "hour"},
        {"mi", "minute"}, {"n", "minute"}, {"minute", "minute"},
        {"ss", "second"}, {"s", "second"}, {"second", "second"},
    }};
    for (auto& [k, v] : units)
        if (w == k) return v;
    return nullptr;
}

// Words that end an operand of LIKE when scanning for it.
bool keyword(const std::string& w) {
    // The array size must equal the number of words. A spare slot would hold a null pointer, and
    // comparing a std::string with that is undefined. left and right are listed as join words, so
    // the operand scans make an exception when they are used as function names.
    static const std::array<const char*, 40> k{
        "select", "from", "where", "and", "or", "not", "when", "then", "else", "end", "case",
        "on", "having", "by", "as", "in", "is", "like", "ilike", "escape", "between", "join",
        "union", "all", "distinct", "set", "values", "into", "returning", "exists", "left",
        "right", "inner", "outer", "full", "cross", "order", "group", "limit", "offset"};
    return std::find(k.begin(), k.end(), w) != k.end();
}

// Operators that continue an operand. Comparisons and AND/OR are absent on purpose, as they bind
// more loosely than LIKE and end its operand. "::" is included so that a cast stays with its
// value.
bool binaryOp(const Token& t) {
    if (t.kind != Token::Punct) return false;
    return t.text == "||" || t.text == "+" || t.text == "-" || t.text == "*" || t.text == "/" ||
           t.text == "%" || t.text == "::";
}

// Tokens that are an operand by themselves. Plain words are left out because they may be keywords
// or the start of a call.
bool atomic(const Token& t) {
    return t.kind == Token::String || t.kind == Token::Number || t.kind == Token::Param ||
           t.kind == Token::QuotedName;
}

// First token of the operand ending at `j` (scanning left), or npos.
std::size_t operandStart(const std::vector<Token>& t, std::size_t j) {
    // Holds the start of the longest operand found so far, so a scan that meets something unknown
    // can still return what was complete. In "where a.x || b like", it goes from b over || to x,
    // extends to a, and stops at where: the operand starts at a.
    std::size_t start = npos;
    while (j != npos) {
        std::size_t b;
        if (isPunct(t[j], ")")) {
            b = openParen(t, j);
            if (b == npos) return start;
            std::size_t f = prevSig(t, b);
            if (f != npos && t[f].kind == Token::Word) {
                std::string w = lowerAscii(t[f].text);
                // A word before the parenthesis is a function name and belongs to the operand,
                // unless it is a keyword: in "and (a + b)" the operand starts at the parenthesis,
                // in "left(a, 2)" at left.
                if (!keyword(w) || w == "left" || w == "right") b = f;
            }
        } else if (atomic(t[j]) || (t[j].kind == Token::Word && !keyword(lowerAscii(t[j].text)))) {
            b = j;
        } else {
            return start;
        }
        // Qualified names: a.b
        while (true) {
            std::size_t d = prevSig(t, b);
            if (d == npos || !isPunct(t[d], ".")) break;
            std::size_t q = prevSig(t, d);
            if (q == npos || (t[q].kind != Token::Word && t[q].kind != Token::QuotedName)) break;
            b = q;
        }
        start = b;
        std::size_t op = prevSig(t, b);
        if (op == npos || !binaryOp(t[op])) return start;
        j = prevSig(t, op);
    }
    return start;
}

// Last token of the operand starting at `j` (scanning right), or npos.
std::size_t operandEnd(const std::vector<Token>& t, std::size_t j) {
    // The mirror of operandStart. In "like '%' + ? and c = 1" it takes '%', crosses the plus to
    // the parameter and stops at and, so the pattern ends at the parameter.
    std::size_t end = npos;
    while (j != npos) {
        std::size_t e;
        if (isPunct(t[j], "(")) {
            e = closeParen(t, j);
            if (e == npos) return end;
        } else if (atomic(t[j])) {
            e = j;
        } else if (t[j].kind == Token::Word) {
            std::string w = lowerAscii(t[j].text);
            std::size_t n = nextSig(t, j);
            bool call = n != npos && isPunct(t[n], "(");
            // left and right count as operands only with a parenthesis after them; otherwise they
            // start a join and end the pattern.
            if (keyword(w) && !(call && (w == "left" || w == "right"))) return end;
            e = j;
            if (call) {
                e = closeParen(t, n);
                if (e == npos) return end;
            }
        } else {
            return end;
        }
        while (true) {
            std::size_t d = nextSig(t, e);
            if (d == npos || !isPunct(t[d], ".")) break;
            std::size_t q = nextSig(t, d);
            if (q == npos || (t[q].kind != Token::Word && t[q].kind != Token::QuotedName)) break;
            e = q;
        }
        end = e;
        std::size_t op = nextSig(t, e);
        if (op == npos || !binaryOp(t[op])) return end;
        j = nextSig(t, op);
    }
    return end;
}

void rewriteLike(std::vector<Token>& t) {
    // Runs from the back because each change inserts tokens. Those before the left operand keep
    // their indexes, and the LIKE just handled moves to the right, out of the loop's way, so it is
    // not handled twice.
    for (std::size_t i = t.size(); i-- > 0;) {
        if (!isWord(t[i], "like")) continue;
        std::size_t lhsLast = prevSig(t, i);
        // In "a not like b" the word before LIKE is part of the operator, so the left operand ends
        // one word earlier.
        if (lhsLast != npos && isWord(t[lhsLast], "not")) lhsLast = prevSig(t, lhsLast);
        std::size_t patFirst = nextSig(t, i);
        if (lhsLast == npos || patFirst == npos) continue;
        // Both ends are found before anything is inserted; if either is unclear, the LIKE is left
        // exactly as written.
        std::size_t patLast = operandEnd(t, patFirst);
        std::size_t lhsFirst = operandStart(t, lhsLast);
        if (patLast == npos || lhsFirst == npos) continue;
        std::size_t after = nextSig(t, patLast);
        // A pattern that brings its own ESCAPE clause keeps it, as a second one would be a syntax
        // error.
        if (after == npos || !isWord(t[after], "escape")) {
            auto esc = tokenize(" ESCAPE ''");
            t.insert(t.begin() + static_cast<std::ptrdiff_t>(patLast + 1), esc.begin(), esc.end());
        }
        // PostgreSQL has no LIKE for numbers or dates, so the left side is cast to text: "a.n like
        // ?" gets "(a.n)::text" on its left. The insertions go from the rightmost place to the
        // leftmost, which keeps the indexes found above valid.
        auto cast = tokenize(")::text");
        t.insert(t.begin() + static_cast<std::ptrdiff_t>(lhsLast + 1), cast.begin(), cast.end());
        t.insert(t.begin() + static_cast<std::ptrdiff_t>(lhsFirst), Token{Token::Punct, "("});
    }
}


// The original server and SQLite sort nulls before every value in an
// ascending order and after them in a descending one; PostgreSQL the other
// way round. Each ORDER BY term that does not say where its nulls go is
// given the server's order, so a report lists its rows alike on both.
void rewriteOrderByNulls(std::vector<Token>& t) {
    // Places are only collected during the scan and filled in afterwards, so the indexes stay true
    // while the list is being read.
    std::vector<std::pair<std::size_t, const char*>> inserts;  // after token, text
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!isWord(t[i], "order")) continue;
        std::size_t by = nextSig(t, i);
        if (by == npos || !isWord(t[by], "by")) continue;
        int depth = 0;
        // The last significant token of the current term, or npos between terms. finish uses it
        // both to read the direction and as the place to insert after.
        std::size_t last = npos;
        auto finish = [&] {
            if (last == npos) return;
            std::size_t before = prevSig(t, last);
            bool placed = (isWord(t[last], "first") || isWord(t[last], "last")) && before != npos &&
                          isWord(t[before], "nulls");
            if (!placed) inserts.emplace_back(last, isWord(t[last], "desc") ? " NULLS LAST" : " NULLS FIRST");
            last = npos;
        };
        std::size_t j = by + 1;
        for (; j < t.size(); ++j) {
            const Token& k = t[j];
            if (!significant(k)) continue;
            if (isPunct(k, "(")) ++depth;
            else if (isPunct(k, ")")) {
                // A closing parenthesis that was not opened within the list ends the subquery or
                // OVER clause that holds this ORDER BY.
                if (depth == 0) break;
                --depth;
            } else if (depth == 0 && isPunct(k, ",")) {
                finish();
                continue;
            } else if (depth == 0 && (isPunct(k, ";") || isWord(k, "limit") || isWord(k, "offset") ||
                                      isWord(k, "fetch") || isWord(k, "for") || isWord(k, "union") ||
                                      isWord(k, "except") || isWord(k, "intersect") || isWord(k, "rows") ||
                                      isWord(k, "range") || isWord(k, "groups"))) {
                break;
            }
            last = j;
        }
        finish();
        // The loop's own increment brings i back to the token that stopped the scan, so a later
        // ORDER BY in the same text is still found.
        i = j == t.size() ? j : j - 1;
    }
    // Filling in from the back keeps the earlier places valid. "order by a, b desc" becomes "order
    // by a NULLS FIRST, b desc NULLS LAST".
    for (auto it = inserts.rbegin(); it != inserts.rend(); ++it) {
        auto add = tokenize(it->second);
        t.insert(t.begin() + static_cast<std::ptrdiff_t>(it->first + 1), add.begin(), add.end());
    }
}
}  // namespace

// Each branch moves i forward and stores exactly what it passed, so no byte is lost and the loop
// ends on any input. Unterminated quotes and block comments run to the end of the text rather than
// failing.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0, n = s.size();
    auto push = [&](Token::Kind k, std::size_t b, std::size_t e) {
        out.push_back(Token{k, std::string(s.substr(b, e - b))});
    };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t b = i;
        if (std::isspace(c)) {
            while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            push(Token::Space, b, i);
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
            push(Token::Comment, b, i);
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            auto e = s.find("*/", i + 2);
            i = e == std::string_view::npos ? n : e + 2;
            push(Token::Comment, b, i);
        } else if (c == '\'' || c == '"') {
            ++i;
            while (i < n) {
                if (static_cast<unsigned char>(s[i]) == c) {
                    // A doubled quote stands for one quote inside the literal, so 'it''s' is a
                    // single token.
                    if (i + 1 < n && static_cast<unsigned char>(s[i + 1]) == c) { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == '\'' ? Token::String : Token::QuotedName, b, i);
        } else if (c == '$' && i + 1 < n && (s[i + 1] == '$' || isWordStart(static_cast<unsigned char>(s[i + 1])))) {
            // PostgreSQL dollar quoting: $tag$ ... $tag$
            std::size_t j = i + 1;
            while (j < n && s[j] != '$' && isWordChar(static_cast<unsigned char>(s[j]))) ++j;
            if (j < n && s[j] == '$') {
                // The tag includes both dollar signs, and the body up to the same tag becomes one
                // String token. Semicolons and question marks in a function body are thus not seen
                // as syntax. "$1" does not come here, since a digit cannot start a tag.
                std::string_view tag = s.substr(i, j - i + 1);
                auto e = s.find(tag, j + 1);
                i = e == std::string_view::npos ? n : e + tag.size();
                push(Token::String, b, i);
            } else {
                ++i;
                push(Token::Punct, b, i);
            }
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(static_cast<unsigned char>(s[i]))) ++i;
            push(Token::Word, b, i);
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // A sign belongs to the number only right after an e, so "1e-5" is one token while
            // "1-2" is three.
            while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.' ||
                             ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
                ++i;
            push(Token::Number, b, i);
        } else if (c == '?') {
            ++i;
            push(Token::Param, b, i);
        } else {
            // These must be tried before single characters, or "||" and "::" would come out as two
            // tokens and binaryOp would not know them.
            static const std::array<std::string_view, 7> two{"||", "<=", ">=", "<>", "!=", "::", "=="};
            std::string_view p = s.substr(i, 2);
            bool multi = std::find(two.begin(), two.end(), p) != two.end();
            i += multi ? 2 : 1;
            push(Token::Punct, b, i);
        }
    }
    return out;
}

// Calls are rewritten first, in one forward scan, then come the PostgreSQL passes, and the
// parameters are numbered last, when their final order is known.
Rewritten rewrite(std::string_view sql, Flavour flavour) {
    std::vector<Token> t = tokenize(sql);

    // convert(...) first: its arguments are copied as tokens and the scan
    // goes on inside them, so nested converts are rewritten too.
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::Word) continue;
        std::string w = lowerAscii(t[i].text);
        std::size_t o = nextSig(t, i);
        // Without a parenthesis the word is a column or a join keyword, so "left join" is not
        // touched.
        if (o == npos || !isPunct(t[o], "(")) continue;
        std::size_t p = prevSig(t, i);
        if (p != npos && isPunct(t[p], ".")) continue;  // a qualified name, not ours
        if (w == "convert") {
            std::size_t c = closeParen(t, o);
            if (c == npos) continue;
            std::vector<Token> repl;
            if (!convertCall(t, splitArgs(t, o, c), flavour, repl)) continue;
            // The call is swapped for its replacement at the same index. The scan then steps past
            // the new function name into the copied arguments, where an inner convert is met in
            // its turn.
            t.erase(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(c + 1));
            t.insert(t.begin() + static_cast<std::ptrdiff_t>(i), repl.begin(), repl.end());
        } else if (w == "isnull") {
            t[i].text = "coalesce";
        } else if ((w == "left" || w == "right") && flavour == Flavour::SQLite) {
            // Join keywords to SQLite's parser; the functions go by other names.
            t[i].text = "bo_" + w;
        } else if (w == "dateadd" || w == "datediff") {
            std::size_t u = nextSig(t, o);
            // Only a bare word followed by a comma is taken as a date part and quoted: dateadd(dd,
            // 1, x) becomes dateadd('day', 1, x). Unquoted, it would be read as a column name. A
            // literal or a parameter in that place stays as it is.
            if (u == npos || t[u].kind != Token::Word) continue;
            std::size_t comma = nextSig(t, u);
            if (comma == npos || !isPunct(t[comma], ",")) continue;
            std::string unit = lowerAscii(t[u].text);
            const char* canon = dateUnit(unit);
            t[u] = Token{Token::String, "'" + std::string(canon ? canon : unit) + "'"};
        }
    }

    // These passes follow the call rewriting so that they see the operands in their final form,
    // with cast( where convert( stood.
    if (flavour == Flavour::PostgreSQL) {
        rewriteLike(t);
        rewriteOrderByNulls(t);
    }

    Rewritten r;
    for (const Token& tok : t) {
        if (tok.kind == Token::Param) {
            // Numbers follow the order in the rewritten text: "a = ? and b = ?" becomes "a = $1
            // and b = $2". SQLite keeps the question marks, but they are counted as well.
            ++r.paramCount;
            if (flavour == Flavour::PostgreSQL) r.text += "$" + std::to_string(r.paramCount);
            else r.text += "?";
        } else {
            // The first word skips leading blanks, comments and parentheses, so "(SELECT 1)" gives
            // "select".
            if (r.firstWord.empty() && tok.kind == Token::Word) r.firstWord = lowerAscii(tok.text);
            r.text += tok.text;
        }
    }
    return r;
}

namespace {

// Follows the statements of a text to tell which ';' ends one: inside the
// BEGIN ... END body of a CREATE TRIGGER a ';' ends the body's own
// statements, not the trigger.
struct StatementEnd {
    int words = 0;         // significant words of the statement so far
    bool trigger = false;  // CREATE [TEMP] TRIGGER
    bool create = false;
    int depth = 0;         // open BEGIN / CASE of a trigger body

    // true when the token is the ';' that ends the statement.
    bool ends(const Token& tok) {
        // At depth 0 the state is reset, so one object can follow a whole script from statement to
        // statement.
        if (isPunct(tok, ";")) {
            if (depth > 0) return false;
            *this = StatementEnd();
            return true;
        }
        if (tok.kind != Token::Word) return false;
        ++words;
        // TRIGGER is looked for only among the first four words, enough for "create or replace
        // trigger". A later column of that name does not turn a CREATE TABLE into a trigger.
        if (words == 1) create = isWord(tok, "create");
        else if (create && words <= 4 && isWord(tok, "trigger")) trigger = true;
        // Outside a trigger, BEGIN and CASE are not counted, so a plain "begin;" that opens a
        // transaction ends at its semicolon.
        if (!trigger) return false;
        // CASE is counted because it also closes with END. A body with one CASE goes 1, 2, 1, 0,
        // and the semicolon after the last END ends the trigger.
        if (isWord(tok, "begin") || isWord(tok, "case")) ++depth;
        else if (isWord(tok, "end") && depth > 0) --depth;
        return false;
    }
};

}  // namespace

// The semicolon itself is not part of a result, while blanks and comments around a statement are
// kept.
std::vector<std::string> splitStatements(std::string_view sql) {
    std::vector<std::string> out;
    std::string cur;
    bool any = false;
    StatementEnd end;
    for (const Token& tok : tokenize(sql)) {
        if (end.ends(tok)) {
            // Pieces with nothing but blanks and comments are dropped, so ";;" or a closing
            // comment gives no empty statement.
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        if (significant(tok)) any = true;
        cur += tok.text;
    }
    // The last statement needs no semicolon.
    if (any) out.push_back(cur);
    return out;
}

Statements statements(std::string_view sql) {
    Statements out;
    std::string cur, first;
    int params = 0;
    bool any = false;
    // The three lists are filled together, so the same index in each describes the same statement.
    // All per-statement values are reset even when the piece is dropped, or its text would run
    // into the next one.
    auto finish = [&]() {
        if (any) {
            out.text.push_back(cur);
            out.params.push_back(params);
            out.firstWord.push_back(first);
        }
        cur.clear();
        first.clear();
        params = 0;
        any = false;
    };
    StatementEnd end;
    for (const Token& tok : tokenize(sql)) {
        if (end.ends(tok)) {
            finish();
            continue;
        }
        if (significant(tok)) any = true;
        // The count restarts with each statement, so a caller can tell how many values belong to
        // each: "update a set b = ?; delete from c" gives 1 and 0.
        if (tok.kind == Token::Param) ++params;
        if (first.empty() && tok.kind == Token::Word) first = lowerAscii(tok.text);
        cur += tok.text;
    }
    finish();
    return out;
}

// Counts the placeholders of the text as written, before any rewriting. "select '?', ?" gives 1,
// because the first one lies inside a literal.
int countParams(std::string_view sql) {
    int n = 0;
    for (const Token& tok : tokenize(sql))
        if (tok.kind == Token::Param) ++n;
    return n;
}

}  // namespace db::sql
