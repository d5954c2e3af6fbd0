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

int DataWindow::Update(bool accept, bool resetFlags) {
    if (!def_ || !trans_) return -1;
    Impl& im = *impl_;
    if (accept && AcceptText() != 1) return -1;
    if (im.fire("updatestart") == 1) return -1;
    const GridDef& d = *def_;
    const int n = im.ncols();

    bool anything = !im.deleted.empty();
    for (const Rows* rs : {&im.primary, &im.filtered})
        for (auto& r : *rs)
            if (r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified) anything = true;
    if (!anything) {
        im.fire("updateend", {Value(0L), Value(0L), Value(0L)});
        return 1;
    }
    if (d.updateTable.empty()) {
        trans_->SQLCode = -1;
        trans_->SQLErrText = "该数据窗口没有可更新的表";
        im.dbError("", Buffer::Primary, 0);
        return -1;
    }
    // Which columns go into the statements, decided once for the update.
    std::string table = text::lowerAscii(d.updateTable);
    std::vector<int> upd, keys;
    int identity = -1;
    for (int c = 0; c < n; ++c) {
        const ColumnDef& cd = d.columns[c];
        std::string t = text::lowerAscii(cd.tableName());
        bool ours = t.empty() || t == table;
        if (cd.identity && ours && identity < 0) identity = c;
        if (cd.key && ours) keys.push_back(c);
        if (cd.updatable && !cd.identity && ours) upd.push_back(c);
    }
    if (keys.empty()) {
        trans_->SQLCode = -1;
        trans_->SQLErrText = "该数据窗口没有关键字列";
        im.dbError("", Buffer::Primary, 0);
        return -1;
    }
    std::string insertSql;
    {
        std::string cols, marks;
        for (int c : upd) {
            if (!cols.empty()) { cols += ", "; marks += ", "; }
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
    auto preview = [&](long type, const std::string& sql, Buffer b, long row) -> long {
        if (!hasScript("sqlpreview")) return 0;
        long bufNo = b == Buffer::Primary ? 1 : b == Buffer::Delete ? 2 : 3;
        return im.fire("sqlpreview", {Value(type), Value(sql), Value(bufNo), Value(row)});
    };
    auto fail = [&](const std::string& sql, Buffer b, long row) {
        im.dbError(sql, b, row);
        return -1;
    };
    long inserted = 0, updated = 0, deletedN = 0;
    // DELETE for rows deleted from the database's rows.
    for (size_t i = 0; i < im.deleted.size(); ++i) {
        GridRow& r = im.deleted[i];
        if (r.status != ItemStatus::NotModified && r.status != ItemStatus::DataModified) continue;
        std::string sql = "DELETE FROM " + d.updateTable;
        Values params;
        whereFor(r, sql, params);
        long pv = preview(4, sql, Buffer::Delete, static_cast<long>(i + 1));
        if (pv == 1) return -1;
        if (pv == 2) continue;
        if (trans_->execute(sql, params) < 0) return fail(sql, Buffer::Delete, static_cast<long>(i + 1));
        if (trans_->SQLNRows == 0) {
            trans_->SQLCode = -1;
            trans_->SQLDBCode = kRowChangedDbCode;
            trans_->SQLErrText = "要删除的行已被其他用户修改或删除";
            return fail(sql, Buffer::Delete, static_cast<long>(i + 1));
        }
        ++deletedN;
    }
    for (Buffer b : {Buffer::Primary, Buffer::Filter}) {
        Rows& rows = im.buffer(b);
        for (size_t i = 0; i < rows.size(); ++i) {
            GridRow& r = rows[i];
            long rowNo = static_cast<long>(i + 1);
            if (r.status == ItemStatus::NewModified) {
                Values params;
                params.reserve(upd.size());
                for (int c : upd) params.push_back(r.v[c]);
                long pv = preview(2, insertSql, b, rowNo);
                if (pv == 1) return -1;
                if (pv == 2) continue;
                if (identity >= 0) {
                    Value id;
                    if (trans_->insertIdentity(insertSql, params, d.columns[identity].updateName(), id) < 0)
                        return fail(insertSql, b, rowNo);
                    Value conv;
                    if (im.convertForColumn(d.columns[identity], id, conv)) r.v[identity] = conv;
                    else r.v[identity] = id.as(d.columns[identity].type);
                } else if (trans_->execute(insertSql, params) < 0) {
                    return fail(insertSql, b, rowNo);
                }
                ++inserted;
            } else if (r.status == ItemStatus::DataModified) {
                std::string sql = "UPDATE " + d.updateTable + " SET ";
                Values params;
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
                long pv = preview(3, sql, b, rowNo);
                if (pv == 1) return -1;
                if (pv == 2) continue;
                if (trans_->execute(sql, params) < 0) return fail(sql, b, rowNo);
                if (trans_->SQLNRows == 0) {
                    trans_->SQLCode = -1;
                    trans_->SQLDBCode = kRowChangedDbCode;
                    trans_->SQLErrText = "要修改的行已被其他用户修改或删除";
                    return fail(sql, b, rowNo);
                }
                ++updated;
            }
        }
    }
    if (resetFlags) ResetUpdate();
    im.touch();
    im.fire("updateend", {Value(inserted), Value(updated), Value(deletedN)});
    im.notify([&](GridListener& l) { l.rowsChanged(*this, 0, 0); });
    return 1;
}

int DataWindow::ResetUpdate() {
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
