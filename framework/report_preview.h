// The print preview pub_w_report_preview: a sheet of the main frame opened
// with a pub_s_report. It shows the handed grid (rep_name as the
// document's title) in the front-end's preview, from which the operator
// prints, and closes when the preview is done. The grid is shown as it
// stands: the query windows hand over a grid that already carries its
// stored column layout.
#pragma once

#include "framework/structures.h"
#include "framework/windows.h"

namespace framework {

class pub_w_report_preview : public w_master {
public:
    pub_w_report_preview();
    long open() override;

    // What the last opening received (tests).
    const pub_s_report& report() const { return report_; }

private:
    pub_s_report report_;
};

}  // namespace framework
