// The printed pick-up bills as the desktop program prints them: each bill
// at its own size (10.186 cm high, two to an A4 page, no page title or
// foot), its texts, and the face-value picture from the bitmap folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QDialog>
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "app/print.h"
#include "data/schema.h"
#include "db/transaction.h"
#include "grids/grids.h"
#include "host/datawindow.h"
#include "host/functions.h"
#include "host/ui.h"

namespace {

using host::Value;

// Gives each test its own SQLite file in a temporary folder, with the schema installed and three
// bills committed.
class BillPrint : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        db::Settings s;
        s.sqlitePath = (dir_.path() + "/bills.db").toStdString();
        std::string error;
        tx_ = db::connect(s, error);
        ASSERT_TRUE(tx_) << error;
        // A negative result means failure, with the reason in error.
        ASSERT_GE(data::installSchema(*tx_, error), 0) << error;
        grids::registerAll();
        exec("insert into bi_t_branch_info (branch_no, branch_name) values ('001', '一分店')");
        exec("insert into bi_t_item_info (item_no, item_subno, item_name) values ('0002', '6900000000022', '提货券')");
        exec("insert into sys_t_customer_i (man, address, tel, email, acct_back) values "
             "('和信超市', '张杨路500号', '021-5888', '过期作废', '工行浦东支行')");
        // Three bills are the fewest that spill onto a second page. Their numbers differ only in
        // the last digit, so the text of a page tells which bills stand on it. Only trans_date
        // falls on 30 November, which makes that date on the page proof of the column it came
        // from.
        for (int i = 1; i <= 3; ++i) {
            std::string no = "SO000" + std::to_string(i);
            exec("insert into sm_t_salesheet (sheet_no, voucher_no, branch_no, other1, other2, oper_date, trans_date, "
                 "pay_date) values (?, 'B1', '001', ?, '8', ?, ?, ?)",
                 {Value(no), Value("2026120100010000010" + std::to_string(i)), at("2026-12-01 09:00:00"),
                  at("2026-11-30 09:00:00"), at("2026-12-31 09:00:00")});
            exec("insert into sm_t_salesheet_detail (sheet_no, item_no, sale_price, sale_qnty, sale_money) "
                 "values (?, '0002', 100, 1, 100)",
                 {Value(no)});
        }
        ASSERT_EQ(tx_->commit(), 0);
    }
    static Value at(const std::string& dt) { return host::fn::DateTime(Value(dt)); }
    // A failed ASSERT leaves only this function, so SetUp carries on with its next statement; the
    // failure is still recorded, and googletest then does not run the test body.
    void exec(const std::string& sql, const host::Values& params = {}) {
        ASSERT_EQ(tx_->execute(sql, params), 0) << sql << ": " << tx_->SQLErrText;
    }

    // Declared before tx_ so that it is destroyed after it: the transaction goes first, then the
    // folder holding its database file.
    QTemporaryDir dir_;
    std::unique_ptr<db::SqlTransaction> tx_;
};

TEST_F(BillPrint, BillsPrintAtTheirOwnSizeWithTheFaceValuePicture) {
    QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftotext.isEmpty() || pdftoppm.isEmpty()) GTEST_SKIP() << "poppler-utils are not installed";
    // Checks first that the bitmap folder is found, so a missing folder fails here and not later
    // as a missing red area. A picture that does not exist gives an empty path.
    ASSERT_FALSE(app::picturePath("bitmap\\flag0100.jpg").isEmpty());
    EXPECT_TRUE(app::picturePath("bitmap\\flag0123.jpg").isEmpty());

    // The print grid as the batch window fills it: one retrieve per bill, appended.
    host::DataWindow dw;
    ASSERT_EQ(dw.SetDataObject("vrel_sm_d_salesheet_print"), 1);
    dw.SetTransObject(*tx_);
    // Returning 2 from retrievestart keeps the rows already there. It has to be set before the
    // loop, or each Retrieve would replace the bill before it and leave one row.
    dw.on("retrievestart", [](const host::Values&) { return Value(2L); });
    for (const char* no : {"SO0001", "SO0002", "SO0003"}) dw.Retrieve(Value(std::string(no)));
    ASSERT_EQ(dw.RowCount(), 3);
    host::PrintJob job;
    // The job holds the grid's address, so dw must outlive it.
    job.grids.push_back(&dw);
    app::PrintDocument doc = app::documentOf(job);
    ASSERT_TRUE(doc.exact);
    EXPECT_FALSE(doc.titleOnPage);
    EXPECT_FALSE(doc.landscape);

    QString pdf = dir_.path() + "/bills.pdf";
    ASSERT_TRUE(app::writePdf(doc, pdf));
    // Keeps the PDF for viewing: a value of out.png gives out_bills.pdf. QFile::copy does not
    // overwrite a file already there.
    if (qEnvironmentVariableIsSet("BACKOFFICE_TEST_PNG"))
        QFile::copy(pdf, qEnvironmentVariable("BACKOFFICE_TEST_PNG").replace(".png", "_bills.pdf"));
    // Waits up to 20 seconds and returns standard output only; a program that does not start
    // yields an empty string.
    auto run = [](const QString& program, const QStringList& args) {
        QProcess pr;
        pr.start(program, args);
        pr.waitForFinished(20000);
        return QString::fromUtf8(pr.readAllStandardOutput());
    };
    QString all = run(pdftotext, {"-layout", pdf, "-"});
    // Two bills on a page: two pages, no page foot.
    EXPECT_EQ(all.count('\f'), 2) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("第 1 页")));
    QString one = run(pdftotext, {"-layout", "-f", "1", "-l", "1", pdf, "-"});
    for (const QString& t : {QStringLiteral("和信超市"), QStringLiteral("提货单号："), QStringLiteral("20261201000100000101"),
                             QStringLiteral("20261201000100000102"), QStringLiteral("2026-11-30"), QStringLiteral("一分店"),
                             QStringLiteral("提货券"), QStringLiteral("合计"), QStringLiteral("工行浦东支行")})
        EXPECT_TRUE(one.contains(t)) << t.toStdString() << " not on page 1:\n" << one.toStdString();
    EXPECT_FALSE(one.contains(QStringLiteral("20261201000100000103")));

    // The face-value picture (red for 100) stands in the first bill's lower right corner,
    // 8.625 to 10.821 cm across, 8.202 to 9.472 cm down.
    ASSERT_TRUE(run(pdftoppm, {"-png", "-r", "72", "-f", "1", "-l", "1", pdf, dir_.path() + "/page"}).isEmpty());
    QImage page(dir_.path() + "/page-1.png");
    // pdftoppm writes the page to a file and nothing to standard output, so loading the picture is
    // what proves it was made.
    ASSERT_FALSE(page.isNull());
    // Counts the red pixels in a rectangle given in centimetres from the page's top left. The
    // scale must match the 72 dpi passed to pdftoppm, about 28.35 pixels per cm: the first
    // picture's area spans x 244 to 306 and y 232 to 268.
    auto reddish = [&](double x0, double y0, double x1, double y1) {
        int n = 0;
        const double px = 72 / 2.54;
        for (int y = static_cast<int>(y0 * px); y < y1 * px; ++y)
            for (int x = static_cast<int>(x0 * px); x < x1 * px; ++x) {
                QColor c = page.pixelColor(x, y);
                // White paper fails on green and blue, black text on red, so neither is counted.
                if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++n;
            }
        return n;
    };
    EXPECT_GT(reddish(8.625, 8.202, 10.821, 9.472), 20);
    EXPECT_GT(reddish(8.625, 8.202 + 10.186, 10.821, 9.472 + 10.186), 20);  // the second bill's
    // No red in the upper left of the first bill, so the counts above come from the picture's
    // place and not from colour spread over the page.
    EXPECT_EQ(reddish(0, 0, 8, 8), 0);
}

// The print grid's Print() asks for no printer: on a machine without one the
// preview shows the bills (here closed at once), from which they can be printed.
TEST_F(BillPrint, APrintWithoutAPrinterShowsThePreview) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
    host::DataWindow dw;
    ASSERT_EQ(dw.SetDataObject("vrel_sm_d_salesheet_print"), 1);
    dw.SetTransObject(*tx_);
    ASSERT_EQ(dw.Retrieve(Value(std::string("SO0001"))), 1);
    host::PrintJob job;
    job.grids.push_back(&dw);
    job.askPrinter = false;
    bool previewed = false;
    // The hook only starts a timer, so the dialog is rejected from the event loop 50 ms later and
    // not inside the hook call. With dlg as its context, the timer is dropped if the dialog goes
    // first.
    app::previewHook = [&](QWidget* dlg) {
        QTimer::singleShot(50, dlg, [dlg, &previewed] {
            previewed = true;
            static_cast<QDialog*>(dlg)->reject();
        });
    };
    EXPECT_EQ(app::printJob(job, nullptr), -1);  // closed without printing
    // The hook outlives this test but captures a local variable by reference, so it must be
    // cleared before returning.
    app::previewHook = nullptr;
    EXPECT_TRUE(previewed);
}

}  // namespace

// The tests use dialogs, images and printing, which need a QApplication, so it is created before
// the tests run and lives until they have finished.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
