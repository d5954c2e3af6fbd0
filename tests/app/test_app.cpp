// Front-end tests: the desktop program's widgets driven as an operator
// drives them, on Qt's offscreen platform, over a fresh embedded database.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QProgressDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>

#include "app/grid_model.h"
#include "app/grid_view.h"
#include "app/login_dialog.h"
#include "app/main_frame.h"
#include "app/menu.h"
#include "app/print.h"
#include "app/qt_operator.h"
#include "app/report_window.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/window_view.h"
#include "app/xlsx_export.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/login.h"
#include "framework/windows.h"
#include "host/ui.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "host/window.h"
#include "tests/app/app_test_support.h"
#include "tests/support/test_sheet.h"

namespace {

using apptest::BoxLog;
using apptest::qs;
using apptest::whenShown;

// Answers the next message box that appears: records it and presses a
// button (1-based), as the operator would.
class BoxAnswerer : public QObject {
public:
    // The timer has to be running before the box opens, because the call that opens it does not
    // return until the box is answered. So a test makes this object first and then clicks,
    // triggers or closes. The timer fires inside the box's own event loop, and that is where
    // poll() finds it.
    explicit BoxAnswerer(int button, std::function<void()> onSeen = {}) : button_(button), onSeen_(std::move(onSeen)) {
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start(20);
    }
    // These fields are copied from the box just before its button is pressed, as the box may be
    // gone by the time the test reads them. They keep their defaults when no box came up, so a
    // test that needs a box checks seen as well.
    bool seen = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;

private:
    // Takes the first visible message box among the top-level widgets and returns after pressing
    // its button. With no box on screen the timer simply runs on and the search repeats 20 ms
    // later.
    void poll() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            // Stopped before the press, so one object answers one box. A second box in the same
            // step needs a second answerer, and events handled during onSeen_ or the click cannot
            // bring poll() in again.
            timer_.stop();
            seen = true;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            if (box->defaultButton()) defaultButton = box->defaultButton()->text();
            width = box->width();
            // Measured in the box's own font, so that a test can compare it with the width of the
            // box in the same pixels.
            titleWidth = QFontMetrics(box->font()).horizontalAdvance(title);
            // Runs while the box is still up, the one moment at which a test can see what stands
            // behind it, such as the active sub-window. After the click below that state may have
            // changed.
            if (onSeen_) onSeen_();
            // A button named "button1", "button2" and so on is pressed by its name, which does not
            // depend on how the platform orders the buttons. The position in buttons() serves only
            // a box without such names, and a number above their count presses nothing.
            if (auto* b = box->findChild<QPushButton*>(QString("button%1").arg(button_))) QTest::mouseClick(b, Qt::LeftButton);
            else if (button_ <= box->buttons().size()) QTest::mouseClick(box->buttons()[button_ - 1], Qt::LeftButton);
            return;
        }
    }
    int button_;
    std::function<void()> onSeen_;

public:
    // Widths in pixels of the box and of its title text, both set in poll(); zero until a box was
    // seen.
    int width = 0, titleWidth = 0;

private:
    // A member, so the polling ends with the scope of the answerer. The tests put it in a block of
    // its own where a later box must not be answered by it.
    QTimer timer_;
};

// Answers the next file dialog with a file name, typed into the dialog's
// name field as the operator does.
class FileAnswerer : public QObject {
public:
    // Like BoxAnswerer it must exist before the command that opens the dialog. It answers one
    // dialog and then stops.
    explicit FileAnswerer(QString file) : file_(std::move(file)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* fd = qobject_cast<QFileDialog*>(w); fd && fd->isVisible()) {
                    timer_.stop();
                    // The name field is found by its object name in Qt's own dialog. A dialog
                    // without such a field gets the name through selectFile() instead.
                    if (auto* name = fd->findChild<QLineEdit*>("fileNameEdit")) name->setText(file_);
                    else fd->selectFile(file_);
                    // Queued, so the dialog closes from its event loop after this timer callback
                    // and its loop over the widgets are done, not in the middle of them.
                    QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
                }
        });
        timer_.start(20);
    }

private:
    QString file_;
    QTimer timer_;
};

// --- windows of the tests --------------------------------------------------------

const char* kLinesDef = R"(grid tst_lines
  style: grid

column item_no
  type: char(13)
  tabsequence: 10
  label: 商品编码

column qty
  type: decimal(2)
  tabsequence: 20
  label: 数量
  validation: number(gettext()) >= 0
  validationmsg: 数量不能为负数
  alignment: 1

column unit
  type: char(2)
  tabsequence: 25
  label: 单位
  edit.style: ddlb
  code: 个 = 01
  code: 箱 = 02

column approved
  type: char(1)
  tabsequence: 30
  label: 选择
  edit.style: checkbox
  edit.checkon: 1
  edit.checkoff: 0
  initial: 0
)";

// The report test depends on these details: one argument gives one editor, and the summary
// expression joins its texts around the count, so five branches read "合计：5 个机构". The definition
// must be registered before a ReportWindow can select it by name.
const char* kReportDef = R"(grid tst_branch_report
  style: grid
  title: 机构清单
  tag: report
  argument: as_branch string
  select: |
    SELECT branch_no, branch_name FROM bi_t_branch_info WHERE branch_no LIKE :as_branch ORDER BY branch_no
  readonly: yes

column branch_no
  type: char(6)
  label: 机构编码
  x: 10
  width: 200

column branch_name
  type: char(30)
  label: 机构名称
  x: 220
  width: 600

compute c_count
  band: summary
  expression: "'合计：' + string(count(branch_no for all)) + ' 个机构'"
  x: 10
  width: 600
)";

// A small document sheet on the framework's pub_w_sheetno_input: head in
// co_t_order_main, lines in co_t_order_child, sheet type "TS".
const char* kSheetHead = R"(grid tst_dw_sheet_head
  style: freeform
  argument: as_sheetno string
  select: select sheet_no, oper_id, approve_flag, memo, trans_no, order_status from co_t_order_main where sheet_no = :as_sheetno
  update: co_t_order_main
  where: key

text t_title
  band: header
  text: 测试单
  alignment: 2
  font.weight: 700

column sheet_no
  type: char(14)
  key: yes
  update: yes
  label: 单据号:
  x: 1200
  y: 10

column oper_id
  type: char(4)
  update: yes
  tabsequence: 10
  label: 操作员:
  x: 200
  y: 10

column memo
  type: char(100)
  update: yes
  tabsequence: 20
  label: 备注:
  x: 200
  y: 100

column approve_flag
  type: char(1)
  update: yes
  initial: 0
  layout: no

column trans_no
  type: char(1)
  update: yes
  initial: T
  layout: no

column order_status
  type: char(1)
  update: yes
  initial: 0
  layout: no
)";

// The two columns with "layout: no" take no place in the table, so item_no is view column 0 and
// order_qnty view column 1, the numbers the sheet tests use with index(). The key flow_id is an
// identity, so no test fills it in. The format turns a stored 24 into the shown "24.00".
const char* kSheetLines = R"(grid tst_dw_sheet_lines
  style: grid
  argument: as_sheetno string
  select: select flow_id, sheet_no, item_no, order_qnty from co_t_order_child where sheet_no = :as_sheetno order by flow_id
  update: co_t_order_child
  where: key

column flow_id
  type: long
  key: yes
  identity: yes
  layout: no

column sheet_no
  type: char(14)
  update: yes
  layout: no

column item_no
  type: char(13)
  update: yes
  tabsequence: 10
  label: 商品编码

column order_qnty
  type: decimal(4)
  update: yes
  initial: 0
  tabsequence: 20
  label: 数量
  format: #,##0.00
)";

// The smallest sheet that runs the framework's input cycle: the overrides below check a line's
// item code, switch toolbar buttons after an edit and drop empty lines before saving. An
// itemchanged that returns 0 accepts the value, one that returns 1 refuses it.
class TstSheet : public testsupport::basic_test_sheet {
public:
    // The two grid names must be those registered in initTestCase(), and the tables and the
    // quantity column those named in the two grid definitions; a rename has to be made in both
    // places.
    TstSheet()
        : basic_test_sheet("tst_w_sheet", {"tst_dw_sheet_head", "tst_dw_sheet_lines", "co_t_order_main",
                                           "co_t_order_child", "order_qnty"}) {}
    // A change in the head switches the same two buttons as an accepted change in the lines:
    // number 2 on, number 3 off. The sheet tests rely on it when they find cb_save enabled after
    // typing.
    long dw_1_itemchanged(long, const std::string&, const std::string&) override {
        uo_1.uf_cb_enabled(2, true);
        uo_1.uf_cb_enabled(3, false);
        return 0;
    }
    // The item code is looked up while the edit is still open, so a refused code never becomes the
    // stored value. Other columns are accepted as they are, and a quantity in the last line also
    // opens the next one.
    long dw_2_itemchanged(long row, const std::string& column, const std::string& data) override {
        if (column == "item_no") {
            host::Value name;
            framework::sqlca().selectInto("select item_name from bi_t_item_info where item_no = ?", {host::Value(data)},
                                          {&name});
            // The code stands when the lookup ends with SQLCode 0. Otherwise the operator is told
            // which code was meant, and the return of 1 leaves before the buttons are switched.
            if (framework::sqlca().SQLCode != 0) {
                host::MessageBox("测试单", "商品[" + data + "]不存在", host::Icon::Exclamation);
                dw_2.SetText(data);
                return 1;
            }
        }
        // Reached only with an accepted value, so a refused item code does not make the sheet look
        // ready to be saved.
        uo_1.uf_cb_enabled(2, true);
        uo_1.uf_cb_enabled(3, false);
        // The next empty line, inserted while the grid's edit is under way.
        if (row == dw_2.RowCount() && !data.empty() && column == "order_qnty") dw_2.InsertRow(0);
        return 0;
    }
    // By this time dw_2_itemchanged has shown its own message for an unknown item code. The
    // answerer in the sheet test presses one box, so a further box for the same refusal would be
    // left waiting for an answer.
    long dw_2_itemerror(long, const std::string&, const std::string&) override { return 1; }
    // Empty lines are removed first, because the itemchanged script leaves one open below the last
    // quantity. The sheet test shows the effect: the table has two rows before the save and the
    // database holds one line after it.
    long dw_2_updatestart() override {
        // A deleted row pulls the next one into its place, so r steps back to look at the same
        // number again. With rows 1 filled, 2 empty and 3 filled: row 2 goes, r falls to 1 and
        // rises to 2, and the former row 3 is tested as row 2.
        for (long r = 1; r <= dw_2.RowCount(); ++r)
            if (dw_2.GetItemString(r, "item_no").str().empty()) dw_2.DeleteRow(r--);
        // The two results run in opposite senses: a 0 from wf_update() is passed on as 1, and any
        // other result as 0.
        return wf_update() == 0 ? 1 : 0;
    }
};

// Events in the order they happened, written by the scripts of TstControls and TstWindow and by
// one test's dialog callback. The tests that compare it clear it first and then compare the whole
// list, so an event too many fails them as surely as a missing one.
std::vector<std::string> gLog;

// A window with one of each of the host's plain controls.
class TstControls : public host::Window {
public:
    // Scripts are attached here, before create() adds the controls and sets their first values.
    // Each handler writes what it saw to gLog, which shows that a gesture on the widget reached
    // the host control.
    TstControls() : host::Window("tst_w_controls") {
        Title = "控件";
        rb_a.SetText("全部");
        rb_b.SetText("部分");
        cbx_1.SetText("含停用");
        ddlb_1.AddItem("甲");
        ddlb_1.AddItem("乙");
        // The entry number in a[0] counts from 1. The test activates widget index 1, the second
        // entry, and expects "ddlb 2".
        ddlb_1.on("selectionchanged", [](const host::Values& a) {
            gLog.push_back("ddlb " + (a.empty() ? std::string() : a[0].str()));
            return host::Value(0);
        });
        // The text is read from the control and not from the arguments, so the log also shows that
        // the typed text was stored before the event ran.
        sle_1.on("modified", [this](const host::Values&) {
            gLog.push_back("sle " + sle_1.Text());
            return host::Value(0);
        });
        // The handle of the item being opened comes in a[0], and the child is hung under it. The
        // tree therefore holds no child until the operator first expands the root.
        tv_1.on("itempopulate", [this](const host::Values& a) {
            long h = a.empty() ? 0 : static_cast<long>(a[0].lng());
            tv_1.InsertItemLast(h, "子类", host::Value("0101"));
            return host::Value(0);
        });
        // Asks the tree for its current item and not the arguments, so the selection must already
        // have moved when the event runs. The label is what the test finds in gLog.
        tv_1.on("selectionchanged", [this](const host::Values&) {
            host::TreeViewItem it;
            tv_1.GetItem(tv_1.FindItem(host::TreeNavigation::CurrentTreeItem), it);
            gLog.push_back("tree " + it.Label);
            return host::Value(0);
        });
        cb_1.SetText("按钮");
    }
    // The controls join the window first, then the texts join their pages and the pages their tab.
    // Page numbers count from 1, so SelectTab(1) shows "第一页".
    long create() override {
        for (host::Control* c : std::initializer_list<host::Control*>{&rb_a, &rb_b, &cbx_1, &ddlb_1, &sle_1, &tv_1, &tab_1,
                                                                     &page_1, &page_2, &st_1, &st_2, &dp_1, &cb_1, &sb_1})
            add(*c);
        page_1.SetText("第一页");
        page_2.SetText("第二页");
        st_1.SetText("一");
        st_2.SetText("二");
        page_1.add(st_1);
        page_2.add(st_2);
        tab_1.addPage(page_1);
        tab_1.addPage(page_2);
        tab_1.SelectTab(1);
        host::TreeViewItem root;
        root.Label = "食品";
        // Marks the item as having children while none exist yet. That gives the operator
        // something to expand, and the expanding is what runs itempopulate.
        root.Children = true;
        root_ = tv_1.InsertItemLast(0, root);
        // Starting values that the test reads from the widgets before touching them: the first
        // radio button is on and the date is 2026-01-15.
        rb_a.SetChecked(true);
        dp_1.SetValue(host::Date{2026, 1, 15});
        return 0;
    }
    host::RadioButton rb_a{"rb_a"}, rb_b{"rb_b"};
    host::CheckBox cbx_1{"cbx_1"};
    host::DropDownListBox ddlb_1{"ddlb_1"};
    host::SingleLineEdit sle_1{"sle_1"};
    host::TreeView tv_1{"tv_1"};
    host::Tab tab_1{"tab_1"};
    host::TabPage page_1{"page_1"}, page_2{"page_2"};
    host::StaticText st_1{"st_1"}, st_2{"st_2"};
    host::DatePicker dp_1{"dp_1"};
    host::CommandButton cb_1{"cb_1"};
    host::StatusBar sb_1{"sb_1", 2};
    long root_ = 0;
};

// A window with a line grid whose item-changed script rejects the item
// code "BAD", a button that asks a question, and one that opens a dialog.
class TstWindow : public host::Window {
public:
    // The tests reach this window's scripts through its widgets: clicks on two buttons and edits
    // in a grid. What the scripts saw is kept in answer, in changes and in gLog.
    TstWindow() : host::Window("tst_w_lines") {
        Title = "测试窗口";
        cb_ask.SetText("询问");
        cb_open.SetText("打开对话框");
        cb_ask.on("clicked", [this](const host::Values&) {
            // The call waits for the operator, and its result is the number of the pressed button
            // counted from 1: yes, no, cancel. The last argument makes the second button the
            // default one.
            answer = host::MessageBox("测试标题", "是否继续？", host::Icon::Question, host::Buttons::YesNoCancel, 2);
            return host::Value(0);
        });
        cb_open.on("clicked", [](const host::Values&) {
            gLog.push_back("before");
            // For a response window the call returns after the dialog has closed. The two log
            // entries around it prove that: whatever the dialog logs must stand between "before"
            // and "after:".
            host::OpenWithParm("tst_w_dialog", host::Parm(std::string("参数")));
            // The same message field carries the parameter in and the answer out: "参数" while the
            // dialog opens, "OK:" with the typed name once it has closed. It is read at once,
            // before another window can use the field.
            gLog.push_back("after:" + host::Message().StringParm);
            return host::Value(0);
        });
        // The arguments are taken as row, column and data; a shorter list reads as empty texts and
        // is accepted. "BAD" in item_no leaves before the counter is raised, so changes counts
        // accepted edits alone.
        dw_1.on("itemchanged", [this](const host::Values& a) {
            std::string col = a.size() > 1 ? a[1].str() : "";
            std::string data = a.size() > 2 ? a[2].str() : "";
            if (col == "item_no" && data == "BAD") return host::Value(1);
            ++changes;
            return host::Value(0);
        });
    }
    long create() override {
        add(st_title);
        add(cb_ask);
        add(cb_open);
        add(dw_1);
        st_title.SetText("采购订单明细");
        dw_1.SetDataObject("tst_lines");
        // The grid needs one line to type into. It is row 1 for the host and row 0 for the Qt
        // model, a difference of one that runs through the tests.
        dw_1.InsertRow(0);
        return 0;
    }
    host::StaticText st_title{"st_title"};
    host::CommandButton cb_ask{"cb_ask"}, cb_open{"cb_open"};
    host::DataWindow dw_1{"dw_1"};
    // 0 until the question is answered; the buttons count from 1, so 0 cannot be mistaken for an
    // answer.
    int answer = 0;
    int changes = 0;
};

// The modal partner of TstWindow: it takes a text when it opens, puts it into its title and gives
// back what the operator typed.
class TstDialog : public host::Window {
public:
    TstDialog() : host::Window("tst_w_dialog") {
        // The response type is what makes the opener wait. Opened as another type, the dialog
        // could not guarantee the order of log entries that the modal test compares.
        Type = host::WindowType::Response;
        cb_ok.SetText("确定");
        cb_ok.on("clicked", [this](const host::Values&) {
            // Closing and answering are one step, so the opener finds the text when it goes on.
            // With "张三" typed, the caller's log reads "after:OK:张三".
            host::CloseWithReturn(this, host::Parm("OK:" + sle_name.Text()));
            return host::Value(0);
        });
    }
    long create() override {
        add(st_name);
        add(sle_name);
        add(cb_ok);
        st_name.SetText("姓名");
        return 0;
    }
    // The parameter is still in the message while the window opens, so this is the place to take
    // it. The title becomes "对话框 参数", which the modal test logs from the widget.
    long open() override {
        SetTitle("对话框 " + host::Message().StringParm);
        return 0;
    }
    host::StaticText st_name{"st_name"};
    host::SingleLineEdit sle_name{"sle_name"};
    host::CommandButton cb_ok{"cb_ok"};
};

}  // namespace

// The slots run in the order they are written and share one database, one window registry and one
// operator front end. So each slot closes the windows it opened, and the one that adds its own
// sales rows takes them out again.
class AppTest : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order: the front end first, then the transaction, and the
    // temporary directory last. Keep the directory first, so that it outlives the connection
    // opened for it in initTestCase().
    QTemporaryDir dir_;
    app::Settings settings_;
    std::unique_ptr<db::SqlTransaction> tx_;
    app::QtOperator op_;

    // Opens a registered window through the host, as a script would, and finds the widgets op_
    // made for it. On failure it returns null and leaves view as it was, so callers start view at
    // null and check both.
    host::Window* openTest(const std::string& cls, app::WindowView*& view) {
        host::Window* w = nullptr;
        if (host::Open(cls, &w) != 1 || !w) return nullptr;
        view = op_.viewOf(w);
        return w;
    }

private slots:
    // The order matters: the database is opened before the grant is written through it, and the
    // grids and windows are registered before a test opens them by name. op_ becomes the host's
    // front end at the end, when everything a window needs is in place.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        app::setupFonts(*qApp);
        QVERIFY(app::installTranslations(*qApp));
        const std::string opened = apptest::openTestDatabase(dir_, "test_app", settings_, tx_);
        QVERIFY2(opened.empty(), opened.c_str());
        std::string e;
        QVERIFY2(host::GridLibrary::Add("tst_lines", kLinesDef, &e), e.c_str());
        QVERIFY2(host::GridLibrary::Add("tst_branch_report", kReportDef, &e), e.c_str());
        QVERIFY2(host::GridLibrary::Add("tst_dw_sheet_head", kSheetHead, &e), e.c_str());
        QVERIFY2(host::GridLibrary::Add("tst_dw_sheet_lines", kSheetLines, &e), e.c_str());
        host::WindowRegistry::add<TstSheet>("tst_w_sheet");
        // Without this grant the sheet would have no entry in operator 1001's rights, and the
        // frame tests open it through the frame under that operator.
        QCOMPARE(framework::grantWindow(*tx_, "1001", "tst_w_sheet", e), 0);
        host::WindowRegistry::add<TstWindow>("tst_w_lines");
        host::WindowRegistry::add<TstDialog>("tst_w_dialog");
        host::WindowRegistry::add<TstControls>("tst_w_controls");
        host::setUi(&op_);
    }

    // Windows left over from a failed slot are closed while op_ is still the front end. Only then
    // is it detached, because the host must not keep a pointer to a member that is about to be
    // destroyed.
    void cleanupTestCase() {
        for (host::Window* w : host::OpenWindows()) host::Close(w);
        host::setUi(nullptr);
    }

    // Parsing stops at no window or connection, so it is tested on argument lists alone. The first
    // entry stands for the program's name.
    void settingsFromCommandLine() {
        app::Settings s = app::parseSettings({"x", "--pg", "host=db dbname=bo password=secret"});
        QCOMPARE(s.backend, std::string("postgresql"));
        QCOMPARE(s.describeDatabase(), std::string("postgresql host=db dbname=bo password=***"));
        // Three ways to get an error: two databases named at once, an option without its value,
        // and an unknown option. Each leaves a text in error and throws nothing.
        QVERIFY(!app::parseSettings({"x", "--db", "a.db", "--pg", "host=x"}).error.empty());
        QVERIFY(!app::parseSettings({"x", "--db"}).error.empty());
        QVERIFY(!app::parseSettings({"x", "--bogus"}).error.empty());
        // An ini file names the database; the command line wins over it.
        QString ini = dir_.path() + "/bo.ini";
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[database]\nbackend=sqlite\npath=/tmp/from_ini.db\n");
        f.close();
        // The same ini file is read twice: alone it gives its own path, and with --db beside it
        // the path from the command line.
        QCOMPARE(app::parseSettings({"x", "--ini", ini.toStdString()}).sqlitePath, std::string("/tmp/from_ini.db"));
        QCOMPARE(app::parseSettings({"x", "--ini", ini.toStdString(), "--db", "/tmp/cli.db"}).sqlitePath,
                 std::string("/tmp/cli.db"));
    }

    void loginThreeFailuresLockOut() {
        // The dialog knows nothing of the database; it calls this function with the code and the
        // password. The lambda uses tx_, so the connection must outlive the dialog.
        app::LoginDialog dlg([this](const std::string& c, const std::string& p) { return app::checkLogin(*tx_, c, p); },
                             "sqlite test");
        dlg.show();
        auto* ok = dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTest::keyClicks(dlg.codeEdit(), "1001");
        // Enter in the code field goes on to the password, nothing is checked yet.
        QTest::keyClick(dlg.codeEdit(), Qt::Key_Return);
        QCOMPARE(dlg.failures(), 0);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(dlg.passwordEdit()));
        // Made before the first wrong password and checked at the start of every round. The first
        // two failures must therefore pass without a box, and the box may come only with the third
        // press of OK.
        BoxAnswerer lockedOut(1);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!lockedOut.seen);
            dlg.passwordEdit()->clear();
            QTest::keyClicks(dlg.passwordEdit(), "wrong");
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        // The third failure says so before the sign-in ends.
        QVERIFY(lockedOut.seen);
        QVERIFY2(lockedOut.text.contains(QStringLiteral("程序将退出")), qPrintable(lockedOut.text));
        QVERIFY(dlg.lockedOut());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.errorLabel()->text().isEmpty());
    }

    void loginWithRightPassword() {
        app::LoginDialog dlg([this](const std::string& c, const std::string& p) { return app::checkLogin(*tx_, c, p); },
                             "sqlite test");
        dlg.show();
        auto* ok = dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTest::keyClicks(dlg.codeEdit(), "1002");
        QTest::keyClicks(dlg.passwordEdit(), "bad");
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(dlg.failures(), 1);
        QVERIFY(dlg.isVisible());
        // Typed without clearing the field. A failed try must leave it so that new keys replace
        // the old ones, or "bad1002" would be sent and this second try would fail too.
        QTest::keyClicks(dlg.passwordEdit(), "1002");
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // A successful check fills the framework's global operator data, and currentSession() is
        // asked after it. The global stays set for the slots that follow.
        QCOMPARE(framework::gvar.operinfo.operid, std::string("1002"));
        app::SessionInfo s = app::currentSession(*tx_, settings_);
        QCOMPARE(s.operName, QStringLiteral("张丽"));
        QCOMPARE(s.branchNo, QStringLiteral("001"));
    }

    void scriptMessageBoxIsShownAndAnswered() {
        app::WindowView* view = nullptr;
        auto* w = static_cast<TstWindow*>(openTest("tst_w_lines", view));
        QVERIFY(w && view);
        auto* button = qobject_cast<QPushButton*>(view->widgetFor("cb_ask"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("询问"));
        // Button 2 is both the one pressed and the default one. The checks below keep the two
        // apart: defaultButton is read from the box, answer from the script's result.
        BoxAnswerer answer(2);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(answer.seen);
        QCOMPARE(answer.title, QStringLiteral("测试标题"));
        QCOMPARE(answer.text, QStringLiteral("是否继续？"));
        QCOMPARE(answer.icon, QMessageBox::Question);
        QCOMPARE(answer.buttons.size(), 3);
        // The expected text comes from the front end's own table of button texts, so the check is
        // about which button is the default and not about its wording.
        QCOMPARE(answer.defaultButton, app::QtOperator::buttonText(host::Buttons::YesNoCancel, 2));
        QCOMPARE(w->answer, 2);
        host::Close(w);
        // After the close, w serves only as a key for the lookup. It must not be dereferenced any
        // more.
        QVERIFY(!op_.viewOf(w));
    }

    void modalDialogBlocksItsCaller() {
        gLog.clear();
        app::WindowView* view = nullptr;
        host::Window* w = openTest("tst_w_lines", view);
        QVERIFY(w && view);
        // Set up before the click, because the click does not return until the dialog has closed.
        // The callback plays the operator inside that time: it reads the title, fills the field
        // and presses the button.
        whenShown("tst_w_dialog", [](QWidget* dlg) {
            gLog.push_back("dialog shown: " + dlg->windowTitle().toStdString());
            auto* edit = dlg->findChild<QLineEdit*>("sle_name");
            edit->insert(QStringLiteral("张三"));  // as an input method commits it
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::mouseClick(dlg->findChild<QPushButton*>("cb_ok"), Qt::LeftButton);
        });
        QTest::mouseClick(qobject_cast<QPushButton*>(view->widgetFor("cb_open")), Qt::LeftButton);
        std::vector<std::string> expected = {"before", "dialog shown: 对话框 参数", "after:OK:张三"};
        // The dialog's entry between the other two is the proof of modality. A caller that ran on
        // would log "after:" second, and without the typed name.
        QCOMPARE(gLog, expected);
        QVERIFY(!host::FindOpenWindow("tst_w_dialog"));
        host::Close(w);
    }

    // Goes both ways for the controls: a gesture on the widget has to change the host control, and
    // a change made on the host control has to show in the widget.
    void controlsFollowTheHostAndFeedItBack() {
        gLog.clear();
        app::WindowView* view = nullptr;
        auto* w = static_cast<TstControls*>(openTest("tst_w_controls", view));
        QVERIFY(w && view);

        auto* a = qobject_cast<QRadioButton*>(view->widgetFor("rb_a"));
        auto* b = qobject_cast<QRadioButton*>(view->widgetFor("rb_b"));
        QVERIFY(a && b && a->isChecked());
        QTest::mouseClick(b, Qt::LeftButton);
        // Both sides are checked for both buttons, since choosing one must also switch off the
        // other in the host and not just on the screen.
        QVERIFY(w->rb_b.Checked() && !w->rb_a.Checked());
        QVERIFY(b->isChecked() && !a->isChecked());

        auto* check = qobject_cast<QCheckBox*>(view->widgetFor("cbx_1"));
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(w->cbx_1.Checked && check->isChecked());

        auto* combo = qobject_cast<QComboBox*>(view->widgetFor("ddlb_1"));
        QCOMPARE(combo->count(), 2);
        // Qt sends activated for a choice made by the user, not for one made by the program, so
        // the signal is sent by hand. Its index counts from 0 while SelectedIndex() counts from 1:
        // 1 becomes 2.
        emit combo->activated(1);
        QCOMPARE(w->ddlb_1.SelectedIndex(), 2);
        w->ddlb_1.AddItem("丙");  // a script's change shows
        QCOMPARE(combo->count(), 3);

        auto* edit = qobject_cast<QLineEdit*>(view->widgetFor("sle_1"));
        QTest::keyClicks(edit, "abc");
        // Return ends the edit and sets off the modified event. The keys alone would leave gLog
        // without its "sle abc" entry.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(w->sle_1.Text(), std::string("abc"));

        // The tree fills an item when it is first expanded.
        auto* tree = qobject_cast<QTreeWidget*>(view->widgetFor("tv_1"));
        QCOMPARE(tree->topLevelItemCount(), 1);
        tree->topLevelItem(0)->setExpanded(true);
        // The child may arrive after later events, so the count is tried again for a while. The -1
        // covers a tree that has no top item at that moment, and the item is fetched anew each
        // time in case the tree was rebuilt.
        QTRY_COMPARE(tree->topLevelItemCount() > 0 ? tree->topLevelItem(0)->childCount() : -1, 1);
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("子类"));

        auto* tabs = qobject_cast<QTabWidget*>(view->widgetFor("tab_1"));
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(1), QStringLiteral("第二页"));
        tabs->setCurrentIndex(1);
        // The widget's tab index 1 is the host's page 2, the same shift by one as in the drop-down
        // list.
        QCOMPARE(w->tab_1.SelectedTab(), 2);

        auto* date = qobject_cast<QDateEdit*>(view->widgetFor("dp_1"));
        QCOMPARE(date->date(), QDate(2026, 1, 15));
        date->setDate(QDate(2026, 2, 1));
        QCOMPARE(w->dp_1.GetDate(), (host::Date{2026, 2, 1}));

        w->sb_1.SetPanelText(2, "就绪");
        QCOMPARE(view->widgetFor("sb_1")->findChild<QLabel*>("panel2")->text(), QStringLiteral("就绪"));
        auto* button = view->widgetFor("cb_1");
        w->cb_1.SetEnabled(false);
        QVERIFY(!button->isEnabled());
        w->cb_1.SetVisible(false);
        // isHidden() tells that the widget itself was hidden. !isVisible() would also be true if
        // merely its window were not on the screen.
        QVERIFY(button->isHidden());

        // Exactly three events: the values set in create(), the entry a script added, the change
        // of page and the new date must not appear as operator events. gLog was cleared before the
        // window opened, so this covers the opening too.
        std::vector<std::string> expected = {"ddlb 2", "sle abc", "tree 子类"};
        QCOMPARE(gLog, expected);
        host::Close(w);
    }

    // Follows one grid line through the whole cycle: an accepted value, one refused by the script,
    // one refused by the column's rule, a list choice and a tick. The later steps work with the
    // values left by the earlier ones.
    void gridEditRunsTheEditCycle() {
        app::WindowView* view = nullptr;
        auto* w = static_cast<TstWindow*>(openTest("tst_w_lines", view));
        QVERIFY(w && view);
        app::GridView* gv = view->gridView("dw_1");
        QVERIFY(gv && gv->table());
        app::GridTable* table = gv->table();
        app::GridModel* model = table->gridModel();
        QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("商品编码"));
        QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("数量"));

        // Selecting all makes the keys replace the old value, as typing over a cell does. The
        // events must be processed before the caller reads the stored value, since Return alone
        // has not yet written it.
        auto type = [&](const std::string& column, const QString& text) {
            QWidget* ed = table->editCell(0, column);
            QVERIFY(ed);
            auto* line = qobject_cast<QLineEdit*>(ed);
            QVERIFY(line);
            line->selectAll();
            QTest::keyClicks(line, text);
            QTest::keyClick(line, Qt::Key_Return);
            QApplication::processEvents();  // the view commits the editor from its queue
        };
        type("item_no", "6901234567890");
        QCOMPARE(w->dw_1.GetItemString(1, "item_no").str(), std::string("6901234567890"));
        QCOMPARE(w->changes, 1);
        // Enter moved on to the next column the operator enters, in the grid too.
        QCOMPARE(table->currentIndex().column(), model->viewColumnOf("qty"));
        QCOMPARE(w->dw_1.GetColumnName(), std::string("qty"));
        type("qty", "12.5");
        QCOMPARE(w->dw_1.GetItemDecimal(1, "qty").dec().toString(), std::string("12.5"));
        // The displayed text is compared as a number, so the check does not depend on how many
        // decimals the cell shows.
        QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString().toDouble(), 12.5);

        // A rejected item code keeps the old value and tells the operator.
        {
            // In a block of its own so that this answerer is gone before the next one is made. Two
            // alive at once would both look for the same box.
            BoxAnswerer answer(1);
            type("item_no", "BAD");
            QVERIFY(answer.seen);
            QCOMPARE(w->dw_1.GetItemString(1, "item_no").str(), std::string("6901234567890"));
        }
        // The grid keeps the focus in the cell: the operator corrects it.
        QTRY_VERIFY(table->openEditor() != nullptr);
        // The cell opens again with the refused text, not the stored one, so the operator can
        // correct it where it stands. The stored value was checked just before and is unchanged.
        QCOMPARE(qobject_cast<QLineEdit*>(table->openEditor())->text(), QStringLiteral("BAD"));
        type("item_no", "6900000000001");
        QCOMPARE(w->dw_1.GetItemString(1, "item_no").str(), std::string("6900000000001"));
        QVERIFY(!w->dw_1.editPending());

        // A validation rule's message.
        {
            BoxAnswerer answer(1);
            // The column's rule number(gettext()) >= 0 fails for -3, so the message is the one in
            // the definition. The stored 12.5 stays, unlike the 4 typed next.
            type("qty", "-3");
            QVERIFY(answer.seen);
            QCOMPARE(answer.text, QStringLiteral("数量不能为负数"));
            QCOMPARE(w->dw_1.GetItemDecimal(1, "qty").dec().toString(), std::string("12.5"));
        }
        type("qty", "4");
        QCOMPARE(w->dw_1.GetItemDecimal(1, "qty").dec().toString(), std::string("4"));

        // A drop-down list column: the operator picks an entry by its text.
        {
            auto* combo = qobject_cast<QComboBox*>(table->editCell(0, "unit"));
            QVERIFY(combo);
            QCOMPARE(combo->count(), 2);
            QCOMPARE(combo->itemText(1), QStringLiteral("箱"));
            // Changing the index alone does not send activated, so the signal that stands for the
            // operator's pick follows by hand. The grid then stores the code "02" and shows the
            // text "箱".
            combo->setCurrentIndex(1);
            emit combo->activated(1);
            QApplication::processEvents();
            QCOMPARE(w->dw_1.GetItemString(1, "unit").str(), std::string("02"));
            QCOMPARE(model->data(model->index(0, model->viewColumnOf("unit")), Qt::DisplayRole).toString(), QStringLiteral("箱"));
        }

        // A check box column goes through the drop-down entry.
        QModelIndex check = model->index(0, model->viewColumnOf("approved"));
        QVERIFY(model->flags(check) & Qt::ItemIsUserCheckable);
        // Sent through the model, the way a click on the box would arrive, with no editor opened.
        // Checked stores the definition's on value "1" in place of the initial "0".
        QVERIFY(model->setData(check, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(w->dw_1.GetItemString(1, "approved").str(), std::string("1"));

        // Rows a script inserts appear; a hidden column goes.
        w->dw_1.InsertRow(0);
        QCOMPARE(model->rowCount(), 2);
        w->dw_1.Modify("qty.visible=0");
        // -1 is the answer for a column that is not shown, so a view column number taken before a
        // script hides a column must not be used after it.
        QCOMPARE(model->viewColumnOf("qty"), -1);
        host::Close(w);
    }

    // One document from the first key to the approved state, through the frame, the toolbar, the
    // form and the table. After each stage the database is read as well, because the widgets could
    // agree with each other and still have saved nothing.
    void sheetIsEnteredSavedAndApprovedThroughTheWidgets() {
        auto loggedIn = apptest::loggedInFrame(*tx_, settings_, op_);
        QVERIFY(loggedIn);
        app::MainFrame& frame = *loggedIn;
        // Kept for the check at the end, when the frame has closed. From then on it is used just
        // as an address to look up.
        host::Window* hostFrame = frame.hostFrame();
        frame.show();
        QVERIFY(frame.statusOperator()->text().contains("1001"));
        QVERIFY(frame.statusDatabase()->text().contains("sqlite"));

        QCOMPARE(frame.openSheet("tst_w_sheet", "/TS"), 1);
        auto* sheet = dynamic_cast<TstSheet*>(host::FindOpenWindow("tst_w_sheet"));
        QVERIFY(sheet);
        QMdiSubWindow* sub = frame.mdiArea()->activeSubWindow();
        QVERIFY(sub);
        QCOMPARE(sub->windowTitle(), QStringLiteral("测试单"));
        app::WindowView* view = op_.viewOf(sheet);
        QVERIFY(view);

        // The toolbar with its numbered buttons and their states.
        auto* bar = qobject_cast<QToolBar*>(view->widgetFor("uo_1"));
        QVERIFY(bar);
        // Toolbar buttons are found by the names the host gives them and not by their texts, as
        // the window may set a text of its own.
        auto action = [&](const char* name) { return bar->findChild<QAction*>(name); };
        QVERIFY(action("cb_save") && action("cb_confirm"));
        QCOMPARE(action("cb_save")->text(), QStringLiteral("保存"));

        // The head is a form of label and field.
        app::GridView* head = view->gridView("dw_1");
        QVERIFY(head && head->form());
        auto* oper = qobject_cast<QLineEdit*>(head->form()->field("oper_id"));
        QVERIFY(oper);
        oper->setFocus();
        QTest::keyClicks(oper, "1001");
        QTest::keyClick(oper, Qt::Key_Return);
        QCOMPARE(sheet->dw_1.GetItemString(1, "oper_id").str(), std::string("1001"));

        // Lines: an item code and a quantity typed into the table.
        app::GridTable* lines = view->gridView("dw_2")->table();
        QVERIFY(lines);
        // The code is taken from the database, so the test does not depend on particular goods.
        // Any item the lookup in dw_2_itemchanged can find will do.
        std::string item;
        {
            host::Value v;
            QCOMPARE(tx_->selectInto("select min(item_no) from bi_t_item_info where display_flag = '1'", {}, {&v}), 0);
            item = v.str();
            // Ends the transaction the read may have begun, so that none is left open by the test
            // while the sheet does its own saving.
            tx_->rollback();
        }
        auto type = [&](int row, const std::string& column, const QString& text) {
            auto* line = qobject_cast<QLineEdit*>(lines->editCell(row, column));
            QVERIFY(line);
            line->selectAll();
            QTest::keyClicks(line, text);
            QTest::keyClick(line, Qt::Key_Return);
            QApplication::processEvents();
        };
        {
            // No such item exists, so the script refuses it with its own message, which must name
            // the code. The right code is then typed into the same cell, which shows that a
            // refusal does not block the line.
            BoxAnswerer unknown(1);
            type(0, "item_no", "0000000000000");
            QVERIFY(unknown.seen);
            QVERIFY(unknown.text.contains("0000000000000"));
        }
        type(0, "item_no", qs(item));
        QCOMPARE(sheet->dw_2.GetItemString(1, "item_no").str(), item);
        type(0, "order_qnty", "24");
        QCOMPARE(sheet->dw_2.GetItemDecimal(1, "order_qnty").dec().toString(), std::string("24"));
        QCOMPARE(lines->model()->rowCount(), 2);  // the script added the next line
        QCOMPARE(lines->model()->data(lines->model()->index(0, 1)).toString(), QStringLiteral("24.00"));

        // Save from the toolbar.
        QVERIFY(action("cb_save")->isEnabled());
        {
            // Presses the first button of a box if the save brings one up. It is not checked for
            // having seen one, so the save may also go through in silence.
            BoxAnswerer any(1);
            action("cb_save")->trigger();
            QApplication::processEvents();
        }
        std::string no = sheet->dw_1.GetItemString(1, "sheet_no").str();
        // rfind from position 0 finds a text only at the very start: the number given by the save
        // must begin with the sheet type that was passed as "/TS".
        QVERIFY2(no.rfind("TS", 0) == 0, no.c_str());
        QCOMPARE(qobject_cast<QLineEdit*>(head->form()->field("sheet_no"))->text(), qs(no));
        host::Value lineCount, qty;
        QCOMPARE(tx_->selectInto("select count(*), sum(order_qnty) from co_t_order_child where sheet_no = ?", {host::Value(no)},
                                 {&lineCount, &qty}),
                 0);
        tx_->rollback();
        // One line and not two: the empty one opened by the script was dropped in
        // dw_2_updatestart().
        QCOMPARE(lineCount.lng(), 1LL);
        QCOMPARE(qty.dec().toString(), std::string("24"));

        // BACKOFFICE_TEST_PNG names a file to keep a picture of the saved sheet.
        if (qEnvironmentVariableIsSet("BACKOFFICE_TEST_PNG")) sub->grab().save(qEnvironmentVariable("BACKOFFICE_TEST_PNG"));

        // Approve: read-only, stamped, the approve button off.
        QVERIFY(action("cb_confirm")->isEnabled());
        {
            BoxAnswerer any(1);
            action("cb_confirm")->trigger();
            QApplication::processEvents();
        }
        host::Value flag;
        QCOMPARE(tx_->selectInto("select approve_flag from co_t_order_main where sheet_no = ?", {host::Value(no)}, {&flag}), 0);
        tx_->rollback();
        QCOMPARE(flag.str(), std::string("1"));
        QVERIFY(head->stamp()->isVisible());
        QCOMPARE(head->stamp()->text(), QStringLiteral("已审核"));
        QVERIFY(!action("cb_confirm")->isEnabled());
        // Approval has to lock both parts of the document: the table through the flags of its
        // cells, the head through its read-only field.
        QVERIFY(!(lines->model()->flags(lines->model()->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(oper->isReadOnly());
        if (qEnvironmentVariableIsSet("BACKOFFICE_TEST_PNG"))
            sub->grab().save(qEnvironmentVariable("BACKOFFICE_TEST_PNG").replace(".png", "_approved.png"));

        // The window list names the sheet; closing it removes the sub-window.
        frame.windowMenu()->aboutToShow();
        // The entries are read after the aboutToShow signal, which stands for opening the menu.
        // The list is wanted as the operator would see it at that moment.
        bool listed = false;
        for (QAction* a : frame.windowMenu()->actions()) listed = listed || a->text().contains(QStringLiteral("测试单"));
        QVERIFY(listed);
        sub->close();
        QApplication::processEvents();
        QVERIFY(!host::FindOpenWindow("tst_w_sheet"));
        // Tried for a while, since the sub-window may leave the area only after further events.
        // The host window must be gone at once, as the line above checks.
        QTRY_COMPARE(frame.mdiArea()->subWindowList().size(), 0);
        frame.close();
        QVERIFY(!host::IsOpenWindow(hostFrame));
    }

    // The two rows drive one sheet class in two roles. Menu text, partner column, number prefix
    // and transaction letter change together, so a third kind of order needs all five values.
    void orderIsEnteredSavedAndApprovedThroughTheWidgets_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("partnerColumn");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("trans");
        QTest::newRow("purchase order") << "采购订单" << "sup_no" << "S001" << "PO" << "P";
        QTest::newRow("sales order") << "销售订单" << "customer_no" << "C001" << "SS" << "S";
    }

    void orderIsEnteredSavedAndApprovedThroughTheWidgets() {
        // Depends on what was built in: without the order sheet the test is skipped, not failed.
        if (!host::WindowRegistry::has("co_w_sheet_orderinfo")) QSKIP("the order sheet is not built");
        QFETCH(QString, menu);
        QFETCH(QString, partnerColumn);
        QFETCH(QString, partner);
        QFETCH(QString, prefix);
        QFETCH(QString, trans);
        auto loggedIn = apptest::loggedInFrame(*tx_, settings_, op_);
        QVERIFY(loggedIn);
        app::MainFrame& frame = *loggedIn;
        frame.show();
        // The menu opens the order with its parameter.
        QAction* open = apptest::actionNamed(frame, menu);
        QVERIFY(open);
        // Keeps the texts of message boxes shown along the way. They go into the failure message
        // of the save, where they usually tell why no number was given.
        BoxLog boxes;
        open->trigger();
        host::Window* w = host::FindOpenWindow("co_w_sheet_orderinfo");
        QVERIFY(w);
        QCOMPARE(qs(w->Title), menu);
        app::WindowView* view = op_.viewOf(w);
        QVERIFY(view);
        auto* sheet = dynamic_cast<framework::pub_w_sheetno_input*>(w);
        QVERIFY(sheet);

        // The partner, typed into the head's drop-down.
        app::GridView* head = view->gridView("dw_1");
        QVERIFY(head && head->form());
        auto* supplier = qobject_cast<QComboBox*>(head->form()->field(partnerColumn.toStdString()));
        // The drop-down must accept typing, because the test enters the code through its line edit
        // and does not pick from the list.
        QVERIFY(supplier && supplier->isEditable());
        supplier->setFocus();
        supplier->lineEdit()->selectAll();
        QTest::keyClicks(supplier->lineEdit(), partner);
        QTest::keyClick(supplier->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
        // Trimmed, since a fixed-length column may bring the code back with blanks behind it.
        QCOMPARE(QString::fromStdString(sheet->dw_1.GetItemString(1, partnerColumn.toStdString()).str()).trimmed(), partner);

        // A line: item code and quantity typed into the table.
        std::string item;
        {
            host::Value v;
            QCOMPARE(tx_->selectInto("select min(item_no) from bi_t_item_info where display_flag = '1' and price > 0", {},
                                     {&v}),
                     0);
            item = v.str();
            tx_->rollback();
        }
        app::GridTable* lines = view->gridView("dw_2")->table();
        QVERIFY(lines);
        auto type = [&](int row, const std::string& column, const QString& text) {
            auto* line = qobject_cast<QLineEdit*>(lines->editCell(row, column));
            QVERIFY2(line, column.c_str());
            line->selectAll();
            QTest::keyClicks(line, text);
            QTest::keyClick(line, Qt::Key_Return);
            QApplication::processEvents();
        };
        type(0, "item_no", qs(item));
        QCOMPARE(QString::fromStdString(sheet->dw_2.GetItemString(1, "item_no").str()).trimmed(), qs(item));
        // Nobody typed the name. It must have been fetched when the item code was accepted, so an
        // empty one means the lookup did not run.
        QVERIFY(!sheet->dw_2.GetItemString(1, "item_name").str().empty());
        type(0, "order_qnty", "6");
        QCOMPARE(sheet->dw_2.GetItemDecimal(1, "order_qnty").dec().toString(), std::string("6"));
        if (qEnvironmentVariableIsSet("BACKOFFICE_TEST_PNG"))
            op_.containerOf(w)->grab().save(qEnvironmentVariable("BACKOFFICE_TEST_PNG").replace(".png", "_" + prefix + ".png"));

        // Save from the toolbar; the order is in the database.
        auto* bar = qobject_cast<QToolBar*>(view->widgetFor("uo_1"));
        QVERIFY(bar);
        QAction* save = bar->findChild<QAction*>("cb_save");
        QVERIFY(save && save->isEnabled());
        save->trigger();
        QApplication::processEvents();
        std::string no = sheet->dw_1.GetItemString(1, "sheet_no").str();
        QVERIFY2(qs(no).startsWith(prefix), qPrintable("sheet " + qs(no) + " boxes: " + boxes.texts.join(" | ")));
        host::Value sup, lineCount, qty;
        // Both kinds of order keep their partner in sup_no, the sales order's customer too, though
        // its head column is called customer_no. The transaction letter in the condition makes
        // sure that the right kind was saved.
        QCOMPARE(tx_->selectInto("select sup_no from co_t_order_main where sheet_no = ? and trans_no = ?",
                                 {host::Value(no), host::Value(trans.toStdString())}, {&sup}),
                 0);
        QCOMPARE(tx_->selectInto("select count(*), sum(order_qnty) from co_t_order_child where sheet_no = ?",
                                 {host::Value(no)}, {&lineCount, &qty}),
                 0);
        tx_->rollback();
        QCOMPARE(QString::fromStdString(sup.str()).trimmed(), partner);
        QCOMPARE(lineCount.lng(), 1LL);
        QCOMPARE(qty.dec().toString(), std::string("6"));
        // With nothing left to save the button goes off, and approving becomes possible just after
        // that.
        QVERIFY(!save->isEnabled());

        // Approve: the order reads approved, the head shows the stamp.
        QAction* approve = bar->findChild<QAction*>("cb_confirm");
        QVERIFY(approve && approve->isEnabled());
        approve->trigger();
        QApplication::processEvents();
        host::Value flag;
        QCOMPARE(tx_->selectInto("select approve_flag from co_t_order_main where sheet_no = ?", {host::Value(no)}, {&flag}), 0);
        tx_->rollback();
        QCOMPARE(flag.str(), std::string("1"));
        QCOMPARE(head->stamp()->text(), QStringLiteral("已审核"));
        QVERIFY(head->stamp()->isVisible());
        QVERIFY(!approve->isEnabled());
        if (qEnvironmentVariableIsSet("BACKOFFICE_TEST_PNG"))
            op_.containerOf(w)->grab().save(qEnvironmentVariable("BACKOFFICE_TEST_PNG").replace(".png", "_" + prefix + "_approved.png"));
        host::Close(w);
        frame.close();
    }

    void closingTheFrameAsksForAModifiedSheet() {
        auto loggedIn = apptest::loggedInFrame(*tx_, settings_, op_);
        QVERIFY(loggedIn);
        app::MainFrame& frame = *loggedIn;
        host::Window* hostFrame = frame.hostFrame();
        frame.show();
        QCOMPARE(frame.openSheet("tst_w_sheet", "/TS"), 1);
        auto* sheet = dynamic_cast<TstSheet*>(host::FindOpenWindow("tst_w_sheet"));
        QVERIFY(sheet);
        auto* memo = qobject_cast<QLineEdit*>(op_.viewOf(sheet)->gridView("dw_1")->form()->field("memo"));
        QVERIFY(memo);
        memo->setFocus();
        QTest::keyClicks(memo, "note");
        // Return commits the text to the host's grid. Until then the sheet would have no changed
        // value for wf_modified() to find.
        QTest::keyClick(memo, Qt::Key_Return);
        QVERIFY(sheet->wf_modified());

        // Cancel keeps the frame and the sheet.
        {
            // Button 3 is cancel. close() must return false, and the checks below see that neither
            // the sheet nor the frame was lost by asking.
            BoxAnswerer cancel(3);
            QVERIFY(!frame.close());
            QVERIFY(cancel.seen);
            QCOMPARE(cancel.text, QStringLiteral("单据已修改，是否保存？"));
        }
        QVERIFY(host::IsOpenWindow(sheet));
        QVERIFY(host::IsOpenWindow(hostFrame));
        QCOMPARE(frame.mdiArea()->subWindowList().size(), 1);
        // No: closes without saving.
        {
            // Button 2 is no: the same question is asked again, since the cancelled close changed
            // nothing, and this time both windows go without a save.
            BoxAnswerer no(2);
            QVERIFY(frame.close());
            QVERIFY(no.seen);
        }
        QVERIFY(!host::FindOpenWindow("tst_w_sheet"));
        QVERIFY(!host::IsOpenWindow(hostFrame));
    }

    void headButtonOpensTheChooserDialog() {
        if (!host::WindowRegistry::has("co_w_sheet_orderinfo")) QSKIP("the order sheet is not built");
        auto loggedIn = apptest::loggedInFrame(*tx_, settings_, op_);
        QVERIFY(loggedIn);
        app::MainFrame& frame = *loggedIn;
        frame.show();
        BoxLog boxes;
        QCOMPARE(frame.openSheet("co_w_sheet_orderinfo", "/PO"), 1);
        host::Window* w = host::FindOpenWindow("co_w_sheet_orderinfo");
        auto* sheet = dynamic_cast<framework::pub_w_sheetno_input*>(w);
        QVERIFY(sheet);
        auto* button = op_.viewOf(w)->gridView("dw_1")->form()->findChild<QPushButton*>("cb_sup_cust");
        QVERIFY(button);
        // The chooser is a modal dialog: the operator picks the second row and presses OK.
        QString chosen;
        // Armed before the button is clicked, because that click returns only after the chooser
        // has closed. The second row is picked on purpose: taking the first could pass even if the
        // click on the row did nothing.
        whenShown("pub_w_choose_code", [&](QWidget* dlg) {
            auto* table = dlg->findChild<app::GridTable*>("dw_list");
            QVERIFY(table && table->model()->rowCount() >= 2);
            chosen = table->model()->index(1, 0).data().toString().trimmed();
            if (qEnvironmentVariableIsSet("BACKOFFICE_TEST_PNG"))
                dlg->grab().save(qEnvironmentVariable("BACKOFFICE_TEST_PNG").replace(".png", "_chooser.png"));
            QRect cell = table->visualRect(table->model()->index(1, 0));
            // visualRect() gives the cell in the viewport's coordinates, so the click goes to the
            // viewport. Sent to the table itself it would be off by the headings.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseClick(dlg->findChild<QPushButton*>("cb_ok"), Qt::LeftButton);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!host::FindOpenWindow("pub_w_choose_code"));
        // An empty text here means the chooser never came up and the callback never ran. The
        // comparison below would then say nothing about the choice.
        QVERIFY(!chosen.isEmpty());
        QCOMPARE(QString::fromStdString(sheet->dw_1.GetItemString(1, "sup_no").str()).trimmed(), chosen);
        host::Close(w);
        frame.close();
    }

    void reportIsPreviewedAndWrittenToPdf() {
        app::ReportWindow rw;
        rw.show();
        bool listed = false;
        for (const app::ReportInfo& r : app::systemReports()) listed = listed || r.name == "tst_branch_report";
        QVERIFY(listed);
        QVERIFY(rw.selectReport("tst_branch_report"));
        QCOMPARE(rw.argumentEditors().size(), size_t(1));
        // The argument editor is left as it came, so its starting value has to let all five
        // branches of the test database through.
        QCOMPARE(rw.retrieve(), 5L);
        QCOMPARE(rw.grid()->GetItemString(1, "branch_name").str(), std::string("总部仓库"));
        QTRY_COMPARE(rw.view()->summaryBar()->text(), QStringLiteral("合计：5 个机构"));

        int pages = 0;
        // The preview is modal, so it has to be closed from inside. The dialog is also the timer's
        // context, which cancels the call if the dialog goes away first. pages is a mark that the
        // preview came up, not a count of its pages.
        app::previewHook = [&pages](QWidget* dlg) {
            QTimer::singleShot(300, dlg, [dlg, &pages] {
                pages = 1;
                static_cast<QDialog*>(dlg)->reject();
            });
        };
        rw.preview();
        // The hook is global and holds a reference to the local pages, so it must be taken off
        // before this function returns.
        app::previewHook = nullptr;
        QCOMPARE(pages, 1);

        QString pdf = dir_.path() + "/report.pdf";
        QVERIFY(rw.writePdfTo(pdf));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray head = f.read(5);
        QCOMPARE(head, QByteArray("%PDF-"));
        // The first five bytes prove the kind of file, and the size shows that it holds more than
        // an empty shell.
        QVERIFY(f.size() > 1000);

        // The render model has a header, the detail rows and the summary.
        app::PrintDocument doc = app::documentOf(*rw.grid(), "机构清单");
        int details = 0;
        bool summary = false;
        // One grid gives one section. Its bands are then counted by kind: a detail band for each
        // of the five rows, and the count in the summary.
        QCOMPARE(doc.sections.size(), size_t(1));
        for (const auto& b : doc.sections.front().bands) {
            if (b.kind == host::RenderedBand::Kind::Detail) ++details;
            if (b.kind == host::RenderedBand::Kind::Summary)
                for (const auto& it : b.items) summary = summary || it.text == "合计：5 个机构";
        }
        QCOMPARE(details, 5);
        QVERIFY(summary);

        // The system's order reports are on the list when they are built.
        if (host::GridLibrary::Find("co_dw_order")) {
            bool order = false;
            for (const app::ReportInfo& r : app::systemReports())
                order = order || (r.name == "co_dw_order" && r.title == "采购订单列表");
            QVERIFY(order);
        }
    }

    void monthlySalesPrintsMonthHeadingsAndPageSums() {
        // A month of counter sales of every item: several printed pages.
        QVERIFY(tx_->execute("INSERT INTO ic_t_flow (item_no, trans_no, oper_date, real_qty, sale_price) "
                             "SELECT item_no, 'S', '2025-06-15 10:00:00', 2, 1.5 FROM bi_t_item_info",
                             {}) >= 0);
        // Committed, so that a rollback after a later read cannot take the sales away. They are
        // deleted again at the end of this test.
        QCOMPARE(tx_->commit(), 0);
        app::ReportWindow rw;
        rw.show();
        bool listed = false;
        for (const app::ReportInfo& r : app::systemReports())
            listed = listed || (r.name == "sm_dw_sales_bymonth" && r.title == "商品月销售汇总");
        QVERIFY(listed);
        QVERIFY(rw.selectReport("sm_dw_sales_bymonth"));
        QCOMPARE(rw.argumentEditors().size(), size_t(2));
        // The first editor is the start of the period and the second its end. The sales were
        // written for the 15th of the same month, well inside the two dates.
        qobject_cast<QDateEdit*>(rw.argumentEditors()[0])->setDate(QDate(2025, 6, 1));
        qobject_cast<QDateEdit*>(rw.argumentEditors()[1])->setDate(QDate(2025, 6, 30));
        const long rows = rw.retrieve();
        QVERIFY(rows > 100);
        // The group heading and the column's own label come as one text with a line break between
        // them. On paper they are separate items, which the next part looks for.
        QCOMPARE(app::columnHeading(*rw.grid(), "sale_qnty"), std::string("2025年 06月\n数量"));

        app::PrintDocument doc = app::documentOf(*rw.grid(), "商品月销售汇总");
        // The year above the month above the value labels, over the group.
        const host::RenderedItem *year = nullptr, *month = nullptr, *qty = nullptr, *amount = nullptr;
        // A reference, not a copy: the footer put in place further down must reach the document
        // that is painted, and the item pointers must stay valid while doc lives.
        app::PrintSection& section = doc.sections.front();
        for (const auto& it : section.bands.front().items) {
            if (it.text == "2025年") year = &it;
            if (it.text == "06月") month = &it;
            if (it.name == "sale_qnty_t") qty = &it;
            if (it.name == "sale_amt_t") amount = &it;
        }
        QVERIFY(year && month && qty && amount);
        // y grows downwards, so the year is above the month and the month above the label. The
        // year starts at the left edge of the quantity and reaches at least to the right edge of
        // the amount: it spans the group.
        QVERIFY(year->y < month->y && month->y < qty->y);
        QCOMPARE(year->x, qty->x);
        QVERIFY(amount->x + amount->width <= year->x + year->width);

        // Every page sums its own rows; the pages hold every row once.
        QVERIFY(section.pageFooter);
        std::vector<std::pair<long, long>> ranges;
        // The original footer is copied before its place is taken. The wrapper notes the rows of
        // each page and passes the call on; without the copy it would call itself without end.
        auto footer = section.pageFooter;
        section.pageFooter = [&](long first, long last) {
            ranges.emplace_back(first, last);
            return footer(first, last);
        };
        QPdfWriter pdf(dir_.path() + "/bymonth.pdf");
        pdf.setResolution(150);
        const int pages = app::paintDocument(doc, pdf);
        QVERIFY(pages > 1);
        // The footer has to be asked once for each page. A painter that measured with it first and
        // then drew would give twice as many ranges.
        QCOMPARE(static_cast<int>(ranges.size()), pages);
        // Each page must begin where the one before it ended. With pages of rows 1 to 40 and 41 to
        // 80, next goes from 1 to 41 to 81; a gap or a repeated row breaks the chain, and the end
        // must be the row count plus one.
        long next = 1;
        for (const auto& [first, last] : ranges) {
            QCOMPARE(first, next);
            next = last + 1;
        }
        QCOMPARE(next, rows + 1);
        const auto [first, last] = ranges.front();
        // Calls the kept original and not the wrapper, for the first page's rows.
        host::RenderedBand band = footer(first, last);
        QString label, sum;
        for (const auto& it : band.items) {
            if (it.name == "t_page") label = QString::fromStdString(it.text);
            if (it.name == "c_page_amt") sum = QString::fromStdString(it.text);
        }
        QCOMPARE(label, QStringLiteral("本页小计："));
        // Each item sold 2 at 1.5, which is 3.00 a row. A first page of rows 1 to 40 would have to
        // show 40 times 3.00, so "120.00".
        QCOMPARE(sum, QString::number(3.0 * static_cast<double>(last - first + 1), 'f', 2));

        // Takes away the sales added above, so that later tests meet the data as it was. The date
        // limit spares movements from 2026 on.
        QVERIFY(tx_->execute("DELETE FROM ic_t_flow WHERE oper_date < '2026-01-01 00:00:00'", {}) >= 0);
        QCOMPARE(tx_->commit(), 0);
    }

    void progressAndFileChoiceGoThroughDialogs() {
        host::ProgressBegin("正在导入");
        // Looked for in two places: as a child of the application and, failing that, among the
        // top-level widgets, since a dialog need not have the application as its parent.
        auto* progress = qApp->findChild<QProgressDialog*>("hostProgress");
        if (!progress)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "hostProgress") progress = qobject_cast<QProgressDialog*>(w);
        QVERIFY(progress && progress->isVisible());
        QCOMPARE(progress->labelText(), QStringLiteral("正在导入"));
        host::ProgressStep("第 5 行", 0.5);
        // The step is a share between 0 and 1 and the bar counts in thousandths, so 0.5 stands at
        // 500.
        QCOMPARE(progress->value(), 500);
        QCOMPARE(progress->labelText(), QStringLiteral("第 5 行"));
        host::ProgressEnd();
        QTRY_VERIFY(!progress || progress->isHidden());

        // Export of a report: the file is chosen in the file dialog and
        // written by the grid's SaveAs (GBK on disk).
        app::ReportWindow rw;
        QVERIFY(rw.selectReport("tst_branch_report"));
        QCOMPARE(rw.retrieve(), 5L);
        QString file = dir_.path() + "/branches.txt";
        // Must be waiting before exportText(), which opens the file dialog and returns after it
        // has closed.
        FileAnswerer answer(file);
        rw.exportText();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // The name is looked for in the bytes of the encoding on disk. The next check makes sure
        // that the file is not UTF-8, which a reader expecting GBK would show as garbage.
        QVERIFY(bytes.contains(QByteArray::fromStdString(host::utf8ToGbk("总部仓库"))));
        QVERIFY(!bytes.contains(QByteArray("总部仓库")));  // not UTF-8
    }

    // Keys typed right after the click reach the cell: the first starts
    // the edit, the others follow it into the editor.
    void keysTypedRightAfterAClickAreKept() {
        app::WindowView* view = nullptr;
        auto* w = static_cast<TstWindow*>(openTest("tst_w_lines", view));
        QVERIFY(w && view);
        QWidget* top = op_.containerOf(w);
        top->show();
        // Mouse clicks and the focus need a window that is really on the screen; for the tests
        // that only use editCell() this is not necessary.
        QVERIFY(QTest::qWaitForWindowExposed(top));
        app::GridTable* table = view->gridView("dw_1")->table();
        QRect cell = table->visualRect(table->model()->index(0, table->gridModel()->viewColumnOf("item_no")));
        // The focus widget is asked anew for each key. The first key goes to the table and opens
        // the editor, which takes the focus, so the second must go there. A receiver kept from the
        // start would miss that change.
        auto typeNow = [](const std::string& keys) {
            for (char ch : keys) QTest::keyClick(QApplication::focusWidget(), ch);
        };
        // The cell is current already: a click on it, then the keys at once.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        typeNow("6901234567890");
        auto* editor = qobject_cast<QLineEdit*>(table->openEditor());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("6901234567890"));
        // Qt can hold back an edit begun by a click until a double click is ruled out. Waiting
        // longer than that interval shows that no such late edit opens the cell again and throws
        // away the typed text.
        QTest::qWait(QApplication::doubleClickInterval() + 100);  // nothing comes later to undo it
        QCOMPARE(qobject_cast<QLineEdit*>(table->openEditor())->text(), QStringLiteral("6901234567890"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(w->dw_1.GetItemString(1, "item_no").str(), std::string("6901234567890"));
        // Again on the same cell, now selected.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        typeNow("78");
        // The cell held thirteen digits. Typing starts a new value in place of them, so the editor
        // has "78" and not the old code with two digits behind it.
        QCOMPARE(qobject_cast<QLineEdit*>(table->openEditor())->text(), QStringLiteral("78"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(w->dw_1.GetItemString(1, "item_no").str(), std::string("78"));
        host::Close(w);
    }

    // Escape backs out of a refused value: the cell shows its stored value
    // and the operator may leave it.
    void escapeDiscardsARefusedValue() {
        app::WindowView* view = nullptr;
        auto* w = static_cast<TstWindow*>(openTest("tst_w_lines", view));
        QVERIFY(w && view);
        app::GridTable* table = view->gridView("dw_1")->table();
        auto* qty = qobject_cast<QLineEdit*>(table->editCell(0, "qty"));
        QVERIFY(qty);
        qty->selectAll();
        // An accepted 5 comes first, so that there is a known stored value to return to after the
        // refused one.
        QTest::keyClicks(qty, "5");
        QTest::keyClick(qty, Qt::Key_Return);
        QApplication::processEvents();
        {
            BoxAnswerer refused(1);
            qty = qobject_cast<QLineEdit*>(table->editCell(0, "qty"));
            qty->selectAll();
            QTest::keyClicks(qty, "-1");
            QTest::keyClick(qty, Qt::Key_Return);
            QApplication::processEvents();
            QVERIFY(refused.seen);
        }
        QTRY_VERIFY(table->openEditor() != nullptr);
        // A refused value stays pending in the host, and this is what holds the operator in the
        // cell. Escape has to clear it in the host as well as close the editor on the screen.
        QVERIFY(w->dw_1.editPending());
        QTest::keyClick(table->openEditor(), Qt::Key_Escape);
        QApplication::processEvents();
        QVERIFY(!w->dw_1.editPending());
        QVERIFY(!table->openEditor());
        int q = table->gridModel()->viewColumnOf("qty");
        QCOMPARE(table->model()->index(0, q).data().toString().toDouble(), 5.0);
        // Free to go elsewhere: no message, the grid moves.
        BoxLog boxes;
        // The move returns 1 when it is allowed. A value still pending would be checked again here
        // and bring up its message, so the empty box list is the second half of the proof.
        QCOMPARE(w->dw_1.OperatorSetCell(1, "item_no"), 1);
        QVERIFY(boxes.texts.isEmpty());

        // The same in a form field.
        host::Window* sheetWindow = nullptr;
        QCOMPARE(host::OpenWithParm("tst_w_sheet", host::Parm(std::string("/TS")), &sheetWindow), 1);
        auto* sheet = dynamic_cast<TstSheet*>(sheetWindow);
        auto* memo = qobject_cast<QLineEdit*>(op_.viewOf(sheet)->gridView("dw_1")->form()->field("memo"));
        memo->setFocus();
        QTest::keyClicks(memo, "abc");
        QTest::keyClick(memo, Qt::Key_Escape);
        // The field was empty before the typing, so Escape brings back an empty text. Nothing may
        // stay pending, as with the table cell.
        QCOMPARE(memo->text(), QString());
        QVERIFY(!sheet->dw_1.editPending());
        host::Close(sheet);
        host::Close(w);
    }

    // A sheet starts on its first enterable field; Tab follows the tab
    // order and passes over protected and read-only fields, into the lines.
    void focusAndTabFollowTheTabOrder() {
        BoxLog boxes;
        host::Window* sw = nullptr;
        QCOMPARE(host::OpenWithParm("tst_w_sheet", host::Parm(std::string("/TS")), &sw), 1);
        auto* sheet = dynamic_cast<TstSheet*>(sw);
        app::WindowView* view = op_.viewOf(sheet);
        QWidget* top = op_.containerOf(sheet);
        top->show();
        top->activateWindow();
        // Qt reports a focus widget only for the active window, so without this wait the first
        // comparison would see none.
        QVERIFY(QTest::qWaitForWindowActive(top));
        app::GridForm* head = view->gridView("dw_1")->form();
        QWidget* oper = head->field("oper_id");
        QWidget* memo = head->field("memo");
        QTRY_COMPARE(QApplication::focusWidget(), oper);
        // The sheet number has no tab order: it looks read-only and Tab passes it.
        auto* sheetNo = qobject_cast<QLineEdit*>(head->field("sheet_no"));
        QVERIFY(sheetNo && sheetNo->isReadOnly());
        // A read-only field must also look it, and the sign of that is a style of its own. The
        // colour is left open here.
        QVERIFY(!sheetNo->styleSheet().isEmpty());
        QTest::keyClick(oper, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), memo);
        QTest::keyClick(memo, Qt::Key_Backtab);
        QTRY_COMPARE(QApplication::focusWidget(), oper);
        // Past the head's last field: the line grid's first cell.
        QTest::keyClick(oper, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), memo);
        QTest::keyClick(memo, Qt::Key_Tab);
        app::GridTable* lines = view->gridView("dw_2")->table();
        // The focus lands on the table and not in an open editor. The first key typed would then
        // start the edit.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(lines));
        QCOMPARE(lines->currentIndex().column(), lines->gridModel()->viewColumnOf("item_no"));
        host::Close(sheet);

        // In a table: Tab skips a protected column and keeps to the tab order.
        app::WindowView* lv = nullptr;
        auto* w = static_cast<TstWindow*>(openTest("tst_w_lines", lv));
        app::GridTable* table = lv->gridView("dw_1")->table();
        app::GridModel* m = table->gridModel();
        w->dw_1.Modify("qty.protect=1");
        table->setCurrentIndex(m->index(0, m->viewColumnOf("item_no")));
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Tab);
        // The tab order is item_no 10, qty 20, unit 25. With qty protected the next stop is unit,
        // and Backtab must pass over qty in the same way.
        QCOMPARE(table->currentIndex().column(), m->viewColumnOf("unit"));
        QCOMPARE(w->dw_1.GetColumnName(), std::string("unit"));
        QTest::keyClick(table, Qt::Key_Backtab);
        QCOMPARE(table->currentIndex().column(), m->viewColumnOf("item_no"));
        // The protected cell looks it.
        QVERIFY(m->index(0, m->viewColumnOf("qty")).data(Qt::BackgroundRole).isValid());
        // The second half guards the first: a background on all cells would also satisfy the check
        // for the protected one.
        QVERIFY(!m->index(0, m->viewColumnOf("unit")).data(Qt::BackgroundRole).isValid());
        // Tab out of an editor goes the same way.
        auto* ed = qobject_cast<QLineEdit*>(table->editCell(0, "item_no"));
        QTest::keyClicks(ed, "690");
        QTest::keyClick(ed, Qt::Key_Tab);
        QApplication::processEvents();
        QCOMPARE(w->dw_1.GetItemString(1, "item_no").str(), std::string("690"));
        // The editor has its own handling of keys, so Tab is tried there too: it stores the text
        // and then skips the protected column as it did from the table.
        QCOMPARE(table->currentIndex().column(), m->viewColumnOf("unit"));
        host::Close(w);
    }

    // The item code shows whole; the columns take the window's width.
    void columnsFitTheirContentAndTheWindow() {
        app::WindowView* view = nullptr;
        auto* w = static_cast<TstWindow*>(openTest("tst_w_lines", view));
        QWidget* top = op_.containerOf(w);
        // Wider than the columns need for their content, so that there is spare width to share
        // out.
        top->resize(1000, 500);
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top));
        app::GridTable* table = view->gridView("dw_1")->table();
        int c = table->gridModel()->viewColumnOf("item_no");
        QFontMetrics fm(table->font());
        QVERIFY(table->columnWidth(c) >= fm.horizontalAdvance("6901234567890"));
        int total = 0;
        for (int k = 0; k < table->model()->columnCount(); ++k) total += table->columnWidth(k);
        // The two pixels allow for rounding when the width is divided among the columns. A larger
        // gap would be an empty strip beside the last column.
        QVERIFY2(total >= table->viewport()->width() - 2, qPrintable(QString("%1 of %2").arg(total).arg(table->viewport()->width())));
        host::Close(w);
    }

    void qtTextsAreChineseAndBoxTitlesReadable() {
        // Qt's own dialogs: the print preview's actions.
        QPrinter printer;
        QPrintPreviewDialog preview(&printer);
        QStringList texts;
        for (QAction* a : preview.findChildren<QAction*>()) texts << a->text();
        QVERIFY2(texts.join(" ").contains(QStringLiteral("打印")), qPrintable(texts.join(" ")));
        // A short message keeps its title readable.
        BoxAnswerer box(1);
        // One character as message would by itself make a very narrow box, while the title is
        // long. The box has to be made wider for the title's sake, and the two widths taken by the
        // answerer are compared.
        host::MessageBox("采购订单审核确认提示信息标题", "好");
        QVERIFY(box.seen);
        QVERIFY2(box.width > box.titleWidth, qPrintable(QString("%1 <= %2").arg(box.width).arg(box.titleWidth)));
        // The program's own icon.
        QVERIFY(!app::applicationIcon().isNull());
        QVERIFY(app::applicationIcon().availableSizes().contains(QSize(32, 32)));
    }

    void unreachableDatabaseIsReportedInChinese() {
        // A host that begins with a slash is a directory for a local socket to the PostgreSQL
        // client library. Here the directory does not exist, so the connection fails at once and
        // needs no network.
        app::Settings s = app::parseSettings({"x", "--pg", "host=/nonexistent dbname=x password=secret"});
        std::string error;
        auto tx = app::openDatabase(s, error);
        QVERIFY(!tx);
        QMessageBox box;
        app::prepareDatabaseErrorBox(box, s, error);
        QVERIFY(box.text().startsWith(QStringLiteral("无法连接数据库")));
        QVERIFY(box.informativeText().contains(QString::fromStdString(error)));
        // The settings passed in hold the password, and the details shown to the operator are made
        // from them. This checks that it stays out of the text.
        QVERIFY(!box.informativeText().contains("secret"));
    }

    // A sheet prints as laid out, after a preview: the head as a form,
    // the lines as a table whose headings head every page, the totals, the
    // approval stamp and the page numbers.
    void sheetPrintsAsLaidOut() {
        if (!host::WindowRegistry::has("co_w_sheet_orderinfo")) QSKIP("the order sheet is not built");
        // The finished PDF is read back as text by an outside program, so the test is skipped
        // where that program is not installed.
        QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty()) QSKIP("pdftotext is not installed (poppler-utils)");
        auto loggedIn = apptest::loggedInFrame(*tx_, settings_, op_);
        QVERIFY(loggedIn);
        app::MainFrame& frame = *loggedIn;
        frame.show();
        BoxLog boxes;
        QCOMPARE(frame.openSheet("co_w_sheet_orderinfo", "/PO"), 1);
        auto* sheet = dynamic_cast<framework::pub_w_sheetno_input*>(host::FindOpenWindow("co_w_sheet_orderinfo"));
        QVERIFY(sheet);
        // The document is filled through the host's operator calls and not through widgets. Typing
        // is tested elsewhere, and here seventy lines are needed to get more than one page.
        sheet->dw_1.OperatorSelectDropDown(1, "sup_no", "S001");
        std::vector<std::string> items;
        {
            std::unique_ptr<host::DataStore> ds;
            host::Value v;
            QCOMPARE(tx_->selectInto("select count(*) from bi_t_item_info where display_flag = '1' and price > 0", {}, {&v}), 0);
            QVERIFY(v.lng() >= 70);
            host::Value first;
            // Each turn asks for the smallest code above the last one, which gives seventy
            // different codes in rising order. That order lets the test say that the first is on
            // page one and the last on the final page.
            for (int i = 0; i < 70; ++i) {
                QCOMPARE(tx_->selectInto("select min(item_no) from bi_t_item_info where display_flag = '1' and price > 0"
                                         " and item_no > ?",
                                         {host::Value(items.empty() ? std::string() : items.back())}, {&first}),
                         0);
                items.push_back(QString::fromStdString(first.str()).trimmed().toStdString());
            }
            tx_->rollback();
        }
        host::DataWindow& lines = sheet->dw_2;
        for (size_t i = 0; i < items.size(); ++i) {
            long r = static_cast<long>(i) + 1;
            // A line is added only where the sheet's own script has not already opened one, so no
            // empty line comes between two items.
            if (lines.RowCount() < r) lines.InsertRow(0);
            QCOMPARE(lines.OperatorSetCell(r, "item_no"), 1);
            lines.OperatorType(items[i]);
            // 1 means that the value was accepted. Checking each line points to the first refused
            // item, where otherwise the printed total would be wrong at the end without a reason.
            QCOMPARE(lines.OperatorEnter(), 1);
            QCOMPARE(lines.OperatorSetCell(r, "order_qnty"), 1);
            lines.OperatorType("2");
            QCOMPARE(lines.OperatorEnter(), 1);
        }
        auto* bar = qobject_cast<QToolBar*>(op_.viewOf(sheet)->widgetFor("uo_1"));
        bar->findChild<QAction*>("cb_save")->trigger();
        bar->findChild<QAction*>("cb_confirm")->trigger();
        QApplication::processEvents();
        std::string no = QString::fromStdString(sheet->dw_1.GetItemString(1, "sheet_no").str()).trimmed().toStdString();
        QVERIFY2(qs(no).startsWith("PO"), qPrintable(boxes.texts.join(" | ")));

        // 打印 shows the preview of the laid-out sheet.
        app::PrintDocument doc;
        bool previewed = false;
        // The document is copied, since the reference is good only during the call. The copy is
        // examined and written to a PDF after the preview has closed.
        app::previewDocumentHook = [&](const app::PrintDocument& d) { doc = d; };
        app::previewHook = [&](QWidget* dlg) {
            QTimer::singleShot(100, dlg, [dlg, &previewed] {
                previewed = true;
                static_cast<QDialog*>(dlg)->reject();
            });
        };
        bar->findChild<QAction*>("cb_print")->trigger();
        app::previewHook = nullptr;
        // Both hooks are global and hold references to locals of this test, so neither may stay
        // set.
        app::previewDocumentHook = nullptr;
        QVERIFY(previewed);
        QCOMPARE(doc.sections.size(), size_t(2));
        // The head comes first and is drawn as a form, the lines come second as a table. The
        // approval stamp belongs to the head's section.
        QVERIFY(doc.sections[0].form && !doc.sections[1].form);
        QCOMPARE(doc.sections[0].stamp, QStringLiteral("已审核"));

        QString pdf = dir_.path() + "/sheet.pdf";
        QVERIFY(app::writePdf(doc, pdf));
        if (qEnvironmentVariableIsSet("BACKOFFICE_TEST_PNG")) QFile::copy(pdf, qEnvironmentVariable("BACKOFFICE_TEST_PNG").replace(".png", "_sheet.pdf"));
        // Extracts one page at a time, with the same number as first and last page, so that a text
        // can be tied to its page. The dash sends the result to standard output.
        auto pageText = [&](int n) {
            QProcess pr;
            pr.start(pdftotext, {"-layout", "-f", QString::number(n), "-l", QString::number(n), pdf, "-"});
            pr.waitForFinished(20000);
            return QString::fromUtf8(pr.readAllStandardOutput());
        };
        QString one = pageText(1), two = pageText(2);
        // Text taken from a PDF may have blanks between neighbouring characters, so they are
        // allowed for. The bracketed digits give the total number of pages, which is then used to
        // find the last one.
        QRegularExpression of(QStringLiteral("第\\s*1\\s*页\\s*/\\s*共\\s*(\\d+)\\s*页"));
        auto m = of.match(one);
        QVERIFY2(m.hasMatch(), qPrintable(one));
        int pages = m.captured(1).toInt();
        QVERIFY(pages >= 2);
        // Page one: the head with its labels and values, the headings, the first lines, the stamp.
        for (const QString& t : {QStringLiteral("采购订单"), QStringLiteral("供应商"), QStringLiteral("单据号"), qs(no),
                                 QStringLiteral("商品编码"), QStringLiteral("商品名称"), qs(items.front()),
                                 QStringLiteral("已审核")})
            QVERIFY2(one.contains(t), qPrintable(t + " not on page 1:\n" + one));
        // The last code must not be on page one. Otherwise the lines would have fitted on one page
        // and the checks of the second would prove little.
        QVERIFY(!one.contains(qs(items.back())));
        QVERIFY(!one.contains("item_no") && !one.contains("order_qnty"));  // no column names
        // Page two: the headings again, more lines, its number.
        QVERIFY2(two.contains(QStringLiteral("商品编码")) && two.contains(QRegularExpression(QStringLiteral("第\\s*2\\s*页"))), qPrintable(two));
        QString last = pageText(pages);
        QVERIFY2(last.contains(qs(items.back())), qPrintable(last));
        QVERIFY2(last.contains(QStringLiteral("合计")), qPrintable(last));
        QVERIFY(last.contains("140"));  // 70 lines of 2
        host::Close(sheet);
        frame.close();
    }

    // The export to Excel: the title, the shown columns under their
    // headings, numbers and dates as typed cells.
    void gridExportsToAnExcelWorkbook() {
        // An xlsx file is a zip archive of XML parts. Python's standard library can open it, so no
        // spreadsheet program is needed to look inside.
        QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty()) QSKIP("python3 is needed to read the workbook back");
        std::string e;
        QVERIFY2(host::GridLibrary::Add("tst_xlsx", R"(grid tst_xlsx
  style: grid
  title: 商品清单
column code
  type: char(13)
  label: 商品编码
column qty
  type: decimal(2)
  label: 数量
  format: #,##0.00
column day
  type: date
  label: 日期
column unit
  type: char(2)
  label: 单位
  edit.style: ddlb
  code: 个 = 01
  code: 箱 = 02
column secret
  type: char(4)
  label: 隐藏
  visible: 0
)", &e),
                 e.c_str());
        host::DataStore ds;
        QCOMPARE(ds.SetDataObject("tst_xlsx"), 1);
        ds.InsertRow(0);
        ds.SetItem(1, "code", host::Value("6901234567890"));
        ds.SetItem(1, "qty", host::Value(*host::Decimal::parse("1234.5")));
        ds.SetItem(1, "day", host::Value(host::Date{2026, 1, 15}));
        // The stored code is "02", but the workbook must hold "箱": list columns go out as the text
        // the operator sees.
        ds.SetItem(1, "unit", host::Value("02"));
        ds.SetItem(1, "secret", host::Value("x"));
        QString file = dir_.path() + "/items.xlsx";
        // Through the export command: the operator names an .xlsx file.
        FileAnswerer answer(file);
        QCOMPARE(app::exportGrid(ds, "items.xlsx", QStringLiteral("商品清单")), 1);
        // The workbook's strings and its sheet, as XML ("" when unreadable).
        auto workbookXml = [&python](const QString& workbook) {
            QProcess pr;
            pr.start(python, {"-c",
                              "import sys,zipfile;z=zipfile.ZipFile(sys.argv[1]);"
                              "print(z.read('xl/sharedStrings.xml').decode());"
                              "print(z.read('xl/worksheets/sheet1.xml').decode())",
                              workbook});
            if (!pr.waitForFinished(20000) || pr.exitCode() != 0) return QString();
            return QString::fromUtf8(pr.readAllStandardOutput());
        };
        QString xml = workbookXml(file);
        QVERIFY2(!xml.isEmpty(), "the workbook cannot be read");
        for (const QString& t : {QStringLiteral("商品清单"), QStringLiteral("商品编码"), QStringLiteral("数量"),
                                 QStringLiteral("日期"), QStringLiteral("箱"), QStringLiteral("6901234567890")})
            QVERIFY2(xml.contains(t), qPrintable(t + " missing:\n" + xml));
        QVERIFY(!xml.contains(QStringLiteral("隐藏")));              // a hidden column stays out
        QVERIFY2(xml.contains("<v>1234.5</v>"), qPrintable(xml));    // a number, not a text
        // Dates are stored as a count of days in which 2026-01-01 is 46023. Fourteen days later is
        // 46037.
        QVERIFY2(xml.contains("<v>46037</v>"), qPrintable(xml));     // 2026-01-15 as a date serial

        // The grid's own save dialog writes workbooks too; without headings
        // neither the title nor the headings' row.
        app::offerXlsxToSaveAs();
        QString bare = dir_.path() + "/bare.xlsx";
        FileAnswerer answerBare(bare);
        QCOMPARE(ds.SaveAs("", "", false), 1);
        QString bareXml = workbookXml(bare);
        // The item code must be there and the heading must not, which tells a file without
        // headings from an empty one.
        QVERIFY2(bareXml.contains("6901234567890") && !bareXml.contains(QStringLiteral("商品编码")), qPrintable(bareXml));
    }

    // Sheets open cascaded inside the visible area of the frame; the close
    // question keeps its sheet in front; at quit each sheet asks in front.
    void windowsOpenInsideTheFrameAndAskInFront() {
        auto loggedIn = apptest::loggedInFrame(*tx_, settings_, op_);
        QVERIFY(loggedIn);
        app::MainFrame& frame = *loggedIn;
        host::Window* hostFrame = frame.hostFrame();
        frame.resize(900, 640);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QRect area = frame.mdiArea()->viewport()->rect();
        // Three copies of one sheet and the report window make four sub-windows, so opening the
        // same sheet again must give a new window and not bring back the first.
        for (int i = 0; i < 3; ++i) QCOMPARE(frame.openSheet("tst_w_sheet", "/TS"), 1);
        frame.openReports();
        // In the order of creation, so subs[0] stays the first sheet opened whichever window is in
        // front. The checks below depend on that.
        QList<QMdiSubWindow*> subs = frame.mdiArea()->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(subs.size(), 4);
        QSet<int> lefts;
        for (QMdiSubWindow* sub : subs) {
            QVERIFY2(area.contains(sub->geometry()),
                     qPrintable(QString("%1 outside %2").arg(QDebug::toString(sub->geometry()), QDebug::toString(area))));
            lefts.insert(sub->x());
        }
        // The set keeps each left edge once. Two windows at the same place would leave fewer than
        // four.
        QCOMPARE(lefts.size(), 4);  // cascaded, not stacked
        subs.last()->close();
        subs.removeLast();

        // The first sheet modified, the last one in front.
        auto* first = static_cast<host::Window*>(subs[0]->property("hostWindow").value<void*>());
        // The property gives an untyped pointer, which has to be turned back into host::Window
        // first. From there the dynamic cast finds the sheet and checks its type.
        auto* sheet = dynamic_cast<TstSheet*>(first);
        QVERIFY(sheet);
        sheet->dw_1.OperatorSetCell(1, "memo");
        sheet->dw_1.OperatorType("note");
        sheet->dw_1.OperatorEnter();
        QVERIFY(sheet->wf_modified());
        // Another sheet is put in front, so that the modified one has to come forward by itself
        // before it asks.
        frame.mdiArea()->setActiveSubWindow(subs[2]);
        // Closing it from its own frame button, then cancelling: it stays in front.
        {
            QMdiSubWindow* atBox = nullptr;
            // The callback notes the active sub-window while the question is on the screen. A look
            // after the answer could not tell what the operator saw when asked.
            BoxAnswerer cancel(3, [&] { atBox = frame.mdiArea()->activeSubWindow(); });
            subs[0]->close();
            QTRY_VERIFY(cancel.seen);
            QCOMPARE(atBox, subs[0]);
        }
        QApplication::processEvents();
        QCOMPARE(frame.mdiArea()->activeSubWindow(), subs[0]);
        QVERIFY(host::IsOpenWindow(sheet));
        // Quit from the last one: the modified sheet is brought to the front before it asks.
        frame.mdiArea()->setActiveSubWindow(subs[2]);
        {
            QMdiSubWindow* atBox = nullptr;
            BoxAnswerer cancel(3, [&] { atBox = frame.mdiArea()->activeSubWindow(); });
            // One question is enough for the whole frame: the other two sheets are unchanged and
            // have nothing to ask. Cancel stops the quit, and the sheet that asked stays in front.
            QVERIFY(!frame.close());
            QVERIFY(cancel.seen);
            QCOMPARE(atBox, subs[0]);
        }
        QCOMPARE(frame.mdiArea()->activeSubWindow(), subs[0]);
        QVERIFY(host::IsOpenWindow(sheet));
        {
            BoxAnswerer no(2);
            QVERIFY(frame.close());
        }
        QVERIFY(!host::IsOpenWindow(hostFrame));
    }

    // The buttons and menus have keys, shown in tooltips and menus; the
    // grid's print and export commands are in the frame's menu.
    void shortcutsAndThePrintMenu() {
        auto loggedIn = apptest::loggedInFrame(*tx_, settings_, op_);
        QVERIFY(loggedIn);
        app::MainFrame& frame = *loggedIn;
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        BoxLog boxes;
        QCOMPARE(frame.openSheet("tst_w_sheet", "/TS"), 1);
        auto* sheet = dynamic_cast<TstSheet*>(host::FindOpenWindow("tst_w_sheet"));
        app::WindowView* view = op_.viewOf(sheet);
        auto* bar = qobject_cast<QToolBar*>(view->widgetFor("uo_1"));
        QAction* save = bar->findChild<QAction*>("cb_save");
        QCOMPARE(save->text(), QStringLiteral("保存"));  // the text the window gives it
        QCOMPARE(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY2(save->toolTip().contains("Ctrl+S"), qPrintable(save->toolTip()));
        for (QAction* a : bar->actions())
            if (!a->isSeparator()) QVERIFY2(!a->shortcut().isEmpty(), qPrintable(a->text()));
        QAction* reports = frame.findChild<QAction*>("openReports");
        QVERIFY(!reports->shortcut().isEmpty() && reports->toolTip().contains(reports->shortcut().toString()));

        // Ctrl+S in the head saves the sheet.
        app::GridForm* head = view->gridView("dw_1")->form();
        // The sheet takes the focus some time after it opens. Moving on before that could let the
        // late change of focus take it away from the memo field.
        QTRY_VERIFY(QApplication::focusWidget() && view->isAncestorOf(QApplication::focusWidget()));
        auto* memo = qobject_cast<QLineEdit*>(head->field("memo"));
        memo->setFocus();
        QTest::keyClicks(memo, "by key");
        QTest::keyClick(memo, Qt::Key_Return);
        auto* lines = view->gridView("dw_2")->table();
        auto* item = qobject_cast<QLineEdit*>(lines->editCell(0, "item_no"));
        QVERIFY(item);
        std::string code;
        {
            host::Value v;
            QCOMPARE(tx_->selectInto("select min(item_no) from bi_t_item_info", {}, {&v}), 0);
            code = v.str();
            tx_->rollback();
        }
        QTest::keyClicks(item, qs(code));
        QTest::keyClick(item, Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(save->isEnabled());
        // Sent to whatever has the focus, as real keys are, so the shortcut must work from inside
        // the line grid and not merely from the toolbar. The filled sheet number then shows that a
        // save took place.
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QApplication::processEvents();
        QVERIFY2(!qs(sheet->dw_1.GetItemString(1, "sheet_no").str()).trimmed().isEmpty(), qPrintable(boxes.texts.join(" | ")));
        QVERIFY(!save->isEnabled());

        // The print menu previews the grid the operator works in.
        QAction* preview = frame.findChild<QAction*>("gridPreview");
        QVERIFY(preview && !preview->shortcut().isEmpty());
        QVERIFY(frame.findChild<QAction*>("gridExport"));
        app::PrintDocument doc;
        app::previewDocumentHook = [&](const app::PrintDocument& d) { doc = d; };
        app::previewHook = [](QWidget* dlg) { QTimer::singleShot(50, dlg, [dlg] { static_cast<QDialog*>(dlg)->reject(); }); };
        // The preview command in the menu names no grid; it takes the one being worked in. The
        // focus therefore has to be in the lines before the command runs.
        lines->setFocus();
        preview->trigger();
        app::previewHook = nullptr;
        app::previewDocumentHook = nullptr;
        // A single section: this command prints one grid, while the sheet's own print button gives
        // the head and the lines together.
        QCOMPARE(doc.sections.size(), size_t(1));
        bool heading = false;
        for (const auto& b : doc.sections[0].bands)
            for (const auto& it : b.items) heading = heading || it.text == "商品编码";
        QVERIFY(heading);
        host::Close(sheet);
        frame.close();
    }

    void textPrintJobFillsPages() {
        // A sheet's print job: tab-separated lines laid out as a table,
        // as many pages as the lines need.
        host::PrintJob job;
        job.title = "采购订单 PO0001";
        // Three fields to a line, such as "商品7", "14" and "元", parted by tabs, which mark the
        // columns of the table. 150 lines are meant to be more than one page can take.
        for (int i = 1; i <= 150; ++i) job.content += "商品" + std::to_string(i) + "\t" + std::to_string(i * 2) + "\t元\n";
        QString file = dir_.path() + "/job.pdf";
        QPdfWriter pdf(file);
        pdf.setResolution(150);
        int pages = app::paintDocument(app::documentOf(job), pdf);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        QVERIFY(QFile(file).size() > 0);
    }
};

// Makes the QApplication and runs the slots of AppTest. The class has Q_OBJECT and is declared in
// a source file, so its generated code is included after it.
QTEST_MAIN(AppTest)
#include "test_app.moc"
