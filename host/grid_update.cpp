// The grid's update: the changes written to the update table.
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

// --- update ------------------------------------------------------------------------------------

// The planner: DELETEs for the delete buffer's retrieved rows, then in row
// order (primary, then filter) INSERT for NewModified rows and UPDATE of
// the modified updatable columns for DataModified rows, each found by the
// key's original values (and by the where choice's columns). Each
// statement goes to `take` (type, text, parameters, buffer, row) as it is
// made; the parameters of an insert may be the row's own values. false
// when `take` answers false; `error` set when the grid has nothing to
// update by.
template <class Take>
bool DataGrid::Impl::planUpdate(std::string& error, Take&& take) const {
    error.clear();
    if (!dw.def_) return true;
    const GridDef& d = def();
    const int n = ncols();

    bool anything = !deleted.empty();
    for (const Rows* rs : {&primary, &filtered})
        for (auto& r : *rs)
            if (r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified) anything = true;
    if (!anything) return true;
    if (d.updateTable.empty()) {
        error = "该数据窗口没有可更新的表";
        return true;
    }
    // Which columns go into the statements, decided once.
    std::string table = text::lowerAscii(d.updateTable);
    std::vector<int> upd, keys;
    for (int c = 0; c < n; ++c) {
        const ColumnDef& cd = d.columns[c];
        std::string t = text::lowerAscii(cd.tableName());
        bool ours = t.empty() || t == table;
        if (cd.key && ours) keys.push_back(c);
        if (cd.updatable && !cd.identity && ours) upd.push_back(c);
    }
    if (keys.empty()) {
        error = "该数据窗口没有关键字列";
        return true;
    }
    // An insert of every column in order takes the row's values as they stand.
    bool wholeRow = static_cast<int>(upd.size()) == n;
    for (int i = 0; wholeRow && i < n; ++i) wholeRow = upd[static_cast<size_t>(i)] == i;
    std::string insertSql;
    {
        std::string cols, marks;
        for (int c : upd) {
            if (!cols.empty()) {
                cols += ", ";
                marks += ", ";
            }
            cols += d.columns[c].updateName();
            marks += "?";
        }
        insertSql = "INSERT INTO " + d.updateTable + " (" + cols + ") VALUES (" + marks + ")";
    }
    auto whereFor = [&](const GridRow& r, std::string& sql, Values& params) {
        std::vector<int> cols = keys;
        if (d.where == WhereMode::KeyAndUpdatable) {
            for (int c : upd)
                if (!d.columns[c].key) cols.push_back(c);
        } else if (d.where == WhereMode::KeyAndModified) {
            for (int c : upd)
                if (!d.columns[c].key && r.modified(c)) cols.push_back(c);
        }
        sql += " WHERE ";
        bool firstCond = true;
        for (int c : cols) {
            if (!firstCond) sql += " AND ";
            firstCond = false;
            const Value& v = r.original(c);
            const ColumnDef& col = d.columns[c];
            if (v.isNull()) {
                sql += col.updateName() + " IS NULL";
            } else if (!col.key && col.type == VType::Decimal) {
                // A decimal is compared at the column's scale: the embedded
                // database keeps it in binary floating point, where a sum
                // written by SQL may differ from the value read back in its
                // last bits.
                sql += "round(" + col.updateName() + ", " + std::to_string(col.scale) + ") = round(?, " +
                       std::to_string(col.scale) + ")";
                params.push_back(v);
            } else {
                sql += col.updateName() + " = ?";
                params.push_back(v);
            }
        }
    };
    std::string sql;
    Values params;
    for (size_t i = 0; i < deleted.size(); ++i) {
        const GridRow& r = deleted[i];
        if (r.status != ItemStatus::NotModified && r.status != ItemStatus::DataModified) continue;
        sql = "DELETE FROM " + d.updateTable;
        params.clear();
        whereFor(r, sql, params);
        if (!take(4, sql, params, Buffer::Delete, static_cast<long>(i + 1))) return false;
    }
    for (Buffer b : {Buffer::Primary, Buffer::Filter}) {
        const Rows& rows = buffer(b);
        for (size_t i = 0; i < rows.size(); ++i) {
            const GridRow& r = rows[i];
            long rowNo = static_cast<long>(i + 1);
            if (r.status == ItemStatus::NewModified) {
                if (wholeRow) {
                    if (!take(2, insertSql, r.v, b, rowNo)) return false;
                    continue;
                }
                params.clear();
                for (int c : upd) params.push_back(r.v[c]);
                if (!take(2, insertSql, params, b, rowNo)) return false;
            } else if (r.status == ItemStatus::DataModified) {
                sql = "UPDATE " + d.updateTable + " SET ";
                params.clear();
                bool anyCol = false;
                for (int c : upd) {
                    if (!r.modified(c)) continue;
                    if (anyCol) sql += ", ";
                    sql += d.columns[c].updateName() + " = ?";
                    params.push_back(r.v[c]);
                    anyCol = true;
                }
                if (!anyCol) continue;  // only read-only columns changed
                whereFor(r, sql, params);
                if (!take(3, sql, params, b, rowNo)) return false;
            }
        }
    }
    return true;
}

std::vector<DataGrid::Statement> DataGrid::UpdatePlan(std::string& error) const {
    std::vector<Statement> plan;
    impl_->planUpdate(error, [&](int type, const std::string& sql, const Values& params, Buffer b, long row) {
        plan.push_back(Statement{type, sql, params, b, row});
        return true;
    });
    if (!error.empty()) plan.clear();
    return plan;
}

// The executor: sends the plan's statements through the transaction (the
// script may look at each one first, or skip it), reads an identity back
// after its insert, and stops at the first failure.
int DataGrid::Update(bool accept, bool resetFlags) {
    if (!def_ || !trans_) return -1;
    Impl& im = *impl_;
    if (accept && AcceptText() != 1) return -1;
    if (im.fire("updatestart") == 1) return -1;
    const GridDef& d = *def_;

    if (ModifiedCount() == 0 && im.deleted.empty()) {
        im.fire("updateend", {Value(0L), Value(0L), Value(0L)});
        return 1;
    }
    int identity = -1;
    std::string table = text::lowerAscii(d.updateTable);
    for (int c = 0; c < im.ncols() && identity < 0; ++c) {
        std::string t = text::lowerAscii(d.columns[c].tableName());
        if (d.columns[c].identity && (t.empty() || t == table)) identity = c;
    }
    auto fail = [&](const std::string& sql, Buffer b, long row) {
        im.dbError(sql, b, row);
        return false;
    };
    const bool preview = events_.hasScript("sqlpreview");
    long inserted = 0, updated = 0, deletedN = 0;
    auto run = [&](int type, const std::string& sql, const Values& params, Buffer buffer, long row) {
        if (preview) {
            long bufNo = buffer == Buffer::Primary ? 1 : buffer == Buffer::Delete ? 2 : 3;
            long pv = im.fire("sqlpreview", {Value(static_cast<long>(type)), Value(sql), Value(bufNo), Value(row)});
            if (pv == 1) return false;
            if (pv == 2) return true;
        }
        if (type == 2 && identity >= 0) {
            Value id;
            if (trans_->insertIdentity(sql, params, d.columns[identity].updateName(), id) < 0)
                return fail(sql, buffer, row);
            Rows& rows = im.buffer(buffer);
            if (row >= 1 && row <= static_cast<long>(rows.size())) {
                Value conv;
                GridRow& r = rows[static_cast<size_t>(row - 1)];
                if (im.convertForColumn(d.columns[identity], id, conv)) r.v[identity] = conv;
                else r.v[identity] = id.as(d.columns[identity].type);
            }
        } else if (trans_->execute(sql, params) < 0) {
            return fail(sql, buffer, row);
        }
        if (type != 2 && trans_->SQLNRows == 0) {
            // The row was changed or deleted since it was retrieved.
            trans_->SQLCode = -1;
            trans_->SQLDBCode = kRowChangedDbCode;
            trans_->SQLErrText = type == 4 ? "要删除的行已被其他用户修改或删除" : "要修改的行已被其他用户修改或删除";
            return fail(sql, buffer, row);
        }
        ++(type == 2 ? inserted : type == 3 ? updated : deletedN);
        return true;
    };
    std::string error;
    bool ran = true;
    if (preview) {
        // A script sees each statement first and may change the grid: the
        // plan is made whole before any of it runs.
        std::vector<Statement> plan = UpdatePlan(error);
        for (size_t i = 0; error.empty() && ran && i < plan.size(); ++i)
            ran = run(plan[i].type, plan[i].sql, plan[i].params, plan[i].buffer, plan[i].row);
    } else {
        // Otherwise each statement runs as it is made. The plan finds a
        // reason not to update before its first statement.
        ran = im.planUpdate(error, run);
    }
    if (!error.empty()) {
        trans_->SQLCode = -1;
        trans_->SQLErrText = error;
        im.dbError("", Buffer::Primary, 0);
        return -1;
    }
    if (!ran) return -1;
    if (resetFlags) ResetUpdate();
    im.touch();
    im.fire("updateend", {Value(inserted), Value(updated), Value(deletedN)});
    im.notify([&](GridListener& l, DataWindow& view) { l.rowsChanged(view, 0, 0); });
    return 1;
}

int DataGrid::ResetUpdate() {
    if (!def_) return -1;
    for (Rows* rs : {&impl_->primary, &impl_->filtered})
        for (auto& r : *rs) {
            r.clearFlags();
            if (r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified)
                r.status = ItemStatus::NotModified;
        }
    impl_->deleted.clear();
    impl_->touch();
    return 1;
}

}  // namespace host
