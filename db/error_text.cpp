// The operator's text of a database failure.
#include "db/error_text.h"

#include "db/transaction.h"
#include "db/unit_of_work.h"

namespace db {

// The first matching test wins, and either the SQLSTATE or the number is enough: code 1205 with an
// empty state is a Conflict, and so is 1205 with state "08006", because the connection test comes
// later.
ErrorKind errorKind(long dbCode, const std::string& state) {
    if (state == "40P01" || state == "40001" || state == "55P03" || dbCode == 1205 || dbCode == 1222)
        return ErrorKind::Conflict;
    if (state == "22003" || dbCode == 8115) return ErrorKind::NumericOverflow;
    if (state == "23505" || dbCode == 2627) return ErrorKind::DuplicateKey;
    // Searching backwards from position 0 can match only at the start, so this tests the class
    // prefix: "08006" matches, "40801" does not.
    if (state.rfind("08", 0) == 0) return ErrorKind::ConnectionLost;
    return ErrorKind::Other;
}

std::string errorText(long dbCode, const std::string& state, const std::string& detail) {
    std::string head;
    switch (errorKind(dbCode, state)) {
        case ErrorKind::Conflict:
            head = "其他工作站正在修改相同的数据，本次操作没有完成，请稍后重试。";
            break;
        case ErrorKind::NumericOverflow:
            head = "数值超出了数据库能保存的范围，本次操作没有完成。";
            break;
        case ErrorKind::DuplicateKey:
            head = "数据库中已有相同编号的记录，本次操作没有完成。";
            break;
        case ErrorKind::ConnectionLost:
            head = "与数据库的连接已中断，本次操作没有完成，请重新连接后再试。";
            break;
        case ErrorKind::Other:
            head = "数据库操作失败（错误代码 " + std::to_string(dbCode) + "），本次操作没有完成。";
            break;
    }
    if (detail.empty()) return head;
    return head + "\n" + detail;
}

std::string errorText(const host::Transaction& tx) {
    // The cast gives null for any other kind of transaction. The state is then empty and the
    // number alone decides, so ConnectionLost, which is recognised by state only, cannot result.
    const auto* sql = dynamic_cast<const SqlTransaction*>(&tx);
    return errorText(tx.SQLDBCode, sql ? sql->SQLState : std::string(), tx.SQLErrText);
}

std::string errorText(const UnitOfWork& unit) { return errorText(unit.code(), unit.sqlState(), unit.text()); }

}  // namespace db
