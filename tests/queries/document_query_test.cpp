// The document query's window as painted.
#include <gtest/gtest.h>

#include "host/controls.h"
#include "queries/register.h"
#include "queries/st_w_flow_query.h"
#include "queries/st_w_parent_query.h"

namespace {

bool hasDefaultButton(host::Window& w) {
    for (host::Control* c : w.controls())
        if (auto* b = dynamic_cast<host::CommandButton*>(c); b && b->Default) return true;
    return false;
}

// Enter presses a window's default button: the business-flow query runs
// its query by it, the document query has none.
TEST(DocumentQueryWindow, EnterRunsNoQuery) {
    queries::registerWindows();
    queries::st_w_flow_query flow;
    EXPECT_TRUE(hasDefaultButton(flow));
    queries::st_w_parent_query document;
    EXPECT_FALSE(hasDefaultButton(document));
}

}  // namespace
