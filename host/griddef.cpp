// Grid definitions: the model, column types, named arguments in SQL and the
// library of named definitions. Properties by name, the text format and
// SyntaxFromSQL have files of their own.
#include "host/text.h"
#include "host/griddef.h"

#include <map>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "host/transaction.h"
#include "host/griddef_internal.h"

namespace host {

using namespace detail;

// Turns the text parts of a grid definition into values and answers questions about the finished
// model. The splitting and parsing helpers report bad input through their result and do not throw.
// Column and object lookups give a position from 0, or -1 when nothing matches. bindNamedArguments
// rewrites a select for the transaction, and its list of names must stay in step with the marks it
// writes. GridLibrary holds parsed definitions under trimmed, lower-case names and shares them
// read-only.
std::vector<std::string> splitOutsideQuotes(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    char quote = 0;
    // A space as separator stands for any white space, so tabs and line ends split too.
    auto isSep = [sep](char c) { return sep == ' ' ? std::isspace(static_cast<unsigned char>(c)) != 0 : c == sep; };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            cur += c;
            // Inside quotes a tilde takes the next character with it, so ~" does not end the
            // quoted text. Both characters are kept for whoever reads the part later.
            if (c == '~' && i + 1 < s.size()) { cur += s[++i]; continue; }
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') { quote = c; cur += c; continue; }
        if (c == '(') ++depth;
        if (c == ')') --depth;
        // Separators count only outside parentheses: "a,(b,c),d" gives a, (b,c) and d. A closing
        // parenthesis too many takes the depth below 0, and splitting goes on.
        if (isSep(c) && depth <= 0) {
            out.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last part is added even when empty, so "a," gives two parts and an empty string gives
    // one.
    out.push_back(cur);
    return out;
}

namespace detail {

// Case and surrounding blanks do not matter. On false, out keeps its value, so a caller's default
// survives.
bool parseBool(const std::string& v, bool& out) {
    std::string l = text::lowerAscii(text::trimSpace(v));
    if (l == "yes" || l == "y" || l == "true" || l == "1") { out = true; return true; }
    if (l == "no" || l == "n" || l == "false" || l == "0") { out = false; return true; }
    return false;
}

const char* yesNo(bool b) { return b ? "yes" : "no"; }

// Takes an optional sign and then digits only: "+7" is 7, while "-" and "7a" are refused. out is
// written only on success.
bool parseInt(const std::string& v, int& out) {
    std::string t = text::trimSpace(v);
    if (t.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (t[0] == '-' || t[0] == '+') { neg = t[0] == '-'; i = 1; }
    if (i >= t.size()) return false;
    long long n = 0;
    for (; i < t.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
        n = n * 10 + (t[i] - '0');
        // Tested after each digit, so a long run of digits is refused before n can overflow, and
        // the result fits an int.
        if (n > 1000000000) return false;
    }
    out = static_cast<int>(neg ? -n : n);
    return true;
}

bool validBand(const std::string& b) {
    if (b == "header" || b == "detail" || b == "summary" || b == "footer" || b == "foreground" ||
        b == "background")
        return true;
    // Group bands carry a level from 1: "header.1" and "trailer.2" pass, "header.0" and "detail.1"
    // do not. The comparison is by exact case, so setBand lowers the text first.
    auto dot = b.find('.');
    if (dot == std::string::npos) return false;
    std::string k = b.substr(0, dot);
    int n = 0;
    return (k == "header" || k == "trailer") && parseInt(b.substr(dot + 1), n) && n >= 1;
}

// A column's or an object's band from a property value; the fault's text
// when the band is unknown.
std::string setBand(std::string& band, const std::string& value) {
    std::string v = text::lowerAscii(text::trimSpace(value));
    // The band is left unchanged when the value is refused; an empty answer means success.
    if (!validBand(v)) return "unknown band '" + value + "'";
    band = v;
    return "";
}

// Layout properties every object takes, with the value Describe answers
// when the definition does not set them ("?" none).
const std::map<std::string, std::string>& layoutDefaults() {
    // Built once, on the first call. The column and object tables start as copies of it, so an
    // entry added here reaches all of them.
    static const std::map<std::string, std::string> m = {
        {"x", "0"}, {"y", "0"}, {"width", "0"}, {"height", "0"},
        {"visible", "1"}, {"color", "0"}, {"background.color", "536870912"},
        {"background.mode", "1"}, {"font.weight", "400"}, {"font.face", "宋体"},
        {"font.height", "-9"}, {"font.italic", "0"}, {"font.underline", "0"},
        {"font.charset", "134"}, {"alignment", "0"}, {"border", "0"}, {"pointer", "?"},
        {"resizeable", "0"}, {"moveable", "0"}, {"tag", "?"}, {"format", "[general]"},
        {"slideup", "no"}, {"slideleft", "no"}, {"tooltip.text", "?"}, {"criteria.required", "no"},
        {"height.autosize", "no"}, {"accelerator", "?"}, {"hidesnaked", "0"},
    };
    return m;
}

const std::map<std::string, std::string>& columnDefaults() {
    static const std::map<std::string, std::string> m = [] {
        auto d = layoutDefaults();
        d["protect"] = "0";
        d["edit.autoselect"] = "yes";
        d["edit.case"] = "any";
        d["edit.password"] = "no";
        d["edit.displayonly"] = "no";
        return d;
    }();
    return m;
}

// Each kind's table is the layout table plus its own properties. The references stay valid for the
// whole run, because the tables are static.
const std::map<std::string, std::string>& objectDefaults(ObjectDef::Kind k) {
    static const std::map<std::string, std::string> base = layoutDefaults();
    static const std::map<std::string, std::string> text = [] {
        auto d = layoutDefaults();
        d["text"] = "?";
        return d;
    }();
    static const std::map<std::string, std::string> compute = [] {
        auto d = layoutDefaults();
        d["expression"] = "?";
        return d;
    }();
    static const std::map<std::string, std::string> button = [] {
        auto d = layoutDefaults();
        d["text"] = "?";
        d["filename"] = "?";
        d["action"] = "0";
        d["vtextalign"] = "0";
        d["htextalign"] = "0";
        return d;
    }();
    static const std::map<std::string, std::string> picture = [] {
        auto d = layoutDefaults();
        d["filename"] = "?";
        d["invert"] = "0";
        return d;
    }();
    static const std::map<std::string, std::string> line = [] {
        auto d = layoutDefaults();
        d["x1"] = "0"; d["y1"] = "0"; d["x2"] = "0"; d["y2"] = "0";
        d["pen.style"] = "0"; d["pen.width"] = "1"; d["pen.color"] = "0";
        d["brush.color"] = "0"; d["brush.hatch"] = "6";
        return d;
    }();
    switch (k) {
        case ObjectDef::Kind::Text: return text;
        case ObjectDef::Kind::Compute: return compute;
        case ObjectDef::Kind::Button: return button;
        case ObjectDef::Kind::Picture: return picture;
        case ObjectDef::Kind::Line:
        // A rectangle shares the line's table, end points included.
        case ObjectDef::Kind::Rectangle: return line;
    }
    return base;
}

// Splits at commas outside parentheses and quotes, each part trimmed.
std::vector<std::string> splitTopLevel(const std::string& s) {
    std::vector<std::string> out;
    for (auto& part : splitOutsideQuotes(s, ',')) out.push_back(text::trimSpace(part));
    // Splitting an empty text yields one empty part; it is dropped so that an empty list has no
    // entries. Empty parts among others stay.
    if (out.size() == 1 && out[0].empty()) out.clear();
    return out;
}

// Each item ends with a slash, the last one too: items A/1 and B/2 become A, tab, 1, slash, B,
// tab, 2, slash. parseCodes reads this form back.
std::string codesText(const std::vector<CodeItem>& codes) {
    std::string s;
    for (auto& c : codes) s += c.display + "\t" + c.data + "/";
    return s;
}

std::vector<CodeItem> parseCodes(const std::string& v) {
    // "display<TAB>data/display<TAB>data/"
    std::vector<CodeItem> out;
    size_t i = 0;
    while (i < v.size()) {
        size_t slash = v.find('/', i);
        std::string item = v.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
        // The slash at the end, or two in a row, would make an empty item; those are skipped.
        if (!item.empty()) {
            auto tab = item.find('\t');
            CodeItem c;
            // An item without a tab serves as both the shown text and the stored data.
            if (tab == std::string::npos) {
                c.display = item;
                c.data = item;
            } else {
                c.display = item.substr(0, tab);
                c.data = item.substr(tab + 1);
            }
            out.push_back(std::move(c));
        }
        // The last item may lack its slash; it has been added by now.
        if (slash == std::string::npos) break;
        i = slash + 1;
    }
    return out;
}

std::string whereName(WhereMode w) {
    switch (w) {
        case WhereMode::Key: return "key";
        case WhereMode::KeyAndUpdatable: return "key+updatable";
        case WhereMode::KeyAndModified: return "key+modified";
    }
    return "key";
}

}  // namespace detail

// --- model helpers ------------------------------------------------------------

std::string ColumnDef::updateName() const {
    // The part after the last dot: "dbo.emp.id" gives "id". When there is no database name, or
    // nothing follows the dot, the column's own name is used.
    auto dot = dbName.rfind('.');
    std::string n = dot == std::string::npos ? dbName : dbName.substr(dot + 1);
    return n.empty() ? name : n;
}

std::string ColumnDef::tableName() const {
    // Everything before the last dot, so "dbo.emp.id" gives "dbo.emp". An undotted name gives an
    // empty text, which the update planner takes as the update table's own column.
    auto dot = dbName.rfind('.');
    return dot == std::string::npos ? std::string() : dbName.substr(0, dot);
}

const char* objectKindName(ObjectDef::Kind k) {
    switch (k) {
        case ObjectDef::Kind::Compute: return "compute";
        case ObjectDef::Kind::Text: return "text";
        case ObjectDef::Kind::Button: return "button";
        case ObjectDef::Kind::Picture: return "picture";
        case ObjectDef::Kind::Line: return "line";
        case ObjectDef::Kind::Rectangle: return "rectangle";
    }
    return "text";
}

int GridDef::columnIndex(const std::string& n) const {
    // The name is tried as written first, which spares the usual lookup a lower-case copy. The
    // second pass lets "Emp_ID" find "emp_id". With duplicates the first column wins.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == n) return static_cast<int>(i);
    std::string l = text::lowerAscii(n);
    if (l != n)
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name == l) return static_cast<int>(i);
    return -1;
}

int GridDef::objectIndex(const std::string& n) const {
    std::string l = text::lowerAscii(n);
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].name == l) return static_cast<int>(i);
    return -1;
}

// Counts compute objects only, so the answer is an index into computeObjects() and not into
// objects. With a text, compute a, a line and compute b, b gives 1 here but 3 from objectIndex.
int GridDef::computeIndex(const std::string& n) const {
    std::string l = text::lowerAscii(n);
    int k = 0;
    for (auto& o : objects) {
        if (o.kind != ObjectDef::Kind::Compute) continue;
        if (o.name == l) return k;
        ++k;
    }
    return -1;
}

std::vector<int> GridDef::computeObjects() const {
    std::vector<int> out;
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].kind == ObjectDef::Kind::Compute) out.push_back(static_cast<int>(i));
    return out;
}

// Every style other than grid and crosstab answers 0.
int GridDef::processing() const {
    if (style == "grid") return 1;
    if (style == "crosstab") return 4;
    return 0;
}

// --- types ------------------------------------------------------------------------

bool parseColumnType(const std::string& text, VType& type, int& length, int& scale) {
    std::string t = text::lowerAscii(text::trimSpace(text));
    std::string base = t, arg;
    auto p = t.find('(');
    if (p != std::string::npos) {
        auto q = t.find(')', p);
        // Only blanks may follow the closing parenthesis, and an unclosed one is refused.
        if (q == std::string::npos || text::trimSpace(t.substr(q + 1)) != "") return false;
        base = text::trimSpace(t.substr(0, p));
        arg = text::trimSpace(t.substr(p + 1, q - p - 1));
    }
    // Both are reset before the type is known, so they are 0 after an unknown type too; type
    // itself is set only once a name has matched.
    length = 0;
    scale = 0;
    int n = 0;
    if (base == "char" || base == "varchar" || base == "string" || base == "text") {
        type = VType::String;
        if (!arg.empty()) {
            if (!parseInt(arg, n) || n < 0) return false;
            length = n;
        }
        return true;
    }
    if (base == "decimal" || base == "numeric") {
        type = VType::Decimal;
        if (!arg.empty()) {
            // decimal(places) as grids declare; decimal(p,s) as databases do.
            auto comma = arg.find(',');
            // Only the places are kept: "decimal(2)" and "decimal(10,2)" both give scale 2, and
            // the precision is not examined.
            std::string s = comma == std::string::npos ? arg : text::trimSpace(arg.substr(comma + 1));
            if (!parseInt(s, n) || n < 0 || n > Decimal::kMaxScale) return false;
            scale = n;
        }
        return true;
    }
    // The types below take no argument, so "long(4)" is refused.
    if (!arg.empty()) return false;
    if (base == "long" || base == "ulong" || base == "int" || base == "integer" || base == "uint") {
        type = VType::Long;
        return true;
    }
    if (base == "longlong" || base == "bigint") { type = VType::LongLong; return true; }
    if (base == "number" || base == "real" || base == "double" || base == "float") {
        type = VType::Double;
        return true;
    }
    if (base == "datetime" || base == "timestamp") { type = VType::DateTime; return true; }
    if (base == "date") { type = VType::Date; return true; }
    if (base == "time") { type = VType::Time; return true; }
    if (base == "boolean") { type = VType::Boolean; return true; }
    return false;
}

// These names are not those of parseColumnType: "number" is a Decimal as an argument but a Double
// as a column. An unknown name answers String with ok false, so ok has to be checked.
VType argumentType(const std::string& text, bool& ok) {
    std::string t = text::lowerAscii(text::trimSpace(text));
    ok = true;
    if (t == "string" || t == "char") return VType::String;
    if (t == "number" || t == "decimal" || t == "dec") return VType::Decimal;
    if (t == "long" || t == "integer" || t == "int") return VType::Long;
    if (t == "double" || t == "real") return VType::Double;
    if (t == "date") return VType::Date;
    if (t == "datetime") return VType::DateTime;
    if (t == "time") return VType::Time;
    if (t == "boolean") return VType::Boolean;
    ok = false;
    return VType::String;
}

// --- named arguments in SQL ----------------------------------------------------------------

std::string bindNamedArguments(const std::string& sql, std::vector<std::string>& names) {
    std::string out;
    out.reserve(sql.size());
    // One name is stored for each mark, repeats included: "a = :X or b = :x" becomes "a = ? or b =
    // ?" with the names x, x. Retrieve relies on this order to line up its parameters.
    names.clear();
    size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == c) {
                    // A doubled quote is a quote character within the literal, so the literal goes
                    // on.
                    if (j + 1 < sql.size() && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // Quoted text is copied as it stands, so ':a' in a literal is no argument. With no
            // closing quote, append stops at the end of the text and the loop ends.
            out.append(sql, i, j + 1 - i);
            i = j + 1;
            continue;
        }
        // A comment is copied up to its line end, so a colon in it makes no argument.
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            size_t j = sql.find('\n', i);
            if (j == std::string::npos) j = sql.size();
            out.append(sql, i, j - i);
            i = j;
            continue;
        }
        // Both colons are taken at once. Otherwise the second one in "x::date" would start an
        // argument named date.
        if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {  // a cast
            out += "::";
            i += 2;
            continue;
        }
        // A name starts with a letter or an underscore, so the colon in "1:30" is copied as plain
        // text.
        if (c == ':' && i + 1 < sql.size() &&
            (std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_')) {
            size_t j = i + 1;
            while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
            names.push_back(text::lowerAscii(sql.substr(i + 1, j - i - 1)));
            out += '?';
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// --- library ------------------------------------------------------------------------------

GridLibrary& GridLibrary::instance() {
    static GridLibrary lib;
    return lib;
}

// A text that does not parse leaves the library as it was; error may be null. Adding a known name
// replaces its entry, while holders of the old definition keep it alive through their shared
// pointer.
bool GridLibrary::add(const std::string& name, const std::string& text, std::string* error) {
    std::string err;
    auto def = parseGridDef(text, err);
    if (!def) {
        if (error) *error = name + ": " + err;
        return false;
    }
    std::string n = text::lowerAscii(text::trimSpace(name));
    // A definition without a name of its own takes the library name; any other name is kept,
    // though find goes by the library name.
    if (def->name.empty() || def->name == "unnamed") def->name = n;
    defs_[n] = std::shared_ptr<const GridDef>(std::move(def));
    return true;
}

// Answers null for an unknown name. The definition is const because every caller gets the same
// one.
std::shared_ptr<const GridDef> GridLibrary::find(const std::string& name) const {
    auto it = defs_.find(text::lowerAscii(text::trimSpace(name)));
    return it == defs_.end() ? nullptr : it->second;
}

std::vector<std::string> GridLibrary::names() const {
    std::vector<std::string> out;
    for (auto& [n, d] : defs_) out.push_back(n);
    return out;
}

// Definitions already handed out by find live on until their last holder lets go.
void GridLibrary::clear() { defs_.clear(); }

}  // namespace host
