// No lock is held while the operator reads a box: what the framework tells
// about a failed unit of work shows once the outermost unit has ended. Each
// case has a second workstation write, with short waits, at the moment the
// box shows; on SQLite a unit still open holds the whole database, on
// PostgreSQL the rows it wrote.
#include <memory>

#include "db/transaction.h"
#include "db/unit_of_work.h"
#include "fixture.h"
#include "framework/func.h"
#include "framework/windows.h"
#include "tests/support/test_sheet.h"

using framework::gfunc;

namespace {

const testsupport::TestSheetLayout kLayout{"t_bx_head_dw", "t_bx_line_dw", "t_bx_head", "t_bx_line", "qty"};

class w_box_sheet : public testsupport::test_sheet {
public:
    w_box_sheet() : test_sheet("w_box_sheet", kLayout) {}
};

class NoLockWhileABoxWaits : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        fwtest::FrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        installTestSheet<w_box_sheet>(kLayout, "w_box_sheet");
        if (HasFatalFailure()) return;
        exec("insert into t_bx_head (sheet_no, oper_id, approve_flag) values ('TS0001', '0001', '0')");
        exec("insert into sys_t_sheet_counter (sheet_type, last_day, last_no) values ('TS', '261221', 1)");
        ASSERT_EQ(tx().commit(), 0);
        db::Settings s = database().settings();
        s.busyTimeoutMs = 300;
        std::string error;
        other_ = db::connect(s, error);
        ASSERT_TRUE(other_) << error;
        if (backend() == "postgresql") {
            ASSERT_EQ(other_->execute("set lock_timeout = '300ms'", {}), 0) << other_->SQLErrText;
            ASSERT_EQ(other_->commit(), 0);
        }
    }
    void TearDown() override {
        other_.reset();
        fwtest::FrameworkTest::TearDown();
    }

    // Every box is answered by the second workstation's writes to the rows
    // that the cases lock: the stored sheet's head and the counter of "TS".
    void writeWhileBoxesShow() {
        op.setHandler([this](const host::ShownBox& b) {
            const bool ok =
                other_->execute("update t_bx_head set memo = 'other' where sheet_no = 'TS0001'", {}) == 0 &&
                other_->execute("update sys_t_sheet_counter set last_no = last_no where sheet_type = 'TS'", {}) == 0 &&
                other_->commit() == 0;
            told_.push_back(b.text + (ok ? "" : " [locked: " + other_->SQLErrText + "]"));
            if (!ok) other_->rollback();
            return 1;
        });
    }
    // The caller's own unit: it holds the stored sheet's head row.
    void lockHead() {
        ASSERT_EQ(tx().execute("update t_bx_head set memo = 'mine' where sheet_no = 'TS0001'", {}), 0)
            << tx().SQLErrText;
    }
    void expectToldUnlocked(std::size_t count) {
        ASSERT_EQ(told_.size(), count);
        for (const std::string& t : told_) EXPECT_EQ(t.find("[locked"), std::string::npos) << t;
    }

    std::unique_ptr<db::SqlTransaction> other_;
    std::vector<std::string> told_;
};

// A number that cannot be drawn inside the caller's unit (the day's numbers
// are used up): told once the caller has rolled back.
TEST_P(NoLockWhileABoxWaits, NumberNotDrawnIsToldAfterTheCallersUnit) {
    exec("insert into sys_t_sheet_counter (sheet_type, last_day, last_no) values ('TSAB', '261221', 9999)");
    ASSERT_EQ(tx().commit(), 0);
    writeWhileBoxesShow();
    {
        db::UnitOfWork unit(tx());
        lockHead();
        EXPECT_EQ(gfunc.pub_f_get_sheeno("TSAB"), "");
        EXPECT_TRUE(told_.empty()) << "told while the unit was open";
    }
    expectToldUnlocked(1);
    EXPECT_NE(told_[0].find("取单据号失败"), std::string::npos) << told_[0];
}

// An approval that fails inside the caller's unit (the sheet is approved
// already): told once the caller has rolled back.
TEST_P(NoLockWhileABoxWaits, FailedApprovalIsToldAfterTheCallersUnit) {
    exec("update t_bx_head set approve_flag = '1' where sheet_no = 'TS0001'");
    ASSERT_EQ(tx().commit(), 0);
    writeWhileBoxesShow();
    {
        db::UnitOfWork unit(tx());
        lockHead();
        EXPECT_FALSE(gfunc.pub_f_approve("TS0001", "t_bx_head"));
        EXPECT_TRUE(told_.empty()) << "told while the unit was open";
    }
    expectToldUnlocked(1);
    EXPECT_NE(told_[0].find("单据审核失败"), std::string::npos) << told_[0];
}

// A save refused by the sheet's own check after the number was drawn (the
// counter row is locked by then): the check's message and nothing else,
// shown once the save's unit has ended.
TEST_P(NoLockWhileABoxWaits, SaveRefusedByACheckIsToldAfterItsUnit) {
    host::Window* w = nullptr;
    ASSERT_EQ(framework::openSheet("w_box_sheet", "", &w), 1);
    auto* sheet = dynamic_cast<w_box_sheet*>(w);
    ASSERT_TRUE(sheet);
    sheet->dw_1.SetItem(1, "oper_id", host::Value(std::string()));  // required
    sheet->dw_2.SetItem(1, "item_no", host::Value(std::string("A001")));
    sheet->dw_2.SetItem(1, "qty", host::Value(host::Decimal(2)));
    writeWhileBoxesShow();
    EXPECT_EQ(sheet->wf_save("TS"), -1);
    expectToldUnlocked(1);
    EXPECT_NE(told_[0].find("不能为空"), std::string::npos) << told_[0];
    EXPECT_EQ(sheet->is_sheetno, "");
}

// A save that fails in the database inside the caller's unit (an approval
// that saves first): told once the caller's unit has ended.
TEST_P(NoLockWhileABoxWaits, FailedSaveInsideTheCallersUnitIsToldAfterIt) {
    host::Window* w = nullptr;
    ASSERT_EQ(framework::openSheet("w_box_sheet", "", &w), 1);
    auto* sheet = dynamic_cast<w_box_sheet*>(w);
    ASSERT_TRUE(sheet);
    sheet->dw_2.SetItem(1, "item_no", host::Value(std::string("A001")));
    sheet->dw_1.SetItem(1, "oper_id", host::Value(std::string("0001")));
    sheet->dw_2.SetItem(1, "qty", host::Value(host::Decimal(5000)));  // over the table's check
    writeWhileBoxesShow();
    {
        db::UnitOfWork unit(tx());
        lockHead();
        EXPECT_EQ(sheet->wf_save("TS"), -1);
        EXPECT_TRUE(told_.empty()) << "told while the unit was open";
    }
    expectToldUnlocked(1);
    EXPECT_NE(told_[0].find("单据保存失败"), std::string::npos) << told_[0];
}

}  // namespace

BACKOFFICE_INSTANTIATE_BACKENDS(NoLockWhileABoxWaits);
