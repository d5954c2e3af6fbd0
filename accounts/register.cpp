/*
 * Binds the window name that both sheet entries in module() carry to its class.
 */
#include "accounts/register.h"

#include "accounts/rp_w_pay_record.h"
#include "grids/grids.h"
#include "host/window.h"

namespace accounts {

void registerWindows() {
    grids::registerAll();
    host::WindowRegistry::add<rp_w_pay_record>("rp_w_pay_record");
}

}  // namespace accounts
