// The operator interface: every interaction with the operator passes
// through it (message boxes, modal dialogs, file choice, printing,
// progress display, sheet notifications). The Qt front-end implements it
// with real dialogs; tests use ScriptedOperator, which records what was
// shown and answers from a script.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

class Window;
class Menu;
class DataWindow;

enum class Icon { Information, StopSign, Exclamation, Question, None };
enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

const char* iconName(Icon i);          // "Information", "StopSign", ...
const char* buttonsName(Buttons b);    // "OK", "OKCancel", ...
// Number of buttons of a set (OK 1, YesNoCancel 3, ...).
int buttonCount(Buttons b);
// Labels of the buttons, 1-based order: {"OK"}, {"Yes","No"}, ...
std::vector<std::string> buttonLabels(Buttons b);

enum class FileMode { Open, Save };

// What a print or preview request hands the front-end.
struct PrintJob {
    std::string title;      // document name
    std::string content;    // rendered text of the document (one page per \f)
    int copies = 1;
    bool preview = false;   // show instead of printing
    // Printing asks for the printer first; false: the current printer, as a
    // grid's Print() does.
    bool askPrinter = true;
    // The grids of the document, one after the other, each as laid out (a
    // sheet: its head, then its lines). A front-end prints these and keeps
    // `content` for a job without grids; they live while print() runs.
    std::vector<const DataWindow*> grids;
};

class OperatorInterface {
public:
    virtual ~OperatorInterface() = default;

    // Shows a message box and answers the 1-based number of the button
    // pressed. defaultButton is the preselected one (1-based).
    virtual int messageBox(const std::string& title, const std::string& text, Icon icon,
                           Buttons buttons, int defaultButton) = 0;
    // Blocks until the modal window has closed (a front-end runs a nested
    // event loop). Called by the host after the window's open event.
    virtual void runModal(Window& w) = 0;
    // Chooses a file; answers the path, "" when cancelled. filter is
    // "Text files (*.txt),*.txt" style; defaultName is proposed.
    virtual std::string chooseFile(FileMode mode, const std::string& title,
                                   const std::string& filter, const std::string& defaultName) = 0;
    // Prints (or previews) a document; answers 1 printed, -1 cancelled or failed.
    virtual int print(const PrintJob& job) { return -1; }

    // Pops up the entries of a menu at (x, y) (window coordinates) and
    // answers the entry the operator chose, nullptr when dismissed. The
    // host runs the chosen entry's clicked.
    virtual Menu* popupMenu(Menu& menu, int x, int y) { return nullptr; }

    // Progress display of a long task.
    virtual void progressBegin(const std::string& text) {}
    virtual void progressStep(const std::string& text, double fraction) {}
    virtual void progressEnd() {}

    // Sounds the host's beep `count` times.
    virtual void beep(int count) {}

    // Notifications about the frame's windows.
    virtual void windowOpened(Window& w) {}
    virtual void sheetOpened(Window& w) {}
    virtual void windowClosed(Window& w) {}
};

// The operator interface in use. Until setUi() is called it is a silent
// stand-in that answers every box with its default button, runs no modal
// loop (the dialog is closed by the host) and cancels file choices.
OperatorInterface& ui();
// Installs an interface (not owned); nullptr restores the stand-in.
// Answers the one installed before.
OperatorInterface* setUi(OperatorInterface* ui);

// The title of the host's own boxes (an internal error): the application's
// title once the program has read its settings.
void SetApplicationTitle(const std::string& title);
const std::string& ApplicationTitle();

// Tells the operator that an action ended on an internal error (an
// exception no script caught); `event` names the action, `reason` is the
// exception's text (may be empty).
void ReportInternalError(const std::string& event, const std::string& reason);

// Whether a unit of work holds its locks now, as the database layer tells
// (it installs the probe; nullptr removes it). The host knows no database:
// the scripted operator asks this to check that no box waits while a unit
// of work is open.
void setUnitOpenProbe(std::function<bool()> probe);
// The probe's answer; false when none is installed.
bool unitOpen();

// The host's MessageBox: answers the 1-based number of the button pressed.
int MessageBox(const std::string& title, const std::string& text, Icon icon = Icon::Information,
               Buttons buttons = Buttons::OK, int defaultButton = 1);

// The host's Beep: sounds the beep `count` times (nothing for 0 or less).
void Beep(int count);

// Progress display, through the operator interface.
void ProgressBegin(const std::string& text);
void ProgressStep(const std::string& text, double fraction);
void ProgressEnd();

// --- the scripted operator of tests ---------------------------------------------

// Thrown by ScriptedOperator when a box was shown that nothing answered;
// the test fails loudly instead of hanging or taking a default.
//
// A test harness's stop passes through the event dispatch untouched
// (every other exception that leaves an event is reported to the operator
// as an internal error there); the harness's own failures derive from it.
class HarnessStop : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class UnansweredBox : public HarnessStop {
public:
    using HarnessStop::HarnessStop;
};
// Thrown when a modal window opened and no dialog action was queued for it.
class UnhandledDialog : public HarnessStop {
public:
    using HarnessStop::HarnessStop;
};

struct ShownBox {
    std::string title, text;
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::OK;
    int defaultButton = 1;
    int answer = 0;  // the button pressed, 0 when unanswered
};

class ScriptedOperator : public OperatorInterface {
public:
    using BoxHandler = std::function<int(const ShownBox&)>;  // answers 1-based, 0 = no answer
    using DialogAction = std::function<void(Window&)>;

    // --- scripting --------------------------------------------------------
    // Queues the answer to the next box (1-based button). An answer of 0 is
    // "press the default button".
    ScriptedOperator& answer(int button);
    // Queues an answer by button label ("Yes", "No", "OK", "Cancel", ...);
    // a label not in the box's set fails the box.
    ScriptedOperator& answer(const std::string& label);
    // Answers boxes that the queue does not (after the queue is empty).
    void setHandler(BoxHandler h) { handler_ = std::move(h); }
    // Queues the action for the next modal window (of any class, or of the
    // named class). The action plays the operator inside the dialog, e.g.
    // presses its OK button; the dialog must be closed when it returns.
    ScriptedOperator& onDialog(DialogAction a);
    ScriptedOperator& onDialog(const std::string& className, DialogAction a);
    // Queues the answer to the next file choice ("" = cancel).
    ScriptedOperator& chooseFileAnswer(const std::string& path);
    // Queues the choice in the next popup menu by the entry's text (an
    // entry of the menu or of one of its submenus); "" dismisses the menu.
    // A text that is no shown entry fails the test.
    ScriptedOperator& menuAnswer(const std::string& text);
    // Answer of print(); jobs are recorded.
    void setPrintAnswer(int a) { printAnswer_ = a; }
    // The box guard: a box, modal dialog or file choice shown while a unit
    // of work is open (unitOpen()) is recorded as a failure, "box shown
    // while a unit of work is open: <title> / <text>", and also written to
    // standard error; the box is answered as usual. On unless the
    // environment has BACKOFFICE_BOX_GUARD=0 when the operator is made.
    void setBoxGuard(bool on) { boxGuard_ = on; }
    bool boxGuard() const { return boxGuard_; }

    // --- what was shown -----------------------------------------------------
    const std::vector<ShownBox>& boxes() const { return boxes_; }
    const ShownBox* lastBox() const { return boxes_.empty() ? nullptr : &boxes_.back(); }
    // Boxes shown since the last takeBoxes(), handed over and forgotten.
    std::vector<ShownBox> takeBoxes();
    struct FileRequest { FileMode mode; std::string title, filter, defaultName, answer; };
    const std::vector<FileRequest>& fileRequests() const { return files_; }
    const std::vector<PrintJob>& printJobs() const { return prints_; }
    // The menus popped up: the texts of their shown entries.
    const std::vector<std::vector<std::string>>& shownMenus() const { return menus_; }
    // Beeps sounded since the scripted operator was created or cleared.
    int beeps() const { return beeps_; }
    struct ProgressEvent { std::string what, text; double fraction = 0; };  // what: begin/step/end
    const std::vector<ProgressEvent>& progress() const { return progress_; }
    std::vector<std::string> openedWindows() const { return opened_; }   // class names
    std::vector<std::string> closedWindows() const { return closed_; }
    // Failures recorded (unanswered boxes, unhandled dialogs); a test
    // checks it is empty in its tear-down even if an exception was caught.
    const std::vector<std::string>& failures() const { return failures_; }
    // The box guard's failures among them.
    const std::vector<std::string>& guardFailures() const { return guardFailures_; }
    // Answers and dialog actions still queued (a test checks they were used).
    std::size_t pendingAnswers() const { return answers_.size(); }
    std::size_t pendingDialogs() const { return dialogs_.size(); }
    void clear();
    // Forgets queued answers / dialog actions / file answers that were not used.
    void dropAnswers() { answers_.clear(); }
    void dropDialogs() { dialogs_.clear(); }
    void dropFileAnswers() { fileAnswers_.clear(); }
    std::size_t pendingFileAnswers() const { return fileAnswers_.size(); }

    // --- OperatorInterface ------------------------------------------------------
    int messageBox(const std::string& title, const std::string& text, Icon icon, Buttons buttons,
                   int defaultButton) override;
    void runModal(Window& w) override;
    std::string chooseFile(FileMode mode, const std::string& title, const std::string& filter,
                           const std::string& defaultName) override;
    int print(const PrintJob& job) override;
    Menu* popupMenu(Menu& menu, int x, int y) override;
    void progressBegin(const std::string& text) override;
    void progressStep(const std::string& text, double fraction) override;
    void progressEnd() override;
    void beep(int count) override { beeps_ += count; }
    void windowOpened(Window& w) override;
    void sheetOpened(Window& w) override;
    void windowClosed(Window& w) override;

    ScriptedOperator();

private:
    struct Answer { int button = 0; std::string label; };
    void guard(const std::string& title, const std::string& text);
    bool boxGuard_ = false;
    std::vector<std::string> guardFailures_;
    std::deque<Answer> answers_;
    BoxHandler handler_;
    std::deque<std::pair<std::string, DialogAction>> dialogs_;
    std::deque<std::string> fileAnswers_;
    std::deque<std::string> menuAnswers_;
    std::vector<std::vector<std::string>> menus_;
    int printAnswer_ = 1;
    int beeps_ = 0;
    std::vector<ShownBox> boxes_;
    std::size_t taken_ = 0;
    std::vector<FileRequest> files_;
    std::vector<PrintJob> prints_;
    std::vector<ProgressEvent> progress_;
    std::vector<std::string> opened_, closed_;
    std::vector<std::string> failures_;
};

// Installs a ScriptedOperator for the lifetime of the object (tests).
class ScopedOperator {
public:
    explicit ScopedOperator(OperatorInterface& ui) : previous_(setUi(&ui)) {}
    ~ScopedOperator() { setUi(previous_); }
    ScopedOperator(const ScopedOperator&) = delete;
    ScopedOperator& operator=(const ScopedOperator&) = delete;

private:
    OperatorInterface* previous_;
};

}  // namespace host
