#pragma once
#include "shell/LoginProfile.h"

#include <QDialog>
#include <functional>

class Database;
class QLabel;
class QLineEdit;
class QPushButton;

// "Controle de Acesso Tesourim": the password gate before the main window, and again from the
// notification area while the gate is on. It checks a name and password against the profile of
// the database open at that moment (a backup or a restore may have put another database in
// place) and refuses to close until a right name and password have been given once, except when
// the program ends. Locked (the window left on a desktop without a notification area), it
// refuses to close until the next right name and password.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    // `database` answers the main connection as it is now.
    explicit TfrmLogin(std::function<Database&()> database, QWidget* parent = nullptr);
    ~TfrmLogin() override;

    // Whether the gate is on. While the form is shown it is, whatever the profile says now;
    // otherwise the profile is read again (ATIVAR_CONTROLE_USUARIO exactly 1; no profile row
    // reads as off). A profile that cannot be read (the database server cut off) is shown as
    // the error it is and reads as on.
    bool gateOn();
    // True from the first right name and password on.
    bool accepted() const { return accepted_; }
    // Asks for the name and password: modally, or, when the form is already asking, by bringing
    // it to the front.
    void ask();
    // Asks as `ask` does, and refuses to close until a right name and password are given again.
    void lock();

    void FormCreate();
    void FormActivate();
    bool FormCloseQuery() const;
    void btnOKClick();
    void BitBtn1Click();

signals:
    // The name and password were right: the main window is to be shown.
    void loginAccepted();
    // "Cancelar": the program is to end.
    void endRequested();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLabel* Image1;  // the picture on the left
    QLabel* Image2;  // the program's icon
    QLabel* Label1;
    QLineEdit* edtAdmin;
    QLabel* Label2;
    QLineEdit* edtSenha;
    QPushButton* btnOK;
    QPushButton* BitBtn1;

    bool readProfile();

    std::function<Database&()> database_;
    LoginProfile profile_;
    bool accepted_ = false;
    bool locked_ = false;
    bool ending_ = false;
};
