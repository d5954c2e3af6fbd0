// Grid definitions: properties by name, the text format, SyntaxFromSQL and
// the library of named definitions.
#include "host/text.h"
#include "host/griddef.h"

#include <map>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "host/transaction.h"

namespace host {

std::vector<std::string> splitOutsideQuotes(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    char quote = 0;
    auto isSep = [sep](char c) { return sep == ' ' ? std::isspace(static_cast<unsigned char>(c)) != 0 : c == sep; };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            cur += c;
            if (c == '~' && i + 1 < s.size()) { cur += s[++i]; continue; }
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') { quote = c; cur += c; continue; }
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (isSep(c) && depth <= 0) {
            out.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    out.push_back(cur);
    return out;
}

namespace {



bool parseBool(const std::string& v, bool& out) {
    std::string l = text::lowerAscii(text::trimSpace(v));
    if (l == "yes" || l == "y" || l == "true" || l == "1") { out = true; return true; }
    if (l == "no" || l == "n" || l == "false" || l == "0") { out = false; return true; }
    return false;
}

const char* yesNo(bool b) { return b ? "yes" : "no"; }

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
        if (n > 1000000000) return false;
    }
    out = static_cast<int>(neg ? -n : n);
    return true;
}

bool validBand(const std::string& b) {
    if (b == "header" || b == "detail" || b == "summary" || b == "footer" || b == "foreground" ||
        b == "background")
        return true;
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
    if (!validBand(v)) return "unknown band '" + value + "'";
    band = v;
    return "";
}

// Layout properties every object takes, with the value Describe answers
// when the definition does not set them ("?" none).
const std::map<std::string, std::string>& layoutDefaults() {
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
        case ObjectDef::Kind::Rectangle: return line;
    }
    return base;
}

// Splits at commas outside parentheses and quotes, each part trimmed.
std::vector<std::string> splitTopLevel(const std::string& s) {
    std::vector<std::string> out;
    for (auto& part : splitOutsideQuotes(s, ',')) out.push_back(text::trimSpace(part));
    if (out.size() == 1 && out[0].empty()) out.clear();
    return out;
}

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
        if (!item.empty()) {
            auto tab = item.find('\t');
            CodeItem c;
            if (tab == std::string::npos) {
                c.display = item;
                c.data = item;
            } else {
                c.display = item.substr(0, tab);
                c.data = item.substr(tab + 1);
            }
            out.push_back(std::move(c));
        }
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

}  // namespace

// --- model helpers ------------------------------------------------------------

std::string ColumnDef::updateName() const {
    auto dot = dbName.rfind('.');
    std::string n = dot == std::string::npos ? dbName : dbName.substr(dot + 1);
    return n.empty() ? name : n;
}

std::string ColumnDef::tableName() const {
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
        if (q == std::string::npos || text::trimSpace(t.substr(q + 1)) != "") return false;
        base = text::trimSpace(t.substr(0, p));
        arg = text::trimSpace(t.substr(p + 1, q - p - 1));
    }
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
            std::string s = comma == std::string::npos ? arg : text::trimSpace(arg.substr(comma + 1));
            if (!parseInt(s, n) || n < 0 || n > Decimal::kMaxScale) return false;
            scale = n;
        }
        return true;
    }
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

// --- grid properties ---------------------------------------------------------------

namespace {

bool gridPropertyAllowed(const std::string& p) {
    static const char* plain[] = {"color", "title", "units", "tag", "timer_interval", "help.file",
                                  "selected.mouse", "grid.lines", "grid.columnmove", "column.count"};
    for (auto* s : plain)
        if (p == s) return true;
    if (p.rfind("print.", 0) == 0) return true;
    // <band>.color / .height / .text, bands including header.N / trailer.N
    auto dot = p.rfind('.');
    if (dot == std::string::npos) return false;
    std::string band = p.substr(0, dot), what = p.substr(dot + 1);
    if (band == "bands") return false;
    return validBand(band) && (what == "color" || what == "height" || what == "text" || what == "suppress");
}

}  // namespace

std::string setGridProperty(GridDef& def, const std::string& propIn, const std::string& value) {
    std::string prop = text::lowerAscii(text::trimSpace(propIn));
    if (prop == "name") { def.name = text::lowerAscii(text::trimSpace(value)); return ""; }
    if (prop == "style" || prop == "presentation") {
        std::string s = text::lowerAscii(text::trimSpace(value));
        if (s != "grid" && s != "tabular" && s != "freeform" && s != "crosstab")
            return "unknown style '" + value + "'";
        def.style = s;
        return "";
    }
    if (prop == "select" || prop == "retrieve" || prop == "table.select") {
        def.select = value;
        return "";
    }
    if (prop == "argument") {
        std::istringstream in(value);
        std::string n, t;
        in >> n >> t;
        if (!n.empty() && n[0] == ':') n = n.substr(1);
        if (n.empty()) return "argument needs a name";
        bool ok = true;
        GridArgument a;
        a.name = text::lowerAscii(n);
        a.typeText = t.empty() ? "string" : text::lowerAscii(t);
        a.type = argumentType(a.typeText, ok);
        if (!ok) return "unknown argument type '" + t + "'";
        def.arguments.push_back(a);
        return "";
    }
    if (prop == "table.arguments") {
        // "name type, name type"
        def.arguments.clear();
        for (auto& part : splitTopLevel(value)) {
            if (part.empty()) continue;
            std::string e = setGridProperty(def, "argument", part);
            if (!e.empty()) return e;
        }
        return "";
    }
    if (prop == "update" || prop == "table.update" || prop == "table.updatetable") {
        def.updateTable = text::trimSpace(value);
        return "";
    }
    if (prop == "where" || prop == "table.updatewhere") {
        std::string v = text::lowerAscii(text::trimSpace(value));
        if (v == "key" || v == "0") def.where = WhereMode::Key;
        else if (v == "key+updatable" || v == "1") def.where = WhereMode::KeyAndUpdatable;
        else if (v == "key+modified" || v == "2") def.where = WhereMode::KeyAndModified;
        else return "unknown where choice '" + value + "'";
        return "";
    }
    if (prop == "keyinplace" || prop == "table.updatekeyinplace") {
        if (!parseBool(value, def.keyInPlace)) return "expected yes or no";
        return "";
    }
    if (prop == "sort" || prop == "table.sort") { def.sort = value; return ""; }
    if (prop == "filter" || prop == "table.filter") { def.filter = value; return ""; }
    if (prop == "readonly") {
        if (!parseBool(value, def.readOnly)) return "expected yes or no";
        return "";
    }
    if (prop == "retrieve.asneeded") {
        if (!parseBool(value, def.retrieveAsNeeded)) return "expected yes or no";
        return "";
    }
    if (prop == "retrieve.append") {
        if (!parseBool(value, def.retrieveAppend)) return "expected yes or no";
        return "";
    }
    if (prop == "group") {
        GroupDef g;
        for (auto& part : splitTopLevel(value))
            if (!part.empty()) g.by.push_back(part);
        if (g.by.empty()) return "group needs at least one column";
        def.groups.push_back(std::move(g));
        return "";
    }
    if (prop == "group.newpage" || prop == "group.resetpage") {
        if (def.groups.empty()) return "no group yet";
        bool v = false;
        if (!parseBool(value, v)) return "expected yes or no";
        (prop == "group.newpage" ? def.groups.back().newPage : def.groups.back().resetPage) = v;
        return "";
    }
    if (prop == "crosstab.columns") { def.crosstab.columns = splitTopLevel(value); return ""; }
    if (prop == "crosstab.rows") { def.crosstab.rows = splitTopLevel(value); return ""; }
    if (prop == "crosstab.header") { def.crosstab.headers.push_back(text::trimSpace(value)); return ""; }
    if (prop == "crosstab.width") {
        char* end = nullptr;
        long w = std::strtol(value.c_str(), &end, 10);
        if (end == value.c_str() || *end != '\0' || w < 0 || w > 100000) return "expected a width";
        def.crosstab.width = static_cast<int>(w);
        return "";
    }
    if (prop == "crosstab.value") {
        auto bar = value.rfind('|');
        def.crosstab.values.push_back(text::trimSpace(bar == std::string::npos ? value : value.substr(0, bar)));
        def.crosstab.valueLabels.push_back(bar == std::string::npos ? std::string() : text::trimSpace(value.substr(bar + 1)));
        return "";
    }
    if (gridPropertyAllowed(prop)) {
        def.props[prop] = value;
        return "";
    }
    return "unknown property '" + propIn + "'";
}

bool getGridProperty(const GridDef& def, const std::string& propIn, std::string& value) {
    std::string prop = text::lowerAscii(text::trimSpace(propIn));
    if (prop == "name") { value = def.name; return true; }
    if (prop == "style" || prop == "presentation") { value = def.style; return true; }
    if (prop == "table.select" || prop == "select") { value = def.select; return true; }
    if (prop == "table.arguments") {
        value.clear();
        for (auto& a : def.arguments) {
            if (!value.empty()) value += ", ";
            value += a.name + " " + a.typeText;
        }
        if (value.empty()) value = "?";
        return true;
    }
    if (prop == "table.update" || prop == "table.updatetable") {
        value = def.updateTable.empty() ? "?" : def.updateTable;
        return true;
    }
    if (prop == "table.updatewhere") { value = std::to_string(static_cast<int>(def.where)); return true; }
    if (prop == "table.updatekeyinplace") { value = yesNo(def.keyInPlace); return true; }
    if (prop == "table.sort") { value = def.sort.empty() ? "?" : def.sort; return true; }
    if (prop == "table.filter") { value = def.filter.empty() ? "?" : def.filter; return true; }
    if (prop == "readonly") { value = yesNo(def.readOnly); return true; }
    if (prop == "retrieve.asneeded") { value = yesNo(def.retrieveAsNeeded); return true; }
    if (prop == "retrieve.append") { value = yesNo(def.retrieveAppend); return true; }
    if (prop == "processing") { value = std::to_string(def.processing()); return true; }
    if (prop == "column.count") { value = std::to_string(def.columns.size()); return true; }
    if (prop == "bands") {
        value = "header\tdetail\tsummary\tfooter";
        for (size_t i = 1; i <= def.groups.size(); ++i)
            value += "\theader." + std::to_string(i) + "\ttrailer." + std::to_string(i);
        return true;
    }
    auto it = def.props.find(prop);
    if (it != def.props.end()) { value = it->second; return true; }
    if (gridPropertyAllowed(prop)) {
        if (prop == "color") value = "16777215";
        else if (prop.size() > 6 && prop.compare(prop.size() - 6, 6, ".color") == 0) value = "536870912";
        else value = "?";
        return true;
    }
    return false;
}

// --- column properties ---------------------------------------------------------------

namespace {

// The one list of other names of a property, read by both the setter and
// the getter (Modify and Describe), so that a name one accepts the other
// answers too.
std::string columnPropertyName(const std::string& propIn) {
    static const std::map<std::string, std::string> aliases = {
        {"updatable", "update"},           {"updateable", "update"},
        {"rule", "validation"},            {"message", "validationmsg"},
        {"edit", "edit.style"},            {"limit", "edit.limit"},
        {"mask", "editmask.mask"},         {"ddlb.allowedit", "dddw.allowedit"},
        {"dddw.required", "edit.required"}, {"ddlb.required", "edit.required"},
        {"editmask.required", "edit.required"}, {"dddw.nilisnull", "edit.nilisnull"},
        {"ddlb.nilisnull", "edit.nilisnull"}, {"editmask.nilisnull", "edit.nilisnull"},
        {"tab", "tabsequence"},
    };
    std::string prop = text::lowerAscii(text::trimSpace(propIn));
    auto it = aliases.find(prop);
    return it == aliases.end() ? prop : it->second;
}

std::string objectPropertyName(const std::string& propIn) {
    std::string prop = text::lowerAscii(text::trimSpace(propIn));
    if (prop == "picturename" || prop == "picture") return "filename";
    if (prop == "expr") return "expression";
    return prop;
}

}  // namespace

std::string setColumnProperty(ColumnDef& col, const std::string& propIn, const std::string& value) {
    std::string prop = columnPropertyName(propIn);
    bool b = false;
    int n = 0;
    if (prop == "dbname") { col.dbName = text::trimSpace(value); return ""; }
    if (prop == "type" || prop == "coltype") {
        VType t;
        int len = 0, sc = 0;
        if (!parseColumnType(value, t, len, sc)) return "unknown column type '" + value + "'";
        col.type = t;
        col.length = len;
        col.scale = sc;
        col.typeText = text::lowerAscii(text::trimSpace(value));
        return "";
    }
    if (prop == "key") { if (!parseBool(value, col.key)) return "expected yes or no"; return ""; }
    if (prop == "update") {
        if (!parseBool(value, col.updatable)) return "expected yes or no";
        return "";
    }
    if (prop == "identity") { if (!parseBool(value, col.identity)) return "expected yes or no"; return ""; }
    if (prop == "initial") {
        col.hasInitial = true;
        col.initial = value;
        return "";
    }
    if (prop == "validation") { col.validation = value; return ""; }
    if (prop == "validationmsg") { col.validationMsg = value; return ""; }
    if (prop == "edit.style") {
        std::string s = text::lowerAscii(text::trimSpace(value));
        if (s == "dropdowndatawindow") s = "dddw";
        if (s == "dropdownlistbox") s = "ddlb";
        if (s != "edit" && s != "editmask" && s != "checkbox" && s != "ddlb" && s != "dddw" && s != "radiobuttons")
            return "unknown edit style '" + value + "'";
        col.edit.style = s;
        return "";
    }
    if (prop == "edit.limit") {
        if (!parseInt(value, n) || n < 0) return "expected a number";
        col.edit.limit = n;
        return "";
    }
    if (prop == "editmask.mask") { col.edit.mask = value; return ""; }
    if (prop == "checkbox.on") { col.edit.checkOn = value; return ""; }
    if (prop == "checkbox.off") { col.edit.checkOff = value; return ""; }
    if (prop == "checkbox.text") { col.edit.checkText = value; return ""; }
    if (prop == "values") { col.edit.codes = parseCodes(value); return ""; }
    if (prop == "code") {
        auto eq = value.rfind('=');
        CodeItem c;
        if (eq == std::string::npos) {
            c.display = c.data = text::trimSpace(value);
        } else {
            c.display = text::trimSpace(value.substr(0, eq));
            c.data = text::trimSpace(value.substr(eq + 1));
        }
        col.edit.codes.push_back(c);
        return "";
    }
    if (prop == "dddw.name") { col.edit.dddwName = text::lowerAscii(text::trimSpace(value)); return ""; }
    if (prop == "dddw.datacolumn") { col.edit.dddwData = text::lowerAscii(text::trimSpace(value)); return ""; }
    if (prop == "dddw.displaycolumn") { col.edit.dddwDisplay = text::lowerAscii(text::trimSpace(value)); return ""; }
    if (prop == "dddw.percentwidth") {
        if (!parseInt(value, n) || n < 0) return "expected a number";
        col.edit.dddwPercentWidth = n;
        return "";
    }
    if (prop == "dddw.allowedit") {
        if (!parseBool(value, col.edit.allowEdit)) return "expected yes or no";
        return "";
    }
    if (prop == "edit.required") {
        if (!parseBool(value, col.edit.required)) return "expected yes or no";
        return "";
    }
    if (prop == "edit.nilisnull") {
        if (!parseBool(value, col.edit.nullIfEmpty)) return "expected yes or no";
        return "";
    }
    if (prop == "tabsequence") {
        if (!parseInt(value, n) || n < 0) return "expected a number";
        col.tabOrder = n;
        return "";
    }
    if (prop == "layout") { if (!parseBool(value, b)) return "expected yes or no"; col.onLayout = b; return ""; }
    if (prop == "suppress") { if (!parseBool(value, b)) return "expected yes or no"; col.suppress = b; return ""; }
    if (prop == "band") return setBand(col.band, value);
    if (columnDefaults().count(prop) || prop.rfind("edit.", 0) == 0) {
        col.props[prop] = value;
        return "";
    }
    return "unknown property '" + propIn + "'";
}

bool getColumnProperty(const ColumnDef& col, const std::string& propIn, std::string& value) {
    std::string prop = columnPropertyName(propIn);
    if (prop == "name") { value = col.name; return true; }
    if (prop == "type") { value = "column"; return true; }
    if (prop == "dbname") { value = col.dbName.empty() ? col.name : col.dbName; return true; }
    if (prop == "coltype") { value = col.typeText; return true; }
    if (prop == "key") { value = yesNo(col.key); return true; }
    if (prop == "update") { value = yesNo(col.updatable); return true; }
    if (prop == "identity") { value = yesNo(col.identity); return true; }
    if (prop == "initial") { value = col.hasInitial ? col.initial : "?"; return true; }
    if (prop == "validation") { value = col.validation.empty() ? "?" : col.validation; return true; }
    if (prop == "validationmsg") { value = col.validationMsg.empty() ? "?" : col.validationMsg; return true; }
    if (prop == "edit.style") { value = col.edit.style; return true; }
    if (prop == "edit.limit") { value = std::to_string(col.edit.limit); return true; }
    if (prop == "editmask.mask") { value = col.edit.mask.empty() ? "?" : col.edit.mask; return true; }
    if (prop == "checkbox.on") { value = col.edit.checkOn; return true; }
    if (prop == "checkbox.off") { value = col.edit.checkOff; return true; }
    if (prop == "checkbox.text") { value = col.edit.checkText.empty() ? "?" : col.edit.checkText; return true; }
    if (prop == "values") { value = col.edit.codes.empty() ? "?" : codesText(col.edit.codes); return true; }
    if (prop == "dddw.name") { value = col.edit.dddwName.empty() ? "?" : col.edit.dddwName; return true; }
    if (prop == "dddw.datacolumn") { value = col.edit.dddwData.empty() ? "?" : col.edit.dddwData; return true; }
    if (prop == "dddw.displaycolumn") { value = col.edit.dddwDisplay.empty() ? "?" : col.edit.dddwDisplay; return true; }
    if (prop == "dddw.percentwidth") { value = std::to_string(col.edit.dddwPercentWidth); return true; }
    if (prop == "dddw.allowedit") { value = yesNo(col.edit.allowEdit); return true; }
    if (prop == "edit.required") { value = yesNo(col.edit.required); return true; }
    if (prop == "edit.nilisnull") { value = yesNo(col.edit.nullIfEmpty); return true; }
    if (prop == "tabsequence") { value = std::to_string(col.tabOrder); return true; }
    if (prop == "layout") { value = yesNo(col.onLayout); return true; }
    if (prop == "suppress") { value = yesNo(col.suppress); return true; }
    if (prop == "band") { value = col.band; return true; }
    auto it = col.props.find(prop);
    if (it != col.props.end()) { value = it->second; return true; }
    auto d = columnDefaults().find(prop);
    if (d != columnDefaults().end()) { value = d->second; return true; }
    return false;
}

// --- object properties ---------------------------------------------------------------

std::string setObjectProperty(ObjectDef& obj, const std::string& propIn, const std::string& value) {
    std::string prop = objectPropertyName(propIn);
    if (prop == "band") return setBand(obj.band, value);
    const auto& d = objectDefaults(obj.kind);
    if (d.count(prop)) {
        if (prop == "expression" && obj.kind != ObjectDef::Kind::Compute) return "unknown property '" + propIn + "'";
        obj.props[prop] = value;
        return "";
    }
    return "unknown property '" + propIn + "'";
}

bool getObjectProperty(const ObjectDef& obj, const std::string& propIn, std::string& value) {
    std::string prop = objectPropertyName(propIn);
    if (prop == "name") { value = obj.name; return true; }
    if (prop == "type") { value = objectKindName(obj.kind); return true; }
    if (prop == "band") { value = obj.band; return true; }
    auto it = obj.props.find(prop);
    if (it != obj.props.end()) { value = it->second; return true; }
    const auto& d = objectDefaults(obj.kind);
    auto di = d.find(prop);
    if (di != d.end()) { value = di->second; return true; }
    return false;
}

// --- the text format -------------------------------------------------------------------

namespace {

struct Line {
    int number = 0;
    int indent = 0;
    std::string text;  // without the indentation
};

bool unquote(const std::string& s, size_t& i, std::string& out, std::string& err) {
    // s[i] == '"'
    ++i;
    out.clear();
    while (i < s.size()) {
        char c = s[i++];
        if (c == '"') return true;
        if (c == '\\') {
            if (i >= s.size()) break;
            char e = s[i++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case '\\': out += '\\'; break;
                case '"': out += '"'; break;
                default: err = std::string("unknown escape \\") + e; return false;
            }
            continue;
        }
        out += c;
    }
    err = "missing closing quote";
    return false;
}

std::string quote(const std::string& v) {
    std::string out = "\"";
    for (char c : v) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            default: out += c;
        }
    }
    return out + "\"";
}

bool needsQuote(const std::string& v) {
    if (v.empty()) return true;
    if (std::isspace(static_cast<unsigned char>(v.front())) || std::isspace(static_cast<unsigned char>(v.back())))
        return true;
    if (v.front() == '"' || v == "|") return true;
    for (char c : v)
        if (static_cast<unsigned char>(c) < 0x20) return true;
    return false;
}

bool blockable(const std::string& v) {
    if (v.find('\n') == std::string::npos) return false;
    if (v.find('\t') != std::string::npos || v.find('\r') != std::string::npos) return false;
    if (std::isspace(static_cast<unsigned char>(v.front())) || v.back() == '\n') return false;
    std::istringstream in(v);
    std::string l;
    while (std::getline(in, l)) {
        if (l.empty() || std::isspace(static_cast<unsigned char>(l.back()))) return false;
    }
    return true;
}

void writeProp(std::ostringstream& out, const std::string& key, const std::string& v) {
    out << "  " << key << ":";
    if (blockable(v)) {
        out << " |\n";
        std::istringstream in(v);
        std::string l;
        while (std::getline(in, l)) out << "    " << l << "\n";
        return;
    }
    out << " " << (needsQuote(v) ? quote(v) : v) << "\n";
}

bool validName(const std::string& n) {
    if (n.empty()) return false;
    for (unsigned char c : n)
        if (!(std::isalnum(c) || c == '_' || c >= 0x80)) return false;
    return !std::isdigit(static_cast<unsigned char>(n[0]));
}

}  // namespace

std::unique_ptr<GridDef> parseGridDef(const std::string& text, std::string& error) {
    auto def = std::make_unique<GridDef>();
    std::vector<Line> lines;
    {
        int number = 0;
        size_t i = 0;
        while (i <= text.size()) {
            size_t e = text.find('\n', i);
            std::string l = text.substr(i, e == std::string::npos ? std::string::npos : e - i);
            ++number;
            if (!l.empty() && l.back() == '\r') l.pop_back();
            Line ln;
            ln.number = number;
            size_t k = 0;
            while (k < l.size() && (l[k] == ' ' || l[k] == '\t')) ++k;
            ln.indent = static_cast<int>(k);
            ln.text = l.substr(k);
            lines.push_back(std::move(ln));
            if (e == std::string::npos) break;
            i = e + 1;
        }
    }
    enum class Sec { None, Grid, Column, Object } sec = Sec::None;
    int index = -1;
    bool sawGrid = false;
    // Labels given with `label:` become text objects <name>_t unless the
    // definition has one of that name.
    struct Label { std::string owner, text, band; };
    std::vector<Label> labels;
    auto fail = [&](int line, const std::string& msg) {
        error = "line " + std::to_string(line) + ": " + msg;
        return nullptr;
    };
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& ln = lines[li];
        if (ln.text.empty() || ln.text[0] == '#') continue;
        if (ln.indent == 0) {
            std::istringstream in(ln.text);
            std::string kind, name, extra;
            in >> kind >> name >> extra;
            kind = text::lowerAscii(kind);
            name = text::lowerAscii(name);
            if (!extra.empty()) return fail(ln.number, "unexpected text after the name");
            if (kind == "grid") {
                if (sawGrid) return fail(ln.number, "a second grid section");
                sawGrid = true;
                def->name = name;
                sec = Sec::Grid;
                continue;
            }
            if (!validName(name)) return fail(ln.number, "bad or missing name '" + name + "'");
            if (def->columnIndex(name) >= 0 || def->objectIndex(name) >= 0)
                return fail(ln.number, "duplicate object name '" + name + "'");
            if (kind == "column") {
                ColumnDef c;
                c.name = name;
                c.typeText = "char(0)";
                def->columns.push_back(std::move(c));
                sec = Sec::Column;
                index = static_cast<int>(def->columns.size()) - 1;
                continue;
            }
            ObjectDef o;
            if (kind == "compute") o.kind = ObjectDef::Kind::Compute;
            else if (kind == "text") o.kind = ObjectDef::Kind::Text;
            else if (kind == "button") o.kind = ObjectDef::Kind::Button;
            else if (kind == "picture") o.kind = ObjectDef::Kind::Picture;
            else if (kind == "line") o.kind = ObjectDef::Kind::Line;
            else if (kind == "rectangle") o.kind = ObjectDef::Kind::Rectangle;
            else return fail(ln.number, "unknown section '" + kind + "'");
            o.name = name;
            o.band = o.kind == ObjectDef::Kind::Text ? "header" : "detail";
            def->objects.push_back(std::move(o));
            sec = Sec::Object;
            index = static_cast<int>(def->objects.size()) - 1;
            continue;
        }
        if (sec == Sec::None) return fail(ln.number, "a property outside any section");
        auto colon = ln.text.find(':');
        if (colon == std::string::npos) return fail(ln.number, "expected 'name: value'");
        std::string key = text::lowerAscii(text::trimSpace(ln.text.substr(0, colon)));
        std::string rest = ln.text.substr(colon + 1);
        size_t k = 0;
        while (k < rest.size() && (rest[k] == ' ' || rest[k] == '\t')) ++k;
        std::string value;
        if (k < rest.size() && rest[k] == '"') {
            std::string err;
            if (!unquote(rest, k, value, err)) return fail(ln.number, err);
            if (!text::trimSpace(rest.substr(k)).empty()) return fail(ln.number, "text after the closing quote");
        } else if (text::trimSpace(rest) == "|") {
            // Block: the following lines indented deeper than this one.
            std::vector<const Line*> block;
            size_t lj = li + 1;
            while (lj < lines.size() && (lines[lj].text.empty() || lines[lj].indent > ln.indent)) {
                block.push_back(&lines[lj]);
                ++lj;
            }
            while (!block.empty() && block.back()->text.empty()) block.pop_back();
            int minIndent = 1 << 30;
            for (auto* b : block)
                if (!b->text.empty()) minIndent = std::min(minIndent, b->indent);
            for (size_t bi = 0; bi < block.size(); ++bi) {
                if (bi) value += '\n';
                if (!block[bi]->text.empty()) value += std::string(block[bi]->indent - minIndent, ' ') + block[bi]->text;
            }
            li = lj - 1;
        } else {
            value = text::trimSpace(rest);
            // "0~tif(...)": the host's tab escape in a plain value
            for (size_t p = value.find("~t"); p != std::string::npos; p = value.find("~t", p + 1))
                value.replace(p, 2, "\t");
        }
        std::string err;
        if (key == "label" && sec != Sec::Grid) {
            std::string owner = sec == Sec::Column ? def->columns[index].name : def->objects[index].name;
            labels.push_back({owner, value, def->style == "freeform" ? "detail" : "header"});
            continue;
        }
        if (sec == Sec::Grid) err = setGridProperty(*def, key, value);
        else if (sec == Sec::Column) err = setColumnProperty(def->columns[index], key, value);
        else err = setObjectProperty(def->objects[index], key, value);
        if (!err.empty()) return fail(ln.number, err);
    }
    if (!sawGrid) {
        error = "line 1: the definition has no grid section";
        return nullptr;
    }
    for (auto& l : labels) {
        std::string n = l.owner + "_t";
        if (def->objectIndex(n) >= 0 || def->columnIndex(n) >= 0) continue;
        ObjectDef o;
        o.kind = ObjectDef::Kind::Text;
        o.name = n;
        o.band = l.band;
        o.props["text"] = l.text;
        // A label goes with its owner: hidden with it, at its place.
        const PropertyMap* owner = nullptr;
        int ci = def->columnIndex(l.owner);
        if (ci >= 0) owner = &def->columns[ci].props;
        else if (int oi = def->objectIndex(l.owner); oi >= 0) owner = &def->objects[oi].props;
        if (owner) {
            bool freeform = def->style == "freeform";
            for (const char* k : {"visible", "x", "y", "width"}) {
                auto it = owner->find(k);
                if (it == owner->end()) continue;
                if (std::string(k) == "y" && !freeform) continue;
                o.props[k] = it->second;
            }
            if (freeform) {
                // a freeform label stands to the left of its field
                int x = 0;
                parseInt(o.props["x"], x);
                o.props["x"] = std::to_string(std::max(0, x - 290));
                o.props["width"] = "280";
                o.props["alignment"] = "1";
            }
        }
        if (ci >= 0 && !def->columns[ci].onLayout) o.props["visible"] = "0";
        def->objects.push_back(std::move(o));
    }
    for (auto& c : def->columns) {
        VType t;
        int len = 0, sc = 0;
        if (c.typeText.empty() || !parseColumnType(c.typeText, t, len, sc)) c.typeText = "char(0)";
        if (c.dbName.empty()) c.dbName = c.name;
    }
    return def;
}

std::string serializeGridDef(const GridDef& def) {
    std::ostringstream out;
    out << "grid " << (def.name.empty() ? "unnamed" : def.name) << "\n";
    writeProp(out, "style", def.style);
    for (auto& a : def.arguments) writeProp(out, "argument", a.name + " " + a.typeText);
    if (!def.select.empty()) writeProp(out, "select", def.select);
    if (!def.updateTable.empty()) {
        writeProp(out, "update", def.updateTable);
        writeProp(out, "where", whereName(def.where));
        if (!def.keyInPlace) writeProp(out, "keyinplace", "no");
    }
    if (!def.sort.empty()) writeProp(out, "sort", def.sort);
    if (!def.filter.empty()) writeProp(out, "filter", def.filter);
    if (def.readOnly) writeProp(out, "readonly", "yes");
    if (def.retrieveAsNeeded) writeProp(out, "retrieve.asneeded", "yes");
    if (def.retrieveAppend) writeProp(out, "retrieve.append", "yes");
    for (auto& g : def.groups) {
        std::string by;
        for (auto& b : g.by) by += (by.empty() ? "" : ", ") + b;
        writeProp(out, "group", by);
        if (g.newPage) writeProp(out, "group.newpage", "yes");
        if (g.resetPage) writeProp(out, "group.resetpage", "yes");
    }
    auto joinList = [](const std::vector<std::string>& v) {
        std::string s;
        for (auto& x : v) s += (s.empty() ? "" : ", ") + x;
        return s;
    };
    if (!def.crosstab.columns.empty()) writeProp(out, "crosstab.columns", joinList(def.crosstab.columns));
    if (!def.crosstab.rows.empty()) writeProp(out, "crosstab.rows", joinList(def.crosstab.rows));
    for (size_t i = 0; i < def.crosstab.values.size(); ++i) {
        std::string v = def.crosstab.values[i];
        if (i < def.crosstab.valueLabels.size() && !def.crosstab.valueLabels[i].empty())
            v += " | " + def.crosstab.valueLabels[i];
        writeProp(out, "crosstab.value", v);
    }
    for (auto& h : def.crosstab.headers) writeProp(out, "crosstab.header", h);
    if (def.crosstab.width > 0) writeProp(out, "crosstab.width", std::to_string(def.crosstab.width));
    for (auto& [k, v] : def.props) writeProp(out, k, v);

    for (auto& c : def.columns) {
        out << "\ncolumn " << c.name << "\n";
        if (c.dbName != c.name) writeProp(out, "dbname", c.dbName);
        writeProp(out, "type", c.typeText);
        if (c.key) writeProp(out, "key", "yes");
        if (c.updatable) writeProp(out, "update", "yes");
        if (c.identity) writeProp(out, "identity", "yes");
        if (c.hasInitial) writeProp(out, "initial", c.initial);
        if (!c.validation.empty()) writeProp(out, "validation", c.validation);
        if (!c.validationMsg.empty()) writeProp(out, "validationmsg", c.validationMsg);
        if (!c.onLayout) writeProp(out, "layout", "no");
        if (c.band != "detail") writeProp(out, "band", c.band);
        if (c.tabOrder) writeProp(out, "tabsequence", std::to_string(c.tabOrder));
        if (c.suppress) writeProp(out, "suppress", "yes");
        const EditStyleDef& e = c.edit;
        if (e.style != "edit") writeProp(out, "edit.style", e.style);
        if (e.limit) writeProp(out, "edit.limit", std::to_string(e.limit));
        if (!e.mask.empty()) writeProp(out, "editmask.mask", e.mask);
        if (e.style == "checkbox") {
            writeProp(out, "checkbox.on", e.checkOn);
            writeProp(out, "checkbox.off", e.checkOff);
            if (!e.checkText.empty()) writeProp(out, "checkbox.text", e.checkText);
        }
        bool plainCodes = true;
        for (auto& ci : e.codes)
            if (ci.data.find('=') != std::string::npos || needsQuote(ci.display) || needsQuote(ci.data) ||
                ci.display.find('=') != std::string::npos)
                plainCodes = false;
        if (!e.codes.empty()) {
            if (plainCodes)
                for (auto& ci : e.codes) writeProp(out, "code", ci.display + " = " + ci.data);
            else
                writeProp(out, "values", codesText(e.codes));
        }
        if (!e.dddwName.empty()) writeProp(out, "dddw.name", e.dddwName);
        if (!e.dddwData.empty()) writeProp(out, "dddw.datacolumn", e.dddwData);
        if (!e.dddwDisplay.empty()) writeProp(out, "dddw.displaycolumn", e.dddwDisplay);
        if (e.dddwPercentWidth != 100) writeProp(out, "dddw.percentwidth", std::to_string(e.dddwPercentWidth));
        if (e.allowEdit) writeProp(out, e.style == "ddlb" ? "ddlb.allowedit" : "dddw.allowedit", "yes");
        if (e.required) writeProp(out, "edit.required", "yes");
        if (e.nullIfEmpty) writeProp(out, "edit.nilisnull", "yes");
        for (auto& [k, v] : c.props) writeProp(out, k, v);
    }
    for (auto& o : def.objects) {
        out << "\n" << objectKindName(o.kind) << " " << o.name << "\n";
        writeProp(out, "band", o.band);
        auto it = o.props.find("expression");
        if (it != o.props.end()) writeProp(out, "expression", it->second);
        for (auto& [k, v] : o.props)
            if (k != "expression") writeProp(out, k, v);
    }
    return out.str();
}

// --- named arguments in SQL ----------------------------------------------------------------

std::string bindNamedArguments(const std::string& sql, std::vector<std::string>& names) {
    std::string out;
    out.reserve(sql.size());
    names.clear();
    size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == c) {
                    if (j + 1 < sql.size() && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out.append(sql, i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            size_t j = sql.find('\n', i);
            if (j == std::string::npos) j = sql.size();
            out.append(sql, i, j - i);
            i = j;
            continue;
        }
        if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {  // a cast
            out += "::";
            i += 2;
            continue;
        }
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

// --- SyntaxFromSQL --------------------------------------------------------------------------

std::string SyntaxFromSQL(Transaction& trans, const std::string& sql, const std::string& style,
                          std::string& error) {
    error.clear();
    std::string st = text::lowerAscii(text::trimSpace(style));
    if (st.empty()) st = "grid";
    if (st != "grid" && st != "tabular" && st != "freeform") {
        error = "unknown presentation style '" + style + "'";
        return "";
    }
    if (text::trimSpace(sql).empty()) {
        error = "empty statement";
        return "";
    }
    std::vector<std::string> names;
    std::string bound = bindNamedArguments(sql, names);
    Values params(names.size());
    std::vector<ColumnInfo> cols;
    if (!trans.describe(bound, params, cols)) {
        error = trans.SQLErrText.empty() ? "the statement cannot be described" : trans.SQLErrText;
        return "";
    }
    if (cols.empty()) {
        error = "the statement has no result columns";
        return "";
    }
    GridDef def;
    def.name = "syntax_from_sql";
    def.style = st;
    def.select = sql;
    for (auto& n : names) {
        bool dup = false;
        for (auto& a : def.arguments) dup = dup || a.name == n;
        if (!dup) def.arguments.push_back({n, VType::String, "string"});
    }
    int x = 9;
    for (size_t i = 0; i < cols.size(); ++i) {
        ColumnDef c;
        std::string n = text::lowerAscii(cols[i].name);
        for (auto& ch : n)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || static_cast<unsigned char>(ch) >= 0x80)) ch = '_';
        if (n.empty() || std::isdigit(static_cast<unsigned char>(n[0]))) n = "compute_" + std::to_string(i + 1);
        while (def.columnIndex(n) >= 0) n += "_" + std::to_string(i + 1);
        c.name = n;
        c.dbName = text::lowerAscii(cols[i].name);
        VType t;
        int len = 0, sc = 0;
        std::string tt;
        switch (cols[i].type) {
            case VType::String: tt = "char(" + std::to_string(cols[i].length > 0 ? cols[i].length : 255) + ")"; break;
            case VType::Decimal: tt = "decimal(" + std::to_string(cols[i].scale) + ")"; break;
            case VType::Integer:
            case VType::Long:
            case VType::Boolean: tt = "long"; break;
            case VType::LongLong: tt = "longlong"; break;
            case VType::Double: tt = "number"; break;
            case VType::Date: tt = "date"; break;
            case VType::Time: tt = "time"; break;
            case VType::DateTime: tt = "datetime"; break;
            default: tt = "char(255)";
        }
        parseColumnType(tt, t, len, sc);
        c.typeText = tt;
        c.type = t;
        c.length = len;
        c.scale = sc;
        c.tabOrder = static_cast<int>((i + 1) * 10);
        c.props["x"] = std::to_string(x);
        c.props["width"] = "300";
        def.columns.push_back(c);
        ObjectDef label;
        label.kind = ObjectDef::Kind::Text;
        label.name = n + "_t";
        label.band = st == "freeform" ? "detail" : "header";
        label.props["text"] = cols[i].name;
        label.props["x"] = std::to_string(x);
        label.props["width"] = "300";
        if (def.objectIndex(label.name) < 0 && def.columnIndex(label.name) < 0) def.objects.push_back(label);
        x += 310;
    }
    return serializeGridDef(def);
}

// --- library ------------------------------------------------------------------------------

GridLibrary& GridLibrary::instance() {
    static GridLibrary lib;
    return lib;
}

bool GridLibrary::add(const std::string& name, const std::string& text, std::string* error) {
    std::string err;
    auto def = parseGridDef(text, err);
    if (!def) {
        if (error) *error = name + ": " + err;
        return false;
    }
    std::string n = text::lowerAscii(text::trimSpace(name));
    if (def->name.empty() || def->name == "unnamed") def->name = n;
    defs_[n] = std::shared_ptr<const GridDef>(std::move(def));
    return true;
}

std::shared_ptr<const GridDef> GridLibrary::find(const std::string& name) const {
    auto it = defs_.find(text::lowerAscii(text::trimSpace(name)));
    return it == defs_.end() ? nullptr : it->second;
}

std::vector<std::string> GridLibrary::names() const {
    std::vector<std::string> out;
    for (auto& [n, d] : defs_) out.push_back(n);
    return out;
}

void GridLibrary::clear() { defs_.clear(); }

}  // namespace host
