// The grid's drop-down children and code tables.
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

DataStore* DataGrid::Impl::child(int col) {
    auto it = children.find(col);
    if (it != children.end()) return it->second.get();
    const ColumnDef& c = def().columns[col];
    if (c.edit.style != "dddw" || c.edit.dddwName.empty()) return nullptr;
    auto ds = std::make_unique<DataStore>(c.name + "_child");
    if (ds->SetDataObject(c.edit.dddwName) != 1) return nullptr;
    DataStore* p = ds.get();
    children[col] = std::move(ds);
    return p;
}

// A drop-down list fills itself from the parent's transaction when the
// parent gets one or retrieves (never from a getter that only shows a
// value), unless a script filled it.
void DataGrid::Impl::fetchChild(int col, DataStore* ch) {
    if (!dw.trans_ || !ch || childFetched.count(col)) return;
    childFetched.insert(col);
    if (ch->RowCount() > 0) return;
    if (!ch->transObject()) ch->SetTransObject(*dw.trans_);
    // A list that cannot fill itself stays empty without a message: the
    // code is then shown as it is.
    ch->impl_->quietErrors = true;
    if (ch->definition() && ch->definition()->arguments.empty()) ch->Retrieve();
    ch->impl_->quietErrors = false;
}

void DataGrid::Impl::fetchChildren() {
    if (!dw.trans_) return;
    for (int c = 0; c < ncols(); ++c)
        if (def().columns[c].edit.style == "dddw") fetchChild(c, child(c));
}

std::string DataGrid::Impl::displayOf(int col, const Value& v) {
    const ColumnDef& c = def().columns[col];
    std::string s = v.str();
    if (!c.edit.codes.empty()) {
        for (auto& ci : c.edit.codes)
            if (ci.data == s) return ci.display;
        return s;
    }
    if (c.edit.style == "dddw") {
        DataStore* ch = child(col);
        if (!ch || !ch->definition()) return s;
        int dc = ch->definition()->columnIndex(c.edit.dddwData);
        int sc = ch->definition()->columnIndex(c.edit.dddwDisplay);
        if (dc < 0) return s;
        long n = ch->RowCount();
        for (long r = 1; r <= n; ++r) {
            Value d = ch->GetItem(r, dc + 1);
            if (!d.isNull() && text::trimSpace(d.str()) == text::trimSpace(s)) {
                if (sc >= 0) return ch->GetItem(r, sc + 1).str();
                Value cv = ch->GetItem(r, c.edit.dddwDisplay);
                return cv.str();
            }
        }
        return s;
    }
    return s;
}

// --- children ------------------------------------------------------------------------------

int DataGrid::GetChild(const std::string& column, DataGrid*& child) {
    child = nullptr;
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    DataStore* ch = impl_->child(c);
    if (!ch) return -1;
    impl_->fetchChild(c, ch);
    child = ch;
    return 1;
}

}  // namespace host
