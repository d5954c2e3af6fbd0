// Buffers and statuses, the edit cycle, find/filter/sort, export and the
// render model, on grids without a database.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "host/ui.h"
#include "tests/host_grid/grid_fixture.h"

using host::Buffer;
using host::DataGrid;
using host::DataStore;
using host::DataWindow;
using host::ItemStatus;
using host::Value;
using host::Values;

namespace {

// Each column has a part in the tests below: qty starts at 1 and has a rule with its own message,
// price has neither an initial value nor a rule, note is a text column with a numeric rule and no
// message, and locked has tab order 0 and takes no focus. Column numbers count from 1 in this
// order, so qty is column 2.
const char* kEditGrid = R"(grid t_edit
  style: grid
  update: t_edit
column code
  type: char(4)
  key: yes
  update: yes
  tabsequence: 10
  label: 编码
column qty
  type: decimal(2)
  update: yes
  initial: 1
  tabsequence: 20
  validation: number(gettext()) >= 0
  validationmsg: 数量不能为负
column price
  type: decimal(2)
  update: yes
  tabsequence: 30
column note
  type: char(20)
  update: yes
  tabsequence: 40
  validation: dec(gettext()) >= 0
column locked
  type: char(4)
  tabsequence: 0
)";

// Takes the common base, so stores and windows are set up alike. ASSERT_EQ needs a function
// returning void, and on failure it leaves this helper, not the test that called it.
void make(DataGrid& dw) {
    std::string err;
    ASSERT_EQ(dw.Create(kEditGrid, err), 1) << err;
}

// --- statuses ----------------------------------------------------------------------

TEST(GridStatus, SetItemStatusFollowsTheHostTable) {
    gridtest::MessageScope scope;
    using S = ItemStatus;
    // An answer of -1 goes with an unchanged status, as for New to NotModified. An answer of 1
    // does not mean that the requested status was reached: NewModified asked to become NotModified
    // ends as New, and DataModified asked to become New ends as NewModified.
    struct Case {
        S from;
        S to;
        int rc;
        S result;
    } cases[] = {
        {S::New, S::NewModified, 1, S::NewModified},   {S::New, S::DataModified, 1, S::DataModified},
        {S::New, S::NotModified, -1, S::New},          {S::NewModified, S::New, -1, S::NewModified},
        {S::NewModified, S::NotModified, 1, S::New},   {S::NewModified, S::DataModified, 1, S::DataModified},
        {S::DataModified, S::New, 1, S::NewModified},  {S::DataModified, S::NewModified, 1, S::NewModified},
        {S::DataModified, S::NotModified, 1, S::NotModified},
        {S::NotModified, S::New, 1, S::New},           {S::NotModified, S::NewModified, 1, S::NewModified},
        {S::NotModified, S::DataModified, 1, S::DataModified},
    };
    for (auto& c : cases) {
        DataStore ds;
        make(ds);
        ds.InsertRow(0);
        // bring the row to the starting status
        switch (c.from) {
            case S::New: break;
            case S::NewModified: ds.SetItem(1, "code", Value("A")); break;
            // The reset in between makes the row count as stored. Without it the second SetItem
            // would find a row that is still new, and the status would remain NewModified.
            case S::DataModified:
                ds.SetItem(1, "code", Value("A"));
                ds.ResetUpdate();
                ds.SetItem(1, "code", Value("B"));
                break;
            case S::NotModified:
                ds.SetItem(1, "code", Value("A"));
                ds.ResetUpdate();
                break;
        }
        // Column 0 stands for the row as a whole. The starting status is asserted first, since the
        // transition would otherwise be tested from the wrong place.
        ASSERT_EQ(ds.GetItemStatus(1, 0), c.from) << host::itemStatusName(c.from);
        EXPECT_EQ(ds.SetItemStatus(1, 0, Buffer::Primary, c.to), c.rc)
            << host::itemStatusName(c.from) << " -> " << host::itemStatusName(c.to);
        EXPECT_EQ(ds.GetItemStatus(1, 0), c.result)
            << host::itemStatusName(c.from) << " -> " << host::itemStatusName(c.to);
        // A row that ends up New or NotModified has nothing to write, so the marks of its columns
        // must be gone as well; code, which the setup had changed in most cases, shows it.
        if (c.result == S::New || c.result == S::NotModified) {
            EXPECT_EQ(ds.GetItemStatus(1, "code"), S::NotModified) << "columns are reset";
        }
    }
}

// InsertRow(0) appends, a row number inserts in front of that row, and the answer is the number of
// the new row. After three inserts there are three rows, so 9 is out of range. The expectations
// build on each other: row 2 is the one that is edited, reset, edited again and deleted.
TEST(GridStatus, EditsInsertsAndDeletesMoveTheStatusesAndCounts) {
    gridtest::MessageScope scope;
    DataStore ds;
    make(ds);
    EXPECT_EQ(ds.InsertRow(0), 1);
    EXPECT_EQ(ds.InsertRow(0), 2);
    EXPECT_EQ(ds.InsertRow(1), 1);  // before the first row
    EXPECT_EQ(ds.InsertRow(9), -1);
    EXPECT_EQ(ds.GetItemStatus(1, 0), ItemStatus::New);
    EXPECT_EQ(ds.GetItemDecimal(1, "qty").dec().toString(), "1");  // initial value, still New
    EXPECT_EQ(ds.ModifiedCount(), 0);
    // The first edit moves the row from New to NewModified and the column to DataModified. The
    // initial value of qty had done neither, so a row nobody has filled in is not counted as
    // modified.
    EXPECT_EQ(ds.SetItem(2, "qty", Value(host::Decimal(5))), 1);
    EXPECT_EQ(ds.GetItemStatus(2, 0), ItemStatus::NewModified);
    EXPECT_EQ(ds.GetItemStatus(2, "qty"), ItemStatus::DataModified);
    EXPECT_EQ(ds.ModifiedCount(), 1);
    EXPECT_EQ(ds.SetItem(2, "qty", Value("five")), -1);   // text into a number column
    EXPECT_EQ(ds.SetItem(2, "code", Value(5)), -1);       // number into a text column
    EXPECT_EQ(ds.SetItem(2, "no_such", Value(5)), -1);
    EXPECT_EQ(ds.SetItem(7, "qty", Value(5)), -1);
    EXPECT_EQ(ds.SetItem(2, 2, Value::null()), 1);        // by number; null of any kind
    EXPECT_TRUE(ds.GetItemNumber(2, "qty").isNull());
    // ResetUpdate treats the edited row as written and takes its present values as the original
    // ones. That is why the next edit makes it DataModified instead of NewModified.
    ds.ResetUpdate();
    EXPECT_EQ(ds.GetItemStatus(2, 0), ItemStatus::NotModified);
    EXPECT_EQ(ds.GetItemStatus(1, 0), ItemStatus::New);   // New stays New
    ds.SetItem(2, "price", Value(host::Decimal(3)));
    EXPECT_EQ(ds.GetItemStatus(2, 0), ItemStatus::DataModified);
    EXPECT_TRUE(ds.GetItemDecimal(2, "price", Buffer::Primary, true).isNull());  // original value
    EXPECT_EQ(ds.DeleteRow(2), 1);
    EXPECT_EQ(ds.RowCount(), 2);
    EXPECT_EQ(ds.DeletedCount(), 1);
    // The deleted row is numbered within its own buffer, so former row 2 is row 1 there. It keeps
    // its status and its changed value.
    EXPECT_EQ(ds.GetItemStatus(1, 0, Buffer::Delete), ItemStatus::DataModified);
    EXPECT_EQ(ds.GetItemDecimal(1, "price", Buffer::Delete).dec().toString(), "3");
    EXPECT_EQ(ds.DeleteRow(5), -1);
    ds.Reset();
    EXPECT_EQ(ds.RowCount() + ds.DeletedCount() + ds.FilteredCount(), 0);
}

// This grid names no update table, so no DELETE could ever be written for the row, and it is
// dropped instead of being kept in the delete buffer.
TEST(GridStatus, DeleteWithoutUpdateTableDiscards) {
    gridtest::MessageScope scope;
    DataStore ds;
    std::string err;
    ASSERT_EQ(ds.Create("grid g\ncolumn a\n  type: char(4)\n", err), 1) << err;
    ds.InsertRow(0);
    ds.SetItem(1, "a", Value("x"));
    EXPECT_EQ(ds.DeleteRow(1), 1);
    EXPECT_EQ(ds.DeletedCount(), 0);
}

TEST(GridRows, RowsCopyAndMoveBetweenGridsAndBuffers) {
    gridtest::MessageScope scope;
    DataStore a, b;
    make(a);
    make(b);
    for (const char* c : {"A", "B", "C"}) {
        long r = a.InsertRow(0);
        a.SetItem(r, "code", Value(c));
    }
    a.ResetUpdate();
    // Rows 2 and 3, B and C, go in front of row 1 of an empty grid, which is accepted. For the
    // receiving grid they are rows still to be inserted, so they become NewModified although they
    // were NotModified in the source.
    EXPECT_EQ(a.RowsCopy(2, 3, Buffer::Primary, b, 1, Buffer::Primary), 1);
    EXPECT_EQ(b.RowCount(), 2);
    EXPECT_EQ(b.GetItemString(1, "code").str(), "B");
    EXPECT_EQ(b.GetItemStatus(1, 0), ItemStatus::NewModified);
    EXPECT_EQ(a.RowsMove(1, 1, Buffer::Primary, a, 1, Buffer::Delete), 1);  // within one grid: status kept
    EXPECT_EQ(a.RowCount(), 2);
    EXPECT_EQ(a.GetItemStatus(1, 0, Buffer::Delete), ItemStatus::NotModified);
    // Row 1 of the delete buffer goes back with target row 0, which appends. A was first before
    // and is now third, after B and C.
    EXPECT_EQ(a.RowsMove(1, 1, Buffer::Delete, a, 0, Buffer::Primary), 1);   // undelete
    EXPECT_EQ(a.GetItemString(3, "code").str(), "A");
    // Grid a has three rows again, so the range 5 to 6 does not exist and nothing is copied.
    EXPECT_EQ(a.RowsCopy(5, 6, Buffer::Primary, b, 1, Buffer::Primary), -1);
}

// A DataStore is a grid without being a control: its events run its own
// scripts, and rows pass between it and a DataWindow through DataGrid.
static_assert(!std::is_base_of_v<host::Control, DataStore>);
// Checked when compiling: the common base is what lets RowsCopy and make() take a store and a
// window alike.
static_assert(std::is_base_of_v<DataGrid, DataStore> && std::is_base_of_v<DataGrid, DataWindow>);

// A store has no control behind it and answers null, while a window is its own control; both are
// asked through the base class, as the engine's users would. One row then travels from the window
// to the store and back, which leaves the window with two rows.
TEST(GridRows, DataStoreAndDataWindowShareTheGridEngine) {
    gridtest::MessageScope scope;
    DataWindow shown;
    DataStore store("ds_lines");
    make(shown);
    make(store);
    DataGrid& g = store;
    // The cast is needed for comparing addresses, because a base class part may lie at another
    // address than the whole object.
    EXPECT_EQ(&g.events(), static_cast<host::EventObject*>(&store));
    EXPECT_EQ(g.control(), nullptr);
    EXPECT_EQ(static_cast<DataGrid&>(shown).control(), &shown);
    shown.InsertRow(0);
    shown.SetItem(1, "code", Value("A"));
    EXPECT_EQ(shown.RowsCopy(1, 1, Buffer::Primary, store, 0, Buffer::Primary), 1);
    EXPECT_EQ(store.RowsCopy(1, 1, Buffer::Primary, shown, 0, Buffer::Primary), 1);
    EXPECT_EQ(store.GetItemString(1, "code").str(), "A");
    EXPECT_EQ(shown.RowCount(), 2);
    // The control's text is the grid's edit text.
    shown.SetColumn("code");
    // Row 2 is the copy that came back from the store. Being the current cell, its value is what
    // the control shows as its text.
    shown.SetRow(2);
    host::Control& c = shown;
    EXPECT_EQ(c.Text(), "A");
}

// --- the edit cycle ------------------------------------------------------------------

struct EditCase {
    const char* name;
    const char* text;          // typed into qty of row 1 (holding 1)
    int itemchanged;           // answer of itemchanged, -1 no script
    int itemerror;             // answer of itemerror, -1 no script
    // An empty string stands for null here, as in the case empty_is_null.
    const char* value;         // qty afterwards
    int accept;                // AcceptText's answer
    int move;                  // OperatorSetCell(1, "price") afterwards
    const char* column;        // current column afterwards
    const char* message;       // message shown, "" none, "std" the host's own
    int changedRuns;           // itemchanged runs
    int errorRuns;             // itemerror runs
};

class EditCycle : public ::testing::TestWithParam<EditCase> {};

// One text is typed into qty, accepted, and then the focus tries to go to price. An itemchanged
// answer of 0 takes the value, 1 refuses it and holds the focus, 2 refuses it and lets the focus
// go. An itemerror answer of 0 shows the message, 1 stays silent, 2 takes the value in spite of
// the error, and 3 drops it silently and lets the focus go. The counters show how often the cycle
// asked each script.
TEST_P(EditCycle, AnswersDecideWhereValueAndFocusEnd) {
    const EditCase& c = GetParam();
    gridtest::MessageScope scope;
    DataWindow dw;
    make(dw);
    ASSERT_EQ(dw.InsertRow(0), 1);
    int changed = 0, errors = 0;
    std::string oldSeen, textSeen;
    // The script is registered for answers from 0 upwards, so the -1 cases run with no itemchanged
    // handler and their count stays 0.
    if (c.itemchanged >= 0)
        dw.on("itemchanged", [&](const Values& a) {
            ++changed;
            // The first argument is the row and the second the column name. Reading both the cell
            // and the edit text here shows that the script runs between typing and storing.
            oldSeen = dw.GetItemDecimal(a[0].lng(), a[1].str()).str();  // the cell still holds the old value
            textSeen = dw.GetText();
            return Value(c.itemchanged);
        });
    // A case without an itemerror answer still gets a handler that counts and answers 0. This way
    // the expected zero runs can be verified, as for reject_move.
    if (c.itemerror >= 0)
        dw.on("itemerror", [&](const Values&) {
            ++errors;
            return Value(c.itemerror);
        });
    else
        dw.on("itemerror", [&](const Values&) {
            ++errors;
            return Value(0);
        });
    ASSERT_EQ(dw.OperatorSetCell(1, "qty"), 1);
    ASSERT_EQ(dw.OperatorType(c.text), 1);
    // AcceptText and the move are checked apart because they can differ: with reject_move the
    // value is refused, so AcceptText answers -1, yet the focus is free and the move answers 1.
    EXPECT_EQ(dw.AcceptText(), c.accept);
    EXPECT_EQ(dw.GetItemDecimal(1, "qty").str(), c.value);
    EXPECT_EQ(dw.OperatorSetCell(1, "price"), c.move);
    EXPECT_EQ(dw.GetColumnName(), c.column);
    EXPECT_EQ(changed, c.changedRuns);
    EXPECT_EQ(errors, c.errorRuns);
    // When the cycle runs twice, these are the values of the second run. The cell still holds 1
    // then, because the first run stored nothing.
    if (c.changedRuns) {
        EXPECT_EQ(oldSeen, "1");
        EXPECT_EQ(textSeen, c.text);
    }
    // "std" is replaced by the host's standard text for the typed input; any other message is
    // compared literally.
    std::string expected = std::string(c.message) == "std" ? host::standardItemErrorText(c.text) : c.message;
    if (expected.empty()) {
        EXPECT_TRUE(gridtest::shown().empty()) << gridtest::shown().front();
    } else {
        // A refusal that holds the focus goes through the cycle twice, so there may be more than
        // one message. The first is compared.
        ASSERT_FALSE(gridtest::shown().empty());
        EXPECT_EQ(gridtest::shown().front(), expected);
    }
    // A cell still at 1 means nothing was stored and the row is New. Any other outcome, also null
    // or the -1 taken in spite of its rule, makes it NewModified.
    EXPECT_EQ(dw.GetItemStatus(1, 0), std::string(c.value) == "1" ? ItemStatus::New : ItemStatus::NewModified);
}

// A rejected value that keeps the focus is accepted once more when the focus
// tries to leave (AcceptText and the move each run the cycle).
INSTANTIATE_TEST_SUITE_P(
    Answers, EditCycle,
    ::testing::Values(
        EditCase{"accept", "5", 0, -1, "5", 1, 1, "price", "", 1, 0},
        EditCase{"no_script", "6", -1, -1, "6", 1, 1, "price", "", 0, 0},
        EditCase{"reject_keep_message", "5", 1, 0, "1", -1, -1, "qty", "std", 2, 2},
        EditCase{"reject_keep_silent", "5", 1, 1, "1", -1, -1, "qty", "", 2, 2},
        EditCase{"reject_move", "5", 2, -1, "1", -1, 1, "price", "", 1, 0},
        EditCase{"rule_fails_message", "-1", 0, 0, "1", -1, -1, "qty", "数量不能为负", 0, 2},
        EditCase{"rule_fails_silent", "-1", 0, 1, "1", -1, -1, "qty", "", 0, 2},
        EditCase{"rule_fails_accept_anyway", "-1", 0, 2, "-1", 1, 1, "price", "", 0, 1},
        EditCase{"rule_fails_silent_move", "-1", 0, 3, "1", -1, 1, "price", "", 0, 1},
        EditCase{"not_a_number", "abc", 0, 0, "1", -1, -1, "qty", "std", 0, 2},
        EditCase{"empty_is_null", "", 0, -1, "", 1, 1, "price", "", 1, 0},
        EditCase{"group_separators", "1,000.50", 0, -1, "1000.5", 1, 1, "price", "", 1, 0}),
    [](const ::testing::TestParamInfo<EditCase>& i) { return std::string(i.param.name); });

// One counter serves three events, so each expectation covers all of them together: nothing for
// the calls of a script, one after typing, a second after Enter.
TEST(EditCycleMore, SetItemAndInsertRowRaiseNoEventAndEnterAccepts) {
    gridtest::MessageScope scope;
    DataWindow dw;
    make(dw);
    int events = 0;
    for (const char* e : {"itemchanged", "itemerror", "editchanged"})
        dw.on(e, [&](const Values&) {
            ++events;
            return Value(0);
        });
    dw.InsertRow(0);
    // The rule of qty demands a number of 0 or more, yet -5 is stored. Rules belong to the
    // operator's input and are not applied to SetItem.
    dw.SetItem(1, "qty", Value(host::Decimal(-5)));  // no rule check for scripts
    EXPECT_EQ(events, 0);
    // With no typed text waiting, AcceptText succeeds without running a script.
    EXPECT_EQ(dw.AcceptText(), 1);  // nothing pending
    dw.OperatorSetCell(1, "code");
    dw.OperatorType("X1");
    EXPECT_EQ(events, 1);  // editchanged
    EXPECT_EQ(dw.OperatorEnter(), 1);
    EXPECT_EQ(events, 2);
    EXPECT_EQ(dw.GetItemString(1, "code").str(), "X1");
    // a column with tab order 0 takes no focus; the row still moves
    dw.InsertRow(0);
    // The answer 0 lies between success and failure: the row changes to 2 while the current column
    // remains code.
    EXPECT_EQ(dw.OperatorSetCell(2, "locked"), 0);
    EXPECT_EQ(dw.GetRow(), 2);
    EXPECT_EQ(dw.GetColumnName(), "code");
    // read-only grid: no typing
    dw.Modify("datawindow.readonly=yes");
    // The refusal comes at typing, before there is any text to accept.
    EXPECT_EQ(dw.OperatorType("zz"), -1);
}

// Typing -2 breaks the rule, so Enter answers -1 and the focus cannot leave the cell. Escape
// throws the pending text away and answers 1; after that the stored 3 is the edit text again and
// the move to price succeeds. With nothing pending, Escape answers 0.
TEST(EditCycleMore, EscapeDiscardsARejectedEditAndFreesTheFocus) {
    gridtest::MessageScope scope;
    DataWindow dw;
    make(dw);
    dw.InsertRow(0);
    dw.SetItem(1, "qty", Value(host::Decimal(3)));
    EXPECT_EQ(dw.OperatorEscape(), 0);  // nothing pending
    dw.OperatorSetCell(1, "qty");
    dw.OperatorType("-2");
    EXPECT_EQ(dw.OperatorEnter(), -1);
    EXPECT_EQ(dw.OperatorSetCell(1, "price"), -1);  // kept in the cell
    EXPECT_EQ(dw.OperatorEscape(), 1);
    EXPECT_FALSE(dw.editPending());
    EXPECT_EQ(dw.GetText(), "3");  // the stored value again
    EXPECT_EQ(dw.GetItemDecimal(1, "qty").dec().toString(), "3");
    EXPECT_EQ(dw.OperatorSetCell(1, "price"), 1);
    EXPECT_EQ(dw.GetItemStatus(1, 0), ItemStatus::NewModified);  // from the SetItem only
}

// The rule works on a converted number while the column stores text. Under ">= 0" the text abc
// passes as 0 and is stored as typed. Changed to "> 0", the same conversion makes xyz fail.
TEST(EditCycleMore, RuleWithDecOfBadTextSeesZero) {
    gridtest::MessageScope scope;
    DataWindow dw;
    make(dw);
    dw.InsertRow(0);
    dw.OperatorSetCell(1, "note");
    dw.OperatorType("abc");  // dec('abc') is 0, and 0 >= 0 holds
    EXPECT_EQ(dw.AcceptText(), 1);
    EXPECT_EQ(dw.GetItemString(1, "note").str(), "abc");
    dw.Modify("note.validation='dec(gettext()) > 0'");
    dw.OperatorType("xyz");
    EXPECT_EQ(dw.AcceptText(), -1);
    ASSERT_EQ(gridtest::shown().size(), 1u);
    // The note column has no message of its own, so the standard text appears.
    EXPECT_EQ(gridtest::shown()[0], host::standardItemErrorText("xyz"));
}

TEST(EditCycleMore, NumbersAreTakenAtTheirColumnsTypeAndPlaces) {
    const char* grid = R"(grid t_num
  style: grid
column whole
  type: long
  tabsequence: 10
column price
  type: decimal(2)
  tabsequence: 30
column qty
  type: decimal(4)
  tabsequence: 40
)";
    struct Case {
        const char* column;
        const char* typed;
        const char* stored;   // "" refused
        const char* message;  // the message of a refusal
    };
    // Both ends of the 32-bit range are taken and larger numbers refused, also in exponent form. A
    // fraction is refused for a whole number unless it is zero, as in 3.00. Decimals are rounded
    // to the places of their column, halves away from zero: 2.345 gives 2.35, -2.345 gives -2.35,
    // and 0.00005 gives 0.0001 at four places. A value may round to 0 and is still taken, like
    // 0.00001 at two places.
    const Case cases[] = {
        {"whole", "2147483647", "2147483647", ""},
        {"whole", "-2147483648", "-2147483648", ""},
        {"whole", "99999999999", "", "项目“99999999999”超出范围：应在-2147483648至2147483647之间。"},
        {"whole", "1.5", "", "项目“1.5”不是整数。"},
        {"whole", "3.00", "3", ""},
        {"whole", "1e18", "", "项目“1e18”超出范围：应在-2147483648至2147483647之间。"},
        {"price", "2.345", "2.35", ""},
        {"price", "0.00001", "0", ""},
        {"price", "-2.345", "-2.35", ""},
        {"qty", "0.00005", "0.0001", ""},
        {"qty", "abc", "", "项目“abc”未通过有效性检验。"},
    };
    // Each case gets a new window and an empty row, so a refused text that holds the focus cannot
    // get in the way of the next column.
    for (const auto& c : cases) {
        gridtest::MessageScope scope;
        DataWindow dw;
        std::string err;
        ASSERT_EQ(dw.Create(grid, err), 1) << err;
        dw.InsertRow(0);
        dw.OperatorSetCell(1, c.column);
        dw.OperatorType(c.typed);
        // Looks at the first character: an empty expectation marks a refusal, while the stored
        // value "0" starts with a digit and counts as taken.
        const bool taken = *c.stored != 0;
        EXPECT_EQ(dw.AcceptText(), taken ? 1 : -1) << c.column << " " << c.typed;
        if (taken) {
            EXPECT_EQ(dw.GetItem(1, c.column).str(), c.stored) << c.column << " " << c.typed;
            EXPECT_TRUE(gridtest::shown().empty()) << c.typed;
        } else {
            EXPECT_TRUE(dw.GetItem(1, c.column).isNull()) << c.typed;
            ASSERT_EQ(gridtest::shown().size(), 1u) << c.typed;
            EXPECT_EQ(gridtest::shown()[0], c.message);
        }
    }
    {
        gridtest::MessageScope scope;
        DataWindow dw;
        std::string err;
        ASSERT_EQ(dw.Create(grid, err), 1) << err;
        dw.InsertRow(0);
        // scripts and copies are held at the column's places too
        ASSERT_EQ(dw.SetItem(1, "price", Value(host::Decimal::parse("12.345").value())), 1);
        EXPECT_EQ(dw.GetItem(1, "price").str(), "12.35");
        // A binary floating point number goes through the same rounding to four places as typed
        // text does.
        ASSERT_EQ(dw.SetItem(1, "qty", Value(0.00005)), 1);
        EXPECT_EQ(dw.GetItem(1, "qty").str(), "0.0001");
        // A script that shows no box of its own reads why the value was refused.
        std::vector<std::string> told;
        // Answering 1 keeps the host from showing its message, so the script collects the reason
        // itself. The reason is read inside the event; afterwards itemErrorText() is empty again.
        dw.on("itemerror", [&](const Values&) {
            told.push_back(dw.itemErrorText());
            return Value(1);
        });
        // The third argument is the new text. Only 7 is refused, so the second entry comes from a
        // refusal by script, and the first from a text that is no number and never gets this far.
        dw.on("itemchanged", [&](const Values& a) { return Value(a[2].str() == "7" ? 1L : 0L); });
        dw.OperatorSetCell(1, "whole");
        dw.OperatorType("abc");
        EXPECT_EQ(dw.AcceptText(), -1);
        // Typing again replaces the refused text that still waits in the cell.
        dw.OperatorType("7");
        EXPECT_EQ(dw.AcceptText(), -1);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0], "项目“abc”未通过有效性检验。");
        EXPECT_EQ(told[1], "") << "itemchanged refused it: its rule has told";
        EXPECT_EQ(dw.itemErrorText(), "");
        EXPECT_TRUE(gridtest::shown().empty());
    }
}

// Enter on grid a starts a chain: its itemchanged calls a.AcceptText(), which answers 1 without
// running the script again, then b.AcceptText(), which runs b's script, and that one triggers
// ue_total back on a. The block on a covers its pending edit and not its other events, so each of
// the three scripts runs once. Without that block the first call would recurse.
TEST(EditCycleMore, HandlersMayAcceptOtherGridsButNotRerunTheirOwn) {
    gridtest::MessageScope scope;
    DataWindow a, b;
    make(a);
    make(b);
    a.InsertRow(0);
    b.InsertRow(0);
    int aRuns = 0, bRuns = 0, userRuns = 0, innerAccept = 0, otherAccept = 0;
    a.on("itemchanged", [&](const Values&) {
        ++aRuns;
        innerAccept = a.AcceptText();  // its own pending handler does not run again
        otherAccept = b.AcceptText();  // the other grid's does
        return Value(0);
    });
    b.on("itemchanged", [&](const Values&) {
        ++bRuns;
        a.TriggerEvent("ue_total");
        return Value(0);
    });
    a.on("ue_total", [&](const Values&) {
        ++userRuns;
        return Value(0);
    });
    // The text in b is typed first and left waiting, so that the call from a's script finds
    // something to accept.
    b.OperatorSetCell(1, "price");
    b.OperatorType("7");
    a.OperatorSetCell(1, "qty");
    a.OperatorType("3");
    EXPECT_EQ(a.OperatorEnter(), 1);
    EXPECT_EQ(aRuns, 1);
    EXPECT_EQ(bRuns, 1);
    EXPECT_EQ(userRuns, 1);
    EXPECT_EQ(innerAccept, 1);
    EXPECT_EQ(otherAccept, 1);
    EXPECT_EQ(a.GetItemDecimal(1, "qty").str(), "3");
    EXPECT_EQ(b.GetItemDecimal(1, "price").str(), "7");
}

TEST(EditCycleMore, OrderLineRulesShowTheirMessages) {
    gridtest::MessageScope scope;
    DataWindow dw;
    ASSERT_EQ(dw.SetDataObject("co_dw_orderdetail"), 1);
    ASSERT_EQ(dw.InsertRow(0), 1);
    // The column is hidden in the definition, and the last two cases need to put the focus into
    // it.
    ASSERT_EQ(dw.Modify("tax_rate.visible=1"), "");  // shown, so the operator can reach it
    // In each pair the refused text comes first and a valid one for the same column second. The
    // order matters: a refused text holds the focus, so the next column can be entered only after
    // the valid text has been accepted.
    struct Case {
        const char* column;
        const char* text;
        int accept;
        const char* message;  // "" none, "std" the host's own
    } cases[] = {
        {"base_price", "-1", -1, "价格不能为负数,请重新输入"},
        {"base_price", "2.5", 1, ""},
        {"order_qnty", "-3", -1, "采购数量不能为负数,请重新输入"},
        {"order_qnty", "0", 1, ""},
        {"tax_rate", "1", -1, "std"},
        {"tax_rate", "0.13", 1, ""},
    };
    for (auto& c : cases) {
        // One message scope covers the whole table, so the list is emptied before each case to
        // make the count of one meaningful.
        gridtest::shown().clear();
        ASSERT_EQ(dw.OperatorSetCell(1, c.column), 1) << c.column;
        dw.OperatorType(c.text);
        EXPECT_EQ(dw.AcceptText(), c.accept) << c.column << " " << c.text;
        std::string expected = std::string(c.message) == "std" ? host::standardItemErrorText(c.text) : c.message;
        if (expected.empty()) {
            EXPECT_TRUE(gridtest::shown().empty()) << c.column << " " << c.text;
        } else {
            ASSERT_EQ(gridtest::shown().size(), 1u) << c.column << " " << c.text;
            EXPECT_EQ(gridtest::shown()[0], expected);
        }
    }
    EXPECT_EQ(dw.GetItemDecimal(1, "tax_rate").dec().toString(), "0.13");
}

// A code entry pairs a shown text with stored data. The operator's choice is passed on as the data
// "2": itemchanged gets it, the cell stores it, and the two display calls turn it back into its
// text. The choice is stored at once, without AcceptText.
TEST(EditCycleMore, DropDownSelectionAndButtons) {
    gridtest::MessageScope scope;
    DataWindow dw;
    std::string err;
    ASSERT_EQ(dw.Create(R"(grid g
column status
  type: char(1)
  tabsequence: 10
  edit.style: ddlb
  code: 未进货 = 0
  code: 完全进货 = 2
button cb_pick
  text: 选择
)",
                        err),
              1)
        << err;
    dw.InsertRow(0);
    std::vector<std::string> seen;
    dw.on("itemchanged", [&](const Values& a) {
        seen.push_back(a[1].str() + "=" + a[2].str());
        return Value(0);
    });
    dw.on("buttonclicked", [&](const Values& a) {
        seen.push_back("button " + a[2].str() + " row " + a[0].str());
        return Value(0);
    });
    EXPECT_EQ(dw.OperatorSelectDropDown(1, "status", "2"), 1);
    EXPECT_EQ(dw.GetItemString(1, "status").str(), "2");
    EXPECT_EQ(dw.LookupDisplay(1, "status"), "完全进货");
    EXPECT_EQ(dw.displayText(1, 1), "完全进货");
    EXPECT_EQ(dw.OperatorClickButton("cb_pick", 1), 1);
    // The name exists but belongs to a column, so it cannot be clicked as a button and no event is
    // raised; the list below has just two entries.
    EXPECT_EQ(dw.OperatorClickButton("status", 1), -1);
    EXPECT_EQ(seen, (std::vector<std::string>{"status=2", "button cb_pick row 1"}));
}

// --- find, filter, sort ------------------------------------------------------------------

class Searching : public ::testing::Test {
protected:
    // The rows are A 3, B null, C 7, D 7 and E 1. B has to be set to null explicitly, because a
    // new row starts with qty 1. The equal values of C and D let the tests see search direction
    // and second sort keys.
    void SetUp() override {
        make(ds);
        const char* codes[] = {"A", "B", "C", "D", "E"};
        Value qty[] = {Value(host::Decimal(3)), Value::null(), Value(host::Decimal(7)), Value(host::Decimal(7)),
                       Value(host::Decimal(1))};
        for (int i = 0; i < 5; ++i) {
            long r = ds.InsertRow(0);
            ds.SetItem(r, "code", Value(codes[i]));
            ds.SetItem(r, "qty", qty[i]);
        }
    }
    // Joins the codes of the visible rows in their present order, so one string checks both which
    // rows are there and how they are sorted.
    std::string codes() {
        std::string s;
        for (long r = 1; r <= ds.RowCount(); ++r) s += ds.GetItemString(r, "code").str();
        return s;
    }
    gridtest::MessageScope scope;
    DataStore ds;
};

// A start beyond the end searches backwards, so "qty = 7" gives 3 going up and 4 going down. A
// start of 99 is brought back to the last row. 0 means not found, while a negative answer means
// that the expression was refused, as for a syntax error, an unknown column or an aggregate.
TEST_F(Searching, FindSearchesForwardAndBackward) {
    struct Case {
        const char* expr;
        long start, end, found;  // found -1: any negative answer
    } cases[] = {
        {"qty = 7", 1, 5, 3},       {"qty = 7", 5, 1, 4},        {"qty = 7", 4, 5, 4},
        {"qty = 7", 99, 1, 4},      {"qty > 100", 1, 5, 0},      {"isnull(qty)", 1, 5, 2},
        {"qty > 5", 2, 2, 0},       {"not (qty > 5)", 2, 2, 2},  {"code = 'E' or qty = 3", 5, 1, 5},
        {"qty >", 1, 5, -1},        {"no_such = 1", 1, 5, -1},   {"sum(qty for all) > 0", 1, 5, -1},
        {"qty = 7", 1, 2, 0},
    };
    for (auto& c : cases) {
        long r = ds.Find(c.expr, c.start, c.end);
        // Any negative number will do for a refusal; a row number or 0 must match exactly.
        if (c.found < 0) {
            EXPECT_LT(r, 0) << c.expr;
        } else {
            EXPECT_EQ(r, c.found) << c.expr << " " << c.start << ".." << c.end;
        }
    }
}

// The refused filter comes first and must not get in the way of the next one. In that one "and"
// binds before "or": A and C pass the first part, D is excluded by its code, B comes in through
// the null test and E fails both. SetFilter stores the condition, and Filter moves the rows.
TEST_F(Searching, FilterHidesRowsAndGivesThemBack) {
    EXPECT_EQ(ds.SetFilter("qty >"), -1);
    EXPECT_EQ(ds.SetFilter("qty >= 3 and code <> 'D' or isnull(qty)"), 1);
    EXPECT_EQ(ds.Filter(), 1);
    EXPECT_EQ(codes(), "ABC");
    EXPECT_EQ(ds.FilteredCount(), 2);
    // Hidden rows are still waiting to be written, so all five count.
    EXPECT_EQ(ds.ModifiedCount(), 5);  // filtered rows still count
    EXPECT_EQ(ds.SetFilter(""), 1);
    EXPECT_EQ(ds.Filter(), 1);
    EXPECT_EQ(ds.RowCount(), 5);
    EXPECT_EQ(ds.FilteredCount(), 0);
}

// Null sorts below every number: B is first when qty ascends and last when it descends. For equal
// quantities the second key decides, so "qty A, code D" gives D before C. The codes are unique and
// settle each order completely, so the result does not depend on how the case before left the
// rows.
TEST_F(Searching, SortOnKeysAndExpressions) {
    struct Case {
        const char* keys;
        const char* order;
    } cases[] = {
        {"qty A, code D", "BEADC"},
        {"qty D, code A", "CDAEB"},
        {"code d", "EDCBA"},
        {"if(isnull(qty), 0, qty) * -1 A, code A", "CDAEB"},
    };
    for (auto& c : cases) {
        ASSERT_EQ(ds.SetSort(c.keys), 1) << c.keys;
        ASSERT_EQ(ds.Sort(), 1);
        EXPECT_EQ(codes(), c.order) << c.keys;
    }
    EXPECT_EQ(ds.SetSort("no_such A"), -1);
}

// A filter of column comparisons reads typed copies of the columns; they
// must give what the same test row by row gives ("if(E, 1, 0) = 1" is
// evaluated row by row), also after edits, sorts and earlier filters.
TEST(GridTypedColumns, FiltersAndSortsAnswerAsRowByRow) {
    gridtest::MessageScope scope;
    const char* grid = R"(grid t_typed
  style: grid
column code
  type: char(10)
column qty
  type: decimal(2)
column n
  type: long
)";
    DataStore ds;
    std::string err;
    ASSERT_EQ(ds.Create(grid, err), 1) << err;
    struct Row {
        const char* code;
        const char* qty;  // "" null
        // Quantities lie close around 1.55 and on both sides of zero, one is null and one code is
        // empty, so the boundaries of the expressions below fall between neighbouring rows.
        long n;
    } rows[] = {{"A", "1.5", 1}, {"B", "", 2}, {"张", "-0.01", 3}, {"C", "1.56", 4}, {"", "2", 5},
                {"阿", "1.55", 6}, {"b", "0", 7}, {"李", "-2", 8}};
    for (const Row& r : rows) {
        long at = ds.InsertRow(0);
        ds.SetItem(at, "code", Value(r.code));
        // The null carries the column's type.
        ds.SetItem(at, "qty", *r.qty ? Value(*host::Decimal::parse(r.qty)) : Value::null(host::VType::Decimal));
        ds.SetItem(at, "n", Value(r.n));
    }
    auto shown = [&] {
        std::string s;
        for (long r = 1; r <= ds.RowCount(); ++r) s += ds.GetItemString(r, "code").str() + ",";
        return s + "|" + std::to_string(ds.FilteredCount());
    };
    // the rows a filter keeps (their order depends on the filters before)
    auto filtered = [&](const std::string& expr) {
        EXPECT_EQ(ds.SetFilter(expr), 1) << expr;
        EXPECT_EQ(ds.Filter(), 1) << expr;
        std::vector<std::string> kept;
        for (long r = 1; r <= ds.RowCount(); ++r) kept.push_back(ds.GetItemString(r, "code").str());
        std::sort(kept.begin(), kept.end());
        std::string s;
        for (auto& k : kept) s += k + ",";
        EXPECT_EQ(ds.SetFilter(""), 1);
        EXPECT_EQ(ds.Filter(), 1);
        return s;
    };
    // Constants with more places than the column are the delicate ones: 1.555 lies between 1.55
    // and 1.56, so "qty = 1.555" must match nothing, while rounding the constant first would find
    // a row. The twenty digit number does not fit 64 bits.
    const char* exprs[] = {
        "qty > 1.5", "qty >= 1.555", "qty < 1.555", "qty = 1.555", "qty <> 1.555", "1.55 <= qty",
        "qty < -0.005", "not (qty = 2)", "qty > 99999999999999999999", "code = 'B' or code > '张'",
        "code <> 'A' and qty <= 2", "code < '李' and not (code = '')", "n > 2 and qty > 0", "code = 'x'",
        // texts within the values and values within a text, numbers of dec()
        "pos(code, 'B') > 0", "pos('AB张', code) > 0", "pos(code, '') > 0", "not (pos(code, '张') > 0) and qty > 0",
        "pos(code, 'b') > 0 or qty = 2", "qty > dec('1.5')", "qty = dec('x')",
    };
    // Runs each expression as it stands and again wrapped in if(), and requires the same rows. The
    // step merely labels a failure with the change that came before it.
    auto same = [&](int step) {
        for (const char* e : exprs) {
            std::string typed = filtered(e);  // typed copies made or kept from the step before
            EXPECT_EQ(typed, filtered(std::string("if(") + e + ", 1, 0) = 1")) << e << " step " << step;
        }
    };
    same(0);
    // the typed copies follow a sort, a filter that stays and an edit
    ds.SetSort("qty D, code A");
    ds.Sort();
    same(1);
    ds.SetFilter("qty > 0");
    // This filter is still in force when same() sets its first one, so that one has to bring back
    // rows from the filter buffer too.
    ds.Filter();
    same(2);
    ds.SetSort("code A");
    ds.Sort();
    same(3);
    // The edits come after typed copies have been made. A copy that missed them would filter on
    // the old values and differ from the row by row answer.
    ds.SetItem(2, "qty", Value(*host::Decimal::parse("1.551")));
    ds.SetItem(3, "code", Value("B"));
    same(4);
    // a sort by typed columns with rows in the filter buffer, then all back
    ds.SetFilter("qty > 0");
    ds.Filter();
    ds.SetSort("code D");
    ds.Sort();
    // The snapshot holds the visible codes in order and the number of hidden rows, so the second
    // sort must agree in both.
    std::string typedOrder = shown();
    ds.SetSort("if(isnull(code), '', code) D");  // the same order row by row
    ds.Sort();
    EXPECT_EQ(shown(), typedOrder);
    ds.SetFilter("");
    ds.Filter();
    EXPECT_EQ(ds.RowCount(), 8);
}

// pos() over a column a column at a time answers as the host's pos(): a
// text is found only where a character begins (a stray continuation byte
// is a character of its own).
TEST(GridTypedColumns, TextSearchesAnswerAsRowByRow) {
    gridtest::MessageScope scope;
    DataStore ds;
    std::string err;
    ASSERT_EQ(ds.Create("grid t_pos\n  style: grid\ncolumn t\n  type: char(20)\n", err), 1) << err;
    // The byte A9 stands alone at the start of the first text, is the second half of a character
    // in the next, and occurs both ways in the third. A plain byte search would find it in all
    // three.
    const char* texts[] = {"\xA9x", "\xC3\xA9", "\xC3\xA9\xA9", "商品", "品", "a品b"};
    for (const char* t : texts) ds.SetItem(ds.InsertRow(0), "t", Value(t));
    // The row with null takes part in each comparison, also in those with an empty search text.
    ds.SetItem(ds.InsertRow(0), "t", Value::null(host::VType::String));
    auto kept = [&](const std::string& expr) {
        EXPECT_EQ(ds.SetFilter(expr), 1) << expr;
        ds.Filter();
        std::vector<std::string> texts;
        for (long r = 1; r <= ds.RowCount(); ++r) texts.push_back(ds.GetItemString(r, "t").str());
        std::sort(texts.begin(), texts.end());
        std::string s;
        for (auto& t : texts) s += t + "|";
        ds.SetFilter("");
        ds.Filter();
        return s;
    };
    // from the rows' values, then from the typed copy a comparison made
    for (int pass = 0; pass < 2; ++pass) {
        // This comparison holds for each text that is not null. Its result is not used; it is run
        // so that the column's typed copy exists during the second pass.
        if (pass == 1) kept("t <> 'zz'");
        for (const char* lit : {"\xA9", "\xC3\xA9", "品", "x", "a品b商品", ""}) {
            // Both directions are tried: the column searched for a fixed text, and a fixed text
            // searched for the column's value.
            for (bool within : {false, true}) {
                const std::string e =
                    within ? "pos('" + std::string(lit) + "', t) > 0" : "pos(t, '" + std::string(lit) + "') > 0";
                EXPECT_EQ(kept(e), kept("if(" + e + ", 1, 0) = 1")) << e << " pass " << pass;
            }
        }
        // This time against a literal answer, since two equally wrong methods would still agree
        // with each other. The middle text is absent because its A9 does not begin a character.
        // Strings compare by unsigned bytes, which puts A9 before C3.
        EXPECT_EQ(kept("pos(t, '\xA9') > 0"), "\xA9x|\xC3\xA9\xA9|");
        EXPECT_EQ(kept("pos('a品b商品', t) > 0"), "a品b|品|商品|");
    }
}

// Sorts of many rows (the keys packed and sorted by digits) keep equal keys
// in their order and give the order of a plain stable sort.
TEST(GridTypedColumns, LargeSortsMatchAStableSort) {
    gridtest::MessageScope scope;
    const char* grid = R"(grid t_many
  style: grid
column id
  type: long
column grp
  type: char(4)
column amt
  type: decimal(4)
)";
    DataStore ds;
    std::string err;
    ASSERT_EQ(ds.Create(grid, err), 1) << err;
    // A plain copy of the rows, sorted by the standard library for comparison. Keeping the amount
    // as an integer spares it any conversion.
    struct R {
        long id;
        std::string grp;
        long long amt;  // in ten-thousandths
    };
    std::vector<R> ref;
    unsigned long long x = 88172645463325252ULL;
    for (long i = 1; i <= 5000; ++i) {
        // A shift and xor generator on an unsigned type: the sequence is the same on each run, and
        // overflow is well defined.
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        // Seven group letters over 5000 rows give long runs of equal first keys. The amount lies
        // between -1000000 and 1000000, which at four places is -100 to 100.
        R r{i, std::string(1, static_cast<char>('a' + x % 7)), static_cast<long long>(x % 2000001) - 1000000};
        if (i % 97 == 0) r.amt = r.amt * 1000000;  // a wide range of keys: more than one digit pass
        ref.push_back(r);
        long at = ds.InsertRow(0);
        ds.SetItem(at, "id", Value(r.id));
        ds.SetItem(at, "grp", Value(r.grp));
        // The integer is read with four decimal places, so 12345 is stored as 1.2345.
        ds.SetItem(at, "amt", Value(host::Decimal::fromMantissa(r.amt, 4)));
    }
    ASSERT_EQ(ds.SetSort("grp A, amt D"), 1);
    ASSERT_EQ(ds.Sort(), 1);
    // The reference was filled in order of id, so rows equal in both keys stay in that order, and
    // the grid has to show the same.
    std::stable_sort(ref.begin(), ref.end(), [](const R& a, const R& b) {
        if (a.grp != b.grp) return a.grp < b.grp;
        return a.amt > b.amt;
    });
    // Misplaced rows are counted and reported once, instead of up to 5000 separate failures.
    long wrong = 0;
    for (long r = 1; r <= 5000; ++r)
        if (ds.GetItemNumber(r, "id").lng() != ref[static_cast<size_t>(r - 1)].id) ++wrong;
    EXPECT_EQ(wrong, 0);
}

// By Unicode code points the order would be 张, 李, 阿. The expected one is the reverse, so a sort on
// the stored UTF-8 bytes would fail.
TEST(GridText2, ChineseTextSortsInCodePageOrder) {
    gridtest::MessageScope scope;
    DataStore ds;
    make(ds);
    for (const char* n : {"张", "阿", "李"}) ds.SetItem(ds.InsertRow(0), "code", Value(n));
    ds.SetSort("code A");
    ds.Sort();
    EXPECT_EQ(ds.GetItemString(1, "code").str() + ds.GetItemString(2, "code").str() + ds.GetItemString(3, "code").str(),
              "阿李张");
}

// --- export and rendering -----------------------------------------------------------------

TEST(GridExport, SaveAsWritesGbkTextAndCsv) {
    gridtest::MessageScope scope;
    DataStore ds;
    make(ds);
    // The comma inside the value makes the CSV case tell: the field must be quoted there, while
    // the tab separated text leaves it as it is.
    ds.SetItem(ds.InsertRow(0), "code", Value("甲,1"));
    ds.SetItem(1, "qty", Value(host::Decimal::parse("2.5").value()));
    // The unique tag keeps test runs that share a temporary folder from writing to the same file.
    auto path = std::filesystem::temp_directory_path() / ("grid-export-" + testsupport::uniqueTag() + ".txt");
    // Null cells come out as empty fields with their separators kept, and each line ends in
    // carriage return and line feed. The quantity stays unquoted in CSV.
    struct Case {
        const char* format;
        bool headings;
        const char* expected;
    } cases[] = {
        {"text", true, "code\tqty\tprice\tnote\tlocked\r\n甲,1\t2.5\t\t\t\r\n"},
        {"text", false, "甲,1\t2.5\t\t\t\r\n"},
        {"csv", false, "\"甲,1\",2.5,,,\r\n"},
    };
    for (auto& c : cases) {
        ASSERT_EQ(ds.SaveAs(path.string(), c.format, c.headings), 1);
        // Binary mode keeps the line ends as written; text mode could translate them on some
        // platforms and hide a difference.
        std::ifstream in(path, std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        EXPECT_EQ(buf.str(), host::utf8ToGbk(c.expected)) << c.format;
        EXPECT_EQ(host::gbkToUtf8(buf.str()), c.expected) << c.format;
    }
    // no file name: the operator chooses one; a .csv name gives CSV
    host::ScriptedOperator op;
    // The previous interface is kept and put back below, before op goes out of scope; otherwise a
    // pointer to a dead object would remain installed.
    host::OperatorInterface* before = host::setUi(&op);
    auto csvPath = path;
    csvPath.replace_extension(".csv");
    op.chooseFileAnswer(csvPath.string());
    EXPECT_EQ(ds.SaveAs("", "", false), 1);
    op.chooseFileAnswer("");
    EXPECT_EQ(ds.SaveAs("", "", false), 0) << "a cancelled choice is no failure";
    EXPECT_EQ(ds.saveAsError(), "");
    // A file type a front-end added: offered in the dialog, written by its writer.
    std::string written;
    // The writer refers to a local variable, so the type has to be taken out again before this
    // test returns; registering the same name and extension with a null writer does that. Its
    // return value is the success of the export: false for a path containing "fail" gives -1 and
    // an error text.
    host::addSaveAsType({"测试", ".tst", [&written](const host::DataGrid& g, const std::string& p, bool headings) {
                             written = p + (headings ? " with headings " : " without headings ") +
                                       std::to_string(g.RowCount());
                             return p.find("fail") == std::string::npos;
                         }});
    op.chooseFileAnswer("/x/out.TST");
    EXPECT_EQ(ds.SaveAs("", "", false), 1);
    // The chosen name ends in .TST while the type was added as .tst, so the extension is matched
    // without regard to case, and the path is handed on unchanged.
    EXPECT_EQ(written, "/x/out.TST without headings 1");
    EXPECT_NE(op.fileRequests().back().filter.find("测试 (*.tst),*.tst"), std::string::npos);
    op.chooseFileAnswer("/x/fail.tst");
    EXPECT_EQ(ds.SaveAs("", "", true), -1);
    EXPECT_EQ(ds.saveAsError(), "文件“/x/fail.tst”无法写入");
    host::addSaveAsType({"测试", ".tst", nullptr});  // gone again: a .tst name is written as text
    host::setUi(before);
    {
        std::ifstream in(csvPath, std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        // The file chosen in the dialog holds the same CSV as the explicit format, though no
        // format was given: the extension decided.
        EXPECT_EQ(host::gbkToUtf8(buf.str()), "\"甲,1\",2.5,,,\r\n");
    }
    std::filesystem::remove(csvPath);
    EXPECT_EQ(ds.SaveAs(path.string(), "pdf", false), -1);
    EXPECT_EQ(ds.saveAsError(), "不支持的导出格式“pdf”");
    EXPECT_EQ(ds.SaveAs("/no/such/folder/x.txt", "text", false), -1);
    EXPECT_EQ(ds.saveAsError().rfind("文件“/no/such/folder/x.txt”无法写入：", 0), 0u) << ds.saveAsError();
    // a chosen file that cannot be written is a failure, not a cancel
    op.chooseFileAnswer("/no/such/folder/y.txt");
    host::setUi(&op);
    EXPECT_EQ(ds.SaveAs("", "", false), -1);
    host::setUi(before);
    EXPECT_NE(ds.saveAsError(), "");
    std::filesystem::remove(path);
}

// Both rows have the price 1234.5, with quantities 1 and 2. The second line therefore shows
// 2,469.00, and the summary adds 1,234.50 to it and shows 3,703.50.
TEST(GridRender, BandsCarryFormattedTextsAndSums) {
    gridtest::MessageScope scope;
    DataStore ds;
    ASSERT_EQ(ds.SetDataObject("co_dw_orderdetail"), 1);
    for (int i = 0; i < 2; ++i) {
        long r = ds.InsertRow(0);
        ds.SetItem(r, "item_no", Value(i ? "I002" : "I001"));
        ds.SetItem(r, "base_price", Value(host::Decimal::parse("1234.5").value()));
        ds.SetItem(r, "order_qnty", Value(host::Decimal(i + 1)));
    }
    auto bands = ds.Render();
    // The checks below go by position: 0 is the header, 1 and 2 are the rows, 3 is the summary.
    ASSERT_EQ(bands.size(), 5u);  // header, 2 details, summary, footer
    EXPECT_EQ(bands[0].kind, host::RenderedBand::Kind::Header);
    EXPECT_EQ(bands[1].kind, host::RenderedBand::Kind::Detail);
    EXPECT_EQ(bands[3].kind, host::RenderedBand::Kind::Summary);
    // Gives null for an object the band does not carry, which is how hidden objects are checked.
    // The pointer leads into the band, so it is good as long as the list of bands lives.
    auto find = [](const host::RenderedBand& b, const std::string& n) -> const host::RenderedItem* {
        for (auto& i : b.items)
            if (i.name == n) return &i;
        return nullptr;
    };
    ASSERT_NE(find(bands[0], "item_no_t"), nullptr);
    EXPECT_EQ(find(bands[0], "item_no_t")->text, "商品编码");
    EXPECT_EQ(find(bands[0], "tax_rate_t"), nullptr);  // hidden with its column
    ASSERT_NE(find(bands[2], "sub_amount_tmp"), nullptr);
    EXPECT_EQ(find(bands[2], "sub_amount_tmp")->text, "2,469.00");
    EXPECT_EQ(find(bands[2], "item_no")->text, "I002");
    EXPECT_EQ(find(bands[2], "tax_rate"), nullptr);
    ASSERT_NE(find(bands[3], "c_total_amount"), nullptr);
    EXPECT_EQ(find(bands[3], "c_total_amount")->text, "3,703.50");
    EXPECT_EQ(find(bands[3], "t_total")->text, "合计：");
}

// A new group starts where who changes from one row to the next, and trailer.1 closes the group.
// The rows 1 and 2 of 甲 give 3, the single 4 of 乙 gives 4, and the summary adds up to 7.
TEST(GridRender, GroupsGiveHeadersAndTrailersWithTheirSums) {
    gridtest::MessageScope scope;
    DataStore ds;
    std::string err;
    ASSERT_EQ(ds.Create(R"(grid g
  style: tabular
  group: who
column who
  type: char(10)
  suppress: yes
column amt
  type: decimal(2)
compute t_sum
  band: trailer.1
  expression: who + '小计：'
compute c_grp
  band: trailer.1
  expression: sum(amt for group 1)
compute c_all
  band: summary
  expression: sum(amt for all)
)",
                        err),
              1)
        << err;
    const char* who[] = {"甲", "甲", "乙"};
    int amt[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        long r = ds.InsertRow(0);
        ds.SetItem(r, "who", Value(who[i]));
        ds.SetItem(r, "amt", Value(host::Decimal(amt[i])));
    }
    // Empty texts are left out. The second row of 甲 has its repeated name suppressed, so just its
    // amount appears between the first row and the trailer.
    std::vector<std::string> seen;
    for (auto& b : ds.Render()) {
        for (auto& i : b.items)
            if (!i.text.empty()) seen.push_back(i.name + "=" + i.text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"who=甲", "amt=1", "amt=2", "t_sum=甲小计：", "c_grp=3", "who=乙",
                                              "amt=4", "t_sum=乙小计：", "c_grp=4", "c_all=7"}));
    // The compute can also be read for a single row, and then gives the sum of the whole group
    // that row belongs to.
    EXPECT_EQ(ds.GetItemDecimal(2, "c_grp").str(), "3");
}

TEST(GridListenerEvents, FrontEndFollowsTheGrid) {
    gridtest::MessageScope scope;
    // Writes each notification as a short string, so one comparison checks kind, arguments and
    // order. It is declared before the window and so outlives it, which matters because the window
    // is given its address.
    struct Recorder : host::GridListener {
        std::vector<std::string> log;
        void rowsInserted(DataWindow&, long row, long count) override { log.push_back("ins " + std::to_string(row) + "+" + std::to_string(count)); }
        void rowsDeleted(DataWindow&, long row, long) override { log.push_back("del " + std::to_string(row)); }
        void itemChanged(DataWindow&, long row, int col) override { log.push_back("item " + std::to_string(row) + "," + std::to_string(col)); }
        void rowsChanged(DataWindow&, long f, long) override { log.push_back("rows " + std::to_string(f)); }
        void propertyModified(DataWindow&, const std::string& o, const std::string& p) override { log.push_back(o + "." + p); }
    } rec;
    DataWindow dw;
    make(dw);
    dw.addListener(&rec);
    dw.InsertRow(0);
    dw.SetItem(1, "qty", Value(2));
    // While redraw is off the edit is not reported. Switching it on again sends one general
    // notice, "rows 0", in place of the item change that was held back.
    dw.SetRedraw(false);
    dw.SetItem(1, "qty", Value(3));  // nothing while redraw is off
    dw.SetRedraw(true);
    dw.Modify("qty.visible=0");
    dw.DeleteRow(1);
    // The insert that follows must leave no trace in the log.
    dw.removeListener(&rec);
    dw.InsertRow(0);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"ins 1+1", "item 1,2", "rows 0", "qty.visible", "del 1"}));
}

}  // namespace

namespace {

// Printing goes through the installed operator interface, which records the job, so no printer is
// involved. The content is text with tabs between the headings, and the title is the name of the
// data object. Price 2 times quantity 3 gives the 6.00 looked for below.
TEST(GridPrint, PrintHandsTheLaidOutRowsToTheOperatorInterface) {
    gridtest::MessageScope scope;
    DataStore ds;
    ASSERT_EQ(ds.SetDataObject("co_dw_orderdetail"), 1);
    long r = ds.InsertRow(0);
    ds.SetItem(r, "item_no", Value("I001"));
    ds.SetItem(r, "base_price", Value(host::Decimal(2)));
    ds.SetItem(r, "order_qnty", Value(host::Decimal(3)));
    host::ScriptedOperator op;
    op.setPrintAnswer(1);
    host::OperatorInterface* before = host::setUi(&op);
    EXPECT_EQ(ds.Print(), 1);
    // The old interface is back before the job is examined; op still owns the recorded text, and
    // the reference taken below stays good.
    host::setUi(before);
    ASSERT_EQ(op.printJobs().size(), 1u);
    const std::string& text = op.printJobs()[0].content;
    EXPECT_EQ(op.printJobs()[0].title, "co_dw_orderdetail");
    EXPECT_NE(text.find("商品编码\t自定义码\t商品名称"), std::string::npos) << text;
    EXPECT_NE(text.find("I001"), std::string::npos);
    EXPECT_NE(text.find("合计："), std::string::npos);
    EXPECT_NE(text.find("6.00"), std::string::npos);
    // tab order and the object under the pointer
    EXPECT_EQ(ds.SetTabOrder("item_no", 0), 10);
    // SetTabOrder answers with the former position, 10, and the new one can be read back through
    // Describe.
    EXPECT_EQ(ds.Describe("item_no.tabsequence"), "0");
    EXPECT_EQ(ds.SetTabOrder("no_such", 5), -1);
    // Until the pointer has been placed the answer is empty. Afterwards it is the object name, a
    // tab and the row number.
    EXPECT_EQ(ds.GetObjectAtPointer(), "");
    ds.OperatorPointAt(1, "item_no");
    EXPECT_EQ(ds.GetObjectAtPointer(), "item_no\t1");
}

}  // namespace
