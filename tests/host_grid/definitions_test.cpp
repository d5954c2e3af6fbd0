// Grid definitions: the library, the text format, Modify and Describe,
// SyntaxFromSQL.
#include <algorithm>
#include <random>

#include "tests/host_grid/grid_fixture.h"

using host::DataStore;
using host::Value;

namespace {

// These names are looked up one by one besides the sweep over embeddedNames(), because a grid
// dropped from the embedded set would also drop out of that sweep and go unnoticed.
const char* kOrderGrids[] = {"co_dw_orderhead",     "sm_dw_saleorder_head", "co_dw_orderdetail", "bi_d_supcus_ds_info",
                             "bi_d_branch_ds_info", "sa_d_oper",            "sa_d_worker"};

// The round trip compares text with text: a definition is written, parsed and written again, and
// both writings must be equal. The column count is then held against the original definition, not
// against the text.
TEST(GridLibrary, EveryEmbeddedDefinitionParsesAndSurvivesARoundTrip) {
    grids::registerAll();
    // The streamed front() is evaluated when the expectation fails, which means the list has an
    // entry, so an empty list is never asked for its first element.
    EXPECT_TRUE(grids::registrationErrors().empty()) << grids::registrationErrors().front();
    for (const char* n : kOrderGrids) EXPECT_NE(host::GridLibrary::Find(n), nullptr) << n;
    for (auto& name : grids::embeddedNames()) {
        auto def = host::GridLibrary::Find(name);
        ASSERT_NE(def, nullptr) << name;
        std::string once = host::serializeGridDef(*def), err;
        auto again = host::parseGridDef(once, err);
        ASSERT_NE(again, nullptr) << name << ": " << err;
        EXPECT_EQ(host::serializeGridDef(*again), once) << name;
        EXPECT_EQ(again->columns.size(), def->columns.size()) << name;
    }
}

// After the failed SetDataObject the same store goes on being used, and each call must still
// answer: -1 from the calls that return a number, "!" from Describe. The transaction is an
// unconnected one, so no database is needed to get that far.
TEST(GridLibrary, UnknownDataObjectLeavesNoDefinition) {
    gridtest::MessageScope scope;
    DataStore ds;
    EXPECT_EQ(ds.SetDataObject("no_such_grid"), -1);
    EXPECT_FALSE(ds.hasDefinition());
    auto tx = db::SqlTransaction::unconnected();
    EXPECT_EQ(ds.SetTransObject(*tx), -1);
    EXPECT_EQ(ds.Retrieve(), -1);
    EXPECT_EQ(ds.InsertRow(0), -1);
    EXPECT_EQ(ds.Describe("datawindow.objects"), "!");
}

TEST(GridText, MalformedTextsAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* where;  // expected start of the error
    } cases[] = {
        {"", "line 1"},
        {"column a\n  type: char(4)\n", "line 1"},  // no grid section
        {"grid g\n  style: pyramid\n", "line 2"},
        {"grid g\ncolumn a\n  type: char(x)\n", "line 3"},
        {"grid g\ncolumn a\n  type: char(4)\ncolumn a\n", "line 4"},
        {"grid g\ncolumn a\n  colour: 1\n", "line 3"},
        {"grid g\ncolumn a\n  initial: \"open\n", "line 3"},
        {"grid g\n  where: somewhere\n", "line 2"},
        {"grid g\nwidget w\n", "line 2"},
        {"grid g\n  select\n", "line 2"},
        {"  text: orphan\ngrid g\n", "line 1"},
        {"grid g\ncompute c\n  band: trailer.x\n", "line 3"},
    };
    for (auto& c : cases) {
        std::string err;
        EXPECT_EQ(host::parseGridDef(c.text, err), nullptr) << c.text;
        EXPECT_EQ(err.rfind(c.where, 0), 0u) << c.text << " -> " << err;
    }
}

TEST(GridText, ValuesKeepBlanksQuotesAndBlocks) {
    std::string err;
    // Two spellings of a tab go in. The C++ literal "\\t" leaves a backslash and a t in the grid
    // text for the parser to turn into a tab inside quotes, and "~t" is turned into one in the
    // unquoted value of protect.
    auto def = host::parseGridDef(
        "grid g\n"
        "  select: |\n"
        "    SELECT a\n"
        "      FROM t\n"
        "     WHERE a = :x\n"
        "  argument: x string\n"
        "column a\n"
        "  type: char(4)\n"
        "  initial: \" \"\n"
        "  visible: \"1\\tif(a = 'x', 0, 1)\"\n"
        "  protect: 0~tif(isnull(a), 0, 1)\n"
        "  label: 名称\n"
        "  code: 未进货 = 0\n"
        "  code: 完全进货 = 2\n",
        err);
    ASSERT_NE(def, nullptr) << err;
    // The block loses the indentation of its first line, four blanks, on each of its lines. FROM
    // is indented by six and keeps two, WHERE is indented by five and keeps one. No line end is
    // left after the last line.
    EXPECT_EQ(def->select, "SELECT a\n  FROM t\n WHERE a = :x");
    EXPECT_EQ(def->columns[0].initial, " ");
    EXPECT_EQ(def->columns[0].props.at("visible"), "1\tif(a = 'x', 0, 1)");
    EXPECT_EQ(def->columns[0].props.at("protect"), "0\tif(isnull(a), 0, 1)");
    ASSERT_EQ(def->columns[0].edit.codes.size(), 2u);
    EXPECT_EQ(def->columns[0].edit.codes[1].display, "完全进货");
    EXPECT_EQ(def->columns[0].edit.codes[1].data, "2");
    // The label of column a does not stay on the column: it becomes the text of a separate object
    // called a_t. The index is checked before it is used, since a negative one marks a missing
    // object.
    int t = def->objectIndex("a_t");
    ASSERT_GE(t, 0);
    EXPECT_EQ(def->objects[t].props.at("text"), "名称");
    // the serializer writes what the parser reads
    auto back = host::parseGridDef(host::serializeGridDef(*def), err);
    ASSERT_NE(back, nullptr) << err;
    EXPECT_EQ(back->select, def->select);
    EXPECT_EQ(back->columns[0].initial, " ");
    EXPECT_EQ(back->columns[0].props.at("visible"), def->columns[0].props.at("visible"));
}

// Four colons are told apart: ":as_no" and ":Ad" become placeholders, the one inside the quoted
// ':not' is plain text, and the double colon of "d::text" is a cast. Names come back in lower case
// and in the order of their question marks, so values can be bound by position.
TEST(GridText, NamedArgumentsBecomeBoundParameters) {
    std::vector<std::string> names;
    EXPECT_EQ(host::bindNamedArguments("select a from t where b = :as_no and c = ':not' and d::text = :Ad", names),
              "select a from t where b = ? and c = ':not' and d::text = ?");
    EXPECT_EQ(names, (std::vector<std::string>{"as_no", "ad"}));
}

// --- Describe and Modify ---------------------------------------------------------

class DescribeModify : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes the test framework skip the test body, so the tests below can
    // count on a loaded definition and on row 1, which the evaluate request and the per-row
    // property expression name.
    void SetUp() override {
        ASSERT_EQ(ds.SetDataObject("co_dw_orderdetail"), 1);
        ASSERT_EQ(ds.InsertRow(0), 1);
    }
    // Members are built in this order and destroyed in reverse, so the message scope is there
    // before the store and outlasts it.
    gridtest::MessageScope scope;
    DataStore ds;
};

// Two answers besides a plain value must stay distinct: "?" means the property is known but has no
// value, as for tax_rate.validationmsg, and "!" means the object or the property is unknown, as
// for no_such.visible. An empty initial value is a third case and reads as two quotes.
TEST_F(DescribeModify, DescribeAnswersValuesUnknownsAndNoValue) {
    struct Case {
        const char* ask;
        const char* answer;
    } cases[] = {
        {"base_price.validationmsg", "价格不能为负数,请重新输入"},
        {"base_price.validation", "number(gettext())>=0"},
        {"tax_rate.validationmsg", "?"},
        {"tax_rate.visible", "0"},
        {"item_no.visible", "1"},
        {"item_no.tabsequence", "10"},
        {"unit_no.tabsequence", "0"},
        {"pack_unit.initial", "''"},
        {"unit_no.initial", " "},
        {"item_no.tag", "nn"},
        {"item_name.tag", "?"},
        {"item_no.coltype", "char(13)"},
        {"base_price.dbname", "co_t_order_child.in_price"},
        {"base_price.edit.style", "edit"},
        {"tax_rate.format", "0.##"},
        {"item_no_t.text", "商品编码"},
        {"tax_rate_t.visible", "0"},
        {"sub_amount_tmp.type", "compute"},
        {"unit_price.tag", "money"},
        {"no_such.visible", "!"},
        {"item_no.no_such_property", "!"},
        {"DataWindow.ReadOnly", "no"},
        {"datawindow.processing", "1"},
        {"datawindow.table.update", "co_t_order_child"},
        {"datawindow.summary.color", "536870912"},
        {"datawindow.no_such", "!"},
        {"evaluate('1 + 2', 1)", "3"},
    };
    for (auto& c : cases) EXPECT_EQ(ds.Describe(c.ask), c.answer) << c.ask;
    // several requests, one answer per line
    EXPECT_EQ(ds.Describe("item_no.tag  no_such.x"), "nn\n!");
    std::string objects = ds.Describe("DataWindow.Objects");
    // The tab that separates names is part of the search, so the heading item_no_t cannot satisfy
    // it in place of the column.
    EXPECT_NE(objects.find("item_no\t"), std::string::npos);
    EXPECT_NE(objects.find("sub_amount_tmp"), std::string::npos);
    EXPECT_EQ(objects.find("pack_unit"), std::string::npos);  // data only, not on the layout
    EXPECT_NE(ds.Describe("datawindow.table.select").find(":as_sheetno"), std::string::npos);
}

// All cases run on the same grid, so their order matters: a later one sees what the earlier ones
// left. The case with the bad expression expects item_no.visible to be "0" because the long
// statement list before it set that value and the failed statement did not touch it. Statements
// ahead of a failing one stay applied, which is why item_no.x reads 5 although the second
// assignment was refused.
TEST_F(DescribeModify, ModifyAppliesUntilTheFirstErrorAndNamesItsPosition) {
    struct Case {
        const char* text;
        bool ok;
        const char* check;     // Describe after
        const char* expected;
    } cases[] = {
        {"tax_rate.visible=1", true, "tax_rate.visible", "1"},
        {"datawindow.readonly=yes", true, "datawindow.readonly", "yes"},
        {"DataWindow.ReadOnly = no", true, "datawindow.readonly", "no"},
        {"item_no_t.text = '商品 编码'", true, "item_no_t.text", "商品 编码"},
        {"DataWindow.Header.color = '15780518'", true, "datawindow.header.color", "15780518"},
        {"item_no.font.weight='0\tif(getrow()=currentrow(),700,400)'", true, "item_no.font.weight",
         "0\tif(getrow()=currentrow(),700,400)"},
        {"item_no.protect = '0~tif(isnull(item_no), 0, 1)'", true, "item_no.protect", "0\tif(isnull(item_no), 0, 1)"},
        {"order_qnty.initial = '5'", true, "order_qnty.initial", "5"},
        {"item_no.Visible = 0 item_no_t.Visible = 0 item_no.X = 9 item_no_t.Resizeable = '1' item_no.Width = 300",
         true, "item_no.width", "300"},
        {"no_such.visible=1", false, "", ""},
        {"item_no.visible", false, "", ""},
        {"item_no.visible='1", false, "", ""},
        {"item_no.colour=1", false, "", ""},
        {"item_no.visible='1\tif(bad syntax'", false, "item_no.visible", "0"},
        {"DataWindow.Table.Select='update x set a = 1'", false, "", ""},
        {"item_no.x=5 no_such.x=1", false, "item_no.x", "5"},
        // Every other name of a property Modify takes, Describe answers.
        {"item_no.dddw.required=yes", true, "item_no.dddw.required", "yes"},
        {"item_no.ddlb.nilisnull=yes", true, "item_no.edit.nilisnull", "yes"},
        {"item_no.tab=3", true, "item_no.tab", "3"},
        {"item_no.updatable=no", true, "item_no.updateable", "no"},
        {"destroy t_total", true, "t_total.text", "!"},
        {"destroy no_such", false, "", ""},
    };
    for (auto& c : cases) {
        std::string ans = ds.Modify(c.text);
        if (c.ok) {
            EXPECT_EQ(ans, "") << c.text;
        } else {
            EXPECT_NE(ans.find("Column"), std::string::npos) << c.text << " -> " << ans;
        }
        // Cases that leave no property to look at carry an empty check, and Describe is not asked
        // for them.
        if (*c.check) {
            EXPECT_EQ(ds.Describe(c.check), c.expected) << c.text;
        }
    }
    // the position of the failing statement
    EXPECT_NE(ds.Modify("item_no.x=5 no_such.x=1").find("Column 13"), std::string::npos);
    // a property expression is evaluated per row
    ds.InsertRow(0);
    // The fixture's row is row 1 and the one just added is row 2, which becomes current here. The
    // weight expression set in the table above therefore gives 700 for row 2 and 400 for row 1.
    ds.SetRow(2);
    EXPECT_EQ(ds.propertyFor("item_no", "font.weight", 2), "700");
    EXPECT_EQ(ds.propertyFor("item_no", "font.weight", 1), "400");
}

// Replacing the select leaves the column list alone. Even "select 1", which returns a single
// value, is taken while the grid keeps its 25 columns; the refusal is for a statement that is no
// select.
TEST_F(DescribeModify, SelectStatementIsReplacedKeepingTheColumns) {
    std::string before = ds.GetSQLSelect();
    EXPECT_EQ(ds.Modify("DataWindow.Table.Select='" + before + " and 1 = 1'"), "");
    EXPECT_EQ(ds.Describe("datawindow.table.select"), before + " and 1 = 1");
    EXPECT_EQ(ds.SetSQLSelect("delete from co_t_order_child"), -1);
    EXPECT_EQ(ds.SetSQLSelect("select 1"), 1);
    EXPECT_EQ(ds.columnCount(), 25);
}

// The search in the object list is case sensitive, so a name listed with capitals would fail here.
TEST(GridObjects, HeadGridsListTheirColumnsInLowerCase) {
    gridtest::MessageScope scope;
    for (const char* g : {"co_dw_orderhead", "sm_dw_saleorder_head"}) {
        DataStore ds;
        ASSERT_EQ(ds.SetDataObject(g), 1);
        std::string objects = ds.Describe("DataWindow.Objects");
        EXPECT_NE(objects.find("branch_no"), std::string::npos) << g;
        EXPECT_NE(objects.find("cb_sup_cust"), std::string::npos) << g;
        EXPECT_EQ(ds.Describe("cb_sup_cust.filename"), "bitmap\\select_2.bmp");
        EXPECT_EQ(ds.Describe("oper_id.tag"), "操作员：");
        EXPECT_EQ(ds.Describe("datawindow.processing"), "0");
    }
}

// --- SyntaxFromSQL + Create ----------------------------------------------------------

class SyntaxFromSql : public testsupport::BackendTest {};

TEST_P(SyntaxFromSql, BuildsAGridThatRetrievesTheQuery) {
    gridtest::MessageScope scope;
    gridtest::exec(tx(), "create table t_unit (code " + type("char(4)") + " not null primary key, name " +
                             type("varchar(20)") + ", qty " + type("decimal(12,2)") + ", made " + type("datetime") + ")");
    gridtest::exec(tx(), "insert into t_unit values ('A', '甲', 1.5, null), ('B', '乙', 3, null), ('C', '丙', 7.25, null)");
    std::string err;
    // The query still holds the unbound name :amin while its columns are worked out. The value
    // comes later, as the argument of Retrieve.
    std::string syntax =
        host::SyntaxFromSQL(tx(), "select code, name, qty, made from t_unit where qty > :amin order by code", "grid", err);
    ASSERT_FALSE(syntax.empty()) << err;
    DataStore ds;
    ASSERT_EQ(ds.Create(syntax, err), 1) << err << "\n" << syntax;
    EXPECT_EQ(ds.columnCount(), 4);
    // Comparing just the start leaves the precision and the places out of the check.
    EXPECT_EQ(ds.Describe("qty.coltype").rfind("decimal", 0), 0u);
    EXPECT_EQ(ds.Describe("made.coltype"), "datetime");
    EXPECT_EQ(ds.Describe("name_t.text"), "name");
    ASSERT_EQ(ds.SetTransObject(tx()), 1);
    // With 2 for :amin the row A (1.5) is left out, and B (3) and C (7.25) remain. Ordered by
    // code, B is row 1 and C is row 2, which the item checks below rely on.
    ASSERT_EQ(ds.Retrieve(Value(2)), 2);
    EXPECT_EQ(ds.GetItemString(1, "name").str(), "乙");
    EXPECT_EQ(ds.GetItemDecimal(2, "qty").dec().toString(2), "7.25");
    EXPECT_TRUE(ds.GetItemDateTime(1, "made").isNull());

    EXPECT_EQ(host::SyntaxFromSQL(tx(), "select nothing from no_such_table", "grid", err), "");
    EXPECT_FALSE(err.empty());
    // Ends the transaction in which the statement above failed before the next request uses it.
    tx().rollback();
    EXPECT_EQ(host::SyntaxFromSQL(tx(), "select code from t_unit", "pyramid", err), "");
}

// Without this a parameterized test has no parameters and its body does not run.
BACKOFFICE_INSTANTIATE_BACKENDS(SyntaxFromSql);

}  // namespace

namespace {

// Mutated definition texts and Modify/Describe requests: each gets an
// answer (a grid or an error text), never a crash.
TEST(GridRobustness, MutatedTextsAnswerWithoutCrashing) {
    gridtest::MessageScope scope;
    // The seed is fixed and the generator's sequence is laid down by the standard, so a failing
    // mutation comes back on the next run.
    std::mt19937 rng(20240610);
    // Most random bytes would be refused early, so the insertions are fragments that mean
    // something to the parser: a length too large for 32 bits, a trailer band numbered 0, an
    // unclosed sum and a multibyte character.
    const std::string pieces[] = {"\n", " ", ":", "|", "\"", "\\", "'", "~", "\t", "(", ")", "grid x\n", "column ",
                                  "compute ", "  type: ", "decimal(", "char(99999999999)", "  band: trailer.0\n",
                                  "  expression: sum(", "  group: ", "  crosstab.value: ", "=", ".", "#", "中"};
    // Takes the text by value and makes one to four edits: cut out up to eight bytes, insert a
    // fragment, overwrite one byte with any value, or truncate. An edit may split a multibyte
    // character. The loop ends once the text is empty, because the position is taken modulo its
    // size.
    auto mutate = [&](std::string s) {
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !s.empty(); ++e) {
            size_t at = rng() % s.size();
            switch (rng() % 4) {
                case 0: s.erase(at, 1 + rng() % 8); break;
                case 1: s.insert(at, pieces[rng() % std::size(pieces)]); break;
                case 2: s[at] = static_cast<char>(rng() % 256); break;
                default: s.resize(at); break;
            }
        }
        return s;
    };
    // Counts the mutations that still parse. Without the check after the loops, the test could
    // pass with the calls on a living grid never reached.
    int parsed = 0;
    for (auto& name : grids::embeddedNames()) {
        std::string text = host::serializeGridDef(*host::GridLibrary::Find(name));
        for (int i = 0; i < 150; ++i) {
            std::string t = mutate(text);
            std::string err;
            DataStore ds;
            if (ds.Create(t, err) != 1) {
                EXPECT_FALSE(err.empty());
                continue;
            }
            ++parsed;
            ds.InsertRow(0);
            ds.Describe("datawindow.syntax datawindow.objects");
            ds.GetItemDecimal(1, "c_total_amount");
            ds.Render();
        }
    }
    EXPECT_GT(parsed, 0);
    // One store serves all 600 rounds, so accepted changes pile up and later requests meet a grid
    // earlier ones have altered. Answers are not compared; getting through the rounds is the test.
    DataStore ds;
    ASSERT_EQ(ds.SetDataObject("co_dw_orderdetail"), 1);
    ds.InsertRow(0);
    const std::string requests[] = {"item_no.visible='0~tif(getrow()=1,1,0)'", "destroy column item_no",
                                    "DataWindow.Table.Select='select 1'", "base_price.validation='gettext() >'",
                                    "datawindow.header.3.color=5", "evaluate('sum(', 1)", "item_no.x=~'5"};
    for (int i = 0; i < 600; ++i) {
        std::string r = mutate(requests[rng() % std::size(requests)]);
        ds.Modify(r);
        ds.Describe(r);
        ds.Find(r, 1, 1);
        ds.SetFilter(r);
        ds.SetSort(r);
    }
}

}  // namespace

// --- the update's plan, without a database ------------------------------------------

TEST(UpdatePlan, StatementsAndParametersFromTheDefinitionAndTheRows) {
    const char* grid = R"(grid t_plan
  style: grid
  select: SELECT code, name, qty FROM t_plan
  update: t_plan
  where: key+modified
column code
  dbname: t_plan.code
  type: char(4)
  key: yes
  update: yes
column name
  dbname: t_plan.name
  type: char(20)
  update: yes
column qty
  dbname: t_plan.qty
  type: decimal(2)
  update: yes
)";
    DataStore ds;
    std::string err;
    ASSERT_EQ(ds.Create(grid, err), 1) << err;
    // Three rows as if retrieved, and one new row.
    for (const char* code : {"A", "B", "C"}) {
        long r = ds.InsertRow(0);
        ds.SetItem(r, "code", Value(code));
        ds.SetItem(r, "name", Value(std::string("n") + code));
        // NewModified -> DataModified -> NotModified: a row read from the table.
        ds.SetItemStatus(r, 0, host::Buffer::Primary, host::ItemStatus::DataModified);
        // The detour is needed: asking for NotModified straight from NewModified answers success
        // but leaves the row New, and the plan would then not treat it as a row of the table.
        ds.SetItemStatus(r, 0, host::Buffer::Primary, host::ItemStatus::NotModified);
    }
    ds.SetItem(2, "qty", Value(*host::Decimal::parse("1.5")));
    // Once C is gone the new row takes number 3. Row 1 is left untouched, so of the four rows
    // three need a statement.
    ds.DeleteRow(3);
    long r = ds.InsertRow(0);
    ds.SetItem(r, "code", Value("D"));

    auto plan = ds.UpdatePlan(err);
    EXPECT_EQ(err, "");
    ASSERT_EQ(plan.size(), 3u);
    // Statements come with deletes first, then updates, then inserts.
    EXPECT_EQ(plan[0].type, 4);
    EXPECT_EQ(plan[0].sql, "DELETE FROM t_plan WHERE code = ?");
    EXPECT_EQ(plan[0].params.at(0).str(), "C");
    EXPECT_EQ(plan[1].type, 3);
    // The name was not changed after the reset, so SET lists qty alone. With key+modified the
    // condition holds the key and the former value of the changed column; that value was null, so
    // it is written as IS NULL and takes no parameter.
    EXPECT_EQ(plan[1].sql, "UPDATE t_plan SET qty = ? WHERE code = ? AND qty IS NULL");
    EXPECT_EQ(plan[1].row, 2);
    EXPECT_EQ(plan[2].type, 2);
    // An insert names each updatable column, also name, which was never set on this row and goes
    // in as null.
    EXPECT_EQ(plan[2].sql, "INSERT INTO t_plan (code, name, qty) VALUES (?, ?, ?)");
    EXPECT_EQ(plan[2].params.at(0).str(), "D");
    EXPECT_TRUE(plan[2].params.at(1).isNull());

    // Nothing to write: no statement and no error; no key: why.
    ds.ResetUpdate();
    EXPECT_TRUE(ds.UpdatePlan(err).empty());
    EXPECT_EQ(err, "");
    std::string noKey = grid;
    // The eleven characters are the whole key line with its two leading blanks and its line end,
    // so the remaining text is a well-formed grid without a key.
    noKey.replace(noKey.find("  key: yes\n"), 11, "");
    DataStore nk;
    ASSERT_EQ(nk.Create(noKey, err), 1) << err;
    nk.SetItem(nk.InsertRow(0), "code", Value("X"));
    // The plan is empty here as it was with nothing to write; the error text is what tells the two
    // apart.
    EXPECT_TRUE(nk.UpdatePlan(err).empty());
    EXPECT_EQ(err, "该数据窗口没有关键字列");
}
