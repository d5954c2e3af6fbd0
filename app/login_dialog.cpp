#include "app/login_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
    code_->setFocus();
}

void LoginDialog::tryLogin() {
    std::string code = code_->text().trimmed().toStdString();
    std::string password = password_->text().toStdString();
    if (code.empty()) {
        error_->setText(QStringLiteral("请输入操作员代码"));
        code_->setFocus();
        return;
    }
    std::string why = check_ ? check_(code, password) : std::string("no login check");
    if (why.empty()) {
        accept();
        return;
    }
    ++failures_;
    if (lockedOut()) {
        error_->setText(QString::fromStdString(why));
        reject();
        return;
    }
    error_->setText(QString::fromStdString(why) +
                    QStringLiteral("（还可以尝试 %1 次）").arg(kMaxAttempts - failures_));
    password_->clear();
    password_->setFocus();
}

}  // namespace app
