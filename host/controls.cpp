// The window controls: buttons, texts, edits, check boxes and radio
// buttons, list boxes, tabs, the date picker and the status bar. Edit
// masks and the tree view have files of their own.
#include "host/text.h"
#include "host/controls.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "host/date_tokens.h"
#include "host/format.h"
#include "host/window.h"
#include "host/controls_internal.h"

namespace host {

namespace {

// The one set behind KeyDown, setKeyDown and releaseKeys. As a function-local static it is built
// on first use, so even calls made during static initialisation find it ready.
std::set<Key>& keysDown() {
    static std::set<Key> k;
    return k;
}

}  // namespace

namespace detail {

// Splits UTF-8 text into one string per character, so that lengths can be counted in characters
// instead of bytes. Joining the pieces gives the input back, even when it is malformed.
std::vector<std::string> chars(const std::string& s) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length of the sequence: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4
        // is 14, so three. A byte that fits no pattern, such as a stray continuation byte, stands
        // alone.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text is taken byte by byte, which keeps the loop
        // advancing to exactly the end.
        if (i + n > s.size()) n = 1;
        r.push_back(s.substr(i, n));
        i += n;
    }
    return r;
}


// An empty prefix matches every text. The parameter named text does not hide the namespace in
// text::lowerAscii, because name lookup before :: ignores variables.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text::lowerAscii(text.substr(0, prefix.size())) == text::lowerAscii(prefix);
}

// Common last step of the Operator* calls: the event runs inside operatorAction, and a null result
// counts as 0. Callers change the control's state first, so the handler reads the new state.
long operatorEvent(Control& c, const std::string& event, const Values& args) {
    Value r = operatorAction([&] { return c.TriggerEvent(event, args); });
    return r.isNull() ? 0 : static_cast<long>(r.lng());
}

// A control without a window passes without any focus change, so it can be operated on its own.
// Otherwise anything but 1 from SetFocus makes the caller refuse the action.
bool takeFocus(Control& c) { return !c.parent() || c.SetFocus() == 1; }

// A control in a window also needs that window enabled and not closed; one without a window is
// judged by its own flags alone.
bool usable(const Control& c) {
    if (!c.Enabled || !c.Visible) return false;
    Window* w = c.parent();
    return !w || (w->Enabled && !w->isClosed());
}

}  // namespace detail

using namespace detail;

bool KeyDown(Key k) { return keysDown().count(k) != 0; }
void setKeyDown(Key k, bool down) {
    if (down) keysDown().insert(k);
    else keysDown().erase(k);
}
void releaseKeys() { keysDown().clear(); }

// Returns the shared state itself, so whoever reports the pointer writes through this reference
// and later readers see it.
PointerState& Pointer() {
    static PointerState p;
    return p;
}

// --- buttons and texts ------------------------------------------------------------

CommandButton::CommandButton(std::string name, std::string text) : Control(std::move(name)) {
    // Set directly instead of through SetText: no listener can be attached during construction.
    text_ = std::move(text);
    declare("clicked");
}

long CommandButton::OperatorClick() {
    if (!usable(*this)) return -1;
    return operatorEvent(*this, "clicked");
}

PictureButton::PictureButton(std::string name, std::string text, std::string picture)
    : CommandButton(std::move(name), std::move(text)), PictureName(std::move(picture)) {}

StaticText::StaticText(std::string name, std::string text) : Control(std::move(name)) {
    text_ = std::move(text);
    declare("clicked");
}

long StaticText::OperatorClick() {
    if (!usable(*this)) return -1;
    return operatorEvent(*this, "clicked");
}

// The constructor does not declare ue_mdn, so a text without it is normal and answers 0, not -1.
// The first argument is 1 here and 0 in OperatorButtonUp.
long StaticText::OperatorButtonDown(int x, int y) {
    if (!usable(*this)) return -1;
    if (!hasEvent("ue_mdn")) return 0;
    return operatorEvent(*this, "ue_mdn", {Value(1LL), Value(x), Value(y)});
}

long StaticText::OperatorButtonUp(int x, int y) {
    if (!usable(*this)) return -1;
    if (!hasEvent("ue_mup")) return 0;
    return operatorEvent(*this, "ue_mup", {Value(0LL), Value(x), Value(y)});
}

Picture::Picture(std::string name, std::string picture) : Control(std::move(name)), PictureName(std::move(picture)) {
    declare("clicked");
}

long Picture::OperatorClick() {
    if (!usable(*this)) return -1;
    return operatorEvent(*this, "clicked");
}

// --- edits --------------------------------------------------------------------------

SingleLineEdit::SingleLineEdit(std::string name) : Control(std::move(name)) {
    declare("modified");
    declare("keydown");
    declare("getfocus");
    declare("losefocus");
}

// Both flags are cleared before the base call notifies the listener, which therefore sees them
// off. The operator calls below use Control::SetText directly, since this override would wipe the
// flags they manage.
void SingleLineEdit::SetText(const std::string& t) {
    Modified = false;
    keyed_ = false;
    Control::SetText(t);
}

namespace {
// The text cut to a number of characters (0: no limit).
std::string limited(const std::string& text, int limit) {
    if (limit <= 0) return text;
    // The limit counts characters, so a cut never splits a valid UTF-8 sequence: with limit 2, a
    // two-byte letter followed by "ab" keeps that letter and "a", three bytes in all.
    auto cs = chars(text);
    if (static_cast<int>(cs.size()) <= limit) return text;
    std::string t;
    for (int i = 0; i < limit; ++i) t += cs[static_cast<std::size_t>(i)];
    return t;
}
}  // namespace

long SingleLineEdit::OperatorKeyDown(const std::string& text, long key, unsigned long keyflags) {
    if (!usable(*this) || DisplayOnly) return -1;
    if (!takeFocus(*this)) return -1;
    std::string t = limited(text, Limit);
    // Compared only after the focus has moved, because the focus hooks run first. A key that
    // leaves the text alone still runs keydown but sets no flag.
    if (t != text_) {
        Control::SetText(t);
        Modified = true;
        keyed_ = true;
    }
    return operatorEvent(*this, "keydown", {Value(key), Value(static_cast<long long>(keyflags))});
}

long SingleLineEdit::OperatorType(const std::string& text) {
    if (!usable(*this) || DisplayOnly) return -1;
    std::string t = limited(text, Limit);
    if (!takeFocus(*this)) return -1;
    // Keys may already have stored this very text: after OperatorKeyDown("ab"), OperatorType("ab")
    // finds no difference, yet keyed_ says that modified is still owed, so it must run.
    if (t == text_ && !keyed_) return 0;
    Control::SetText(t);
    Modified = true;
    // Cleared before the event, so a handler that commits the same text again gets 0 instead of
    // running modified a second time.
    keyed_ = false;
    return operatorEvent(*this, "modified");
}

MultiLineEdit::MultiLineEdit(std::string name) : SingleLineEdit(std::move(name)) {}

// --- check boxes, radio buttons --------------------------------------------------------

CheckBox::CheckBox(std::string name, std::string text) : Control(std::move(name)) {
    text_ = std::move(text);
    declare("clicked");
}

long CheckBox::OperatorClick() {
    if (!usable(*this)) return -1;
    SetChecked(!Checked);
    return operatorEvent(*this, "clicked");
}

RadioButton::RadioButton(std::string name, std::string text) : Control(std::move(name)) {
    text_ = std::move(text);
    declare("clicked");
}

// Finds the group in order of precedence: the group box, then the tab page, then the window's
// loose buttons. The result follows the order of the list it was collected from.
std::vector<RadioButton*> RadioButton::peers() const {
    std::vector<RadioButton*> r;
    auto collect = [&](const std::vector<Control*>& from, bool ungroupedOnly) {
        for (Control* c : from)
            if (auto* rb = dynamic_cast<RadioButton*>(c); rb && (!ungroupedOnly || !rb->group_)) r.push_back(rb);
    };
    if (group_) {
        collect(group_->members(), false);
        return r;
    }
    // The tab page holding this button, if any, bounds the group.
    if (Window* w = parent()) {
        // A page is found only if it is itself among the window's controls. Buttons on it that
        // belong to a group box are left out, since they form a group of their own.
        for (Control* c : w->controls())
            if (auto* page = dynamic_cast<TabPage*>(c)) {
                auto& m = page->members();
                if (std::find(m.begin(), m.end(), this) != m.end()) {
                    collect(m, true);
                    return r;
                }
            }
        // Ungrouped buttons of the window that are on no tab page.
        std::vector<Control*> loose;
        for (Control* c : w->controls()) {
            bool onPage = false;
            for (Control* p : w->controls())
                if (auto* page = dynamic_cast<TabPage*>(p)) {
                    auto& m = page->members();
                    if (std::find(m.begin(), m.end(), c) != m.end()) onPage = true;
                }
            if (!onPage) loose.push_back(c);
        }
        collect(loose, true);
        return r;
    }
    // Without a group box or a window the button is its own only peer. The cast is needed because
    // the method is const while the result holds mutable pointers.
    r.push_back(const_cast<RadioButton*>(this));
    return r;
}

// The checked peers are cleared and announced before this button is set, so their listeners do not
// see two checked buttons. Passing false touches no peer and can leave the group with none
// checked. Peers get a change notice but no clicked event.
void RadioButton::SetChecked(bool b) {
    if (b)
        for (RadioButton* p : peers())
            if (p != this && p->checked_) {
                p->checked_ = false;
                p->changed("checked");
            }
    checked_ = b;
    changed("checked");
}

long RadioButton::OperatorClick() {
    if (!usable(*this)) return -1;
    SetChecked(true);
    return operatorEvent(*this, "clicked");
}

GroupBox::GroupBox(std::string name, std::string text) : Control(std::move(name)) { text_ = std::move(text); }

// Adding a control twice keeps one entry. The box stores a plain pointer and does not own the
// control, which must therefore stay alive while the box is in use.
void GroupBox::add(Control& c) {
    if (std::find(members_.begin(), members_.end(), &c) == members_.end()) members_.push_back(&c);
    if (auto* rb = dynamic_cast<RadioButton*>(&c)) rb->group_ = this;
}

// --- list boxes ----------------------------------------------------------------------------

DropDownListBox::DropDownListBox(std::string name) : Control(std::move(name)) {
    declare("selectionchanged");
    declare("modified");
    declare("getfocus");
    declare("losefocus");
}

int DropDownListBox::insertAt(Item item, int index) {
    index = std::clamp(index, 0, TotalItems());
    items_.insert(items_.begin() + index, std::move(item));
    // selected_ is 1-based and index 0-based, so this holds when the selected item lies at or
    // behind the insertion point. With item 2 selected, inserting at index 1 moves the selection
    // to 3, the same item.
    if (selected_ > index) ++selected_;
    changed("items");
    return index + 1;
}

int DropDownListBox::AddItem(const std::string& text) {
    int pos = TotalItems();
    // The scan stops at the first greater text, so equal texts keep their order of arrival. It
    // relies on the list being in order already: switching Sorted on later does not rearrange
    // existing items.
    if (Sorted) {
        pos = 0;
        while (pos < TotalItems() && compareText(items_[static_cast<std::size_t>(pos)].text, text) <= 0) ++pos;
    }
    return insertAt(Item{text, 0}, pos);
}

// Ignores Sorted. An index past the end is clamped by insertAt: with three items, index 9 appends
// and answers 4.
int DropDownListBox::InsertItem(const std::string& text, int index) {
    if (index < 1) return -1;
    return insertAt(Item{text, 0}, index - 1);
}

int DropDownListBox::DeleteItem(int index) {
    if (index < 1 || index > TotalItems()) return -1;
    items_.erase(items_.begin() + (index - 1));
    // Keeps the selection on the same item: with item 3 selected, deleting item 1 makes it 2.
    // Deleting the selected item itself leaves none selected.
    if (selected_ == index) selected_ = 0;
    else if (selected_ > index) --selected_;
    changed("items");
    return TotalItems();
}

int DropDownListBox::Reset() {
    items_.clear();
    selected_ = 0;
    // Needed because Text() falls back to text_ once nothing is selected.
    text_.clear();
    changed("items");
    return 1;
}

std::string DropDownListBox::ItemText(int index) const {
    if (index < 1 || index > TotalItems()) return {};
    return items_[static_cast<std::size_t>(index - 1)].text;
}

int DropDownListBox::FindItem(const std::string& text, int start) const {
    if (start < 0) return -1;
    const int n = TotalItems();
    for (int k = 1; k <= n; ++k) {
        // With three items and start 2 the order is 3, 1, 2, so the start item itself is tried
        // last. An empty list never reaches the modulo.
        int i = (start + k - 1) % n + 1;  // after start, then from the top
        if (startsWithNoCase(items_[static_cast<std::size_t>(i - 1)].text, text)) return i;
    }
    return 0;
}

int DropDownListBox::SelectItem(const std::string& text, int start) {
    int i = FindItem(text, start);
    // No match must return here: passing 0 on to SelectItem(int) would clear the selection instead
    // of leaving it.
    if (i <= 0) return i < 0 ? -1 : 0;
    return SelectItem(i);
}

int DropDownListBox::SelectItem(int index) {
    if (index < 0 || index > TotalItems()) return -1;
    selected_ = index;
    text_ = index ? ItemText(index) : std::string();
    changed("selection");
    return index;
}

std::string DropDownListBox::Text() const { return selected_ ? ItemText(selected_) : text_; }

void DropDownListBox::SetText(const std::string& t) {
    // Selects the item of that text; an editable box also takes other text.
    for (int i = 1; i <= TotalItems(); ++i)
        if (ItemText(i) == t) {
            // The match is exact, including case, and the first of several equal items wins. The
            // listener then hears "selection" instead of "text".
            SelectItem(i);
            return;
        }
    selected_ = 0;
    // A box that is not editable cannot hold a foreign text, so an unknown one leaves it empty
    // with nothing selected.
    text_ = AllowEdit ? t : std::string();
    changed("text");
}

long DropDownListBox::OperatorSelect(int index) {
    if (!usable(*this) || index < 1 || index > TotalItems()) return -1;
    if (!takeFocus(*this)) return -1;
    // SelectItem raises no event, so selectionchanged is run separately below, even when the
    // operator picks the item already selected.
    SelectItem(index);
    return operatorEvent(*this, "selectionchanged", {Value(index)});
}

long DropDownListBox::OperatorType(const std::string& text) {
    if (!usable(*this) || !AllowEdit) return -1;
    if (!takeFocus(*this)) return -1;
    // Typing the exact text of an item selects that item. Unlike in SingleLineEdit, modified runs
    // even when the text stays the same.
    SetText(text);
    return operatorEvent(*this, "modified");
}

DropDownPictureListBox::DropDownPictureListBox(std::string name) : DropDownListBox(std::move(name)) {}

int DropDownPictureListBox::AddPicture(const std::string& name) {
    pictures_.push_back(name);
    return static_cast<int>(pictures_.size());
}

int DropDownPictureListBox::AddItem(const std::string& text, int picture) {
    int i = DropDownListBox::AddItem(text);
    // A sorted list may place the item anywhere, so the position answered by the base call is what
    // ties the picture to the right item.
    items_[static_cast<std::size_t>(i - 1)].picture = picture;
    return i;
}

int DropDownPictureListBox::ItemPicture(int index) const {
    if (index < 1 || index > TotalItems()) return 0;
    return items_[static_cast<std::size_t>(index - 1)].picture;
}

// --- tab ----------------------------------------------------------------------------------

TabPage::TabPage(std::string name, std::string text) : Control(std::move(name)) { text_ = std::move(text); }

void TabPage::add(Control& c) {
    if (std::find(members_.begin(), members_.end(), &c) == members_.end()) members_.push_back(&c);
}

Tab::Tab(std::string name) : Control(std::move(name)) {
    declare("selectionchanging");
    declare("selectionchanged");
}

void Tab::addPage(TabPage& p) {
    if (std::find(pages_.begin(), pages_.end(), &p) != pages_.end()) return;
    pages_.push_back(&p);
    // The first page becomes the selected one without any event, so a tab with pages has a
    // selection from the start.
    if (selected_ == 0) selected_ = 1;
}

TabPage* Tab::selectedPage() const {
    return selected_ >= 1 && selected_ <= static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(selected_ - 1)]
                                                                        : nullptr;
}

int Tab::SelectTab(int index) {
    if (index < 1 || index > static_cast<int>(pages_.size())) return -1;
    if (index == selected_) return 1;
    int old = selected_;
    // Runs while selected_ still names the old page, so a refusal has nothing to undo. Choosing
    // the current page returned 1 earlier, without events.
    if (TriggerEvent("selectionchanging", {Value(old), Value(index)}).lng() == 1) return -1;
    selected_ = index;
    changed("selection");
    TriggerEvent("selectionchanged", {Value(old), Value(index)});
    return 1;
}

int Tab::SelectTab(const TabPage& p) {
    auto it = std::find(pages_.begin(), pages_.end(), &p);
    if (it == pages_.end()) return -1;
    return SelectTab(static_cast<int>(it - pages_.begin()) + 1);
}

long Tab::OperatorSelectTab(int index) {
    if (!usable(*this)) return -1;
    // SelectTab triggers its events itself, so the whole call is wrapped in operatorAction instead
    // of going through operatorEvent.
    return operatorAction([&] { return SelectTab(index); });
}

// --- date picker, status bar ---------------------------------------------------------------

DatePicker::DatePicker(std::string name) : Control(std::move(name)) {
    declare("valuechanged");
    // Until a value is set, the picker reports 1 January 1900.
    value_.date = Date{1900, 1, 1};
}

void DatePicker::SetValue(const DateTime& v) {
    value_ = v;
    changed("value");
}

std::string DatePicker::Text() const { return formatDateTime("yyyy-mm-dd", value_); }

long DatePicker::OperatorSetValue(const DateTime& v) {
    // An invalid date is refused before the focus moves; an unchanged value answers 0 only after
    // the focus was taken.
    if (!usable(*this) || !v.date.valid()) return -1;
    if (!takeFocus(*this)) return -1;
    if (v == value_) return 0;
    SetValue(v);
    // The qualifier is required: inside this class, plain Value names the member function, not the
    // type.
    return operatorEvent(*this, "valuechanged", {host::Value(v)});
}

StatusBar::StatusBar(std::string name, int panels) : Control(std::move(name)) {
    // At least one panel exists even for a zero or negative count, so Text() has a panel 1 to
    // read.
    panels_.resize(static_cast<std::size_t>(std::max(1, panels)));
}

int StatusBar::SetPanelText(int panel, const std::string& text) {
    if (panel < 1) return -1;
    // Panels skipped by growing stay empty: setting panel 3 of a one-panel bar adds an empty panel
    // 2.
    if (panel > PanelCount()) panels_.resize(static_cast<std::size_t>(panel));
    panels_[static_cast<std::size_t>(panel - 1)] = text;
    changed("text");
    return 1;
}

std::string StatusBar::PanelText(int panel) const {
    if (panel < 1 || panel > PanelCount()) return {};
    return panels_[static_cast<std::size_t>(panel - 1)];
}

}  // namespace host
