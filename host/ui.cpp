// The operator interface, its silent stand-in and the scripted operator.
#include "host/ui.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "host/menu.h"
#include "host/window.h"

namespace host {

namespace {

// Stands in while no interface is set: a box answers its default button, a modal window returns at
// once without being run, and a file choice comes back empty.
class SilentOperator : public OperatorInterface {
public:
    int messageBox(const std::string&, const std::string&, Icon, Buttons, int defaultButton) override {
        return defaultButton;
    }
    void runModal(Window&) override {}
    std::string chooseFile(FileMode, const std::string&, const std::string&, const std::string&) override {
        return {};
    }
};

SilentOperator g_silent;
// Not owned: whoever sets an interface keeps it alive until another, or null, is set.
OperatorInterface* g_ui = nullptr;

// The sizes are compared first because std::equal reads as many characters of b as a has.
bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string describe(const ShownBox& b) {
    return "\"" + b.title + "\": \"" + b.text + "\" (" + iconName(b.icon) + ", " + buttonsName(b.buttons) +
           ", default " + std::to_string(b.defaultButton) + ")";
}

}  // namespace

const char* iconName(Icon i) {
    switch (i) {
    case Icon::Information: return "Information";
    case Icon::StopSign: return "StopSign";
    case Icon::Exclamation: return "Exclamation";
    case Icon::Question: return "Question";
    case Icon::None: return "None";
    }
    // Reached only by a value outside the enumerators, for instance one cast from an integer.
    return "?";
}

const char* buttonsName(Buttons b) {
    switch (b) {
    case Buttons::OK: return "OK";
    case Buttons::OKCancel: return "OKCancel";
    case Buttons::YesNo: return "YesNo";
    case Buttons::YesNoCancel: return "YesNoCancel";
    case Buttons::RetryCancel: return "RetryCancel";
    case Buttons::AbortRetryIgnore: return "AbortRetryIgnore";
    }
    return "?";
}

// The order is the numbering: a button's number is its place in this list counted from 1, so No is
// 2 in YesNoCancel. buttonCount and the label lookup in ScriptedOperator::messageBox both rest on
// it.
std::vector<std::string> buttonLabels(Buttons b) {
    switch (b) {
    case Buttons::OK: return {"OK"};
    case Buttons::OKCancel: return {"OK", "Cancel"};
    case Buttons::YesNo: return {"Yes", "No"};
    case Buttons::YesNoCancel: return {"Yes", "No", "Cancel"};
    case Buttons::RetryCancel: return {"Retry", "Cancel"};
    case Buttons::AbortRetryIgnore: return {"Abort", "Retry", "Ignore"};
    }
    return {"OK"};
}

int buttonCount(Buttons b) { return static_cast<int>(buttonLabels(b).size()); }

// Looked up at each call, so a change by setUi takes effect with the next box or progress step.
OperatorInterface& ui() { return g_ui ? *g_ui : g_silent; }

// Hands back the previous interface so that a caller can put it back afterwards; null returns to
// the silent one.
OperatorInterface* setUi(OperatorInterface* u) {
    OperatorInterface* previous = g_ui;
    g_ui = u;
    return previous;
}

namespace {
// A local static is built at first use, so the title can be read or set even while other globals
// are being initialised.
std::string& applicationTitle() {
    static std::string t = "系统提示";
    return t;
}
}  // namespace

void SetApplicationTitle(const std::string& title) {
    if (!title.empty()) applicationTitle() = title;
}
const std::string& ApplicationTitle() { return applicationTitle(); }

// The box goes through the current interface like any other. guarded() in object.cpp calls this
// inside its catch clauses, so an exception thrown while the box is shown leaves guarded() instead
// of being reported again.
void ReportInternalError(const std::string& event, const std::string& reason) {
    std::string text = "系统内部错误，操作没有完成。\r\n事件：" + event;
    // guarded() passes an empty reason for an exception that is not a std::exception; the reason
    // line is then left out.
    if (!reason.empty()) text += "\r\n原因：" + reason;
    MessageBox(ApplicationTitle(), text, Icon::StopSign);
}

namespace {
std::function<bool()>& unitOpenProbe() {
    static std::function<bool()> probe;
    return probe;
}
}  // namespace

void setUnitOpenProbe(std::function<bool()> probe) { unitOpenProbe() = std::move(probe); }
// Answers false as long as no probe is set; otherwise the probe is asked anew each time.
bool unitOpen() { return unitOpenProbe() && unitOpenProbe()(); }

// Callers get a number from 1 to the button count, whatever the interface returns. With YesNo and
// default 2, an answer of 0 or 3 becomes 2; a default of 5 is first turned into 1.
int MessageBox(const std::string& title, const std::string& text, Icon icon, Buttons buttons, int defaultButton) {
    int n = buttonCount(buttons);
    if (defaultButton < 1 || defaultButton > n) defaultButton = 1;
    int answer = ui().messageBox(title, text, icon, buttons, defaultButton);
    if (answer < 1 || answer > n) answer = defaultButton;
    return answer;
}

void Beep(int count) {
    if (count > 0) ui().beep(count);
}

void ProgressBegin(const std::string& text) { ui().progressBegin(text); }
void ProgressStep(const std::string& text, double fraction) {
    // Interfaces get a fraction within 0 to 1: 1.2 arrives as 1.0.
    ui().progressStep(text, std::clamp(fraction, 0.0, 1.0));
}
void ProgressEnd() { ui().progressEnd(); }

// --- ScriptedOperator ---------------------------------------------------------------

ScriptedOperator::ScriptedOperator() {
    // On unless the environment turns it off (BACKOFFICE_BOX_GUARD=0).
    const char* g = std::getenv("BACKOFFICE_BOX_GUARD");
    // The variable is read once, at construction, and only the exact text "0" switches the guard
    // off.
    boxGuard_ = !(g && std::strcmp(g, "0") == 0);
}

// Records the failure but does not throw, so the box is still answered and the script goes on. The
// entry goes into both lists, which lets guard failures be told apart from the rest.
void ScriptedOperator::guard(const std::string& title, const std::string& text) {
    if (!boxGuard_ || !unitOpen()) return;
    std::string why = "box shown while a unit of work is open: " + title + " / " + text;
    failures_.push_back(why);
    guardFailures_.push_back(why);
    std::cerr << why << std::endl;
}

// Answers are used up in the order queued, one per box. Button 0 stands for the box's own default
// button.
ScriptedOperator& ScriptedOperator::answer(int button) {
    answers_.push_back(Answer{button, {}});
    return *this;
}

// The label is turned into a number only when the box appears, since its place depends on the
// buttons shown. An empty label acts as button 0.
ScriptedOperator& ScriptedOperator::answer(const std::string& label) {
    answers_.push_back(Answer{0, label});
    return *this;
}

// The empty class name accepts whichever window opens next.
ScriptedOperator& ScriptedOperator::onDialog(DialogAction a) {
    dialogs_.emplace_back(std::string(), std::move(a));
    return *this;
}

ScriptedOperator& ScriptedOperator::onDialog(const std::string& className, DialogAction a) {
    dialogs_.emplace_back(className, std::move(a));
    return *this;
}

ScriptedOperator& ScriptedOperator::menuAnswer(const std::string& text) {
    menuAnswers_.push_back(text);
    return *this;
}

ScriptedOperator& ScriptedOperator::chooseFileAnswer(const std::string& path) {
    fileAnswers_.push_back(path);
    return *this;
}

// Answers the boxes shown since the last call, while boxes_ keeps them all: with three boxes and
// taken_ at 2, only the third is returned.
std::vector<ShownBox> ScriptedOperator::takeBoxes() {
    std::vector<ShownBox> r(boxes_.begin() + static_cast<std::ptrdiff_t>(taken_), boxes_.end());
    taken_ = boxes_.size();
    return r;
}

// boxGuard_ is left as it is, so clearing does not switch the guard back on or off.
void ScriptedOperator::clear() {
    answers_.clear();
    handler_ = nullptr;
    dialogs_.clear();
    fileAnswers_.clear();
    menuAnswers_.clear();
    menus_.clear();
    printAnswer_ = 1;
    beeps_ = 0;
    boxes_.clear();
    // Must go back to 0 together with boxes_; otherwise takeBoxes would start beyond the end of
    // the list.
    taken_ = 0;
    files_.clear();
    prints_.clear();
    progress_.clear();
    opened_.clear();
    closed_.clear();
    failures_.clear();
    guardFailures_.clear();
}

int ScriptedOperator::messageBox(const std::string& title, const std::string& text, Icon icon, Buttons buttons,
                                 int defaultButton) {
    guard(title, text);
    ShownBox box{title, text, icon, buttons, defaultButton, 0};
    // Recorded before an answer is sought, so a box that fails is in the list as well, with answer
    // 0.
    boxes_.push_back(box);
    ShownBox& shown = boxes_.back();
    int n = buttonCount(buttons);
    // Always throws; the int return type only lets callers write "return fail(...)".
    auto fail = [&](const std::string& why) -> int {
        failures_.push_back(why + ": " + describe(shown));
        throw UnansweredBox(failures_.back());
    };
    // Queued answers come before the handler. An answer is taken off the queue before it is
    // checked, so one that does not fit is used up too.
    if (!answers_.empty()) {
        Answer a = answers_.front();
        answers_.pop_front();
        int button = a.button;
        if (!a.label.empty()) {
            auto labels = buttonLabels(buttons);
            auto it = std::find_if(labels.begin(), labels.end(), [&](auto& l) { return sameText(l, a.label); });
            if (it == labels.end()) return fail("answer \"" + a.label + "\" is not a button of the box");
            // List positions count from 0 and buttons from 1: "no" on a YesNoCancel box is found
            // at position 1 and gives 2.
            button = static_cast<int>(it - labels.begin()) + 1;
        }
        if (button == 0) button = defaultButton;
        if (button < 1 || button > n)
            return fail("answer " + std::to_string(button) + " is not a button of the box");
        shown.answer = button;
        return button;
    }
    if (handler_) {
        // A number outside the box's buttons means the handler declines, and the box then fails as
        // unanswered.
        int button = handler_(shown);
        if (button >= 1 && button <= n) {
            shown.answer = button;
            return button;
        }
    }
    return fail("message box that nothing answered");
}

void ScriptedOperator::runModal(Window& w) {
    guard(w.ClassName(), w.Title);
    if (dialogs_.empty()) {
        failures_.push_back("modal window " + w.ClassName() + " opened and no dialog action was queued");
        throw UnhandledDialog(failures_.back());
    }
    // Noted before the class check, so a window that was not the expected one still shows in the
    // list.
    opened_.push_back(w.ClassName());
    // Moved out and removed before the action runs, so a dialog opened from within the action
    // takes the next entry in the queue.
    auto [cls, action] = std::move(dialogs_.front());
    dialogs_.pop_front();
    if (!cls.empty() && !sameText(cls, w.ClassName())) {
        failures_.push_back("expected the dialog " + cls + ", but " + w.ClassName() + " opened");
        throw UnhandledDialog(failures_.back());
    }
    // An empty action leaves the window untouched and returns, as if it had been closed without
    // input.
    if (action) action(w);
}

// An empty queued path is a valid answer, the same one the silent operator gives. Only answered
// requests reach files_; an unanswered one is noted in failures_ and throws.
std::string ScriptedOperator::chooseFile(FileMode mode, const std::string& title, const std::string& filter,
                                         const std::string& defaultName) {
    guard(title, defaultName);
    std::string answer;
    if (!fileAnswers_.empty()) {
        answer = fileAnswers_.front();
        fileAnswers_.pop_front();
    } else {
        failures_.push_back("file choice \"" + title + "\" that nothing answered");
        throw UnansweredBox(failures_.back());
    }
    files_.push_back(FileRequest{mode, title, filter, defaultName, answer});
    return answer;
}

Menu* ScriptedOperator::popupMenu(Menu& menu, int, int) {
    std::vector<std::string> texts;
    // Only the top level is noted here; entries of submenus are searched below but not listed.
    for (Menu* m : menu.shownItems()) texts.push_back(m->Text);
    menus_.push_back(texts);
    if (menuAnswers_.empty()) {
        failures_.push_back("popup menu that nothing answered: " + menu.ClassName());
        throw UnansweredBox(failures_.back());
    }
    std::string want = menuAnswers_.front();
    menuAnswers_.pop_front();
    // An empty text stands for leaving the menu without choosing.
    if (want.empty()) return nullptr;
    // The shown entry of that text, on the menu or in a shown submenu.
    std::function<Menu*(Menu&)> find = [&](Menu& m) -> Menu* {
        // Goes depth first, so an entry's submenu is searched before the entries after it, and the
        // first match wins. Texts must match exactly, unlike button labels, where case is ignored.
        for (Menu* e : m.shownItems()) {
            if (e->Text == want) return e;
            if (Menu* f = find(*e)) return f;
        }
        return nullptr;
    };
    if (Menu* e = find(menu)) return e;
    failures_.push_back("menu entry \"" + want + "\" is not shown in " + menu.ClassName());
    throw UnansweredBox(failures_.back());
}

int ScriptedOperator::print(const PrintJob& job) {
    prints_.push_back(job);
    return printAnswer_;
}

// The progress calls share one list in call order; a begin is stored with fraction 0 and an end
// with 1.
void ScriptedOperator::progressBegin(const std::string& text) { progress_.push_back({"begin", text, 0}); }
void ScriptedOperator::progressStep(const std::string& text, double fraction) {
    progress_.push_back({"step", text, fraction});
}
void ScriptedOperator::progressEnd() { progress_.push_back({"end", {}, 1}); }
// Windows, sheets and modal windows all go into opened_, so the list shows their order across the
// three kinds.
void ScriptedOperator::windowOpened(Window& w) { opened_.push_back(w.ClassName()); }
void ScriptedOperator::sheetOpened(Window& w) { opened_.push_back(w.ClassName()); }
void ScriptedOperator::windowClosed(Window& w) { closed_.push_back(w.ClassName()); }

}  // namespace host
