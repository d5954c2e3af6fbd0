// The transaction object on both backends: one suite, run once on SQLite
// and once on PostgreSQL.
#include <gtest/gtest.h>

#include <ctime>

#include "db/cursor.h"
#include "db/sqlca.h"
#include "db/transaction.h"
#include "host/functions.h"
#include "tests/support/backends.h"

using host::Date;
using host::DateTime;
using host::Decimal;
using host::Time;
using host::Value;
using host::Values;
using host::VType;

namespace {

// For literals in the tests only: the parse result is used without a check, so s must be a valid
// decimal text.
Decimal dec(const char* s) { return *Decimal::parse(s); }

DateTime at(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0, int us = 0) {
    return DateTime{Date{y, m, d}, Time{hh, mi, ss, us}};
}

// Compares by value, so an integer of another width still counts as equal. Null equals null
// whatever the two types are, and null never equals a value. Types that cannot be compared give no
// ordering and so count as different.
bool sameValue(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    auto c = compare(a, b);
    return c && *c == std::strong_ordering::equal;
}

// Fixture with one committed table of three rows. A1 and A2 are complete, B1 has no quantity and
// no date. The tests rely on these numbers, so another row changes many expected counts.
class DbTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The base SetUp may have failed fatally, which does not stop this function; without a
        // database the statements below make no sense.
        if (HasFatalFailure()) return;
        // type() gives the backend's own column type for a neutral name, so one text creates the
        // table on both.
        std::string ddl = "create table item (code " + type("char(8)") + " primary key, name " + type("varchar(40)") +
                          ", price " + type("decimal(18,4)") + ", qty " + type("integer") + ", made " +
                          type("datetime") + ")";
        ASSERT_EQ(tx().execute(ddl, {}), 0) << tx().SQLErrText;
        // The values are chosen for the tests below: the 31st of a month for the month steps, 0.1
        // and 0.2 for the sums that binary fractions get wrong, typed nulls for the null cases.
        for (const auto& row : std::vector<Values>{
                 {"A1", "苹果", dec("3.5"), 10L, at(2024, 3, 31, 8, 30)},
                 {"A2", "梨", dec("0.1"), 20L, at(2024, 1, 31)},
                 {"B1", "Orange", dec("0.2"), Value::null(VType::Long), Value::null(VType::DateTime)},
             })
            ASSERT_EQ(tx().execute("insert into item (code, name, price, qty, made) values (?, ?, ?, ?, ?)", row), 0)
                << tx().SQLErrText;
        // Committed so that the rollback at the end of a test takes back that test's changes only,
        // and so that other connections see the rows.
        ASSERT_EQ(tx().commit(), 0) << tx().SQLErrText;
    }

    // The one value of a one-row, one-column select.
    Value one(const std::string& sql, const Values& params = {}) {
        // A failed select records a failure and gives back a null value, so the caller's own check
        // usually fails as well.
        Value v;
        EXPECT_EQ(tx().selectInto(sql, params, {&v}), 0) << sql << ": " << tx().SQLErrText;
        return v;
    }

    // The condition is put into the text as it stands; values belong in params, in the order of
    // their question marks.
    long count(const std::string& where, const Values& params = {}) {
        return static_cast<long>(one("select count(*) from item where " + where, params).lng());
    }
};

TEST_P(DbTest, SingletonSelectRowNoRowErrorAndNull) {
    Value name = "unchanged", price, qty, made;
    ASSERT_EQ(tx().selectInto("select name, price, qty, made from item where code = ?", {"A1"},
                              {&name, &price, &qty, &made}),
              0)
        << tx().SQLErrText;
    EXPECT_EQ(tx().SQLNRows, 1);
    EXPECT_TRUE(name.same(Value("苹果")));
    EXPECT_EQ(price.type(), VType::Decimal);
    EXPECT_EQ(price.dec(), dec("3.5"));
    EXPECT_EQ(qty.type(), VType::Long);
    EXPECT_EQ(qty.lng(), 10);
    EXPECT_EQ(made.type(), VType::DateTime);
    EXPECT_EQ(made.datetime(), at(2024, 3, 31, 8, 30));

    // No row: 100 and the host variables keep their values.
    EXPECT_EQ(tx().selectInto("select name from item where code = ?", {"ZZ"}, {&name}), 100);
    EXPECT_TRUE(name.same(Value("苹果")));

    // An error: -1, the server's text, variables unchanged.
    EXPECT_EQ(tx().selectInto("select name from no_such_table where code = ?", {"A1"}, {&name}), -1);
    // Neither backend has this number of its own. The transaction object translates a missing
    // table to 208, SQL Server's number for it, so callers can test one number on both.
    EXPECT_EQ(tx().SQLDBCode, 208);
    EXPECT_FALSE(tx().SQLErrText.empty());
    EXPECT_TRUE(name.same(Value("苹果")));

    // More than one row is an error as well.
    EXPECT_EQ(tx().selectInto("select name from item", {}, {&name}), -1);
    EXPECT_TRUE(name.same(Value("苹果")));

    // Null stays null, of the column's type; a typed host variable gets its own type.
    Value q2 = Value(0L), m2;
    ASSERT_EQ(tx().selectInto("select qty, made from item where code = 'B1'", {}, {&q2, &m2}), 0) << tx().SQLErrText;
    // q2 held 0 before. A null that left the old value in place would look like a quantity of 0.
    EXPECT_TRUE(q2.isNull());
    EXPECT_TRUE(m2.isNull());
    Value n = Value::null(VType::Long);
    ASSERT_EQ(tx().selectInto("select count(*) from item", {}, {&n}), 0);
    // PostgreSQL counts in bigint. The variable was declared Long and keeps that type, so the
    // result is converted on the way in.
    EXPECT_EQ(n.type(), VType::Long);
    EXPECT_EQ(n.lng(), 3);

    // The statement errors did not spoil the unit of work.
    EXPECT_EQ(tx().execute("update item set qty = 11 where code = 'A1'", {}), 0) << tx().SQLErrText;
    EXPECT_EQ(tx().commit(), 0) << tx().SQLErrText;
}

TEST_P(DbTest, WrongParameterOrColumnCountIsAClearError) {
    Value v;
    // One question mark and no value. The count is checked and named in the message, so the caller
    // sees what is wrong with the call.
    EXPECT_EQ(tx().selectInto("select name from item where code = ?", {}, {&v}), -1);
    EXPECT_NE(tx().SQLErrText.find("parameter"), std::string::npos) << tx().SQLErrText;
    // Two columns for one variable. Nothing may be stored then, as the check of v below shows.
    EXPECT_EQ(tx().selectInto("select name, qty from item where code = 'A1'", {}, {&v}), -1);
    EXPECT_NE(tx().SQLErrText.find("host variable"), std::string::npos) << tx().SQLErrText;
    EXPECT_TRUE(v.isNull());
    // A commit inside a statement text would end the unit without the object taking part. The
    // whole text is refused; units end through commit() and rollback().
    EXPECT_EQ(tx().execute("commit; drop table item", {}), -1);
}

TEST_P(DbTest, CursorFetchesEveryRowThen100) {
    // The values given here are used by open() without arguments. open({...}) replaces them, so
    // one cursor can be run again for other values.
    db::Cursor cur(tx(), "select code, qty from item where code like ? order by code", {"A%"});
    ASSERT_EQ(cur.open(), 0) << tx().SQLErrText;
    Value code, qty;
    std::vector<std::string> seen;
    while (cur.fetch({&code, &qty}) == 0) seen.push_back(code.str() + ":" + qty.str());
    // The loop above ends on an error as well as at the end of the rows. Only the code tells them
    // apart, 100 for no more rows and -1 for an error, so it must be looked at after such a loop.
    EXPECT_EQ(tx().SQLCode, 100);
    EXPECT_EQ((std::vector<std::string>{"A1:10", "A2:20"}), seen);
    EXPECT_TRUE(code.same(Value("A2")));  // unchanged by the fetch that found no row
    EXPECT_EQ(cur.close(), 0);
    // Fetching from a closed cursor is an error, not an end of rows, so it gives -1 and not 100.
    EXPECT_EQ(cur.fetch({&code, &qty}), -1);

    // Reopened with other values, rows changed meanwhile are seen.
    ASSERT_EQ(tx().execute("insert into item (code, name) values ('B2', 'x')", {}), 0);
    ASSERT_EQ(cur.open({"B%"}), 0);
    int n = 0;
    while (cur.fetch({&code, &qty}) == 0) ++n;
    // B1 from the fixture and B2, which this unit inserted without committing it.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(cur.fetch({&code}), -1);  // wrong number of variables

    // A wrong statement is not reported when the cursor is made. The error comes from open(),
    // which is the call to check.
    db::Cursor bad(tx(), "select nothing from nowhere");
    EXPECT_EQ(bad.open(), -1);
    EXPECT_FALSE(tx().SQLErrText.empty());
    tx().rollback();
}

// Result sets on SQLite are read as they are fetched; one left open must
// neither block nor see what the unit does after it was opened.
TEST_P(DbTest, OpenResultSetKeepsItsRowsAndBlocksNothing) {
    std::string err;
    auto other = database().connectAgain(err);
    ASSERT_TRUE(other) << err;
    // One row is read and two are left unread. The writes that follow must neither wait for this
    // result set nor change what it still has to give.
    auto rs = tx().query("select code, price, qty from item order by code", {});
    ASSERT_NE(rs, nullptr) << tx().SQLErrText;
    ASSERT_EQ(rs->next(), 1);
    EXPECT_EQ(rs->get(0).str(), "A1");
    EXPECT_EQ(rs->take(1).dec(), dec("3.5"));

    // Another workstation writes meanwhile, then this unit writes, commits
    // and rolls back while the result set is still open.
    ASSERT_EQ(other->execute("update item set name = 'other' where code = 'B1'", {}), 0) << other->SQLErrText;
    // The other connection's commit must get through although this one has a read in progress.
    ASSERT_EQ(other->commit(), 0) << other->SQLErrText;
    // Sets the quantity in every row, also in those that rs has not delivered yet. rs must still
    // give A2 with 20 and B1 with null.
    ASSERT_EQ(tx().execute("update item set qty = 99", {}), 0) << tx().SQLErrText;
    ASSERT_EQ(tx().execute("insert into item (code, name) values ('C9', 'late')", {}), 0) << tx().SQLErrText;
    ASSERT_EQ(tx().commit(), 0) << tx().SQLErrText;
    ASSERT_EQ(tx().execute("delete from item where code = 'C9'", {}), 0);
    // Takes back the delete only, as the insert of C9 was committed before. From here on the table
    // has four rows.
    ASSERT_EQ(tx().rollback(), 0) << tx().SQLErrText;

    // A second result set read whole in between.
    auto inner = tx().query("select count(*) from item where qty = ?", {99L});
    ASSERT_NE(inner, nullptr) << tx().SQLErrText;
    ASSERT_EQ(inner->next(), 1);
    // A1, A2 and B1. C9 was inserted after the update and has no quantity.
    EXPECT_EQ(inner->get(0).lng(), 3);
    EXPECT_EQ(inner->next(), 0);

    std::vector<std::string> rest;
    while (rs->next() == 1) rest.push_back(rs->take(0).str() + ":" + rs->get(2).str());
    EXPECT_EQ((std::vector<std::string>{"A2:20", "B1:"}), rest);  // as when opened
    // Asking again after the end stays at 0, and the current row is gone, so get() gives null
    // rather than the last row's value.
    EXPECT_EQ(rs->next(), 0);
    EXPECT_TRUE(rs->get(0).isNull());

    // The other connection is not blocked by a cursor left open here.
    db::Cursor cur(tx(), "select code from item order by code");
    ASSERT_EQ(cur.open(), 0) << tx().SQLErrText;
    Value code;
    ASSERT_EQ(cur.fetch({&code}), 0);
    ASSERT_EQ(other->execute("update item set qty = 1 where code = 'A1'", {}), 0) << other->SQLErrText;
    ASSERT_EQ(other->commit(), 0) << other->SQLErrText;
    // The cursor of this connection is still open. A new select must nevertheless see what the
    // other one has just committed, not the state in which the cursor was opened.
    EXPECT_EQ(one("select qty from item where code = 'A1'").lng(), 1);
    // Starts at 1 for the row fetched above; A2, B1 and C9 make it 4.
    int n = 1;
    while (cur.fetch({&code}) == 0) ++n;
    EXPECT_EQ(n, 4);
    EXPECT_EQ(tx().SQLCode, 100);

    // A result set outlives the disconnect and the object itself.
    rs = tx().query("select code from item order by code", {});
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->next(), 1);
    // Three rows are still unread when the connection goes. The result set must already hold them
    // or be given them now, since it can no longer ask the database.
    tx().disconnect();
    n = 1;
    while (rs->next() == 1) ++n;
    EXPECT_EQ(n, 4);
    rs = other->query("select code from item order by code", {});
    ASSERT_NE(rs, nullptr);
    // Here the transaction object itself is destroyed before the first row is read, so the result
    // set must not keep a pointer into it.
    other.reset();
    EXPECT_EQ(rs->next(), 1);
    EXPECT_EQ(rs->get(0).str(), "A1");
}

TEST_P(DbTest, WholeRowsReadIntoTheValuesOfRowsBeingReplaced) {
    // A retrieve reads each row into the values of a row it replaces: what
    // those held (longer texts, other types) leaves nothing behind.
    ASSERT_EQ(tx().execute("insert into item (code, name, price) values ('C1', '', ?)", {dec("-0.0001")}), 0)
        << tx().SQLErrText;
    // With C2 the table has a row whose other columns are all null, next to C1 with an empty name.
    // Empty text and null must stay different.
    ASSERT_EQ(tx().execute("insert into item (code) values ('C2')", {}), 0) << tx().SQLErrText;
    const std::string sql = "select code, name, price, qty, made from item order by code";
    std::vector<Values> want;
    {
        auto rs = tx().query(sql, {});
        ASSERT_NE(rs, nullptr) << tx().SQLErrText;
        while (rs->next() == 1) {
            Values row;
            // The reference is read with get() into new values, one row at a time. The second pass
            // below reads the same rows with takeRow() into used ones.
            for (int i = 0; i < 5; ++i) row.push_back(rs->get(i));
            want.push_back(row);
        }
    }
    ASSERT_EQ(want.size(), 5u);
    auto rs = tx().query(sql, {});
    ASSERT_NE(rs, nullptr) << tx().SQLErrText;
    // The old contents are wrong on purpose: texts longer than what they are replaced by, and a
    // text where the date goes. After the first row, each row is read over the one before it, so
    // B1's nulls fall on A2's quantity and date.
    Values into{std::string(40, 'x'), std::string("一段比较长的旧文字，超过短文字的存放"), dec("9.99"), 5L, std::string(30, 'y'),
                std::string("beyond")};
    for (const Values& w : want) {
        ASSERT_EQ(rs->next(), 1);
        rs->takeRow(into.data(), 6);  // one more than the columns: null
        for (int i = 0; i < 5; ++i) {
            // Names the row and the column when a comparison below fails, as the loops share one
            // line.
            SCOPED_TRACE(w[0].str() + " column " + std::to_string(i));
            EXPECT_TRUE(into[i].same(w[static_cast<std::size_t>(i)]))
                << into[i].str() << " / " << w[static_cast<std::size_t>(i)].str();
        }
        EXPECT_TRUE(into[5].isNull());
    }
    EXPECT_EQ(rs->next(), 0);
    EXPECT_EQ(want[0][0].str(), "A1");  // char(8) without its padding
    EXPECT_EQ(want[2][1].str(), "Orange");
    EXPECT_EQ(want[3][1].str(), "");
    // A negative value between 0 and -1 has no digit other than 0 before the point, so its sign is
    // easily lost in a conversion.
    EXPECT_EQ(want[3][2].dec(), dec("-0.0001"));
    EXPECT_TRUE(want[2][3].isNull());
    // A null keeps the type of its column. The quantity is a null Long, not a null text.
    EXPECT_EQ(want[2][3].type(), VType::Long);
    EXPECT_TRUE(want[4][1].isNull());
    EXPECT_EQ(want[4][1].type(), VType::String);
    tx().rollback();
}

TEST_P(DbTest, ValueThatCannotBeReadEndsTheRowsWithAnError) {
    if (backend() != "sqlite") {
        // PostgreSQL's numeric refuses such a value when it is written.
        EXPECT_LT(tx().execute("update item set price = 1e300 where code = 'A2'", {}), 0);
        EXPECT_EQ(tx().SQLCode, -1);
        tx().rollback();
        return;
    }
    // A declared type in SQLite is not a limit, so 1e300 is stored in a decimal(18,4) column. The
    // trouble comes when the value is read back as a decimal.
    ASSERT_EQ(tx().execute("update item set price = 1e300 where code = 'A2'", {}), 0) << tx().SQLErrText;
    // Run twice, because the bad value is met at different moments: while rs fetches it, or
    // earlier, while the rest of rs is read into memory for another statement. The caller must get
    // the error from rs both times.
    for (bool settleFirst : {false, true}) {
        auto rs = tx().query("select code, price from item order by code", {});
        ASSERT_NE(rs, nullptr) << tx().SQLErrText;
        ASSERT_EQ(rs->next(), 1);
        EXPECT_EQ(rs->take(1).dec(), dec("3.5"));
        if (settleFirst) {
            EXPECT_EQ(count("1 = 1"), 3);  // the rest is read into memory here
        }
        int r = rs->next();
        // Two behaviours are accepted. Either next() fails at once for A2, or it gives the row
        // with a null price and fails on the following call. In both cases the rows end with -1
        // and B1 is not delivered.
        if (r == 1) {
            EXPECT_TRUE(rs->take(1).isNull());
            r = rs->next();
        }
        EXPECT_EQ(r, -1);
        EXPECT_EQ(tx().SQLCode, -1);
        EXPECT_NE(tx().SQLErrText.find("overflow"), std::string::npos) << tx().SQLErrText;
        // The error is reported once. After it the result set is finished, so a loop that goes on
        // asking comes to an end.
        EXPECT_EQ(rs->next(), 0);
    }
    tx().rollback();
}

TEST_P(DbTest, RollbackUndoesAndCommitKeeps) {
    ASSERT_EQ(tx().execute("insert into item (code, name) values ('R1', 'gone')", {}), 0);
    EXPECT_EQ(count("code = 'R1'"), 1);  // the unit sees its own change
    ASSERT_EQ(tx().rollback(), 0);
    EXPECT_EQ(count("code = 'R1'"), 0);

    ASSERT_EQ(tx().execute("insert into item (code, name) values ('C1', 'kept')", {}), 0);
    // A failing statement (duplicate key) is undone alone; the unit goes on.
    EXPECT_EQ(tx().execute("insert into item (code, name) values ('A1', 'dup')", {}), -1);
    // Both backends give the same two codes for a duplicate key: 2627 is SQL Server's number,
    // 23505 the standard SQLSTATE that PostgreSQL uses.
    EXPECT_EQ(tx().SQLDBCode, 2627);
    EXPECT_EQ(tx().SQLState, "23505");
    // PostgreSQL by itself refuses further statements in a transaction after an error. That this
    // insert works, and that C1 is still there after the commit, shows that the failed insert
    // alone was undone.
    ASSERT_EQ(tx().execute("insert into item (code, name) values ('C2', 'kept')", {}), 0) << tx().SQLErrText;
    ASSERT_EQ(tx().commit(), 0);
    EXPECT_EQ(count("code in ('C1', 'C2')"), 2);
    tx().rollback();
    // The rollback above had nothing left to take back, because the commit closed the unit.
    EXPECT_EQ(count("code in ('C1', 'C2')"), 2);
}

TEST_P(DbTest, DmlCountsRowsAnd100WhenNoneTouched) {
    EXPECT_EQ(tx().execute("update item set qty = 1 where code like ?", {"A%"}), 0);
    // A1 and A2 match the pattern. A row counts when the condition meets it, whether or not its
    // value changes.
    EXPECT_EQ(tx().SQLNRows, 2);
    // No row touched is 100, neither success nor error. A caller that tests for 0 alone would take
    // it for a failure.
    EXPECT_EQ(tx().execute("delete from item where code = ?", {"nothing"}), 100);
    EXPECT_EQ(tx().SQLNRows, 0);
    // Several statements in one text take the values in order.
    EXPECT_EQ(tx().execute("update item set qty = ? where code = ?; update item set qty = ? where code = ?",
                           {5L, "A1", 6L, "A2"}),
              0)
        << tx().SQLErrText;
    // The first statement took 5 and A1, the second 6 and A2. Had the values started again at the
    // front, A2 would not have 6.
    EXPECT_EQ(one("select qty from item where code = 'A2'").lng(), 6);
    tx().rollback();
}

TEST_P(DbTest, IdentityReadBack) {
    ASSERT_EQ(tx().execute("create table flow (flow_id " + type("identity") + ", memo " + type("varchar(20)") + ")", {}),
              0)
        << tx().SQLErrText;
    Value id1, id2;
    ASSERT_EQ(tx().insertIdentity("insert into flow (memo) values (?)", {"first"}, "flow_id", id1), 0)
        << tx().SQLErrText;
    ASSERT_EQ(tx().insertIdentity("insert into flow (memo) values (?)", {"second"}, "flow_id", id2), 0);
    // The count belongs to the insert, not to reading the number back.
    EXPECT_EQ(tx().SQLNRows, 1);
    EXPECT_FALSE(id1.isNull());
    EXPECT_GT(id2.lng(), id1.lng());
    // The number handed back must be the key of the row just written, not merely a growing number.
    EXPECT_EQ(one("select memo from flow where flow_id = ?", {id2}).str(), "second");
    Value untouched = 7L;
    // The column's name becomes part of the statement text, where it cannot be bound as a value.
    // So it must be a plain name; this text is refused and the variable keeps its 7.
    EXPECT_EQ(tx().insertIdentity("insert into flow (memo) values (?)", {"x"}, "flow_id; drop table flow", untouched),
              -1);
    EXPECT_EQ(untouched.lng(), 7);
    tx().commit();
}

TEST_P(DbTest, TsqlFunctions) {
    // One expression, the values for its question marks and the expected result. It is evaluated
    // on row B1, where qty and made are null, name is Orange and code is B1.
    struct Case {
        const char* expr;
        Values params;
        Value want;
    };
    const Value none = Value::null(VType::String);
    // Some results need a second look. datediff counts the borders crossed, not full units: from
    // 28 February 23:59 to 1 March 00:01 two midnights pass, so 2 days; 31 January to 1 February
    // is 1 month. substring from position 0 for 2 characters covers positions 0 and 1, and only
    // the second exists, so "a". len leaves out trailing blanks and counts characters, not bytes.
    // Five days before 3 March 2024 is 27 February, because of the leap day.
    const Case cases[] = {
        {"isnull(?, 'dflt')", {none}, "dflt"},
        {"isnull(?, 'dflt')", {"given"}, "given"},
        {"isnull(qty, -1)", {}, -1L},  // on row B1, qty is null
        // Month steps clamp to the month's end.
        {"dateadd(month, -1, ?)", {at(2024, 3, 31)}, at(2024, 2, 29)},
        {"dateadd(month, -1, ?)", {at(2023, 3, 31)}, at(2023, 2, 28)},
        {"dateadd(mm, 1, ?)", {at(2024, 1, 31, 9, 15)}, at(2024, 2, 29, 9, 15)},
        {"dateadd(yy, 1, ?)", {at(2024, 2, 29)}, at(2025, 2, 28)},
        {"dateadd ( dd , - 5 , ? )", {at(2024, 3, 3, 10, 30)}, at(2024, 2, 27, 10, 30)},
        {"dateadd(day, ?, ?)", {40L, at(2024, 12, 31)}, at(2025, 2, 9)},
        {"dateadd(day, ?, ?)", {dec("-1.9"), at(2024, 3, 1)}, at(2024, 2, 29)},  // the step is truncated
        {"dateadd(day, ?, ?)", {9000LL, at(2024, 1, 1)}, at(2048, 8, 22)},
        {"len(qty)", {}, Value::null(VType::Long)},
        {"len(?)", {12345L}, 5L},
        {"datediff(day, ?, ?)", {at(2024, 2, 28, 23, 59), at(2024, 3, 1, 0, 1)}, 2L},
        {"datediff(month, ?, ?)", {at(2024, 1, 31), at(2024, 2, 1)}, 1L},
        {"datediff(year, ?, ?)", {at(2024, 12, 31), at(2023, 1, 1)}, -1L},
        {"convert(char(10), ?, 111)", {at(2024, 3, 5, 14, 7, 9)}, "2024/03/05"},
        {"convert(char(10), ?, 23)", {at(2024, 3, 5, 14, 7, 9)}, "2024-03-05"},
        {"convert(char(10), ?, 120)", {at(2024, 3, 5, 14, 7, 9)}, "2024-03-05"},
        {"convert(char(19), ?, 120)", {at(2024, 3, 5, 14, 7, 9)}, "2024-03-05 14:07:09"},
        {"convert(datetime, convert(char(10), made, 111))", {}, Value::null(VType::DateTime)},  // B1: null date
        {"substring(convert(char(10), ?, 111), 1, 7)", {at(2024, 3, 5)}, "2024/03"},
        {"substring(?, 2, 3)", {"abcdef"}, "bcd"},
        {"substring(?, 2, 2)", {"商品信息"}, "品信"},
        {"substring(?, 0, 2)", {"abc"}, "a"},
        {"len(?)", {"ab  "}, 2L},
        {"len(?)", {"商品 "}, 2L},
        {"len(name)", {}, 6L},  // Orange
        {"'[' || ltrim(?) || ']'", {"  a "}, "[a ]"},
        {"'[' || rtrim(?) || ']'", {"  a "}, "[  a]"},
        {"upper(?)", {"abc"}, "ABC"},
        {"lower(name)", {}, "orange"},
        {"right(code, 1)", {}, "1"},
        {"left(?, 2)", {"商品信息"}, "商品"},
    };
    for (const auto& c : cases) {
        // The expressions are written in T-SQL and go through the transaction object, which turns
        // them into what the backend understands.
        Value got = one(std::string("select ") + c.expr + " from item where code = 'B1'", c.params);
        EXPECT_TRUE(sameValue(got, c.want)) << c.expr << ": got " << got.str() << " (" << host::typeName(got.type())
                                            << "), want " << c.want.str();
    }
    // convert to datetime cuts the time of day on both backends.
    Value day = one("select convert(datetime, convert(char(10), made, 111)) from item where code = 'A1'");
    EXPECT_EQ(day.type(), VType::DateTime);
    // A1 was made at 08:30. Format 111 writes the date alone, so the way through the text brings
    // it back at midnight.
    EXPECT_EQ(day.datetime(), at(2024, 3, 31));
    // Two months before 31 March 2024 is 31 January at midnight, exactly A2's date. With >= A1 and
    // A2 count, with > only A1. B1's null date matches neither.
    EXPECT_EQ(count("made >= dateadd(month, -2, ?)", {at(2024, 3, 31)}), 2);
    EXPECT_EQ(count("made > dateadd(month, -2, ?)", {at(2024, 3, 31)}), 1);

    // getdate is the clock now, in local time.
    Value now = one("select getdate() from item where code = 'A1'");
    ASSERT_EQ(now.type(), VType::DateTime);
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    DateTime local = at(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    // Both sides are local times, one from the C library and one from the database. A clock kept
    // in UTC would differ by the zone's offset.
    Value diff = one("select datediff(second, ?, getdate()) from item where code = 'A1'", {local});
    // Two minutes leave room for a slow run but are far less than an hour, so a wrong time zone
    // shows wherever the local zone is not UTC.
    EXPECT_LE(std::abs(diff.lng()), 120) << now.str();
    // in whole seconds, as the host's clock stamps
    EXPECT_EQ(now.datetime().time.micro, 0) << now.str();
    EXPECT_EQ(host::clockNow().time.micro, 0);

    Value v;
    // An unknown date part must fail and be named in the message, not be handed on or taken for
    // another unit.
    EXPECT_EQ(tx().selectInto("select dateadd(fortnight, 1, made) from item where code = 'A1'", {}, {&v}), -1);
    EXPECT_NE(tx().SQLErrText.find("fortnight"), std::string::npos) << tx().SQLErrText;
    tx().rollback();
}

// Statements in the forms the windows' scripts and grids write them.
TEST_P(DbTest, StatementsAsTheScriptsWriteThem) {
    Value v;
    // Three columns are selected and one is wanted. A null pointer skips a column, but the list
    // must still have one entry per column. A1 and A2 fall into one group, so there is exactly one
    // row. The two aliases without AS and the case with a number and a text are part of what is
    // tested.
    ASSERT_EQ(tx().selectInto("select min(right(code, 1)) || '~' || max(right(code, 1)) AS bills, "
                              "convert(char(10), max(made), 120) last_day, "
                              "case substring(code, 1, 1) when 'A' then 1 when 'B' then '2' else -1 end kind "
                              "from item where code like 'A%' group by substring(code, 1, 1)",
                              {}, {&v, nullptr, nullptr}),
              0)
        << tx().SQLErrText;
    EXPECT_EQ(v.str(), "1~2");
    std::vector<host::ColumnInfo> cols;
    ASSERT_TRUE(tx().describe("select convert(varchar, qty) || '张' AS q, isnull(name, '') n from item", {}, cols))
        << tx().SQLErrText;
    // The alias is the column's name, with or without AS; callers find the columns by it.
    EXPECT_EQ(cols.at(0).name, "q");
    EXPECT_EQ(cols.at(1).name, "n");
    EXPECT_EQ(one("select convert(varchar, qty) || '张' from item where code = 'A1'").str(), "10张");
    // 3.5 becomes 3: the conversion cuts the fraction off. A plain cast in PostgreSQL would round
    // to 4.
    EXPECT_EQ(one("select convert(int, price) from item where code = 'A1'").lng(), 3);
    EXPECT_EQ(count("convert(char(10), made, 111) = ?", {"2024/03/31"}), 1);
    // The range runs from midnight to the next midnight, the end not included, so it takes the
    // whole day at any time of day. Both ways to write the date are accepted. A2 lies exactly on
    // the lower end and counts.
    EXPECT_EQ(count("made >= convert(datetime, ?) and made < dateadd(day, 1, convert(datetime, ?))",
                    {"2024/01/31", "2024-01-31"}),
              1);
    Value id = 5L;
    ASSERT_EQ(tx().execute("create table f (id " + type("identity") + ", c " + type("char(2)") + ")", {}), 0);
    // The select finds no row, so nothing is inserted. The result is 100, and id keeps its 5
    // instead of taking the number of an earlier insert.
    EXPECT_EQ(tx().insertIdentity("insert into f (c) select code from item where 1 = 0", {}, "id", id), 100);
    EXPECT_EQ(id.lng(), 5);
    tx().rollback();
}

TEST_P(DbTest, CharColumnsIgnoreTrailingBlanks) {
    EXPECT_EQ(count("code = 'A1    '"), 1);
    EXPECT_EQ(count("code = ?", {"A1   "}), 1);
    // like sees the code without its padding. With it, the two characters of the pattern would not
    // match a char(8) value.
    EXPECT_EQ(count("code like 'A1'"), 1);
    // The three codes have two characters each; the blanks up to 8 do not count.
    EXPECT_EQ(count("len(code) = 2"), 3);
    EXPECT_EQ(one("select code from item where code = 'A1'").str(), "A1");  // read back without padding
    // The key ignores trailing blanks as well, so this is the same key as A1 and not a fourth
    // item.
    EXPECT_EQ(tx().execute("insert into item (code, name) values ('A1  ', 'dup')", {}), -1);
    EXPECT_EQ(tx().SQLDBCode, 2627);
    tx().rollback();
}

TEST_P(DbTest, BoundTextWithQuotesPercentAndBackslash) {
    // Holds the characters with a meaning in SQL or in a pattern: both kinds of quotes, percent,
    // backslash, underscore, semicolon and the comment dashes. Bound as a value, the text must
    // come back unchanged.
    const std::string odd = "O'Brien \"100%\" a\\_b; --x";
    ASSERT_EQ(tx().execute("insert into item (code, name) values (?, ?)", {"Q1", odd}), 0) << tx().SQLErrText;
    EXPECT_EQ(one("select name from item where code = ?", {"Q1"}).str(), odd);
    EXPECT_EQ(count("name = ?", {odd}), 1);
    // The percent sign at the end of the pattern stands for the rest of the text, so this matches
    // the whole name and not just a name that ends there.
    EXPECT_EQ(count("name like ?", {"O'Brien \"100%"}), 1);
    // No backslash escape: "\_" is a backslash and then any one character.
    EXPECT_EQ(count("name like ?", {"%a\\_b;%"}), 1);
    // The counter-check to the line before: x stands where the text has an underscore, so nothing
    // matches.
    EXPECT_EQ(count("name like ?", {"%a\\xb;%"}), 0);
    tx().rollback();
}

TEST_P(DbTest, LikeIsCaseSensitiveWithPercentAndUnderscore) {
    // A pattern and how many of the three rows match it by name or by code. 'A_' finds the codes
    // A1 and A2.
    struct Case {
        const char* pattern;
        long n;
    } cases[] = {
        {"orange", 0}, {"Orange", 1}, {"O%", 1}, {"o%", 0}, {"%ang%", 1}, {"Or_nge", 1}, {"Or_ge", 0}, {"A_", 2},
        {"_", 1} /* 梨: one character */, {"苹%", 1},
    };
    // SQLite's own like ignores case for ASCII letters, so the 0 for 'orange' depends on the
    // transaction object changing that. The pattern is bound twice, once for each question mark.
    for (const auto& c : cases) EXPECT_EQ(count("name like ? or code like ?", {c.pattern, c.pattern}), c.n) << c.pattern;
    // Of the three names only Orange ends in e.
    EXPECT_EQ(count("name not like '%e'"), 2);
    tx().rollback();
}

TEST_P(DbTest, DecimalsReadBackExactly) {
    // In binary fractions 0.1 and 0.2 add up to slightly more than 0.3. The result must be exactly
    // 0.3, also on SQLite, which adds the stored values as floating point.
    EXPECT_EQ(one("select sum(price) from item where code in ('A2', 'B1')").dec(), dec("0.3"));
    EXPECT_EQ(one("select price from item where code = 'A2'").dec(), dec("0.1"));
    EXPECT_EQ(one("select price * 3 from item where code = 'A2'").dec(), dec("0.3"));
    // The same sum, but written to the column and read back, so an inexact result would be stored
    // as well.
    ASSERT_EQ(tx().execute("update item set price = price + ? where code = 'A2'", {dec("0.2")}), 0);
    Value p = one("select price from item where code = 'A2'");
    EXPECT_EQ(p.type(), VType::Decimal);
    EXPECT_EQ(p.dec(), dec("0.3"));
    // The third place is a 5 and is rounded up, 2.345 to 2.35.
    EXPECT_EQ(one("select convert(decimal(18,2), ?) from item where code = 'A2'", {dec("2.345")}).dec(), dec("2.35"));
    tx().rollback();
}

TEST_P(DbTest, ValuesOfEveryTypeRoundTrip) {
    ASSERT_EQ(tx().execute("create table kinds (s " + type("varchar(20)") + ", l " + type("integer") + ", ll " +
                               type("bigint") + ", d " + type("decimal(18,4)") + ", f " + type("float") + ", dt " +
                               type("datetime") + ", dd " + type("date") + ")",
                           {}),
              0)
        << tx().SQLErrText;
    // The values test the limits of their types: 9000000000 does not fit into 32 bits, the time
    // has microseconds, and 2.5 is exact in binary, so the double can be compared with ==.
    Values in{"文字", Value::integer(-7), 9000000000LL, dec("-12.3456"), 2.5, at(2024, 2, 29, 23, 59, 58, 123456),
              Date{2024, 12, 31}};
    ASSERT_EQ(tx().execute("insert into kinds values (?, ?, ?, ?, ?, ?, ?)", in), 0) << tx().SQLErrText;
    // A null has a type here too. The second row binds one of each kind, so each must be accepted
    // by its column.
    ASSERT_EQ(tx().execute("insert into kinds values (?, ?, ?, ?, ?, ?, ?)",
                           {Value::null(VType::String), Value::null(VType::Long), Value::null(VType::LongLong),
                            Value::null(VType::Decimal), Value::null(VType::Double), Value::null(VType::DateTime),
                            Value::null(VType::Date)}),
              0)
        << tx().SQLErrText;
    // The variables start without a type, so each takes the type of its column. The checks below
    // look at the type as well as the value.
    Value s, l, ll, d, f, dt, dd;
    ASSERT_EQ(tx().selectInto("select s, l, ll, d, f, dt, dd from kinds where s is not null", {},
                              {&s, &l, &ll, &d, &f, &dt, &dd}),
              0)
        << tx().SQLErrText;
    EXPECT_EQ(s.str(), "文字");
    EXPECT_EQ(l.type(), VType::Long);
    EXPECT_EQ(l.lng(), -7);
    EXPECT_EQ(ll.type(), VType::LongLong);
    EXPECT_EQ(ll.lng(), 9000000000LL);
    EXPECT_EQ(d.dec(), dec("-12.3456"));
    EXPECT_EQ(f.type(), VType::Double);
    EXPECT_EQ(f.dbl(), 2.5);
    EXPECT_EQ(dt.datetime(), at(2024, 2, 29, 23, 59, 58, 123456));
    EXPECT_EQ(dd.type(), VType::Date);
    EXPECT_EQ(dd.date(), (Date{2024, 12, 31}));
    // Bound dates compare with stored ones.
    EXPECT_EQ(one("select count(*) from kinds where dt > ? and dd = ?", {Date{2024, 2, 29}, Date{2024, 12, 31}}).lng(), 1);
    EXPECT_EQ(one("select count(*) from kinds where s is null and l is null and dt is null").lng(), 1);
    tx().rollback();
}

TEST_P(DbTest, DescribeGivesNamesTypesLengthsAndScales) {
    std::vector<host::ColumnInfo> cols;
    ASSERT_TRUE(tx().describe("select code, Name, price, qty, made, price * 2 AS Twice from item where code = ?",
                              {"A1"}, cols))
        << tx().SQLErrText;
    ASSERT_EQ(cols.size(), 6u);
    EXPECT_EQ(cols[0].name, "code");
    EXPECT_EQ(cols[0].type, VType::String);
    EXPECT_EQ(cols[0].dbType, "char(8)");
    EXPECT_EQ(cols[0].length, 8);
    // Names come back in lower case, Name as name and Twice as twice, as PostgreSQL folds them.
    // Code that looks up a column must not depend on how the statement wrote it.
    EXPECT_EQ(cols[1].name, "name");
    EXPECT_EQ(cols[1].length, 40);
    EXPECT_EQ(cols[2].type, VType::Decimal);
    // The neutral type name, also on PostgreSQL, where the column itself is numeric.
    EXPECT_EQ(cols[2].dbType, "decimal(18,4)");
    EXPECT_EQ(cols[2].scale, 4);
    EXPECT_EQ(cols[3].type, VType::Long);
    EXPECT_EQ(cols[4].type, VType::DateTime);
    EXPECT_EQ(cols[5].name, "twice");
    // An expression has no declared type in SQLite, so its type must be worked out in another way.
    EXPECT_EQ(cols[5].type, VType::Decimal);
    // Before the arguments are known.
    ASSERT_TRUE(tx().describe("select code, qty from item where code = ? and qty > ?", {}, cols)) << tx().SQLErrText;
    // The list was filled with six columns before. It is replaced, not added to.
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[1].type, VType::Long);
    EXPECT_FALSE(tx().describe("select nope from item", {}, cols));
    EXPECT_EQ(tx().SQLCode, -1);
    // Describing inside an open unit leaves the unit usable.
    ASSERT_EQ(tx().execute("insert into item (code) values ('D1')", {}), 0);
    EXPECT_FALSE(tx().describe("select nope from item", {}, cols));
    // The failed describe must not have ended the unit or made it unusable: the insert before it
    // is still visible.
    EXPECT_EQ(count("code = 'D1'"), 1);
    tx().rollback();
}

TEST_P(DbTest, AnotherConnectionDoesNotSeeWhatIsNotCommitted) {
    std::string err;
    auto other = database().connectAgain(err);
    ASSERT_TRUE(other) << err;
    ASSERT_EQ(tx().execute("insert into item (code, name) values ('W1', 'mine')", {}), 0);
    Value n;
    // The other connection must get an answer at once, with the row missing, and not wait until
    // this unit has ended.
    ASSERT_EQ(other->selectInto("select count(*) from item where code = 'W1'", {}, {&n}), 0) << other->SQLErrText;
    EXPECT_EQ(n.lng(), 0);
    ASSERT_EQ(tx().commit(), 0) << tx().SQLErrText;
    ASSERT_EQ(other->selectInto("select count(*) from item where code = 'W1'", {}, {&n}), 0);
    EXPECT_EQ(n.lng(), 1);
    // And the other way round, a rolled-back change is never seen.
    ASSERT_EQ(other->execute("delete from item where code = 'W1'", {}), 0) << other->SQLErrText;
    // The delete is not committed, so the row is still there for this connection.
    EXPECT_EQ(count("code = 'W1'"), 1);
    ASSERT_EQ(other->rollback(), 0);
    EXPECT_EQ(count("code = 'W1'"), 1);
}

TEST_P(DbTest, DisconnectedObjectFailsCleanly) {
    // After this each call must report its failure in the usual way, -1 or a null result set, so
    // that callers need no separate check for the connection.
    tx().disconnect();
    Value v = "kept";
    EXPECT_FALSE(tx().connected());
    EXPECT_EQ(tx().selectInto("select 1", {}, {&v}), -1);
    EXPECT_TRUE(v.same(Value("kept")));
    EXPECT_EQ(tx().execute("delete from item", {}), -1);
    EXPECT_EQ(tx().query("select 1", {}), nullptr);
    // A commit without a connection must not look like success, or the caller would believe its
    // changes are stored.
    EXPECT_EQ(tx().commit(), -1);
}

BACKOFFICE_INSTANTIATE_BACKENDS(DbTest);

TEST(Sqlca, GlobalObjectIsUnconnectedUntilSet) {
    Value v = 1L;
    EXPECT_EQ(db::sqlca().selectInto("select 1", {}, {&v}), -1);
    EXPECT_NE(db::sqlca().SQLErrText.find("not connected"), std::string::npos);
    testsupport::FreshDatabase fresh("sqlite");
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    std::string err;
    // The global object takes over the connection. Statements that name no transaction of their
    // own go through sqlca() from now on.
    db::setSqlca(fresh.connectAgain(err));
    EXPECT_EQ(db::sqlca().backend(), "sqlite");
    EXPECT_EQ(db::sqlca().selectInto("select 41 + 1", {}, {&v}), 0) << db::sqlca().SQLErrText;
    EXPECT_EQ(v.lng(), 42);
    // Gives the connection up before fresh ends, so that the global object does not stay connected
    // to a database that belongs to this test. sqlca() can still be called afterwards; it then
    // gives an unconnected object.
    db::setSqlca(nullptr);
    EXPECT_FALSE(db::sqlca().connected());
}

TEST(PostgreSQL, DroppedConnectionIsOpenedAgain) {
    testsupport::FreshDatabase fresh("postgresql");
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    std::string err;
    auto killer = fresh.connectAgain(err);
    ASSERT_TRUE(killer) << err;
    Value pid;
    // The server's process number of the session under test; the second connection uses it to end
    // exactly that session.
    ASSERT_EQ(fresh.tx().selectInto("select pg_backend_pid()", {}, {&pid}), 0);
    // No unit is open when the connection is lost. That is the condition for connecting again
    // without the caller noticing more than one failed statement.
    fresh.tx().commit();
    Value ok;
    ASSERT_EQ(killer->selectInto("select pg_terminate_backend(?)", {pid}, {&ok}), 0) << killer->SQLErrText;
    killer->commit();
    Value v;
    int first = fresh.tx().selectInto("select 1", {}, {&v});  // may find the connection gone
    if (first != 0) {
        EXPECT_FALSE(fresh.tx().SQLErrText.empty());
    }
    // Works without a call to reconnect. One failed statement is allowed above, a second is not.
    EXPECT_EQ(fresh.tx().selectInto("select 2", {}, {&v}), 0) << fresh.tx().SQLErrText;
    EXPECT_EQ(v.lng(), 2);
}

// A connection lost inside a unit of work loses the whole unit: the rest of
// it never runs on a new connection, the commit fails, and only after the
// rollback does the next unit connect again.
TEST(PostgreSQL, AConnectionLostInsideAUnitLosesTheWholeUnit) {
    testsupport::FreshDatabase fresh("postgresql");
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    auto& tx = fresh.tx();
    ASSERT_GE(tx.execute("create table t_lost (id integer primary key, note varchar(10))", {}), 0) << tx.SQLErrText;
    ASSERT_EQ(tx.commit(), 0);
    std::string err;
    auto killer = fresh.connectAgain(err);
    ASSERT_TRUE(killer) << err;

    Value pid;
    ASSERT_EQ(tx.selectInto("select pg_backend_pid()", {}, {&pid}), 0);
    // This write opens the unit. The row is lost together with the connection.
    ASSERT_EQ(tx.execute("insert into t_lost values (1, 'head')", {}), 0) << tx.SQLErrText;
    Value done;
    ASSERT_EQ(killer->selectInto("select pg_terminate_backend(?)", {pid}, {&done}), 0) << killer->SQLErrText;
    killer->commit();

    // Every later statement of the unit fails, the commit too.
    EXPECT_EQ(tx.execute("insert into t_lost values (2, 'line')", {}), -1);
    // The first failure must not lead to a silent new connection. Otherwise this line would be
    // stored without the head it belongs to.
    EXPECT_EQ(tx.execute("insert into t_lost values (3, 'line')", {}), -1);
    EXPECT_NE(tx.SQLErrText.find("连接已断开"), std::string::npos) << tx.SQLErrText;
    // The commit has to report the loss, since the caller has no other way to learn that the head
    // was not stored.
    EXPECT_EQ(tx.commit(), -1);
    // The failed commit does not clear the state. Only rollback() does, which shows that the
    // caller has accepted the loss.
    EXPECT_EQ(tx.execute("insert into t_lost values (4, 'line')", {}), -1);
    // The rollback ends the lost unit; the next unit connects again.
    EXPECT_EQ(tx.rollback(), 0);
    Value n;
    ASSERT_EQ(tx.selectInto("select count(*) from t_lost", {}, {&n}), 0) << tx.SQLErrText;
    // None of the rows 1 to 4 got into the table.
    EXPECT_EQ(n.lng(), 0);
    ASSERT_EQ(tx.execute("insert into t_lost values (5, 'again')", {}), 0) << tx.SQLErrText;
    ASSERT_EQ(tx.commit(), 0);
    Value m;
    ASSERT_EQ(killer->selectInto("select count(*) from t_lost", {}, {&m}), 0);
    // Read through the other connection, so the row of the new unit is really committed. It is the
    // only one.
    EXPECT_EQ(m.lng(), 1);
    killer->commit();
}

// Reads before a unit's first write leave no transaction open on the
// server, so a window that only reads holds no locks; a write opens the
// unit, which stays open until its commit.
TEST(PostgreSQL, ASessionThatOnlyReadsHoldsNoTransaction) {
    testsupport::FreshDatabase fresh("postgresql");
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    auto& tx = fresh.tx();
    ASSERT_GE(tx.execute("create table t_reads (id integer primary key)", {}), 0) << tx.SQLErrText;
    ASSERT_EQ(tx.commit(), 0);
    std::string err;
    auto watcher = fresh.connectAgain(err);
    ASSERT_TRUE(watcher) << err;
    Value pid;
    ASSERT_EQ(tx.selectInto("select pg_backend_pid()", {}, {&pid}), 0);
    // Asked through the second connection, because a session that looks at itself is busy with
    // that very query. The watcher only reads and so holds no transaction itself; each call sees
    // the current state.
    auto state = [&] {
        Value s;
        EXPECT_EQ(watcher->selectInto("select state from pg_stat_activity where pid = ?", {pid}, {&s}), 0)
            << watcher->SQLErrText;
        return s.str();
    };
    Value n;
    ASSERT_EQ(tx.selectInto("select count(*) from t_reads", {}, {&n}), 0);
    // An unfinished result set must not keep a transaction open either, so rs stays unread while
    // the state is looked at.
    auto rs = tx.query("select id from t_reads", {});
    ASSERT_TRUE(rs);
    EXPECT_EQ(state(), "idle");
    ASSERT_EQ(tx.execute("insert into t_reads values (1)", {}), 0);
    EXPECT_EQ(state(), "idle in transaction");
    // A read inside an open unit runs in that unit's transaction, so it sees the row not yet
    // committed.
    ASSERT_EQ(tx.selectInto("select count(*) from t_reads", {}, {&n}), 0);
    EXPECT_EQ(n.lng(), 1);  // the unit sees its own write
    ASSERT_EQ(tx.commit(), 0);
    EXPECT_EQ(state(), "idle");
}

// A statement whose failure rolls back the whole transaction (here a
// trigger's RAISE(ROLLBACK)) loses the unit: the rest of it is not written
// in a new transaction of its own.
TEST(SQLite, AStatementThatRollsBackTheTransactionLosesTheWholeUnit) {
    testsupport::FreshDatabase fresh("sqlite");
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    auto& tx = fresh.tx();
    ASSERT_GE(tx.execute("create table t_head (id integer primary key)", {}), 0) << tx.SQLErrText;
    ASSERT_GE(tx.execute("create table t_line (id integer primary key)", {}), 0) << tx.SQLErrText;
    // The trigger's body has a semicolon of its own. execute() accepts several statements in one
    // text, so it must not cut the trigger in two there.
    ASSERT_GE(tx.execute("create trigger t_line_refuse before insert on t_line when new.id = 99 "
                         "begin select raise(rollback, 'line refused'); end",
                         {}),
              0)
        << tx.SQLErrText;
    ASSERT_EQ(tx.commit(), 0);

    ASSERT_EQ(tx.execute("insert into t_head values (1)", {}), 0) << tx.SQLErrText;
    // RAISE(ROLLBACK) ends the whole transaction in SQLite, so the row in t_head is gone too, not
    // just this one.
    EXPECT_EQ(tx.execute("insert into t_line values (99)", {}), -1);
    EXPECT_NE(tx.SQLErrText.find("line refused"), std::string::npos) << tx.SQLErrText;
    // The rest of the unit fails, its commit too.
    EXPECT_EQ(tx.execute("insert into t_line values (2)", {}), -1);
    Value n;
    // Reads fail as well. An answer of 0 would come from outside the lost unit and could mislead
    // the caller about its own head row.
    EXPECT_EQ(tx.selectInto("select count(*) from t_head", {}, {&n}), -1);
    EXPECT_EQ(tx.commit(), -1);
    // Here the rollback has nothing left to undo in the database. It makes the object ready for
    // the next unit.
    EXPECT_EQ(tx.rollback(), 0);
    ASSERT_EQ(tx.selectInto("select count(*) from t_head", {}, {&n}), 0) << tx.SQLErrText;
    EXPECT_EQ(n.lng(), 0);
    ASSERT_EQ(tx.selectInto("select count(*) from t_line", {}, {&n}), 0);
    EXPECT_EQ(n.lng(), 0);
    // A statement undone alone keeps the unit.
    ASSERT_EQ(tx.execute("insert into t_head values (3)", {}), 0);
    // A duplicate key undoes its own statement and leaves the transaction open, unlike the trigger
    // above. Row 3 and the line after it can still be committed.
    EXPECT_EQ(tx.execute("insert into t_head values (3)", {}), -1);
    ASSERT_EQ(tx.execute("insert into t_line values (4)", {}), 0) << tx.SQLErrText;
    ASSERT_EQ(tx.commit(), 0);
    ASSERT_EQ(tx.selectInto("select count(*) from t_head", {}, {&n}), 0);
    EXPECT_EQ(n.lng(), 1);
}

TEST(Connect, BadSettingsGiveAMessage) {
    std::string err;
    db::Settings s;
    // An unknown backend name gives no connection, and the message repeats the name so that a
    // wrong setting can be found.
    s.backend = "oracle";
    EXPECT_EQ(db::connect(s, err), nullptr);
    EXPECT_NE(err.find("oracle"), std::string::npos);
    s.backend = "sqlite";
    // SQLite creates a missing file but not a missing directory, so this path cannot be opened.
    // The message must name it.
    s.sqlitePath = "/nonexistent-dir/x/y.db";
    EXPECT_EQ(db::connect(s, err), nullptr);
    EXPECT_NE(err.find("/nonexistent-dir"), std::string::npos) << err;
    s.backend = "postgresql";
    // A socket directory that does not exist makes the connect fail without a server being
    // involved; the timeout limits the wait to two seconds in case it does not fail at once.
    s.pgConninfo = "host=/nonexistent-socket-dir dbname=x connect_timeout=2";
    EXPECT_EQ(db::connect(s, err), nullptr);
    EXPECT_FALSE(err.empty());
}

}  // namespace
