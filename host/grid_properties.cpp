// The grid's Modify and Describe, property expressions and tab order.
#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <numeric>

#include "host/controls.h"
#include "host/grid_internal.h"
#include "host/message.h"
#include "host/object.h"
#include "host/ui.h"
#include "host/value_text.h"

namespace host {

// Looks a property up by name, trying columns first, then drawn objects, then the grid itself when
// the name is "datawindow". A column name settles the lookup: if the column lacks the property, an
// object of the same name is not tried. The text comes back as stored, so an expression is still
// attached behind its tab; evalProperty splits and runs it. Unknown names and a grid without a
// definition give an empty string.
std::string DataGrid::Impl::rawProperty(const std::string& obj, const std::string& prop) const {
    std::string v;
    if (!dw.def_) return "";
    int c = def().columnIndex(obj);
    if (c >= 0) {
        if (getColumnProperty(def().columns[c], prop, v)) return v;
        return "";
    }
    int o = def().objectIndex(obj);
    if (o >= 0 && getObjectProperty(def().objects[o], prop, v)) return v;
    if (text::lowerAscii(obj) == "datawindow" && getGridProperty(def(), prop, v)) return v;
    return "";
}

// A stored property is either plain text or a default, a tab and an expression. With "0\tif(qty >
// 5, 255, 0)" the default is "0" and the rest is evaluated for the row. The default also answers
// when the row lies outside the primary buffer, the expression doesn't compile or its result is
// null.
std::string DataGrid::Impl::evalProperty(const std::string& obj, const std::string& prop, long row) {
    std::string raw = rawProperty(obj, prop);
    auto tab = raw.find('\t');
    if (tab == std::string::npos) return raw;
    std::string dflt = raw.substr(0, tab);
    if (row < 1 || row > static_cast<long>(primary.size())) return dflt;
    // The raw text is part of the cache key, so a property changed through Modify gets a fresh
    // entry instead of the expression compiled for its old text. The \x01 keeps the property name
    // from running into that text.
    Compiled& c = propExprs[text::lowerAscii(obj) + "." + text::lowerAscii(prop) + "\x01" + raw];
    Expression* e = compiled(c, raw.substr(tab + 1));
    if (!e) return dflt;
    Ctx ctx(*this, primary);
    Value v = e->evaluate(ctx, row);
    if (v.isNull()) return dflt;
    // Booleans become "1" or "0" because callers compare property texts; Render, for one, hides an
    // item whose "visible" is "0".
    if (v.type() == VType::Boolean) return v.boolean() ? "1" : "0";
    return v.str();
}

// --- Modify / Describe ------------------------------------------------------------------------

namespace {

// Cursor over a Modify text. It keeps a reference to the text, which must therefore outlive the
// parser, and i moves forward only, so Modify can use it as the position for error messages.
struct ModifyParser {
    const std::string& s;
    size_t i = 0;
    explicit ModifyParser(const std::string& t) : s(t) {}
    void skipSpace() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    bool atEnd() {
        skipSpace();
        return i >= s.size();
    }
    // Stops at a blank or at '=' without consuming it, so "a.x=5" yields "a.x" and leaves the
    // cursor on '='. The result is empty when the cursor already stands on one of these or at the
    // end.
    std::string word() {
        size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '=') ++i;
        return s.substr(b, i - b);
    }
    // A quoted value with the host's ~ escapes, or a bare word.
    bool value(std::string& out, std::string& err) {
        skipSpace();
        out.clear();
        if (i >= s.size()) {
            err = "missing value";
            return false;
        }
        char q = s[i];
        if (q == '\'' || q == '"') {
            ++i;
            while (i < s.size()) {
                char c = s[i++];
                // The character after ~ is taken here, before the test for the closing quote,
                // which is how ~' can stand inside a '...' value. A ~ that ends the text is kept
                // as it is, and the value then fails for want of its closing quote.
                if (c == '~' && i < s.size()) {
                    char e = s[i++];
                    switch (e) {
                        case 't': out += '\t'; break;
                        case 'n': out += '\n'; break;
                        case 'r': out += '\r'; break;
                        default: out += e;
                    }
                    continue;
                }
                if (c == q) return true;
                out += c;
            }
            err = "missing closing quote";
            return false;
        }
        // Escapes have no meaning in a bare word, and it ends only at a blank, so "a.x=b=c" gives
        // the value "b=c".
        size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        out = s.substr(b, i - b);
        return true;
    }
};

}  // namespace

// Runs the commands in the text from left to right: "destroy name", "destroy column name" or
// "object.property=value". Each takes effect as soon as it is parsed, so when a later one fails,
// the earlier ones stay applied. Returns an empty string on success, otherwise a message with the
// position.
std::string DataGrid::Modify(const std::string& text) {
    if (!def_) return "Line 1 Column 1: the grid has no definition.";
    Impl& im = *impl_;
    ModifyParser p(text);
    // Turns a 0-based offset into a 1-based column. Line breaks are mere blanks to the parser, so
    // the line stays 1 and the column counts from the start of the whole text.
    auto errAt = [&](size_t pos, const std::string& msg) {
        return "Line 1 Column " + std::to_string(pos + 1) + ": " + msg + ".";
    };
    while (!p.atEnd()) {
        size_t startPos = p.i;
        std::string w = p.word();
        std::string lw = text::lowerAscii(w);
        if (lw == "destroy") {
            p.skipSpace();
            std::string name = text::lowerAscii(p.word());
            if (name == "column") {
                p.skipSpace();
                name = text::lowerAscii(p.word());
            }
            // Here an object wins over a column of the same name, the reverse of the order used
            // for setting properties below.
            int o = def_->objectIndex(name);
            int c = def_->columnIndex(name);
            if (o >= 0) {
                def_->objects.erase(def_->objects.begin() + o);
                // Erasing moves the later objects down one place, so what was compiled for the old
                // list is dropped with it.
                im.resetCompiled();
            } else if (c >= 0) {
                // The column is just taken off the layout. Its entry stays because columns and row
                // values share an index, as in Render's v[c]; removing it would shift the values
                // of the columns after it.
                def_->columns[c].onLayout = false;
            } else {
                return errAt(startPos, "unknown object '" + name + "'");
            }
            im.notify([&](GridListener& l, DataWindow& view) { l.propertyModified(view, name, "destroy"); });
            continue;
        }
        if (lw == "create") return errAt(startPos, "create is not supported");
        p.skipSpace();
        if (p.i >= text.size() || text[p.i] != '=') return errAt(p.i, "expected '=' after '" + w + "'");
        ++p.i;
        std::string value, err;
        if (!p.value(value, err)) return errAt(p.i, err);
        auto dot = w.find('.');
        // Both sides of the first dot must be non-empty: "qty." and ".x" are refused. Later dots
        // belong to the property, so "qty.dddw.name" splits into "qty" and "dddw.name".
        if (dot == std::string::npos || dot == 0 || dot + 1 >= w.size()) return errAt(startPos, "expected object.property");
        std::string obj = text::lowerAscii(w.substr(0, dot));
        std::string prop = text::lowerAscii(w.substr(dot + 1));
        // A property expression must compile.
        auto tab = value.find('\t');
        // The check comes before anything is stored, so a bad expression leaves the old property
        // in place. "table.select" and "values" are exempt because a tab in them is part of the
        // data and doesn't introduce an expression.
        if (tab != std::string::npos && prop != "table.select" && prop != "values") {
            std::string e2;
            if (!im.compile(value.substr(tab + 1), e2)) return errAt(startPos, "bad expression: " + e2);
        }
        std::string e;
        if (obj == "datawindow") {
            if (prop == "table.select") {
                if (SetSQLSelect(value) != 1) return errAt(startPos, "not a select statement");
            } else if (prop == "syntax" || prop == "objects" || prop == "processing") {
                return errAt(startPos, "property '" + prop + "' cannot be set");
            } else {
                e = setGridProperty(*def_, prop, value);
                // The definition holds the filter text as a property; SetFilter passes the same
                // text to the grid itself.
                if (prop == "table.filter") SetFilter(value);
            }
        } else {
            int c = def_->columnIndex(obj);
            int o = def_->objectIndex(obj);
            if (c >= 0) {
                if (prop == "name" || prop == "type" || prop == "id") return errAt(startPos, "property '" + prop + "' cannot be set");
                e = setColumnProperty(def_->columns[c], prop, value);
                if (e.empty()) {
                    // The column's validation is held in compiled form, so it's cleared after a
                    // successful change and can't outlive the text it came from.
                    im.validations[c] = Impl::Compiled{};
                    // A different dropdown source makes the child held for this column obsolete,
                    // along with the note that it was fetched.
                    if (prop == "dddw.name") {
                        im.children.erase(c);
                        im.childFetched.erase(c);
                    }
                }
            } else if (o >= 0) {
                if (prop == "name" || prop == "type") return errAt(startPos, "property '" + prop + "' cannot be set");
                e = setObjectProperty(def_->objects[o], prop, value);
                if (e.empty() && prop == "expression") im.resetCompiled();
            } else {
                return errAt(startPos, "unknown object '" + obj + "'");
            }
        }
        if (!e.empty()) return errAt(startPos, e);
        im.touch();
        im.notify([&](GridListener& l, DataWindow& view) { l.propertyModified(view, obj, prop); });
    }
    return "";
}

namespace {
// Splits a Describe text into its requests (blank separated, keeping
// quoted and parenthesised parts together).
std::vector<std::string> describeItems(const std::string& s) {
    std::vector<std::string> out;
    for (auto& part : splitOutsideQuotes(s, ' '))
        if (!part.empty()) out.push_back(part);
    return out;
}
}  // namespace

// Answers each request in order, one per line, so three requests give two line breaks. "!" marks a
// request that can't be answered and "?" a property that exists but is empty. Properties are read
// as stored, so one with an expression shows its default, tab and expression, not a result for
// some row.
std::string DataGrid::Describe(const std::string& text) const {
    std::string result;
    bool first = true;
    for (auto& item : describeItems(text)) {
        std::string ans = "!";
        std::string li = text::lowerAscii(item);
        if (!def_) {
            ans = "!";
        } else if (li.rfind("evaluate(", 0) == 0 && li.back() == ')') {
            // evaluate('expr', row)
            std::string inner = item.substr(9, item.size() - 10);
            size_t k = 0;
            while (k < inner.size() && std::isspace(static_cast<unsigned char>(inner[k]))) ++k;
            if (k < inner.size() && (inner[k] == '\'' || inner[k] == '"')) {
                char q = inner[k++];
                std::string expr;
                while (k < inner.size() && inner[k] != q) {
                    if (inner[k] == '~' && k + 1 < inner.size()) {
                        ++k;
                        expr += inner[k] == 't' ? '\t' : inner[k];
                    } else {
                        expr += inner[k];
                    }
                    ++k;
                }
                ++k;
                auto comma = inner.find(',', k);
                // The search starts behind the closing quote, so commas inside the expression
                // don't count. Without a row argument the expression is evaluated for row 0.
                long row = comma == std::string::npos ? 0 : std::atol(inner.c_str() + comma + 1);
                std::string err;
                auto e = impl_->compile(expr, err);
                // If the expression doesn't compile, the answer remains "!"; a null result gives
                // an empty line, not "?".
                if (e) {
                    Impl::Ctx ctx(*impl_, impl_->primary);
                    Value v = e->evaluate(ctx, row);
                    ans = v.isNull() ? "" : v.str();
                }
            }
        } else {
            auto dot = item.find('.');
            if (dot != std::string::npos && dot > 0) {
                std::string obj = text::lowerAscii(item.substr(0, dot));
                std::string prop = text::lowerAscii(item.substr(dot + 1));
                std::string v;
                if (obj == "datawindow") {
                    if (prop == "objects") {
                        v.clear();
                        bool any = false;
                        // Columns come first, then objects, separated by tabs. A destroyed column
                        // is missing from this list, though its properties can still be described
                        // by name.
                        for (auto& c : def_->columns)
                            if (c.onLayout) { v += (any ? "\t" : "") + c.name; any = true; }
                        for (auto& o : def_->objects) { v += (any ? "\t" : "") + o.name; any = true; }
                        ans = v;
                    } else if (prop == "syntax") {
                        ans = serializeGridDef(*def_);
                    } else if (getGridProperty(*def_, prop, v)) {
                        ans = v.empty() ? "?" : v;
                    }
                } else {
                    int c = def_->columnIndex(obj);
                    int o = def_->objectIndex(obj);
                    if (c >= 0) {
                        // The id is the column's 1-based position, not a stored property, which
                        // fits with Modify refusing to set it.
                        if (prop == "id") ans = std::to_string(c + 1);
                        else if (getColumnProperty(def_->columns[c], prop, v)) ans = v.empty() ? "?" : v;
                    } else if (o >= 0) {
                        if (getObjectProperty(def_->objects[o], prop, v)) ans = v.empty() ? "?" : v;
                    }
                }
            }
        }
        if (!first) result += "\n";
        result += ans;
        first = false;
    }
    return result;
}

// Gives the property's value for one row, with its expression applied. A row outside the primary
// buffer, such as 0, gets the default part.
std::string DataGrid::propertyFor(const std::string& object, const std::string& prop, long row) const {
    if (!def_) return "";
    return impl_->evalProperty(object, prop, row);
}

int DataGrid::SetTabOrder(const std::string& column, int tabOrder) {
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    return SetTabOrder(c + 1, tabOrder);
}

// Returns the previous tab order, or -1 if the column is out of range, the order is negative or
// there is no definition. Zero is accepted, and other columns aren't checked for the same number.
int DataGrid::SetTabOrder(int column, int tabOrder) {
    if (!def_ || column < 1 || column > impl_->ncols() || tabOrder < 0) return -1;
    ColumnDef& c = def_->columns[column - 1];
    int old = c.tabOrder;
    c.tabOrder = tabOrder;
    impl_->notify([&](GridListener& l, DataWindow& view) { l.propertyModified(view, c.name, "tabsequence"); });
    return old;
}

}  // namespace host
