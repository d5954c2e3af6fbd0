// The controls that windows place: buttons, texts, edits, check and radio
// buttons, list boxes, tree view, tab, picture, date picker, status bar.
//
// A script sets their properties and calls their functions; neither raises
// the control's events (as in the host: SelectItem of a list box does not
// run selectionchanged). The operator's actions come in through the
// Operator* entry points, which a front-end and tests call: each checks
// that the control is enabled and visible, changes the state the way the
// operator's action does, runs the control's event and then the posted
// events. They answer the event's result, or -1 when the control refused
// the action (disabled, invisible, no such item).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/control.h"
#include "host/value.h"

namespace host {

// --- keyboard and mouse state a handler may poll --------------------------------

enum class Key {
    Enter, Escape, Tab, Space, Back, Delete, Insert, Home, End, PageUp, PageDown,
    Up, Down, Left, Right, Shift, Control, Alt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

// Whether the key is held down now (tests and the front-end set it).
bool KeyDown(Key k);
void setKeyDown(Key k, bool down);
void releaseKeys();

struct PointerState {
    int x = 0, y = 0;
    bool left = false, right = false;
};
// The mouse pointer as the front-end (or a test) last reported it.
PointerState& Pointer();

// --- buttons and texts ---------------------------------------------------------------

class CommandButton : public Control {
public:
    explicit CommandButton(std::string name = {}, std::string text = {});
    std::string kind() const override { return "commandbutton"; }

    bool Default = false;  // pressed by Enter in its window
    bool Cancel = false;   // pressed by Escape in its window

    // The operator presses the button: runs clicked.
    long OperatorClick();
};

class PictureButton : public CommandButton {
public:
    explicit PictureButton(std::string name = {}, std::string text = {}, std::string picture = {});
    std::string kind() const override { return "picturebutton"; }
    std::string PictureName;
    std::string DisabledName;
};

class StaticText : public Control {
public:
    explicit StaticText(std::string name = {}, std::string text = {});
    std::string kind() const override { return "statictext"; }
    long OperatorClick();  // clicked

    // The look of the text: font weight (400 normal, 700 bold), underline
    // and text colour (red + 256 * green + 65536 * blue; -1 the window's).
    int FontWeight = 400;
    bool Underline = false;
    long TextColor = -1;
    void SetFontWeight(int weight) {
        FontWeight = weight;
        changed("weight");
    }
    // The left mouse button goes down / comes up on the text: runs the
    // text's ue_mdn / ue_mup (flags, x, y) where it has them.
    long OperatorButtonDown(int x = 0, int y = 0);
    long OperatorButtonUp(int x = 0, int y = 0);
};

class Picture : public Control {
public:
    explicit Picture(std::string name = {}, std::string picture = {});
    std::string kind() const override { return "picture"; }
    std::string PictureName;
    long OperatorClick();  // clicked
};

// --- edits -----------------------------------------------------------------------------

class SingleLineEdit : public Control {
public:
    explicit SingleLineEdit(std::string name = {});
    std::string kind() const override { return "singlelineedit"; }

    int Limit = 0;             // most characters the operator may type, 0 = no limit
    bool DisplayOnly = false;  // the operator cannot type
    bool Password = false;
    bool Modified = false;     // the operator changed the text since a script set it

    void SetText(const std::string& t) override;  // by a script: no event, Modified off

    // The operator types the text (replacing the contents) and leaves the
    // control: the text is cut to Limit and `modified` runs when it changed.
    long OperatorType(const std::string& text);
    // A key pressed while the operator types: the text is now `text` (cut
    // to Limit; Modified when it changed) and `keydown(key, keyflags)` runs;
    // the control keeps the focus and `modified` waits for the leaving.
    long OperatorKeyDown(const std::string& text, long key = 0, unsigned long keyflags = 0);
    // Whether keys changed the text since `modified` last ran (a front-end
    // then commits the text with OperatorType even when it looks unchanged).
    bool keyPending() const { return keyed_; }

private:
    bool keyed_ = false;  // keys changed the text since `modified` last ran
};

class MultiLineEdit : public SingleLineEdit {
public:
    explicit MultiLineEdit(std::string name = {});
    std::string kind() const override { return "multilineedit"; }
};

// The data an edit mask holds.
enum class MaskType { String, Number, Decimal, Date, DateTime, Time };

// Whether `text` fits the mask of that type: dates and times must be real
// ones in the mask's layout ("yyyy-mm-dd", "yy/mm/dd", "hh:mm:ss", ...),
// numbers must be numbers ("#,##0.00"), strings must match the mask's
// character classes (# digit, a letter or digit, x any, ! upper case,
// ^ lower case; other characters literal). The empty text is accepted
// (an empty mask field is null data).
bool EditMaskAccepts(const std::string& mask, MaskType type, const std::string& text);
// The data of the text under the mask: a Date, DateTime, Time, Decimal or
// String value; null when the text is empty or does not fit.
Value EditMaskData(const std::string& mask, MaskType type, const std::string& text);

class EditMask : public Control {
public:
    explicit EditMask(std::string name = {}, std::string mask = {}, MaskType type = MaskType::String);
    std::string kind() const override { return "editmask"; }

    std::string Mask;
    MaskType Type = MaskType::String;
    bool DisplayOnly = false;
    bool Modified = false;

    void SetText(const std::string& t) override;
    // Stores the data as text in the mask's layout.
    void SetData(const Value& v);
    // The data of the text (see EditMaskData); answers 1, or -1 when the
    // text does not fit the mask (out stays unchanged).
    int GetData(Value& out) const;
    Value Data() const { return EditMaskData(Mask, Type, text_); }
    // Whether the current text is valid data (an empty text is not).
    bool IsValid() const;

    // The operator types the text; text that does not fit the mask is
    // refused (answers -1, the text stays); otherwise `modified` runs.
    long OperatorType(const std::string& text);
};

// --- check boxes, radio buttons, group boxes ------------------------------------------------

class CheckBox : public Control {
public:
    explicit CheckBox(std::string name = {}, std::string text = {});
    std::string kind() const override { return "checkbox"; }
    bool Checked = false;
    void SetChecked(bool b) { Checked = b; changed("checked"); }
    // Toggles Checked, then runs clicked.
    long OperatorClick();
};

class GroupBox;

class RadioButton : public Control {
public:
    explicit RadioButton(std::string name = {}, std::string text = {});
    std::string kind() const override { return "radiobutton"; }

    bool Checked() const { return checked_; }
    // Checking a button unchecks the others of its group: the buttons of
    // the same group box, or without one, the window's (or tab page's)
    // radio buttons that have no group box either.
    void SetChecked(bool b);
    GroupBox* group() const { return group_; }
    // The buttons of its group, itself included, in the window's order.
    std::vector<RadioButton*> peers() const;

    // Checks the button (it stays checked when it was), then runs clicked.
    long OperatorClick();

private:
    friend class GroupBox;
    bool checked_ = false;
    GroupBox* group_ = nullptr;
};

class GroupBox : public Control {
public:
    explicit GroupBox(std::string name = {}, std::string text = {});
    std::string kind() const override { return "groupbox"; }
    // Places a control in the box; radio buttons form one group.
    void add(Control& c);
    const std::vector<Control*>& members() const { return members_; }

private:
    std::vector<Control*> members_;
};

// --- list boxes ---------------------------------------------------------------------------------

class DropDownListBox : public Control {
public:
    explicit DropDownListBox(std::string name = {});
    std::string kind() const override { return "dropdownlistbox"; }

    bool Sorted = false;     // AddItem keeps the items in text order
    bool AllowEdit = false;  // the operator may type a text not in the list

    // Adds an item (in text order when Sorted, else at the end); answers
    // its 1-based position.
    int AddItem(const std::string& text);
    // Inserts before position index (1-based; past the end appends).
    int InsertItem(const std::string& text, int index);
    int DeleteItem(int index);  // answers the items left, -1 for a bad index
    int Reset();
    int TotalItems() const { return static_cast<int>(items_.size()); }
    // Text of the item at index, "" when there is none.
    std::string ItemText(int index) const;
    // The first item after position start whose text begins with text
    // (case-insensitive), the search going on from the top of the list
    // after the last item; 0 none, -1 bad arguments.
    int FindItem(const std::string& text, int start = 0) const;
    // Selects the first item after start that FindItem finds; answers its
    // position, 0 when none matched (the selection stays).
    int SelectItem(const std::string& text, int start = 0);
    // Selects by position (0 clears the selection); answers index, -1 bad.
    int SelectItem(int index);
    int SelectedIndex() const { return selected_; }

    // The selected item's text (or the typed text of an editable box).
    std::string Text() const override;
    void SetText(const std::string& t) override;

    // The operator picks an item: selects it and runs selectionchanged(index).
    long OperatorSelect(int index);
    // The operator types into an editable box: runs modified.
    long OperatorType(const std::string& text);

protected:
    struct Item {
        std::string text;
        int picture = 0;
    };
    int insertAt(Item item, int index);  // 0-based position; answers 1-based
    std::vector<Item> items_;
    int selected_ = 0;
};

class DropDownPictureListBox : public DropDownListBox {
public:
    explicit DropDownPictureListBox(std::string name = {});
    std::string kind() const override { return "dropdownpicturelistbox"; }

    // Adds a picture; answers its 1-based index.
    int AddPicture(const std::string& name);
    const std::vector<std::string>& pictures() const { return pictures_; }
    using DropDownListBox::AddItem;
    int AddItem(const std::string& text, int picture);
    // Picture index of an item (0 none).
    int ItemPicture(int index) const;

private:
    std::vector<std::string> pictures_;
};

// --- tree view ---------------------------------------------------------------------------------

enum class TreeNavigation {
    RootTreeItem, NextTreeItem, PreviousTreeItem, ParentTreeItem, ChildTreeItem, CurrentTreeItem,
    FirstVisibleTreeItem, NextVisibleTreeItem, PreviousVisibleTreeItem,
};

struct TreeViewItem {
    std::string Label;
    Value Data;
    int PictureIndex = 0;
    int SelectedPictureIndex = 0;
    bool Children = false;  // shows an expand mark; itempopulate fills it on first expansion
    bool Expanded = false;
    bool Selected = false;  // read only
    bool Bold = false;
    long ItemHandle = 0;    // read only
    int Level = 0;          // read only, 1 for a root item
};

class TreeView : public Control {
public:
    explicit TreeView(std::string name = {});
    std::string kind() const override { return "treeview"; }

    bool SortType = false;  // unused by InsertItemLast; InsertItemSort always sorts

    int AddPicture(const std::string& name);
    const std::vector<std::string>& pictures() const { return pictures_; }

    // Inserting answers the new item's handle, -1 when the parent (or the
    // item to insert after) does not exist. Parent 0 is the root level.
    long InsertItemLast(long parent, const TreeViewItem& item);
    long InsertItemLast(long parent, const std::string& label, const Value& data = {}, int picture = 0);
    long InsertItemFirst(long parent, const TreeViewItem& item);
    long InsertItemFirst(long parent, const std::string& label, const Value& data = {}, int picture = 0);
    // After the sibling `after` under parent.
    long InsertItem(long parent, long after, const TreeViewItem& item);
    long InsertItem(long parent, long after, const std::string& label, const Value& data = {}, int picture = 0);
    // In label order among the parent's children.
    long InsertItemSort(long parent, const TreeViewItem& item);
    long InsertItemSort(long parent, const std::string& label, const Value& data = {}, int picture = 0);

    // Deletes the item with all its descendants (handle 0: every item);
    // answers 1, -1 for an unknown handle. The selection is cleared when
    // the selected item goes.
    int DeleteItem(long handle);

    // Navigation; answers the handle found or -1.
    long FindItem(TreeNavigation nav, long handle = 0) const;

    int GetItem(long handle, TreeViewItem& out) const;
    // Sets label, data, pictures, children flag, bold and expanded state
    // (expanding through SetItem does not populate).
    int SetItem(long handle, const TreeViewItem& item);

    // Expands an item: the first expansion of an item whose Children flag
    // is set runs itempopulate(handle) first; then itemexpanded(handle).
    int ExpandItem(long handle);
    int ExpandAll(long handle);
    int CollapseItem(long handle);
    // Makes the item current: runs selectionchanging(old, new) (answer 1
    // keeps the old one) and selectionchanged(old, new). Answers 1, -1.
    int SelectItem(long handle);
    // Sorts the children of the item and of every item below it by label,
    // ascending or descending. Answers 1, -1 for an unknown handle.
    int SortAll(long handle, bool ascending);

    // Children of an item (0: the roots), in order; for front-ends.
    std::vector<long> children(long handle) const;
    int TotalItems() const { return static_cast<int>(items_.size()); }
    bool exists(long handle) const;
    // The first item with that label (depth first), -1 none; for tests.
    long findLabel(const std::string& label) const;

    // Operator entry points.
    long OperatorSelect(long handle);       // clicked(handle), then SelectItem
    long OperatorDoubleClick(long handle);  // select, then doubleclicked(handle)
    long OperatorExpand(long handle);       // ExpandItem
    long OperatorCollapse(long handle);
    long OperatorRightClick(long handle);   // rightclicked(handle); 0: no item under the pointer

private:
    struct Node {
        TreeViewItem item;
        long parent = 0;
        std::vector<long> kids;
        bool populated = false;
    };
    long insert(long parent, std::size_t pos, const TreeViewItem& item);
    const std::vector<long>& kidsOf(long parent) const;
    std::vector<long>& kidsOf(long parent);
    void erase(long handle);
    bool visible(long handle) const;
    std::vector<long> visibleOrder() const;

    std::vector<std::string> pictures_;
    std::vector<long> roots_;
    std::map<long, Node> items_;
    long next_ = 1;
    long current_ = 0;
};

// --- tab -------------------------------------------------------------------------------------

class TabPage : public Control {
public:
    explicit TabPage(std::string name = {}, std::string text = {});
    std::string kind() const override { return "tabpage"; }
    // Places a control on the page (add it to the window as well).
    void add(Control& c);
    const std::vector<Control*>& members() const { return members_; }
    std::string PictureName;

private:
    std::vector<Control*> members_;
};

class Tab : public Control {
public:
    explicit Tab(std::string name = {});
    std::string kind() const override { return "tab"; }

    void addPage(TabPage& p);
    const std::vector<TabPage*>& pages() const { return pages_; }
    int SelectedTab() const { return selected_; }  // 1-based, 0 none
    TabPage* selectedPage() const;

    // Selects a page (by 1-based index or page): runs selectionchanging(
    // old, new) (answer 1 keeps the old page), then selectionchanged(old,
    // new). Answers 1, -1 for a bad index or a refused change.
    int SelectTab(int index);
    int SelectTab(const TabPage& p);
    long OperatorSelectTab(int index);

private:
    std::vector<TabPage*> pages_;
    int selected_ = 0;
};

// --- date picker, status bar ---------------------------------------------------------------

class DatePicker : public Control {
public:
    explicit DatePicker(std::string name = {});
    std::string kind() const override { return "datepicker"; }

    DateTime Value() const { return value_; }
    void SetValue(const DateTime& v);  // no event
    void SetValue(const Date& d) { SetValue(DateTime{d, Time{}}); }
    Date GetDate() const { return value_.date; }
    std::string Text() const override;  // "yyyy-mm-dd"

    // The operator picks a date: runs valuechanged when it changed.
    long OperatorSetValue(const DateTime& v);
    long OperatorSetValue(const Date& d) { return OperatorSetValue(DateTime{d, Time{}}); }

private:
    DateTime value_{};
};

class StatusBar : public Control {
public:
    explicit StatusBar(std::string name = {}, int panels = 1);
    std::string kind() const override { return "statusbar"; }
    // 1-based panels; setting a panel past the end adds panels.
    int SetPanelText(int panel, const std::string& text);
    std::string PanelText(int panel) const;
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    std::string Text() const override { return PanelText(1); }
    void SetText(const std::string& t) override { SetPanelText(1, t); }

private:
    std::vector<std::string> panels_;
};

}  // namespace host
