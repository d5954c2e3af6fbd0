// The sign-in dialog shown before the main frame: operator code and
// password, checked by a callback (the framework's login). Enter in the
// code field moves to the password; three failed attempts end the sign-in
// after a box that says so.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLineEdit;
class QLabel;

namespace app {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    // Answers an empty text when the code and password are right, else the
    // text to show the operator.
    using Checker = std::function<std::string(const std::string& code, const std::string& password)>;

    LoginDialog(Checker check, const QString& database, QWidget* parent = nullptr);

    static constexpr int kMaxAttempts = 3;
    int failures() const { return failures_; }
    // True after the third failure (the dialog then closes with Rejected).
    bool lockedOut() const { return failures_ >= kMaxAttempts; }

    QLineEdit* codeEdit() const { return code_; }
    QLineEdit* passwordEdit() const { return password_; }
    QLabel* errorLabel() const { return error_; }

public slots:
    void tryLogin();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    Checker check_;
    QLineEdit* code_;
    QLineEdit* password_;
    QLabel* error_;
    int failures_ = 0;
};

}  // namespace app
