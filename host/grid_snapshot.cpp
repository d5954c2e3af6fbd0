// Snapshots of a grid's buffers and statuses, and putting them back.
#include <unordered_map>

#include "host/grid_internal.h"

namespace host {

using grid::GridRow;
using grid::Rows;

// Keeps copies of a grid's three buffers and its current cell, and puts them back in one of two
// ways. restore replaces the buffers whole, while restoreRows rewrites only rows still in the
// grid, matched by serial number. Both refuse a snapshot that is empty or was taken under another
// definition object.
struct GridSnapshot::State {
    const GridDef* def = nullptr;
    Rows primary, filtered, deleted;
    long curRow = 0;
    int curCol = -1;
};

GridSnapshot::GridSnapshot() = default;
GridSnapshot::~GridSnapshot() = default;
// Copies share one State through its pointer; the rows are not copied again.
GridSnapshot::GridSnapshot(const GridSnapshot&) = default;
GridSnapshot& GridSnapshot::operator=(const GridSnapshot&) = default;

GridSnapshot DataGrid::snapshot() const {
    auto st = std::make_shared<GridSnapshot::State>();
    st->def = def_.get();
    st->primary = impl_->primary;
    st->filtered = impl_->filtered;
    st->deleted = impl_->deleted;
    st->curRow = curRow_;
    st->curCol = curCol_;
    GridSnapshot out;
    out.state_ = std::move(st);
    return out;
}

int DataGrid::restore(const GridSnapshot& snap) {
    if (!snap.state_ || snap.state_->def != def_.get()) return -1;
    Impl& im = *impl_;
    const GridSnapshot::State& st = *snap.state_;
    im.primary = st.primary;
    im.filtered = st.filtered;
    im.deleted = st.deleted;
    ++im.structure;
    im.touch();
    curRow_ = st.curRow;
    curCol_ = st.curCol;
    editPending_ = false;
    editText_.clear();
    im.notify([&](GridListener& l, DataWindow& view) {
        l.gridReset(view);
        l.rowsRetrieved(view, RowCount());
        // curCol_ counts from 0 and listeners get it from 1, so no column (-1) arrives as 0.
        l.currentChanged(view, curRow_, curCol_ + 1);
    });
    return 1;
}

int DataGrid::restoreRows(const GridSnapshot& snap) {
    if (!snap.state_ || snap.state_->def != def_.get()) return -1;
    Impl& im = *impl_;
    const GridSnapshot::State& st = *snap.state_;
    // The map points into the snapshot's rows, so a later write to the grid's own buffers cannot
    // disturb it.
    std::unordered_map<std::uint64_t, const GridRow*> before;
    for (const Rows* b : {&st.primary, &st.filtered, &st.deleted})
        for (const GridRow& r : *b) before.emplace(r.serial, &r);
    for (Rows* b : {&im.primary, &im.filtered, &im.deleted})
        for (GridRow& r : *b) {
            auto it = before.find(r.serial);
            // Rows added since the snapshot have no match and stay as they are. Rows gone since
            // are not brought back, and no row changes place.
            if (it != before.end()) r = *it->second;
        }
    im.touch();
    editPending_ = false;
    editText_.clear();
    im.notify([&](GridListener& l, DataWindow& view) { l.rowsChanged(view, 0, 0); });
    return 1;
}

}  // namespace host
