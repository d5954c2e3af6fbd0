/*
 * Extends the host's DataWindow with what the framework's windows share: the last database error,
 * text marks by code, display masks, required-value labels and name lookups. The formatting
 * methods walk the grid definition, choose columns by their tag property and change the live grid
 * through Modify, so they need a data object set and answer 0 without one. Lookups lower the given
 * name before searching the definition.
 */
#include "framework/uo_dw.h"

#include "framework/global.h"
#include "host/text.h"

namespace framework {

namespace {

using host::text::lowerAscii;

std::string quoteForModify(const std::string& s) {
    std::string out;
    for (char c : s) {
        // The tilde is the escape character in Modify strings, so it is escaped along with the
        // quote: 0'~ becomes 0~'~~. An unescaped quote in a mask would end the format value early.
        if (c == '\'' || c == '~') out += '~';
        out += c;
    }
    return out;
}

}  // namespace

uo_dw::uo_dw(std::string name) : host::DataWindow(std::move(name)) {
    declare("ue_itemchanged");
    // Keeps the code and text of the latest failure in the object, where a caller can read them
    // after the failed call; arguments that were not passed become 0 and "".
    on("dberror", [this](const host::Values& a) -> host::Value {
        il_dberror_code = a.size() > 0 ? static_cast<long>(a[0].lng()) : 0;
        is_dberror_text = a.size() > 1 ? a[1].str() : std::string();
        return host::Value(1);
    });
}

int uo_dw::uf_mark(bool show, const std::string& text, const std::string& code) {
    // There is one text per code: showing a code again replaces its text, and hiding a code that
    // is not set changes nothing in the map.
    if (show)
        marks_[code] = text;
    else
        marks_.erase(code);
    changed("mark");
    return 1;
}

int uo_dw::uf_paid_mark(bool show, const std::string& text, const std::string& code) {
    // An empty code is stored under "1", so markText must be asked for "1" to find such a mark.
    return uf_mark(show, text, code.empty() ? std::string("1") : code);
}

std::string uo_dw::markText(const std::string& code) const {
    auto it = marks_.find(code);
    return it == marks_.end() ? std::string() : it->second;
}

int uo_dw::uf_display_mask() {
    const host::GridDef* def = definition();
    if (!def) return 0;
    int changedCount = 0;
    // Gives an empty mask for a missing or unrelated tag, which leaves that column's format alone;
    // so does an empty mask setting in gvar.
    auto maskFor = [](const host::PropertyMap& props) -> std::string {
        auto it = props.find("tag");
        if (it == props.end()) return {};
        std::string tag = lowerAscii(it->second);
        if (tag == "money" || tag == "calc_money") return gvar.moneymask;
        if (tag == "qty" || tag == "number") return gvar.numbermask;
        return {};
    };
    std::vector<std::pair<std::string, std::string>> todo;
    for (const auto& c : def->columns) {
        std::string m = maskFor(c.props);
        if (!m.empty()) todo.emplace_back(c.name, m);
    }
    for (const auto& o : def->objects) {
        // Only computed fields are taken from the objects, so a text label that carries the same
        // tag is not given a format.
        if (o.kind != host::ObjectDef::Kind::Compute) continue;
        std::string m = maskFor(o.props);
        if (!m.empty()) todo.emplace_back(o.name, m);
    }
    for (const auto& [name, mask] : todo)
        if (Modify(name + ".format='" + quoteForModify(mask) + "'").empty()) ++changedCount;
    return changedCount;
}

int uo_dw::uf_getobjects() {
    is_objects.clear();
    std::string list = Describe("DataWindow.Objects");
    if (list == "!" || list == "?") return 0;
    std::size_t start = 0;
    // Splits at tabs and drops empty names: "a", two tabs and "b" give two entries. The <= lets a
    // list that ends in a tab run one last pass, which finds an empty name and stops.
    while (start <= list.size()) {
        std::size_t tab = list.find('\t', start);
        std::string name = list.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (!name.empty()) is_objects.push_back(name);
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return static_cast<int>(is_objects.size());
}

int uo_dw::uf_changeform() {
    const host::GridDef* def = definition();
    if (!def) return 0;
    int n = 0;
    for (const auto& c : def->columns) {
        auto it = c.props.find("tag");
        if (it == c.props.end() || lowerAscii(it->second) != "nn") continue;
        std::string label = c.name + "_t";
        // A required column without its label object is passed over, so no Modify is tried on a
        // name that does not exist.
        if (def->objectIndex(label) < 0) continue;
        if (Modify(label + ".color='16711680'").empty()) ++n;  // blue label: a required value
    }
    return n;
}

long uo_dw::uf_itemchanged(long row, const std::string& column, const std::string& data) {
    // The handler's result is returned as a long, so a script on ue_itemchanged decides what the
    // caller gets.
    return static_cast<long>(TriggerEvent("ue_itemchanged", {host::Value(row), host::Value(column), host::Value(data)}).lng());
}

bool uo_dw::hasColumn(const std::string& name) const {
    const host::GridDef* def = definition();
    if (!def) return false;
    std::string n = lowerAscii(name);
    // Computed fields count as columns here but other objects, such as labels, do not; hasObject
    // below accepts those.
    return def->columnIndex(n) >= 0 || def->computeIndex(n) >= 0;
}

bool uo_dw::hasObject(const std::string& name) const {
    const host::GridDef* def = definition();
    if (!def) return false;
    std::string n = lowerAscii(name);
    return def->columnIndex(n) >= 0 || def->objectIndex(n) >= 0;
}

std::string uo_dw::updateTable() const {
    const host::GridDef* def = definition();
    // Empty without a definition, otherwise in lower case, so it can be compared directly with the
    // names in the sheet table list.
    return def ? lowerAscii(def->updateTable) : std::string();
}

}  // namespace framework
