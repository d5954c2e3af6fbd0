/*
 * Checks an operator's sign-in and maintains the operator and window-right rows. The four-argument
 * login reads the operator's row, verifies the password, then looks at the status, and writes the
 * shared gvar only once all three have passed; the shorter overload runs the same path and drops
 * the message. Adding an operator and granting or revoking a right each go through writeUnit as
 * one statement in one db::UnitOfWork.
 */
#include "framework/login.h"

#include "data/system_reads.h"
#include "db/password.h"
#include "db/unit_of_work.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "framework/tables.h"
#include "host/text.h"

namespace framework {

namespace {

using host::text::trimSpace;

// One statement as a unit of work of its own: 0, or -1 (rolled back) with
// the database's text in `error`.
int writeUnit(host::Transaction& tx, const std::string& sql, const host::Values& params, std::string& error) {
    // A return before commit leaves the unit to roll back as it goes out of scope.
    db::UnitOfWork unit(tx);
    // Only a negative result is a failure: a delete that matches no row still commits and answers
    // 0, so revoking a right twice succeeds.
    if (tx.execute(sql, params) < 0) {
        error = tx.SQLErrText;
        return -1;
    }
    if (!unit.commit()) {
        error = unit.text();
        return -1;
    }
    return 0;
}

}  // namespace

LoginResult login(host::Transaction& tx, const std::string& operCode, const std::string& password,
                  std::string& message) {
    std::string code = trimSpace(operCode);
    if (code.empty()) {
        message = "请输入操作员编码！";
        return LoginResult::UnknownOperator;
    }
    host::Value name, branch, hash, status;
    int rc = data::readOperatorSignIn(tx, host::Value(code), name, branch, hash, status);
    if (rc < 0) {
        message = "数据库错误：\r\n" + dbErrorText(tx);
        tx.rollback();
        return LoginResult::DatabaseError;
    }
    // The same answer for an unknown code and a wrong password, and the
    // same time: an unknown code is checked against a decoy hash, so that
    // the answer's delay does not tell which codes exist.
    static const std::string decoy = db::hashPassword("decoy");
    // A row whose hash is null counts as not known and is refused, but since rc is 0 the result is
    // WrongPassword; UnknownOperator needs rc 100.
    const bool known = rc == 0 && !hash.isNull();
    const bool matches = db::verifyPassword(password, known ? trimSpace(hash.str()) : decoy);
    if (!known || !matches) {
        message = "操作员编码或密码不正确！";
        return rc == 100 ? LoginResult::UnknownOperator : LoginResult::WrongPassword;
    }
    // Looked at only after the password matched, so a wrong password on a disabled operator gets
    // the general answer and does not reveal the status. A null status passes as active; "1 " is
    // trimmed and passes too, "0" is refused.
    if (!status.isNull() && trimSpace(status.str()) != "1") {
        message = "操作员[" + code + "]已停用，不能登录！";
        return LoginResult::Disabled;
    }
    gvar.operinfo.operid = code;
    gvar.operinfo.name = trimSpace(name.str());
    gvar.operinfo.branch = trimSpace(branch.str());
    gvar.g_branch_no = gvar.operinfo.branch;
    message.clear();
    return LoginResult::Ok;
}

LoginResult login(host::Transaction& tx, const std::string& operCode, const std::string& password) {
    std::string m;
    return login(tx, operCode, password, m);
}

int addOperator(host::Transaction& tx, const std::string& operCode, const std::string& name,
                const std::string& branch, const std::string& password, std::string& error) {
    return writeUnit(tx,
                     std::string("insert into ") + systab::kOperator +
                         " (oper_id, oper_name, branch_no, pwd_hash, oper_status) values (?, ?, ?, ?, '1')",
                     {trimSpace(operCode), name, branch, db::hashPassword(password)}, error);
}

int grantWindow(host::Transaction& tx, const std::string& operCode, const std::string& windowClass,
                std::string& error) {
    return writeUnit(tx, std::string("insert into ") + systab::kOperRight + " (oper_id, win_name) values (?, ?)",
                     {trimSpace(operCode), trimSpace(windowClass)}, error);
}

int revokeWindow(host::Transaction& tx, const std::string& operCode, const std::string& windowClass,
                 std::string& error) {
    return writeUnit(tx,
                     std::string("delete from ") + systab::kOperRight + " where oper_id = ? and win_name = ?",
                     {trimSpace(operCode), trimSpace(windowClass)}, error);
}

}  // namespace framework
