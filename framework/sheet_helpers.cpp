/*
 * Free functions that put the host's value, clock and message-box calls, and the database layer's
 * failure texts, into the forms sheet windows use. They keep no state of their own; the box title
 * is read from gvar at the time of the call. Both dbErrorText overloads end in failureText, which
 * decides whether a plain-words line goes above the raw code and text.
 */
#include "framework/sheet_helpers.h"

#include <exception>

#include "db/error_text.h"
#include "db/transaction.h"
#include "db/unit_of_work.h"
#include "framework/global.h"
#include "host/functions.h"
#include "host/text.h"

namespace framework {

std::string cellText(const host::Value& v) { return v.isNull() ? std::string() : host::text::trimSpace(v.str()); }

host::Value decimalOrNull(const host::Value& v) {
    // The null carries the Decimal type, so a null of another type does not pass its own type on.
    if (v.isNull()) return host::Value::null(host::VType::Decimal);
    if (v.type() == host::VType::Decimal) return v;
    try {
        return host::Value(v.dec());
    } catch (const std::exception&) {
        // A value that dec() cannot convert becomes null here, so callers test for null instead of
        // catching.
        return host::Value::null(host::VType::Decimal);
    }
}

void tell(const std::string& text) { host::MessageBox(gvar.apptitle, text); }

bool askYesNo(const std::string& text, int defaultButton) {
    return host::MessageBox(gvar.apptitle, text, host::Icon::Question, host::Buttons::YesNo, defaultButton) == 1;
}

host::DateTime startOfToday() { return host::DateTime{host::clockNow().date, host::Time{}}; }

host::Value stampNow() {
    host::DateTime now = host::clockNow();
    now.time.micro = 0;
    return host::Value(now);
}

namespace {

// The database's code and text, below the system's words for the kinds of
// failure the operator can act on (another workstation, a number too
// large, a duplicate number, a lost connection).
std::string failureText(long code, const std::string& state, const std::string& text) {
    std::string detail = "错误代码：" + std::to_string(code) + "\r\n错误信息：" + text;
    // An unclassified failure has no wording of its own, so the code and text stand alone.
    if (db::errorKind(code, state) == db::ErrorKind::Other) return detail;
    const std::string full = db::errorText(code, state, std::string());
    return full + "\r\n" + detail;
}

}  // namespace

std::string dbErrorText(const host::Transaction& tx) {
    // SQLState exists only on the SQL transaction type; for another kind the state stays empty and
    // the classification rests on the code.
    const auto* sql = dynamic_cast<const db::SqlTransaction*>(&tx);
    return failureText(tx.SQLDBCode, sql ? sql->SQLState : std::string(), tx.SQLErrText);
}

std::string dbErrorText(long code, const std::string& text) { return failureText(code, std::string(), text); }

std::string changedElsewhereText(bool approving) {
    return approving ? "单据已在其他工作站修改，本次审核没有完成。请关闭单据后重新打开！"
                     : "单据已在其他工作站修改，本次修改没有保存。请关闭单据后重新打开！";
}

void tellAfterUnit(host::Transaction& tx, const std::string& text, host::Icon icon) {
    const std::string title = gvar.apptitle;
    // The lambda holds copies of title and text because it may run after this function and its
    // caller's strings are gone.
    db::afterUnit(tx, [title, text, icon] { host::MessageBox(title, text, icon); });
}

}  // namespace framework
