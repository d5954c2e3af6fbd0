// Grid definitions: the text format, read and written.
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

// --- the text format -------------------------------------------------------------------

namespace {

// Converts grid definitions between their text format and GridDef. parseGridDef cuts the text into
// numbered lines with their indentation; an unindented line opens a section, and each indented
// "name: value" line goes to the property setter of the section open at that point. Labels are
// collected on the way and become text objects after the last line, when all names are known.
// serializeGridDef goes the other way, and writeProp picks the plain, quoted or block form for
// each value. Indentation counts characters, so a tab counts as one.
struct Line {
    int number = 0;
    int indent = 0;
    std::string text;  // without the indentation
};

// On entry i stands on the opening quote; on success it stands just past the closing one, so the
// caller can check what follows. An unknown escape or a missing closing quote answers false with
// the reason in err, and out may then hold part of the text.
bool unquote(const std::string& s, size_t& i, std::string& out, std::string& err) {
    // s[i] == '"'
    ++i;
    out.clear();
    while (i < s.size()) {
        char c = s[i++];
        if (c == '"') return true;
        if (c == '\\') {
            // A backslash as the last character leaves the loop and is reported as a missing
            // closing quote.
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

// Escapes the same five characters that unquote turns back, so a newline becomes a backslash and
// an n and the value stays on one line. Other characters pass unchanged.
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

// The reader trims plain values, so empty text or blanks at either end need quotes. A leading
// quote or a lone "|" would be read as the start of another form, and a control character such as
// a newline would break up the line. The empty test must come first because front and back need a
// character.
bool needsQuote(const std::string& v) {
    if (v.empty()) return true;
    if (std::isspace(static_cast<unsigned char>(v.front())) || std::isspace(static_cast<unsigned char>(v.back())))
        return true;
    if (v.front() == '"' || v == "|") return true;
    for (char c : v)
        if (static_cast<unsigned char>(c) < 0x20) return true;
    return false;
}

// Accepts text of several lines that the block form can carry. Tabs, carriage returns, empty lines
// and lines ending in a blank are refused and end up quoted. The first character must not be a
// blank because the reader removes the smallest indentation: "a" followed by "  b" is written at
// indents 4 and 6 and comes back with its two blanks.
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

// Block lines are indented by four against two for the key, since the reader takes only deeper
// lines into a block. Text of several lines that is not blockable is quoted, because needsQuote is
// true for its newline.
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

// Letters, digits, underscores and bytes from 0x80 up are allowed, but no digit in first place.
// SyntaxFromSQL shapes its column names to the same rule.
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
        // The bound includes text.size() so that empty text, or the end after a final newline,
        // still gives one last empty line. The search that finds no further newline ends the loop.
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
    // Position of the open section in def->columns or def->objects, depending on sec. A position
    // stays good when the vector grows, which a pointer to the element would not.
    int index = -1;
    bool sawGrid = false;
    // Labels given with `label:` become text objects <name>_t unless the
    // definition has one of that name.
    struct Label { std::string owner, text, band; };
    std::vector<Label> labels;
    // Only failures write to error, so after a successful parse it still holds what the caller
    // passed in. Test the returned pointer, not the text.
    auto fail = [&](int line, const std::string& msg) {
        error = "line " + std::to_string(line) + ": " + msg;
        return nullptr;
    };
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& ln = lines[li];
        // This skips blank and comment lines between properties only. Inside a block a line
        // starting with '#' belongs to the value, as the block code moves li past it.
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
                // The grid branch leaves before the name check, so a grid may have no name; the
                // writer then puts "unnamed".
                def->name = name;
                sec = Sec::Grid;
                continue;
            }
            if (!validName(name)) return fail(ln.number, "bad or missing name '" + name + "'");
            // Columns and objects share one set of names, so a text object cannot take the name of
            // a column already read.
            if (def->columnIndex(name) >= 0 || def->objectIndex(name) >= 0)
                return fail(ln.number, "duplicate object name '" + name + "'");
            if (kind == "column") {
                ColumnDef c;
                c.name = name;
                // Stands until a type property replaces it, and is also the fallback of the last
                // pass below.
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
            // Starting band of the section, before its own properties are read.
            o.band = o.kind == ObjectDef::Kind::Text ? "header" : "detail";
            def->objects.push_back(std::move(o));
            sec = Sec::Object;
            index = static_cast<int>(def->objects.size()) - 1;
            continue;
        }
        if (sec == Sec::None) return fail(ln.number, "a property outside any section");
        // The first colon divides the line, so later ones stay in the value: "format: hh:mm" gives
        // the key "format" and the value "hh:mm".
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
            // unquote has moved k past the closing quote, so only blanks may remain from there.
            if (!text::trimSpace(rest.substr(k)).empty()) return fail(ln.number, "text after the closing quote");
        } else if (text::trimSpace(rest) == "|") {
            // Block: the following lines indented deeper than this one.
            std::vector<const Line*> block;
            size_t lj = li + 1;
            // Blank lines count as part of the block whatever their indentation; those at its end
            // are dropped afterwards. The first line with text that is not indented deeper than
            // the key ends it.
            while (lj < lines.size() && (lines[lj].text.empty() || lines[lj].indent > ln.indent)) {
                block.push_back(&lines[lj]);
                ++lj;
            }
            while (!block.empty() && block.back()->text.empty()) block.pop_back();
            // The smallest indentation among lines with text is removed from each of them, so
            // indents 4 and 6 become 0 and 2 blanks. The large start value is never used for
            // padding: after the trim above, a block that is not empty has at least one line with
            // text.
            int minIndent = 1 << 30;
            for (auto* b : block)
                if (!b->text.empty()) minIndent = std::min(minIndent, b->indent);
            for (size_t bi = 0; bi < block.size(); ++bi) {
                if (bi) value += '\n';
                if (!block[bi]->text.empty()) value += std::string(block[bi]->indent - minIndent, ' ') + block[bi]->text;
            }
            // The outer loop adds one, so reading goes on at the first line after the block.
            li = lj - 1;
        } else {
            // Only this plain form turns the escape into a tab. Quoted values have \t for it, and
            // block lines keep the two characters as they are.
            value = text::trimSpace(rest);
            // "0~tif(...)": the host's tab escape in a plain value
            for (size_t p = value.find("~t"); p != std::string::npos; p = value.find("~t", p + 1))
                value.replace(p, 2, "\t");
        }
        std::string err;
        // A label is no property of its owner. It waits until all sections are read, so that an
        // object written later as <name>_t can still take its place. The band follows the style
        // known at this point, so a freeform style must stand before the labels.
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
        // The name may be taken by an explicit object or column, or by an earlier label of the
        // same owner; the first one wins.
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
                // Outside freeform the label normally stands in another band than its owner, so
                // the owner's y is not carried over.
                if (std::string(k) == "y" && !freeform) continue;
                o.props[k] = it->second;
            }
            if (freeform) {
                // a freeform label stands to the left of its field
                int x = 0;
                parseInt(o.props["x"], x);
                // With the field at x 500 the label starts at 210 and, 280 wide, ends at 490, ten
                // short of the field. A field at 100 would give -190, so the label is held at 0.
                o.props["x"] = std::to_string(std::max(0, x - 290));
                o.props["width"] = "280";
                o.props["alignment"] = "1";
            }
        }
        // Comes after the copying above, so a column kept off the layout hides its label even when
        // its own visible property says otherwise.
        if (ci >= 0 && !def->columns[ci].onLayout) o.props["visible"] = "0";
        def->objects.push_back(std::move(o));
    }
    for (auto& c : def->columns) {
        VType t;
        int len = 0, sc = 0;
        // The parse serves as a check only and its results are dropped: a type text that cannot be
        // read is replaced, not reported as an error.
        if (c.typeText.empty() || !parseColumnType(c.typeText, t, len, sc)) c.typeText = "char(0)";
        // Matches the writer, which leaves dbname out when it equals the column name.
        if (c.dbName.empty()) c.dbName = c.name;
    }
    return def;
}

// Most settings are written only when they differ from their default, so a changed default must be
// changed in the reader and here together. Labels made by the parser come out as ordinary text
// sections, not as label lines.
std::string serializeGridDef(const GridDef& def) {
    std::ostringstream out;
    out << "grid " << (def.name.empty() ? "unnamed" : def.name) << "\n";
    writeProp(out, "style", def.style);
    for (auto& a : def.arguments) writeProp(out, "argument", a.name + " " + a.typeText);
    if (!def.select.empty()) writeProp(out, "select", def.select);
    // The where and keyinplace settings are written only together with an update table; without
    // one they do not reach the text.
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
        // The page settings follow directly after the line of the group they belong to, and
        // several columns share one line, as in "region, city".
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
        // Labels match values by position and the list may be shorter. The value "amount" with the
        // label "Total" is written as "amount | Total", without a label just as "amount".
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
        // The flag decides, not the text, so an empty initial value is still written, as a pair of
        // quotes, and stays distinct from having none.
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
        // Codes get one "display = data" line each only if every one of them fits that form. A
        // single '=' in a display or data text, or an empty one, sends the whole list through
        // codesText into one values property.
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
        // One flag serves both kinds of drop-down, so the edit style chooses the key it is written
        // under.
        if (e.allowEdit) writeProp(out, e.style == "ddlb" ? "ddlb.allowedit" : "dddw.allowedit", "yes");
        if (e.required) writeProp(out, "edit.required", "yes");
        if (e.nullIfEmpty) writeProp(out, "edit.nilisnull", "yes");
        for (auto& [k, v] : c.props) writeProp(out, k, v);
    }
    for (auto& o : def.objects) {
        out << "\n" << objectKindName(o.kind) << " " << o.name << "\n";
        writeProp(out, "band", o.band);
        // The expression is placed right after the band, and the loop leaves it out so that it is
        // not written twice.
        auto it = o.props.find("expression");
        if (it != o.props.end()) writeProp(out, "expression", it->second);
        for (auto& [k, v] : o.props)
            if (k != "expression") writeProp(out, k, v);
    }
    return out.str();
}

}  // namespace host
