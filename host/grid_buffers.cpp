// The grid's buffers and statuses: rows of the primary, filter and delete
// buffers, items and their statuses, the selection.
#include <algorithm>
#include <cassert>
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

// Holds the grid's rows in three buffers (primary, filter, delete) and keeps each row's status and
// its per-column modified flags in step as rows and items change. Values set by scripts are first
// converted to the column's type and then go through store, which moves the statuses on.
// Operations that add or remove rows change the buffer first, raise the structure counter, and for
// the primary buffer then shift the current row, tell the listeners and let fixCurrentRow settle
// the position. Row and column numbers are 1-based at the public methods and 0-based inside the
// vectors.
const char* itemStatusName(ItemStatus s) {
    switch (s) {
        case ItemStatus::NotModified: return "NotModified!";
        case ItemStatus::DataModified: return "DataModified!";
        case ItemStatus::New: return "New!";
        case ItemStatus::NewModified: return "NewModified!";
    }
    return "?";
}

namespace {
// Strict about kinds: text is not parsed here, so "12" for a Long column is refused. A null always
// fits and takes the column's type.
bool convertForType(const ColumnDef& c, const Value& v, Value& out) {
    if (v.isNull()) {
        out = Value::null(c.type);
        return true;
    }
    if (v.type() == c.type) {
        out = v;
        return true;
    }
    switch (c.type) {
        case VType::String:
            if (!v.isText()) return false;
            out = v;
            return true;
        case VType::Integer:
        case VType::Long:
        case VType::LongLong:
        case VType::Decimal:
        case VType::Double:
            // A Boolean is accepted for a number column, and a number for a Boolean one further
            // down, where anything but 0 is true.
            if (!v.isNumeric() && v.type() != VType::Boolean) return false;
            out = v.as(c.type);
            return true;
        case VType::Date:
            // Only a datetime can be cut down to its date; a time or a text is refused.
            if (v.type() != VType::DateTime) return false;
            out = Value(v.date());
            return true;
        case VType::DateTime:
            if (v.type() != VType::Date) return false;
            out = Value(v.datetime());
            return true;
        case VType::Time:
            if (v.type() != VType::DateTime) return false;
            out = Value(v.time());
            return true;
        case VType::Boolean:
            if (!v.isNumeric()) return false;
            out = Value(v.lng() != 0);
            return true;
        default:
            out = v;
            return true;
    }
}
}  // namespace

// Converts a script value for a column; false when the kinds do not fit.
bool DataGrid::Impl::convertForColumn(const ColumnDef& c, const Value& v, Value& out) const {
    // The kind is settled first, so that a whole number or double turned into a decimal is also
    // held to the column's places. With scale 2, 1.239 becomes 1.24, while 1.5 has fewer places
    // and stays as it is.
    if (!convertForType(c, v, out)) return false;
    // A decimal is held at its column's places, as the database keeps it.
    if (c.type == VType::Decimal)
        if (const Decimal* d = out.decimalPtr(); d && d->scale() > c.scale) out = Value(d->round(c.scale));
    return true;
}

// Value a new row starts with in this column. The words null, today and now are recognised in any
// case and with blanks around them; other text is parsed for the column's type.
Value DataGrid::Impl::initialValue(const ColumnDef& c) const {
    if (!c.hasInitial) return Value::null(c.type);
    std::string t = c.initial;
    std::string l = text::lowerAscii(text::trimSpace(t));
    if (l == "null") return Value::null(c.type);
    DateTime now = clockNowSafe();
    switch (c.type) {
        // Text columns take the initial text untrimmed, and today or now stay plain words here;
        // only null is special, having been handled above.
        case VType::String: return Value(t);
        case VType::Date:
            if (l == "today" || l == "now") return Value(now.date);
            break;
        case VType::DateTime:
            if (l == "today") return Value(DateTime{now.date, Time{}});
            if (l == "now") return Value(now);
            break;
        case VType::Time:
            if (l == "now") return Value(now.time);
            break;
        default: break;
    }
    // Reached by number columns and by date or time columns holding a literal. Text that does not
    // convert gives a null of the column's type, so a bad initial value does not stop the insert.
    Value out;
    if (convertText(c, t, out)) return out;
    return Value::null(c.type);
}

// Stores a value into a primary/filter/delete row with the status rules.
void DataGrid::Impl::store(GridRow& r, int col, Value v) {
    // Only retrieved rows need their earlier values; a new row has none to go back to. This must
    // run before the value is overwritten below.
    if (r.status == ItemStatus::NotModified || r.status == ItemStatus::DataModified) {
        r.keepOriginal();
    }
    // The flag is set even when the new value equals the old one, since nothing is compared.
    r.modFlags(r.v.size())[col] = 1;
    if (r.status == ItemStatus::NotModified) r.status = ItemStatus::DataModified;
    else if (r.status == ItemStatus::New) r.status = ItemStatus::NewModified;
    // A stored value leaves a retrieved row DataModified and a new row
    // NewModified, whatever it was before.
    assert(r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified);
    r.v[col] = std::move(v);
    touchCell(r, col);
}

DateTime DataGrid::Impl::clockNowSafe() { return clockNow(); }

// --- rows -------------------------------------------------------------------------------

long DataGrid::InsertRow(long row) {
    // Row 0 appends; otherwise the new row goes before the given one. Returns the new row's
    // number, or -1 without a definition or for a row outside 0..RowCount.
    if (!def_) return -1;
    Impl& im = *impl_;
    long n = RowCount();
    if (row < 0 || row > n) return -1;
    GridRow r;
    r.v.reserve(def_->columns.size());
    for (auto& c : def_->columns) r.v.push_back(im.initialValue(c));
    r.status = ItemStatus::New;
    // With 5 rows, row 0 gives 6 (the end) and row 2 gives 2, which pushes the old row 2 down to
    // 3.
    long at = row == 0 ? n + 1 : row;
    im.primary.insert(im.primary.begin() + (at - 1), std::move(r));
    ++im.structure;
    im.touch();
    // Keeps the same row current: with row 3 current, an insert at 2 makes it row 4.
    if (curRow_ >= at && curRow_ > 0) ++curRow_;
    im.notify([&](GridListener& l, DataWindow& view) { l.rowsInserted(view, at, 1); });
    if (curRow_ == 0) im.fixCurrentRow();
    im.fetchChildren();
    return at;
}

int DataGrid::DeleteRow(long row) {
    if (!def_) return -1;
    Impl& im = *impl_;
    // Row 0 means the current row; if there is none either, the range check below refuses it.
    if (row == 0) row = curRow_;
    long n = RowCount();
    if (row < 1 || row > n) return -1;
    // The row is moved out before the erase so it can still be handed to the delete buffer.
    GridRow r = std::move(im.primary[row - 1]);
    im.primary.erase(im.primary.begin() + (row - 1));
    r.selected = false;
    // Without an update table the deleted row is not kept, so it cannot be found in the delete
    // buffer afterwards.
    if (!def_->updateTable.empty()) im.deleted.push_back(std::move(r));
    ++im.structure;
    im.touch();
    // A pending edit belonged to the row that has gone, so it must not be applied to the one that
    // takes its place.
    if (row == curRow_) {
        editPending_ = false;
    }
    if (row < curRow_) --curRow_;
    im.notify([&](GridListener& l, DataWindow& view) { l.rowsDeleted(view, row, 1); });
    long before = curRow_;
    im.fixCurrentRow();
    // The current number may be unchanged while another row now stands there: after deleting
    // current row 3 of 5, the old row 4 is row 3. The edit text is therefore reloaded.
    if (before == curRow_ && row == curRow_) editText_ = im.editTextOf(curRow_, curCol_);
    return 1;
}

int DataGrid::RowsCopy(long startRow, long endRow, Buffer from, DataGrid& target, long beforeRow, Buffer to) {
    if (!def_ || !target.def_) return -1;
    return Impl::copyRows(*impl_, startRow, endRow, from, *target.impl_, beforeRow, to, false);
}

int DataGrid::RowsMove(long startRow, long endRow, Buffer from, DataGrid& target, long beforeRow, Buffer to) {
    if (!def_ || !target.def_) return -1;
    return Impl::copyRows(*impl_, startRow, endRow, from, *target.impl_, beforeRow, to, true);
}

// Shared by RowsCopy and RowsMove. The rows are collected into a local list, then removed from the
// source when moving, and only then inserted, so source and target may be the same buffer.
int DataGrid::Impl::copyRows(Impl& src, long start, long end, Buffer from, Impl& dst, long before, Buffer to,
                               bool move) {
    Rows& sb = src.buffer(from);
    long n = static_cast<long>(sb.size());
    if (start < 1 || end < start || start > n) return -1;
    // An end past the last row is cut back: rows 2 to 10 of 5 means 2 to 5. A start past the last
    // row was refused above.
    end = std::min(end, n);
    bool same = &src == &dst;
    std::vector<GridRow> rows;
    int dn = dst.ncols();
    for (long r = start; r <= end; ++r) {
        GridRow g;
        const GridRow& s = sb[r - 1];
        // A move within one grid keeps the whole row, with its status and flags. A copy, or a move
        // to another grid, builds a new row instead.
        if (same && move) {
            g = s;
        } else {
            g.v.resize(dn);
            // Columns are matched by position, not by name. Surplus source columns are dropped and
            // surplus target columns become typed nulls.
            for (int c = 0; c < dn; ++c) {
                if (c < static_cast<int>(s.v.size())) {
                    Value v;
                    // A value the target column refuses is forced to its type with as, so one
                    // misfit does not fail the whole copy.
                    if (!src.dw.definition() || !dst.convertForColumn(dst.def().columns[c], s.v[c], v)) {
                        if (s.v[c].isNull()) v = Value::null(dst.def().columns[c].type);
                        else v = s.v[c].as(dst.def().columns[c].type);
                    }
                    g.v[c] = std::move(v);
                } else {
                    g.v[c] = Value::null(dst.def().columns[c].type);
                }
            }
            // For the target grid these are new rows with data, whatever their status was in the
            // source.
            g.status = ItemStatus::NewModified;
        }
        g.selected = false;
        rows.push_back(std::move(g));
    }
    if (move) {
        // The erase range is half-open: rows 2 to 4 are offsets 1 up to, not including, 4, which
        // is three rows.
        sb.erase(sb.begin() + (start - 1), sb.begin() + end);
        ++src.structure;
        src.touch();
        if (from == Buffer::Primary) {
            long gone = end - start + 1;
            // With row 7 current and rows 2 to 4 gone, the current row becomes 4. If the current
            // row is itself among them, its pending edit is dropped and fixCurrentRow picks the
            // position.
            if (src.dw.curRow_ > end) src.dw.curRow_ -= gone;
            else if (src.dw.curRow_ >= start) src.dw.editPending_ = false;
            src.notify([&](GridListener& l, DataWindow& view) { l.rowsDeleted(view, start, end - start + 1); });
            src.fixCurrentRow();
        }
    }
    Rows& db = dst.buffer(to);
    long dcount = static_cast<long>(db.size());
    // The count is taken after the removal, so in a move within one buffer the target row number
    // refers to the rows that remain. A number outside 1..count appends.
    long at = (before < 1 || before > dcount) ? dcount + 1 : before;
    long count = static_cast<long>(rows.size());
    db.insert(db.begin() + (at - 1), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    ++dst.structure;
    dst.touch();
    if (to == Buffer::Primary) {
        if (dst.dw.curRow_ >= at) dst.dw.curRow_ += count;
        dst.notify([&](GridListener& l, DataWindow& view) { l.rowsInserted(view, at, count); });
        dst.fixCurrentRow();
    }
    return 1;
}

// Erases the rows outright; unlike DeleteRow it puts nothing into the delete buffer. An end past
// the last row is cut back.
int DataGrid::RowsDiscard(long startRow, long endRow, Buffer b) {
    if (!def_) return -1;
    Rows& rows = impl_->buffer(b);
    long n = static_cast<long>(rows.size());
    if (startRow < 1 || endRow < startRow || startRow > n) return -1;
    endRow = std::min(endRow, n);
    rows.erase(rows.begin() + (startRow - 1), rows.begin() + endRow);
    ++impl_->structure;
    impl_->touch();
    if (b == Buffer::Primary) {
        if (curRow_ > endRow) curRow_ -= (endRow - startRow + 1);
        impl_->notify([&](GridListener& l, DataWindow& view) { l.rowsDeleted(view, startRow, endRow - startRow + 1); });
        impl_->fixCurrentRow();
    }
    return 1;
}

long DataGrid::RowCount() const { return static_cast<long>(impl_->primary.size()); }
long DataGrid::FilteredCount() const { return static_cast<long>(impl_->filtered.size()); }
long DataGrid::DeletedCount() const { return static_cast<long>(impl_->deleted.size()); }

// Counts the primary and filter buffers. Rows still New, with nothing stored in them, and rows in
// the delete buffer are left out.
long DataGrid::ModifiedCount() const {
    long n = 0;
    for (const Rows* rs : {&impl_->primary, &impl_->filtered})
        for (auto& r : *rs)
            if (r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified) ++n;
    return n;
}

// --- items --------------------------------------------------------------------------------

int DataGrid::SetItem(long row, const std::string& column, const Value& v) {
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    return SetItem(row, c + 1, v);
}

// Works on the primary buffer only. The value is converted before anything is stored, so a refused
// one leaves the row and its status as they were.
int DataGrid::SetItem(long row, int column, const Value& v) {
    if (!def_) return -1;
    Impl& im = *impl_;
    if (row < 1 || row > RowCount() || column < 1 || column > im.ncols()) return -1;
    Value conv;
    if (!im.convertForColumn(def_->columns[column - 1], v, conv)) return -1;
    im.store(im.primary[row - 1], column - 1, std::move(conv));
    // The edit text follows the stored value only when this is the current cell and no edit is
    // pending; otherwise it would overwrite what the user is typing.
    if (row == curRow_ && column - 1 == curCol_ && !editPending_) editText_ = im.editTextOf(row, column - 1);
    im.notify([&](GridListener& l, DataWindow& view) { l.itemChanged(view, row, column); });
    return 1;
}

Value DataGrid::GetItem(long row, int column, Buffer b, bool original) const {
    if (!def_) return Value();
    const Rows& rows = impl_->buffer(b);
    if (row < 1 || row > static_cast<long>(rows.size()) || column < 1 || column > impl_->ncols())
        return Value();
    const GridRow& r = rows[row - 1];
    return original ? r.original(column - 1) : r.v[column - 1];
}

// A name is looked up among the columns first and then among the computed fields. Those are worked
// out against the rows of the chosen buffer, and the original flag has no effect on them.
Value DataGrid::GetItem(long row, const std::string& column, Buffer b, bool original) const {
    if (!def_) return Value();
    int c = impl_->colIndex(column);
    if (c >= 0) return GetItem(row, c + 1, b, original);
    int k = def_->computeIndex(column);
    if (k < 0) return Value();
    const Rows& rows = impl_->buffer(b);
    if (row < 1 || row > static_cast<long>(rows.size())) return Value();
    Impl::Ctx ctx(*impl_, rows);
    return impl_->computeValue(k, row, ctx);
}

namespace {
// Gives the typed getters their result kind; a null comes back as a null of the wanted kind.
Value asKind(const Value& v, VType t) {
    if (v.isNull()) return Value::null(t);
    if (v.type() == t) return v;
    if (t == VType::Double && v.isNumeric()) return v;  // numbers keep their exactness
    // Text is read as a decimal: "12.50" gives 12.50, and text that is no number gives a null
    // instead of 0.
    if (t == VType::Double && v.isText()) {
        auto d = Decimal::parse(text::trimSpace(v.str()));
        return d ? Value(*d) : Value::null(VType::Double);
    }
    return v.as(t);
}
}  // namespace

Value DataGrid::GetItemString(long row, const std::string& c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::String); }
Value DataGrid::GetItemString(long row, int c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::String); }
Value DataGrid::GetItemNumber(long row, const std::string& c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Double); }
Value DataGrid::GetItemNumber(long row, int c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Double); }
Value DataGrid::GetItemDecimal(long row, const std::string& c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Decimal); }
Value DataGrid::GetItemDecimal(long row, int c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Decimal); }
Value DataGrid::GetItemDateTime(long row, const std::string& c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::DateTime); }
Value DataGrid::GetItemDateTime(long row, int c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::DateTime); }
Value DataGrid::GetItemDate(long row, const std::string& c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Date); }
Value DataGrid::GetItemDate(long row, int c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Date); }
Value DataGrid::GetItemTime(long row, const std::string& c, Buffer b, bool o) const { return asKind(GetItem(row, c, b, o), VType::Time); }

std::string DataGrid::LookupDisplay(long row, const std::string& column) const {
    int c = impl_->colIndex(column);
    if (c < 0 || row < 1 || row > RowCount()) return "";
    return impl_->displayOf(c, impl_->primary[row - 1].v[c]);
}

// Column 0 asks for the row's own status. A single column answers only DataModified or
// NotModified, and a row or column out of range also reads as NotModified.
ItemStatus DataGrid::GetItemStatus(long row, int column, Buffer b) const {
    if (!def_) return ItemStatus::NotModified;
    const Rows& rows = impl_->buffer(b);
    if (row < 1 || row > static_cast<long>(rows.size())) return ItemStatus::NotModified;
    const GridRow& r = rows[row - 1];
    if (column == 0) return r.status;
    if (column < 1 || column > impl_->ncols()) return ItemStatus::NotModified;
    return r.modified(column - 1) ? ItemStatus::DataModified : ItemStatus::NotModified;
}

ItemStatus DataGrid::GetItemStatus(long row, const std::string& column, Buffer b) const {
    if (text::trimSpace(column).empty()) return GetItemStatus(row, 0, b);
    int c = impl_->colIndex(column);
    if (c < 0) return ItemStatus::NotModified;
    return GetItemStatus(row, c + 1, b);
}

int DataGrid::SetItemStatus(long row, const std::string& column, Buffer b, ItemStatus s) {
    if (text::trimSpace(column).empty()) return SetItemStatus(row, 0, b, s);
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    return SetItemStatus(row, c + 1, b, s);
}

// Column 0 sets the row's status, where some changes are refused or land on another status than
// the one asked for. A single column can only be set to DataModified or NotModified.
int DataGrid::SetItemStatus(long row, int column, Buffer b, ItemStatus s) {
    if (!def_) return -1;
    Impl& im = *impl_;
    Rows& rows = im.buffer(b);
    if (row < 1 || row > static_cast<long>(rows.size())) return -1;
    GridRow& r = rows[row - 1];
    const int n = im.ncols();
    im.touch();
    if (column == 0) {
        using S = ItemStatus;
        S from = r.status;
        if (from == s) return 1;
        S result = s;
        // A new row cannot become NotModified directly. NewModified asked for NotModified becomes
        // New, and a second such call is then refused; DataModified asked for New becomes
        // NewModified.
        switch (from) {
            case S::New:
                if (s == S::NotModified) return -1;
                break;
            case S::NewModified:
                if (s == S::New) return -1;
                if (s == S::NotModified) result = S::New;
                break;
            case S::DataModified:
                if (s == S::New) result = S::NewModified;
                break;
            case S::NotModified: break;
        }
        r.status = result;
        if (result == S::New || result == S::NotModified) {
            r.clearFlags();
        } else if (result == S::DataModified) {
            // A row marked modified by a script writes all its updatable columns.
            r.keepOriginal();
            // Flags already set are kept as the record of what changed; only a row without any
            // gets all its updatable columns flagged.
            bool any = false;
            for (int c = 0; c < n; ++c) any = any || r.modified(c);
            if (!any) {
                auto& mod = r.modFlags(static_cast<size_t>(n));
                for (int c = 0; c < n; ++c) mod[c] = def_->columns[c].updatable ? 1 : 0;
            }
        }
        return 1;
    }
    if (column < 1 || column > n) return -1;
    int c = column - 1;
    if (s == ItemStatus::DataModified) {
        r.keepOriginal();
        r.modFlags(static_cast<size_t>(n))[c] = 1;
        if (r.status == ItemStatus::NotModified) r.status = ItemStatus::DataModified;
        else if (r.status == ItemStatus::New) r.status = ItemStatus::NewModified;
        return 1;
    }
    if (s == ItemStatus::NotModified) {
        // The change record may not exist yet, and a row without one has no flag to clear.
        if (r.ch && !r.ch->mod.empty()) r.ch->mod[c] = 0;
        // The present value becomes the original, so later comparisons start from it.
        if (r.hasOriginal()) r.ch->orig[c] = r.v[c];
        bool any = false;
        for (int k = 0; k < n; ++k) any = any || r.modified(k);
        // Clearing the last flag returns a retrieved row to NotModified: with columns 2 and 4
        // flagged, clearing 2 leaves it DataModified and clearing 4 completes the change. New rows
        // keep their status.
        if (!any && r.status == ItemStatus::DataModified) {
            r.status = ItemStatus::NotModified;
            r.clearFlags();
        }
        return 1;
    }
    return -1;
}

// --- selection --------------------------------------------------------------------------------

int DataGrid::SelectRow(long row, bool select) {
    if (!def_) return -1;
    if (row == 0) {
        for (auto& r : impl_->primary) r.selected = select;
    } else {
        if (row < 1 || row > RowCount()) return -1;
        impl_->primary[row - 1].selected = select;
    }
    impl_->notify([&](GridListener& l, DataWindow& view) { l.selectionChanged(view, row); });
    return 1;
}

bool DataGrid::IsSelected(long row) const {
    if (row < 1 || row > RowCount()) return false;
    return impl_->primary[row - 1].selected;
}

// Searches strictly after the given row and returns 0 at the end, so a caller can loop by passing
// back each result: with rows 2 and 5 selected, 0 gives 2, 2 gives 5 and 5 gives 0.
long DataGrid::GetSelectedRow(long afterRow) const {
    long n = RowCount();
    for (long r = std::max(afterRow, 0L) + 1; r <= n; ++r)
        if (impl_->primary[r - 1].selected) return r;
    return 0;
}

}  // namespace host
