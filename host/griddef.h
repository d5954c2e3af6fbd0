// Grid definitions: what a DataWindow or DataStore shows, retrieves and
// writes. A definition is read from the text format described in
// grids/README.md (the same text that Create() takes at run time and that
// Describe("DataWindow.Syntax") gives back), and every property can be
// read and set by the names that Describe and Modify use, so that the file
// parser, Modify and the serializer share one property setter.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/value.h"

namespace host {

class Transaction;

// One entry of a drop-down list box's code table.
struct CodeItem {
    std::string display;
    std::string data;
};

// How a column is edited.
struct EditStyleDef {
    // "edit", "editmask", "checkbox", "ddlb" (drop-down list box with a code
    // table), "dddw" (drop-down grid naming a child definition),
    // "radiobuttons".
    std::string style = "edit";
    int limit = 0;                  // edit: maximum characters, 0 none
    std::string mask;               // editmask
    std::string checkOn = "1";      // checkbox data values
    std::string checkOff = "0";
    std::string checkText;          // checkbox caption
    std::vector<CodeItem> codes;    // ddlb, radiobuttons, and edit with a code table
    std::string dddwName;           // dddw: child definition
    std::string dddwData;           // dddw: data column of the child
    std::string dddwDisplay;        // dddw: display column of the child
    int dddwPercentWidth = 100;     // dddw: list width, per cent of the column
    bool allowEdit = false;         // ddlb/dddw: the operator may type
    bool required = false;
    bool nullIfEmpty = false;       // an empty text is stored as null (numbers and dates always are)
};

// Properties not typed below are kept by name (x, y, width, height, color,
// background.color, font.weight, font.face, alignment, border, pointer,
// resizeable, ...). A property whose text holds a tab is an expression with
// a default: "default<TAB>expression".
using PropertyMap = std::map<std::string, std::string>;

struct ColumnDef {
    std::string name;            // grid name, lower case
    std::string dbName;          // "table.column" or "column"
    std::string typeText;        // "char(14)", "decimal(4)", "long", "number", "datetime", ...
    VType type = VType::String;
    int length = 0;              // char(n)
    int scale = 0;               // decimal(n)
    bool key = false;
    bool updatable = false;
    bool identity = false;
    bool hasInitial = false;
    std::string initial;         // text of the initial value ("today" / "now" for dates)
    std::string validation;      // expression; GetText() is the edit text
    std::string validationMsg;   // expression or plain text
    EditStyleDef edit;
    int tabOrder = 0;            // 0: the operator cannot enter the column
    bool onLayout = true;        // placed on the layout (an object of the grid)
    bool suppress = false;       // suppress repeating values in the detail band
    std::string band = "detail";
    PropertyMap props;           // visible, protect, format, tag, x, ...

    // Column name in the update table (the part after the dot).
    std::string updateName() const;
    // Table part of dbName, "" when none.
    std::string tableName() const;
};

// Layout objects other than columns.
struct ObjectDef {
    enum class Kind { Compute, Text, Button, Picture, Line, Rectangle };
    Kind kind = Kind::Text;
    std::string name;            // lower case
    std::string band = "detail"; // header, detail, summary, footer, header.N, trailer.N
    PropertyMap props;           // text, expression, format, visible, filename, ...
};

const char* objectKindName(ObjectDef::Kind k);  // "compute", "text", ...

struct GridArgument {
    std::string name;            // without the colon, lower case
    VType type = VType::String;
    std::string typeText;        // "string", "number", "date", "datetime", ...
};

struct GroupDef {
    std::vector<std::string> by; // column names or expressions
    bool newPage = false;
    bool resetPage = false;
};

// A crosstab report: the retrieved rows are the source; the shown rows have
// one row per distinct `rows` key and one column group per distinct
// `columns` key, each with the `values`.
struct CrosstabDef {
    std::vector<std::string> columns;   // expressions of the column key
    std::vector<std::string> rows;      // column names of the row key
    std::vector<std::string> values;    // "sum(x for crosstab)" expressions
    std::vector<std::string> valueLabels;
    // One heading per column key expression, '@' standing for the key's
    // value ("@年"): the column headings then take one header row each.
    std::vector<std::string> headers;
    int width = 0;                      // width of each value column (0: 240)
};

enum class WhereMode { Key = 0, KeyAndUpdatable = 1, KeyAndModified = 2 };

struct GridDef {
    std::string name;
    std::string style = "grid";          // grid | tabular | freeform | crosstab
    std::string select;                  // retrieve SQL with :named arguments
    std::vector<GridArgument> arguments;
    bool retrieveAsNeeded = false;
    bool retrieveAppend = false;         // Retrieve adds rows instead of replacing them
    std::string updateTable;             // "" when the grid writes nothing
    WhereMode where = WhereMode::Key;
    bool keyInPlace = true;
    std::string sort;                    // "col A, col2 D"
    std::string filter;
    bool readOnly = false;
    std::vector<GroupDef> groups;
    CrosstabDef crosstab;
    PropertyMap props;                   // color, header.color, summary.color, title, ...

    std::vector<ColumnDef> columns;
    std::vector<ObjectDef> objects;

    // Lookup by lower-case name; -1 when absent.
    int columnIndex(const std::string& name) const;
    int objectIndex(const std::string& name) const;
    // Index of a computed field among the compute objects (its number for
    // the expression language), -1 when absent.
    int computeIndex(const std::string& name) const;
    std::vector<int> computeObjects() const;  // object indexes of the computes, in order

    // DataWindow.Processing: 0 form/tabular/freeform, 1 grid, 4 crosstab.
    int processing() const;
};

// --- properties by name ------------------------------------------------------

// Sets a property of the grid itself ("table.select", "readonly",
// "header.color", ...). Answers "" or an error text.
std::string setGridProperty(GridDef& def, const std::string& prop, const std::string& value);
// Reads a grid property; answers false when the property is unknown.
bool getGridProperty(const GridDef& def, const std::string& prop, std::string& value);

std::string setColumnProperty(ColumnDef& col, const std::string& prop, const std::string& value);
bool getColumnProperty(const ColumnDef& col, const std::string& prop, std::string& value);

std::string setObjectProperty(ObjectDef& obj, const std::string& prop, const std::string& value);
bool getObjectProperty(const ObjectDef& obj, const std::string& prop, std::string& value);

// Parses "char(14)", "decimal(4)", "long", ... into a column's type fields.
// Answers false for an unknown type.
bool parseColumnType(const std::string& text, VType& type, int& length, int& scale);
VType argumentType(const std::string& text, bool& ok);

// --- text form ---------------------------------------------------------------

// Parses a definition text. Answers nullptr and an error naming the line on
// failure; never throws on malformed input.
std::unique_ptr<GridDef> parseGridDef(const std::string& text, std::string& error);
// Writes a definition back in the same format (parseGridDef of the result
// gives an equal definition).
std::string serializeGridDef(const GridDef& def);

// Replaces the :named arguments of a statement by '?' (outside quotes and
// comments; '::' casts are kept) and lists the names in order of use.
std::string bindNamedArguments(const std::string& sql, std::vector<std::string>& names);

// A select with extra conditions AND'ed to its where clause (a where is
// added when there is none), placed before the select's group by, having,
// order by, limit or union parts; a select of several parts (union) gets
// them in its first part. Only the select's own top level counts: the where
// of a subquery, a derived table or a common table expression, and words in
// literals, quoted names and comments are never taken for the select's.
// `paramsBefore` gets the number of '?' placeholders of `sql` that come
// before the conditions' text.
std::string addSelectConditions(const std::string& sql, const std::vector<std::string>& conditions,
                                size_t& paramsBefore);
// The number of '?' placeholders outside literals, quoted names and comments.
size_t countPlaceholders(const std::string& sql);

// Builds a definition from the columns a query describes. style is "grid",
// "tabular" or "freeform". Answers the definition text, or "" with `error`.
std::string SyntaxFromSQL(Transaction& trans, const std::string& sql, const std::string& style,
                          std::string& error);

// --- the library of named definitions -----------------------------------------

class GridLibrary {
public:
    static GridLibrary& instance();

    // Parses and registers a definition under its name (replacing one of the
    // same name). Answers false with `error` when the text does not parse.
    bool add(const std::string& name, const std::string& text, std::string* error = nullptr);
    // The definition of a name (lower case or not), nullptr when unknown.
    std::shared_ptr<const GridDef> find(const std::string& name) const;
    std::vector<std::string> names() const;
    void clear();

    // Static helpers for the common case.
    static bool Add(const std::string& name, const std::string& text, std::string* error = nullptr) {
        return instance().add(name, text, error);
    }
    static std::shared_ptr<const GridDef> Find(const std::string& name) { return instance().find(name); }

private:
    std::map<std::string, std::shared_ptr<const GridDef>> defs_;
};

// Splits a definition or property text at `sep` outside quotes ('...',
// "..." with ~ escapes) and parentheses; a blank `sep` splits at any white
// space. Parts are kept as they stand, empty ones included.
std::vector<std::string> splitOutsideQuotes(const std::string& s, char sep);

}  // namespace host
