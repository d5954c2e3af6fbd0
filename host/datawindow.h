// The data-bound grid: DataGrid is the engine without a display (rows,
// retrieve, the edit cycle, find/filter/sort, update, render model);
// DataWindow is the control that shows one on a window, DataStore one that
// is no control. Both are DataGrids: code that works on a grid's rows takes
// a DataGrid& and accepts either. Scripts call the host's methods by their
// names; the operator's actions enter through the Operator* calls, which a
// front-end and the scenario tests use, so that the real edit cycle runs.
//
// Events raised by name (TriggerEvent), with their arguments:
//   retrievestart()                      answer 0 go on, 1 no retrieve, 2 keep the rows (append)
//   retrieverow(row)                     answer 1 stops the retrieve
//   retrieveend(rowcount)
//   updatestart()                        answer 1 cancels the update
//   updateend(inserted, updated, deleted)
//   dberror(sqldbcode, sqlerrtext, sqlsyntax, buffer, row)   answer 1: no message
//   itemchanged(row, colname, data)      answer 0 accept, 1 reject and keep focus, 2 reject and move
//   itemerror(row, colname, data)        answer 0 message, 1 silent, 2 accept anyway, 3 silent and move
//   editchanged(row, colname, data)
//   rowfocuschanging(currentrow, newrow) answer 1 keeps the row
//   rowfocuschanged(currentrow)
//   itemfocuschanged(row, colname)
//   clicked(xpos, ypos, row, objname), doubleclicked(xpos, ypos, row, objname)
//   buttonclicking(row, objname)         answer 1 cancels the click
//   buttonclicked(row, actionreturncode, objname)
//   sqlpreview(sqltype, sqlsyntax, buffer, row)   sqltype 2 insert, 3 update, 4 delete;
//                                        answer 1 stops the update (-1), 2 skips the statement
// `buffer` is 1 primary, 2 delete, 3 filter; objname is a column or object name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "host/control.h"
#include "host/griddef.h"
#include "host/object.h"
#include "host/transaction.h"
#include "host/value.h"

namespace host {

class Expression;

enum class Buffer { Primary, Filter, Delete };
enum class ItemStatus { NotModified, DataModified, New, NewModified };
const char* itemStatusName(ItemStatus s);  // "NotModified!", ...

// How the grid shows a message to the operator (validation failures, the
// default of dberror). Answers the 1-based button pressed. icon: 0
// information, 1 stop sign, 2 exclamation, 3 question; buttons: 0 OK.
// When unset the grid shows the message through host::MessageBox.
using GridMessageFn = int (*)(const std::string& title, const std::string& text, int icon,
                              int buttons, int defaultButton);
extern GridMessageFn gridMessageHook;

// The host's own text for a value that fails its column's check.
std::string standardItemErrorText(const std::string& editText);

class DataGrid;
class DataWindow;
class DataStore;

// A front-end follows the grid through a listener. Rows are 1-based rows of
// the primary buffer; column is a 1-based column number (0 none). While
// redraw is off nothing is sent; turning it on sends rowsChanged(0, 0).
class GridListener {
public:
    virtual ~GridListener() = default;
    virtual void rowsInserted(DataWindow&, long row, long count) {}
    virtual void rowsDeleted(DataWindow&, long row, long count) {}
    // firstRow 0: every row may have changed (sort, filter, redraw).
    virtual void rowsChanged(DataWindow&, long firstRow, long lastRow) {}
    virtual void itemChanged(DataWindow&, long row, int column) {}
    virtual void rowsRetrieved(DataWindow&, long rowCount) {}
    virtual void gridReset(DataWindow&) {}
    virtual void currentChanged(DataWindow&, long row, int column) {}
    virtual void editTextChanged(DataWindow&, const std::string& text) {}
    virtual void propertyModified(DataWindow&, const std::string& object, const std::string& property) {}
    virtual void definitionChanged(DataWindow&) {}
    virtual void selectionChanged(DataWindow&, long row) {}
};

// --- render model -------------------------------------------------------------

struct RenderedItem {
    std::string name;        // object or column name
    std::string kind;        // "column", "compute", "text", "button", "picture", ...
    std::string text;        // formatted for display
    Value value;             // raw value (columns and computes)
    int x = 0, y = 0, width = 0, height = 0;
    std::string alignment;   // "left", "right", "center"
    long color = 0;          // text colour
    int fontWeight = 400;
};

struct RenderedBand {
    enum class Kind { Header, GroupHeader, Detail, GroupTrailer, Summary, Footer };
    Kind kind = Kind::Detail;
    int group = 0;           // group level for group headers/trailers
    long row = 0;            // detail row, or the first/last row of the group
    long background = -1;    // band colour, -1 default
    std::vector<RenderedItem> items;
};

// --- the grid ----------------------------------------------------------------

// What a grid holds at one moment: the rows of its primary, filter and
// delete buffers with their values, original values and statuses, and the
// current row and column. DataWindow::restore puts it back, e.g. when a
// save that changed rows and statuses is rolled back.
class GridSnapshot {
public:
    GridSnapshot();
    ~GridSnapshot();
    GridSnapshot(const GridSnapshot&);
    GridSnapshot& operator=(const GridSnapshot&);
    bool empty() const { return state_ == nullptr; }

private:
    friend class DataGrid;
    struct State;
    std::shared_ptr<const State> state_;
};

// The grid engine. Its events run the scripts of the object that holds it
// (the DataWindow or DataStore, see events()).
class DataGrid {
public:
    virtual ~DataGrid();
    DataGrid(const DataGrid&) = delete;
    DataGrid& operator=(const DataGrid&) = delete;

    // The object whose scripts the grid's events run.
    EventObject& events() const { return events_; }
    // The control showing the grid; null for a DataStore.
    DataWindow* control() const { return control_; }

    // --- definition -------------------------------------------------------------
    // Assigns a definition of the library by name; "" clears. An unknown
    // name leaves the grid without a definition (SetTransObject answers -1).
    // Answers 1 or -1.
    int SetDataObject(const std::string& name);
    const std::string& DataObject() const { return dataObject_; }
    // Builds the grid from a definition text. Answers 1, or -1 with `error`.
    int Create(const std::string& syntax, std::string& error);
    int Create(const std::string& syntax) { std::string e; return Create(syntax, e); }
    bool hasDefinition() const { return def_ != nullptr; }
    const GridDef* definition() const { return def_.get(); }

    // --- transaction and retrieve -----------------------------------------------
    int SetTransObject(Transaction& trans);
    int SetTransObject(Transaction* trans);
    Transaction* transObject() const { return trans_; }
    long Retrieve(const Values& args = {});
    template <class A, class... R>
        requires(!std::is_same_v<std::decay_t<A>, Values>)
    long Retrieve(A&& a, R&&... rest) {
        return Retrieve(Values{Value(std::forward<A>(a)), Value(std::forward<R>(rest))...});
    }
    int Reset();
    std::string GetSQLSelect() const;
    int SetSQLSelect(const std::string& sql);
    // Extra conditions on the grid's select: each an SQL condition with '?'
    // placeholders and its values, AND'ed to the select's where clause (a where
    // is added when there is none; before group by / having / order by / union
    // parts as SQL requires), its values bound after the retrieval arguments, in
    // the order added. They hold for every Retrieve until cleared; SetSQLSelect
    // and SetDataObject clear them.
    void AddSelectCondition(const std::string& condition, host::Values args);
    void ClearSelectConditions();

    // --- rows ---------------------------------------------------------------------
    long InsertRow(long row);                 // 0 appends; answers the new row or -1
    int DeleteRow(long row);                  // 0 the current row; 1 or -1
    int RowsCopy(long startRow, long endRow, Buffer from, DataGrid& target, long beforeRow, Buffer to);
    int RowsMove(long startRow, long endRow, Buffer from, DataGrid& target, long beforeRow, Buffer to);
    int RowsDiscard(long startRow, long endRow, Buffer buffer);
    long RowCount() const;
    long FilteredCount() const;
    long DeletedCount() const;
    long ModifiedCount() const;

    // --- items --------------------------------------------------------------------
    // Columns by name or by 1-based number. SetItem raises no event; it
    // answers 1, or -1 for a bad row or column or a value of the wrong kind.
    int SetItem(long row, const std::string& column, const Value& v);
    int SetItem(long row, int column, const Value& v);
    // The value of a column or computed field (null kept), converted to the
    // kind the name asks for. Bad row or column: null.
    Value GetItemString(long row, const std::string& column, Buffer b = Buffer::Primary, bool original = false) const;
    Value GetItemString(long row, int column, Buffer b = Buffer::Primary, bool original = false) const;
    Value GetItemNumber(long row, const std::string& column, Buffer b = Buffer::Primary, bool original = false) const;
    Value GetItemNumber(long row, int column, Buffer b = Buffer::Primary, bool original = false) const;
    Value GetItemDecimal(long row, const std::string& column, Buffer b = Buffer::Primary, bool original = false) const;
    Value GetItemDecimal(long row, int column, Buffer b = Buffer::Primary, bool original = false) const;
    Value GetItemDateTime(long row, const std::string& column, Buffer b = Buffer::Primary, bool original = false) const;
    Value GetItemDateTime(long row, int column, Buffer b = Buffer::Primary, bool original = false) const;
    Value GetItemDate(long row, const std::string& column, Buffer b = Buffer::Primary, bool original = false) const;
    Value GetItemDate(long row, int column, Buffer b = Buffer::Primary, bool original = false) const;
    Value GetItemTime(long row, const std::string& column, Buffer b = Buffer::Primary, bool original = false) const;
    // The value in the column's own type.
    Value GetItem(long row, const std::string& column, Buffer b = Buffer::Primary, bool original = false) const;
    Value GetItem(long row, int column, Buffer b = Buffer::Primary, bool original = false) const;
    // The display text of a drop-down column's value (its code table or its
    // child grid); the value's text otherwise.
    std::string LookupDisplay(long row, const std::string& column) const;

    // column 0 (or "") means the row.
    ItemStatus GetItemStatus(long row, int column, Buffer b = Buffer::Primary) const;
    ItemStatus GetItemStatus(long row, const std::string& column, Buffer b = Buffer::Primary) const;
    int SetItemStatus(long row, int column, Buffer b, ItemStatus s);
    int SetItemStatus(long row, const std::string& column, Buffer b, ItemStatus s);

    // --- current cell, edit text ------------------------------------------------------
    long GetRow() const { return curRow_; }
    int SetRow(long row);
    int ScrollToRow(long row);
    int GetColumn() const { return curCol_ + 1; }  // 0 none
    std::string GetColumnName() const;
    int SetColumn(int column);
    int SetColumn(const std::string& column);
    // The edit text of the current cell.
    std::string GetText() const;
    void SetText(const std::string& text);  // replaces the edit text (pending)
    std::string Text() const { return GetText(); }
    // Accepts the pending edit: 1 nothing pending or accepted, -1 rejected.
    int AcceptText();

    // --- selection ----------------------------------------------------------------------
    int SelectRow(long row, bool select);     // row 0: every row
    bool IsSelected(long row) const;
    long GetSelectedRow(long afterRow) const; // 0 none

    // --- find, filter, sort ---------------------------------------------------------------
    // First matching row from start to end (backward when end < start); 0
    // none; -1 bad expression, -5 bad arguments.
    long Find(const std::string& expr, long start, long end);
    int SetFilter(const std::string& expr);
    int Filter();
    int SetSort(const std::string& keys);
    int Sort();

    // --- drop-down children -------------------------------------------------------------
    // The child grid of a dddw column: 1 and the child, -1 when the column
    // has no child grid. The child (a DataStore) has its own transaction,
    // retrieve and filter and lives as long as this grid's definition.
    int GetChild(const std::string& column, DataGrid*& child);

    // --- Modify / Describe -----------------------------------------------------------------
    std::string Modify(const std::string& text);
    std::string Describe(const std::string& text) const;
    // A property of an object for one row (property expressions evaluated);
    // for a front-end. Answers "" when absent.
    std::string propertyFor(const std::string& object, const std::string& prop, long row) const;

    int SetRedraw(bool on);
    bool redraw() const { return redraw_; }
    // Sets a column's tab order (0: the operator cannot enter it); answers
    // the previous one, -1 for an unknown column.
    int SetTabOrder(const std::string& column, int tabOrder);
    int SetTabOrder(int column, int tabOrder);
    // "name<TAB>row" of the object under the pointer, "" when none (the
    // front-end reports the pointer with OperatorPointAt).
    std::string GetObjectAtPointer() const;

    // Prints the grid's rows as laid out (through the operator interface's
    // print); preview shows instead of printing. Answers 1 or -1.
    int Print(bool preview = false);
    // The rendered bands as text, one line per band, items tab-separated
    // in the order of their x positions (the content of a print job).
    std::string renderText() const;

    // --- update ----------------------------------------------------------------------------
    // Writes the changes to the definition's update table: DELETEs for the
    // delete buffer's retrieved rows, then in row order (primary, then
    // filter) INSERT for NewModified and UPDATE of the modified updatable
    // columns for DataModified rows, found by the key's original values
    // (and, by the definition's where choice, the updatable or modified
    // columns'). Values are bound; an identity column is read back after
    // its insert. Answers 1; -1 when the pending edit is rejected,
    // updatestart answers 1 (nothing written) or a statement fails (dberror
    // runs; nothing is reset, so the same changes can be sent again). The
    // caller commits or rolls back.
    int Update(bool accept = true, bool resetFlags = true);
    int ResetUpdate();
    // The statements Update would send now, in its order, made from the
    // definition and the rows alone (no transaction is needed). `error`
    // says why nothing can be sent (no update table, no key).
    struct Statement {
        int type = 0;            // 2 insert, 3 update, 4 delete (as sqlpreview numbers them)
        std::string sql;
        Values params;
        Buffer buffer = Buffer::Primary;
        long row = 0;            // in its buffer
    };
    std::vector<Statement> UpdatePlan(std::string& error) const;
    // The rows and statuses now, and back to them (no event runs; a
    // pending edit is dropped). restore answers 1, or -1 for an empty
    // snapshot or one taken under another definition.
    GridSnapshot snapshot() const;
    int restore(const GridSnapshot& s);
    // Only the values and statuses of the rows that are still in the grid
    // (in whichever buffer) go back to the snapshot's; rows inserted or
    // discarded since stay so. Answers as restore.
    int restoreRows(const GridSnapshot& s);

    // --- export ------------------------------------------------------------------------------
    // format "text" (tab separated) or "csv"; GBK on disk. An empty file
    // name asks the operator through the file dialog hook, which also
    // offers the file types added with addSaveAsType. Answers 1 written,
    // 0 when the operator cancelled the file choice (nothing to tell), -1
    // when nothing could be written: saveAsError() then says why, for the
    // caller to tell the operator.
    int SaveAs(const std::string& file, const std::string& format, bool headings);
    const std::string& saveAsError() const { return saveAsError_; }
    // The text SaveAs writes, in UTF-8.
    std::string exportText(const std::string& format, bool headings) const;

    // --- for front-ends -----------------------------------------------------------------------
    std::vector<RenderedBand> Render() const;
    // The footer band of a printed page that holds the detail rows
    // first..last: its `for page` aggregates cover those rows.
    RenderedBand RenderFooter(long firstRow, long lastRow) const;
    // Formatted text of a cell as shown (display format, code table).
    std::string displayText(long row, int column) const;
    // Whether the operator can edit the cell now (tab order, protect, read-only).
    bool cellEditable(long row, int column) const;
    int columnCount() const;
    std::string columnName(int column) const;  // 1-based
    int columnNumber(const std::string& name) const;  // 0 when absent
    bool editPending() const { return editPending_; }
    // The text of the last message the grid showed (tests and status lines).
    const std::string& lastMessage() const { return lastMessage_; }
    // While itemerror runs: the host's own message for the refused value
    // (the column's rule message, a range, or "项目“…”未通过有效性检验。"),
    // which the default answer shows; "" when itemchanged refused the value,
    // whose rule has told the operator. An itemerror script that answers
    // 1 (no box) shows this text where it is not empty, so that no refusal
    // keeps the focus without saying why. "" outside itemerror.
    const std::string& itemErrorText() const { return itemErrorText_; }

    // --- operator entry points ---------------------------------------------------------------
    // Moves the focus to a cell (accepting a pending edit first). Answers 1
    // moved, 0 row moved but the column cannot take the focus, -1 refused
    // (the pending value was rejected and keeps the focus, or a bad row).
    int OperatorSetCell(long row, const std::string& column);
    int OperatorSetCell(long row, int column);
    // Replaces the edit text of the current cell (raises editchanged).
    // -1 when the cell cannot be edited.
    int OperatorType(const std::string& text);
    // Enter: accepts the pending edit. 1 accepted, -1 rejected.
    int OperatorEnter();
    // Tab: accepts and moves to the next column in tab order.
    int OperatorTab();
    // Escape: discards the pending edit of the current cell, whose edit text
    // is its stored value again (no event runs). 1 discarded, 0 nothing pending.
    int OperatorEscape();
    int OperatorClick(long row, const std::string& object);
    int OperatorClickButton(const std::string& button, long row);
    int OperatorDoubleClick(long row, const std::string& object);
    // Picks an entry of a drop-down column (ddlb / dddw / checkbox) by its
    // data value: moves there, sets the text and accepts it at once.
    int OperatorSelectDropDown(long row, const std::string& column, const std::string& dataValue);
    // The pointer is over an object ("" none) in a row (0 none).
    void OperatorPointAt(long row, const std::string& object);
    // The pointer moved over the grid (flags, x, y as the front-end reports
    // them) onto an object ("" none) in a row (0 none): recorded as
    // OperatorPointAt does, then the grid's ue_mousemove(flags, x, y) runs
    // where the grid has that event. Answers the event's result (0 none).
    long OperatorPointerMove(unsigned long flags, int x, int y, long row, const std::string& object);

    struct Impl;

protected:
    // `events` runs the grid's events; `control` is the DataWindow showing
    // the grid (null for a DataStore). Both outlive the grid's use of them.
    DataGrid(EventObject& events, DataWindow* control);

private:
    friend struct Impl;
    friend class DataWindow;
    EventObject& events_;
    DataWindow* control_ = nullptr;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<GridDef> def_;
    std::string dataObject_;
    Transaction* trans_ = nullptr;
    long curRow_ = 0;
    int curCol_ = -1;
    std::string editText_;
    bool editPending_ = false;
    bool redraw_ = true;
    std::string lastMessage_;
    std::string pointerObject_;
    long pointerRow_ = 0;
    struct SelectCondition {
        std::string sql;
        Values args;
    };
    std::vector<SelectCondition> selectConditions_;
    std::string saveAsError_;
    std::string itemErrorText_;
    // The bound select a Retrieve sends with the select conditions in it,
    // and its parameters (the retrieval arguments' with the conditions'
    // values at their places). False with `error` when a condition's values
    // do not match its placeholders.
    bool conditionedSelect(std::string& sql, Values& params, std::string& error) const;
};

// The grid as a control on a window; a front-end follows it through its
// listeners.
class DataWindow : public Control, public DataGrid {
public:
    explicit DataWindow(std::string name = {});
    ~DataWindow() override;

    std::string kind() const override { return "datawindow"; }
    // The control's text is the grid's edit text.
    void SetText(const std::string& text) override { DataGrid::SetText(text); }
    std::string Text() const override { return DataGrid::GetText(); }

    void addListener(GridListener* l);
    void removeListener(GridListener* l);
};

// A grid that no window shows (reports, lists, rows read for a script).
class DataStore : public EventObject, public DataGrid {
public:
    explicit DataStore(std::string name = {});
    ~DataStore() override;
    std::string kind() const { return "datastore"; }
};

// A further file type that SaveAs's save dialog offers (a front-end adds
// its own, such as Excel workbooks): its label, its extension (".xlsx")
// and its writer (false when the file could not be written). A type of an
// extension added before is replaced.
struct SaveAsType {
    std::string label;
    std::string extension;
    std::function<bool(const DataGrid& grid, const std::string& path, bool headings)> write;
};
void addSaveAsType(SaveAsType type);

}  // namespace host
