#pragma once
#include <QWidget>

class Autostart;
class DbCheckBox;
class DbEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class ReminderSettingsPanel;
class UserProfile;

// The contents of the "Configuração" page: the user profile with the password gate ("Pessoal"),
// the database server's address ("Rede"), the start with the user's session ("Avisos") and the
// reminders of bills due ("Lembretes"), with "Salvar" and "Cancelar" under the tabs.
class ConfigurationPage : public QWidget {
    Q_OBJECT
public:
    ConfigurationPage(UserProfile& profile, Autostart& autostart, QWidget* parent = nullptr);
    ~ConfigurationPage() override;

    // --- handlers --------------------------------------------------------------------------
    void cxTabSheet7Show();
    void btnOkClick();
    void BitBtn1Click();
    void Button1Click();
    void Button2Click();

    // The database server's address in `edtServidor`, as the settings file gives it and as the
    // user leaves it; blank for the local file.
    void showServerName(const QString& server);
    QString serverName() const;

signals:
    // "Salvar" stored the reminders' settings (and saved the profile as far as it could).
    void saved();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTabWidget* cxPageControl1;
    QWidget* tabPessoal;
    QWidget* tabRede;
    QWidget* tabAvisos;
    QPushButton* btnOk;
    QPushButton* BitBtn1;

    DbCheckBox* DBCheckBox1;
    DbEdit* dbNome;
    DbEdit* DBEdit3;
    DbEdit* DBEdit2;
    DbEdit* dbSenha;
    QLineEdit* edtPassoword;

    QPlainTextEdit* Memo2;
    QLineEdit* edtServidor;

    QPushButton* Button1;
    QPushButton* Button2;
    QLabel* lblAutostart;  // whether the program starts with the session now

    ReminderSettingsPanel* pnlLembretes;

    void buildPessoal();
    void buildRede();
    void buildAvisos();
    void buildLembretes();
    void showAutostart();

    UserProfile& profile_;
    Autostart& autostart_;
};
