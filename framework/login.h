// Signing in: the operator's code and password against the salted hash in
// the operators table; a successful sign-in fills gvar.operinfo and the
// operator's branch.
#pragma once

#include <string>

#include "host/transaction.h"

namespace framework {

enum class LoginResult { Ok, UnknownOperator, WrongPassword, Disabled, DatabaseError };

// Checks the code and password. On Ok fills gvar.operinfo (operid, name,
// branch) and gvar.g_branch_no; otherwise gvar is left as it was and
// `message` holds the text to show the operator.
LoginResult login(host::Transaction& tx, const std::string& operCode, const std::string& password,
                  std::string& message);
LoginResult login(host::Transaction& tx, const std::string& operCode, const std::string& password);

// Administration and tests: an operator with a password (stored hashed) and
// a right to a window class ("*" every class). Each commits. 0 or -1.
int addOperator(host::Transaction& tx, const std::string& operCode, const std::string& name,
                const std::string& branch, const std::string& password, std::string& error);
int grantWindow(host::Transaction& tx, const std::string& operCode, const std::string& windowClass,
                std::string& error);
int revokeWindow(host::Transaction& tx, const std::string& operCode, const std::string& windowClass,
                 std::string& error);

}  // namespace framework
