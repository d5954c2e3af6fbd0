/*
 * Gathers the status line's operator, branch and database from the framework's globals, one branch
 * query and the settings.
 */
#include "app/session.h"

#include "framework/global.h"

namespace app {

SessionInfo currentSession(host::Transaction& tx, const Settings& s) {
    SessionInfo info;
    const auto& g = framework::gvar;
    info.operCode = QString::fromStdString(g.operinfo.operid);
    info.branchNo = QString::fromStdString(g.g_branch_no);
    info.operName = QString::fromStdString(g.operinfo.name).trimmed();
    host::Value branch;
    if (tx.selectInto("SELECT branch_name FROM bi_t_branch_info WHERE branch_no = ?", {host::Value(g.g_branch_no)}, {&branch}) == 0)
        info.branchName = QString::fromStdString(branch.str()).trimmed();
    // Ends the transaction the query ran in, so tx must hold no unsaved changes when this is
    // called.
    tx.rollback();
    info.database = QString::fromStdString(s.describeDatabase());
    return info;
}

}  // namespace app
