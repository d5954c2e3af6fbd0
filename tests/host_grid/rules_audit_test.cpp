// Rules of the grid the other grid tests leave open: column statuses after
// SetItemStatus, counts over the buffers, the edit cycle's answers from
// Update, expression precedence in filters, and what Update sends for
// identity columns and after Reset.
#include <algorithm>

#include "host/message.h"
#include "tests/host_grid/grid_fixture.h"

using host::Buffer;
using host::DataGrid;
using host::DataStore;
using host::DataWindow;
using host::Decimal;
using host::ItemStatus;
using host::Value;
using host::Values;

namespace {

// A grid without a select, for tests that work on rows in memory. qty starts at 1 and the other
// two columns have no initial value, so an untouched name is null. The tests rely on both, and on
// code being the key.
const char* kGrid = R"(grid t_audit
  style: grid
  update: t_audit
column code
  type: char(4)
  key: yes
  update: yes
  tabsequence: 10
column qty
  type: decimal(2)
  update: yes
  initial: 1
  tabsequence: 20
column name
  type: char(20)
  update: yes
  tabsequence: 30
)";

// Builds the grid above in the object passed in. The ASSERT leaves this helper alone when it
// fails, and the calling test goes on with an object that has no grid.
void make(DataGrid& dw) {
    std::string err;
    ASSERT_EQ(dw.Create(kGrid, err), 1) << err;
}

// --- statuses and counts --------------------------------------------------------------

TEST(AuditStatus, SetItemStatusOnFilteredAndDeletedRowsAndColumnResets) {
    gridtest::MessageScope scope;
    DataStore ds;
    make(ds);
    for (const char* c : {"A", "B", "C"}) {
        long r = ds.InsertRow(0);
        ds.SetItem(r, "code", Value(c));
        ds.SetItem(r, "name", Value(std::string("n") + c));
    }
    // New rows would report later changes as NewModified. After this call the three rows are
    // NotModified, so the next SetItem makes them DataModified, which is the state the cases below
    // begin with.
    ds.ResetUpdate();
    ds.SetItem(2, "name", Value("changed"));
    ds.SetItem(3, "qty", Value(Decimal(4)));
    // a DataModified row set to NewModified keeps its column statuses
    EXPECT_EQ(ds.SetItemStatus(2, 0, Buffer::Primary, ItemStatus::NewModified), 1);
    // Column 0 in these calls stands for the row itself, and a column name or number for a single
    // cell. The row status was changed above, and the cell keeps its own.
    EXPECT_EQ(ds.GetItemStatus(2, "name"), ItemStatus::DataModified);
    // a DataModified row set to NotModified resets the columns
    EXPECT_EQ(ds.SetItemStatus(3, 0, Buffer::Primary, ItemStatus::NotModified), 1);
    EXPECT_EQ(ds.GetItemStatus(3, "qty"), ItemStatus::NotModified);
    // ModifiedCount counts the filter buffer, not the delete buffer
    ds.SetItem(3, "name", Value("again"));
    // Row C leaves the view together with its status and becomes row 1 of the filter buffer, so
    // from here on it has to be addressed with Buffer::Filter.
    ASSERT_EQ(ds.SetFilter("code <> 'C'"), 1);
    ASSERT_EQ(ds.Filter(), 1);
    EXPECT_EQ(ds.FilteredCount(), 1);
    // The two are B, which is NewModified in view, and C, which is DataModified in the filter
    // buffer.
    EXPECT_EQ(ds.ModifiedCount(), 2);
    EXPECT_EQ(ds.GetItemStatus(1, 0, Buffer::Filter), ItemStatus::DataModified);
    EXPECT_EQ(ds.SetItemStatus(1, 0, Buffer::Filter, ItemStatus::NotModified), 1);
    EXPECT_EQ(ds.GetItemStatus(1, "name", Buffer::Filter), ItemStatus::NotModified);
    // C was set back to NotModified in the filter buffer, which leaves B.
    EXPECT_EQ(ds.ModifiedCount(), 1);
    ds.DeleteRow(2);  // B, NewModified
    EXPECT_EQ(ds.ModifiedCount(), 0);
    // B counts as deleted although its status was NewModified, so a row with that status also goes
    // through the delete buffer.
    EXPECT_EQ(ds.DeletedCount(), 1);
    // Reset empties everything without marking anything deleted
    EXPECT_EQ(ds.Reset(), 1);
    // None of these counts can be negative in a working grid, so a sum of 0 stands for four empty
    // results. DeletedCount was 1 just before, and Reset clears that too.
    EXPECT_EQ(ds.RowCount() + ds.FilteredCount() + ds.DeletedCount() + ds.ModifiedCount(), 0);
}

TEST(AuditStatus, InitialValuesAndScriptValuesOfANewRow) {
    gridtest::MessageScope scope;
    DataWindow dw;
    make(dw);
    // One counter serves both events, so the final 1 means that itemchanged ran once and itemerror
    // did not run.
    int events = 0;
    for (const char* e : {"itemchanged", "itemerror"})
        dw.on(e, [&](const Values&) {
            ++events;
            return Value(0);
        });
    ASSERT_EQ(dw.InsertRow(0), 1);
    // The initial value 1 is in the cell, but putting it there does not count as a change of the
    // column or the row.
    EXPECT_EQ(dw.GetItemStatus(1, "qty"), ItemStatus::NotModified);
    EXPECT_EQ(dw.GetItemStatus(1, 0), ItemStatus::New);
    EXPECT_EQ(dw.ModifiedCount(), 0);
    // the first operator change makes it NewModified
    ASSERT_EQ(dw.OperatorSetCell(1, "name"), 1);
    ASSERT_EQ(dw.OperatorType("x"), 1);
    EXPECT_EQ(dw.GetItemStatus(1, 0), ItemStatus::New);  // edit text only
    EXPECT_EQ(dw.AcceptText(), 1);
    EXPECT_EQ(dw.GetItemStatus(1, 0), ItemStatus::NewModified);
    // Neither the insert nor the typing fires an event. It is AcceptText that runs the check.
    EXPECT_EQ(events, 1);
}

// Any change counts, also one to the value the cell already holds.
TEST(AuditStatus, SettingTheSameValueStillCountsAsAChange) {
    gridtest::MessageScope scope;
    DataStore ds;
    make(ds);
    ds.InsertRow(0);
    EXPECT_EQ(ds.SetItem(1, "qty", Value(Decimal(1))), 1);  // the initial value again
    EXPECT_EQ(ds.GetItemStatus(1, 0), ItemStatus::NewModified);
    // The same SetItem is tried on a row in the other state: before this call the change led to
    // NewModified, after it the change leads to DataModified.
    ds.ResetUpdate();
    EXPECT_EQ(ds.SetItem(1, "qty", Value(Decimal(1))), 1);
    EXPECT_EQ(ds.GetItemStatus(1, 0), ItemStatus::DataModified);
    EXPECT_EQ(ds.GetItemStatus(1, "qty"), ItemStatus::DataModified);
    // a row set back to NotModified takes its present values as its originals
    ds.SetItem(1, "code", Value("K"));
    ds.SetItemStatus(1, 0, Buffer::Primary, ItemStatus::NotModified);
    // The last argument asks for the original value instead of the present one. It answers K
    // because setting the row to NotModified took over the present values.
    EXPECT_EQ(ds.GetItemString(1, "code", Buffer::Primary, true).str(), "K");
}

// --- the edit cycle through Update ----------------------------------------------------

TEST(AuditEdit, UpdateWithoutAcceptLeavesThePendingEdit) {
    gridtest::MessageScope scope;
    DataWindow dw;
    make(dw);
    dw.InsertRow(0);
    int changed = 0;
    dw.on("itemchanged", [&](const Values&) {
        ++changed;
        return Value(0);
    });
    dw.OperatorSetCell(1, "name");
    dw.OperatorType("pending");
    // no transaction: the update fails, but it must not have run the edit cycle
    dw.Update(false);
    // The argument false tells Update to leave the edit alone, so the typed text is still just
    // edit text: the cell is null, no event has run, and the edit is pending. The AcceptText below
    // then brings the same text into the cell.
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(dw.GetItemString(1, "name").isNull());
    EXPECT_TRUE(dw.editPending());
    EXPECT_EQ(dw.AcceptText(), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(dw.GetItemString(1, "name").str(), "pending");
}

TEST(AuditEdit, RejectedPendingEditStopsTheUpdate) {
    gridtest::MessageScope scope;
    DataWindow dw;
    make(dw);
    dw.InsertRow(0);
    // itemchanged refuses the text and itemerror refuses it again without a message, so the
    // pending edit can never be accepted in this test.
    dw.on("itemchanged", [&](const Values&) { return Value(1); });
    dw.on("itemerror", [&](const Values&) { return Value(1); });
    int starts = 0;
    // Update accepts the pending edit first when called without an argument. As that fails, it
    // answers -1 before updatestart, and the counter stays at 0.
    dw.on("updatestart", [&](const Values&) {
        ++starts;
        return Value(0);
    });
    dw.OperatorSetCell(1, "name");
    dw.OperatorType("no");
    EXPECT_EQ(dw.Update(), -1);
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(gridtest::shown().empty());
}

// itemchanged rejecting with 1 hands over to itemerror, whose answer decides.
TEST(AuditEdit, ItemErrorAnswersAfterItemChangedRejects) {
    // The itemerror answers work as follows: 0 refuses the text and shows the standard message, 1
    // refuses it silently, 2 takes the text in spite of the refusal, and 3 refuses it but lets the
    // operator move on. An empty expected name stands for a cell that is still null, since str()
    // of null is empty.
    struct Case {
        long itemerror;
        int accept;       // AcceptText
        const char* name; // the value afterwards
        int move;         // OperatorSetCell to another column
        bool message;
    } cases[] = {
        {0, -1, "", -1, true},
        {1, -1, "", -1, false},
        {2, 1, "typed", 1, false},
        {3, -1, "", 1, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.itemerror);
        gridtest::MessageScope scope;
        DataWindow dw;
        make(dw);
        dw.InsertRow(0);
        dw.on("itemchanged", [&](const Values&) { return Value(1); });
        dw.on("itemerror", [&](const Values&) { return Value(c.itemerror); });
        ASSERT_EQ(dw.OperatorSetCell(1, "name"), 1);
        ASSERT_EQ(dw.OperatorType("typed"), 1);
        EXPECT_EQ(dw.AcceptText(), c.accept);
        EXPECT_EQ(dw.GetItemString(1, "name").str(), c.name);
        // Trying to leave the cell shows the difference between answers 1 and 3, which look the
        // same to AcceptText: both give -1, but the move fails after 1 and succeeds after 3.
        EXPECT_EQ(dw.OperatorSetCell(1, "code"), c.move);
        EXPECT_EQ(gridtest::shown().empty(), !c.message);
        if (c.message) {
            EXPECT_EQ(gridtest::shown().front(), host::standardItemErrorText("typed"));
        }
    }
}

// An event without a script answers the Message object's pending return value.
TEST(AuditEdit, EventWithoutScriptAnswersThePendingReturnValue) {
    gridtest::MessageScope scope;
    // The Message object is shared by the whole program. The destructor also runs when an ASSERT
    // leaves the test early, so the pending value does not reach the events of later tests.
    struct Restore {
        ~Restore() { host::Message().reset(); }
    } restore;
    DataWindow dw;
    make(dw);
    dw.InsertRow(0);
    // No handler is set in this test, so this value is taken as the answer of itemchanged. Code 2
    // refuses the text and the cell stays null.
    host::Message().ReturnValue = Value(2);  // itemchanged: reject and move
    ASSERT_EQ(dw.OperatorSetCell(1, "name"), 1);
    ASSERT_EQ(dw.OperatorType("typed"), 1);
    EXPECT_EQ(dw.AcceptText(), -1);
    EXPECT_TRUE(dw.GetItemString(1, "name").isNull());
    host::Message().ReturnValue = Value(0);
    // The text is typed once more, now with 0 as the pending answer, and the same input is
    // accepted.
    ASSERT_EQ(dw.OperatorType("typed"), 1);
    EXPECT_EQ(dw.AcceptText(), 1);
    EXPECT_EQ(dw.GetItemString(1, "name").str(), "typed");
}

// --- expressions in filters and find ---------------------------------------------------

class AuditExpr : public ::testing::Test {
protected:
    // The four rows are new and changed, so they have the status NewModified. A test that needs
    // unmodified rows has to call ResetUpdate first, as the delete test does.
    void SetUp() override {
        make(ds);
        // code, qty, name
        struct R {
            const char* c;
            int q;
            const char* n;
        } rows[] = {{"A", 1, "x"}, {"B", 2, "y"}, {"C", 3, "x"}, {"D", 4, "y"}};
        for (auto& r : rows) {
            long i = ds.InsertRow(0);
            ds.SetItem(i, "code", Value(r.c));
            ds.SetItem(i, "qty", Value(Decimal(r.q)));
            ds.SetItem(i, "name", Value(r.n));
        }
    }
    // Joins the codes of the rows in view into one text, so an expected set of rows can be written
    // as "BCD". Filtered and deleted rows are left out because the loop runs over RowCount.
    std::string codes() {
        std::string s;
        for (long r = 1; r <= ds.RowCount(); ++r) s += ds.GetItemString(r, "code").str();
        std::sort(s.begin(), s.end());  // rows a filter gives back come after the others
        return s;
    }
    gridtest::MessageScope scope;
    DataStore ds;
};

TEST_F(AuditExpr, FilterPrecedenceAndOrThenNotLast) {
    // The NOT case shows how far the operator reaches. Taken over the whole condition it excludes
    // A alone and gives BCD. Bound to qty = 1 it would leave C, the one other row named x.
    // Arithmetic is done before comparing: qty * 2 + 1 = 7 holds for quantity 3.
    struct Case {
        const char* filter;
        const char* rows;
    } cases[] = {
        // AND and OR bind equally, left to right
        {"code = 'A' or code = 'B' and name = 'x'", "A"},
        {"name = 'x' and code = 'A' or code = 'D'", "AD"},
        // NOT binds last: not (qty = 1 and name = 'x')
        {"not qty = 1 and name = 'x'", "BCD"},
        // IN and BETWEEN above the relational operators
        {"qty between 2 and 3", "BC"},
        {"code in ('A', 'D') or qty = 2", "ABD"},
        {"qty * 2 + 1 = 7", "C"},
        {"code + name = 'Cx'", "C"},
        {"2 ^ qty = 8", "C"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.filter);
        ASSERT_EQ(ds.SetFilter(c.filter), 1);
        ASSERT_EQ(ds.Filter(), 1);
        EXPECT_EQ(codes(), c.rows);
        // An empty filter brings the hidden rows back, so the next case starts from all four. The
        // count below makes sure that none was lost on the way.
        ds.SetFilter("");
        ds.Filter();
        ASSERT_EQ(ds.RowCount(), 4);
    }
}

TEST_F(AuditExpr, FindBackwardAndBadExpressions) {
    // A start beyond the end searches backward. From row 4 the first x is in row 3, and from row 2
    // it is in row 1.
    EXPECT_EQ(ds.Find("name = 'x'", 4, 1), 3);
    EXPECT_EQ(ds.Find("name = 'x'", 2, 1), 1);
    // A sound expression without a match answers 0, while one that cannot be read, the empty text
    // included, answers a negative number. Callers can tell the two apart by the sign.
    EXPECT_EQ(ds.Find("name = 'z'", 4, 1), 0);
    EXPECT_LT(ds.Find("name = ", 1, 4), 0);
    EXPECT_LT(ds.Find("(name = 'x'", 4, 1), 0);
    EXPECT_LT(ds.Find("", 1, 4), 0);
}

TEST_F(AuditExpr, ModifyErrorsNameAPositionAndDescribeAnswersMarks) {
    // The first setting has 13 characters and a space follows, so the second starts at column 15,
    // the position the message names. Modify works from left to right and does not take back what
    // it has done: qty stays invisible after the failure.
    std::string e = ds.Modify("qty.visible=0 nosuch.visible=0");
    EXPECT_FALSE(e.empty());
    EXPECT_NE(e.find("Column 15"), std::string::npos) << e;
    // The mark "!" answers both an unknown property and an unknown object.
    EXPECT_EQ(ds.Describe("qty.nosuchproperty"), "!");
    EXPECT_EQ(ds.Describe("nosuch.visible"), "!");
    EXPECT_EQ(ds.Describe("qty.visible"), "0");  // the first setting was applied
}

TEST_F(AuditExpr, ArithmeticAndComparisonsInExpressions) {
    // Several cases would come out differently under the usual precedence. (1 = 1 or 1 = 2) and 1
    // = 2 is false, while taking AND first would make it true. Powers also run left to right: (2 ^
    // 3) ^ 2 = 64 and not 2 ^ 9 = 512. In 2.0 / 3 * 3 no rounding remainder shows.
    struct Case {
        const char* expr;
        const char* answer;
    } cases[] = {
        {"20.0 / 3", "6.666666666666667"},
        {"2 + 3 * 4 ^ 2", "50"},
        {"10 - 4 - 3", "3"},
        {"if(\"ab\" like \"a%\", 1, 0)", "1"},
        {"if(1 = 1 or 1 = 2 and 1 = 2, 1, 0)", "0"},
        {"if(not 1 = 2 and 1 = 2, 1, 0)", "1"},
        {"if(3 between 1 and 5 and 1 = 1, 1, 0)", "1"},
        {"2 ^ 3 ^ 2", "64"},
        {"8 / 2 / 2", "2"},
        {"if(\"a\" + \"b\" = \"ab\", 1, 0)", "1"},
        {"if(2 in (1, 2) = true, 1, 0)", "1"},
        {"if(not 1 = 1 or 1 = 1, 1, 0)", "0"},
        {"1.5 * 1.5", "2.25"},
        {"2.0 / 3 * 3", "2"},
    };
    // The expression is placed between single quotes inside evaluate, which is why the cases write
    // their own texts in double quotes. The 1 is the row it is evaluated for.
    for (auto& c : cases) EXPECT_EQ(ds.Describe(std::string("evaluate('") + c.expr + "', 1)"), c.answer) << c.expr;
}

TEST_F(AuditExpr, DeleteTheCurrentRowAndResetUpdateEmptiesTheDeleteBuffer) {
    // Without this the rows would still be NewModified, and the deleted row would not show
    // NotModified below.
    ds.ResetUpdate();
    ASSERT_EQ(ds.SetRow(2), 1);
    // Row 0 stands for the current row, which SetRow has just made row 2, so B is deleted.
    EXPECT_EQ(ds.DeleteRow(0), 1);
    EXPECT_EQ(codes(), "ACD");
    EXPECT_EQ(ds.DeletedCount(), 1);
    EXPECT_EQ(ds.GetItemStatus(1, 0, Buffer::Delete), ItemStatus::NotModified);
    ds.SetItem(1, "name", Value("z"));
    // ResetUpdate clears the change in row 1 and also forgets the deletion, while the rows in view
    // stay.
    EXPECT_EQ(ds.ResetUpdate(), 1);
    EXPECT_EQ(ds.DeletedCount(), 0);
    EXPECT_EQ(ds.ModifiedCount(), 0);
    EXPECT_EQ(ds.GetItemStatus(1, "name"), ItemStatus::NotModified);
}

TEST_F(AuditExpr, AggregatesAreRefusedInFiltersAndRules) {
    // The refusal comes from SetFilter itself, before Filter is called, and also when the
    // aggregate is just one part of a larger condition.
    EXPECT_EQ(ds.SetFilter("sum(qty for all) > 0"), -1);
    EXPECT_EQ(ds.SetFilter("qty > 0 and count(code for all) > 1"), -1);
    DataWindow dw;
    make(dw);
    dw.InsertRow(0);
    // The rule goes in through Modify, and its effect is seen when a value is accepted. The
    // refused 5 does not reach the cell, which keeps its initial 1.
    dw.Modify("qty.validation='sum(qty for all) > 0'");
    ASSERT_EQ(dw.OperatorSetCell(1, "qty"), 1);
    ASSERT_EQ(dw.OperatorType("5"), 1);
    EXPECT_EQ(dw.AcceptText(), -1);  // a rule that cannot be used rejects, it does not crash
    EXPECT_EQ(dw.GetItemDecimal(1, "qty").str(), "1");
}

TEST_F(AuditExpr, ResetDropsThePendingEdit) {
    DataWindow dw;
    make(dw);
    dw.InsertRow(0);
    int changed = 0;
    dw.on("itemchanged", [&](const Values&) {
        ++changed;
        return Value(0);
    });
    dw.OperatorSetCell(1, "name");
    dw.OperatorType("left");
    EXPECT_EQ(dw.Reset(), 1);
    EXPECT_FALSE(dw.editPending());
    // With the edit gone there is nothing to accept, and that counts as success. The handler is
    // not called for the dropped text.
    EXPECT_EQ(dw.AcceptText(), 1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(dw.RowCount(), 0);
}

// --- update on a database -------------------------------------------------------------

const char* kIdGrid = R"(grid t_ident
  style: grid
  select: SELECT id, code, name FROM t_ident ORDER BY id
  update: t_ident
  where: key+modified
column id
  dbname: t_ident.id
  type: long
  identity: yes
column code
  dbname: t_ident.code
  type: char(4)
  key: yes
  update: yes
column name
  dbname: t_ident.name
  type: char(20)
  update: yes
  tabsequence: 10
)";

// Tests what Update sends to a real table with an identity column. Every statement is recorded
// through sqlpreview in sent, and table() shows what arrived, so a test can compare both sides.
class AuditUpdate : public testsupport::BackendTest {
protected:
    void SetUp() override {
        testsupport::BackendTest::SetUp();
        if (HasFatalFailure()) return;
        gridtest::exec(tx(), "create table t_ident (id " + type("identity") + ", code " + type("char(4)") +
                                 " not null, name " + type("varchar(20)") + ")");
        // The id is left out, so the database gives it.
        gridtest::exec(tx(), "insert into t_ident (code, name) values ('A', 'a'), ('B', 'b')");
        ASSERT_EQ(tx().commit(), 0);
    }
    // Opens the grid on the two committed rows. The sqlpreview handler is set after the retrieve,
    // so sent starts with what Update does. The handler keeps a pointer to the fixture, so the
    // store must not outlive the test.
    void open(DataStore& ds) {
        std::string err;
        ASSERT_EQ(ds.Create(kIdGrid, err), 1) << err;
        ASSERT_EQ(ds.SetTransObject(tx()), 1);
        ASSERT_EQ(ds.Retrieve(), 2);
        ds.on("sqlpreview", [this](const Values& a) {
            sent.push_back(a[1].str());
            return Value(0);
        });
    }
    // Gives the table as text such as "A=a;B=b", ordered by code. It reads through the test's own
    // transaction and bypasses the grid, so it shows stored values and not those of a buffer.
    std::string table() {
        std::string out;
        auto rs = tx().query("select code, name from t_ident order by code", {});
        while (rs && rs->next() == 1) {
            if (!out.empty()) out += ";";
            out += rs->get(0).str() + "=" + rs->get(1).str();
        }
        return out;
    }
    gridtest::MessageScope scope;
    std::vector<std::string> sent;
};

TEST_P(AuditUpdate, IdentityIsReadBackAndKeyPlusModifiedFindsTheRow) {
    DataStore ds;
    open(ds);
    long r = ds.InsertRow(0);
    ds.SetItem(r, "code", Value("C"));
    ds.SetItem(r, "name", Value("c"));
    // This change is made after the insert but is sent first, because row 1 comes before the new
    // row 3.
    ds.SetItem(1, "name", Value("a2"));
    ASSERT_EQ(ds.Update(), 1) << tx().SQLErrText;
    ASSERT_EQ(tx().commit(), 0);
    // The where clause holds the key and the original of the changed column, so the row is found
    // if name still has the value that was read. The INSERT leaves id out, as it does not belong
    // to the columns to write.
    EXPECT_EQ(sent, (std::vector<std::string>{"UPDATE t_ident SET name = ? WHERE code = ? AND name = ?",
                                               "INSERT INTO t_ident (code, name) VALUES (?, ?)"}));
    EXPECT_EQ(table(), "A=a2;B=b;C=c");
    Value id = ds.GetItemNumber(3, "id");
    ASSERT_FALSE(id.isNull());
    // Compares the id in the row with the one the database gave, since a value that is merely not
    // null could still be wrong.
    auto rs = tx().query("select id from t_ident where code = 'C'", {});
    ASSERT_TRUE(rs && rs->next() == 1);
    EXPECT_EQ(rs->get(0).str(), id.str());
    // changing the identity by script sends no SET of it
    sent.clear();
    ds.SetItem(3, "id", Value(999L));
    ds.SetItem(3, "name", Value("c2"));
    ASSERT_EQ(ds.Update(), 1) << tx().SQLErrText;
    tx().commit();
    EXPECT_EQ(sent, (std::vector<std::string>{"UPDATE t_ident SET name = ? WHERE code = ? AND name = ?"}));
}

TEST_P(AuditUpdate, ResetThenUpdateDeletesNothing) {
    DataStore ds;
    open(ds);
    ds.SetItem(1, "name", Value("gone"));
    // The rows leave the buffers without being marked as deleted, and the change to name goes with
    // them. Update then succeeds with nothing to send.
    ds.Reset();
    ASSERT_EQ(ds.Update(), 1) << tx().SQLErrText;
    tx().commit();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(table(), "A=a;B=b");
}

TEST_P(AuditUpdate, RetrieveEmptiesTheDeleteBufferAndKeysAFilter) {
    DataStore ds;
    open(ds);
    // Leaves two unsaved changes behind, a deleted A and a changed B, so that the retrieve has
    // something to discard.
    ds.DeleteRow(1);
    ds.SetItem(1, "name", Value("b2"));
    ASSERT_EQ(ds.SetFilter("code <> 'B'"), 1);
    // Both rows come back from the table. The filter is applied although Filter was not called,
    // and the count covers the rows in view.
    EXPECT_EQ(ds.Retrieve(), 1);  // A only; B filtered
    EXPECT_EQ(ds.DeletedCount(), 0);
    EXPECT_EQ(ds.FilteredCount(), 1);
    EXPECT_EQ(ds.ModifiedCount(), 0);
    EXPECT_EQ(ds.GetItemStatus(1, 0, Buffer::Filter), ItemStatus::NotModified);
    // Had the delete buffer survived, a DELETE for A would be sent here.
    ASSERT_EQ(ds.Update(), 1);
    EXPECT_TRUE(sent.empty());
}

TEST_P(AuditUpdate, UpdateWithoutAcceptSendsTheStoredValuesOnly) {
    host::DataWindow dw;
    std::string err;
    ASSERT_EQ(dw.Create(kIdGrid, err), 1) << err;
    ASSERT_EQ(dw.SetTransObject(tx()), 1);
    ASSERT_EQ(dw.Retrieve(), 2);
    // The row goes in past the grid, and the second retrieve fetches it as row 3. That gives the
    // grid a row whose original name is null.
    gridtest::exec(tx(), "insert into t_ident (code, name) values ('N', null)");
    tx().commit();
    ASSERT_EQ(dw.Retrieve(), 3);
    dw.on("sqlpreview", [this](const Values& a) {
        sent.push_back(a[1].str());
        return Value(0);
    });
    dw.SetItem(3, "name", Value("n"));  // original null: IS NULL in the where clause
    ASSERT_EQ(dw.OperatorSetCell(1, "name"), 1);
    ASSERT_EQ(dw.OperatorType("pending"), 1);
    // Two changes are waiting: a stored one in row 3 and typed text in row 1. With false just the
    // stored one is sent, and the edit stays open with its text.
    ASSERT_EQ(dw.Update(false), 1) << tx().SQLErrText;
    tx().commit();
    // In SQL a comparison name = NULL is true for no row, so an original null has to be written as
    // IS NULL for the row to be found.
    EXPECT_EQ(sent, (std::vector<std::string>{"UPDATE t_ident SET name = ? WHERE code = ? AND name IS NULL"}));
    EXPECT_EQ(table(), "A=a;B=b;N=n");
    EXPECT_TRUE(dw.editPending());
    EXPECT_EQ(dw.GetText(), "pending");
}

TEST_P(AuditUpdate, AGridThatCannotWriteSaysSoInTheOperatorsLanguage) {
    // The first grid names no table to update. The second names one but has no column marked as
    // key, so no where clause could be built for a row.
    struct Case {
        const char* grid;
        const char* message;
    } cases[] = {
        {"grid g\n  select: SELECT code FROM t_ident\ncolumn code\n  dbname: t_ident.code\n  type: char(4)\n",
         "该数据窗口没有可更新的表"},
        {"grid g\n  select: SELECT code FROM t_ident\n  update: t_ident\ncolumn code\n  dbname: t_ident.code\n"
         "  type: char(4)\n  update: yes\n",
         "该数据窗口没有关键字列"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The list of shown messages is shared by the cases, and the size check below expects
        // exactly one per case.
        gridtest::shown().clear();
        DataStore ds;
        std::string err;
        ASSERT_EQ(ds.Create(c.grid, err), 1) << err;
        ASSERT_EQ(ds.SetTransObject(tx()), 1);
        ASSERT_EQ(ds.Retrieve(), 2);
        ds.SetItem(1, "code", Value("Z"));
        EXPECT_EQ(ds.Update(), -1);
        ASSERT_EQ(gridtest::shown().size(), 1u);
        EXPECT_EQ(gridtest::shown()[0], c.message);
        // The row keeps its status after the failed Update, so the change is still there for a
        // later attempt.
        EXPECT_EQ(ds.GetItemStatus(1, 0), ItemStatus::DataModified);
    }
    EXPECT_EQ(table(), "A=a;B=b");
}

BACKOFFICE_INSTANTIATE_BACKENDS(AuditUpdate);

}  // namespace
