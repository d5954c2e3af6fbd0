// The grid's edit cycle: the current cell, the operator's edit text and its
// acceptance (conversion, validation rule, itemchanged, itemerror), and the
// operator's entry points.
#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <numeric>
#include <utility>

#include "host/controls.h"
#include "host/grid_internal.h"
#include "host/message.h"
#include "host/object.h"
#include "host/ui.h"
#include "host/value_text.h"

namespace host {

std::string standardItemErrorText(const std::string& editText) {
    return "项目“" + editText + "”未通过有效性检验。";
}

// Reads declared precisions from the database type texts, matching them to the definition's
// columns by position. A zero entry means no precision is known, which is what non-decimal
// columns, types without both a parenthesis and a comma, and columns beyond the end of cols keep.
void DataGrid::Impl::learnLimits(const std::vector<ColumnInfo>& cols) {
    limitsLearned = true;
    const int n = ncols();
    dbPrecision.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n && i < static_cast<int>(cols.size()); ++i) {
        const std::string& t = cols[static_cast<std::size_t>(i)].dbType;  // "decimal(16,4)"
        auto open = t.find('('), comma = t.find(',');
        if (def().columns[i].type != VType::Decimal || open == std::string::npos || comma == std::string::npos) continue;
        // atoi starts just after the parenthesis and stops at the comma, so "decimal(16,4)" yields
        // 16.
        dbPrecision[static_cast<std::size_t>(i)] = std::atoi(t.c_str() + open + 1);
    }
}

// Counts the digits before the point in the number's text and compares them with what the column
// may hold. A refusal leaves its reason in limitText for itemError to show; a column index outside
// the grid is not limited here.
bool DataGrid::Impl::fitsColumn(int col, const Decimal& d) const {
    if (col < 0 || col >= ncols()) return true;
    const int scale = def().columns[col].scale;
    // Digits before the point that the column can hold: its declared
    // precision less its places, and no more than the database keeps
    // exactly at that scale.
    int allowed = dw.trans_ ? dw.trans_->exactDecimalDigits() - scale : 38 - scale;
    // The table may still be empty or shorter than the grid, so the index is checked first; a
    // precision of 0 leaves the database limit alone in force. With decimal(16,4) and scale 4, at
    // most 16 - 4 = 12 whole digits remain.
    const int precision = col < static_cast<int>(dbPrecision.size()) ? dbPrecision[static_cast<std::size_t>(col)] : 0;
    if (precision > 0) allowed = std::min(allowed, precision - scale);
    std::string digits = d.toString();
    digits = digits.substr(0, digits.find('.'));
    if (!digits.empty() && digits[0] == '-') digits.erase(0, 1);
    // Leading zeros do not count: 0.50 gives "0", then an empty text and zero digits, so it fits
    // even where no whole digit is allowed.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    const int have = static_cast<int>(digits.size());
    // A scale larger than the precision makes allowed negative; it is then treated as zero whole
    // digits.
    if (have <= std::max(allowed, 0)) return true;
    limitText = "超出范围：整数部分最多" + std::to_string(std::max(allowed, 0)) + "位。";
    return false;
}

// A whole-number column takes no fraction and nothing beyond its type's
// range (a text is never wrapped or cut to fit).
namespace {
// Types without whole-number bounds pass unchecked, and why is written only on refusal. Integer is
// the 16-bit type here and Long the 32-bit one, so 40000 is refused for Integer and accepted for
// Long.
bool fitsWholeNumber(VType type, const Decimal& d, std::string& why) {
    long long lo = 0, hi = 0;
    switch (type) {
        case VType::Integer: lo = SHRT_MIN; hi = SHRT_MAX; break;
        case VType::Long: lo = INT_MIN; hi = INT_MAX; break;
        case VType::LongLong: lo = LLONG_MIN; hi = LLONG_MAX; break;
        default: return true;
    }
    // The fraction is tested before the range, so 70000.5 in an Integer column is reported as not
    // whole rather than as out of range.
    if (d != d.truncate(0)) {
        why = "不是整数。";
        return false;
    }
    if (d < Decimal(lo) || d > Decimal(hi)) {
        why = "超出范围：应在" + std::to_string(lo) + "至" + std::to_string(hi) + "之间。";
        return false;
    }
    return true;
}
}  // namespace

// Converts the operator's edit text for a column.
bool DataGrid::Impl::convertText(const ColumnDef& c, const std::string& text, Value& out) const {
    // Cleared first so that a reason left by an earlier conversion cannot turn up in the message
    // for this one.
    limitText.clear();
    std::string t = text::trimSpace(text);
    // The mask is tested on the untrimmed text, before the type is looked at. A refusal here
    // leaves limitText empty, so itemError falls back to its standard text.
    if (c.edit.style == "editmask" && !c.edit.mask.empty() && !MaskAccepts(c.edit.mask, text)) return false;
    switch (c.type) {
        case VType::String:
            // Strings are judged and stored untrimmed: a text of blanks is not empty and is kept
            // as typed. An empty text becomes an empty string, or null when the column asks for
            // that.
            if (text.empty() && !c.edit.nullIfEmpty) {
                out = Value(std::string());
                return true;
            }
            if (text.empty()) {
                out = Value::null(VType::String);
                return true;
            }
            out = Value(text);
            return true;
        case VType::Integer:
        case VType::Long:
        case VType::LongLong:
        case VType::Decimal:
        case VType::Double: {
            // For numbers, dates and times, clearing the field or leaving only blanks means null,
            // not a failed conversion.
            if (t.empty()) {
                out = Value::null(c.type);
                return true;
            }
            auto d = Decimal::parse(t);
            if (!d) return false;
            if (c.type == VType::Decimal) {
                // Taken at the column's places, as the database keeps it.
                if (d->scale() > c.scale) *d = d->round(c.scale);
                // The column's index is recovered from the address of c, so callers must pass a
                // reference to an element of def().columns, not a copy. The check follows the
                // rounding because rounding can add a digit: 999.999 at two places becomes
                // 1000.00, which needs four whole digits.
                if (!fitsColumn(static_cast<int>(&c - def().columns.data()), *d)) return false;
            }
            // Decimal and Double pass straight through this check; it bounds just the three
            // whole-number types.
            if (!fitsWholeNumber(c.type, *d, limitText)) return false;
            out = Value(*d).as(c.type);
            return true;
        }
        case VType::Date: {
            if (t.empty()) { out = Value::null(c.type); return true; }
            auto d = detail::parseDate(t);
            if (!d || !d->valid()) return false;
            out = Value(*d);
            return true;
        }
        case VType::DateTime: {
            if (t.empty()) { out = Value::null(c.type); return true; }
            auto d = detail::parseDateTime(t);
            if (!d || !d->date.valid()) return false;
            out = Value(*d);
            return true;
        }
        case VType::Time: {
            if (t.empty()) { out = Value::null(c.type); return true; }
            auto d = detail::parseTime(t);
            if (!d) return false;
            out = Value(*d);
            return true;
        }
        // A Boolean conversion does not fail: 1, true and yes, in either letter case, give true,
        // and other text, the empty one included, gives false.
        case VType::Boolean:
            out = Value(t == "1" || text::lowerAscii(t) == "true" || text::lowerAscii(t) == "yes");
            return true;
        default:
            out = Value(text);
            return true;
    }
}

// The text a cell shows when no edit is pending. Rows count from 1 and columns from 0; a position
// outside the data and a null value both give an empty text.
std::string DataGrid::Impl::editTextOf(long row, int col) const {
    if (row < 1 || row > static_cast<long>(primary.size()) || col < 0 || col >= ncols()) return {};
    const Value& v = primary[row - 1].v[col];
    if (v.isNull()) return {};
    if (v.type() == VType::DateTime) {
        DateTime dt = v.datetime();
        // A DateTime at exactly midnight is shown as its date alone.
        if (dt.time == Time{}) return detail::dateText(dt.date);
    }
    return v.str();
}

// Tab order and layout are fixed per column, while visible is evaluated for the given row, so the
// same column may take the focus in one row and not in another. Only the result "0" hides the
// cell.
bool DataGrid::Impl::cellFocusable(long row, int col) {
    if (col < 0 || col >= ncols()) return false;
    const ColumnDef& c = def().columns[col];
    if (c.tabOrder <= 0 || !c.onLayout) return false;
    if (evalProperty(c.name, "visible", row) == "0") return false;
    return true;
}

bool DataGrid::Impl::cellEditable(long row, int col) {
    if (!cellFocusable(row, col)) return false;
    if (def().readOnly) return false;
    const ColumnDef& c = def().columns[col];
    // An empty result means no protection; a result other than "0" locks the cell for this row.
    std::string p = evalProperty(c.name, "protect", row);
    if (!p.empty() && p != "0") return false;
    auto it = c.props.find("edit.displayonly");
    if (it != c.props.end() && text::lowerAscii(it->second) == "yes") return false;
    return true;
}

// Settles a refused edit according to the itemerror script's answer: 1 keeps the edit without a
// box, 2 stores the converted value despite the refusal, 3 restores the stored value and lets the
// focus go, and anything else shows the message box. fromChanged tells that itemchanged refused
// the value, converted that newValue holds a usable result.
Accept DataGrid::Impl::itemError(long row, int col, const std::string& text, bool fromChanged, bool converted,
                 const Value& newValue) {
    const ColumnDef& c = def().columns[col];
    // What the host tells of this refusal, for an itemerror script that
    // shows no box of its own; none when itemchanged refused the value
    // (its rule has told the operator).
    std::string hostText;
    if (!fromChanged) {
        // The column's own message applies when the text converted but the rule refused it. A text
        // that did not convert gets the reason from limitText, if there is one, and otherwise the
        // standard text.
        if (converted && !c.validationMsg.empty()) hostText = validationMessage(row, col, text);
        if (hostText.empty() && !converted && !limitText.empty()) hostText = "项目“" + text + "”" + limitText;
        if (hostText.empty()) hostText = standardItemErrorText(text);
    }
    // Publishes hostText in itemErrorText_ for the script and puts the previous text back on each
    // return, so a nested refusal does not disturb the outer one's text.
    struct Keep {
        std::string& slot;
        std::string old;
        ~Keep() { slot = std::move(old); }
    } keep{dw.itemErrorText_, std::exchange(dw.itemErrorText_, hostText)};
    long ans = fire("itemerror", {Value(row), Value(c.name), Value(text)});
    switch (ans) {
        case 1: return Accept::RejectedKeep;
        case 2:
            // The script may have removed rows, so the row is checked again before storing.
            // Without a converted value there is nothing to store, and answer 2 then acts like
            // answer 1.
            if (converted && row <= static_cast<long>(primary.size())) {
                store(primary[row - 1], col, newValue);
                dw.editPending_ = false;
                notify([&](GridListener& l, DataWindow& view) { l.itemChanged(view, row, col + 1); });
                return Accept::Accepted;
            }
            return Accept::RejectedKeep;
        // RejectedMove differs from RejectedKeep for the callers that move the focus: they stop on
        // RejectedKeep and carry on after RejectedMove.
        case 3:
            dw.editPending_ = false;
            dw.editText_ = editTextOf(row, col);
            notify([&](GridListener& l, DataWindow& view) { l.editTextChanged(view, dw.editText_); });
            return Accept::RejectedMove;
        default: {
            std::string msg = hostText;
            if (msg.empty() && !converted && !limitText.empty()) msg = "项目“" + text + "”" + limitText;
            // Reached with an empty msg after itemchanged refused the value, since no host text
            // was prepared for that case.
            if (msg.empty()) msg = standardItemErrorText(text);
            showMessage("数据窗口错误", msg, Icon::Exclamation);
            return Accept::RejectedKeep;
        }
    }
}

// The rule's message: a plain text, or an expression in quotes or with
// operators ("'金额不能为负' + gettext()").
std::string DataGrid::Impl::validationMessage(long row, int col, const std::string& text) {
    const std::string& m = def().columns[col].validationMsg;
    std::string t = text::trimSpace(m);
    // Only a message starting with a quote is tried as an expression. If it does not compile or
    // evaluates to null, the enclosing quotes are stripped when they match; otherwise the message
    // is returned as written.
    if (!t.empty() && (t[0] == '\'' || t[0] == '"')) {
        std::string err;
        auto e = compile(t, err);
        if (e) {
            Ctx ctx(*this, primary);
            ctx.text = &text;
            Value v = e->evaluate(ctx, row);
            if (!v.isNull()) return v.str();
        }
        if (t.size() >= 2 && t.back() == t[0]) return t.substr(1, t.size() - 2);
    }
    return m;
}

// Takes a pending edit through conversion, the validation rule and itemchanged, in that order, and
// stores the value last. A failure in the first two skips itemchanged and goes to itemError. With
// nothing pending it reports Accepted, so callers may call it before each move.
Accept DataGrid::Impl::acceptPending() {
    if (!dw.editPending_) return Accept::Accepted;
    long row = dw.curRow_;
    int col = dw.curCol_;
    // An edit whose cell no longer exists is dropped and does not hold up the caller.
    if (!dw.def_ || row < 1 || row > static_cast<long>(primary.size()) || col < 0 || col >= ncols()) {
        dw.editPending_ = false;
        return Accept::Accepted;
    }
    // A handler of this grid that asks it to accept again: the pending
    // handler is not run a second time.
    if (inAccept) return Accept::Accepted;
    inAccept = true;
    // Clears the flag on each way out. It stays set while itemError runs, so an itemerror script
    // that asks for acceptance also gets Accepted at once.
    struct Guard {
        bool& b;
        ~Guard() { b = false; }
    } guard{inAccept};
    // structure is compared after itemchanged to detect that the rows were changed meanwhile. The
    // text is copied for a like reason: a handler may call SetText and overwrite editText_.
    unsigned long shape = structure;
    const std::string text = dw.editText_;
    const ColumnDef& c = def().columns[col];
    Value newValue;
    bool converted = convertText(c, text, newValue);
    bool ok = converted;
    if (ok && !c.validation.empty()) {
        Expression* e = compiled(validations[col], c.validation);
        // A rule that cannot be compiled refuses the value, just as one with an aggregate does.
        if (!e || e->hasAggregate()) {  // aggregates have no place in a rule
            ok = false;
        } else {
            Ctx ctx(*this, primary);
            ctx.text = &text;
            ok = e->test(ctx, row);
        }
    }
    if (!ok) return itemError(row, col, text, false, converted, newValue);
    // The serial identifies the row itself, whatever its position becomes during the event.
    const std::uint64_t serial = primary[row - 1].serial;
    long ans = fire("itemchanged", {Value(row), Value(c.name), Value(text)});
    if (shape != structure && dw.def_) {
        // The handler inserted or deleted rows (an empty line appended
        // at the end, say): the edit belongs to its row wherever that
        // row is now.
        long at = 0;
        // The old position is tried first, then the rows are searched. If row 3 was edited and the
        // handler inserted a line above it, the serial is found at 4 and the value goes there.
        if (row <= static_cast<long>(primary.size()) && primary[row - 1].serial == serial) at = row;
        for (long i = 1; at == 0 && i <= static_cast<long>(primary.size()); ++i)
            if (primary[i - 1].serial == serial) at = i;
        // Taking the new structure as the reference lets the check below pass. If the edited row
        // was deleted, at stays 0, the shapes still differ and the edit is dropped.
        if (at > 0 && col < ncols()) {
            row = at;
            shape = structure;
        }
    }
    if (shape != structure || row > static_cast<long>(primary.size()) || !dw.def_) {
        // The handler rebuilt the grid; nothing is left to store into.
        dw.editPending_ = false;
        return Accept::Accepted;
    }
    // Answer 0 stores the value, 2 restores the old text and lets the focus move, and other
    // answers go on to itemError as a refusal by itemchanged.
    if (ans == 0) {
        // The handler may have moved the focus or replaced the text; the
        // accepted value goes where the edit was made.
        store(primary[row - 1], col, newValue);
        dw.editPending_ = false;
        dw.editText_ = editTextOf(dw.curRow_, dw.curCol_);
        notify([&](GridListener& l, DataWindow& view) { l.itemChanged(view, row, col + 1); });
        return Accept::Accepted;
    }
    if (ans == 2) {
        dw.editPending_ = false;
        dw.editText_ = editTextOf(row, col);
        notify([&](GridListener& l, DataWindow& view) { l.editTextChanged(view, dw.editText_); });
        return Accept::RejectedMove;
    }
    return itemError(row, col, text, true, converted, newValue);
}

// Moves the current row, raising the focus events. false when refused.
bool DataGrid::Impl::moveRow(long row) {
    // Expects a row already checked against the row count, and a pending edit already settled by
    // acceptPending, because the edit state is discarded below.
    if (row == dw.curRow_) return true;
    if (fire("rowfocuschanging", {Value(dw.curRow_), Value(row)}) == 1) return false;
    // The row and edit text are set before rowfocuschanged, so its handler sees the new position.
    // Listeners are told afterwards with the fields read afresh; if the handler moved on, they get
    // the final row.
    dw.curRow_ = row;
    dw.editPending_ = false;
    dw.editText_ = editTextOf(row, dw.curCol_);
    fire("rowfocuschanged", {Value(row)});
    notify([&](GridListener& l, DataWindow& view) { l.currentChanged(view, dw.curRow_, dw.curCol_ + 1); });
    return true;
}

// Unlike moveRow, this raises no event that could refuse the move. A column of -1 means no current
// column and is reported with an empty name.
void DataGrid::Impl::moveColumn(int col) {
    if (col == dw.curCol_) return;
    dw.curCol_ = col;
    dw.editPending_ = false;
    dw.editText_ = editTextOf(dw.curRow_, col);
    fire("itemfocuschanged", {Value(dw.curRow_), Value(col >= 0 ? def().columns[col].name : std::string())});
    notify([&](GridListener& l, DataWindow& view) { l.currentChanged(view, dw.curRow_, dw.curCol_ + 1); });
}

// Brings the current row back into range after the row count changes: row 5 of a grid now holding
// 3 becomes 3, and an empty grid gives 0. A pending edit is dropped without acceptance when the
// number changes, and rowfocuschanging is not asked.
void DataGrid::Impl::fixCurrentRow() {
    long n = static_cast<long>(primary.size());
    long old = dw.curRow_;
    if (n == 0) dw.curRow_ = 0;
    else if (dw.curRow_ < 1) dw.curRow_ = 1;
    else if (dw.curRow_ > n) dw.curRow_ = n;
    if (old != dw.curRow_) {
        dw.editPending_ = false;
        dw.editText_ = editTextOf(dw.curRow_, dw.curCol_);
        if (dw.curRow_ > 0) fire("rowfocuschanged", {Value(dw.curRow_)});
        notify([&](GridListener& l, DataWindow& view) { l.currentChanged(view, dw.curRow_, dw.curCol_ + 1); });
    }
}

// --- current cell and edit text ---------------------------------------------------------------

int DataGrid::SetRow(long row) {
    if (!def_ || row < 1 || row > RowCount()) return -1;
    // Setting the row that is already current leaves a pending edit pending.
    if (row == curRow_) return 1;
    if (impl_->acceptPending() == Accept::RejectedKeep) return -1;
    return impl_->moveRow(row) ? 1 : -1;
}

// Out-of-range rows are clamped, not refused: with 10 rows, 0 goes to 1 and 99 to 10. The move
// then follows SetRow, acceptance included.
int DataGrid::ScrollToRow(long row) {
    if (!def_) return -1;
    long n = RowCount();
    if (n == 0) return -1;
    if (row < 1) row = 1;
    if (row > n) row = n;
    return SetRow(row);
}

std::string DataGrid::GetColumnName() const {
    if (!def_ || curCol_ < 0 || curCol_ >= impl_->ncols()) return "";
    return def_->columns[curCol_].name;
}

int DataGrid::SetColumn(int column) {
    if (!def_ || column < 1 || column > impl_->ncols()) return -1;
    int c = column - 1;
    if (c == curCol_) return 1;
    const ColumnDef& cd = def_->columns[c];
    // Looks at the column's fixed settings alone; the per-row visible property is not evaluated
    // here.
    if (cd.tabOrder <= 0 || !cd.onLayout) return -1;
    if (impl_->acceptPending() == Accept::RejectedKeep) return -1;
    impl_->moveColumn(c);
    return 1;
}

int DataGrid::SetColumn(const std::string& column) {
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    return SetColumn(c + 1);
}

std::string DataGrid::GetText() const {
    if (editPending_) return editText_;
    return impl_->editTextOf(curRow_, curCol_);
}

// Replaces the whole edit text and marks it pending; conversion and the rule wait until
// acceptance. Listeners are told, but editchanged is not raised.
void DataGrid::SetText(const std::string& text) {
    if (!def_ || curRow_ < 1 || curCol_ < 0) return;
    editText_ = text;
    editPending_ = true;
    impl_->notify([&](GridListener& l, DataWindow& view) { l.editTextChanged(view, text); });
}

int DataGrid::AcceptText() {
    if (!def_) return -1;
    // A refusal that lets the focus move also counts as failure here, though SetRow and SetColumn
    // would go on after it.
    return impl_->acceptPending() == Accept::Accepted ? 1 : -1;
}

std::string DataGrid::GetObjectAtPointer() const {
    if (!def_ || pointerObject_.empty()) return "";
    // Name and row are joined by a tab, for example "amount", a tab and 3.
    return pointerObject_ + "\t" + std::to_string(pointerRow_);
}

void DataGrid::OperatorPointAt(long row, const std::string& object) {
    pointerObject_ = text::lowerAscii(text::trimSpace(object));
    pointerRow_ = row;
}

long DataGrid::OperatorPointerMove(unsigned long flags, int x, int y, long row, const std::string& object) {
    // The position is recorded before the event, so a handler calling GetObjectAtPointer gets the
    // new place; it is recorded even without a handler.
    OperatorPointAt(row, object);
    if (!events_.hasEvent("ue_mousemove")) return 0;
    Value r;
    {
        EventScope scope;
        r = events_.TriggerEvent("ue_mousemove", {Value(static_cast<long long>(flags)), Value(x), Value(y)});
    }
    runPostedEvents();
    return r.isNull() ? 0 : static_cast<long>(r.lng());
}

bool DataGrid::cellEditable(long row, int column) const {
    if (!def_) return false;
    return impl_->cellEditable(row, column - 1);
}

// --- operator entry points -------------------------------------------------------------------------

int DataGrid::OperatorSetCell(long row, const std::string& column) {
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    return OperatorSetCell(row, c + 1);
}

// Returns 1 when the cell is current, 0 when the row was reached but the column cannot take the
// focus, and -1 when the move was refused. Posted events run after the scope has closed, as in the
// other entry points.
int DataGrid::OperatorSetCell(long row, int column) {
    if (!def_ || row < 1 || row > RowCount() || column < 1 || column > impl_->ncols()) return -1;
    Impl& im = *impl_;
    int c = column - 1;
    int result = 1;
    {
        EventScope scope;
        // Choosing the cell that is already current does not accept its pending edit.
        if (!(row == curRow_ && c == curCol_)) {
            if (im.acceptPending() == Accept::RejectedKeep) {
                result = -1;
            } else if (!im.moveRow(row)) {
                result = -1;
            } else if (!im.cellFocusable(row, c)) {
                // The row has already moved by now; the current column stays as it was.
                result = 0;
            } else {
                im.moveColumn(c);
            }
        }
    }
    runPostedEvents();
    return result;
}

// The text replaces the whole edit text and is not appended. It stays pending until a later
// acceptance, so neither conversion nor itemchanged takes place here.
int DataGrid::OperatorType(const std::string& text) {
    if (!def_ || curRow_ < 1 || curCol_ < 0) return -1;
    Impl& im = *impl_;
    if (!im.cellEditable(curRow_, curCol_)) return -1;
    const ColumnDef& c = def_->columns[curCol_];
    std::string t = text;
    if (c.edit.limit > 0 && static_cast<int>(t.size()) > 0) {
        // The edit's limit counts characters of the code page.
        while (static_cast<int>(gbkLength(t)) > c.edit.limit && !t.empty()) {
            // drop the last UTF-8 character
            size_t k = t.size() - 1;
            while (k > 0 && (static_cast<unsigned char>(t[k]) & 0xC0) == 0x80) --k;
            // k has stepped back over continuation bytes to the character's first byte, so a
            // three-byte character such as 金 goes as a whole and the text stays valid UTF-8.
            t.erase(k);
        }
    }
    editText_ = t;
    editPending_ = true;
    {
        EventScope scope;
        im.notify([&](GridListener& l, DataWindow& view) { l.editTextChanged(view, editText_); });
        im.fire("editchanged", {Value(curRow_), Value(c.name), Value(t)});
    }
    runPostedEvents();
    return 1;
}

int DataGrid::OperatorEnter() {
    if (!def_) return -1;
    Accept a;
    {
        EventScope scope;
        a = impl_->acceptPending();
    }
    runPostedEvents();
    return a == Accept::Accepted ? 1 : -1;
}

int DataGrid::OperatorTab() {
    if (!def_) return -1;
    Impl& im = *impl_;
    int result = 1;
    {
        EventScope scope;
        if (im.acceptPending() == Accept::RejectedKeep) {
            result = -1;
        } else {
            // the next column in tab order after the current one
            int cur = curCol_ >= 0 ? def_->columns[curCol_].tabOrder : 0;
            int best = -1;
            // Finds the smallest tab order above the current one: from 10, with 30 and 20 ahead,
            // 20 wins. Equal orders go to the lower column index. There is no wrap to the start or
            // to the next row; the result is then 0, with the edit already settled.
            for (int c = 0; c < im.ncols(); ++c) {
                const ColumnDef& cd = def_->columns[c];
                if (cd.tabOrder > cur && im.cellFocusable(curRow_, c) &&
                    (best < 0 || cd.tabOrder < def_->columns[best].tabOrder))
                    best = c;
            }
            if (best >= 0) im.moveColumn(best);
            else result = 0;
        }
    }
    runPostedEvents();
    return result;
}

// Abandons the edit without raising script events. The pending flag must fall first, because
// GetText then returns the stored value's text for the listeners.
int DataGrid::OperatorEscape() {
    if (!def_ || !editPending_) return 0;
    editPending_ = false;
    editText_.clear();
    long row = curRow_;
    int column = curCol_ + 1;
    impl_->notify([&](GridListener& l, DataWindow& view) { l.editTextChanged(view, GetText()); });
    impl_->notify([&](GridListener& l, DataWindow& view) { l.itemChanged(view, row, column); });
    return 1;
}

int DataGrid::OperatorClick(long row, const std::string& object) {
    if (!def_) return -1;
    int o = def_->objectIndex(object);
    // A button takes its own path and does not raise clicked.
    if (o >= 0 && def_->objects[o].kind == ObjectDef::Kind::Button) return OperatorClickButton(object, row);
    int result = 1;
    // A click on a column cell moves the focus first. A refused move ends the click before the
    // event, but a result of 0, a column that cannot take the focus, still raises clicked.
    if (impl_->colIndex(object) >= 0 && row >= 1) {
        result = OperatorSetCell(row, object);
        if (result < 0) return result;
    }
    {
        // A click is the left button going down: scripts that poll it see it held.
        PointerState& pointer = Pointer();
        // The earlier state is restored instead of plain false, so a click made while the button
        // already counts as down leaves it down.
        const bool wasDown = pointer.left;
        pointer.left = true;
        EventScope scope;
        impl_->fire("clicked", {Value(0L), Value(0L), Value(row), Value(text::lowerAscii(object))});
        pointer.left = wasDown;
    }
    runPostedEvents();
    return result;
}

int DataGrid::OperatorClickButton(const std::string& button, long row) {
    if (!def_) return -1;
    int o = def_->objectIndex(button);
    if (o < 0 || def_->objects[o].kind != ObjectDef::Kind::Button) return -1;
    // A copy in the definition's own spelling, which stays valid even if a handler changes the
    // definition.
    std::string name = def_->objects[o].name;
    int result = 1;
    {
        EventScope scope;
        // An answer of 1 from buttonclicking cancels the click: buttonclicked is not raised and
        // the result is 0.
        if (impl_->fire("buttonclicking", {Value(row), Value(name)}) == 1) result = 0;
        else impl_->fire("buttonclicked", {Value(row), Value(0L), Value(name)});
    }
    runPostedEvents();
    return result;
}

int DataGrid::OperatorDoubleClick(long row, const std::string& object) {
    if (!def_) return -1;
    int result = 1;
    // Moves the focus by the same rules as OperatorClick, then raises doubleclicked alone; clicked
    // is left to a separate OperatorClick call.
    if (impl_->colIndex(object) >= 0 && row >= 1) {
        result = OperatorSetCell(row, object);
        if (result < 0) return result;
    }
    {
        EventScope scope;
        impl_->fire("doubleclicked", {Value(0L), Value(0L), Value(row), Value(text::lowerAscii(object))});
    }
    runPostedEvents();
    return result;
}

int DataGrid::OperatorSelectDropDown(long row, const std::string& column, const std::string& dataValue) {
    if (!def_) return -1;
    int c = impl_->colIndex(column);
    if (c < 0) return -1;
    const ColumnDef& cd = def_->columns[c];
    // A column qualifies by one of these four styles or by having a code list of its own.
    if (cd.edit.style != "ddlb" && cd.edit.style != "dddw" && cd.edit.style != "checkbox" &&
        cd.edit.style != "radiobuttons" && cd.edit.codes.empty())
        return -1;
    // A result of 0 is a failure here too: the choice needs its cell to be current. Editability is
    // checked after the move, so a protected cell may have gained the focus although the choice is
    // refused.
    if (OperatorSetCell(row, column) != 1) return -1;
    if (!impl_->cellEditable(row, c)) return -1;
    editText_ = dataValue;
    editPending_ = true;
    Accept a;
    {
        EventScope scope;
        impl_->notify([&](GridListener& l, DataWindow& view) { l.editTextChanged(view, editText_); });
        // A choice is accepted at once instead of waiting for the focus to leave, so the rule,
        // itemchanged and itemerror run within this call; editchanged is not raised.
        a = impl_->acceptPending();
    }
    runPostedEvents();
    return a == Accept::Accepted ? 1 : -1;
}

}  // namespace host
