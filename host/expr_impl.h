// Private to the expression language: the parsed tree that expr.cpp builds
// and expr_eval.cpp evaluates. Names are bound at compile time, so a node
// holds column indexes and function codes, never a name to look up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/expr.h"
#include "host/functions.h"
#include "host/value.h"

namespace host::expr {

enum class Op {
    Literal,
    Name,        // column or computed field, optionally at a row offset
    Neg,
    Add, Sub, Mul, Div, Pow,
    Eq, Ne, Lt, Gt, Le, Ge,
    And, Or, Not,
    Like, In, Between,  // `negated` turns them into NOT LIKE / NOT IN / NOT BETWEEN
    If,
    Case,
    Call,        // a built-in function, see Fn
    Aggregate,   // sum/count/avg/max/min over a row range
};

// Functions that read the grid; Host: a function of the host's table.
enum class Fn { Host, GetRow, CurrentRow, GetText, LookupDisplay, Describe, Bitmap, CrosstabSum };

enum class AggFn { Sum, Count, Avg, Max, Min };

struct Node;
using NodePtr = std::unique_ptr<Node>;

// One WHEN of case(): a list of values, a range (a TO b) or IS <relop> v.
struct CaseWhen {
    enum Kind { Values, Range, Is } kind = Values;
    Op relop = Op::Eq;           // for Is
    std::vector<NodePtr> values; // Values: all; Range: [lo, hi]; Is: [v]
    NodePtr result;
};

struct Node {
    Op op = Op::Literal;
    int pos = 0;                 // 0-based byte offset in the text, for messages
    int height = 1;              // depth of the subtree, bounded at compile time
    Value literal;               // Literal

    // Name
    NameRef ref;
    int rowOffset = 0;
    bool hasOffset = false;

    // Call
    Fn fn = Fn::Host;
    const FunctionEntry* host = nullptr;  // Fn::Host

    // Aggregate
    AggFn agg = AggFn::Sum;
    AggScope scope = AggScope::All;
    int level = 0;               // group number for AggScope::Group
    bool distinct = false;       // kids[1..] are the distinct keys (none: the argument)

    // Like / In / Between
    bool negated = false;

    // A comparison of a column with a literal, read straight from the row:
    // the column's index, the literal on the right (the operator turned
    // when it stood on the left).
    enum class Direct { None, Decimal, Text } direct = Direct::None;
    int directColumn = -1;
    Op directOp = Op::Eq;

    // Operands, arguments; for Case kids[0] is the subject.
    std::vector<NodePtr> kids;
    std::vector<CaseWhen> whens;
    NodePtr elseResult;
};

// Evaluates one node for one row (expr_eval.cpp). Never throws for the
// operations it knows; the caller still guards against the unexpected.
Value eval(const Node& n, const EvalContext& ctx, long row);
// The truth of a node by the grid's rules (null is false), without making
// values for the comparisons and logic in it.
bool test(const Node& n, const EvalContext& ctx, long row);
// test() for every row of one part of typed columns (Expression::testColumns).
bool testColumns(const Node& n, ColumnSource& columns, int part, size_t rows, std::vector<char>& out);
bool truth(const Value& v);
// The static result type of a node, VType::Any when it depends on data.
VType typeOf(const Node& n);
// Marks the comparisons of a column with a literal of its kind (see Node::direct).
void markDirect(Node& n);

}  // namespace host::expr
