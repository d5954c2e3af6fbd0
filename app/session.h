// The signed-in session as the status line shows it.
#pragma once

#include "app/main_frame.h"
#include "app/settings.h"
#include "host/transaction.h"

namespace app {

// The operator (code and name), the branch (code and name) and the database.
SessionInfo currentSession(host::Transaction& tx, const Settings& s);

}  // namespace app
