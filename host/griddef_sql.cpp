// Grid definitions: SyntaxFromSQL, a definition from the columns a query describes.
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

// --- SyntaxFromSQL --------------------------------------------------------------------------

std::string SyntaxFromSQL(Transaction& trans, const std::string& sql, const std::string& style,
                          std::string& error) {
    // Clearing error first lets the caller tell success from failure by it: each early return
    // below sets a non-empty message and answers an empty string.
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
    // The rewritten statement serves only the describe call, with one default Value per name
    // found. The definition keeps the caller's own sql, names included.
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
        // A name used twice in the statement is declared once, although params holds a value for
        // each entry of names.
        for (auto& a : def.arguments) dup = dup || a.name == n;
        if (!dup) def.arguments.push_back({n, VType::String, "string"});
    }
    // Columns are laid out left to right, 300 wide with a gap of 10, so x runs 9, 319, 629.
    int x = 9;
    for (size_t i = 0; i < cols.size(); ++i) {
        ColumnDef c;
        std::string n = text::lowerAscii(cols[i].name);
        // Bytes from 0x80 up are kept, so UTF-8 names survive, while other punctuation becomes an
        // underscore: "count(*)" turns into "count___".
        for (auto& ch : n)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || static_cast<unsigned char>(ch) >= 0x80)) ch = '_';
        // The parser refuses names that are empty or start with a digit, so the position names
        // such a column: the third becomes compute_3. A repeated "id" in second place becomes
        // id_2, and the suffix is added again until no column has the name.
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
        // The type text goes through the parser that also reads definitions, so type, length and
        // scale follow from the same text that is stored in typeText.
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

}  // namespace host
