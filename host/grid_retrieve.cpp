// The grid's retrieve: the transaction, the select with its bound
// arguments, the rows read, database errors.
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

// Runs a grid's select and loads the result into the primary buffer. A transaction must be set
// first, since Retrieve answers -1 without one. Retrieve then binds the arguments, runs the query,
// brings each value to its column's type, filters, sorts and tells scripts and listeners. The
// select with its ? marks is cached beside the names it came from, and is rebuilt when the
// definition's select text differs. Failures go through dbError, which reads the text left on the
// transaction.
void DataGrid::Impl::bindSelect() {
    if (boundSelectFor == def().select && !boundSelect.empty()) return;
    boundSelectFor = def().select;
    boundSelect = bindNamedArguments(def().select, boundNames);
}

// Needs a transaction, as the error text and code are read from it. A script answering 1 to
// dberror, or quietErrors, keeps the message box away; the text then goes to lastMessage_. The
// answer is false in either case.
bool DataGrid::Impl::dbError(const std::string& sql, Buffer b, long row) {
    Transaction& t = *dw.trans_;
    long bufNo = b == Buffer::Primary ? 1 : b == Buffer::Delete ? 2 : 3;
    long ans = fire("dberror", {Value(static_cast<long>(t.SQLDBCode)), Value(t.SQLErrText), Value(sql),
                                Value(bufNo), Value(row)});
    std::string text = t.SQLErrText.empty() ? "数据库操作失败" : t.SQLErrText;
    if (ans != 1 && !quietErrors) showMessage("数据库错误", text, Icon::StopSign);
    else dw.lastMessage_ = text;
    return false;
}

// --- transaction and retrieve -------------------------------------------------------------

int DataGrid::SetTransObject(Transaction& trans) { return SetTransObject(&trans); }

int DataGrid::SetTransObject(Transaction* trans) {
    if (!def_ || !trans) return -1;
    trans_ = trans;
    // An updatable grid learns its decimal columns' declared precision now,
    // so that entry on a new sheet refuses what the table cannot hold.
    if (!impl_->limitsLearned && !def_->updateTable.empty() && !text::trimSpace(def_->select).empty()) {
        impl_->bindSelect();
        std::vector<ColumnInfo> cols;
        // A describe that fails is no error here: the limits stay unlearned and Retrieve takes
        // them from the result's columns.
        if (trans->describe(impl_->boundSelect, {}, cols)) impl_->learnLimits(cols);
    }
    // A child that already has a transaction keeps its own.
    for (auto& [c, ch] : impl_->children)
        if (!ch->transObject()) ch->SetTransObject(trans);
    impl_->fetchChildren();
    return 1;
}

long DataGrid::Retrieve(const Values& args) {
    if (!def_ || !trans_) return -1;
    Impl& im = *impl_;
    // The children and compiled state belong to the definition being replaced, so they are dropped
    // with it.
    if (im.crosstabSource) {
        // a crosstab retrieves its source rows with the definition as written
        def_ = im.crosstabSource;
        im.crosstabSource.reset();
        im.children.clear();
        im.childFetched.clear();
        im.resetCompiled();
    }
    editPending_ = false;
    long start = im.fire("retrievestart");
    if (start == 1) return -1;
    // A script answering 2 to retrievestart keeps the present rows and adds the new ones after
    // them, as retrieveAppend does.
    bool append = start == 2 || def_->retrieveAppend;
    // The rows given up keep their storage for the rows read now, in order.
    Rows spare;
    size_t nextSpare = 0;
    if (!append) {
        spare = std::move(im.primary);
        im.primary.clear();
        im.filtered.clear();
        im.deleted.clear();
        im.touch();
    }
    // The old rows are given up by now, so an error before the query leaves the buffers empty
    // unless rows are being appended.
    ++im.structure;
    if (text::trimSpace(def_->select).empty()) {
        trans_->SQLCode = -1;
        trans_->SQLErrText = "该数据窗口没有检索语句";
        im.dbError(def_->select, Buffer::Primary, 0);
        return -1;
    }
    im.bindSelect();
    Values params;
    params.reserve(im.boundNames.size());
    // One parameter is made for each ? mark, in order. A select using :a twice has the names a, a
    // and gets the same value twice.
    for (auto& n : im.boundNames) {
        int ai = -1;
        for (size_t i = 0; i < def_->arguments.size(); ++i)
            if (def_->arguments[i].name == n) ai = static_cast<int>(i);
        if (ai < 0) {
            trans_->SQLCode = -1;
            trans_->SQLErrText = "检索语句的参数“:" + n + "”没有定义";
            im.dbError(def_->select, Buffer::Primary, 0);
            return -1;
        }
        // An argument the caller left out is passed as a null of its declared type; values beyond
        // the declared arguments are not looked at.
        Value v = ai < static_cast<int>(args.size()) ? args[ai] : Value::null(def_->arguments[ai].type);
        if (!v.isNull() && v.type() != def_->arguments[ai].type) v = v.as(def_->arguments[ai].type);
        params.push_back(std::move(v));
    }
    // A copy, so that conditions added for this run do not get into the cached select.
    std::string sql = im.boundSelect, conditionError;
    if (!conditionedSelect(sql, params, conditionError)) {
        trans_->SQLCode = -1;
        trans_->SQLErrText = conditionError;
        im.dbError(sql, Buffer::Primary, 0);
        return -1;
    }
    auto rs = trans_->query(sql, params);
    if (!rs) {
        im.dbError(sql, Buffer::Primary, 0);
        return -1;
    }
    if (!im.limitsLearned) im.learnLimits(rs->columns());
    const int n = im.ncols();
    const int rn = static_cast<int>(rs->columns().size());
    // Result columns beyond the grid's are not taken; grid columns beyond the result's are set to
    // null below.
    const int m = std::min(n, rn);
    // How each column's values are brought to the column's type, decided once.
    std::vector<VType> types(n);
    std::vector<int> scales(n, -1);
    for (int i = 0; i < n; ++i) {
        types[i] = def_->columns[i].type;
        if (types[i] == VType::Decimal) scales[i] = def_->columns[i].scale;
    }
    const bool perRow = events_.hasScript("retrieverow");
    // A grid retrieved again most often gets as many rows as the last time;
    // a database that has read the whole result already (PostgreSQL) tells
    // how many there are.
    const size_t known = trans_->SQLNRows > 0 ? static_cast<size_t>(trans_->SQLNRows) : 0;
    im.primary.reserve(im.primary.size() + std::max(im.lastRetrieved, known));
    int r;
    while ((r = rs->next()) == 1) {
        GridRow row;
        // The reused storage still holds an old row's values. takeRow fills the first m and the
        // loop after it sets the rest to null, so none of them remain.
        if (nextSpare < spare.size()) row.v = std::move(spare[nextSpare++].v);
        row.v.resize(static_cast<size_t>(n));
        rs->takeRow(row.v.data(), m);
        for (int i = 0; i < m; ++i) {
            Value& v = row.v[static_cast<size_t>(i)];
            if (v.type() != types[i]) {
                if (v.isNull()) v = Value::null(types[i]);
                else v = v.as(types[i]);
            }
            // Only surplus places are rounded off: at scale 2, 1.237 becomes 1.24, while 1.5 stays
            // as it is.
            if (scales[i] >= 0)
                if (const Decimal* d = v.decimalPtr(); d && d->scale() > scales[i]) v = Value(d->round(scales[i]));
        }
        for (int i = m; i < n; ++i) row.v[static_cast<size_t>(i)] = Value::null(types[i]);
        im.primary.push_back(std::move(row));
        // The row is already in the buffer when the script sees it, so an answer of 1 stops the
        // reading but keeps that row.
        if (perRow && im.fire("retrieverow", {Value(static_cast<long>(im.primary.size()))}) == 1) break;
    }
    im.touch();
    // Counted before the filter, because the next retrieve reserves room for the rows read, not
    // for those shown.
    im.lastRetrieved = im.primary.size();
    // Rows read before the failure stay in the buffer, so the current row has to be fitted to
    // them.
    if (r == -1) {
        im.dbError(sql, Buffer::Primary, 0);
        im.fixCurrentRow();
        return -1;
    }
    if (def_->style == "crosstab" && !def_->crosstab.values.empty()) {
        std::string err;
        if (!im.buildCrosstab(err)) {
            trans_->SQLCode = -1;
            trans_->SQLErrText = err;
            im.dbError(def_->select, Buffer::Primary, 0);
            return -1;
        }
    }
    if (!text::trimSpace(def_->filter).empty()) im.applyFilter();
    if (!text::trimSpace(def_->sort).empty()) im.applySort();
    // A retrieve makes the first row current.
    long old = curRow_;
    curRow_ = im.primary.empty() ? 0 : 1;
    editText_ = im.editTextOf(curRow_, curCol_);
    // The event depends on the row number, not on the row's content: going from row 5 to 1 fires
    // it, staying on 1 does not.
    if (curRow_ != old && curRow_ > 0) im.fire("rowfocuschanged", {Value(curRow_)});
    long count = RowCount();
    im.fire("retrieveend", {Value(count)});
    im.fetchChildren();
    im.notify([&](GridListener& l, DataWindow& view) { l.rowsRetrieved(view, count); });
    return count;
}

// Empties the buffers without writing anything to the database; the definition and the transaction
// stay set.
int DataGrid::Reset() {
    Impl& im = *impl_;
    im.primary.clear();
    im.filtered.clear();
    im.deleted.clear();
    ++im.structure;
    im.touch();
    curRow_ = 0;
    editPending_ = false;
    editText_.clear();
    im.notify([&](GridListener& l, DataWindow& view) { l.gridReset(view); });
    return 1;
}

std::string DataGrid::GetSQLSelect() const { return def_ ? def_->select : std::string(); }

namespace {
// Looks at the first word only, after opening parentheses: "((Select a" passes, "selection" does
// not.
bool looksLikeSelect(const std::string& sql) {
    std::string t = text::trimSpace(sql);
    while (!t.empty() && t[0] == '(') t = text::trimSpace(t.substr(1));
    std::string w;
    for (char c : t) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        w += c;
    }
    w = text::lowerAscii(std::move(w));
    return w == "select" || w == "with";
}
}  // namespace

// Conditions added for the old select are dropped with it. The bound text needs no reset, as
// bindSelect notices the changed text.
int DataGrid::SetSQLSelect(const std::string& sql) {
    if (!def_ || !looksLikeSelect(sql)) return -1;
    def_->select = sql;
    selectConditions_.clear();
    return 1;
}

}  // namespace host
