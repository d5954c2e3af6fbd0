/*
 * Builds the sign-in form and runs its attempts: the login button leads to tryLogin(), which hands
 * both texts to the checker and takes an empty answer as success. Each refusal raises failures_,
 * which lasts as long as the dialog and decides between another try and closing with Rejected.
 */
#include "app/login_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/qt_operator.h"

namespace app {

LoginDialog::LoginDialog(Checker check, const QString& database, QWidget* parent)
    : QDialog(parent), check_(std::move(check)) {
    setWindowTitle(QStringLiteral("操作员登录"));
    setObjectName("login");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    code_ = new QLineEdit(this);
    code_->setObjectName("code");
    code_->setMaxLength(20);
    password_ = new QLineEdit(this);
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("操作员代码："), code_);
    form->addRow(QStringLiteral("密码："), password_);
    layout->addLayout(form);
    auto* db = new QLabel(QStringLiteral("数据库：") + database, this);
    db->setObjectName("database");
    db->setStyleSheet("color: gray");
    layout->addWidget(db);
    error_ = new QLabel(this);
    error_->setObjectName("error");
    error_->setStyleSheet("color: red");
    layout->addWidget(error_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("登录"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("退出"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &LoginDialog::tryLogin);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter in the code field goes on to the password.
    code_->installEventFilter(this);
    code_->setFocus();
}

bool LoginDialog::eventFilter(QObject* o, QEvent* e) {
    if (o == code_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (code_->text().trimmed().isEmpty()) {
                error_->setText(QStringLiteral("请输入操作员代码"));
            } else {
                password_->setFocus();
                password_->selectAll();
            }
            // Swallowing the key keeps it from the dialog's default button, which would start an
            // attempt before a password is typed.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void LoginDialog::tryLogin() {
    // The code is trimmed, but blanks around a password are passed on as typed.
    std::string code = code_->text().trimmed().toStdString();
    std::string password = password_->text().toStdString();
    // A missing code costs no attempt, since this returns before the checker and the count.
    if (code.empty()) {
        error_->setText(QStringLiteral("请输入操作员代码"));
        code_->setFocus();
        return;
    }
    // An empty checker yields a non-empty text here, so the dialog refuses everyone instead of
    // throwing on the call.
    std::string why = check_ ? check_(code, password) : std::string("no login check");
    if (why.empty()) {
        accept();
        return;
    }
    // Counted before lockedOut() reads it: the first failure announces 2 tries left, the second 1,
    // and the third closes the dialog.
    ++failures_;
    if (lockedOut()) {
        // The operator learns why the program ends before it does.
        error_->setText(QString::fromStdString(why));
        QMessageBox box(QMessageBox::Critical, QStringLiteral("操作员登录"),
                        QString::fromStdString(why) + QStringLiteral("\n已连续 %1 次登录失败，程序将退出。").arg(kMaxAttempts),
                        QMessageBox::Ok, this);
        box.setObjectName("loginLockedOut");
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        keepTitleReadable(box);
        box.exec();
        reject();
        return;
    }
    error_->setText(QString::fromStdString(why) +
                    QStringLiteral("（还可以尝试 %1 次）").arg(kMaxAttempts - failures_));
    // The code stays in its field, so that a mistyped password can be entered again at once.
    password_->clear();
    password_->setFocus();
}

}  // namespace app
