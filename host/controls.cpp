// The window controls.
#include "host/text.h"
#include "host/controls.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "host/date_tokens.h"
#include "host/format.h"
#include "host/window.h"

namespace host {

namespace {

std::set<Key>& keysDown() {
    static std::set<Key> k;
    return k;
}

// Code points of a UTF-8 text (bytes that are not valid UTF-8 count alone).
std::vector<std::string> chars(const std::string& s) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + n > s.size()) n = 1;
        r.push_back(s.substr(i, n));
        i += n;
    }
    return r;
}


bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text::lowerAscii(text.substr(0, prefix.size())) == text::lowerAscii(prefix);
}

// Runs an operator's action as one event, then the posted events; answers
// the action's result.
template <class Action>
auto operatorAction(Action&& action) {
    decltype(action()) r{};
    {
        EventScope scope;
        r = action();
    }
    runPostedEvents();
    return r;
}

// Runs an operator's event and then the posted events.
long operatorEvent(Control& c, const std::string& event, const Values& args = {}) {
    Value r = operatorAction([&] { return c.TriggerEvent(event, args); });
    return r.isNull() ? 0 : static_cast<long>(r.lng());
}

// The operator's action moves the focus to the control first; a control
// that keeps the focus (a grid with a rejected edit) stops the action.
bool takeFocus(Control& c) { return !c.parent() || c.SetFocus() == 1; }

bool usable(const Control& c) {
    if (!c.Enabled || !c.Visible) return false;
    Window* w = c.parent();
    return !w || (w->Enabled && !w->isClosed());
}

// --- edit masks ----------------------------------------------------------------

struct MaskToken {
    char kind;          // 'y','M'(month),'d','h','m'(minute),'s','f', or 0 literal
    int width;          // letters in the mask
    std::string lit;    // literal text
};

// The mask's tokens as the display formats read them, so that "mm" is
// minutes wherever a format shows minutes ("hh:mm", "mm:ss").
std::vector<MaskToken> dateTokens(const std::string& mask) {
    std::vector<MaskToken> r;
    auto literal = [&](const std::string& text) {
        if (!r.empty() && r.back().kind == 0) r.back().lit += text;
        else r.push_back({0, 0, text});
    };
    for (const auto& t : detail::dateFormatTokens(mask)) {
        switch (t.kind) {
        case 0: literal(t.text); break;
        case 'a': literal("am/pm"); break;
        case 'p': literal("a/p"); break;
        case 'n': r.push_back({'m', t.count, {}}); break;
        default: r.push_back({t.kind, t.count, {}}); break;
        }
    }
    return r;
}

std::string defaultMask(MaskType t) {
    switch (t) {
    case MaskType::Date: return "yyyy-mm-dd";
    case MaskType::DateTime: return "yyyy-mm-dd hh:mm:ss";
    case MaskType::Time: return "hh:mm:ss";
    default: return {};
    }
}

// Parses the text in the mask's layout; false when it does not fit.
bool parseDateTime(const std::string& mask, const std::string& text, DateTime& out, bool needDate, bool needTime) {
    auto tokens = dateTokens(mask.empty() ? defaultMask(needDate && needTime ? MaskType::DateTime
                                                      : needDate           ? MaskType::Date
                                                                           : MaskType::Time)
                                          : mask);
    DateTime dt{Date{1900, 1, 1}, Time{}};
    std::size_t pos = 0;
    for (auto& t : tokens) {
        if (t.kind == 0) {
            if (text.compare(pos, t.lit.size(), t.lit) != 0) return false;
            pos += t.lit.size();
            continue;
        }
        std::size_t start = pos;
        while (pos < text.size() && pos - start < static_cast<std::size_t>(t.width) &&
               std::isdigit(static_cast<unsigned char>(text[pos])))
            ++pos;
        if (pos == start) return false;
        int v = std::stoi(text.substr(start, pos - start));
        switch (t.kind) {
        case 'y':
            if (pos - start <= 2) v += v < 50 ? 2000 : 1900;
            dt.date.year = v;
            break;
        case 'M': dt.date.month = v; break;
        case 'd': dt.date.day = v; break;
        case 'h': dt.time.hour = v; break;
        case 'm': dt.time.minute = v; break;
        case 's': dt.time.second = v; break;
        case 'f': {
            int digits = static_cast<int>(pos - start);
            while (digits < 6) { v *= 10; ++digits; }
            dt.time.micro = v;
            break;
        }
        }
    }
    if (pos != text.size()) return false;
    if (!dt.date.valid()) return false;
    if (dt.time.hour > 23 || dt.time.minute > 59 || dt.time.second > 59) return false;
    out = dt;
    return true;
}

std::string formatDateTime(const std::string& mask, const DateTime& dt) {
    std::string r;
    for (auto& t : dateTokens(mask)) {
        if (t.kind == 0) {
            r += t.lit;
            continue;
        }
        int v = 0;
        switch (t.kind) {
        case 'y': v = t.width <= 2 ? dt.date.year % 100 : dt.date.year; break;
        case 'M': v = dt.date.month; break;
        case 'd': v = dt.date.day; break;
        case 'h': v = dt.time.hour; break;
        case 'm': v = dt.time.minute; break;
        case 's': v = dt.time.second; break;
        case 'f': v = dt.time.micro; break;
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*d", t.width, v);
        r += buf;
    }
    return r;
}

int maskDecimals(const std::string& mask) {
    auto dot = mask.find('.');
    if (dot == std::string::npos) return 0;
    int n = 0;
    for (std::size_t i = dot + 1; i < mask.size() && (mask[i] == '0' || mask[i] == '#'); ++i) ++n;
    return n;
}

std::string numberText(const std::string& text) {
    std::string r;
    // Blanks of unfilled mask positions go; grouping commas stay, so that
    // the number reader refuses a misplaced one ("1,5").
    for (char c : text)
        if (c != ' ') r += c;
    return r;
}

bool stringFits(const std::string& mask, const std::string& text) {
    auto m = chars(mask);
    auto t = chars(text);
    if (t.size() > m.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::string& mc = m[i];
        const std::string& tc = t[i];
        bool ascii = tc.size() == 1;
        unsigned char c = ascii ? static_cast<unsigned char>(tc[0]) : 0;
        if (mc == "#") {
            if (!ascii || !std::isdigit(c)) return false;
        } else if (mc == "a") {
            if (!ascii || !std::isalnum(c)) return false;
        } else if (mc == "x" || mc == "!" || mc == "^") {
            // any character
        } else if (mc != tc) {
            return false;
        }
    }
    return true;
}

std::string applyCase(const std::string& mask, const std::string& text) {
    auto m = chars(mask);
    auto t = chars(text);
    std::string r;
    for (std::size_t i = 0; i < t.size(); ++i) {
        std::string c = t[i];
        if (i < m.size() && c.size() == 1) {
            if (m[i] == "!") c[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(c[0])));
            if (m[i] == "^") c[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(c[0])));
        }
        r += c;
    }
    return r;
}

}  // namespace

bool KeyDown(Key k) { return keysDown().count(k) != 0; }
void setKeyDown(Key k, bool down) {
    if (down) keysDown().insert(k);
    else keysDown().erase(k);
}
void releaseKeys() { keysDown().clear(); }

PointerState& Pointer() {
    static PointerState p;
    return p;
}

bool EditMaskAccepts(const std::string& mask, MaskType type, const std::string& text) {
    if (text.empty()) return true;
    if (!mask.empty() && !MaskAccepts(mask, text)) return false;
    DateTime dt;
    switch (type) {
    case MaskType::Date: return parseDateTime(mask, text, dt, true, false);
    case MaskType::DateTime: return parseDateTime(mask, text, dt, true, true);
    case MaskType::Time: return parseDateTime(mask, text, dt, false, true);
    case MaskType::Number:
    case MaskType::Decimal: return Decimal::parse(numberText(text)).has_value();
    case MaskType::String: return mask.empty() || stringFits(mask, text);
    }
    return false;
}

Value EditMaskData(const std::string& mask, MaskType type, const std::string& text) {
    DateTime dt;
    switch (type) {
    case MaskType::Date:
        return !text.empty() && parseDateTime(mask, text, dt, true, false) ? Value(dt.date) : Value::null(VType::Date);
    case MaskType::DateTime:
        return !text.empty() && parseDateTime(mask, text, dt, true, true) ? Value(dt)
                                                                          : Value::null(VType::DateTime);
    case MaskType::Time:
        return !text.empty() && parseDateTime(mask, text, dt, false, true) ? Value(dt.time)
                                                                           : Value::null(VType::Time);
    case MaskType::Number:
    case MaskType::Decimal: {
        auto d = text.empty() ? std::nullopt : Decimal::parse(numberText(text));
        return d ? Value(*d) : Value::null(VType::Decimal);
    }
    case MaskType::String:
        if (!mask.empty() && !stringFits(mask, text)) return Value::null(VType::String);
        return Value(applyCase(mask, text));
    }
    return {};
}

// --- buttons and texts ------------------------------------------------------------

CommandButton::CommandButton(std::string name, std::string text) : Control(std::move(name)) {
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

void SingleLineEdit::SetText(const std::string& t) {
    Modified = false;
    keyed_ = false;
    Control::SetText(t);
}

namespace {
// The text cut to a number of characters (0: no limit).
std::string limited(const std::string& text, int limit) {
    if (limit <= 0) return text;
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
    if (t == text_ && !keyed_) return 0;
    Control::SetText(t);
    Modified = true;
    keyed_ = false;
    return operatorEvent(*this, "modified");
}

MultiLineEdit::MultiLineEdit(std::string name) : SingleLineEdit(std::move(name)) {}

EditMask::EditMask(std::string name, std::string mask, MaskType type)
    : Control(std::move(name)), Mask(std::move(mask)), Type(type) {
    declare("modified");
    declare("getfocus");
    declare("losefocus");
}

namespace {

// A number in the layout of a number mask: its decimals, and "," between
// groups of three digits when the mask groups them.
std::string numberLayout(const std::string& mask, const Decimal& d) {
    std::string s = d.toString(maskDecimals(mask));
    if (mask.find(',') == std::string::npos) return s;
    std::size_t start = (s[0] == '-') ? 1 : 0;
    std::size_t end = s.find('.');
    if (end == std::string::npos) end = s.size();
    std::string grouped = s.substr(0, start);
    for (std::size_t i = start; i < end; ++i) {
        if (i > start && (end - i) % 3 == 0) grouped += ',';
        grouped += s[i];
    }
    return grouped + s.substr(end);
}

}  // namespace

void EditMask::SetText(const std::string& t) {
    Modified = false;
    Control::SetText(t);
}

void EditMask::SetData(const Value& v) {
    if (v.isNull()) {
        SetText("");
        return;
    }
    std::string mask = Mask.empty() ? defaultMask(Type) : Mask;
    switch (Type) {
    case MaskType::Date: SetText(formatDateTime(mask, DateTime{v.date(), Time{}})); break;
    case MaskType::DateTime: SetText(formatDateTime(mask, v.datetime())); break;
    case MaskType::Time: SetText(formatDateTime(mask, DateTime{Date{}, v.time()})); break;
    case MaskType::Number:
    case MaskType::Decimal: SetText(numberLayout(Mask, v.dec())); break;
    case MaskType::String: SetText(v.str()); break;
    }
}

int EditMask::GetData(Value& out) const {
    if (!EditMaskAccepts(Mask, Type, text_)) return -1;
    out = Data();
    return 1;
}

bool EditMask::IsValid() const { return !text_.empty() && EditMaskAccepts(Mask, Type, text_); }

long EditMask::OperatorType(const std::string& text) {
    if (!usable(*this) || DisplayOnly) return -1;
    if (!EditMaskAccepts(Mask, Type, text)) return -1;
    if (!takeFocus(*this)) return -1;
    // A number typed into a number mask is shown in the mask's layout
    // (1000 under "#,##0.00" reads 1,000.00).
    std::string shown = text;
    if ((Type == MaskType::Number || Type == MaskType::Decimal) && !text.empty()) {
        Value d = EditMaskData(Mask, Type, text);
        if (!d.isNull()) shown = numberLayout(Mask, d.dec());
    }
    if (shown == text_) return 0;
    Control::SetText(shown);
    Modified = true;
    return operatorEvent(*this, "modified");
}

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
    r.push_back(const_cast<RadioButton*>(this));
    return r;
}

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
    if (selected_ > index) ++selected_;
    changed("items");
    return index + 1;
}

int DropDownListBox::AddItem(const std::string& text) {
    int pos = TotalItems();
    if (Sorted) {
        pos = 0;
        while (pos < TotalItems() && compareText(items_[static_cast<std::size_t>(pos)].text, text) <= 0) ++pos;
    }
    return insertAt(Item{text, 0}, pos);
}

int DropDownListBox::InsertItem(const std::string& text, int index) {
    if (index < 1) return -1;
    return insertAt(Item{text, 0}, index - 1);
}

int DropDownListBox::DeleteItem(int index) {
    if (index < 1 || index > TotalItems()) return -1;
    items_.erase(items_.begin() + (index - 1));
    if (selected_ == index) selected_ = 0;
    else if (selected_ > index) --selected_;
    changed("items");
    return TotalItems();
}

int DropDownListBox::Reset() {
    items_.clear();
    selected_ = 0;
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
        int i = (start + k - 1) % n + 1;  // after start, then from the top
        if (startsWithNoCase(items_[static_cast<std::size_t>(i - 1)].text, text)) return i;
    }
    return 0;
}

int DropDownListBox::SelectItem(const std::string& text, int start) {
    int i = FindItem(text, start);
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
            SelectItem(i);
            return;
        }
    selected_ = 0;
    text_ = AllowEdit ? t : std::string();
    changed("text");
}

long DropDownListBox::OperatorSelect(int index) {
    if (!usable(*this) || index < 1 || index > TotalItems()) return -1;
    if (!takeFocus(*this)) return -1;
    SelectItem(index);
    return operatorEvent(*this, "selectionchanged", {Value(index)});
}

long DropDownListBox::OperatorType(const std::string& text) {
    if (!usable(*this) || !AllowEdit) return -1;
    if (!takeFocus(*this)) return -1;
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
    items_[static_cast<std::size_t>(i - 1)].picture = picture;
    return i;
}

int DropDownPictureListBox::ItemPicture(int index) const {
    if (index < 1 || index > TotalItems()) return 0;
    return items_[static_cast<std::size_t>(index - 1)].picture;
}

// --- tree view -----------------------------------------------------------------------------

TreeView::TreeView(std::string name) : Control(std::move(name)) {
    for (const char* e : {"clicked", "doubleclicked", "itempopulate", "itemexpanding", "itemexpanded",
                          "itemcollapsed", "selectionchanging", "selectionchanged", "rightclicked", "getfocus",
                          "losefocus"})
        declare(e);
}

int TreeView::AddPicture(const std::string& name) {
    pictures_.push_back(name);
    return static_cast<int>(pictures_.size());
}

const std::vector<long>& TreeView::kidsOf(long parent) const {
    return parent == 0 ? roots_ : items_.at(parent).kids;
}
std::vector<long>& TreeView::kidsOf(long parent) { return parent == 0 ? roots_ : items_.at(parent).kids; }

bool TreeView::exists(long handle) const { return items_.count(handle) != 0; }

long TreeView::insert(long parent, std::size_t pos, const TreeViewItem& item) {
    long h = next_++;
    Node n;
    n.item = item;
    n.item.ItemHandle = h;
    n.item.Selected = false;
    n.item.Level = parent == 0 ? 1 : items_.at(parent).item.Level + 1;
    n.parent = parent;
    auto& kids = kidsOf(parent);
    pos = std::min(pos, kids.size());
    kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(pos), h);
    items_[h] = std::move(n);
    if (parent != 0) {
        // A parent that receives a child shows it has children and counts
        // as populated from now on when it was filled by a script.
        Node& p = items_.at(parent);
        p.item.Children = true;
    }
    changed("items");
    return h;
}

static TreeViewItem makeItem(const std::string& label, const Value& data, int picture) {
    TreeViewItem it;
    it.Label = label;
    it.Data = data;
    it.PictureIndex = picture;
    it.SelectedPictureIndex = picture;
    return it;
}

long TreeView::InsertItemLast(long parent, const TreeViewItem& item) {
    if (parent != 0 && !exists(parent)) return -1;
    return insert(parent, kidsOf(parent).size(), item);
}
long TreeView::InsertItemLast(long parent, const std::string& label, const Value& data, int picture) {
    return InsertItemLast(parent, makeItem(label, data, picture));
}
long TreeView::InsertItemFirst(long parent, const TreeViewItem& item) {
    if (parent != 0 && !exists(parent)) return -1;
    return insert(parent, 0, item);
}
long TreeView::InsertItemFirst(long parent, const std::string& label, const Value& data, int picture) {
    return InsertItemFirst(parent, makeItem(label, data, picture));
}
long TreeView::InsertItem(long parent, long after, const TreeViewItem& item) {
    if (parent != 0 && !exists(parent)) return -1;
    auto& kids = kidsOf(parent);
    auto it = std::find(kids.begin(), kids.end(), after);
    if (it == kids.end()) return -1;
    return insert(parent, static_cast<std::size_t>(it - kids.begin()) + 1, item);
}
long TreeView::InsertItem(long parent, long after, const std::string& label, const Value& data, int picture) {
    return InsertItem(parent, after, makeItem(label, data, picture));
}
long TreeView::InsertItemSort(long parent, const TreeViewItem& item) {
    if (parent != 0 && !exists(parent)) return -1;
    auto& kids = kidsOf(parent);
    std::size_t pos = 0;
    while (pos < kids.size() && compareText(items_.at(kids[pos]).item.Label, item.Label) <= 0) ++pos;
    return insert(parent, pos, item);
}
long TreeView::InsertItemSort(long parent, const std::string& label, const Value& data, int picture) {
    return InsertItemSort(parent, makeItem(label, data, picture));
}

void TreeView::erase(long handle) {
    auto kids = items_.at(handle).kids;
    for (long k : kids) erase(k);
    if (current_ == handle) current_ = 0;
    items_.erase(handle);
}

int TreeView::DeleteItem(long handle) {
    if (handle == 0) {
        items_.clear();
        roots_.clear();
        current_ = 0;
        changed("items");
        return 1;
    }
    if (!exists(handle)) return -1;
    long parent = items_.at(handle).parent;
    auto& kids = kidsOf(parent);
    kids.erase(std::remove(kids.begin(), kids.end(), handle), kids.end());
    erase(handle);
    changed("items");
    return 1;
}

bool TreeView::visible(long handle) const {
    for (long p = items_.at(handle).parent; p != 0; p = items_.at(p).parent)
        if (!items_.at(p).item.Expanded) return false;
    return true;
}

std::vector<long> TreeView::visibleOrder() const {
    std::vector<long> r;
    std::function<void(const std::vector<long>&)> walk = [&](const std::vector<long>& ks) {
        for (long k : ks) {
            r.push_back(k);
            const Node& n = items_.at(k);
            if (n.item.Expanded) walk(n.kids);
        }
    };
    walk(roots_);
    return r;
}

long TreeView::FindItem(TreeNavigation nav, long handle) const {
    auto sibling = [&](int step) -> long {
        if (!exists(handle)) return -1;
        const auto& kids = kidsOf(items_.at(handle).parent);
        auto it = std::find(kids.begin(), kids.end(), handle);
        std::ptrdiff_t i = (it - kids.begin()) + step;
        if (i < 0 || i >= static_cast<std::ptrdiff_t>(kids.size())) return -1;
        return kids[static_cast<std::size_t>(i)];
    };
    switch (nav) {
    case TreeNavigation::RootTreeItem:
    case TreeNavigation::FirstVisibleTreeItem: return roots_.empty() ? -1 : roots_.front();
    case TreeNavigation::NextTreeItem: return sibling(1);
    case TreeNavigation::PreviousTreeItem: return sibling(-1);
    case TreeNavigation::ParentTreeItem: {
        if (!exists(handle)) return -1;
        long p = items_.at(handle).parent;
        return p == 0 ? -1 : p;
    }
    case TreeNavigation::ChildTreeItem:
        if (!exists(handle) || items_.at(handle).kids.empty()) return -1;
        return items_.at(handle).kids.front();
    case TreeNavigation::CurrentTreeItem: return current_ ? current_ : -1;
    case TreeNavigation::NextVisibleTreeItem:
    case TreeNavigation::PreviousVisibleTreeItem: {
        if (!exists(handle) || !visible(handle)) return -1;
        auto order = visibleOrder();
        auto it = std::find(order.begin(), order.end(), handle);
        std::ptrdiff_t i = (it - order.begin()) + (nav == TreeNavigation::NextVisibleTreeItem ? 1 : -1);
        if (i < 0 || i >= static_cast<std::ptrdiff_t>(order.size())) return -1;
        return order[static_cast<std::size_t>(i)];
    }
    }
    return -1;
}

int TreeView::GetItem(long handle, TreeViewItem& out) const {
    if (!exists(handle)) return -1;
    out = items_.at(handle).item;
    out.Selected = handle == current_;
    return 1;
}

int TreeView::SetItem(long handle, const TreeViewItem& item) {
    if (!exists(handle)) return -1;
    TreeViewItem& it = items_.at(handle).item;
    it.Label = item.Label;
    it.Data = item.Data;
    it.PictureIndex = item.PictureIndex;
    it.SelectedPictureIndex = item.SelectedPictureIndex;
    it.Children = item.Children;
    it.Expanded = item.Expanded;
    it.Bold = item.Bold;
    changed("items");
    return 1;
}

int TreeView::ExpandItem(long handle) {
    if (!exists(handle)) return -1;
    {
        Node& n = items_.at(handle);
        if (n.item.Expanded) return 1;
        if (!n.populated) {
            n.populated = true;
            if (n.item.Children && n.kids.empty()) TriggerEvent("itempopulate", {Value(handle)});
        }
    }
    if (!exists(handle)) return -1;  // the script removed it
    Node& n = items_.at(handle);
    if (n.kids.empty()) {
        n.item.Children = false;  // nothing to show after all
        return 1;
    }
    n.item.Expanded = true;
    changed("items");
    TriggerEvent("itemexpanded", {Value(handle)});
    return 1;
}

int TreeView::ExpandAll(long handle) {
    if (ExpandItem(handle) != 1) return -1;
    if (!exists(handle)) return -1;
    auto kids = items_.at(handle).kids;
    for (long k : kids) ExpandAll(k);
    return 1;
}

int TreeView::CollapseItem(long handle) {
    if (!exists(handle)) return -1;
    Node& n = items_.at(handle);
    if (!n.item.Expanded) return 1;
    n.item.Expanded = false;
    changed("items");
    TriggerEvent("itemcollapsed", {Value(handle)});
    return 1;
}

int TreeView::SelectItem(long handle) {
    if (!exists(handle)) return -1;
    if (handle == current_) return 1;
    long old = current_;
    if (TriggerEvent("selectionchanging", {Value(old), Value(handle)}).lng() == 1) return -1;
    if (!exists(handle)) return -1;
    current_ = handle;
    changed("selection");
    TriggerEvent("selectionchanged", {Value(old), Value(handle)});
    return 1;
}

std::vector<long> TreeView::children(long handle) const {
    if (handle != 0 && !exists(handle)) return {};
    return kidsOf(handle);
}

long TreeView::findLabel(const std::string& label) const {
    std::function<long(const std::vector<long>&)> walk = [&](const std::vector<long>& ks) -> long {
        for (long k : ks) {
            if (items_.at(k).item.Label == label) return k;
            if (long f = walk(items_.at(k).kids); f > 0) return f;
        }
        return -1;
    };
    return walk(roots_);
}

long TreeView::OperatorSelect(long handle) {
    if (!usable(*this) || !exists(handle)) return -1;
    return operatorAction([&] {
        SetFocus();
        long r = static_cast<long>(TriggerEvent("clicked", {Value(handle)}).lng());
        SelectItem(handle);
        return r;
    });
}

long TreeView::OperatorDoubleClick(long handle) {
    if (!usable(*this) || !exists(handle)) return -1;
    {
        EventScope scope;
        SetFocus();
        SelectItem(handle);
    }
    return operatorEvent(*this, "doubleclicked", {Value(handle)});
}

long TreeView::OperatorExpand(long handle) {
    if (!usable(*this) || !exists(handle)) return -1;
    return operatorAction([&] { return ExpandItem(handle); });
}

int TreeView::SortAll(long handle, bool ascending) {
    if (handle != 0 && !exists(handle)) return -1;
    std::function<void(long)> sortBelow = [&](long h) {
        std::vector<long>& ks = kidsOf(h);
        std::stable_sort(ks.begin(), ks.end(), [&](long a, long b) {
            const std::string& la = items_.at(a).item.Label;
            const std::string& lb = items_.at(b).item.Label;
            return ascending ? la < lb : lb < la;
        });
        for (long k : ks) sortBelow(k);
    };
    sortBelow(handle);
    changed("items");
    return 1;
}

long TreeView::OperatorRightClick(long handle) {
    if (!usable(*this) || (handle != 0 && !exists(handle))) return -1;
    return operatorEvent(*this, "rightclicked", {Value(handle)});
}

long TreeView::OperatorCollapse(long handle) {
    if (!usable(*this) || !exists(handle)) return -1;
    return operatorAction([&] { return CollapseItem(handle); });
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
    return operatorAction([&] { return SelectTab(index); });
}

// --- date picker, status bar ---------------------------------------------------------------

DatePicker::DatePicker(std::string name) : Control(std::move(name)) {
    declare("valuechanged");
    value_.date = Date{1900, 1, 1};
}

void DatePicker::SetValue(const DateTime& v) {
    value_ = v;
    changed("value");
}

std::string DatePicker::Text() const { return formatDateTime("yyyy-mm-dd", value_); }

long DatePicker::OperatorSetValue(const DateTime& v) {
    if (!usable(*this) || !v.date.valid()) return -1;
    if (!takeFocus(*this)) return -1;
    if (v == value_) return 0;
    SetValue(v);
    return operatorEvent(*this, "valuechanged", {host::Value(v)});
}

StatusBar::StatusBar(std::string name, int panels) : Control(std::move(name)) {
    panels_.resize(static_cast<std::size_t>(std::max(1, panels)));
}

int StatusBar::SetPanelText(int panel, const std::string& text) {
    if (panel < 1) return -1;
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
