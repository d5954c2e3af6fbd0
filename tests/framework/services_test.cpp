// The global services: text helpers, sheet numbers, approval, system
// variables and settings, sign-in, the code chooser.
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "fixture.h"
#include "framework/chooser.h"
#include "framework/sheet_helpers.h"
#include "framework/tables.h"
#include "host/ini.h"

using framework::gfunc;
using framework::gvar;

namespace {

// Parts count from 1. Position 0, a position past the end, an empty separator and an empty text
// give "" and no error. A double separator still makes a part: "a|b||d" splits into a, b, an empty
// part and d, so part 3 is "" and part 4 is "d". The multi-byte row shows that Chinese text
// between separators comes back whole.
TEST(Xsubs, PartsOfAText) {
    struct Case {
        const char* text;
        const char* sep;
        int n;
        const char* want;
    } cases[] = {
        {"PO2612210001/PO", "/", 1, "PO2612210001"},
        {"PO2612210001/PO", "/", 2, "PO"},
        {"PO2612210001/PO", "/", 3, ""},    // past the last part
        {"/SS", "/", 1, ""},                // empty number of a new sheet
        {"/SS", "/", 2, "SS"},
        {"a|b||d", "|", 3, ""},
        {"a|b||d", "|", 4, "d"},
        {"客户^仓库^0.9", "^", 2, "仓库"},
        {"abc", "/", 1, "abc"},
        {"abc", "/", 0, ""},
        {"abc", "", 1, ""},
        {"", "/", 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gfunc.pub_f_xsubs(c.text, c.sep, c.n), c.want) << c.text << " " << c.sep << " " << c.n;
}

// A database failure is told with the database's code and text; the kinds
// the operator can act on get a line in the system's words above them.
TEST(DbErrorText, KindsInTheSystemsWordsAboveTheDatabasesCodeAndText) {
    const struct {
        long code;
        const char* headline;  // "" for none
    } cases[] = {
        {2627, "数据库中已有相同编号的记录"},
        {8115, "数值超出了数据库能保存的范围"},
        {1205, "其他工作站正在修改相同的数据"},
        {208, ""},
    };
    for (const auto& c : cases) {
        const std::string text = framework::dbErrorText(c.code, "the database's own words");
        // The code line and the text line must follow each other directly, joined by CR LF, for
        // headed and unheaded kinds alike.
        EXPECT_NE(text.find("错误代码：" + std::to_string(c.code) + "\r\n错误信息：the database's own words"),
                  std::string::npos)
            << text;
        // rfind with position 0 can only match at the very start, so it works as a starts-with
        // test. Code 208 has no headline, and its text must open with the code line itself.
        if (*c.headline) EXPECT_EQ(text.rfind(c.headline, 0), 0u) << text;
        else EXPECT_EQ(text.rfind("错误代码：", 0), 0u) << text;
    }
}

TEST(Normalise, NullStaysNullAndValuesAreRounded) {
    EXPECT_TRUE(gfunc.pub_f_dec2dec(host::Value::null(host::VType::Decimal)).isNull());
    // As doubles, 0.1 + 0.2 is slightly more than 0.3, so this equality holds only because the
    // value is rounded.
    EXPECT_EQ(gfunc.pub_f_dec2dec(host::Value(0.1 + 0.2)).dec(), *host::Decimal::parse("0.3"));
    // Four decimal places are kept: the 5 in the fifth place of 2.00005 rounds up to 2.0001.
    EXPECT_EQ(gfunc.pub_f_dec2dec(host::Value(*host::Decimal::parse("2.00005"))).dec(), *host::Decimal::parse("2.0001"));
    EXPECT_TRUE(gfunc.pub_f_str2str(host::Value::null(host::VType::String)).isNull());
    EXPECT_EQ(gfunc.pub_f_str2str(host::Value("01    ")).str(), "01");
    // Only trailing blanks are cut. Leading ones belong to the text and stay.
    EXPECT_EQ(gfunc.pub_f_str2str(std::string("  [01]仓库  ")), "  [01]仓库");
}

// Adds nothing to the shared fixture. It gives these tests a suite name of their own, which the
// macro at the end of the file needs to run them on the database backends.
class Services : public fwtest::FrameworkTest {};

TEST_P(Services, SheetNumbersCountPerTypeAndDayAndComeBackOnRollback) {
    std::string error;
    // A number is the type code, six digits for the day and a four-digit counter: PO + 261221 +
    // 0001. PO and SS count separately, so the first SS is 0001 although two PO numbers are
    // already drawn.
    EXPECT_EQ(framework::drawSheetNumber(tx(), "PO", error), "PO2612210001") << error;
    EXPECT_EQ(framework::drawSheetNumber(tx(), "PO", error), "PO2612210002");
    EXPECT_EQ(framework::drawSheetNumber(tx(), "SS", error), "SS2612210001");
    // The commit fixes PO at 2 and SS at 1. Without it the rollback below would also undo these
    // draws, and the next PO number would be 0001 again.
    ASSERT_EQ(tx().commit(), 0);
    // A unit that rolls back gives its number back.
    EXPECT_EQ(framework::drawSheetNumber(tx(), "PO", error), "PO2612210003");
    tx().rollback();
    EXPECT_EQ(framework::drawSheetNumber(tx(), "PO", error), "PO2612210003");
    ASSERT_EQ(tx().commit(), 0);
    // A new day starts again at 1.
    EXPECT_EQ(framework::drawSheetNumber(tx(), "PO", error, "261222"), "PO2612220001");
    // Codes that cannot start a sheet number.
    EXPECT_EQ(framework::drawSheetNumber(tx(), "", error), "");
    EXPECT_EQ(framework::drawSheetNumber(tx(), "P'O", error), "");
    EXPECT_EQ(framework::drawSheetNumber(tx(), "TOOLONG", error), "");
}

TEST_P(Services, TwoWorkstationsNeverDrawTheSameNumber) {
    std::string error;
    // Each thread gets a connection of its own to the same database, so the two draws compete in
    // the database as two workstations would.
    auto a = database().connectAgain(error);
    ASSERT_TRUE(a) << error;
    auto b = database().connectAgain(error);
    ASSERT_TRUE(b) << error;
    constexpr int kEach = 25;
    std::vector<std::string> got[2];
    std::string failure[2];
    // Draws and commits one number at a time. A thread writes only to its own slot of got and
    // failure, so no lock is needed. On failure it keeps the draw's message, or the transaction's
    // error text if the commit failed, then rolls back and stops.
    auto worker = [&](host::Transaction* t, int who) {
        for (int i = 0; i < kEach; ++i) {
            std::string e;
            std::string no = framework::drawSheetNumber(*t, "PO", e);
            if (no.empty() || t->commit() != 0) {
                failure[who] = e.empty() ? t->SQLErrText : e;
                t->rollback();
                return;
            }
            got[who].push_back(no);
        }
    };
    std::thread ta(worker, a.get(), 0), tb(worker, b.get(), 1);
    ta.join();
    tb.join();
    // Failures are checked here, after both joins, so nothing reads the slots while a thread may
    // still write them.
    ASSERT_EQ(failure[0], "");
    ASSERT_EQ(failure[1], "");
    std::set<std::string> all(got[0].begin(), got[0].end());
    all.insert(got[1].begin(), got[1].end());
    // The set drops duplicates, so 2 x 25 = 50 entries mean no number was drawn twice. The numbers
    // have a fixed width and sort as text, and a highest one of 0050 shows that none was skipped.
    EXPECT_EQ(all.size(), 2u * kEach);
    EXPECT_EQ(*all.rbegin(), "PO2612210050");
}

TEST_P(Services, ApprovalIsConditionalAndHappensOnce) {
    exec("insert into co_t_order_main (sheet_no, trans_no, approve_flag) values ('PO2612210001', 'P', '0')");
    ASSERT_EQ(tx().commit(), 0);
    EXPECT_EQ(gfunc.pub_f_if_sheetapproved("co_t_order_main", "PO2612210001"), "0");
    EXPECT_TRUE(gfunc.pub_f_approve("PO2612210001", "co_t_order_main"));
    // A successful approval shows no message. The refusals below each have an OK queued beforehand
    // for their box.
    EXPECT_TRUE(op.boxes().empty());
    EXPECT_EQ(gfunc.pub_f_if_sheetapproved("co_t_order_main", "PO2612210001"), "1");
    // A second workstation approving the same sheet is refused.
    op.answer("OK");
    EXPECT_FALSE(gfunc.pub_f_approve("PO2612210001", "co_t_order_main"));
    ASSERT_EQ(op.boxes().size(), 1u);
    EXPECT_NE(op.lastBox()->text.find("已审核"), std::string::npos);
    // Unknown sheets and tables outside the fixed list.
    op.answer("OK");
    EXPECT_FALSE(gfunc.pub_f_approve("PO2612219999", "co_t_order_main"));
    op.answer("OK");
    EXPECT_FALSE(gfunc.pub_f_approve("PO2612210001", "sa_t_operator_i"));
    // "-1" stands apart from "0" and "1", so a table name outside the list cannot be mistaken for
    // an unapproved sheet.
    EXPECT_EQ(gfunc.pub_f_if_sheetapproved("sa_t_operator_i; drop table x", "PO2612210001"), "-1");
    // The refused calls changed nothing: one row carries the flag, from the one approval that
    // succeeded.
    EXPECT_EQ(count("select count(*) from co_t_order_main where approve_flag = '1'"), 1);
}

TEST_P(Services, SignInChecksTheSaltedHash) {
    std::string message;
    // A wrong password and an unknown operator show the same message. Only the result value tells
    // them apart.
    EXPECT_EQ(framework::login(tx(), "0001", "wrong", message), framework::LoginResult::WrongPassword);
    EXPECT_EQ(message, "操作员编码或密码不正确！");
    // A failed sign-in leaves the global operator data empty. It is filled, together with the
    // branch, only on success.
    EXPECT_EQ(gvar.operinfo.operid, "");
    EXPECT_EQ(framework::login(tx(), "9999", "secret", message), framework::LoginResult::UnknownOperator);
    EXPECT_EQ(message, "操作员编码或密码不正确！");
    // The password is never stored as typed.
    EXPECT_EQ(count("select count(*) from sa_t_operator_i where pwd_hash like '%secret%'"), 0);
    EXPECT_EQ(framework::login(tx(), "0001", "secret", message), framework::LoginResult::Ok);
    EXPECT_EQ(gvar.operinfo.operid, "0001");
    EXPECT_EQ(gvar.operinfo.name, "张三");
    EXPECT_EQ(gvar.g_branch_no, "01");
    exec("update sa_t_operator_i set oper_status = '0' where oper_id = '0001'");
    // The password is right here, so the status alone turns the operator away.
    EXPECT_EQ(framework::login(tx(), "0001", "secret", message), framework::LoginResult::Disabled);
}

TEST_P(Services, SettingsComeFromTheFileAndTheSystemTable) {
    // The unique tag keeps test runs on one machine from sharing a settings file.
    auto file = std::filesystem::temp_directory_path() / ("fw-settings-" + testsupport::uniqueTag() + ".ini");
    ASSERT_EQ(host::SetProfileString(file.string(), "app_env", "apptitle", "连锁管理"), 1);
    ASSERT_EQ(host::SetProfileString(file.string(), "app_env", "order_valid_day", "7"), 1);
    ASSERT_EQ(host::SetProfileString(file.string(), "app_env", "stock_check", "1"), 1);
    ASSERT_EQ(host::SetProfileString(file.string(), "app_env", "query_day", "not a number"), 1);
    // order_valid_day stands in both places with different values, 7 in the file and 15 in the
    // table, so the result shows which source wins.
    exec("insert into sys_t_system (sys_var_id, sys_var_value) values ('order_valid_day', '15')");
    exec("insert into sys_t_system (sys_var_id, sys_var_value) values ('POPI_CHECKITEM', 'YES')");
    ASSERT_EQ(tx().commit(), 0);
    framework::loadSettings(&tx(), file.string());
    // The file can go at once, because the checks below read values already loaded into gvar.
    // initfile keeps the path even so.
    std::filesystem::remove(file);
    EXPECT_EQ(gvar.apptitle, "连锁管理");
    EXPECT_EQ(gvar.order_valid_day, 15);  // the system table wins over the file
    EXPECT_TRUE(gvar.stock_check);
    EXPECT_EQ(gvar.query_day, 30);        // a bad value keeps the default
    EXPECT_EQ(gvar.initfile, file.string());
    EXPECT_EQ(gfunc.pub_f_get_sysvar("POPI_CHECKITEM"), "YES");
    EXPECT_EQ(gfunc.pub_f_get_sysvar("no_such_variable"), "");
}

TEST_P(Services, ChooserAnswersTheChosenRowsOrNothing) {
    for (const char* code : {"S001", "S002", "C001"})
        exec("insert into bi_t_supcust_info (supcust_no, supcust_flag, sup_name) values (?, ?, ?)",
             {code, std::string(code).substr(0, 1), std::string("伙伴") + code});
    ASSERT_EQ(tx().commit(), 0);
    const std::string select =
        "select supcust_no, sup_name, supcust_flag from bi_t_supcust_info order by supcust_no";
    // Several choices, narrowed by the operator's text.
    op.onDialog("pub_w_choose_code", [](host::Window& w) {
        auto& c = dynamic_cast<framework::pub_w_choose_code&>(w);
        EXPECT_EQ(c.Title, "选择伙伴");
        EXPECT_EQ(c.dw_list.RowCount(), 2);  // the caller's filter leaves the suppliers
        // The typed text is in lower case and still finds S002. Clearing it brings both suppliers
        // back, so rows 1 and 2 can be selected.
        c.sle_filter.OperatorType("s002");
        ASSERT_EQ(c.dw_list.RowCount(), 1);
        c.sle_filter.OperatorType("");
        c.dw_list.SelectRow(1, true);
        c.dw_list.SelectRow(2, true);
        c.cb_ok.OperatorClick();
    });
    EXPECT_EQ(gfunc.pub_f_choose_code("选择伙伴", "grid", select, "supcust_no", "sup_name", "Y",
                                      "supcust_flag = 'S'", "sup_name_t.text='名称'"),
              1);
    // The answer travels in the message object: key^name for each row, with | between rows.
    EXPECT_EQ(host::Message().StringParm, "S001^伙伴S001|S002^伙伴S002");
    // Key only, one choice.
    op.onDialog("pub_w_choose_code", [](host::Window& w) {
        auto& c = dynamic_cast<framework::pub_w_choose_code&>(w);
        // With no caller's filter the order is C001, S001, S002, so row 3 is S002. In single
        // choice the current row counts and nothing has to be selected. Naming the key column
        // twice leaves out the ^name part.
        c.dw_list.SetRow(3);
        c.cb_ok.OperatorClick();
    });
    gfunc.pub_f_choose_code("选择", "grid", select, "supcust_no", "supcust_no", "N", "", "");
    EXPECT_EQ(host::Message().StringParm, "S002");
    // Cancelled.
    op.onDialog("pub_w_choose_code", [](host::Window& w) {
        dynamic_cast<framework::pub_w_choose_code&>(w).cb_cancel.OperatorClick();
    });
    // Cancelling gives 0 and also empties StringParm, so the answer of the previous choice does
    // not linger.
    EXPECT_EQ(gfunc.pub_f_choose_code("选择", "grid", select, "supcust_no", "sup_name", "N", "", ""), 0);
    EXPECT_EQ(host::Message().StringParm, "");
    // A text that is not a select is refused before any dialog opens.
    op.answer("OK");
    EXPECT_EQ(gfunc.pub_f_choose_code("选择", "grid", "delete from bi_t_supcust_info", "supcust_no", "", "N", "", ""),
              -1);
    EXPECT_EQ(count("select count(*) from bi_t_supcust_info"), 3);
}

// GoogleTest runs TEST_P cases only for suites that are instantiated, so without this line none of
// the Services tests would run.
BACKOFFICE_INSTANTIATE_BACKENDS(Services);

}  // namespace
