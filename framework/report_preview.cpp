/*
 * Turns the grid handed over in the message into a preview print job and closes the sheet within
 * the same open call.
 */
#include "framework/report_preview.h"

#include "host/datawindow.h"
#include "host/ui.h"
#include "host/window.h"

namespace framework {

pub_w_report_preview::pub_w_report_preview() : w_master("pub_w_report_preview") {
    Type = host::WindowType::Sheet;
    Title = "打印预览";
}

long pub_w_report_preview::open() {
    if (auto* r = host::Message().object<pub_s_report>()) report_ = *r;
    if (report_.dw_2) {
        SetTitle(report_.rep_name.empty() ? "打印预览" : report_.rep_name);
        host::PrintJob job;
        job.title = report_.rep_name;
        job.preview = true;
        job.content = report_.dw_2->renderText();
        job.grids.push_back(report_.dw_2);
        host::ui().print(job);
    }
    // Also reached when the message brought no grid, so such an opening ends at once without a
    // print job.
    host::Close(this);
    return host::defaultResult();
}

}  // namespace framework
