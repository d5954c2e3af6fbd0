// Crosstab grids: one row per row key with the value columns of every
// column key.
#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <numeric>
#include <regex>

#include "host/controls.h"
#include "host/grid_internal.h"
#include "host/message.h"
#include "host/object.h"
#include "host/ui.h"
#include "host/value_text.h"

namespace host {

// Turns the source rows into a crosstab and puts the result in place of the grid's definition and
// rows. buildCrosstab compiles the key and value expressions, gathers the source rows into cells
// by row key and column key, creates the result columns, has layoutCrosstab place them, and
// evaluates the values per cell. It records in crosstabValueColumns which result columns belong to
// which value, and crosstabSum adds those up for one row. The source definition and rows must stay
// in place until the last cell is evaluated, because the expressions read them.
Value DataGrid::Impl::crosstabSum(int n, long row, const Rows& rows) {
    if (n < 1 || n > static_cast<int>(crosstabValueColumns.size())) return Value();
    if (row < 1 || row > static_cast<long>(rows.size())) return Value();
    Value total;
    for (int c : crosstabValueColumns[n - 1]) {
        const Value& v = rows[row - 1].v[c];
        if (v.isNull()) continue;
        // The total starts empty, not at zero, so a row whose cells are all null gives an empty
        // Value.
        total = total.isNull() ? v : total + v;
    }
    return total;
}

namespace {

// Returns 1 when the property starts with a number, so "120px" gives 120. Otherwise it returns 0
// and leaves out as the caller set it.
int intProp(const PropertyMap& props, const char* name, int& out) {
    auto it = props.find(name);
    if (it == props.end()) return 0;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    if (end == it->second.c_str()) return 0;
    out = static_cast<int>(v);
    return 1;
}

void setPlace(PropertyMap& props, int x, int y, int width, int height) {
    props["x"] = std::to_string(x);
    props["y"] = std::to_string(y);
    props["width"] = std::to_string(width);
    props["height"] = std::to_string(height);
}

// A column heading of a crosstab: the heading's '@' replaced by the key.
std::string keyHeading(const std::string& heading, const std::string& key) {
    std::string out;
    for (char c : heading) {
        if (c == '@') out += key;
        else out += c;
    }
    return out;
}

}  // namespace

// Places the crosstab's generated objects when the row columns are placed:
// per column key a group of value columns after the row columns, headed by
// the key (one header row per key part when the definition gives headings)
// above the value labels; the detail computes without a place follow the
// last group.
void DataGrid::Impl::layoutCrosstab(GridDef& result, const std::vector<int>& rowCols,
                                      const std::vector<std::vector<std::string>>& keyParts,
                                      const std::vector<int>& keyOrder, const std::vector<std::string>& valueNames) {
    const CrosstabDef& ct = result.crosstab;
    const int rowH = 80;
    // One header row per heading, with the value labels below: two headings put the labels at y
    // 160, none puts them at 80 under the single key row.
    const int headerRows = ct.headers.empty() ? 1 : static_cast<int>(ct.headers.size());
    const int labelY = headerRows * rowH;
    int right = 0;
    bool placed = false;
    // Column i of the result is row column i, because buildCrosstab adds the row columns first and
    // in this order. One of them with a positive width is enough to count as placed.
    for (size_t i = 0; i < rowCols.size(); ++i) {
        int x = 0, w = 0;
        if (intProp(result.columns[i].props, "width", w) && w > 0) {
            intProp(result.columns[i].props, "x", x);
            right = std::max(right, x + w);
            placed = true;
            int li = result.objectIndex(result.columns[i].name + "_t");
            if (li >= 0) result.objects[static_cast<size_t>(li)].props["y"] = std::to_string(labelY);
        }
    }
    const int width = ct.width > 0 ? ct.width : 240;
    const int nv = static_cast<int>(valueNames.size());
    // The gap after the last value column is taken off: two values of width 240 give 2 * 250 - 10
    // = 490.
    const int groupW = nv * (width + 10) - 10;
    for (size_t k = 0; k < keyOrder.size(); ++k) {
        // With right at 300 and groups of 490, the first group starts at 310 and the second at
        // 810.
        const int x0 = right + 10 + static_cast<int>(k) * (groupW + 10);
        // keyParts is in the order the keys were found, keyOrder in the order they are shown, so k
        // must go through keyOrder here.
        const std::vector<std::string>& parts = keyParts[static_cast<size_t>(keyOrder[k])];
        std::string key = "crosstab_key_" + std::to_string(k + 1);
        int ki = result.objectIndex(key);
        if (!ct.headers.empty()) {
            std::string joined;
            for (size_t p = 0; p < parts.size(); ++p) {
                std::string text = keyHeading(p < ct.headers.size() ? ct.headers[p] : "@", parts[p]);
                joined += (joined.empty() ? "" : " ") + text;
                // A key part beyond the last heading gets no header row of its own and appears
                // just in the joined text.
                if (p >= ct.headers.size()) continue;
                ObjectDef head;
                head.kind = ObjectDef::Kind::Text;
                head.name = key + "_" + std::to_string(p + 1);
                head.band = "header";
                head.props["text"] = text;
                head.props["alignment"] = "2";
                if (placed) setPlace(head.props, x0, static_cast<int>(p) * rowH, groupW, rowH - 8);
                result.objects.push_back(head);
            }
            // the key as one text stays for scripts; the rows above show it
            if (ki >= 0) {
                result.objects[static_cast<size_t>(ki)].props["text"] = joined;
                result.objects[static_cast<size_t>(ki)].props["visible"] = "0";
            }
        } else if (placed && ki >= 0) {
            result.objects[static_cast<size_t>(ki)].props["alignment"] = "2";
            setPlace(result.objects[static_cast<size_t>(ki)].props, x0, 0, groupW, rowH - 8);
        }
        // Read after the branch above, so that with headings the columns get the joined heading
        // text and not the bare key.
        std::string heading = ki >= 0 ? result.objects[static_cast<size_t>(ki)].props["text"] : std::string();
        for (int v = 0; v < nv; ++v) {
            // Must follow the naming in buildCrosstab, since the columns are found by name: amount
            // for the first key, amount_1 for the second.
            std::string name = k == 0 ? valueNames[static_cast<size_t>(v)]
                                      : valueNames[static_cast<size_t>(v)] + "_" + std::to_string(k);
            int ci = result.columnIndex(name);
            if (ci < 0) continue;
            ColumnDef& c = result.columns[static_cast<size_t>(ci)];
            c.props["crosstab.key"] = heading;
            if (!placed) continue;
            const int x = x0 + v * (width + 10);
            c.props["format"] = "#,##0.00";
            c.props["alignment"] = "1";
            setPlace(c.props, x, 0, width, rowH - 8);
            int li = result.objectIndex(name + "_t");
            if (li >= 0) {
                result.objects[static_cast<size_t>(li)].props["alignment"] = "2";
                setPlace(result.objects[static_cast<size_t>(li)].props, x, labelY, width, rowH - 8);
            }
        }
    }
    if (!placed) return;
    // The first free x after the groups: with right at 300 and two groups of 490 it is 310 + 1000
    // = 1310.
    int next = right + 10 + static_cast<int>(keyOrder.size()) * (groupW + 10);
    for (ObjectDef& o : result.objects) {
        // A compute that has its own x keeps its place and takes no room in this row.
        if (o.kind != ObjectDef::Kind::Compute || o.band != "detail" || o.props.count("x")) continue;
        setPlace(o.props, next, 0, width + 40, rowH - 8);
        int li = result.objectIndex(o.name + "_t");
        if (li >= 0) setPlace(result.objects[static_cast<size_t>(li)].props, next, labelY, width + 40, rowH - 8);
        next += width + 50;
    }
    if (!result.props.count("header.height")) result.props["header.height"] = std::to_string(labelY + rowH);
}

// Returns false with a message in error when a row name is unknown or an expression does not
// compile. Those checks come before the first change to the grid, so a failed call leaves its
// definition and rows as they were.
bool DataGrid::Impl::buildCrosstab(std::string& error) {
    const GridDef& src = def();
    const CrosstabDef& ct = src.crosstab;
    std::vector<int> rowCols;
    for (auto& r : ct.rows) {
        int c = src.columnIndex(text::lowerAscii(text::trimSpace(r)));
        if (c < 0) {
            error = "交叉表的行“" + r + "”不是数据窗口的列";
            return false;
        }
        rowCols.push_back(c);
    }
    std::vector<std::unique_ptr<Expression>> keyExprs, valueExprs;
    for (auto& k : ct.columns) {
        auto e = compile(k, error);
        if (!e) {
            // The right side is built before the assignment, so the compiler's own message ends up
            // inside the new one.
            error = "交叉表的列表达式“" + k + "”有误（" + error + "）";
            return false;
        }
        keyExprs.push_back(std::move(e));
    }
    for (auto& v : ct.values) {
        auto e = compile(v, error);
        if (!e) {
            error = "交叉表的值表达式“" + v + "”有误（" + error + "）";
            return false;
        }
        valueExprs.push_back(std::move(e));
    }
    // Source rows by row key and column key.
    Ctx sctx(*this, primary);
    // Row and column keys are numbered as they are first met. cells uses these numbers, and the
    // sorting below orders lists of them without renumbering.
    std::map<std::string, long> rowIndex;      // row key text -> result row
    std::vector<std::vector<Value>> rowKeyValues;
    std::vector<std::string> colKeys;
    std::map<std::string, int> colIndex;
    std::map<std::pair<long, int>, Rows> cells;
    std::vector<std::vector<std::string>> colKeyParts;
    for (long r = 1; r <= static_cast<long>(primary.size()); ++r) {
        std::string rk;
        std::vector<Value> rkv;
        for (int c : rowCols) {
            rkv.push_back(primary[r - 1].v[c]);
            // The separator keeps the parts apart: "ab" with "c" and "a" with "bc" would otherwise
            // make the same key.
            rk += primary[r - 1].v[c].str() + '\x1f';
        }
        std::string ck;
        std::vector<std::string> parts;
        for (auto& e : keyExprs) {
            parts.push_back(e->evaluate(sctx, r).str());
            ck += parts.back() + '\x1f';
        }
        // The new number is the current size of rowKeyValues, so the map and the vector have to
        // grow together; colIndex and colKeys work the same way.
        auto [ri, newRow] = rowIndex.try_emplace(rk, static_cast<long>(rowKeyValues.size()));
        if (newRow) rowKeyValues.push_back(rkv);
        auto [ci, newCol] = colIndex.try_emplace(ck, static_cast<int>(colKeys.size()));
        if (newCol) {
            colKeys.push_back(ck);
            colKeyParts.push_back(parts);
        }
        // The cell holds copies of the full source rows, because the value expressions are
        // evaluated over them later.
        cells[{ri->second, ci->second}].push_back(primary[r - 1]);
    }
    // Column keys in text order.
    std::vector<int> colOrder(colKeys.size());
    std::iota(colOrder.begin(), colOrder.end(), 0);
    // Compared as text, so the key 10 comes before the key 9.
    std::sort(colOrder.begin(), colOrder.end(), [&](int a, int b) { return compareText(colKeys[a], colKeys[b]) < 0; });
    // The result definition: the row columns, then per column key the values.
    auto result = std::make_shared<GridDef>(src);
    result->style = "crosstab";
    result->select = src.select;
    result->columns.clear();
    result->updateTable.clear();
    // The row columns have to come first: the layout and the filling of the result rows both
    // address them by their position in rowCols.
    for (int c : rowCols) result->columns.push_back(src.columns[c]);
    // Each value column is named after the column it sums: a value that is
    // one aggregate of one column claims that column's name first, any
    // other value takes the first column it reads (name_vN when taken).
    std::vector<std::string> valueNames(ct.values.size());
    auto taken = [&](const std::string& n) {
        return std::find(valueNames.begin(), valueNames.end(), n) != valueNames.end();
    };
    // Matches an aggregate of a single name, such as sum(amount for crosstab), and captures
    // amount. With sum(price * qty for crosstab) there is no match, and the second loop names the
    // value.
    static const std::regex bare(R"(^\s*[a-z_]+\s*\(\s*([a-z0-9_]+)\s+for\s+crosstab\s*\)\s*$)");
    for (size_t v = 0; v < ct.values.size(); ++v) {
        std::smatch m;
        std::string t = text::lowerAscii(ct.values[v]);
        if (std::regex_match(t, m, bare) && src.columnIndex(m[1].str()) >= 0 && !taken(m[1].str()))
            valueNames[v] = m[1].str();
    }
    // The column name found earliest in the text wins: sum(price * qty for crosstab) becomes
    // price, or price_v2 if it is the second value and price is taken.
    for (size_t v = 0; v < ct.values.size(); ++v) {
        if (!valueNames[v].empty()) continue;
        std::string name;
        std::string t = text::lowerAscii(ct.values[v]);
        for (auto& col : src.columns) {
            size_t p = t.find(col.name);
            if (p != std::string::npos &&
                (name.empty() || p < t.find(name)))
                name = col.name;
        }
        if (name.empty()) name = "value_" + std::to_string(v + 1);
        if (taken(name)) name += "_v" + std::to_string(v + 1);
        valueNames[v] = name;
    }
    crosstabValueColumns.assign(ct.values.size(), {});
    crosstabKeys.clear();
    // Key headings carried over from the copied definition go first, since the loop below adds one
    // for every key in the present data under the same names.
    result->objects.erase(std::remove_if(result->objects.begin(), result->objects.end(),
                                         [](const ObjectDef& o) { return o.name.rfind("crosstab_key_", 0) == 0; }),
                          result->objects.end());
    for (size_t k = 0; k < colOrder.size(); ++k) {
        std::string keyText;
        for (auto& part : colKeyParts[colOrder[k]]) keyText += (keyText.empty() ? "" : " ") + part;
        crosstabKeys.push_back(keyText);
        ObjectDef head;
        head.kind = ObjectDef::Kind::Text;
        head.name = "crosstab_key_" + std::to_string(k + 1);
        head.band = "header";
        head.props["text"] = keyText;
        result->objects.push_back(head);
        for (size_t v = 0; v < ct.values.size(); ++v) {
            ColumnDef c;
            // The first key's columns have the plain names, so a script can address them without a
            // suffix; later keys append their zero-based position.
            c.name = k == 0 ? valueNames[v] : valueNames[v] + "_" + std::to_string(k);
            c.dbName = c.name;
            c.typeText = "number";
            c.type = VType::Decimal;
            c.typeText = "decimal(8)";
            c.scale = 8;
            c.band = "detail";
            // Taken before the push_back, so it is the index of the column about to be added.
            // crosstabValueColumns[v][k] is thus value v under the key shown at position k.
            crosstabValueColumns[v].push_back(static_cast<int>(result->columns.size()));
            result->columns.push_back(c);
            ObjectDef label;
            label.kind = ObjectDef::Kind::Text;
            label.name = c.name + "_t";
            label.band = "header";
            label.props["text"] = v < ct.valueLabels.size() ? ct.valueLabels[v] : c.name;
            // A text object of this name in the source definition is kept, with its own wording,
            // in place of the generated label.
            if (result->objectIndex(label.name) < 0) result->objects.push_back(label);
        }
    }
    // Runs after the columns, labels and key headings exist, because it looks them up by name.
    layoutCrosstab(*result, rowCols, colKeyParts, colOrder, valueNames);
    // Result rows in the order of their row keys.
    std::vector<long> rowOrder(rowKeyValues.size());
    std::iota(rowOrder.begin(), rowOrder.end(), 0);
    // Nulls sort first. Values that are equal or cannot be compared pass the decision to the next
    // row column, and if none decides, the stable sort keeps the order in which the keys were met.
    std::stable_sort(rowOrder.begin(), rowOrder.end(), [&](long a, long b) {
        for (size_t i = 0; i < rowCols.size(); ++i) {
            const Value &x = rowKeyValues[a][i], &y = rowKeyValues[b][i];
            if (x.isNull() != y.isNull()) return x.isNull();
            if (x.isNull()) continue;
            auto o = compare(x, y);
            if (o && *o != 0) return *o < 0;
        }
        return false;
    });
    Rows out;
    const int ncol = static_cast<int>(result->columns.size());
    for (long r : rowOrder) {
        GridRow g;
        g.v.assign(ncol, Value());
        for (size_t i = 0; i < rowCols.size(); ++i) g.v[i] = rowKeyValues[r][i];
        for (size_t k = 0; k < colOrder.size(); ++k) {
            // The lookup needs the number the key got when it was found, colOrder[k], while the
            // target column goes by the shown position k.
            auto it = cells.find({r, colOrder[k]});
            for (size_t v = 0; v < valueExprs.size(); ++v) {
                int c = crosstabValueColumns[v][k];
                if (it == cells.end()) {
                    // A combination without source rows is null, not zero, and crosstabSum passes
                    // over it.
                    g.v[c] = Value::null(VType::Decimal);
                    continue;
                }
                // The context's rows are just those of this cell, and evaluation starts at the
                // first of them. A cell exists only once a row has been put in it, so row 1 is
                // there.
                Ctx cctx(*this, it->second);
                Value val = valueExprs[v]->evaluate(cctx, 1);
                g.v[c] = val.isNull() ? Value::null(VType::Decimal) : val.as(VType::Decimal);
            }
        }
        out.push_back(std::move(g));
    }
    // From here on the grid has the result's columns. The source definition is kept in
    // crosstabSource, as dw.def_ no longer holds it.
    crosstabSource = dw.def_;
    dw.def_ = result;
    // The children are stored by column index, and the same index can now mean another column.
    // Compiled expressions belong to the old definition as well.
    children.clear();
    childFetched.clear();
    resetCompiled();
    primary = std::move(out);
    // Rows in these buffers still have the source's columns and would not fit the new definition.
    filtered.clear();
    deleted.clear();
    return true;
}

}  // namespace host
