/*
 * Lists the grid definitions that count as reports and runs one of them at a time in a window. A
 * row change leads to selectReport, which swaps in a fresh DataWindow and GridView and builds one
 * editor per argument. retrieve reads the editors back into values and loads the rows. Preview,
 * print, PDF and text output go through retrieve first unless retrieved_ shows that the rows are
 * there. editors_ and argTypes_ are parallel lists that must grow and be cleared together.
 */
#include "app/report_window.h"

#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/grid_view.h"
#include "app/print.h"
#include "app/text_export.h"
#include "app/qt_operator.h"
#include "framework/func.h"
#include "framework/global.h"
#include "host/ui.h"

namespace app {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The system's reports that have no title of their own in the definition.
const std::map<std::string, std::string>& knownReports() {
    // Keyed by definition name; being here is enough to make a definition with arguments a report,
    // even when its tag does not say so.
    static const std::map<std::string, std::string> m = {
        {"co_dw_order", "采购订单列表"},
        {"sm_dw_saleorder", "销售订单列表"},
        {"sm_dw_saleorder_pelta", "销售订金列表"},
        {"co_dw_item_detail", "采购订货商品明细"},
        {"co_dw_item_total", "采购订货商品汇总"},
        {"sm_dw_orderitem_detail", "销售订货商品明细"},
        {"sm_dw_orderitem_total", "销售订货商品汇总"},
    };
    return m;
}

bool isDateArg(const std::string& t) { return t == "date" || t == "datetime"; }

}  // namespace

// A definition qualifies when it takes arguments and is either tagged or known. The title falls
// back in steps: the definition's own title, then the known one, then the name, so co_dw_order
// without a title shows as 采购订单列表.
std::vector<ReportInfo> systemReports() {
    std::vector<ReportInfo> out;
    host::GridLibrary& lib = host::GridLibrary::instance();
    for (const std::string& name : lib.names()) {
        auto def = lib.find(name);
        if (!def || def->arguments.empty()) continue;
        auto tag = def->props.find("tag");
        bool flagged = tag != def->props.end() && tag->second.find("report") != std::string::npos;
        auto known = knownReports().find(def->name.empty() ? name : def->name);
        if (!flagged && known == knownReports().end()) continue;
        ReportInfo r;
        r.name = def->name.empty() ? name : def->name;
        auto title = def->props.find("title");
        if (title != def->props.end() && !title->second.empty()) r.title = title->second;
        else if (known != knownReports().end()) r.title = known->second;
        else r.title = r.name;
        out.push_back(r);
    }
    std::sort(out.begin(), out.end(), [](const ReportInfo& a, const ReportInfo& b) { return a.name < b.name; });
    return out;
}

ReportWindow::ReportWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("reportWindow");
    setWindowTitle(QStringLiteral("报表中心"));
    auto* layout = new QHBoxLayout(this);
    auto* split = new QSplitter(this);
    layout->addWidget(split);

    list_ = new QListWidget(split);
    list_->setObjectName("reportList");
    list_->setMinimumWidth(180);
    for (const ReportInfo& r : systemReports()) {
        auto* it = new QListWidgetItem(qs(r.title), list_);
        // The row carries the definition name, since the title is only for display. The
        // placeholder row below carries none, which is how the code further down tells it apart.
        it->setData(Qt::UserRole, qs(r.name));
        it->setToolTip(qs(r.name));
    }
    if (list_->count() == 0) new QListWidgetItem(QStringLiteral("（没有报表）"), list_);

    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    caption_ = new QLabel(right);
    caption_->setStyleSheet("font-weight: bold; font-size: 12pt");
    rl->addWidget(caption_);
    argsBox_ = new QWidget(right);
    argsForm_ = new QFormLayout(argsBox_);
    rl->addWidget(argsBox_);
    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const QString& text, const char* name, auto slot) {
        auto* b = new QPushButton(text, right);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    addButton(QStringLiteral("查询"), "retrieve", [this] { retrieve(); });
    addButton(QStringLiteral("预览"), "preview", [this] { preview(); });
    addButton(QStringLiteral("打印"), "print", [this] { print(); });
    addButton(QStringLiteral("导出PDF"), "pdf", [this] { exportPdf(); });
    addButton(QStringLiteral("导出"), "export", [this] { exportText(); });
    buttons->addStretch();
    rl->addLayout(buttons);
    viewHolder_ = new QWidget(right);
    auto* vl = new QVBoxLayout(viewHolder_);
    vl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(viewHolder_, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 700});

    // Connected before row 0 is made current, so opening the window loads the first report through
    // this same path. The caption, form and view holder that selectReport fills must exist by
    // then.
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* it, QListWidgetItem*) {
        if (it && it->data(Qt::UserRole).isValid()) selectReport(it->data(Qt::UserRole).toString().toStdString());
    });
    if (list_->count() > 0 && list_->item(0)->data(Qt::UserRole).isValid()) list_->setCurrentRow(0);
}

ReportWindow::~ReportWindow() {
    // dw_ is a member and goes before the QWidget base deletes its child widgets, so the view
    // outlives its grid and has to let go of it here.
    if (view_) view_->detach();
}

bool ReportWindow::selectReport(const std::string& name) {
    auto def = host::GridLibrary::Find(name);
    if (!def) return false;
    // The row is moved first so that list, caption and grid agree. In the nested call row i is
    // already current, the loop finds nothing to move and the report is opened there.
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->data(Qt::UserRole).toString().toStdString() == name && list_->currentRow() != i) {
            list_->setCurrentRow(i);  // comes back here through currentItemChanged
            return true;
        }
    // Opening the report that is already open would throw away its rows and the arguments typed
    // in, so the call ends here.
    if (current_ == name) return true;
    current_ = name;
    retrieved_ = false;
    // The old view was built on the old DataWindow, so it is detached and deleted before dw_ is
    // replaced, which destroys that DataWindow.
    if (view_) {
        view_->detach();
        delete view_;
        view_ = nullptr;
    }
    dw_ = std::make_unique<host::DataWindow>("dw_report");
    if (dw_->SetDataObject(name) != 1) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("报表 %1 无法打开").arg(qs(name)));
        return false;
    }
    if (framework::hasSqlca()) dw_->SetTransObject(framework::sqlca());
    view_ = new GridView(*dw_, viewHolder_);
    viewHolder_->layout()->addWidget(view_);
    QListWidgetItem* it = list_->currentItem();
    caption_->setText(it ? it->text() : qs(name));
    showArguments();
    return true;
}

// dateNumber counts from 1 over the date arguments alone: with a text argument between two dates,
// the dates get 1 and 2 and are labelled start and end. Other names are matched exactly, and an
// unknown one is shown as it is.
QString ReportWindow::argumentPrompt(const std::string& name, bool isDate, int dateNumber) {
    // A date is the first or the last day of the period, whatever its name
    // (dt1, ad_start, adt_from ...).
    if (isDate) return dateNumber <= 1 ? QStringLiteral("开始日期") : QStringLiteral("结束日期");
    static const struct {
        const char* name;
        const char* prompt;
    } kPrompts[] = {
        {"approve_flag", "审核标志（%全部，0未审，1已审）"},
        {"as_approve", "审核标志（%全部，0未审，1已审）"},
        {"as_flag", "审核标志（%全部，0未审，1已审）"},
        {"payrec_flag", "单据类型（%全部，CP收款，RP付款）"},
        {"as_branch", "门店（%全部）"},
        {"as_branchno", "门店（%全部）"},
        {"supcust_no", "往来单位（%全部）"},
        {"as_sup", "供应商（%全部）"},
        {"as_custid", "客户（%全部）"},
        {"sheet_no", "单据号"},
        {"as_sheetno", "单据号"},
        {"as_id", "单据号"},
        {"as_transno", "业务类型（%全部）"},
        {"as_itemcls", "商品类别（%全部）"},
        {"as_clsno", "商品类别（%全部）"},
        {"as_item", "商品编码（%全部）"},
        {"as_brand", "品牌（%全部）"},
        {"as_brandname", "品名（%全部）"},
        {"as_display", "显示标志（%全部）"},
    };
    for (const auto& p : kPrompts)
        if (name == p.name) return QString::fromUtf8(p.prompt);
    return qs(name);
}

// Rebuilds the form for current_. removeRow deletes the row's widgets, so the pointers in editors_
// are stale from then until the list is cleared.
void ReportWindow::showArguments() {
    while (argsForm_->rowCount() > 0) argsForm_->removeRow(0);
    editors_.clear();
    argTypes_.clear();
    auto def = host::GridLibrary::Find(current_);
    if (!def) return;
    // A query_day of zero or less falls back to 30 days. With 7, the first date is preset to a
    // week ago and the next one to today.
    int days = framework::gvar.query_day > 0 ? framework::gvar.query_day : 30;
    int dateArgs = 0;
    for (const host::GridArgument& a : def->arguments) {
        QWidget* editor;
        if (isDateArg(a.typeText) || a.type == host::VType::Date || a.type == host::VType::DateTime) {
            auto* d = new QDateEdit(argsBox_);
            d->setCalendarPopup(true);
            d->setDisplayFormat("yyyy-MM-dd");
            d->setDate(dateArgs == 0 ? QDate::currentDate().addDays(-days) : QDate::currentDate());
            ++dateArgs;
            editor = d;
            argTypes_.push_back(a.type == host::VType::Date ? "date" : "datetime");
        } else {
            auto* e = new QLineEdit(argsBox_);
            // The prompts give % as the code for everything, so an untouched text argument asks
            // for everything; a number starts blank.
            if (a.type == host::VType::String) e->setText("%");
            editor = e;
            argTypes_.push_back(a.type == host::VType::String ? "string" : "number");
        }
        editor->setObjectName(qs(a.name));
        const bool isDate = argTypes_.back() == "date" || argTypes_.back() == "datetime";
        argsForm_->addRow(argumentPrompt(a.name, isDate, dateArgs) + QStringLiteral("："), editor);
        editors_.push_back(editor);
    }
}

host::Values ReportWindow::argumentValues() const {
    host::Values out;
    // Counts dates only, so texts in between do not disturb the pairs: for a datetime, a text and
    // a datetime the indexes are 0 and 1, and only the second date gets 23:59:59.
    int dateIndex = 0;
    for (size_t i = 0; i < editors_.size(); ++i) {
        if (auto* d = qobject_cast<QDateEdit*>(editors_[i])) {
            QDate q = d->date();
            host::Date date{q.year(), q.month(), q.day()};
            if (argTypes_[i] == "date") out.push_back(host::Value(date));
            else {
                // A range covers whole days: the end bound is the day's last second.
                bool end = dateIndex % 2 == 1;
                out.push_back(host::Value(host::DateTime{date, end ? host::Time{23, 59, 59, 0} : host::Time{}}));
            }
            ++dateIndex;
        } else if (auto* e = qobject_cast<QLineEdit*>(editors_[i])) {
            std::string t = e->text().toStdString();
            if (argTypes_[i] == "number") {
                auto d = host::Decimal::parse(t);
                // Text that does not parse as a number is sent as a null Decimal, which keeps the
                // later arguments in their places.
                out.push_back(d ? host::Value(*d) : host::Value::null(host::VType::Decimal));
            } else {
                out.push_back(host::Value(t));
            }
        }
    }
    return out;
}

long ReportWindow::retrieve() {
    if (!dw_) return -1;
    if (!dw_->transObject()) {
        if (!framework::hasSqlca()) {
            QMessageBox::warning(this, windowTitle(), QStringLiteral("没有连接数据库"));
            return -1;
        }
        dw_->SetTransObject(framework::sqlca());
    }
    // The transaction is the application's one: a report reads in it and
    // leaves the unit of work to the windows that write.
    long n = dw_->Retrieve(argumentValues());
    // No rows is still a result: 0 sets retrieved_, so an empty report can be previewed or
    // exported without a second query. A negative count makes the next output try again.
    retrieved_ = n >= 0;
    return n;
}

void ReportWindow::preview() {
    if (!dw_) return;
    if (!retrieved_ && retrieve() < 0) return;
    QListWidgetItem* it = list_->currentItem();
    previewDocument(documentOf(*dw_, it ? it->text() : qs(current_)), this);
}

void ReportWindow::print() {
    if (!dw_) return;
    if (!retrieved_ && retrieve() < 0) return;
    QListWidgetItem* it = list_->currentItem();
    printDocument(documentOf(*dw_, it ? it->text() : qs(current_)), this);
}

bool ReportWindow::writePdfTo(const QString& file) {
    if (!dw_) return false;
    if (!retrieved_ && retrieve() < 0) return false;
    QListWidgetItem* it = list_->currentItem();
    return writePdf(documentOf(*dw_, it ? it->text() : qs(current_)), file);
}

void ReportWindow::exportPdf() {
    if (!dw_) return;
    QListWidgetItem* item = list_->currentItem();
    std::string file = host::ui().chooseFile(host::FileMode::Save, "导出PDF", "PDF 文件 (*.pdf),*.pdf",
                                             exportFileName(item ? item->text() : qs(current_), *dw_, ".pdf").toStdString());
    // An empty name means that no file was chosen. The file is asked for before writePdfTo runs
    // any query, so leaving here costs no retrieve.
    if (file.empty()) return;
    if (!writePdfTo(qs(file)))
        QMessageBox::warning(this, windowTitle(), QStringLiteral("无法写入文件 %1").arg(qs(file)));
}

void ReportWindow::exportText() {
    if (!dw_) return;
    if (!retrieved_ && retrieve() < 0) return;
    QListWidgetItem* it = list_->currentItem();
    const QString title = it ? it->text() : qs(current_);
    exportGrid(*dw_, exportFileName(title, *dw_, ".xlsx"), title);
}

}  // namespace app
