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
// key's original values (and by the where choice's columns).
std::vector<DataGrid::Statement> DataGrid::UpdatePlan(std::string& error) const {
    error.clear();
    std::vector<Statement> plan;
    if (!def_) return plan;
    const Impl& im = *impl_;
    const GridDef& d = *def_;
    const int n = im.ncols();

    bool anything = !im.deleted.empty();
    for (const Rows* rs : {&im.primary, &im.filtered})
        for (auto& r : *rs)
            if (r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified) anything = true;
    if (!anything) return plan;
    if (d.updateTable.empty()) {
        error = "该数据窗口没有可更新的表";
        return plan;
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
        return plan;
    }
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
    for (size_t i = 0; i < im.deleted.size(); ++i) {
        const GridRow& r = im.deleted[i];
        if (r.status != ItemStatus::NotModified && r.status != ItemStatus::DataModified) continue;
        Statement st{4, "DELETE FROM " + d.updateTable, {}, Buffer::Delete, static_cast<long>(i + 1)};
        whereFor(r, st.sql, st.params);
        plan.push_back(std::move(st));
    }
    for (Buffer b : {Buffer::Primary, Buffer::Filter}) {
        const Rows& rows = im.buffer(b);
        for (size_t i = 0; i < rows.size(); ++i) {
            const GridRow& r = rows[i];
            long rowNo = static_cast<long>(i + 1);
            if (r.status == ItemStatus::NewModified) {
                Statement st{2, insertSql, {}, b, rowNo};
                st.params.reserve(upd.size());
                for (int c : upd) st.params.push_back(r.v[c]);
                plan.push_back(std::move(st));
            } else if (r.status == ItemStatus::DataModified) {
                Statement st{3, "UPDATE " + d.updateTable + " SET ", {}, b, rowNo};
                bool anyCol = false;
                for (int c : upd) {
                    if (!r.modified(c)) continue;
                    if (anyCol) st.sql += ", ";
                    st.sql += d.columns[c].updateName() + " = ?";
                    st.params.push_back(r.v[c]);
                    anyCol = true;
                }
                if (!anyCol) continue;  // only read-only columns changed
                whereFor(r, st.sql, st.params);
                plan.push_back(std::move(st));
            }
        }
    }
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
    std::string error;
    std::vector<Statement> plan = UpdatePlan(error);
    if (!error.empty()) {
        trans_->SQLCode = -1;
        trans_->SQLErrText = error;
        im.dbError("", Buffer::Primary, 0);
        return -1;
    }
    int identity = -1;
    std::string table = text::lowerAscii(d.updateTable);
    for (int c = 0; c < im.ncols() && identity < 0; ++c) {
        std::string t = text::lowerAscii(d.columns[c].tableName());
        if (d.columns[c].identity && (t.empty() || t == table)) identity = c;
    }
    auto fail = [&](const std::string& sql, Buffer b, long row) {
        im.dbError(sql, b, row);
        return -1;
    };
    long inserted = 0, updated = 0, deletedN = 0;
    for (const Statement& st : plan) {
        if (events_.hasScript("sqlpreview")) {
            long bufNo = st.buffer == Buffer::Primary ? 1 : st.buffer == Buffer::Delete ? 2 : 3;
            long pv = im.fire("sqlpreview", {Value(static_cast<long>(st.type)), Value(st.sql), Value(bufNo), Value(st.row)});
            if (pv == 1) return -1;
            if (pv == 2) continue;
        }
        if (st.type == 2 && identity >= 0) {
            Value id;
            if (trans_->insertIdentity(st.sql, st.params, d.columns[identity].updateName(), id) < 0)
                return fail(st.sql, st.buffer, st.row);
            Rows& rows = im.buffer(st.buffer);
            if (st.row >= 1 && st.row <= static_cast<long>(rows.size())) {
                Value conv;
                GridRow& r = rows[static_cast<size_t>(st.row - 1)];
                if (im.convertForColumn(d.columns[identity], id, conv)) r.v[identity] = conv;
                else r.v[identity] = id.as(d.columns[identity].type);
            }
        } else if (trans_->execute(st.sql, st.params) < 0) {
            return fail(st.sql, st.buffer, st.row);
        }
        if (st.type != 2 && trans_->SQLNRows == 0) {
            // The row was changed or deleted since it was retrieved.
            trans_->SQLCode = -1;
            trans_->SQLDBCode = kRowChangedDbCode;
            trans_->SQLErrText = st.type == 4 ? "要删除的行已被其他用户修改或删除" : "要修改的行已被其他用户修改或删除";
            return fail(st.sql, st.buffer, st.row);
        }
        ++(st.type == 2 ? inserted : st.type == 3 ? updated : deletedN);
    }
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
