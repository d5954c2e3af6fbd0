// What Update sends for each status and buffer, checked in the database,
// on both backends.
#include <functional>

#include "tests/host_grid/grid_fixture.h"

using host::Buffer;
using host::DataStore;
using host::Decimal;
using host::ItemStatus;
using host::Value;
using host::Values;

namespace {

// Tests edit this text, so its wording and order matter: open replaces "where: key", another test
// replaces "column name", and text appended at the end lands on `shown`, which must therefore stay
// last. `shown` is marked for update but belongs to another table, so no statement may contain it.
const char* kUnitGrid = R"(grid t_unit
  style: grid
  select: SELECT code, name, qty FROM t_unit ORDER BY code
  update: t_unit
  where: key
column code
  dbname: t_unit.code
  type: char(4)
  key: yes
  update: yes
column name
  dbname: t_unit.name
  type: char(20)
  update: yes
column qty
  dbname: t_unit.qty
  type: decimal(2)
  update: yes
column shown
  dbname: other_table.shown
  type: char(10)
  update: yes
)";

struct UpdateCase {
    const char* name;
    // Runs on a grid just retrieved, with A, B and C as rows 1, 2 and 3.
    std::function<void(DataStore&)> change;
    std::vector<std::string> statements;  // as sent, in order
    const char* rows;                     // the table afterwards: code=name/qty;...
};

class GridUpdate : public testsupport::BackendTest {
protected:
    void SetUp() override {
        testsupport::BackendTest::SetUp();
        if (HasFatalFailure()) return;
        gridtest::exec(tx(), "create table t_unit (code " + type("char(4)") + " not null primary key, name " +
                                 type("varchar(20)") + ", qty " + type("decimal(12,2)") + ")");
        // C has a null qty on purpose: comparing original values must then produce IS NULL instead
        // of a placeholder.
        gridtest::exec(tx(), "insert into t_unit values ('A', 'a', 1), ('B', 'b', 2), ('C', 'c', null)");
        ASSERT_EQ(tx().commit(), 0);
    }
    // Opens the grid with the chosen where rule; 10 is the length of "where: key". The table must
    // hold exactly three rows.
    void open(DataStore& ds, const char* where = "key") {
        std::string err, syntax = kUnitGrid;
        syntax.replace(syntax.find("where: key"), 10, std::string("where: ") + where);
        ASSERT_EQ(ds.Create(syntax, err), 1) << err;
        ASSERT_EQ(ds.SetTransObject(tx()), 1);
        ASSERT_EQ(ds.Retrieve(), 3);
        // Registered after Retrieve, so `sent` gets nothing from the retrieve itself. a[1] is the
        // statement text, and returning 0 lets the statement go ahead. The handler keeps a pointer
        // to the fixture, which outlives the grids local to a test.
        ds.on("sqlpreview", [this](const Values& a) {
            sent.push_back(a[1].str());
            return Value(0);
        });
    }
    // Reads through the same transaction as the grid, so uncommitted changes show too. A null name
    // prints as nothing and a null qty as "null": a row inserted with only the code E reads
    // "E=/null".
    std::string table() {
        std::string out;
        auto rs = tx().query("select code, name, qty from t_unit order by code", {});
        while (rs && rs->next() == 1) {
            if (!out.empty()) out += ";";
            out += host::Value(rs->get(0)).str() + "=" + rs->get(1).str() + "/" +
                   (rs->get(2).isNull() ? "null" : rs->get(2).dec().toString());
        }
        return out;
    }
    gridtest::MessageScope scope;
    // Shared by all grids opened with open and not emptied there, so a test clears it before the
    // part it checks.
    std::vector<std::string> sent;
};

TEST_P(GridUpdate, StatementsFollowTheStatuses) {
    // An insert names all updatable columns of the table, set or not; those left unset are stored
    // as null.
    const std::string ins = "INSERT INTO t_unit (code, name, qty) VALUES (?, ?, ?)";
    std::vector<UpdateCase> cases = {
        {"nothing changed", [](DataStore&) {}, {}, "A=a/1;B=b/2;C=c/null"},
        {"one column of one row",
         [](DataStore& d) { d.SetItem(2, "name", Value("bb")); },
         {"UPDATE t_unit SET name = ? WHERE code = ?"},
         "A=a/1;B=bb/2;C=c/null"},
        {"two columns, the other table's column left out",
         [](DataStore& d) {
             // qty is set before name, yet the statement lists name first: columns follow the
             // definition, not the order of the changes.
             d.SetItem(3, "qty", Value(Decimal(9)));
             d.SetItem(3, "name", Value("cc"));
             d.SetItem(3, "shown", Value("x"));
         },
         {"UPDATE t_unit SET name = ?, qty = ? WHERE code = ?"},
         "A=a/1;B=b/2;C=cc/9"},
        {"a key changed: found by its original value",
         [](DataStore& d) { d.SetItem(2, "code", Value("B2")); },
         {"UPDATE t_unit SET code = ? WHERE code = ?"},
         "A=a/1;B2=b/2;C=c/null"},
        {"a deleted row", [](DataStore& d) { d.DeleteRow(1); }, {"DELETE FROM t_unit WHERE code = ?"}, "B=b/2;C=c/null"},
        {"a changed row deleted: its original key",
         [](DataStore& d) {
             // The delete has to look for A, the value retrieved. Looking for Z would find no row
             // and leave A in the table.
             d.SetItem(1, "code", Value("Z"));
             d.DeleteRow(1);
         },
         {"DELETE FROM t_unit WHERE code = ?"},
         "B=b/2;C=c/null"},
        {"a new row without a change: nothing", [](DataStore& d) { d.InsertRow(0); }, {}, "A=a/1;B=b/2;C=c/null"},
        {"a new row with values",
         [](DataStore& d) {
             long r = d.InsertRow(0);
             d.SetItem(r, "code", Value("D"));
             d.SetItem(r, "name", Value("丁"));
         },
         {ins},
         "A=a/1;B=b/2;C=c/null;D=丁/null"},
        {"a new row deleted again: nothing",
         [](DataStore& d) {
             // The row was never in the database, so neither an INSERT nor a DELETE may be sent
             // for it.
             long r = d.InsertRow(0);
             d.SetItem(r, "code", Value("D"));
             d.DeleteRow(r);
         },
         {},
         "A=a/1;B=b/2;C=c/null"},
        {"deletes first, then rows in order, filtered rows too",
         [](DataStore& d) {
             // The insert shifts the others down: E is row 1, A 2, B 3 and C 4. The filter then
             // takes C out of the primary buffer, and row 2 is still A. Update sends the delete of
             // A, the insert of E, the update of B and last that of the filtered C.
             long r = d.InsertRow(1);  // before A
             d.SetItem(r, "code", Value("E"));
             d.SetItem(3, "name", Value("bb"));  // B
             d.SetItem(4, "name", Value("cc"));  // C
             d.SetFilter("code <> 'C'");
             d.Filter();
             d.DeleteRow(2);  // A
         },
         {"DELETE FROM t_unit WHERE code = ?", ins, "UPDATE t_unit SET name = ? WHERE code = ?",
          "UPDATE t_unit SET name = ? WHERE code = ?"},
         "B=bb/2;C=cc/null;E=/null"},
        {"SetItemStatus: a retrieved row sent again as new, another as changed",
         [](DataStore& d) {
             // The row goes out as an insert while A stays in the table, so it needs a new key or
             // the primary key would refuse it.
             d.SetItem(1, "code", Value("F"));
             // Column 0 stands for the row as a whole. NewModified makes Update send an INSERT
             // although the row was retrieved.
             d.SetItemStatus(1, 0, Buffer::Primary, ItemStatus::NewModified);
             // Marking the column is enough to put qty into the UPDATE, although its value is
             // unchanged.
             d.SetItemStatus(2, "qty", Buffer::Primary, ItemStatus::DataModified);
         },
         {ins, "UPDATE t_unit SET qty = ? WHERE code = ?"},
         "A=a/1;B=b/2;C=c/null;F=a/1"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // each case from the same table
        gridtest::exec(tx(), "delete from t_unit");
        gridtest::exec(tx(), "insert into t_unit values ('A', 'a', 1), ('B', 'b', 2), ('C', 'c', null)");
        ASSERT_EQ(tx().commit(), 0);
        DataStore ds;
        open(ds);
        sent.clear();
        c.change(ds);
        ASSERT_EQ(ds.Update(), 1) << tx().SQLErrText;
        ASSERT_EQ(tx().commit(), 0);
        EXPECT_EQ(sent, c.statements);
        EXPECT_EQ(table(), c.rows);
        // A successful Update resets the statuses and empties the delete buffer, which is why the
        // second Update has nothing to send.
        EXPECT_EQ(ds.ModifiedCount(), 0);
        EXPECT_EQ(ds.DeletedCount(), 0);
        // a second update sends nothing
        sent.clear();
        ASSERT_EQ(ds.Update(), 1);
        EXPECT_TRUE(sent.empty());
    }
}

TEST_P(GridUpdate, BothDatabasesStoreTheNumberTheGridShows) {
    DataStore ds;
    open(ds);
    // The grid column keeps two decimals and rounds halves up as the value is set: 2.345 becomes
    // 2.35 and 0.005 becomes 0.01. Parsing from text avoids a binary floating-point value on the
    // way.
    ASSERT_EQ(ds.SetItem(1, "qty", Value(Decimal::parse("2.345").value())), 1);
    EXPECT_EQ(ds.GetItem(1, "qty").str(), "2.35");
    ASSERT_EQ(ds.SetItem(2, "qty", Value(Decimal::parse("0.005").value())), 1);
    ASSERT_EQ(ds.Update(), 1) << tx().SQLErrText;
    ASSERT_EQ(tx().commit(), 0);
    // an expression reads what the database keeps, not the column's rounding
    Value sum;
    // Multiplying by 1000 would bring out a third decimal: 2.35 gives 2350, where an unrounded
    // 2.345 would give 2345. Likewise B gives 10 and not 5.
    ASSERT_EQ(tx().selectInto("select max(qty) * 1000 from t_unit where code = 'A'", {}, {&sum}), 0);
    EXPECT_EQ(sum.dec().toString(), "2350");
    ASSERT_EQ(tx().selectInto("select max(qty) * 1000 from t_unit where code = 'B'", {}, {&sum}), 0);
    EXPECT_EQ(sum.dec().toString(), "10");
}

// key+updatable compares the key and all updatable columns, key+modified the key and only the
// changed ones. Both use the values as retrieved, so a row altered meanwhile is not matched.
TEST_P(GridUpdate, WhereChoicesCompareTheOriginalValues) {
    struct Case {
        const char* where;
        const char* statement;
    } cases[] = {
        {"key+updatable", "UPDATE t_unit SET name = ? WHERE code = ? AND name = ? AND qty IS NULL"},
        {"key+modified", "UPDATE t_unit SET name = ? WHERE code = ? AND name = ?"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.where);
        DataStore ds;
        open(ds, c.where);
        sent.clear();
        // Row 3 is C. Each pass retrieves afresh, so the second compares name with what the first
        // one wrote.
        ds.SetItem(3, "name", Value(std::string("c-") + c.where));
        ASSERT_EQ(ds.Update(), 1) << tx().SQLErrText;
        tx().commit();
        EXPECT_EQ(sent, std::vector<std::string>{c.statement});
    }
    // another workstation changed the row: the update finds nothing and fails
    DataStore ds;
    open(ds, "key+updatable");
    // The grid still holds null for qty, so its WHERE asks for qty IS NULL and matches no row now
    // that qty is 5. Update has to treat zero rows as an error, or the change would be lost
    // silently.
    gridtest::exec(tx(), "update t_unit set qty = 5 where code = 'C'");
    tx().commit();
    int dberrors = 0;
    ds.on("dberror", [&](const Values&) {
        ++dberrors;
        return Value(0);
    });
    ds.SetItem(3, "name", Value("late"));
    EXPECT_EQ(ds.Update(), -1);
    EXPECT_EQ(dberrors, 1);
    EXPECT_EQ(gridtest::shown().size(), 1u);  // the default shows the message
    // The row stays marked as changed, so the operator's value can still be sent later.
    EXPECT_EQ(ds.GetItemStatus(3, 0), ItemStatus::DataModified);
    tx().rollback();
}

TEST_P(GridUpdate, AFailedUpdateKeepsEverythingAndARetryWritesOnce) {
    DataStore ds;
    open(ds);
    ds.DeleteRow(1);                                   // A
    // With A deleted, B has moved up to row 1.
    ds.SetItem(1, "name", Value("b2"));               // B
    long n1 = ds.InsertRow(0);
    ds.SetItem(n1, "code", Value("N1"));
    long n2 = ds.InsertRow(0);
    ds.SetItem(n2, "code", Value("X"));               // collides with a row another workstation adds
    // Update sends the delete of A, the update of B and the insert of N1 with success; only the
    // last insert, X, meets this row and breaks the primary key.
    gridtest::exec(tx(), "insert into t_unit values ('X', 'other', 0)");
    tx().commit();
    std::vector<std::string> errors;
    ds.on("dberror", [&](const Values& a) {
        errors.push_back(a[1].str());
        return Value(1);
    });
    ds.on("sqlpreview", [&](const Values&) { return Value(0); });
    EXPECT_EQ(ds.Update(), -1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(tx().SQLErrText.empty());
    // Three statements had already succeeded, yet no status is reset: the count of 3 is B, N1 and
    // X. Resetting row by row would lose those changes once the transaction is rolled back.
    EXPECT_EQ(ds.DeletedCount(), 1);
    EXPECT_EQ(ds.ModifiedCount(), 3);
    tx().rollback();
    // The rollback undoes the delete, the update and the insert of N1, so table and grid again
    // differ by the whole set of changes. The other X was committed and stays.
    EXPECT_EQ(table(), "A=a/1;B=b/2;C=c/null;X=other/0");
    // the fault removed, the same changes go once
    gridtest::exec(tx(), "delete from t_unit where code = 'X'");
    tx().commit();
    EXPECT_EQ(ds.Update(), 1) << tx().SQLErrText;
    tx().commit();
    EXPECT_EQ(table(), "B=b2/2;C=c/null;N1=/null;X=/null");
    // Sending N1 or X a second time would break the primary key and return -1, so 1 and an
    // unchanged table show that nothing was repeated.
    EXPECT_EQ(ds.Update(), 1);
    tx().commit();
    EXPECT_EQ(table(), "B=b2/2;C=c/null;N1=/null;X=/null");
}

// A snapshot brings back rows, values, statuses and the delete buffer after
// a successful Update reset them; restoreRows only the rows still there.
TEST_P(GridUpdate, SnapshotRestoresRowsStatusesAndTheDeleteBuffer) {
    DataStore ds;
    open(ds);
    ds.DeleteRow(1);  // A
    ds.SetItem(1, "name", Value("b2"));
    long n = ds.InsertRow(0);
    ds.SetItem(n, "code", Value("N1"));
    // Writes the grid as one string: the number of deleted rows, then for each row its code, name,
    // row status and the status of name. Equal strings before and after mean all of these came
    // back.
    auto state = [&] {
        std::string out = std::to_string(ds.DeletedCount()) + ":";
        for (long r = 1; r <= ds.RowCount(); ++r)
            out += ds.GetItemString(r, "code").str() + "=" + ds.GetItemString(r, "name").str() + "/" +
                   host::itemStatusName(ds.GetItemStatus(r, 0)) + host::itemStatusName(ds.GetItemStatus(r, "name")) +
                   ";";
        return out;
    };
    const std::string before = state();
    // Taken before Update, because a successful Update resets the statuses it has to preserve.
    const host::GridSnapshot snap = ds.snapshot();
    ASSERT_EQ(ds.Update(), 1);
    // The database drops the changes while the grid already counts them as saved. Without the
    // snapshot a further Update would send nothing and they would be lost.
    tx().rollback();
    // Makes sure Update did alter the state, so the comparison after restore proves something.
    EXPECT_NE(state(), before);
    EXPECT_EQ(ds.restore(snap), 1);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(ds.Update(), 1);  // the same changes go again
    tx().commit();
    EXPECT_EQ(table(), "B=b2/2;C=c/null;N1=/null");

    // Only the rows still in the grid go back; a dropped row stays dropped.
    const host::GridSnapshot snap2 = ds.snapshot();
    ds.SetItem(1, "name", Value("b3"));
    // Takes C out of the grid, leaving B and N1. restoreRows must give B its old name and status
    // without bringing C back.
    ds.RowsDiscard(2, 2, host::Buffer::Primary);
    EXPECT_EQ(ds.restoreRows(snap2), 1);
    EXPECT_EQ(ds.RowCount(), 2);
    EXPECT_EQ(ds.GetItemString(1, "name").str(), "b2");
    EXPECT_EQ(ds.GetItemStatus(1, 0), ItemStatus::NotModified);

    DataStore other;
    EXPECT_EQ(other.restore(snap2), -1);  // another grid's
}

TEST_P(GridUpdate, UpdateStartCancelsAndUpdateAcceptsThePendingEditFirst) {
    host::DataWindow dw;
    std::string err;
    // The appended line belongs to the last column of the definition. name gets its own tab
    // position through Modify, so the operator can type in it.
    ASSERT_EQ(dw.Create(std::string(kUnitGrid) + "  tabsequence: 10\n", err), 1) << err;  // `shown` editable
    ASSERT_EQ(dw.Modify("name.tabsequence=20"), "");
    dw.SetTransObject(tx());
    ASSERT_EQ(dw.Retrieve(), 3);
    long cancel = 1;
    int changed = 0;
    // Captures cancel by reference, so the same handler stops the first Update with 1 and lets the
    // second through once cancel is 0.
    dw.on("updatestart", [&](const Values&) { return Value(cancel); });
    dw.on("itemchanged", [&](const Values&) {
        ++changed;
        return Value(0);
    });
    dw.OperatorSetCell(1, "name");
    // The text is only a pending edit at this point; it becomes the item's value when Update
    // accepts it, which raises itemchanged.
    dw.OperatorType("typed");
    EXPECT_EQ(dw.Update(), -1);  // cancelled, but the edit was accepted first
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(table(), "A=a/1;B=b/2;C=c/null");
    cancel = 0;
    // The false keeps the statuses after a successful update, so the caller clears them with
    // ResetUpdate, for instance once the commit has gone through.
    EXPECT_EQ(dw.Update(true, false), 1);
    tx().commit();
    EXPECT_EQ(table(), "A=typed/1;B=b/2;C=c/null");
    EXPECT_EQ(dw.GetItemStatus(1, 0), ItemStatus::DataModified);  // flags kept
    dw.ResetUpdate();
    EXPECT_EQ(dw.GetItemStatus(1, 0), ItemStatus::NotModified);
}

// A drop-down list is read when the grid gets its transaction; showing a
// value never reaches the database (the list's table may be gone by then).
TEST_P(GridUpdate, DropDownListsAreReadWithTheTransactionNotByDisplay) {
    // Registers the list under the name that dddw.name uses below. This has to happen before the
    // grid gets its transaction, as the list is read then.
    host::GridLibrary::Add("t_unit_codes", R"(grid t_unit_codes
  style: grid
  select: SELECT code, name FROM t_unit ORDER BY code
column code
  type: char(4)
column name
  type: char(20)
)");
    std::string syntax = kUnitGrid;
    // Puts code2 in front of name and writes "column name" back at the end, so that the lines
    // following it still belong to name.
    syntax.replace(syntax.find("column name"), 11,
                   "column code2\n  dbname: t_unit.code\n  type: char(4)\n  edit.style: dddw\n"
                   "  dddw.name: t_unit_codes\n  dddw.datacolumn: code\n  dddw.displaycolumn: name\ncolumn name");
    // code2 is the second column of the definition, so the select returns code a second time in
    // that place.
    syntax.replace(syntax.find("SELECT code,"), 12, "SELECT code, code,");
    DataStore ds;
    std::string err;
    ASSERT_EQ(ds.Create(syntax, err), 1) << err;
    ASSERT_EQ(ds.SetTransObject(tx()), 1);
    // With the table away under another name, a query made by the display calls below would fail.
    // "b" can then come only from the list rows already read.
    gridtest::exec(tx(), "alter table t_unit rename to t_unit_away");
    ASSERT_EQ(tx().commit(), 0);
    long row = ds.InsertRow(0);
    ASSERT_EQ(ds.SetItem(row, "code2", Value("B")), 1);
    EXPECT_EQ(ds.LookupDisplay(row, "code2"), "b");
    EXPECT_EQ(ds.displayText(row, ds.columnNumber("code2")), "b");
    host::DataGrid* child = nullptr;
    ASSERT_EQ(ds.GetChild("code2", child), 1);
    EXPECT_EQ(child->RowCount(), 3);
    // A failed read of the list would have shown a message, so none may be there.
    EXPECT_TRUE(gridtest::shown().empty());
    gridtest::exec(tx(), "alter table t_unit_away rename to t_unit");
    ASSERT_EQ(tx().commit(), 0);
}

// What the engine itself refuses on a retrieve reaches the operator in
// Chinese through the database error message.
TEST_P(GridUpdate, EngineErrorsOfARetrieveAreChinese) {
    gridtest::MessageScope messages;
    // The first definition has no select at all; the second uses :who without an argument line
    // that declares it.
    const std::pair<const char*, const char*> cases[] = {
        {"grid g\n  style: grid\ncolumn a\n  type: char(4)\n", "该数据窗口没有检索语句"},
        {"grid g\n  style: grid\n  select: SELECT code FROM t_unit WHERE code = :who\ncolumn a\n  type: char(4)\n",
         "检索语句的参数“:who”没有定义"},
    };
    for (const auto& [syntax, text] : cases) {
        DataStore ds;
        std::string err;
        ASSERT_EQ(ds.Create(syntax, err), 1) << err;
        // The transaction is set, so the refusal comes from the definition and not from a lacking
        // connection.
        ASSERT_EQ(ds.SetTransObject(tx()), 1);
        EXPECT_EQ(ds.Retrieve(), -1);
        EXPECT_EQ(ds.lastMessage(), text);
        tx().rollback();
    }
}

// Runs the TEST_P bodies above for each backend; without it they would not be executed.
BACKOFFICE_INSTANTIATE_BACKENDS(GridUpdate);

}  // namespace
