// Grid definitions: the properties of the grid, its columns and its objects
// by name, as Modify and Describe and the text format set and read them.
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

// --- grid properties ---------------------------------------------------------------

namespace {

// Maps property names to the typed fields of a grid, column or object, or to its PropertyMap when
// no field exists. Every setter and getter first normalizes the name to lower case without outer
// spaces, then walks a chain of comparisons in which typed fields come before the generic map.
// Setters answer an empty string on success and an error text otherwise; getters answer false for
// an unknown name. Some grid and column setters append to a list, so the order of calls matters: a
// group must exist before its page options are set.
bool gridPropertyAllowed(const std::string& p) {
    static const char* plain[] = {"color", "title", "units", "tag", "timer_interval", "help.file",
                                  "selected.mouse", "grid.lines", "grid.columnmove", "column.count"};
    for (auto* s : plain)
        if (p == s) return true;
    // A prefix test: whatever follows "print." is accepted and kept as text, with no check of the
    // rest of the name.
    if (p.rfind("print.", 0) == 0) return true;
    // <band>.color / .height / .text, bands including header.N / trailer.N
    auto dot = p.rfind('.');
    if (dot == std::string::npos) return false;
    // Cutting at the last dot keeps numbered bands whole: "header.1.color" gives the band
    // "header.1" and the property "color", where the first dot would leave "1.color".
    std::string band = p.substr(0, dot), what = p.substr(dot + 1);
    if (band == "bands") return false;
    return validBand(band) && (what == "color" || what == "height" || what == "text" || what == "suppress");
}

}  // namespace

// Typed values are checked here, while select, sort and filter text is stored without being
// parsed. Error texts quote the caller's own spelling of the name, which is why propIn is kept
// beside the normalized prop.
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
        // Takes the first two blank-separated words, so ":Dept number" becomes the name "dept"
        // with the type "number". Further words are ignored, and a lone name gets the type string.
        std::istringstream in(value);
        std::string n, t;
        in >> n >> t;
        if (!n.empty() && n[0] == ':') n = n.substr(1);
        // Tested after the colon is cut off, so a lone ":" is refused as well as an empty text.
        if (n.empty()) return "argument needs a name";
        bool ok = true;
        GridArgument a;
        a.name = text::lowerAscii(n);
        a.typeText = t.empty() ? "string" : text::lowerAscii(t);
        a.type = argumentType(a.typeText, ok);
        // The argument joins the list only after its type is known, so a refused one leaves
        // def.arguments as it was.
        if (!ok) return "unknown argument type '" + t + "'";
        def.arguments.push_back(a);
        return "";
    }
    if (prop == "table.arguments") {
        // "name type, name type"
        def.arguments.clear();
        // Each part goes through the single "argument" setter, so both forms follow the same
        // rules. The old list is already cleared, and a bad part stops the loop with the arguments
        // before it in place.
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
        // Words and digits are both accepted; the digits are the WhereMode enum values, which
        // getGridProperty writes. "key+modified" is thus read back as "2", and that text can be
        // set again.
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
        // Each call adds one group, and its place in the list gives its band number: the second
        // call creates the group that owns header.2 and trailer.2.
        GroupDef g;
        for (auto& part : splitTopLevel(value))
            if (!part.empty()) g.by.push_back(part);
        if (g.by.empty()) return "group needs at least one column";
        def.groups.push_back(std::move(g));
        return "";
    }
    if (prop == "group.newpage" || prop == "group.resetpage") {
        // These options act on the group added last, so they must follow its "group" property and
        // come before the next one.
        if (def.groups.empty()) return "no group yet";
        // Parsed into a local first, so a bad value changes neither flag; the conditional below
        // then picks the field to assign.
        bool v = false;
        if (!parseBool(value, v)) return "expected yes or no";
        (prop == "group.newpage" ? def.groups.back().newPage : def.groups.back().resetPage) = v;
        return "";
    }
    // Columns and rows replace the whole list, whereas crosstab.header and crosstab.value add one
    // entry per call.
    if (prop == "crosstab.columns") { def.crosstab.columns = splitTopLevel(value); return ""; }
    if (prop == "crosstab.rows") { def.crosstab.rows = splitTopLevel(value); return ""; }
    if (prop == "crosstab.header") { def.crosstab.headers.push_back(text::trimSpace(value)); return ""; }
    if (prop == "crosstab.width") {
        char* end = nullptr;
        long w = std::strtol(value.c_str(), &end, 10);
        // The whole text must be a number: "240px" stops at 'p' and an empty text consumes
        // nothing, so both fail. The upper bound also catches overflow, which strtol reports as
        // LONG_MAX, and keeps the cast to int in range. 0 is valid and selects the default width.
        if (end == value.c_str() || *end != '\0' || w < 0 || w > 100000) return "expected a width";
        def.crosstab.width = static_cast<int>(w);
        return "";
    }
    if (prop == "crosstab.value") {
        // The last bar separates the label, so "sum(qty for crosstab)|Total" gives that expression
        // and the label "Total". An expression that itself contains a bar needs a closing label
        // part, or its tail is taken for one.
        auto bar = value.rfind('|');
        def.crosstab.values.push_back(text::trimSpace(bar == std::string::npos ? value : value.substr(0, bar)));
        // A label is pushed even when there is none, so that valueLabels[i] keeps belonging to
        // values[i].
        def.crosstab.valueLabels.push_back(bar == std::string::npos ? std::string() : text::trimSpace(value.substr(bar + 1)));
        return "";
    }
    if (gridPropertyAllowed(prop)) {
        def.props[prop] = value;
        return "";
    }
    return "unknown property '" + propIn + "'";
}

// Several properties answer "?" when nothing is set, which lets a caller tell an unset property
// from an unknown name, where the result is false and value is left alone.
bool getGridProperty(const GridDef& def, const std::string& propIn, std::string& value) {
    std::string prop = text::lowerAscii(text::trimSpace(propIn));
    if (prop == "name") { value = def.name; return true; }
    if (prop == "style" || prop == "presentation") { value = def.style; return true; }
    if (prop == "table.select" || prop == "select") { value = def.select; return true; }
    if (prop == "table.arguments") {
        value.clear();
        // Joins the arguments in the form that the table.arguments setter splits again, for
        // example "dept number, since date".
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
        // Group numbers start at 1. With one group the fixed four bands are followed by header.1
        // and trailer.1, all separated by tabs.
        for (size_t i = 1; i <= def.groups.size(); ++i)
            value += "\theader." + std::to_string(i) + "\ttrailer." + std::to_string(i);
        return true;
    }
    auto it = def.props.find(prop);
    if (it != def.props.end()) { value = it->second; return true; }
    // A name that is permitted but was never set still counts as known and gets a default, so the
    // getter fails only for names the setter's generic branch would refuse too.
    if (gridPropertyAllowed(prop)) {
        // The size test must come before the compare: for a short name such as "tag", size() - 6
        // would wrap around and compare would throw std::out_of_range.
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
    // The lookup is done once and not repeated, so each alias must map straight to the name that
    // the setter and getter compare with, not to another alias. A new typed property needs an
    // entry here only if it has a second name.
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

// Plays the part of columnPropertyName for layout objects. Stored keys use the returned name, so a
// picture set as "picturename" is found again as "filename".
std::string objectPropertyName(const std::string& propIn) {
    std::string prop = text::lowerAscii(text::trimSpace(propIn));
    if (prop == "picturename" || prop == "picture") return "filename";
    if (prop == "expr") return "expression";
    return prop;
}

}  // namespace

// Comparisons below must use the names that columnPropertyName returns; a branch testing an alias
// such as "mask" would never be reached, since it arrives as "editmask.mask".
std::string setColumnProperty(ColumnDef& col, const std::string& propIn, const std::string& value) {
    std::string prop = columnPropertyName(propIn);
    bool b = false;
    int n = 0;
    if (prop == "dbname") { col.dbName = text::trimSpace(value); return ""; }
    if (prop == "type" || prop == "coltype") {
        // The type is parsed into locals and copied only on success, so type, length, scale and
        // typeText change together or not at all. t has no initial value and is read only after
        // parseColumnType succeeds.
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
        // The flag records that an initial value was given, so an empty text counts as one and is
        // not reported as "?".
        col.hasInitial = true;
        col.initial = value;
        return "";
    }
    if (prop == "validation") { col.validation = value; return ""; }
    if (prop == "validationmsg") { col.validationMsg = value; return ""; }
    if (prop == "edit.style") {
        std::string s = text::lowerAscii(text::trimSpace(value));
        // The long style names are reduced to the short ones before the check, so col.edit.style
        // holds only the six short names tested here.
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
    // Replaces the whole code table, while "code" below appends a single entry to it.
    if (prop == "values") { col.edit.codes = parseCodes(value); return ""; }
    if (prop == "code") {
        // The last '=' divides the entry, so "a=b=1" shows "a=b" and stores "1". Without any '='
        // the same text serves as display and data.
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
    // Child definition and column names are lowered because grid names are kept in lower case and
    // looked up that way.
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
    // b takes the parsed value first, so onLayout keeps its old state when the text is not a yes
    // or no.
    if (prop == "layout") { if (!parseBool(value, b)) return "expected yes or no"; col.onLayout = b; return ""; }
    if (prop == "suppress") { if (!parseBool(value, b)) return "expected yes or no"; col.suppress = b; return ""; }
    if (prop == "band") return setBand(col.band, value);
    // Must stay after the typed branches: the "edit." prefix would otherwise swallow edit.limit or
    // edit.required and leave their fields unchanged. Other edit.* names are kept as text even
    // when columnDefaults() does not list them.
    if (columnDefaults().count(prop) || prop.rfind("edit.", 0) == 0) {
        col.props[prop] = value;
        return "";
    }
    return "unknown property '" + propIn + "'";
}

bool getColumnProperty(const ColumnDef& col, const std::string& propIn, std::string& value) {
    std::string prop = columnPropertyName(propIn);
    if (prop == "name") { value = col.name; return true; }
    // Reading "type" tells what sort of object this is, as getObjectProperty does for layout
    // objects, whereas setting "type" changes the data type. The data type is read through
    // "coltype".
    if (prop == "type") { value = "column"; return true; }
    // A column without a database name of its own answers its grid name, so the result is empty
    // only if both are.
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
    // A stored text wins over the default. An edit.* property that was never set and has no
    // default ends in false, although the setter would accept it.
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
    // The defaults of the object's kind double as the list of settable names, so a new property
    // becomes both settable and readable by adding its default there.
    const auto& d = objectDefaults(obj.kind);
    if (d.count(prop)) {
        // Only computed fields may take an expression; another kind is refused even if its
        // defaults list that name.
        if (prop == "expression" && obj.kind != ObjectDef::Kind::Compute) return "unknown property '" + propIn + "'";
        obj.props[prop] = value;
        return "";
    }
    return "unknown property '" + propIn + "'";
}

// Name, type and band come from fields and are answered before props, so an entry of the same name
// in the map could not hide them.
bool getObjectProperty(const ObjectDef& obj, const std::string& propIn, std::string& value) {
    std::string prop = objectPropertyName(propIn);
    if (prop == "name") { value = obj.name; return true; }
    if (prop == "type") { value = objectKindName(obj.kind); return true; }
    if (prop == "band") { value = obj.band; return true; }
    auto it = obj.props.find(prop);
    if (it != obj.props.end()) { value = it->second; return true; }
    const auto& d = objectDefaults(obj.kind);
    // Reached only when the object holds no text of its own; the default is copied out and not
    // stored, so reading leaves the object unchanged.
    auto di = d.find(prop);
    if (di != d.end()) { value = di->second; return true; }
    return false;
}

}  // namespace host
