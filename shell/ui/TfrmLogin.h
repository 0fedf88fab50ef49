#pragma once
#include "shell/LoginProfile.h"

#include <QDialog>
#include <functional>

class Database;
class QLabel;
class QLineEdit;
class QPushButton;

// "Controle de Acesso Tesourim": the password gate before the main window, and again from the
// notification area while the gate is on. It reads the profile of the database open at each
// showing (a backup or a restore may have put another database in place) and refuses to close
// until a right name and password have been given once, except when the program ends.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    // `database` answers the main connection as it is now.
    explicit TfrmLogin(std::function<Database&()> database, QWidget* parent = nullptr);
    ~TfrmLogin() override;

    // Reads the profile again: whether the gate is on (ATIVAR_CONTROLE_USUARIO exactly 1; no
    // profile row reads as off). A database error is shown and reads as off.
    bool gateOn();
    // True from the first right name and password on.
    bool accepted() const { return accepted_; }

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
    bool ending_ = false;
};
