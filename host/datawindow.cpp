// The data-bound grid: construction, the definition, listeners and redraw.
// The engine's other concerns have sources of their own (see
// host/grid_internal.h).
#include "host/datawindow.h"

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

GridMessageFn gridMessageHook = nullptr;

// Drops everything derived from the definition's text or the rows. Computes and validations are
// resized to match the definition's compute objects and columns, so that positions in the lists
// agree.
void DataGrid::Impl::resetCompiled() {
    computes.clear();
    computeObj.clear();
    if (dw.def_) {
        computeObj = def().computeObjects();
        computes.resize(computeObj.size());
        validations.clear();
        validations.resize(def().columns.size());
    } else {
        validations.clear();
    }
    propExprs.clear();
    groupKeys.clear();
    findCache.clear();
    aggCache.clear();
    groupRanges.clear();
    groupVersion = 0;
    touch();
}

// Empties the grid for a new, cleared or unknown definition. A pending edit is dropped without
// being accepted, and the transaction stays assigned. The listeners are told last, when the caches
// and the current column already fit the new definition.
void DataGrid::Impl::definitionChanged() {
    primary.clear();
    filtered.clear();
    deleted.clear();
    children.clear();
    childFetched.clear();
    crosstabSource.reset();
    crosstabValueColumns.clear();
    dw.curRow_ = 0;
    dw.curCol_ = -1;
    dw.editPending_ = false;
    dw.editText_.clear();
    ++structure;
    resetCompiled();
    if (dw.def_) dw.curCol_ = firstTabColumn();
    notify([&](GridListener& l, DataWindow& view) { l.definitionChanged(view); });
}

// Answers the 0-based index of the column with the lowest tab order above 0 that is on the layout,
// or -1 when there is none. Tab orders 0, 20 and 10 give index 2; on a tie the earlier column
// wins.
int DataGrid::Impl::firstTabColumn() const {
    int best = -1;
    for (int i = 0; i < ncols(); ++i) {
        const auto& c = def().columns[i];
        if (c.tabOrder > 0 && c.onLayout && (best < 0 || c.tabOrder < def().columns[best].tabOrder)) best = i;
    }
    return best;
}

// --- construction ---------------------------------------------------------------------

DataGrid::DataGrid(EventObject& events, DataWindow* control) : events_(events), control_(control) {
    impl_ = std::make_unique<Impl>(*this);
}

// Defined here, where Impl is a complete type, as the unique_ptr in the header needs to delete it.
DataGrid::~DataGrid() = default;

// Control is the first base, so the event object is already built when DataGrid stores a reference
// to it, and outlives it on destruction.
DataWindow::DataWindow(std::string name) : Control(std::move(name)), DataGrid(*this, this) {}

DataWindow::~DataWindow() = default;

DataStore::DataStore(std::string name) : EventObject(std::move(name)), DataGrid(*this, nullptr) {}

DataStore::~DataStore() = default;


// --- definition -----------------------------------------------------------------------

int DataGrid::SetDataObject(const std::string& name) {
    // Stored before the lookup, so DataObject() answers the requested name even when the library
    // does not know it.
    dataObject_ = name;
    selectConditions_.clear();
    if (text::trimSpace(name).empty()) {
        def_.reset();
        impl_->definitionChanged();
        return 1;
    }
    auto found = GridLibrary::instance().find(name);
    if (!found) {
        def_.reset();
        impl_->definitionChanged();
        return -1;
    }
    // The grid gets its own GridDef object, so that replacing members of it does not touch the
    // library's.
    def_ = std::make_shared<GridDef>(*found);
    impl_->definitionChanged();
    return 1;
}

int DataGrid::Create(const std::string& syntax, std::string& error) {
    auto d = parseGridDef(syntax, error);
    // A text that does not parse leaves the old definition and rows in place, whereas
    // SetDataObject clears the grid for an unknown name.
    if (!d) return -1;
    def_ = std::shared_ptr<GridDef>(std::move(d));
    // Read from def_, because d gave up its definition in the line above.
    dataObject_ = def_->name;
    selectConditions_.clear();
    impl_->definitionChanged();
    return 1;
}

int DataGrid::SetRedraw(bool on) {
    bool was = redraw_;
    redraw_ = on;
    // Only the step from off to on sends the full refresh. The flag is set first, since nothing is
    // sent while redraw is off.
    if (on && !was) impl_->notify([&](GridListener& l, DataWindow& view) { l.rowsChanged(view, 0, 0); });
    return 1;
}

// --- for front-ends ----------------------------------------------------------------------------

void DataWindow::addListener(GridListener* l) {
    // Null and repeated listeners are ignored. The list holds plain pointers, so a listener must
    // be removed before it is destroyed.
    if (l && std::find(impl_->listeners.begin(), impl_->listeners.end(), l) == impl_->listeners.end())
        impl_->listeners.push_back(l);
}

void DataWindow::removeListener(GridListener* l) {
    auto& v = impl_->listeners;
    v.erase(std::remove(v.begin(), v.end(), l), v.end());
}

int DataGrid::columnCount() const { return impl_->ncols(); }

std::string DataGrid::columnName(int column) const {
    // Columns count from 1 here and from 0 in the definition.
    if (!def_ || column < 1 || column > impl_->ncols()) return "";
    return def_->columns[column - 1].name;
}

int DataGrid::columnNumber(const std::string& name) const { return impl_->colIndex(name) + 1; }

}  // namespace host
