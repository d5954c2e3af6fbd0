// The operator's text of a database failure: the kind in the system's
// words, the database's detail below it.
#include <gtest/gtest.h>

#include "db/error_text.h"
#include "db/unit_of_work.h"
#include "tests/support/backends.h"

namespace {

// The same code can lead to different wordings, so the state has to be weighed too: 50000 with
// 08006 reads as a lost connection, while 50000 with 58000 falls to the general text that quotes
// the number.
TEST(ErrorText, NamesTheKindAndKeepsTheDetail) {
    struct Case {
        long code;
        const char* state;
        const char* head;
    };
    const Case cases[] = {
        {1205, "40P01", "其他工作站正在修改相同的数据"},   // PostgreSQL deadlock
        {1205, "40001", "其他工作站正在修改相同的数据"},   // serialization failure
        {1222, "55P03", "其他工作站正在修改相同的数据"},   // SQLite busy / locked
        {8115, "22003", "数值超出了数据库能保存的范围"},
        {2627, "23505", "数据库中已有相同编号的记录"},
        {50000, "08006", "与数据库的连接已中断"},
        {-1, "08003", "与数据库的连接已中断"},
        {547, "23503", "数据库操作失败（错误代码 547）"},
        {50000, "58000", "数据库操作失败（错误代码 50000）"},
    };
    for (const auto& c : cases) {
        // The head is matched only at position 0, so wording may follow it on the first line.
        std::string t = db::errorText(c.code, c.state, "the server's text");
        EXPECT_EQ(t.rfind(c.head, 0), 0u) << c.state << ": " << t;
        // Without a line break, find gives npos, npos + 1 wraps to 0, and the whole text is
        // compared, which fails because the head is still in it.
        EXPECT_EQ(t.substr(t.find('\n') + 1), "the server's text") << c.state;
    }
    EXPECT_EQ(db::errorText(547, "23503", "").find('\n'), std::string::npos) << "no empty detail line";
}

class ErrorTextDb : public testsupport::BackendTest {};

TEST_P(ErrorTextDb, ADuplicateKeyAndAFailedCommitAreTold) {
    ASSERT_EQ(tx().execute("create table t_err (code " + type("char(4)") + " not null primary key)", {}), 0);
    ASSERT_EQ(tx().execute("insert into t_err values ('A')", {}), 0);
    // Committed before the unit opens, so the row is already in place when the same key is
    // inserted again.
    ASSERT_EQ(tx().commit(), 0);
    {
        // The braces end this uncommitted unit before the next one opens on the same transaction.
        db::UnitOfWork unit(tx());
        EXPECT_LT(tx().execute("insert into t_err values ('A')", {}), 0);
        std::string t = db::errorText(tx());
        EXPECT_EQ(t.rfind("数据库中已有相同编号的记录", 0), 0u) << t;
        EXPECT_NE(t.find('\n'), std::string::npos) << "the database's detail follows";
    }
    tx().armFaults({0, true});
    // With the fault armed the insert must still succeed; it is the commit that has to fail, and
    // the text is then taken from the unit.
    db::UnitOfWork unit(tx());
    ASSERT_EQ(tx().execute("insert into t_err values ('B')", {}), 0);
    ASSERT_FALSE(unit.commit());
    EXPECT_EQ(db::errorText(unit).rfind("数据库操作失败（错误代码 50000）", 0), 0u) << db::errorText(unit);
    tx().disarmFaults();
}

BACKOFFICE_INSTANTIATE_BACKENDS(ErrorTextDb);

}  // namespace
