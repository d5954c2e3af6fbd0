// The line import against what a typed line must be: quantities held to
// the rules of a typed one, the heading line, the line ends of a file, and
// a large file read line by line.
#include <chrono>
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "framework/windows.h"
#include "host/value.h"
#include "tests/support/test_sheet.h"

namespace {

const testsupport::TestSheetLayout kLayout{"t_im_head_dw", "t_im_line_dw", "t_im_head", "t_im_line", "qty"};

class w_import_sheet : public testsupport::test_sheet {
public:
    w_import_sheet() : test_sheet("w_import_sheet", kLayout) {}
};

class ImportTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        fwtest::FrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        installTestSheet<w_import_sheet>(kLayout, "w_import_sheet");
        if (HasFatalFailure()) return;
        exec("insert into bi_t_item_info (item_no, item_subno, item_name, unit_no, display_flag)"
             " values ('6901', 'K1', '可乐', '瓶', '1')");
        ASSERT_EQ(tx().commit(), 0);
        host::Window* w = nullptr;
        ASSERT_EQ(framework::openSheet("w_import_sheet", "/TS", &w), 1);
        sheet_ = dynamic_cast<w_import_sheet*>(w);
        ASSERT_NE(sheet_, nullptr);
        file_ = std::filesystem::temp_directory_path() / ("fw-import-" + testsupport::uniqueTag() + ".txt");
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove(file_, ec);
        fwtest::FrameworkTest::TearDown();
    }
    // Imports a file of these bytes; answers the lines taken and keeps the
    // closing message.
    long import(const std::string& bytes) {
        {
            std::ofstream out(file_, std::ios::binary);
            out << bytes;
        }
        op.answer("OK");
        const long taken = sheet_->wf_import(file_.string());
        message_ = op.lastBox() ? op.lastBox()->text : "";
        return taken;
    }
    std::vector<std::string> items() {
        std::vector<std::string> out;
        for (long r = 1; r <= sheet_->dw_2.RowCount(); ++r) {
            const host::Value v = sheet_->dw_2.GetItemString(r, "item_no");
            if (!v.isNull() && !v.str().empty()) out.push_back(v.str());
        }
        return out;
    }

    w_import_sheet* sheet_ = nullptr;
    std::filesystem::path file_;
    std::string message_;
};

// A quantity that a typed entry refuses is refused and named: more digits
// than the line tables and the database hold, more places than a quantity
// has; a number written another way is read as the number.
TEST_P(ImportTest, QuantitiesAreHeldToTheRulesOfATypedOne) {
    const bool sqlite = backend() == "sqlite";
    const std::string whole = sqlite ? "11" : "14";  // 15 exact digits, or decimal(18,4)
    struct Case {
        const char* line;
        const char* refusal;  // "" taken
    } cases[] = {
        {"A01,12345678901234567890", "数量超出范围"},
        {"A02,1e18", "数量超出范围"},
        {"A03,1.23456", "数量最多4位小数"},
        {"A04,99999999999.9999", ""},
        {"A05,1.50000", ""},
        {"A06,-1", "数量不能小于0"},
        {"A07,2", ""},
    };
    std::string bytes;
    for (const Case& c : cases) bytes += std::string(c.line) + "\r\n";
    EXPECT_EQ(import(bytes), 3);
    EXPECT_EQ(items(), (std::vector<std::string>{"A04", "A05", "A07"}));
    EXPECT_NE(message_.find("共7行，导入3行，未接受4行"), std::string::npos) << message_;
    int lineNo = 0;
    for (const Case& c : cases) {
        ++lineNo;
        const std::string named = "第" + std::to_string(lineNo) + "行：" + c.line;
        if (*c.refusal)
            EXPECT_NE(message_.find(named + "（" + c.refusal), std::string::npos) << c.line << "\n" << message_;
        else
            EXPECT_EQ(message_.find(named), std::string::npos) << c.line << "\n" << message_;
    }
    EXPECT_NE(message_.find("整数部分最多" + whole + "位"), std::string::npos) << message_;
    EXPECT_EQ(sheet_->dw_2.GetItemDecimal(2, "qty").dec(), *host::Decimal::parse("1.5"));
}

// A first line is a heading only when it is no line of an item: a known
// item with an unreadable quantity is named as not read.
TEST_P(ImportTest, AFirstLineIsAHeadingOnlyWhenItIsNoItemLine) {
    EXPECT_EQ(import(host::utf8ToGbk("商品编码,数量\r\n6901,2\r\n")), 1);
    EXPECT_NE(message_.find("共1行，导入1行"), std::string::npos) << message_;
    EXPECT_EQ(message_.find("第1行"), std::string::npos) << message_;

    EXPECT_EQ(import(host::utf8ToGbk("6901,两箱\r\nA001,3\r\n")), 1);
    EXPECT_NE(message_.find("共2行，导入1行"), std::string::npos) << message_;
    EXPECT_NE(message_.find("无法读取"), std::string::npos) << message_;
    EXPECT_NE(message_.find("第1行：6901,两箱"), std::string::npos) << message_;
    // Found by its second code as well.
    EXPECT_EQ(import("K1,abc\r\n"), 0);
    EXPECT_NE(message_.find("第1行：K1,abc"), std::string::npos) << message_;
}

// Line ends as files have them: CR LF, LF, and CR alone; a UTF-8 file with
// its mark, and a GBK file.
TEST_P(ImportTest, LinesEndWithCrLfLfOrCrAlone) {
    EXPECT_EQ(import("A01,1\rA02,2\rA03,3"), 3);
    EXPECT_NE(message_.find("共3行，导入3行"), std::string::npos) << message_;
    EXPECT_EQ(import("A04,1\nA05,2\r\nA06,3\r\rA07,4\n"), 4);
    EXPECT_EQ(items(), (std::vector<std::string>{"A01", "A02", "A03", "A04", "A05", "A06", "A07"}));
    EXPECT_EQ(import("\xEF\xBB\xBF" "商品编码,数量\r\nA08,1\r\n"), 1);
    EXPECT_EQ(import(host::utf8ToGbk("编码\t数量\rA09\t2\r备注行\r")), 1);
    EXPECT_NE(message_.find("第3行：备注行"), std::string::npos) << message_;
}

// A file just under the limit is read line by line within seconds; the
// sheet keeps what it took, the file is never held whole.
TEST_P(ImportTest, ALargeFileIsReadLineByLine) {
    std::string bytes;
    const std::string refused = "REFUSE,1\r\n";
    bytes.reserve(15u << 20);
    // The sheet refuses these lines: the read itself is what is timed.
    bytes += "A01,1\r\n";
    while (bytes.size() + 2 * refused.size() < (15u << 20)) bytes += "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
    bytes += "A02,2\r\n";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(import(bytes), 2);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    // A build with the address sanitizer reads several times slower.
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(seconds, 150);
#else
    EXPECT_LT(seconds, 30);
#endif
    EXPECT_EQ(items(), (std::vector<std::string>{"A01", "A02"}));
    EXPECT_NE(message_.find("共2行，导入2行"), std::string::npos) << message_;
    // The progress went on in steps, not once a line.
    EXPECT_LT(op.progress().size(), 200u);
}

}  // namespace

BACKOFFICE_INSTANTIATE_BACKENDS(ImportTest);
