// The window host's event rules as the windows rely on them.
#include <gtest/gtest.h>

#include "host/controls.h"
#include "host/ui.h"
#include "host/window.h"

using namespace host;

namespace {

class HostRules : public ::testing::Test {
protected:
    ScriptedOperator op;
    ScopedOperator scoped{op};
    void SetUp() override { resetWindows(); }
    void TearDown() override {
        resetWindows();
        EXPECT_TRUE(op.failures().empty()) << (op.failures().empty() ? "" : op.failures().front());
    }
};

// A dialog that finishes its opening in a posted event, as dialogs do
// when their open script must not wait for the list to fill.
class PostOpenDialog : public Window {
public:
    CommandButton cb_ok{"cb_ok", "确定"};
    bool filled = false;
    PostOpenDialog() : Window("w_post_open") {
        Type = WindowType::Response;
        add(cb_ok);
        on("ue_postopen", [this](const Values&) {
            filled = true;
            return Value(0);
        });
        cb_ok.on("clicked", [this](const Values&) {
            CloseWithReturn(this, Parm(std::string(filled ? "filled" : "empty")));
            return Value(0);
        });
    }
    long open() override {
        PostEvent("ue_postopen");
        return 0;
    }
};

class Opener : public Window {
public:
    CommandButton cb_open{"cb_open", "打开"};
    std::string answer;
    Opener() : Window("w_opener") {
        add(cb_open);
        cb_open.on("clicked", [this](const Values&) {
            OpenWithParm("w_post_open", Parm(std::string("x")));
            answer = Message().StringParm;
            return Value(0);
        });
    }
};

// Records its events; the framework's ancestors and the sheets extend
// destroy as they extend the other window events.
class LoggingWindow : public Window {
public:
    static inline std::vector<std::string> log;
    LoggingWindow() : Window("w_logging") {}
    long create() override { return note("create"); }
    long open() override { return note("open"); }
    long closequery() override { return note("closequery"); }
    long close() override { return note("close"); }
    long destroy() override { return note("destroy"); }

private:
    long note(const char* e) {
        log.push_back(e);
        return 0;
    }
};

}  // namespace

TEST_F(HostRules, DestroyRunsOnceAfterClose) {
    WindowRegistry::add<LoggingWindow>("w_logging");
    LoggingWindow::log.clear();
    Window* w = nullptr;
    ASSERT_EQ(Open("w_logging", &w), 1);
    EXPECT_EQ(w->TriggerEvent("destroy").lng(), 0);  // an event of every window
    LoggingWindow::log.clear();
    EXPECT_EQ(Close(w), 1);
    EXPECT_EQ(LoggingWindow::log, (std::vector<std::string>{"closequery", "close", "destroy"}));
}

// A list searched after an entry goes on from the top: the windows select
// their entry with the start index 1, also when it is the first one.
TEST(ListSearch, FindItemGoesOnFromTheTop) {
    DropDownListBox l("ddlb_branch");
    for (const char* t : {"[01] 总仓", "[02] 一店", "[03] 二店"}) l.AddItem(t);
    EXPECT_EQ(l.FindItem("[02]", 1), 2);
    EXPECT_EQ(l.FindItem("[01]", 1), 1);  // after the first, then from the top
    EXPECT_EQ(l.FindItem("[03]", 3), 3);
    EXPECT_EQ(l.FindItem("[09]", 1), 0);
    EXPECT_EQ(l.SelectItem("[01]", 1), 1);
    EXPECT_EQ(l.Text(), "[01] 总仓");
    DropDownListBox empty("ddlb_empty");
    EXPECT_EQ(empty.FindItem("x", 1), 0);
}

// The operator meets a modal dialog only after the events its opening
// posted have run: the dialog's own loop runs them before any input, also
// when the dialog is opened from inside another event.
TEST_F(HostRules, ModalDialogRunsItsPostedEventsBeforeTheOperatorActs) {
    WindowRegistry::add<PostOpenDialog>("w_post_open");
    WindowRegistry::add<Opener>("w_opener");
    bool seenFilled = false;
    auto act = [&](Window& w) {
        seenFilled = dynamic_cast<PostOpenDialog&>(w).filled;
        dynamic_cast<PostOpenDialog&>(w).cb_ok.OperatorClick();
    };
    // Opened outside any event.
    op.onDialog("w_post_open", act);
    ASSERT_EQ(OpenWithParm("w_post_open", Parm(std::string("x"))), 1);
    EXPECT_TRUE(seenFilled);
    EXPECT_EQ(Message().StringParm, "filled");

    // Opened by a button of another window (the caller's event is running).
    Window* w = nullptr;
    ASSERT_EQ(Open("w_opener", &w), 1);
    seenFilled = false;
    op.onDialog("w_post_open", act);
    dynamic_cast<Opener*>(w)->cb_open.OperatorClick();
    EXPECT_TRUE(seenFilled);
    EXPECT_EQ(dynamic_cast<Opener*>(w)->answer, "filled");

    // A dialog named as a sheet of the frame still blocks and answers.
    WindowRegistry::add("w_frame_audit", [] {
        auto f = std::make_unique<Window>("w_frame_audit");
        f->Type = WindowType::Frame;
        return f;
    });
    Window* f = nullptr;
    ASSERT_EQ(Open("w_frame_audit", &f), 1);
    op.onDialog("w_post_open", act);
    Message().StringParm.clear();
    ASSERT_EQ(OpenSheetWithParm("w_post_open", Parm(std::string("x")), f), 1);
    EXPECT_EQ(Message().StringParm, "filled");
    EXPECT_TRUE(f->sheets().empty());
}
