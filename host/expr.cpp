// The grid expression language: tokenizer, parser and name binding.
//
// Precedence, highest first (equal ones left to right):
//   ( )  ^  * /  + -  IN LIKE BETWEEN  = <> < > <= >=  AND OR  NOT
// AND and OR share one level, so `a or b and c` is `(a or b) and c`; NOT
// binds loosest, so `not a = 1 and b = 2` is `not (a = 1 and b = 2)`.
//
// The parser is hand-written recursive descent. It never throws: every
// fault becomes an error text with the 1-based character position, and the
// nesting depth and tree height are bounded so that hostile input cannot
// exhaust the stack (neither here nor in the evaluator).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include "host/functions.h"
#include "host/text.h"
#include "host/expr.h"
#include "host/expr_impl.h"

namespace host {

using expr::AggFn;
using expr::CaseWhen;
using expr::Fn;
using expr::Node;
using expr::NodePtr;
using expr::Op;

namespace {

// The parser takes one level per open DepthGuard. The outermost parseExpr already uses one and
// each parenthesis adds another, so 199 nested parentheses parse and 200 are refused. A nested
// call costs two levels, one in parseCall and one in the parseExpr of its argument.
constexpr int kMaxNesting = 200;   // parentheses, calls, unary signs, NOT
// A flat chain such as a + b + c is read by a loop, so it never touches the nesting limit, yet
// each operator makes the left-leaning tree one level taller. This second limit covers that case
// and is checked in seal().
constexpr int kMaxHeight = 1000;   // longest operand chain the evaluator recurses through

// ---------------------------------------------------------------- tokens

enum class Tok {
    Number, String, Ident,
    LParen, RParen, Comma, LBrack, RBrack,
    Plus, Minus, Star, Slash, Caret,
    Eq, Ne, Lt, Gt, Le, Ge,
    End,
};

// One lexical unit. Keywords have no kind of their own: they arrive as Ident, and the parser
// recognises them by their text where the grammar allows them.
struct Token {
    Tok kind = Tok::End;
    // Kept in bytes throughout lexing and parsing; compile() turns it into a character position
    // only when it writes an error.
    int pos = 0;          // byte offset
    std::string text;     // identifiers lower-cased; string literal content
    std::string raw;      // the token as written, for messages
    // Set for Number tokens only, so the kind must be tested before this is read.
    Decimal number;
};


// The parameter is unsigned because the cctype functions are undefined for negative char values,
// which bytes from 0x80 up would be where char is signed.
bool identStart(unsigned char c) { return std::isalpha(c) || c == '_'; }
// Digits, $ and # may follow the first character but not begin a name. A hyphen is not included,
// so a-b is a subtraction of two names.
bool identChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#'; }

// 1-based character (not byte) position of a byte offset in UTF-8 text.
int charPosition(const std::string& text, int offset) {
    // Counts the bytes before the offset that start a character, skipping UTF-8 continuation bytes
    // (10xxxxxx). With a two-byte letter in front of "+", the plus is at byte offset 2: the lead
    // byte raises n to 2, the second byte is skipped, and the answer is 2.
    int n = 1;
    int end = std::min<int>(offset, static_cast<int>(text.size()));
    for (int i = 0; i < end; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// Keeps a reference to the source text, so the string must outlive the lexer. One instance is
// meant for one run(), after which either the token list is complete or err and errPos describe
// the first fault.
class Lexer {
public:
    explicit Lexer(const std::string& s) : s_(s) {}

    // Fills `out`; on failure answers false with errPos/err set.
    bool run(std::vector<Token>& out) {
        const int n = static_cast<int>(s_.size());
        int i = 0;
        // Each pass skips blanks and appends one token. A successful run always finishes with an
        // End token, which the parser relies on as its stop mark.
        while (true) {
            while (i < n && (s_[i] == ' ' || s_[i] == '\t' || s_[i] == '\r' || s_[i] == '\n')) ++i;
            Token t;
            t.pos = i;
            if (i >= n) {
                t.kind = Tok::End;
                out.push_back(std::move(t));
                return true;
            }
            const unsigned char c = static_cast<unsigned char>(s_[i]);
            if (identStart(c)) {
                int j = i + 1;
                while (j < n && identChar(static_cast<unsigned char>(s_[j]))) ++j;
                t.kind = Tok::Ident;
                t.raw = s_.substr(i, j - i);
                // Lower-casing here makes keywords, functions and column names case-insensitive
                // for the whole parser; raw keeps the user's spelling for messages.
                t.text = text::lowerAscii(t.raw);
                i = j;
            } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s_[i + 1])))) {
                // Accepts digits, an optional point and more digits, so 5, 5. and .5 all scan as
                // one number. A sign is never part of it; parseUnary deals with signs.
                int j = i;
                while (j < n && std::isdigit(static_cast<unsigned char>(s_[j]))) ++j;
                if (j < n && s_[j] == '.') {
                    ++j;
                    while (j < n && std::isdigit(static_cast<unsigned char>(s_[j]))) ++j;
                }
                // The exponent is taken only if at least one digit follows it. In 2e+ the number
                // ends at 2 and the e left behind is reported by the check after the number, while
                // 2e+3 is consumed whole.
                if (j < n && (s_[j] == 'e' || s_[j] == 'E')) {
                    int k = j + 1;
                    if (k < n && (s_[k] == '+' || s_[k] == '-')) ++k;
                    if (k < n && std::isdigit(static_cast<unsigned char>(s_[k]))) {
                        while (k < n && std::isdigit(static_cast<unsigned char>(s_[k]))) ++k;
                        j = k;
                    }
                }
                t.kind = Tok::Number;
                t.raw = s_.substr(i, j - i);
                std::optional<Decimal> d;
                // An exception from the decimal parser is turned into an empty result here, so the
                // user sees the position of the number instead of the general error that compile()
                // gives for exceptions.
                try {
                    d = Decimal::parse(t.raw);
                } catch (const std::exception&) {
                    d.reset();
                }
                if (!d) return fail(i, "invalid number '" + t.raw + "'");
                t.number = *d;
                i = j;
                // Without this check 12abc would split into a number and a name, and the parser
                // would complain less precisely about the name as a whole.
                if (i < n && identStart(static_cast<unsigned char>(s_[i])))
                    return fail(i, "unexpected '" + std::string(1, s_[i]) + "' after a number");
            } else if (c == '\'' || c == '"') {
                // Either quote character opens a literal and only the same one closes it, so the
                // other may appear inside freely. Doubling the quote is no escape: 'a''b' becomes
                // two adjacent literals, which the parser rejects.
                int j = i + 1;
                std::string v;
                bool closed = false;
                while (j < n) {
                    char ch = s_[j];
                    if (ch == static_cast<char>(c)) {
                        closed = true;
                        ++j;
                        break;
                    }
                    // The escape is handled after the test for the closing quote, and it consumes
                    // two characters at once, so ~' does not end the literal. The text '~' is
                    // therefore unterminated: the tilde takes the last quote as content.
                    if (ch == '~' && j + 1 < n) {
                        char e = s_[j + 1];
                        // Only these letters have a special meaning. There are no numeric codes:
                        // ~065 yields the characters 065, because the default branch drops just
                        // the tilde.
                        switch (e) {
                            case 'n': case 'N': v += '\n'; break;
                            case 't': case 'T': v += '\t'; break;
                            case 'r': case 'R': v += '\r'; break;
                            case 'b': case 'B': v += '\b'; break;
                            case 'f': case 'F': v += '\f'; break;
                            case 'v': case 'V': v += '\v'; break;
                            default: v += e; break;  // ~" ~' ~~ and any other character itself
                        }
                        j += 2;
                        continue;
                    }
                    v += ch;
                    ++j;
                }
                // Points at the opening quote, since the place where the text runs out says little
                // about where the mistake is.
                if (!closed) return fail(i, "unterminated text literal");
                t.kind = Tok::String;
                t.text = std::move(v);
                t.raw = s_.substr(i, j - i);
                i = j;
            } else {
                // Tests for a two-character operator without reading past the end. These pairs
                // must be tried before the single characters, or <= would become Lt followed by
                // Eq.
                auto two = [&](char a, char b) { return s_[i] == a && i + 1 < n && s_[i + 1] == b; };
                int len = 1;
                if (two('<', '>')) { t.kind = Tok::Ne; len = 2; }
                else if (two('!', '=')) { t.kind = Tok::Ne; len = 2; }
                else if (two('<', '=')) { t.kind = Tok::Le; len = 2; }
                else if (two('>', '=')) { t.kind = Tok::Ge; len = 2; }
                else {
                    switch (c) {
                        case '(': t.kind = Tok::LParen; break;
                        case ')': t.kind = Tok::RParen; break;
                        case ',': t.kind = Tok::Comma; break;
                        case '[': t.kind = Tok::LBrack; break;
                        case ']': t.kind = Tok::RBrack; break;
                        case '+': t.kind = Tok::Plus; break;
                        case '-': t.kind = Tok::Minus; break;
                        case '*': t.kind = Tok::Star; break;
                        case '/': t.kind = Tok::Slash; break;
                        case '^': t.kind = Tok::Caret; break;
                        case '=': t.kind = Tok::Eq; break;
                        case '<': t.kind = Tok::Lt; break;
                        case '>': t.kind = Tok::Gt; break;
                        // A lone ! also lands here. Printable ASCII is quoted as it is; other
                        // bytes are shown in hex, because one byte of a multi-byte character would
                        // make the message invalid UTF-8. Byte 0xC3 gives hex[12] and hex[3],
                        // hence "byte 0xC3".
                        default: {
                            std::string shown;
                            if (c >= 0x20 && c < 0x7F) {
                                shown = "'" + std::string(1, static_cast<char>(c)) + "'";
                            } else {
                                static const char* hex = "0123456789ABCDEF";
                                shown = std::string("byte 0x") + hex[c >> 4] + hex[c & 15];
                            }
                            return fail(i, "unexpected character " + shown);
                        }
                    }
                }
                t.raw = s_.substr(i, len);
                i += len;
            }
            out.push_back(std::move(t));
        }
    }

    int errPos = 0;
    std::string err;

private:
    // Returns false so that run() can record the fault and leave in one statement.
    bool fail(int pos, std::string msg) {
        errPos = pos;
        err = std::move(msg);
        return false;
    }
    const std::string& s_;
};

// ------------------------------------------------------------- functions

struct FnInfo {
    // Names must be in lower case, as they are compared with the lexer's lower-cased text. The two
    // argument bounds are inclusive.
    const char* name;
    Fn fn;
    int minArgs, maxArgs;
};

// Functions that read the grid itself; every other function comes from the
// host's one table (host/functions.h).
constexpr FnInfo kFunctions[] = {
    {"getrow", Fn::GetRow, 0, 0},
    {"currentrow", Fn::CurrentRow, 0, 0},
    {"gettext", Fn::GetText, 0, 0},
    {"lookupdisplay", Fn::LookupDisplay, 1, 1},
    {"describe", Fn::Describe, 1, 1},
    {"bitmap", Fn::Bitmap, 1, 1},
    {"crosstabsum", Fn::CrosstabSum, 1, 1},
};

// Names of the host's table as the grid writes them: the grid counts text
// in the bytes of the code page, so its len/left/right/mid/pos are the
// byte functions.
constexpr std::pair<const char*, const char*> kGridNames[] = {
    {"len", "lena"}, {"left", "lefta"}, {"right", "righta"}, {"mid", "mida"}, {"pos", "posa"},
    {"real", "double"}, {"ltrim", "lefttrim"}, {"rtrim", "righttrim"},
};

// Renamed functions are looked up first, so len in an expression means the host's lena, never a
// host function called len. A name outside the list goes to the host's table unchanged, and null
// means it is unknown. The variable named host in the loop does not disturb host::, because lookup
// before :: ignores variables.
const FunctionEntry* gridHostFunction(const std::string& name) {
    for (const auto& [grid, host] : kGridNames)
        if (name == grid) return host::findFunction(host);
    return host::findFunction(name);
}

const FnInfo* findFunction(const std::string& name) {
    for (const FnInfo& f : kFunctions)
        if (name == f.name) return &f;
    return nullptr;
}

// parseCall asks this before it looks at either function table, so these five names always mean
// aggregates in the grid language, even if the host's table has functions with the same names.
std::optional<AggFn> findAggregate(const std::string& name) {
    if (name == "sum") return AggFn::Sum;
    if (name == "count") return AggFn::Count;
    if (name == "avg") return AggFn::Avg;
    if (name == "max") return AggFn::Max;
    if (name == "min") return AggFn::Min;
    return std::nullopt;
}

// Only these words are refused as plain names. Others that carry meaning in places, such as when,
// then, to, for and distinct, are recognised by position and can still be resolved as names
// elsewhere.
bool isReserved(const std::string& w) {
    return w == "and" || w == "or" || w == "not" || w == "like" || w == "in" || w == "between";
}

// 2.5 truncates to 2, which differs from it, so it is refused where a row offset or group number
// is expected.
bool isWholeNumber(const Decimal& d) {
    return d.truncate(0) == d;
}

// ---------------------------------------------------------------- parser

class Parser {
public:
    // Takes over the tokens but only refers to the resolver, which must stay alive until
    // parseAll() returns. The list must hold at least the End token, because peek() computes
    // size() - 1.
    Parser(std::vector<Token> toks, const NameResolver& names) : toks_(std::move(toks)), names_(names) {}

    // A complete expression followed by anything else is an error: in "1 2" the first number
    // parses, and the leftover 2 is reported as unexpected.
    NodePtr parseAll() {
        if (peek().kind == Tok::End) return fail(peek().pos, "empty expression");
        NodePtr e = parseExpr();
        if (!e) return nullptr;
        if (peek().kind != Tok::End) return unexpected();
        return e;
    }

    // Byte offset of the first fault; it has meaning only after a parse method has returned null.
    int errPos = 0;
    std::string err;
    bool hasAggregate = false;
    // Each referenced name once, in order of first appearance; filled by noteRef().
    std::vector<NameRef> refs;

private:
    // ---- helpers
    const Token& peek(int ahead = 0) const {
        // Looking past the end yields the final End token, so callers may look ahead without a
        // bounds check.
        size_t i = std::min(p_ + static_cast<size_t>(ahead), toks_.size() - 1);
        return toks_[i];
    }
    // Stays on the End token once it is reached. The returned reference remains valid through
    // later parsing, because the token vector is never changed after construction; several methods
    // hold such a reference across recursive calls.
    const Token& next() {
        const Token& t = toks_[p_];
        if (p_ + 1 < toks_.size()) ++p_;
        return t;
    }
    bool isKw(const char* w, int ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == Tok::Ident && t.text == w;
    }
    // Keeps the first error only. The innermost method reports first, so a more general complaint
    // from a caller on the way out cannot replace it. The null result lets a parse method fail in
    // one statement.
    NodePtr fail(int pos, std::string msg) {
        if (err.empty()) {
            errPos = pos;
            err = std::move(msg);
        }
        return nullptr;
    }
    NodePtr unexpected() {
        const Token& t = peek();
        if (t.kind == Tok::End) return fail(t.pos, "unexpected end of expression");
        return fail(t.pos, "unexpected '" + t.raw + "'");
    }
    NodePtr expected(const std::string& what) {
        const Token& t = peek();
        if (t.kind == Tok::End) return fail(t.pos, "expected " + what + " but the expression ends");
        return fail(t.pos, "expected " + what + " instead of '" + t.raw + "'");
    }
    // On a mismatch nothing is consumed and the error is already set, so the caller only has to
    // return null.
    bool expect(Tok k, const std::string& what) {
        if (peek().kind == k) {
            next();
            return true;
        }
        expected(what);
        return false;
    }

    NodePtr make(Op op, int pos) {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->pos = pos;
        return n;
    }
    // Sets the height from the children; answers false (with an error) when too tall.
    bool seal(Node& n) {
        // Call this once every child is attached. Children have already been given their heights,
        // so looking one level down is enough. Any new place in Node that can hold a child has to
        // be included here, or trees built through it would escape the height limit.
        int h = 0;
        for (const auto& k : n.kids) h = std::max(h, k->height);
        for (const auto& w : n.whens) {
            for (const auto& v : w.values) h = std::max(h, v->height);
            if (w.result) h = std::max(h, w.result->height);
        }
        if (n.elseResult) h = std::max(h, n.elseResult->height);
        n.height = h + 1;
        if (n.height > kMaxHeight) {
            fail(n.pos, "expression too long or too deeply nested");
            return false;
        }
        return true;
    }
    // Takes ownership of both operands. When the result is too tall they are destroyed with the
    // new node, and the caller's left operand is gone too, so it must return null at once.
    NodePtr binary(Op op, int pos, NodePtr a, NodePtr b) {
        NodePtr n = make(op, pos);
        n->kids.push_back(std::move(a));
        n->kids.push_back(std::move(b));
        if (!seal(*n)) return nullptr;
        return n;
    }

    // Counts one level of recursion for as long as the object lives, which covers every early
    // return.
    struct DepthGuard {
        Parser& p;
        bool ok;
        // The counter rises even when the limit is exceeded, and the destructor lowers it
        // unconditionally, so the two stay balanced when ok is false.
        explicit DepthGuard(Parser& parser) : p(parser), ok(++parser.depth_ <= kMaxNesting) {}
        ~DepthGuard() { --p.depth_; }
    };

    // ---- grammar
    // expr := NOT expr | logic
    NodePtr parseExpr() {
        // Parentheses, arguments, list items and repeated NOT all come back through here, which
        // makes this the main place where nesting is limited.
        DepthGuard g(*this);
        if (!g.ok) return fail(peek().pos, "expression nested too deeply");
        if (isKw("not")) {
            int pos = next().pos;
            // The operand is another whole expression, so NOT takes in every AND, OR and
            // comparison up to the closing parenthesis, comma or clause word.
            NodePtr operand = parseExpr();
            if (!operand) return nullptr;
            NodePtr n = make(Op::Not, pos);
            n->kids.push_back(std::move(operand));
            if (!seal(*n)) return nullptr;
            return n;
        }
        return parseLogic();
    }

    // logic := rel ((AND | OR) (rel | NOT expr))*
    NodePtr parseLogic() {
        NodePtr left = parseRel();
        if (!left) return nullptr;
        while (isKw("and") || isKw("or")) {
            const Token& t = next();
            Op op = t.text == "and" ? Op::And : Op::Or;
            // NOT after a connective also reaches to the end: a and not b or c becomes a and (not
            // (b or c)), because parseExpr consumes the rest before this loop looks for another
            // connective.
            NodePtr right = isKw("not") ? parseExpr() : parseRel();
            if (!right) return nullptr;
            left = binary(op, t.pos, std::move(left), std::move(right));
            if (!left) return nullptr;
        }
        return left;
    }

    // An empty result means the token is not a comparison. Callers test whether a value is
    // present, not the operator itself, so the numeric value of an Op does not matter.
    static std::optional<Op> relop(Tok k) {
        switch (k) {
            case Tok::Eq: return Op::Eq;
            case Tok::Ne: return Op::Ne;
            case Tok::Lt: return Op::Lt;
            case Tok::Gt: return Op::Gt;
            case Tok::Le: return Op::Le;
            case Tok::Ge: return Op::Ge;
            default: return std::nullopt;
        }
    }

    // rel := set (relop set)*
    NodePtr parseRel() {
        NodePtr left = parseSet();
        if (!left) return nullptr;
        // Comparisons chain from the left: 1 < 2 < 3 compares the result of 1 < 2 with 3.
        while (auto op = relop(peek().kind)) {
            int pos = next().pos;
            NodePtr right = parseSet();
            if (!right) return nullptr;
            left = binary(*op, pos, std::move(left), std::move(right));
            if (!left) return nullptr;
        }
        return left;
    }

    // set := add ([NOT] IN (list) | [NOT] LIKE add | [NOT] BETWEEN add AND add)*
    NodePtr parseSet() {
        NodePtr left = parseAdd();
        if (!left) return nullptr;
        while (true) {
            bool negated = false;
            // NOT is consumed only if the next word shows that it belongs to IN, LIKE or BETWEEN.
            // Otherwise it is left in place, and a not b ends as an unexpected 'not'.
            if (isKw("not") && (isKw("in", 1) || isKw("like", 1) || isKw("between", 1))) {
                negated = true;
                next();
            }
            if (isKw("in")) {
                int pos = next().pos;
                if (!expect(Tok::LParen, "'(' after IN")) return nullptr;
                NodePtr n = make(Op::In, pos);
                n->negated = negated;
                // The tested value is the first child and the list items follow it. An empty list
                // fails, because parseExpr finds ')' where an item must begin.
                n->kids.push_back(std::move(left));
                while (true) {
                    NodePtr v = parseExpr();
                    if (!v) return nullptr;
                    n->kids.push_back(std::move(v));
                    if (peek().kind == Tok::Comma) {
                        next();
                        continue;
                    }
                    break;
                }
                if (!expect(Tok::RParen, "',' or ')' in the IN list")) return nullptr;
                if (!seal(*n)) return nullptr;
                left = std::move(n);
            } else if (isKw("like")) {
                int pos = next().pos;
                // The pattern may be a sum, so name like 'a' + '%' matches against the joined
                // text; a comparison after it applies to the outcome of LIKE.
                NodePtr pat = parseAdd();
                if (!pat) return nullptr;
                left = binary(Op::Like, pos, std::move(left), std::move(pat));
                if (!left) return nullptr;
                left->negated = negated;
            } else if (isKw("between")) {
                int pos = next().pos;
                // The bounds are read below the level of AND so that the word stays available as
                // the separator. In x between 1 and 2 and y the first AND joins the bounds, and
                // the second is left for parseLogic.
                NodePtr lo = parseAdd();
                if (!lo) return nullptr;
                if (!isKw("and")) {
                    return expected("AND in BETWEEN");
                }
                next();
                NodePtr hi = parseAdd();
                if (!hi) return nullptr;
                NodePtr n = make(Op::Between, pos);
                // Negation is a flag on the node, not a Not node around it, so the evaluator has
                // to honour it for In, Like and Between alike.
                n->negated = negated;
                n->kids.push_back(std::move(left));
                n->kids.push_back(std::move(lo));
                n->kids.push_back(std::move(hi));
                if (!seal(*n)) return nullptr;
                left = std::move(n);
            } else {
                return left;
            }
        }
    }

    // The loop builds to the left, so 10 - 3 - 2 is (10 - 3) - 2, which gives 5. Recursing on the
    // right side instead would give 9.
    NodePtr parseAdd() {
        NodePtr left = parseMul();
        if (!left) return nullptr;
        while (peek().kind == Tok::Plus || peek().kind == Tok::Minus) {
            const Token& t = next();
            Op op = t.kind == Tok::Plus ? Op::Add : Op::Sub;
            NodePtr right = parseMul();
            if (!right) return nullptr;
            left = binary(op, t.pos, std::move(left), std::move(right));
            if (!left) return nullptr;
        }
        return left;
    }

    NodePtr parseMul() {
        NodePtr left = parsePow();
        if (!left) return nullptr;
        while (peek().kind == Tok::Star || peek().kind == Tok::Slash) {
            const Token& t = next();
            Op op = t.kind == Tok::Star ? Op::Mul : Op::Div;
            NodePtr right = parsePow();
            if (!right) return nullptr;
            left = binary(op, t.pos, std::move(left), std::move(right));
            if (!left) return nullptr;
        }
        return left;
    }

    // Powers also group from the left: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64, not 512. Operands are unary
    // expressions, so a sign binds tighter than the power: -2 ^ 2 is (-2) ^ 2 = 4, and 2 ^ -1
    // needs no parentheses.
    NodePtr parsePow() {
        NodePtr left = parseUnary();
        if (!left) return nullptr;
        while (peek().kind == Tok::Caret) {
            int pos = next().pos;
            NodePtr right = parseUnary();
            if (!right) return nullptr;
            left = binary(Op::Pow, pos, std::move(left), std::move(right));
            if (!left) return nullptr;
        }
        return left;
    }

    NodePtr parseUnary() {
        if (peek().kind == Tok::Minus || peek().kind == Tok::Plus) {
            // A run of signs recurses without passing through parseExpr, so it needs its own
            // guard. Plain operands do not use up a level.
            DepthGuard g(*this);
            if (!g.ok) return fail(peek().pos, "expression nested too deeply");
            const Token& t = next();
            bool minus = t.kind == Tok::Minus;
            NodePtr operand = parseUnary();
            if (!operand) return nullptr;
            // A plus sign leaves no node and checks no type; the operand is returned as it is.
            if (!minus) return operand;
            // Folds the sign into a number literal, so -5 is a constant and not an operation. It
            // also works through parentheses and repeated signs: in - -5 the inner step gives -5
            // and the outer one 5. The position moves to the sign so that messages point to its
            // start.
            if (operand->op == Op::Literal && operand->literal.type() == VType::Decimal && !operand->literal.isNull()) {
                operand->literal = Value(-operand->literal.dec());
                operand->pos = t.pos;
                return operand;
            }
            NodePtr n = make(Op::Neg, t.pos);
            n->kids.push_back(std::move(operand));
            if (!seal(*n)) return nullptr;
            return n;
        }
        return parsePrimary();
    }

    NodePtr parsePrimary() {
        const Token& t = peek();
        switch (t.kind) {
            case Tok::Number: {
                next();
                NodePtr n = make(Op::Literal, t.pos);
                n->literal = Value(t.number);
                return n;
            }
            case Tok::String: {
                next();
                NodePtr n = make(Op::Literal, t.pos);
                n->literal = Value(t.text);
                return n;
            }
            case Tok::LParen: {
                next();
                // Parentheses leave no node; they only shape the tree. Code that inspects a
                // child's op therefore sees straight through them.
                NodePtr e = parseExpr();
                if (!e) return nullptr;
                if (!expect(Tok::RParen, "')'")) return nullptr;
                return e;
            }
            case Tok::Ident:
                // A word followed by '(' is always a call, even if a column has that name. This
                // test comes before the one for reserved words, so they are refused only as plain
                // names.
                if (peek(1).kind == Tok::LParen) return parseCall();
                if (isReserved(t.text)) return unexpected();
                return parseName();
            default:
                return unexpected();
        }
    }

    NodePtr parseName() {
        const Token& t = next();
        // The resolver is asked first, so a column called true or false hides the literal of that
        // name.
        NameRef ref = names_.resolve(t.text);
        if (ref.kind == NameRef::None) {
            if (t.text == "true" || t.text == "false") {
                NodePtr n = make(Op::Literal, t.pos);
                n->literal = Value(t.text == "true");
                return n;
            }
            return fail(t.pos, "unknown name '" + t.raw + "'");
        }
        NodePtr n = make(Op::Name, t.pos);
        n->ref = ref;
        noteRef(ref);
        if (peek().kind == Tok::LBrack) {
            next();
            int sign = 1;
            // The lexer delivers a sign as its own token, so it is read separately here; only one
            // is allowed.
            if (peek().kind == Tok::Minus || peek().kind == Tok::Plus) {
                if (next().kind == Tok::Minus) sign = -1;
            }
            const Token& num = peek();
            // The kind is tested first because other tokens carry no number. The limit of
            // 1000000000 keeps the offset within a 32-bit int, whose maximum is 2147483647, so the
            // cast below loses nothing.
            if (num.kind != Tok::Number || !isWholeNumber(num.number) || num.number.abs() > Decimal(1000000000LL))
                return fail(num.pos, "expected a whole row offset in '[ ]'");
            next();
            // For price[-1] the sign is -1 and the number 1, giving -1. The separate flag tells
            // price[0] from plain price.
            n->rowOffset = sign * static_cast<int>(num.number.toLong());
            n->hasOffset = true;
            if (!expect(Tok::RBrack, "']'")) return nullptr;
        }
        return n;
    }

    // The same column used twice, with or without a row offset, is listed once, since only kind
    // and index are compared.
    void noteRef(const NameRef& r) {
        for (const NameRef& x : refs)
            if (x.kind == r.kind && x.index == r.index) return;
        refs.push_back(r);
    }

    NodePtr parseCall() {
        const Token& nameTok = next();
        const std::string name = nameTok.text;
        const int pos = nameTok.pos;
        // parsePrimary has already seen the parenthesis, so it can be skipped unchecked.
        next();  // '('
        DepthGuard g(*this);
        if (!g.ok) return fail(pos, "expression nested too deeply");

        if (name == "if") {
            // The children are the condition, the value if true and the value if false, in that
            // order.
            NodePtr n = make(Op::If, pos);
            if (!parseArgs(*n)) return nullptr;
            if (n->kids.size() != 3) return fail(pos, "if() takes 3 arguments (condition, value if true, value if false)");
            if (!seal(*n)) return nullptr;
            return n;
        }
        // case and the aggregates have clauses of their own inside the parentheses, so they branch
        // off before the ordinary argument list is read.
        if (name == "case") return parseCase(pos);
        if (auto agg = findAggregate(name)) return parseAggregate(*agg, name, pos);

        const FnInfo* f = findFunction(name);
        // The grid's own functions win over the host's table. At most one of f and hf is set, and
        // the node's host pointer is null for a grid function.
        const FunctionEntry* hf = f ? nullptr : gridHostFunction(name);
        if (!f && !hf) return fail(pos, "unknown function '" + nameTok.raw + "'");
        NodePtr n = make(Op::Call, pos);
        n->fn = f ? f->fn : Fn::Host;
        n->host = hf;
        if (!parseArgs(*n)) return nullptr;
        int argc = static_cast<int>(n->kids.size());
        int minArgs = f ? f->minArgs : hf->minArgs, maxArgs = f ? f->maxArgs : hf->maxArgs;
        if (argc < minArgs || argc > maxArgs) {
            // Builds texts such as "bitmap() takes 1 argument, not 2"; the plural depends on the
            // upper bound, so zero reads "0 arguments".
            std::string want = minArgs == maxArgs ? std::to_string(minArgs)
                                                  : std::to_string(minArgs) + " to " + std::to_string(maxArgs);
            return fail(pos, name + "() takes " + want + " argument" + (maxArgs == 1 ? "" : "s") +
                                 ", not " + std::to_string(argc));
        }
        // The argument count has been checked by now, so the first child exists. The function
        // needs the column itself rather than its value, which is why expressions and row offsets,
        // even [0], are refused.
        if (f && f->fn == Fn::LookupDisplay) {
            const Node& a = *n->kids[0];
            if (a.op != Op::Name || a.ref.kind != NameRef::Column || a.hasOffset)
                return fail(a.pos, "lookupdisplay() takes a column name");
        }
        // This is an ordinary Call node, but it counts as an aggregate for callers who ask
        // hasAggregate().
        if (f && f->fn == Fn::CrosstabSum) hasAggregate = true;
        if (!seal(*n)) return nullptr;
        return n;
    }

    // Arguments after '(' up to and including ')'.
    bool parseArgs(Node& n) {
        if (peek().kind == Tok::RParen) {
            next();
            return true;
        }
        while (true) {
            // After a comma another argument is required, so f(a, ) fails at the parenthesis.
            NodePtr a = parseExpr();
            if (!a) return false;
            n.kids.push_back(std::move(a));
            if (peek().kind == Tok::Comma) {
                next();
                continue;
            }
            return expect(Tok::RParen, "',' or ')'");
        }
    }

    // sum(expr [FOR ALL | FOR GROUP n | FOR PAGE | FOR CROSSTAB] [DISTINCT [expr, ...]])
    NodePtr parseAggregate(AggFn agg, const std::string& name, int pos) {
        NodePtr n = make(Op::Aggregate, pos);
        n->agg = agg;
        // Checked here to name the aggregate in the message; parseExpr would only call the ')'
        // unexpected.
        if (peek().kind == Tok::RParen) return fail(peek().pos, name + "() needs an argument");
        NodePtr arg = parseExpr();
        if (!arg) return nullptr;
        n->kids.push_back(std::move(arg));
        // The clause order is fixed: FOR comes before DISTINCT. Without FOR the node keeps its
        // default scope.
        if (isKw("for")) {
            next();
            if (isKw("all")) {
                next();
                n->scope = AggScope::All;
            } else if (isKw("page")) {
                next();
                n->scope = AggScope::Page;
            } else if (isKw("crosstab")) {
                next();
                n->scope = AggScope::Crosstab;
            } else if (isKw("group")) {
                next();
                const Token& num = peek();
                // Groups are numbered from 1. The range is checked on the decimal before it is
                // narrowed to int.
                if (num.kind != Tok::Number || !isWholeNumber(num.number) || num.number < Decimal(1) ||
                    num.number > Decimal(1000))
                    return fail(num.pos, "expected a group number after FOR GROUP");
                n->scope = AggScope::Group;
                n->level = static_cast<int>(num.number.toLong());
                next();
            } else {
                return expected("ALL, GROUP n, PAGE or CROSSTAB after FOR");
            }
        }
        if (isKw("distinct")) {
            next();
            // The keys are stored after the argument: sum(a for group 1 distinct b, c) has the
            // children a, b, c with level 1. DISTINCT without keys sets just the flag, leaving a
            // single child.
            n->distinct = true;
            if (peek().kind != Tok::RParen) {
                while (true) {
                    NodePtr k = parseExpr();
                    if (!k) return nullptr;
                    n->kids.push_back(std::move(k));
                    if (peek().kind == Tok::Comma) {
                        next();
                        continue;
                    }
                    break;
                }
            }
        }
        if (!expect(Tok::RParen, "FOR, DISTINCT or ')'")) return nullptr;
        hasAggregate = true;
        if (!seal(*n)) return nullptr;
        return n;
    }

    // case(x WHEN a THEN r WHEN b, c THEN r WHEN d TO e THEN r WHEN IS > f THEN r ELSE r)
    NodePtr parseCase(int pos) {
        NodePtr n = make(Op::Case, pos);
        NodePtr subject = parseExpr();
        if (!subject) return nullptr;
        n->kids.push_back(std::move(subject));
        if (!isKw("when")) return expected("WHEN in case()");
        // Branches are kept in the order written. At least one is required, and ELSE can only come
        // after the last of them.
        while (isKw("when")) {
            next();
            CaseWhen w;
            // A leading IS is always taken as the keyword, so a column of that name cannot start a
            // WHEN value unless it is put in parentheses.
            if (isKw("is")) {
                next();
                auto op = relop(peek().kind);
                if (!op) return expected("a comparison after IS");
                next();
                w.kind = CaseWhen::Is;
                w.relop = *op;
                NodePtr v = parseAdd();
                if (!v) return nullptr;
                w.values.push_back(std::move(v));
            } else {
                // Values are read as sums, so a comparison used as a value needs parentheses.
                NodePtr v = parseAdd();
                if (!v) return nullptr;
                w.values.push_back(std::move(v));
                // A range holds exactly two values, low then high, and cannot be mixed with a
                // list: in WHEN 1, 3 TO 5 the list ends at 3 and the parser asks for THEN.
                if (isKw("to")) {
                    next();
                    NodePtr hi = parseAdd();
                    if (!hi) return nullptr;
                    w.kind = CaseWhen::Range;
                    w.values.push_back(std::move(hi));
                } else {
                    while (peek().kind == Tok::Comma) {
                        next();
                        NodePtr more = parseAdd();
                        if (!more) return nullptr;
                        w.values.push_back(std::move(more));
                    }
                }
            }
            if (!isKw("then")) return expected("THEN in case()");
            next();
            // The result may be any full expression; it ends by itself at WHEN, ELSE or ')', since
            // none of these continues an expression.
            w.result = parseExpr();
            if (!w.result) return nullptr;
            n->whens.push_back(std::move(w));
        }
        // When ELSE is absent elseResult stays null, which seal() allows for and the evaluator
        // must too.
        if (isKw("else")) {
            next();
            n->elseResult = parseExpr();
            if (!n->elseResult) return nullptr;
        }
        if (!expect(Tok::RParen, "WHEN, ELSE or ')' in case()")) return nullptr;
        if (!seal(*n)) return nullptr;
        return n;
    }

    // Must not be modified while parsing, as references into it are held across calls.
    std::vector<Token> toks_;
    const NameResolver& names_;
    size_t p_ = 0;
    int depth_ = 0;
};

}  // namespace

// ------------------------------------------------------------ Expression

struct Expression::Impl {
    std::string text;
    NodePtr root;
    bool hasAggregate = false;
    std::vector<NameRef> refs;
    VType type = VType::Any;
};

Expression::Expression(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The destructor and the move operations are defined here because Impl is complete only in this
// file. A moved-from Expression has no Impl, so it may only be destroyed or assigned to.
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

std::unique_ptr<Expression> Expression::compile(const std::string& text, const NameResolver& names,
                                                std::string& error) {
    // An empty error together with a result means success; on failure the result is null and the
    // error ends with a position.
    error.clear();
    try {
        std::vector<Token> toks;
        Lexer lex(text);
        if (!lex.run(toks)) {
            error = lex.err + " at position " + std::to_string(charPosition(text, lex.errPos));
            return nullptr;
        }
        Parser parser(std::move(toks), names);
        NodePtr root = parser.parseAll();
        if (!root) {
            // The fallback text covers a null tree for which no method recorded a reason.
            std::string msg = parser.err.empty() ? std::string("syntax error") : parser.err;
            error = msg + " at position " + std::to_string(charPosition(text, parser.errPos));
            return nullptr;
        }
        auto impl = std::make_unique<Impl>();
        impl->text = text;
        // Both passes need the finished tree and must run before root is moved into impl, after
        // which the local pointer is null.
        impl->type = expr::typeOf(*root);
        expr::markDirect(*root);
        impl->root = std::move(root);
        impl->hasAggregate = parser.hasAggregate;
        impl->refs = std::move(parser.refs);
        return std::unique_ptr<Expression>(new Expression(std::move(impl)));
    } catch (const std::exception& e) {
        // An exception carries no source position, so position 1 is given to keep the same message
        // form as for the other errors.
        error = std::string("cannot compile the expression: ") + e.what() + " at position 1";
    } catch (...) {
        error = "cannot compile the expression at position 1";
    }
    return nullptr;
}

namespace {
// Evaluations nested through computed fields (a field that reads another
// field evaluates that one inside its own). A cycle of computed fields
// would recurse without end; past this depth the inner value is null.
constexpr int kMaxNestedEvaluations = 48;
// One counter per thread, shared by evaluate() and test(), so a cycle that alternates between the
// two is still stopped and threads do not use up each other's allowance.
thread_local int nestedEvaluations = 0;
}  // namespace

Value Expression::evaluate(const EvalContext& ctx, long row) const {
    // The null carries the type worked out at compile time, so the result keeps its type even when
    // evaluation is cut short or fails.
    if (nestedEvaluations >= kMaxNestedEvaluations) return Value::null(impl_->type);
    ++nestedEvaluations;
    Value result;
    try {
        result = expr::eval(*impl_->root, ctx, row);
    } catch (...) {
        result = Value::null(impl_->type);
    }
    // Reached on both paths because the catch above lets nothing through. A return placed inside
    // the try would skip it and lower the thread's limit for good.
    --nestedEvaluations;
    return result;
}

// Unlike test(), this neither counts a nested evaluation nor catches exceptions; it hands the
// whole request to the evaluator.
bool Expression::testColumns(ColumnSource& columns, int part, size_t rows, std::vector<char>& out) const {
    return expr::testColumns(*impl_->root, columns, part, rows, out);
}

// Follows evaluate(), but the depth limit and any exception give false, so a condition that cannot
// be worked out counts as not met.
bool Expression::test(const EvalContext& ctx, long row) const {
    if (nestedEvaluations >= kMaxNestedEvaluations) return false;
    ++nestedEvaluations;
    bool result = false;
    try {
        result = expr::test(*impl_->root, ctx, row);
    } catch (...) {
        result = false;
    }
    --nestedEvaluations;
    return result;
}

bool Expression::hasAggregate() const { return impl_->hasAggregate; }
const std::string& Expression::text() const { return impl_->text; }
// Refers to the list inside Impl, so the reference is good only as long as this expression is
// neither destroyed nor assigned to.
const std::vector<NameRef>& Expression::names() const { return impl_->refs; }
VType Expression::resultType() const { return impl_->type; }

}  // namespace host
