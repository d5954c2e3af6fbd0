// The controls: radio groups, list boxes, tree view, edit masks, tabs.
#include <gtest/gtest.h>

#include "host/controls.h"
#include "host/window.h"

using namespace host;

// Clicking b has to clear a, its only partner in gb_1, and leave c and loose1 checked. One button
// per group is checked beforehand so that a click clearing too much would show.
TEST(RadioButtons, CheckingOneUnchecksOnlyItsGroup) {
    Window w("w_radio");
    GroupBox gb1("gb_1"), gb2("gb_2");
    RadioButton a("rb_a"), b("rb_b"), c("rb_c"), d("rb_d"), loose1("rb_l1"), loose2("rb_l2");
    // Every control joins the window first; the GroupBox calls below then put four of the buttons
    // into groups. loose1 and loose2 join no box and so share the window-level group.
    for (Control* x : std::initializer_list<Control*>{&gb1, &gb2, &a, &b, &c, &d, &loose1, &loose2}) w.add(*x);
    gb1.add(a);
    gb1.add(b);
    gb2.add(c);
    gb2.add(d);
    a.SetChecked(true);
    c.SetChecked(true);
    loose1.SetChecked(true);
    int clicks = 0;
    b.on("clicked", [&](const Values&) { ++clicks; return Value(0); });
    // OperatorClick() acts as the user would: it checks b, clears its peers and runs "clicked"
    // once, answering 0 from the handler.
    EXPECT_EQ(b.OperatorClick(), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(a.Checked());
    EXPECT_TRUE(b.Checked());
    EXPECT_TRUE(c.Checked());       // other group untouched
    EXPECT_TRUE(loose1.Checked());  // ungrouped buttons form their own group
    loose2.OperatorClick();
    EXPECT_FALSE(loose1.Checked());
    EXPECT_TRUE(b.Checked());
    // The peers of a button include the button itself, in the order they were added.
    EXPECT_EQ(b.peers(), (std::vector<RadioButton*>{&a, &b}));
    b.SetEnabled(false);
    // Only b is disabled, so its peer a still takes the click.
    EXPECT_EQ(a.OperatorClick(), 0);
    EXPECT_EQ(b.OperatorClick(), -1);  // a disabled control refuses the operator
}

TEST(DropDownListBox, SortedAddSelectAndFind) {
    DropDownListBox l("ddlb_1");
    l.Sorted = true;
    // Added as b, c, a, ab but kept as a, ab, b, c, so positions, which count from 1, depend on
    // the sorted order and not on the order of adding.
    for (const char* t : {"b", "c", "a", "ab"}) l.AddItem(t);
    EXPECT_EQ(l.ItemText(1), "a");
    EXPECT_EQ(l.ItemText(2), "ab");
    EXPECT_EQ(l.ItemText(4), "c");
    EXPECT_EQ(l.FindItem("a"), 1);
    // The search matches the beginning of an item: "a" also finds "ab" at position 2 once position
    // 1 has been passed. 0 means nothing was found.
    EXPECT_EQ(l.FindItem("a", 1), 2);  // searching after position 1
    EXPECT_EQ(l.FindItem("z"), 0);
    int changed = 0;
    // The event's first argument is the position of the selected item, kept here to tell an
    // operator's selection from a script's.
    l.on("selectionchanged", [&](const Values& a) { changed = static_cast<int>(a.at(0).lng()); return Value(0); });
    EXPECT_EQ(l.SelectItem("c", 0), 4);
    EXPECT_EQ(l.Text(), "c");
    EXPECT_EQ(changed, 0);  // a script's selection raises no event
    EXPECT_EQ(l.SelectItem("zz", 0), 0);
    EXPECT_EQ(l.Text(), "c");  // unchanged
    EXPECT_EQ(l.OperatorSelect(2), 0);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(l.Text(), "ab");
    // The list holds four items, so position 9 is refused with -1.
    EXPECT_EQ(l.OperatorSelect(9), -1);
    // DeleteItem answers the number of items left. Removing "a" moves the selected "ab" from
    // position 2 to 1.
    EXPECT_EQ(l.DeleteItem(1), 3);
    EXPECT_EQ(l.SelectedIndex(), 1);  // the selection follows its item
    EXPECT_EQ(l.Text(), "ab");

    DropDownPictureListBox p("ddplb_1");
    // AddPicture answers the index that AddItem takes to tie a picture to its entry.
    int pic = p.AddPicture("Custom039!");
    EXPECT_EQ(p.AddItem("仓库", pic), 1);
    EXPECT_EQ(p.ItemPicture(1), pic);
}

// Builds a tree on demand: root() inserts top-level items that claim to have children, and the
// "itempopulate" handler supplies them when an item is expanded. The handler records each handle
// it was asked for in populated, so a test can see how often it ran.
class TreeFixture : public ::testing::Test {
protected:
    TreeView tv{"tv_1"};
    std::vector<long> populated;
    void SetUp() override {
        // Each class lists its subclasses only when first expanded.
        tv.on("itempopulate", [this](const Values& a) {
            long h = a.at(0).lng();
            populated.push_back(h);
            TreeViewItem it;
            // Label, data and level of the parent are read back from the tree, since the event
            // passes only the handle.
            tv.GetItem(h, it);
            for (int i = 1; i <= 2; ++i) {
                TreeViewItem kid;
                kid.Label = it.Label + "." + std::to_string(i);
                // The code grows by one digit per level: the first child of "01" gets "011".
                kid.Data = Value(it.Data.str() + std::to_string(i));
                // Children of a level 1 item can be expanded in turn, those of a level 2 item
                // can't, so the tree ends at level 3.
                kid.Children = it.Level < 2;
                tv.InsertItemLast(h, kid);
            }
            return Value(0);
        });
    }
    long root(const std::string& label, const std::string& code) {
        TreeViewItem it;
        it.Label = label;
        it.Data = Value(code);
        it.Children = true;
        // Parent 0 stands for the top level. Children is set although none exist yet, which is
        // what lets the first expansion ask for them.
        return tv.InsertItemSort(0, it);
    }
};

TEST_F(TreeFixture, LazyPopulateRunsOnFirstExpansionOnly) {
    // b goes in first, so finding a as the first root shows that sorting and not insertion order
    // decides.
    long b = root("饮料", "02");
    long a = root("食品", "01");
    // Sorted by label in code-page (pinyin) order: shi before yin.
    EXPECT_EQ(tv.FindItem(TreeNavigation::RootTreeItem), a);
    EXPECT_EQ(tv.FindItem(TreeNavigation::NextTreeItem, a), b);
    EXPECT_EQ(tv.FindItem(TreeNavigation::NextTreeItem, b), -1);
    // Claiming children doesn't create them: until the first expansion the search for a child
    // answers -1.
    EXPECT_EQ(tv.FindItem(TreeNavigation::ChildTreeItem, a), -1);
    EXPECT_EQ(tv.OperatorExpand(a), 1);
    // The handler has already run when OperatorExpand returns, so the children can be looked up
    // straight away.
    EXPECT_EQ(populated, (std::vector<long>{a}));
    long kid = tv.FindItem(TreeNavigation::ChildTreeItem, a);
    TreeViewItem it;
    ASSERT_EQ(tv.GetItem(kid, it), 1);
    EXPECT_EQ(it.Label, "食品.1");
    EXPECT_EQ(it.Data.str(), "011");
    EXPECT_EQ(it.Level, 2);
    EXPECT_EQ(tv.FindItem(TreeNavigation::ParentTreeItem, kid), a);
    // Collapsing keeps the children, so expanding again needs no second "itempopulate" and makes
    // no duplicates.
    tv.CollapseItem(a);
    tv.ExpandItem(a);
    EXPECT_EQ(populated.size(), 1u);  // not again
    EXPECT_EQ(tv.children(a).size(), 2u);
    // Visible order walks only expanded items.
    EXPECT_EQ(tv.FindItem(TreeNavigation::NextVisibleTreeItem, a), kid);
    long second = tv.FindItem(TreeNavigation::NextTreeItem, kid);
    // second is the last child of a and was never expanded, so the next visible item is the root
    // b.
    EXPECT_EQ(tv.FindItem(TreeNavigation::NextVisibleTreeItem, second), b);
}

TEST_F(TreeFixture, DeleteRemovesDescendantsAndClearsTheSelection) {
    long a = root("A", "01");
    long b = root("B", "02");
    tv.ExpandItem(a);
    long kid = tv.FindItem(TreeNavigation::ChildTreeItem, a);
    tv.ExpandItem(kid);
    long grandkid = tv.FindItem(TreeNavigation::ChildTreeItem, kid);
    ASSERT_GT(grandkid, 0);
    // Two roots, two children of A and two grandchildren under kid. B was never expanded and adds
    // nothing.
    EXPECT_EQ(tv.TotalItems(), 2 + 2 + 2);
    std::vector<std::pair<long, long>> changes;
    tv.on("selectionchanged", [&](const Values& v) { changes.emplace_back(v.at(0).lng(), v.at(1).lng()); return Value(0); });
    EXPECT_EQ(tv.OperatorSelect(grandkid), 0);
    EXPECT_EQ(tv.FindItem(TreeNavigation::CurrentTreeItem), grandkid);
    EXPECT_EQ(tv.DeleteItem(kid), 1);
    // Deleting kid takes its two children along: 6 - 3 = 3.
    EXPECT_EQ(tv.TotalItems(), 3);  // A, its second child, B
    EXPECT_FALSE(tv.exists(kid));
    EXPECT_FALSE(tv.exists(grandkid));
    EXPECT_EQ(tv.FindItem(TreeNavigation::CurrentTreeItem), -1);
    EXPECT_EQ(tv.DeleteItem(kid), -1);
    EXPECT_EQ(tv.children(a).size(), 1u);
    // Only the operator's selection is logged, with 0 as the old handle because nothing was
    // selected before. Deleting the selected item clears the selection without raising the event
    // again.
    EXPECT_EQ(changes, (std::vector<std::pair<long, long>>{{0, grandkid}}));
    // selectionchanging answering 1 keeps the old selection.
    tv.SelectItem(a);
    tv.on("selectionchanging", [](const Values&) { return Value(1); });
    EXPECT_EQ(tv.SelectItem(b), -1);
    EXPECT_EQ(tv.FindItem(TreeNavigation::CurrentTreeItem), a);
    // Handle 0 deletes every item, not a single one.
    EXPECT_EQ(tv.DeleteItem(0), 1);
    EXPECT_EQ(tv.TotalItems(), 0);
}

TEST(EditMask, DatesAndNumbersFollowTheMask) {
    struct Case {
        const char* mask;
        MaskType type;
        const char* text;
        bool ok;
    };
    // Covers a leap day in a leap year and in a common one, month 13, missing separators, hour 24,
    // grouped digits and text that isn't a number. An empty text passes as an empty date.
    const Case cases[] = {
        {"yyyy-mm-dd", MaskType::Date, "2024-02-29", true},
        {"yyyy-mm-dd", MaskType::Date, "2023-02-29", false},
        {"yyyy-mm-dd", MaskType::Date, "2024-13-01", false},
        {"yyyy-mm-dd", MaskType::Date, "20240101", false},
        {"yy/mm/dd", MaskType::Date, "24/01/31", true},
        {"yyyy-mm-dd hh:mm", MaskType::DateTime, "2024-01-31 23:59", true},
        {"yyyy-mm-dd hh:mm", MaskType::DateTime, "2024-01-31 24:00", false},
        {"#,##0.00", MaskType::Decimal, "1,234.50", true},
        {"#,##0.00", MaskType::Decimal, "abc", false},
        {"", MaskType::Date, "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(EditMaskAccepts(c.mask, c.type, c.text), c.ok) << c.mask << " " << c.text;

    EditMask em("em_date", "yyyy-mm-dd", MaskType::Date);
    int modified = 0;
    em.on("modified", [&](const Values&) { ++modified; return Value(0); });
    // A refused entry raises no "modified"; only the valid leap day below counts.
    EXPECT_EQ(em.OperatorType("2024-02-30"), -1);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(em.OperatorType("2024-02-29"), 0);
    EXPECT_EQ(modified, 1);
    Value v;
    ASSERT_EQ(em.GetData(v), 1);
    // GetData gives back a typed Date, not the text that was entered.
    EXPECT_TRUE(v.same(Value(Date{2024, 2, 29})));
    // A script's SetData lays the value out by the mask and clears Modified, which the typing
    // above had set.
    em.SetData(Value(Date{2025, 1, 5}));
    EXPECT_EQ(em.Text(), "2025-01-05");
    EXPECT_FALSE(em.Modified);

    // "mm" reads as the display formats read it: minutes before seconds
    // or after an hour, the month elsewhere.
    struct TimeCase {
        const char* mask;
        MaskType type;
        const char* typed;
        Value data;
    };
    // Each text must read as the given value and the value must print as the same text. Parts the
    // mask lacks get a default: "mm:ss" leaves the hour 0 and "yyyy/mm" gives day 1.
    const TimeCase times[] = {
        {"mm:ss", MaskType::Time, "12:30", Value(Time{0, 12, 30, 0})},
        {"hh:mm", MaskType::Time, "09:45", Value(Time{9, 45, 0, 0})},
        {"yyyy-mm-dd hh:mm:ss", MaskType::DateTime, "2024-03-05 13:08:07",
         Value(DateTime{Date{2024, 3, 5}, Time{13, 8, 7, 0}})},
        {"yyyy/mm", MaskType::Date, "2024/03", Value(Date{2024, 3, 1})},
    };
    for (const auto& c : times) {
        EditMask t("em_t", c.mask, c.type);
        ASSERT_EQ(t.OperatorType(c.typed), 0) << c.mask;
        Value got;
        ASSERT_EQ(t.GetData(got), 1) << c.mask;
        EXPECT_TRUE(got.same(c.data)) << c.mask << ": " << got.str();
        t.SetData(c.data);
        EXPECT_EQ(t.Text(), c.typed) << c.mask;
    }

    EditMask num("em_amt", "#,##0.00", MaskType::Decimal);
    num.SetData(Value(Decimal::parse("1234567.5").value()));
    EXPECT_EQ(num.Text(), "1,234,567.50");
    // The mask shapes only the text: the stored decimal stays 1234567.5 while two decimals are
    // shown.
    EXPECT_EQ(num.Data().dec().toString(), "1234567.5");
    // Typed numbers are shown in the mask's layout.
    EXPECT_EQ(num.OperatorType("1000"), 0);
    EXPECT_EQ(num.Text(), "1,000.00");
    EXPECT_EQ(num.OperatorType("1,000"), 0);  // the same number: no change
    EXPECT_EQ(num.Text(), "1,000.00");
}

TEST(Controls, EditsTabsPickersAndStatusBar) {
    SingleLineEdit sle("sle_1");
    sle.Limit = 3;
    int modified = 0;
    sle.on("modified", [&](const Values&) { ++modified; return Value(0); });
    // Limit counts characters, not bytes: five are typed and three remain.
    sle.OperatorType("供应商名称");
    EXPECT_EQ(sle.Text(), "供应商");  // cut to Limit characters
    EXPECT_TRUE(sle.Modified);
    sle.OperatorType("供应商");  // the same text: no event
    EXPECT_EQ(modified, 1);
    sle.SetText("x");
    EXPECT_FALSE(sle.Modified);

    CheckBox cbx("cbx_1");
    // One click checks a box that starts unchecked.
    cbx.OperatorClick();
    EXPECT_TRUE(cbx.Checked);

    Tab tab("tab_1");
    TabPage p1("tabpage_1", "一"), p2("tabpage_2", "二");
    tab.addPage(p1);
    tab.addPage(p2);
    // The first page is selected once pages are added, without a call to SelectTab.
    EXPECT_EQ(tab.SelectedTab(), 1);
    std::vector<long> seen;
    // The arguments are the old and the new tab position, so moving from 1 to 2 logs {1, 2}.
    tab.on("selectionchanged", [&](const Values& a) { seen = {a[0].lng(), a[1].lng()}; return Value(0); });
    EXPECT_EQ(tab.OperatorSelectTab(2), 1);
    EXPECT_EQ(tab.selectedPage(), &p2);
    EXPECT_EQ(seen, (std::vector<long>{1, 2}));
    EXPECT_EQ(tab.SelectTab(3), -1);

    DatePicker dp("dp_1");
    // A default Date has the year 1900, which serves below as the sign that no event has run.
    Date got{};
    dp.on("valuechanged", [&](const Values& a) { got = a.at(0).datetime().date; return Value(0); });
    dp.SetValue(Date{2024, 5, 1});
    EXPECT_EQ(got.year, 1900);  // a script's value raises no event
    dp.OperatorSetValue(Date{2024, 5, 2});
    EXPECT_EQ(got, (Date{2024, 5, 2}));
    EXPECT_EQ(dp.Text(), "2024-05-02");

    StatusBar sb("sb_1", 2);
    // The bar starts with two panels; writing to the third makes it grow. Reading panel 9 gives an
    // empty text.
    sb.SetPanelText(3, "操作员: 001");
    EXPECT_EQ(sb.PanelCount(), 3);
    EXPECT_EQ(sb.PanelText(3), "操作员: 001");
    EXPECT_EQ(sb.PanelText(9), "");

    setKeyDown(Key::Control, true);
    EXPECT_TRUE(KeyDown(Key::Control));
    EXPECT_FALSE(KeyDown(Key::Shift));
    // Key state is shared by the whole process, so it is released here before another test can see
    // Control held down.
    releaseKeys();
    EXPECT_FALSE(KeyDown(Key::Control));
}
