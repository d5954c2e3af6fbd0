// The grid expression language: validation rules, computed fields,
// filters, Find, sort keys and property expressions.
//
// An expression is parsed once into a tree, its names bound once against a
// grid's columns and computed fields, and then evaluated per row with no
// string work. Null logic is the grid's: arithmetic with null is null, a
// relational comparison with null is false, a boolean with null is false
// (so NOT (null > 5) is true); only isnull() tests for null.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/value.h"

namespace host {

// What a name in an expression stands for, as the grid resolves it.
struct NameRef {
    enum Kind { None, Column, Computed } kind = None;
    int index = -1;      // column or computed field index in the grid
    VType type = VType::Any;
};

// Row range of an aggregate. Crosstab is `for crosstab` inside a crosstab
// definition: the source rows of one cell.
enum class AggScope { All, Group, Page, Crosstab };

// The grid side of an evaluation. Rows are 1-based rows of the primary
// buffer unless the function says otherwise.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual Value columnValue(int index, long row) const = 0;
    // The value of a column where the grid holds it, read without a copy;
    // nullptr when the grid cannot lend it (columnValue is used then).
    virtual const Value* columnRef(int index, long row) const { (void)index; (void)row; return nullptr; }
    virtual Value computedValue(int index, long row) const = 0;
    virtual long rowCount() const = 0;
    virtual long currentRow() const { return 0; }
    // The edit text being validated (GetText() in a validation rule).
    virtual Value editText() const { return Value(std::string()); }
    // First and last row of the aggregate range that holds `row`; for
    // AggScope::Group, `level` is the group number (1-based).
    virtual std::pair<long, long> aggregateRange(AggScope scope, int level, long row) const {
        (void)scope; (void)level; (void)row;
        return {1, rowCount()};
    }
    // describe("obj.prop") inside an expression.
    virtual std::string describe(const std::string& what) const { (void)what; return "!"; }
    // lookupdisplay(col): the display value of a drop-down column's code.
    virtual Value lookupDisplay(int columnIndex, long row) const { return columnValue(columnIndex, row); }
    // crosstabsum(n) in crosstab reports.
    virtual Value crosstabSum(int n, long row) const { (void)n; (void)row; return Value::null(); }
};

// Resolves names at bind time. Answers kind None for an unknown name.
class NameResolver {
public:
    virtual ~NameResolver() = default;
    virtual NameRef resolve(const std::string& lowerName) const = 0;
};

// One column of a grid's primary and filter buffers in typed form, so
// that a filter or a sort reads compact arrays instead of the rows' values.
struct TypedColumn {
    enum class Kind {
        Number,  // every value a number (no double): key = value x 10^scale
        Text,    // every value a text: key = index into texts
        Other,   // anything else: read the rows
    };
    Kind kind = Kind::Other;
    bool decimals = false;          // Number: every value a Decimal
    int scale = 0;                  // Number
    std::vector<std::string> texts; // Text: the distinct texts
    std::vector<long long> rank;    // Text: each text's place in the code page order (equal texts share one), when made
    struct Part {
        std::vector<uint8_t> null;
        std::vector<long long> key;
    };
    Part part[2];                   // 0 the primary buffer, 1 the filter buffer
};

// Gives the typed form of a column by its index (nullptr when it has none).
class ColumnSource {
public:
    virtual ~ColumnSource() = default;
    // Makes the typed forms of these columns ready (in one pass where it can).
    virtual void prepare(const std::vector<int>& indexes) { (void)indexes; }
    virtual const TypedColumn* column(int index) = 0;
    // The typed form of a column if it is made already (nullptr when not).
    virtual const TypedColumn* madeColumn(int index) { (void)index; return nullptr; }
    // Row `row` (0-based) of a part as it stands, nullptr when not at hand:
    // for terms that read each value once anyway (pos()).
    virtual const Value* value(int index, int part, size_t row) {
        (void)index, (void)part, (void)row;
        return nullptr;
    }
};

class Expression {
public:
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    // Parses and binds. On failure answers nullptr and sets `error` to a
    // text with the 1-based character position ("... at position 7").
    // An unknown name is an error too. Never throws on malformed input.
    static std::unique_ptr<Expression> compile(const std::string& text, const NameResolver& names,
                                               std::string& error);

    // Evaluates for one row (row may be 0 for expressions that read no
    // column). Never throws; a run-time fault (division by zero, a bad
    // conversion) gives null.
    Value evaluate(const EvalContext& ctx, long row) const;
    // The truth of a boolean expression by the grid's rules (null is false).
    bool test(const EvalContext& ctx, long row) const;

    // The truth of the expression for every row of one part of the typed
    // columns (out[i] for row i + 1), a column at a time, with the answers
    // test() gives. Only for and/or/not of comparisons of a column with a
    // literal of its kind whose columns all have a typed form, and of
    // pos(column, 'text') > 0 or pos('text', column) > 0 over text columns;
    // answers false (and computes nothing) for any other expression.
    bool testColumns(ColumnSource& columns, int part, size_t rows, std::vector<char>& out) const;

    bool hasAggregate() const;  // an aggregate or crosstabsum() anywhere in it
    const std::string& text() const;
    // The columns and computed fields it reads, each once, in order of
    // first use (for recomputation and cycle checks of computed fields).
    const std::vector<NameRef>& names() const;
    // The type of its result as far as the text decides it (a number
    // expression is Decimal, or Double if a double takes part; a comparison
    // Boolean); VType::Any where it depends on the data.
    VType resultType() const;

    struct Impl;

private:
    explicit Expression(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A text written as a string literal of the language ('...', with ~
// before a quote or a tilde), for filters and finds built from an
// operator's text.
inline std::string ExprLiteral(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '~' || c == '"') out += '~';
        out += c;
    }
    return out + "'";
}

}  // namespace host
