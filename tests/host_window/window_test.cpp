// Windows, events, the Message object and the scripted operator.
#include <gtest/gtest.h>

#include "host/controls.h"
#include "host/ui.h"
#include "host/window.h"

using namespace host;

namespace {

// Shared by the window classes and the handlers below, which append to it as they run. The tests
// compare it whole, so both content and order count.
std::vector<std::string> g_log;

// Gives each test a scripted operator and an empty set of windows. Windows are reset before and
// after, so none left open by one test is seen by the next.
class Fixture : public ::testing::Test {
protected:
    ScriptedOperator op;
    // Declared after op, so it is destroyed first and never outlives the operator it refers to.
    ScopedOperator scoped{op};
    void SetUp() override {
        g_log.clear();
        resetWindows();
    }
    void TearDown() override { resetWindows(); }
};

// A sheet whose ue_a posts ue_b and goes on after posting.
class PostingWindow : public Window {
public:
    PostingWindow() : Window("w_posting") {
        // Declares an event without a script, so that posting it from open() names a known event.
        declare("ue_postopen");
        on("ue_a", [this](const Values&) {
            // The argument travels with the posted event. "a-end" is logged before "b:arg" because
            // posting only queues the event.
            PostEvent("ue_b", {Value("arg")});
            g_log.push_back("a-end");
            return Value(0);
        });
        on("ue_b", [](const Values& a) {
            g_log.push_back("b:" + a.at(0).str());
            return Value(0);
        });
    }
    long open() override {
        PostEvent("ue_postopen");
        g_log.push_back("open");
        return 0;
    }
};

// A modal dialog that answers what its OK button was told to answer.
class AnswerDialog : public Window {
public:
    CommandButton cb_ok{"cb_ok", "确定"};
    std::string received;
    Parm answer;
    AnswerDialog() : Window("w_answer") {
        Type = WindowType::Response;
        add(cb_ok);
        cb_ok.on("clicked", [this](const Values&) {
            // Closes the dialog and leaves the answer in Message, where the caller reads it after
            // its open call returns.
            CloseWithReturn(this, answer);
            return Value(0);
        });
    }
    long open() override {
        // Taken during open(), because CloseWithReturn later puts the answer into the same Message
        // object.
        received = Message().StringParm;
        return 0;
    }
};

class KeepingWindow : public Window {
public:
    bool keep = true;
    KeepingWindow() : Window("w_keeping") {}
    // 1 refuses the close and 0 allows it. Tests switch keep to try both on one window.
    long closequery() override { return keep ? 1 : 0; }
    long close() override {
        g_log.push_back("close");
        return 0;
    }
};

}  // namespace

TEST_F(Fixture, PostedEventRunsAfterTheCurrentEvent) {
    WindowRegistry::add<PostingWindow>("w_posting");
    Window* w = nullptr;
    ASSERT_EQ(Open("W_Posting", &w), 1);  // class names ignore case
    ASSERT_NE(w, nullptr);
    // Drops the "open" entry logged while the window was opening, so only ue_a and ue_b are
    // compared.
    g_log.clear();
    w->TriggerEvent("ue_a");
    EXPECT_EQ(g_log, (std::vector<std::string>{"a-end", "b:arg"}));
    // The queue was already emptied when TriggerEvent returned, without an explicit
    // runPostedEvents().
    EXPECT_EQ(postedEventCount(), 0u);
    EXPECT_EQ(w->PostEvent("no_such_event"), -1);
}

TEST_F(Fixture, PostedEventsWaitForTheOutermostEvent) {
    EventObject inner("inner"), outer("outer");
    inner.on("ue_x", [](const Values&) { g_log.push_back("x"); return Value(0); });
    inner.on("ue_post", [&](const Values&) {
        inner.PostEvent("ue_x");
        g_log.push_back("inner-end");
        return Value(0);
    });
    outer.on("ue_run", [&](const Values&) {
        // The end of ue_post is not the end of the outermost event, so "x" has to wait until
        // ue_run has logged "outer-end".
        inner.TriggerEvent("ue_post");  // nested: the queue waits
        g_log.push_back("outer-end");
        return Value(0);
    });
    outer.TriggerEvent("ue_run");
    EXPECT_EQ(g_log, (std::vector<std::string>{"inner-end", "outer-end", "x"}));
}

TEST_F(Fixture, EventsPostedToAClosedOrDestroyedObjectAreDropped) {
    {
        EventObject gone("gone");
        gone.on("ue_x", [](const Values&) { g_log.push_back("ran"); return Value(0); });
        // Locals are destroyed in reverse order, so scope ends while gone still exists. The event
        // must not run then either, or "ran" would be logged.
        EventScope scope;
        gone.PostEvent("ue_x");
    }
    // gone no longer exists here; running the queue has to skip its event and not call into a
    // destroyed object.
    runPostedEvents();
    EXPECT_TRUE(g_log.empty());

    // A window that closes itself in open: its posted open event never runs.
    class SelfClosing : public Window {
    public:
        SelfClosing() : Window("w_self") { on("ue_later", [](const Values&) { g_log.push_back("later"); return Value(0); }); }
        long open() override {
            PostEvent("ue_later");
            // The window closes while its own open() is running. The object must outlive this
            // call, since the script still returns through it.
            Close(this);
            g_log.push_back("after-close");  // a script goes on after Close(this)
            return 0;
        }
    };
    // Starts as a non-null dummy, so the null check below proves that Open() cleared it. The
    // answer is still 1, because opening itself succeeded.
    Window* w = reinterpret_cast<Window*>(1);
    EXPECT_EQ(Open(std::make_unique<SelfClosing>(), &w), 1);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"after-close"}));
    EXPECT_TRUE(OpenWindows().empty());
}

TEST_F(Fixture, EventWithoutScriptAnswersTheMessageReturnValue) {
    EventObject o("o");
    o.declare("ue_none");
    EXPECT_EQ(o.TriggerEvent("ue_none").lng(), 0);
    // Message().ReturnValue is the answer of a declared event that has no script: 0 at first, 7
    // after this line. An undeclared name answers -1 regardless.
    Message().ReturnValue = Value(7);
    EXPECT_EQ(o.TriggerEvent("ue_none").lng(), 7);
    EXPECT_EQ(o.TriggerEvent("not_an_event").lng(), -1);
}

TEST_F(Fixture, ModalDialogAnswerReachesTheCallerThroughMessage) {
    // Pairs an answer with a check of the Message field it should arrive in: text, number,
    // structure or object pointer. The checks run inside the caller's script, right after the
    // dialog has closed.
    struct Case {
        Parm answer;
        std::function<void()> check;
    };
    // Only the address of marker matters: it travels as a PowerObject pointer and is cast back
    // before comparing, never used as an object.
    int marker = 42;
    std::vector<Case> cases = {
        {Parm("OK"), [] { EXPECT_EQ(Message().StringParm, "OK"); }},
        {Parm(2.5), [] { EXPECT_DOUBLE_EQ(Message().DoubleParm, 2.5); }},
        {Parm::object(std::string("结构")), [] { ASSERT_NE(Message().object<std::string>(), nullptr);
                                                  EXPECT_EQ(*Message().object<std::string>(), "结构"); }},
        {Parm(reinterpret_cast<PowerObject*>(&marker)), [&] {
             // The pointer form of any_cast gives null on a wrong type instead of throwing, so the
             // assertion can report it.
             auto* p = std::any_cast<PowerObject*>(&Message().PowerObjectParm);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(reinterpret_cast<int*>(*p), &marker);
         }},
    };
    for (auto& c : cases) {
        resetWindows();
        auto dlg = std::make_unique<AnswerDialog>();
        // Ownership moves into OpenWithParm below, so a plain pointer is kept for reaching the
        // dialog while it is open.
        AnswerDialog* d = dlg.get();
        d->answer = c.answer;
        std::string seenInDialog;
        // Queued before the dialog opens, because opening blocks and runs this action in the
        // meantime. Clicking OK inside it is what ends the dialog.
        op.onDialog("w_answer", [&](Window& w) {
            EXPECT_EQ(&w, d);
            EXPECT_TRUE(IsOpenWindow(d));
            seenInDialog = d->received;
            d->cb_ok.OperatorClick();
        });
        // The caller's script: opens the dialog and reads the answer after it.
        EventObject caller("caller");
        bool afterDialog = false;
        caller.on("clicked", [&](const Values&) {
            EXPECT_EQ(OpenWithParm(std::move(dlg), Parm("参数")), 1);
            afterDialog = true;
            EXPECT_FALSE(IsOpenWindow(d));  // blocked until the dialog closed
            c.check();
            return Value(0);
        });
        caller.TriggerEvent("clicked");
        EXPECT_TRUE(afterDialog);
        // The parameter reached the dialog's open() even though the answer replaced the Message
        // contents afterwards.
        EXPECT_EQ(seenInDialog, "参数");
        EXPECT_EQ(op.pendingDialogs(), 0u);
    }
}

TEST_F(Fixture, ModalDialogWithoutQueuedActionFailsLoudly) {
    auto dlg = std::make_unique<AnswerDialog>();
    // No action was queued with onDialog, so nobody could close the dialog. The call throws
    // instead of waiting, and the failure is also recorded under the dialog's name.
    EXPECT_THROW(OpenWithParm(std::move(dlg), Parm("x")), UnhandledDialog);
    ASSERT_EQ(op.failures().size(), 1u);
    EXPECT_NE(op.failures()[0].find("w_answer"), std::string::npos);
}

TEST_F(Fixture, MessageBoxesAreRecordedAndAnswered) {
    // Answers are used up in this order, one per box. They may be a button number or a button's
    // name: "yes" is button 1 of YesNo.
    op.answer(2).answer("yes").answer(0);
    EXPECT_EQ(MessageBox("提示", "是否保存?", Icon::Question, Buttons::YesNoCancel, 3), 2);
    EXPECT_EQ(MessageBox("提示", "继续?", Icon::Question, Buttons::YesNo, 2), 1);
    EXPECT_EQ(MessageBox("提示", "默认", Icon::Exclamation, Buttons::OKCancel, 2), 2);  // 0 = default button
    ASSERT_EQ(op.boxes().size(), 3u);
    // The record keeps what the box showed together with the answer given, so the default button 3
    // and the chosen button 2 stay apart.
    const ShownBox& b = op.boxes()[0];
    EXPECT_EQ(b.title, "提示");
    EXPECT_EQ(b.text, "是否保存?");
    EXPECT_EQ(b.icon, Icon::Question);
    EXPECT_EQ(b.buttons, Buttons::YesNoCancel);
    EXPECT_EQ(b.defaultButton, 3);
    EXPECT_EQ(b.answer, 2);
    EXPECT_TRUE(op.failures().empty());
}

TEST_F(Fixture, UnansweredMessageBoxFailsTheTest) {
    CommandButton cb("cb_save");
    bool after = false;
    cb.on("clicked", [&](const Values&) {
        MessageBox("错误", "保存失败", Icon::StopSign);
        after = true;  // never reached: the box had no answer
        return Value(0);
    });
    // The exception leaves through the "clicked" handler and OperatorClick, so the script stops at
    // the box. The failure is recorded as well and carries the box's text.
    EXPECT_THROW(cb.OperatorClick(), UnansweredBox);
    EXPECT_FALSE(after);
    ASSERT_EQ(op.failures().size(), 1u);
    EXPECT_NE(op.failures()[0].find("保存失败"), std::string::npos);

    // An answer that is not a button of the box fails too.
    op.answer("Cancel");
    EXPECT_THROW(MessageBox("t", "x", Icon::Information, Buttons::YesNo), UnansweredBox);
    // A handler answers what the queue does not.
    op.setHandler([](const ShownBox& b) { return b.buttons == Buttons::YesNo ? 2 : 0; });
    EXPECT_EQ(MessageBox("t", "q", Icon::Question, Buttons::YesNo), 2);
    EXPECT_THROW(MessageBox("t", "ok box"), UnansweredBox);
}

TEST_F(Fixture, UnregisteredClassNamesAreRefused) {
    int made = 0;
    // The factory counts its calls, which shows whether a refused open created a window all the
    // same.
    WindowRegistry::add("w_counted", [&] { ++made; return std::make_unique<Window>("w_counted"); });
    Window* w = reinterpret_cast<Window*>(1);
    EXPECT_EQ(Open("w_not_registered", &w), -1);
    EXPECT_EQ(w, nullptr);
    // The whole string is looked up as a class name. It only begins with a registered one, so it
    // is refused.
    EXPECT_EQ(OpenWithParm("w_counted; drop table", Parm("x")), -1);
    EXPECT_EQ(OpenSheetWithParm("w_nothing", Parm("x"), nullptr), -1);
    EXPECT_EQ(made, 0);
    // A sheet needs an open frame: refused before anything is instantiated.
    EXPECT_EQ(OpenSheetWithParm("w_counted", Parm("x"), nullptr), -1);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(OpenWindows().empty());
    EXPECT_TRUE(WindowRegistry::has("W_COUNTED"));
    EXPECT_EQ(Open("w_counted"), 1);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(FindOpenWindow("w_counted")->ClassName(), "w_counted");
}

TEST_F(Fixture, CloseQueryOneKeepsTheWindow) {
    auto k = std::make_unique<KeepingWindow>();
    KeepingWindow* w = k.get();
    ASSERT_EQ(Open(std::move(k)), 1);
    // 0 says the window stayed open, 1 that it closed and -1 that it wasn't open to begin with.
    EXPECT_EQ(Close(w), 0);
    EXPECT_TRUE(IsOpenWindow(w));
    EXPECT_TRUE(g_log.empty());  // close did not run
    w->keep = false;
    EXPECT_EQ(Close(w), 1);
    EXPECT_FALSE(IsOpenWindow(w));
    EXPECT_EQ(g_log, (std::vector<std::string>{"close"}));
    EXPECT_EQ(Close(w), -1);  // no longer open
    // Only the close that succeeded is recorded, not the refused attempt or the one after it.
    EXPECT_EQ(op.closedWindows(), (std::vector<std::string>{"w_keeping"}));
}

TEST_F(Fixture, FrameClosesItsSheetsAndASheetThatRefusesKeepsTheFrame) {
    auto f = std::make_unique<Window>("w_frame");
    f->Type = WindowType::Frame;
    Window* frame = f.get();
    ASSERT_EQ(Open(std::move(f)), 1);
    WindowRegistry::add<KeepingWindow>("w_keeping");
    Window* s1 = nullptr;
    Window* s2 = nullptr;
    // The sheet from the registry keeps itself open at first, while the plain window lets itself
    // be closed. Opened in this order, s2 is the active one.
    ASSERT_EQ(OpenSheetWithParm("w_keeping", Parm("1/PO"), frame, &s1), 1);
    ASSERT_EQ(OpenSheetWithParm(std::make_unique<Window>("w_plain"), Parm("2/SS"), frame, &s2), 1);
    // KeepingWindow never sets its Type; opening it as a sheet does.
    EXPECT_EQ(s1->Type, WindowType::Sheet);
    EXPECT_EQ(s1->frame(), frame);
    EXPECT_EQ(frame->GetActiveSheet(), s2);
    EXPECT_EQ(frame->sheets(), (std::vector<Window*>{s1, s2}));
    EXPECT_EQ(Message().StringParm, "2/SS");

    // A refusal doesn't undo what has already closed: s2 is gone, the frame and s1 remain, and s1
    // becomes the active sheet.
    EXPECT_EQ(Close(frame), 0);  // s1 refuses
    EXPECT_TRUE(IsOpenWindow(frame));
    EXPECT_FALSE(IsOpenWindow(s2));
    EXPECT_EQ(frame->GetActiveSheet(), s1);
    static_cast<KeepingWindow*>(s1)->keep = false;
    EXPECT_EQ(Close(frame), 1);
    EXPECT_TRUE(OpenWindows().empty());
}

TEST_F(Fixture, LifecycleRunsCreateOpenCloseQueryCloseInOrder) {
    class Logged : public Window {
    public:
        Logged() : Window("w_logged") {}
        long create() override { g_log.push_back("create"); return 0; }
        long open() override { g_log.push_back("open:" + Message().StringParm); return 0; }
        long activate() override { g_log.push_back("activate"); return 0; }
        long closequery() override { g_log.push_back("closequery"); return 0; }
        long close() override { g_log.push_back("close"); return 0; }
    };
    class Extended : public Logged {
    public:
        long open() override {
            // Without this explicit call the override would replace the ancestor's script and
            // "open:p" would be missing from the log.
            Logged::open();  // the ancestor's script first
            g_log.push_back("own-open");
            return 0;
        }
    };
    auto frame = std::make_unique<Window>("w_frame");
    frame->Type = WindowType::Frame;
    Window* f = frame.get();
    Open(std::move(frame));
    Window* w = nullptr;
    ASSERT_EQ(OpenSheetWithParm(std::make_unique<Extended>(), Parm("p"), f, &w), 1);
    Close(w);
    // The parameter is already in Message when open() runs, and activate follows only after the
    // whole open script. The frame is a plain Window and logs nothing.
    EXPECT_EQ(g_log, (std::vector<std::string>{"create", "open:p", "own-open", "activate", "closequery", "close"}));
}

TEST_F(Fixture, FocusMovesUnlessTheFocusedControlKeepsIt) {
    class Sticky : public SingleLineEdit {
    public:
        using SingleLineEdit::SingleLineEdit;
        bool release = false;
        // Answering false keeps the focus here, as a field with an invalid entry might.
        bool focusLeaving() override { return release; }
    };
    Window w("w_focus");
    Sticky a("a");
    SingleLineEdit b("b");
    w.add(a);
    w.add(b);
    EXPECT_EQ(w.controls().size(), 2u);
    EXPECT_EQ(w.control("A"), &a);
    EXPECT_EQ(a.SetFocus(), 1);
    EXPECT_TRUE(a.HasFocus());
    EXPECT_EQ(b.SetFocus(), -1);
    // Typing into b first needs the focus, so the refusal by a makes the typing fail too.
    EXPECT_EQ(b.OperatorType("x"), -1);  // the operator cannot leave a
    EXPECT_TRUE(a.HasFocus());
    a.release = true;
    EXPECT_EQ(b.SetFocus(), 1);
    EXPECT_EQ(w.focused(), &b);
}

TEST_F(Fixture, FileChoicesAndProgressGoThroughTheOperatorInterface) {
    // One queued answer per request, in order; the empty one stands for a cancelled choice. The
    // third request below finds the queue empty and throws.
    op.chooseFileAnswer("/tmp/export.txt").chooseFileAnswer("");
    EXPECT_EQ(ui().chooseFile(FileMode::Save, "导出", "Text (*.txt),*.txt", "orders.txt"), "/tmp/export.txt");
    EXPECT_EQ(ui().chooseFile(FileMode::Open, "导入", "", ""), "");  // cancelled
    ASSERT_EQ(op.fileRequests().size(), 2u);
    EXPECT_EQ(op.fileRequests()[0].defaultName, "orders.txt");
    EXPECT_EQ(op.fileRequests()[1].mode, FileMode::Open);
    EXPECT_THROW(ui().chooseFile(FileMode::Open, "再导入", "", ""), UnansweredBox);

    ProgressBegin("导入");
    ProgressStep("第1行", 0.5);
    ProgressStep("第2行", 1.7);  // kept within 0..1
    ProgressEnd();
    // Begin, two steps and end make four entries, so index 2 is the second step, whose 1.7 was cut
    // to 1.0.
    ASSERT_EQ(op.progress().size(), 4u);
    EXPECT_EQ(op.progress()[1].text, "第1行");
    EXPECT_DOUBLE_EQ(op.progress()[2].fraction, 1.0);
    EXPECT_EQ(op.progress()[3].what, "end");
}
