// The order sheet co_w_sheet_orderinfo through the host's operator calls.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "data/demo.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/login.h"
#include "framework/register.h"
#include "framework/sheet_helpers.h"
#include "host/functions.h"
#include "host/ui.h"
#include "host/window.h"
#include "orders/co_w_sheet_orderinfo.h"
#include "orders/register.h"
#include "tests/support/fault_walk.h"
#include "tests/support/session.h"

namespace {

using host::Decimal;
using host::Value;
using orders::co_w_sheet_orderinfo;

class OrderSheetTest : public testsupport::SessionTest {
protected:
    OrderSheetTest() : SessionTest(testsupport::Contents::DemoData) {}
    void SetUp() override {
        testsupport::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        orders::registerWindows();
        ASSERT_NO_FATAL_FAILURE(logIn());
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('TS01', 'S', '测试供应商')");
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values ('TC01', 'C', '测试客户')");
        item("T01", "TS01", "6", "3", "1");
        item("T02", "TS01", "1", "2", "1");
        item("T03", "TS01", "5", "3", "0");
        item("T04", "OTHER", "1", "4", "1");
        exec("insert into ic_t_branch_stock (item_no, branch_no, stock_qty) values ('T01', '000', 17)");
        ASSERT_EQ(tx().commit(), 0);
    }

    void item(const std::string& no, const std::string& sup, const std::string& num1, const std::string& price,
              const std::string& flag) {
        exec("insert into bi_t_item_info (item_no, item_subno, item_name, unit_no, num1, price, base_price, "
             "sale_price, display_flag, sup_no) values ('" + no + "', 'S" + no + "', '商品" + no + "', '个', " +
             num1 + ", " + price + ", " + price + ", 1234.5, '" + flag + "', '" + sup + "')");
    }

    co_w_sheet_orderinfo& open(const std::string& parm) {
        return openWindow<co_w_sheet_orderinfo>("co_w_sheet_orderinfo", parm);
    }
    // The head's partner set without the head's own checks.
    void setPartner(co_w_sheet_orderinfo& w, const std::string& column, const std::string& code) {
        w.dw_1.SetItem(1, column, Value(code));
    }
    // The operator types into a line cell and presses Enter.
    int typeInto(co_w_sheet_orderinfo& w, long row, const std::string& column, const std::string& text) {
        return SessionTest::typeInto(w.dw_2, row, column, text);
    }
    void byCode(co_w_sheet_orderinfo& w, long row, const std::string& column, const std::string& data) {
        w.dw_2.TriggerEvent("ue_itemchanged", {Value(row), Value(column), Value(data)});
    }
    static std::string text(const Value& v) { return v.isNull() ? "NULL" : v.str(); }
};

// --- unit arithmetic on the big-unit columns (shown as the sheet layout does) ---

struct UnitCase {
    const char* what;
    const char* num1;       // "" null
    const char* qty;        // line before the edit ("" null)
    const char* price;
    const char* column;
    const char* typed;
    const char* qtyAfter, *priceAfter, *amountAfter, *other2After, *other3After;  // "NULL" null, "-" not checked
};

const UnitCase kUnitCases[] = {
    {"big-unit quantity", "6", "0", "2.5", "other2", "3", "18", "2.5", "45", "-", "45.0000"},
    {"amount on a quantity", "6", "12", "1", "other3", "30", "12", "2.5", "30", "2.0000", "-"},
    {"amount on a price", "6", "0", "2.5", "other3", "30", "12", "2.5", "30", "2.0000", "-"},
    {"amount on neither", "6", "0", "0", "other3", "30", "0", "0", "30", "0.0000", "-"},
    {"factor null", "", "0", "2", "order_qnty", "12", "12", "2", "24", "12.0000", "24.0000"},
    {"factor 0", "0", "0", "2", "order_qnty", "12", "12", "2", "24", "12.0000", "24.0000"},
    {"factor -2", "-2", "0", "2", "order_qnty", "12", "12", "2", "24", "12.0000", "24.0000"},
    {"factor 12", "12", "0", "2", "order_qnty", "18", "18", "2", "36", "1.5000", "36.0000"},
    {"big-unit quantity not a number", "6", "5", "2", "other2", "abc", "0", "2", "0", "-", "0.0000"},
    {"quantity on a null price", "6", "0", "", "order_qnty", "12", "12", "NULL", "NULL", "2.0000", "NULL"},
    {"price on a null quantity", "6", "", "0", "base_price", "4", "NULL", "4", "NULL", "-", "NULL"},
};

TEST_P(OrderSheetTest, UnitArithmeticKeepsSmallAndBigUnitsInStep) {
    auto& w = open("/PO");
    w.dw_2.Modify("other2.visible='1' other3.visible='1'");
    long row = 0;
    for (const UnitCase& c : kUnitCases) {
        SCOPED_TRACE(c.what);
        row = w.dw_2.InsertRow(0);
        auto dec = [](const char* s) { return *s ? Value(*Decimal::parse(s)) : Value::null(host::VType::Decimal); };
        w.dw_2.SetItem(row, "num1", dec(c.num1));
        w.dw_2.SetItem(row, "order_qnty", dec(c.qty));
        w.dw_2.SetItem(row, "base_price", dec(c.price));
        ASSERT_EQ(typeInto(w, row, c.column, c.typed), 1);
        auto check = [&](const char* col, const char* expected) {
            if (std::string(expected) == "-") return;
            Value v = w.dw_2.GetItem(row, col);
            if (std::string(expected) == "NULL") {
                EXPECT_TRUE(v.isNull()) << col << " = " << v.str();
            } else if (v.isText()) {
                EXPECT_EQ(v.str(), expected) << col;
            } else {
                EXPECT_EQ(text(v.as(host::VType::Decimal)), Decimal::parse(expected)->toString()) << col;
            }
        };
        check("order_qnty", c.qtyAfter);
        check("base_price", c.priceAfter);
        check("sub_amount", c.amountAfter);
        check("other2", c.other2After);
        check("other3", c.other3After);
    }
    EXPECT_TRUE(op.takeBoxes().empty());
}

// The operator's texts follow the quantity mask; the entry by code writes #0.0000.
TEST_P(OrderSheetTest, BigUnitTextsUseTheMaskForTheOperatorAndAFixedFormatByCode) {
    framework::gvar.numbermask = "#,##0.00";
    auto& w = open("/PO");
    w.dw_2.SetItem(1, "base_price", Value(Decimal(1)));
    ASSERT_EQ(typeInto(w, 1, "order_qnty", "1234.5"), 1);
    EXPECT_EQ(w.dw_2.GetItemString(1, "other3").str(), "1,234.50");
    EXPECT_EQ(w.dw_2.GetItemString(1, "other2").str(), "1,234.50");

    w.dw_2.SetItem(2, "num1", Value(Decimal(5)));
    w.dw_2.SetItem(2, "base_price", Value(Decimal(3)));
    byCode(w, 2, "order_qnty", "12");
    EXPECT_EQ(w.dw_2.GetItemString(2, "other2").str(), "2.4000");
    EXPECT_EQ(w.dw_2.GetItemString(2, "other3").str(), "36.0000");
    // The event never writes the value itself: the caller does.
    EXPECT_EQ(w.dw_2.GetItemDecimal(2, "order_qnty").dec(), Decimal(0));
    w.dw_2.SetItem(2, "order_qnty", Value(Decimal(12)));
    byCode(w, 2, "base_price", "1028.75");
    EXPECT_EQ(w.dw_2.GetItemString(2, "other3").str(), "12345.0000");
}

// --- the line entry by code -----------------------------------------------------------

TEST_P(OrderSheetTest, EntryByCodeSkipsTheItemChecksAndUsesTheGivenCode) {
    exec("update sys_t_system set sys_var_value = 'YES' where sys_var_id = 'POPI_CHECKITEM'");
    ASSERT_EQ(tx().commit(), 0);
    auto& w = open("/PO");
    ASSERT_EQ(w.is_popi_checkitem, "YES");
    setPartner(w, "sup_no", "TS01");
    // An item of another supplier, and one not in use: entered, no message.
    w.dw_2.SetItem(1, "item_no", Value("T04"));
    byCode(w, 1, "item_no", "T04");
    EXPECT_EQ(w.dw_2.GetItemString(1, "item_name").str(), "商品T04");
    EXPECT_EQ(w.dw_2.RowCount(), 2);
    w.dw_2.SetItem(2, "item_no", Value("T03"));
    byCode(w, 2, "item_no", "T03");
    EXPECT_EQ(w.dw_2.GetItemString(2, "item_name").str(), "商品T03");
    EXPECT_EQ(w.dw_2.GetItemDecimal(2, "base_price").dec(), Decimal(3));
    EXPECT_TRUE(op.takeBoxes().empty());
    EXPECT_TRUE(w.uo_1.cb_save.Enabled);
    EXPECT_FALSE(w.uo_1.cb_confirm.Enabled);

    // A code with blanks around it: the note and the stock are read for the
    // code without them.
    w.dw_2.SetItem(3, "item_no", Value(" T01 "));
    byCode(w, 3, "item_no", " T01 ");
    EXPECT_EQ(w.dw_2.GetItemString(3, "other1").str(), "1,234.50");
    EXPECT_EQ(w.dw_2.GetItemDecimal(3, "item_stock").dec(), Decimal(17));
    EXPECT_EQ(w.dw_2.GetItemDecimal(3, "num1").dec(), Decimal(6));
    EXPECT_TRUE(op.takeBoxes().empty());

    // Row 0 changes nothing; an unknown code empties the item columns.
    const long rows = w.dw_2.RowCount();
    byCode(w, 0, "item_no", "T01");
    EXPECT_EQ(w.dw_2.RowCount(), rows);
    w.dw_2.SetItem(rows, "item_no", Value("NOSUCH"));
    byCode(w, rows, "item_no", "NOSUCH");
    EXPECT_EQ(w.dw_2.GetItemString(rows, "item_no").str(), "");
    EXPECT_EQ(w.dw_2.RowCount(), rows + 1);  // appended before the look-up
    EXPECT_TRUE(op.takeBoxes().empty());
}

TEST_P(OrderSheetTest, EntryByCodeInASalesOrderWithoutCustomerLeavesTheCallersValue) {
    auto& w = open("/SS");
    w.dw_2.SetItem(1, "item_no", Value("T01"));
    byCode(w, 1, "item_no", "T01");
    auto boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "请先选择[销售订单]的客户！");
    EXPECT_EQ(boxes[0].icon, host::Icon::Exclamation);
    EXPECT_EQ(w.dw_2.GetItemString(1, "item_no").str(), "T01");
    EXPECT_TRUE(w.dw_2.GetItemString(1, "item_name").isNull());
    EXPECT_EQ(w.dw_2.RowCount(), 1);
}

// A code whose retail price cannot be read (here: the item's second code,
// which the look-up resolves but the item master has no row for) shows the
// database's text under the application's name and leaves the note and the
// stock alone; the item fill and the price stay.
TEST_P(OrderSheetTest, EntryByCodeWithoutARetailPriceToldUnderTheApplicationsName) {
    auto& w = open("/PO");
    framework::gvar.appname = "应用名称";
    w.dw_2.SetItem(1, "other1", Value("旧备注"));
    w.dw_2.SetItem(1, "item_stock", Value(Decimal(5)));
    w.dw_2.SetItem(1, "item_no", Value("ST01"));
    byCode(w, 1, "item_no", "ST01");
    auto boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "应用名称");
    EXPECT_EQ(boxes[0].icon, host::Icon::Information);
    EXPECT_EQ(w.dw_2.GetItemString(1, "item_no").str(), "T01");
    EXPECT_EQ(w.dw_2.GetItemDecimal(1, "base_price").dec(), Decimal(3));
    EXPECT_EQ(w.dw_2.GetItemString(1, "other1").str(), "旧备注");
    EXPECT_EQ(w.dw_2.GetItemDecimal(1, "item_stock").dec(), Decimal(5));
}

// --- the supplier quick order: question, progress, closing message --------------------

TEST_P(OrderSheetTest, QuickOrderShowsItsProgressStepByStep) {
    auto& w = open("/PO");
    setPartner(w, "sup_no", "TS01");
    op.answer("No");
    EXPECT_EQ(w.wf_short_setitem_sup("TS01"), 0);
    EXPECT_TRUE(op.progress().empty());
    EXPECT_EQ(w.dw_2.RowCount(), 1);
    op.takeBoxes();

    op.answer("Yes");
    EXPECT_EQ(w.wf_short_setitem_sup("NOBODY"), 0);
    EXPECT_TRUE(op.progress().empty());
    op.takeBoxes();

    op.answer("Yes");
    EXPECT_EQ(w.wf_short_setitem_sup("TS01"), 1);
    const auto& p = op.progress();
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].what, "begin");
    EXPECT_EQ(p[0].text, "系统正在处理......");
    const char* steps[] = {"系统正在处理1/3", "系统正在处理2/3", "系统正在处理3/3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p[i + 1].what, "step");
        EXPECT_EQ(p[i + 1].text, steps[i]);
        EXPECT_DOUBLE_EQ(p[i + 1].fraction, (i + 1) / 3.0);
    }
    EXPECT_EQ(p[4].what, "end");
    auto boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "检索完毕!");
    EXPECT_EQ(boxes[1].icon, host::Icon::Information);
    EXPECT_EQ(w.dw_2.RowCount(), 4);
    EXPECT_EQ(w.dw_2.GetItemString(3, "item_no").str(), "T03");
}

// --- saving -------------------------------------------------------------------------------

TEST_P(OrderSheetTest, AFailedSaveAnswersMinusOneWithTheFrameworksMessageOnly) {
    auto& w = open("/PO");
    setPartner(w, "sup_no", "TS01");
    ASSERT_EQ(typeInto(w, 1, "item_no", "T01"), 1);
    op.takeBoxes();
    exec("alter table co_t_order_main rename to co_t_order_main_away");
    ASSERT_EQ(tx().commit(), 0);
    EXPECT_EQ(w.wf_save_sheet(), -1);
    auto boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("单据保存失败"), std::string::npos);
    EXPECT_EQ(w.is_sheetno, "");
    exec("alter table co_t_order_main_away rename to co_t_order_main");
    ASSERT_EQ(tx().commit(), 0);
    EXPECT_EQ(w.wf_save_sheet(), 1);
    EXPECT_EQ(w.is_sheetno.substr(0, 2), "PO");
}

// A head whose line grid holds no line at all (so no current line) is not
// written; the head's update-start says nothing of it, only the framework's
// save reports the cancelled write.
TEST_P(OrderSheetTest, AHeadWithoutAnyLineIsNotWrittenSilently) {
    auto& w = open("/SS");
    setPartner(w, "customer_no", "TC01");
    while (w.dw_2.RowCount() > 0) w.dw_2.DeleteRow(1);
    ASSERT_LT(w.dw_2.GetRow(), 1);
    EXPECT_EQ(w.wf_save_sheet(), -1);
    auto boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "单据数据检查未通过，没有保存！");
    Value heads;
    ASSERT_EQ(tx().selectInto("select count(*) from co_t_order_main", {}, {&heads}), 0);
    EXPECT_EQ(heads.lng(), 0);
    EXPECT_EQ(w.is_sheetno, "");
}

// A deposit above the lines' total refuses the save; the message waits until
// the save's unit of work has rolled back (no lock held while it is read).
TEST_P(OrderSheetTest, ADepositAboveTheTotalIsToldOnceTheSaveHasRolledBack) {
    op.setBoxGuard(true);
    auto& w = open("/SS");
    setPartner(w, "customer_no", "TC01");
    ASSERT_EQ(typeInto(w, 1, "item_no", "T01"), 1);
    op.takeBoxes();
    w.dw_1.SetItem(1, "paid_amount", host::Dec(Value("99999")));
    EXPECT_EQ(w.wf_save_sheet(), -1);
    auto boxes = op.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "订金金额不能大于单据金额，请重新输入!");
    EXPECT_EQ(boxes[0].icon, host::Icon::Exclamation);
    EXPECT_TRUE(op.guardFailures().empty()) << op.guardFailures().front();
    Value heads;
    ASSERT_EQ(tx().selectInto("select count(*) from co_t_order_main", {}, {&heads}), 0);
    EXPECT_EQ(heads.lng(), 0);
}

// Every statement of the save, the delete and the approval fails in turn,
// then the commit: nothing of the unit stays, the operator is told once,
// the grids are as before, and doing it again writes it once.
TEST_P(OrderSheetTest, EveryStatementOfSaveDeleteAndApprovalFailsCleanly) {
    co_w_sheet_orderinfo* w = nullptr;
    std::string windowBefore;
    auto window = [&] {
        return w->is_sheetno + "/" + w->is_optype + "\n" + testsupport::gridText(w->dw_1) +
               testsupport::gridText(w->dw_2);
    };
    auto stored = [&] {
        return testsupport::rowsText(tx(), "select sheet_no, sup_no, approve_flag from co_t_order_main") +
               testsupport::rowsText(tx(), "select sheet_no, item_no, order_qnty from co_t_order_child "
                                           "order by item_no, order_qnty") +
               testsupport::rowsText(tx(), "select sheet_type, last_no from sys_t_sheet_counter");
    };
    auto fresh = [&] {
        for (const char* t : {"co_t_order_child", "co_t_order_main", "sys_t_sheet_counter"})
            ASSERT_GE(tx().execute(std::string("delete from ") + t, {}), 0) << tx().SQLErrText;
        ASSERT_EQ(tx().commit(), 0);
        w = &open("/PO");
        setPartner(*w, "sup_no", "TS01");
        ASSERT_EQ(typeInto(*w, 1, "item_no", "T01"), 1);
        ASSERT_EQ(typeInto(*w, 1, "order_qnty", "4"), 1);
        ASSERT_EQ(typeInto(*w, 2, "item_no", "T02"), 1);
        ASSERT_EQ(typeInto(*w, 2, "order_qnty", "0"), 1);
    };
    auto same = [&](const std::string& step) { EXPECT_EQ(window(), windowBefore) << step; };

    testsupport::FaultWalk save;
    save.prepare = [&] {
        fresh();
        windowBefore = window();
    };
    save.act = [&] { w->TriggerEvent("ue_save"); };
    save.database = stored;
    save.checkWindow = same;
    EXPECT_GE(testsupport::walkFaults(tx(), op, save), 4);

    // The approval removes the zero-quantity line and approves, in one unit.
    testsupport::FaultWalk approve;
    approve.prepare = [&] {
        fresh();
        ASSERT_EQ(w->wf_save_sheet(), 1);
        windowBefore = window();
    };
    approve.act = [&] { w->TriggerEvent("ue_approve"); };
    approve.database = stored;
    approve.checkWindow = [&](const std::string& step) {
        same(step);
        EXPECT_EQ(w->dw_1.markText("2"), "") << step;
    };
    EXPECT_GE(testsupport::walkFaults(tx(), op, approve), 2);

    testsupport::FaultWalk del;
    del.prepare = approve.prepare;
    del.act = [&] {
        op.answer("Yes");
        w->TriggerEvent("ue_delsheet");
    };
    del.database = stored;
    del.checkWindow = same;
    EXPECT_GE(testsupport::walkFaults(tx(), op, del), 2);
}

// Another workstation writes the same order while this one approves it:
// it holds the head (as a save of the head does) and then deletes the
// lines (as a deletion does), while the approval has removed the zero line
// and waits for the head. PostgreSQL breaks the deadlock by failing the
// approval (the first of the two to wait): the operator is told, in the
// system's words with the database's detail, once the unit has ended;
// nothing of the approval stays and the lines on screen are as before.
// SQLite lets one writer wait for the other: the approval comes after the
// deletion and finds its zero line gone, which it says.
TEST_P(OrderSheetTest, ConcurrentApprovalAndDeletionLeaveNothingHalfDoneAndAreTold) {
    co_w_sheet_orderinfo& w = open("/PO");
    setPartner(w, "sup_no", "TS01");
    ASSERT_EQ(typeInto(w, 1, "item_no", "T01"), 1);
    ASSERT_EQ(typeInto(w, 1, "order_qnty", "4"), 1);
    ASSERT_EQ(typeInto(w, 2, "item_no", "T02"), 1);
    ASSERT_EQ(typeInto(w, 2, "order_qnty", "0"), 1);
    ASSERT_EQ(w.wf_save_sheet(), 1);
    const std::string sheet = w.is_sheetno;
    const std::string linesBefore = testsupport::gridText(w.dw_2);
    std::string error;
    auto other = database().connectAgain(error);
    ASSERT_TRUE(other) << error;
    const bool pg = GetParam() == "postgresql";
    std::promise<void> holding;
    std::thread elsewhere([&] {
        db::UnitOfWork unit(*other);
        if (other->execute("update co_t_order_main set memo = 'elsewhere' where sheet_no = ?", {sheet}) < 0)
            ADD_FAILURE() << other->SQLErrText;
        holding.set_value();
        // Long enough for the approval to remove its zero line and wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (other->execute("delete from co_t_order_child where sheet_no = ?", {sheet}) < 0 ||
            other->execute("delete from co_t_order_main where sheet_no = ?", {sheet}) < 0)
            ADD_FAILURE() << other->SQLErrText;
        if (!unit.commit()) ADD_FAILURE() << unit.text();
    });
    holding.get_future().wait();
    const std::size_t before = op.boxes().size();
    w.TriggerEvent("ue_approve");
    elsewhere.join();
    ASSERT_EQ(op.boxes().size(), before + 1);
    const std::string told = op.boxes().back().text;
    if (pg) {
        EXPECT_EQ(told.rfind("单据审核失败！\r\n", 0), 0u) << told;
        EXPECT_NE(told.find("deadlock"), std::string::npos) << told;  // the database's own detail
    } else {
        EXPECT_EQ(told, "单据保存失败!\r\n\n删除数量为0的商品行失败，单据没有审核。\r\n" +
                            framework::changedElsewhereText(true));
    }
    EXPECT_EQ(w.dw_1.markText("2"), "");
    EXPECT_EQ(testsupport::gridText(w.dw_2), linesBefore);
    // The deletion went through; nothing of the approval is stored.
    EXPECT_EQ(count("select count(*) from co_t_order_main"), 0);
    EXPECT_EQ(count("select count(*) from co_t_order_child"), 0);
}

BACKOFFICE_INSTANTIATE_BACKENDS(OrderSheetTest);

}  // namespace
