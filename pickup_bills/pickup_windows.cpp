/*
 * Builds tree items, tests for a saved row and asks for a period on behalf of the pick-up bill
 * windows; the period dialog's answer comes back through the host message's StringParm.
 */
#include "pickup_bills/pickup_windows.h"

#include "host/message.h"
#include "host/window.h"

namespace pickup_bills {

using host::Value;

host::TreeViewItem treeItem(const std::string& label, const std::string& data, int picture, bool children) {
    host::TreeViewItem item;
    item.Label = label;
    item.Data = Value(data);
    item.PictureIndex = picture;
    item.SelectedPictureIndex = picture;
    item.Children = children;
    return item;
}

long savedRow(host::DataWindow& dw) {
    const long row = dw.GetRow();
    if (row <= 0) return 0;
    // Column 0 asks for the status of the row as a whole, so a newly inserted row is refused too.
    if (dw.GetItemStatus(row, 0, host::Buffer::Primary) != host::ItemStatus::NotModified) {
        tell("数据未保存！");
        return 0;
    }
    return row;
}

bool askPeriod(Value& from, Value& to) {
    // The dialog answers "yyyy-mm-dd" of the first day and of the last, or
    // "" when cancelled.
    host::Message().StringParm.clear();
    if (host::Open("vrel_sm_w_salesheet_batch_date") != 1) return false;
    const std::string answer = host::Message().StringParm;
    // Two ten-character dates need at least 20 characters; whatever stands between them is
    // ignored.
    if (answer.size() < 20) return false;
    const Value fromText(answer.substr(0, 10)), toText(answer.substr(answer.size() - 10));
    if (!host::IsDate(fromText).boolean() || !host::IsDate(toText).boolean()) return false;
    from = host::fn::DateTime(host::fn::Date(fromText), Value(host::Time{}));
    // A last day of 2024-03-31 gives 2024-04-01 00:00:00, which keeps entries made during that day
    // inside the period.
    to = host::fn::DateTime(host::RelativeDate(host::fn::Date(toText), Value(1L)), Value(host::Time{}));
    return true;
}

}  // namespace pickup_bills
