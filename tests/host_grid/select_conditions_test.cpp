// Extra conditions on a grid's select: where their text goes, and that
// their values reach the database at their placeholders on both backends.
#include "tests/host_grid/grid_fixture.h"

using host::DataStore;
using host::Value;
using host::Values;

namespace {

// One select and the text it must become. Each condition comes in its own parentheses, joined with
// and, and where text already there is wrapped as well.
struct TextCase {
    const char* name;
    const char* sql;
    std::vector<std::string> conditions;
    const char* expected;
    // Placeholders standing ahead of the inserted text; the condition values belong after that
    // many others. In the group by case the where holds one ? and the having holds another behind
    // the insertion, which makes 1.
    size_t paramsBefore;
};

// The text has to go to the where of the outermost select, or of the first branch of a union. A
// where, group or order inside brackets, a literal, a quoted name, a comment or after a dot is no
// keyword of that select and must not draw the conditions there.
TEST(SelectConditionText, GoesIntoTheSelectsOwnWhereClause) {
    const TextCase cases[] = {
        {"no where", "select a from t", {"b = ?"}, "select a from t where (b = ?)", 0},
        {"where with or", "select a from t where a > ? or a < ?", {"b = ?", "c = 1"},
         "select a from t where ( a > ? or a < ?) and (b = ?) and (c = 1)", 2},
        {"group by and having", "select a, sum(q) from t where a > ? group by a having sum(q) > ? order by a",
         {"b = ?"}, "select a, sum(q) from t where ( a > ?) and (b = ?) group by a having sum(q) > ? order by a", 1},
        {"order by without where", "select a from t order by a", {"b = ?"},
         "select a from t where (b = ?) order by a", 0},
        {"where of a subquery", "select a from t where a in (select x from u where y = ?) order by a", {"b = ?"},
         "select a from t where ( a in (select x from u where y = ?)) and (b = ?) order by a", 1},
        {"where of a derived table", "select q.a from (select a from t where a > ?) q order by q.a", {"q.b = ?"},
         "select q.a from (select a from t where a > ?) q where (q.b = ?) order by q.a", 1},
        {"words in a literal", "select a from t where n <> 'x where y order by' order by a", {"b = ?"},
         "select a from t where ( n <> 'x where y order by') and (b = ?) order by a", 0},
        {"quoted name and comment", "select \"where\" from t -- order by where\n", {"b = ?"},
         "select \"where\" from t where (b = ?) -- order by where\n", 0},
        {"union", "select a from t where a = ? union select a from u where a = ?", {"b = ?"},
         "select a from t where ( a = ?) and (b = ?) union select a from u where a = ?", 1},
        {"common table expression", "with w as (select a from t where a > ?) select a from w order by a", {"a < ?"},
         "with w as (select a from t where a > ?) select a from w where (a < ?) order by a", 1},
        {"a column named after a keyword", "select t.order from t where t.group = ?", {"b = ?"},
         "select t.order from t where ( t.group = ?) and (b = ?)", 1},
    };
    for (const auto& c : cases) {
        // No case expects 99, so a call that leaves the count unset fails the check below.
        size_t before = 99;
        EXPECT_EQ(host::addSelectConditions(c.sql, c.conditions, before), c.expected) << c.name;
        EXPECT_EQ(before, c.paramsBefore) << c.name;
    }
}

// Values given to Retrieve go to lo, hi and c in this order. The select here uses none of them;
// the cases set selects that do. qty is no column of the grid, yet conditions can name it because
// the database evaluates them.
const char* kCondGrid = R"(grid t_cond
  style: grid
  select: SELECT code, name FROM t_cond ORDER BY code
  argument: lo number
  argument: hi number
  argument: c string
column code
  dbname: t_cond.code
  type: char(4)
column name
  dbname: t_cond.name
  type: varchar(20)
)";

class SelectConditions : public testsupport::BackendTest {
protected:
    void SetUp() override {
        testsupport::BackendTest::SetUp();
        // A failed ASSERT in the base only returns from that function, so without this check the
        // statements below would still run.
        if (HasFatalFailure()) return;
        gridtest::exec(tx(), "create table t_cond (code " + type("char(4)") + " not null primary key, name " +
                                 type("varchar(20)") + ", qty " + type("decimal(12,2)") + ")");
        gridtest::exec(tx(), "insert into t_cond values ('A', 'where', 1), ('B', 'b', 2), ('C', 'c', 3), ('D', 'd', 4)");
        // Committed so that the rollback after a case leaves the four rows in place.
        ASSERT_EQ(tx().commit(), 0);
    }
    // The ASSERTs end only this helper, not the test that calls it.
    void open(DataStore& ds) {
        std::string err;
        ASSERT_EQ(ds.Create(kCondGrid, err), 1) << err;
        ASSERT_EQ(ds.SetTransObject(tx()), 1);
    }
    // Rows count from 1. Joining the codes in row order checks in one string which rows came and
    // how they were sorted.
    static std::string codes(DataStore& ds) {
        std::string out;
        for (long r = 1; r <= ds.RowCount(); ++r) out += ds.GetItemString(r, "code").str();
        return out;
    }
};

struct RetrieveCase {
    const char* name;
    const char* select;
    // Condition text with its values, one value for each ? in the order they appear.
    std::vector<std::pair<std::string, Values>> conditions;
    const char* codes;
};

// A condition's values have to land between those of the select. In the group by case the order is
// 1, 'C', 4: qty > 1 and code <> 'C' leave B and D, then max(qty) < 4 leaves B.
TEST_P(SelectConditions, ValuesMeetTheirPlaceholders) {
    const Values args{Value(host::Decimal(1)), Value(host::Decimal(4)), Value("A")};
    // In the or case, (qty > 1 or code = 'A') and qty < 3 gives A and B; without the parentheses
    // all four rows would come. In the union only the first branch gets name = 'b', which removes
    // A, while D still comes from the second.
    const RetrieveCase cases[] = {
        {"no where", "SELECT code, name FROM t_cond ORDER BY code", {{"qty >= ?", {Value(2L)}}}, "BCD"},
        {"where with or", "SELECT code, name FROM t_cond WHERE qty > :lo OR code = :c ORDER BY code",
         {{"qty < ?", {Value(3L)}}}, "AB"},
        {"group by and having",
         "SELECT code, max(name) AS name FROM t_cond WHERE qty > :lo GROUP BY code HAVING max(qty) < :hi ORDER BY code",
         {{"code <> ?", {Value("C")}}}, "B"},
        {"where of a subquery",
         "SELECT code, name FROM t_cond WHERE qty IN (SELECT qty FROM t_cond WHERE qty > :lo) ORDER BY code",
         {{"code <> ?", {Value("D")}}}, "BC"},
        {"where of a derived table",
         "SELECT q.code, q.name FROM (SELECT code, name, qty FROM t_cond WHERE qty < :hi) q ORDER BY q.code",
         {{"q.qty > ?", {Value(1L)}}}, "BC"},
        {"where in a literal", "SELECT code, name FROM t_cond WHERE name <> 'x where y order by' ORDER BY code",
         {{"qty = ?", {Value(1L)}}}, "A"},
        {"union", "SELECT code, name FROM t_cond WHERE qty = :lo UNION SELECT code, name FROM t_cond WHERE qty = :hi ORDER BY 1",
         {{"name = ?", {Value("b")}}}, "D"},
        {"two conditions in order", "SELECT code, name FROM t_cond WHERE code <> :c ORDER BY code",
         {{"qty > ?", {Value(2L)}}, {"name <> ? AND code <> ?", {Value("c"), Value("X")}}}, "D"},
    };
    for (const auto& c : cases) {
        DataStore ds;
        open(ds);
        // The select goes in before the conditions, since setting a select drops those already
        // added.
        ASSERT_EQ(ds.SetSQLSelect(c.select), 1) << c.name;
        for (const auto& [cond, values] : c.conditions) ds.AddSelectCondition(cond, values);
        // A failed retrieve gives -1. EXPECT rather than ASSERT lets the loop reach the rollback,
        // so the next case does not start in this one's transaction.
        EXPECT_GE(ds.Retrieve(args), 0) << c.name << ": " << tx().SQLErrText;
        EXPECT_EQ(codes(ds), c.codes) << c.name;
        tx().rollback();
    }
}

// The counts tell whether the condition was applied: of the quantities 1 to 4, qty > 2 lets two
// rows through, and no condition lets all four.
TEST_P(SelectConditions, HoldUntilClearedOrTheSelectChanges) {
    gridtest::MessageScope messages;
    const Values args{Value(host::Decimal(1)), Value(host::Decimal(4)), Value("A")};
    DataStore ds;
    open(ds);
    ds.AddSelectCondition("qty > ?", {Value(2L)});
    EXPECT_EQ(ds.Retrieve(args), 2);
    EXPECT_EQ(ds.Retrieve(args), 2) << "kept for the next retrieve";
    ds.ClearSelectConditions();
    EXPECT_EQ(ds.Retrieve(args), 4);

    ds.AddSelectCondition("qty > ?", {Value(2L)});
    // A, B and C have a qty below 4. Had qty > 2 still applied, only C would come.
    ASSERT_EQ(ds.SetSQLSelect("SELECT code, name FROM t_cond WHERE qty < 4 ORDER BY code"), 1);
    EXPECT_EQ(ds.Retrieve(args), 3) << "a new select drops them";
    EXPECT_EQ(ds.GetSQLSelect(), "SELECT code, name FROM t_cond WHERE qty < 4 ORDER BY code")
        << "the select as set stays as it was";

    ds.AddSelectCondition("qty > ?", {Value(2L)});
    ASSERT_EQ(ds.SetDataObject(""), 1);
    open(ds);
    EXPECT_EQ(ds.Retrieve(args), 4) << "a new definition drops them";

    // Two placeholders but one value. The four rows of the retrieve before must be gone too, hence
    // the row count of 0.
    ds.AddSelectCondition("qty > ? and qty < ?", {Value(2L)});
    EXPECT_EQ(ds.Retrieve(args), -1) << "a condition short of a value is refused";
    EXPECT_EQ(ds.RowCount(), 0);
}

// TEST_P bodies run only for the parameters instantiated here; the plain TEST above needs no
// database.
BACKOFFICE_INSTANTIATE_BACKENDS(SelectConditions);

}  // namespace
