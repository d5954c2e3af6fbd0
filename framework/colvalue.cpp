/*
 * Sets one column of a grid to the result of a formula, row by row. pub_f_colvalue() hands the
 * grid's address to the window, open() offers its columns, and apply() writes straight into the
 * caller's grid. evaluateOnGrid() does the computing: GridNames binds the names in the formula to
 * the grid's definition, and GridRows supplies their values. The caller learns through
 * Message.StringParm whether any cell was written.
 */
#include "framework/colvalue.h"

#include "framework/func.h"
#include "framework/global.h"
#include "framework/register.h"
#include "host/expr.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework {

namespace {

using host::text::lowerAscii;
using host::text::trimSpace;

// Names of an expression bound to a grid's columns and computed fields.
class GridNames : public host::NameResolver {
public:
    explicit GridNames(const host::GridDef& def) : def_(def) {}
    // A column is looked up first and so hides a computed field of the same name. The index of a
    // computed field is its place among the computed fields, not among all objects;
    // GridRows::computedValue() relies on that.
    host::NameRef resolve(const std::string& name) const override {
        host::NameRef r;
        int c = def_.columnIndex(name);
        if (c >= 0) {
            r.kind = host::NameRef::Column;
            r.index = c;
            r.type = def_.columns[static_cast<std::size_t>(c)].type;
            return r;
        }
        int k = def_.computeIndex(name);
        if (k >= 0) {
            r.kind = host::NameRef::Computed;
            r.index = k;
        }
        return r;
    }

private:
    const host::GridDef& def_;
};

// Reads the live grid, not a copy. computes_ turns the number of a computed field into its place
// in the definition's objects: with {2, 5}, index 1 means objects[5]. The constructor needs a grid
// with a definition, which evaluateOnGrid() checks beforehand.
class GridRows : public host::EvalContext {
public:
    explicit GridRows(const host::DataGrid& dw) : dw_(dw), computes_(dw.definition()->computeObjects()) {}
    // Indexes in the definition start at 0 and grid columns at 1, so index 0 reads column 1.
    host::Value columnValue(int index, long row) const override { return dw_.GetItem(row, index + 1); }
    host::Value computedValue(int index, long row) const override {
        if (index < 0 || static_cast<std::size_t>(index) >= computes_.size()) return host::Value();
        return dw_.GetItem(row, dw_.definition()->objects[static_cast<std::size_t>(computes_[static_cast<std::size_t>(index)])].name);
    }
    long rowCount() const override { return dw_.RowCount(); }
    long currentRow() const override { return dw_.GetRow(); }

private:
    const host::DataGrid& dw_;
    std::vector<int> computes_;
};

}  // namespace

// On false, out is left untouched. A null result still answers true, so the caller has to test for
// it. The expression is compiled anew on each call.
bool evaluateOnGrid(const host::DataGrid& dw, const std::string& expression, long row, host::Value& out,
                    std::string& error) {
    const host::GridDef* def = dw.definition();
    if (!def) {
        error = "grid without a definition";
        return false;
    }
    GridNames names(*def);
    auto e = host::Expression::compile(expression, names, error);
    if (!e) return false;
    GridRows rows(dw);
    out = e->evaluate(rows, row);
    return true;
}

pub_w_colvalue::pub_w_colvalue()
    : w_response("pub_w_colvalue"),
      ddlb_column("ddlb_column"),
      sle_formula("sle_formula"),
      cb_ok("cb_ok", "确定(&O)"),
      cb_cancel("cb_cancel", "取消(&C)") {
    Title = "按公式设置列值";
    add(ddlb_column);
    add(sle_formula);
    add(cb_ok);
    add(cb_cancel);
    cb_ok.on("clicked", [this](const host::Values&) {
        // A negative count keeps the dialog open for another try. A count of 0 closes it with "",
        // which the caller cannot tell from a cancel.
        long n = apply();
        if (n >= 0) {
            answered_ = true;
            host::CloseWithReturn(this, host::Parm(n > 0 ? std::string("1") : std::string()));
        }
        return host::Value(n);
    });
    cb_cancel.on("clicked", [this](const host::Values&) {
        answered_ = true;
        host::CloseWithReturn(this, host::Parm(std::string()));
        return host::Value(0);
    });
}

long pub_w_colvalue::open() {
    w_response::open();
    auto* p = host::Message().object<pub_s_colvalue>();
    dw_ = p ? p->dw : nullptr;
    if (!dw_ || !dw_->definition()) {
        answered_ = true;
        host::CloseWithReturn(this, host::Parm(std::string()));
        return 0;
    }
    for (const auto& c : dw_->definition()->columns) {
        // Columns without a positive tab order are not offered.
        if (c.tabOrder <= 0) continue;
        // Describe answers "!" or "?" when there is no usable heading; the column name then stands
        // in. An entry reads like "Price [price]", and apply() takes the name back out of the
        // brackets.
        std::string label = dw_->Describe(c.name + "_t.text");
        if (label == "!" || label == "?") label = c.name;
        ddlb_column.AddItem(label + " [" + c.name + "]");
    }
    if (ddlb_column.TotalItems() > 0) ddlb_column.SelectItem(1);
    return 0;
}

long pub_w_colvalue::close() {
    if (!answered_) host::Message().StringParm.clear();
    return host::defaultResult();
}

long pub_w_colvalue::apply() {
    std::string item = ddlb_column.Text();
    // Searched from the end, so brackets in the heading do no harm: "Price [net] [price]" gives
    // price.
    std::size_t a = item.rfind('['), b = item.rfind(']');
    std::string column = a != std::string::npos && b != std::string::npos && b > a ? item.substr(a + 1, b - a - 1) : "";
    column = lowerAscii(trimSpace(column));
    if (column.empty() || dw_->definition()->columnIndex(column) < 0) {
        host::MessageBox(gvar.apptitle, "请选择要设置的列！", host::Icon::Exclamation, host::Buttons::OK, 1);
        return -1;
    }
    std::string formula = trimSpace(sle_formula.Text());
    if (formula.empty()) {
        host::MessageBox(gvar.apptitle, "请输入公式！", host::Icon::Exclamation, host::Buttons::OK, 1);
        return -1;
    }
    long written = 0;
    // Compiling does not depend on the row, so a wrong formula is told at row 1, before anything
    // is written; an empty grid answers 0 without testing it. Row 2 is computed after row 1 is
    // written, so a formula that looks across rows reads the new values.
    for (long r = 1; r <= dw_->RowCount(); ++r) {
        host::Value v;
        std::string error;
        if (!evaluateOnGrid(*dw_, formula, r, v, error)) {
            host::MessageBox(gvar.apptitle, "公式不正确：" + error, host::Icon::Exclamation, host::Buttons::OK, 1);
            return -1;
        }
        // A null result leaves the cell's old value and is not counted.
        if (v.isNull()) continue;
        if (dw_->SetItem(r, column, v) == 1) ++written;
    }
    return written;
}

int pub_u_func::pub_f_colvalue(host::DataGrid& dw, const std::string& kind, const std::string& what) {
    host::Message().StringParm.clear();
    pub_s_colvalue p;
    // Only the address is passed, so changes show in the caller's grid at once.
    p.dw = &dw;
    p.kind = kind;
    p.what = what;
    if (!host::WindowRegistry::has("pub_w_colvalue")) registerWindows();
    host::OpenWithParm("pub_w_colvalue", host::Parm::object(p));
    return host::Message().StringParm.empty() ? 0 : 1;
}

}  // namespace framework
