/*
 * Pairs window types with their class-name strings in the host's window registry. Nothing here
 * registers itself at static initialisation, so registerWindows has to run before code looks one
 * of these windows up by name.
 */
#include "framework/register.h"

#include "framework/bi_w_item_choose.h"
#include "framework/chooser.h"
#include "framework/colvalue.h"
#include "framework/main_frame.h"
#include "framework/report_preview.h"
#include "framework/sheet_setup.h"
#include "host/window.h"

namespace framework {

void registerWindows() {
    host::WindowRegistry::add<sys_w_main_frame>("sys_w_main_frame");
    host::WindowRegistry::add<pub_w_choose_code>("pub_w_choose_code");
    host::WindowRegistry::add<pub_w_colvalue>("pub_w_colvalue");
    host::WindowRegistry::add<bi_w_item_choose>("bi_w_item_choose");
    host::WindowRegistry::add<pub_w_report_preview>("pub_w_report_preview");
    host::WindowRegistry::add<pub_w_sheet_setup>("pub_w_sheet_setup");
}

}  // namespace framework
