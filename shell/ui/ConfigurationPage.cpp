/*
 * Builds the configuration page's four tabs and wires their buttons to the user profile, the
 * autostart entry and the reminders panel. The Pessoal boxes are bound to the profile's record set
 * through a RecordSetModel and a CurrentRowMapper. The confirmation box is filled through the
 * profile's fillConfirmation hook, which the constructor sets and the destructor clears. "Salvar"
 * writes the bound boxes, saves the reminders panel, then hands the four box texts to
 * UserProfile::save. Each program-driven show refreshes the autostart buttons and the server
 * address.
 */
#include "shell/ui/ConfigurationPage.h"

#include "base/Guarded.h"
#include "base/IniFile.h"
#include "reminders/ui/ReminderSettingsPanel.h"
#include "shell/Autostart.h"
#include "shell/UserProfile.h"
#include "storage/Columns.h"
#include "storage/RecordSetModel.h"
#include "storage/ui/DataControls.h"
#include "storage/ui/DbCheckBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Shown beside the Nome and SENHA rows only.
const QString kNotaLogin = QStringLiteral("<- Usado no login");
}

ConfigurationPage::ConfigurationPage(UserProfile& profile, Autostart& autostart, QWidget* parent)
    : QWidget(parent), profile_(profile), autostart_(autostart)
{
    setObjectName(QStringLiteral("cxTabSheet7"));
    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    buildPessoal();
    buildRede();
    buildAvisos();
    buildLembretes();
    // The page always opens on Pessoal, whichever tab was built last.
    cxPageControl1->setCurrentWidget(tabPessoal);

    btnOk = new QPushButton(QStringLiteral("Salvar"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    BitBtn1 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(btnOk, &QPushButton::clicked, this, [this] { guarded([this] { btnOkClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn1Click(); }); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOk);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxPageControl1);
    layout->addLayout(buttons);

    // The hook captures this. The destructor resets it so the profile never calls into a destroyed
    // page.
    profile_.fillConfirmation = [this](const QString& password) {
        edtPassoword->setText(password);
    };
}

ConfigurationPage::~ConfigurationPage()
{
    profile_.fillConfirmation = nullptr;
}

void ConfigurationPage::buildPessoal()
{
    // Created without a parent; addTab hands it to the tab widget.
    tabPessoal = new QWidget;
    tabPessoal->setObjectName(QStringLiteral("cxTabSheet2"));
    // The profile's boxes edit its one row through a model of the fields they show.
    auto* model = new RecordSetModel(profile_.ibconfig(),
                                     {Usuario::NOME, Usuario::TELEFONE, Usuario::EMAIL,
                                      Usuario::SENHA, Usuario::ATIVAR_CONTROLE_USUARIO},
                                     this);
    // The mapper and the model are parented to the page, so they outlive every box bound to them.
    auto* mapper = new CurrentRowMapper(*model, this);
    DBCheckBox1 = new DbCheckBox(*mapper, Usuario::ATIVAR_CONTROLE_USUARIO, 1, 0,
                                 QStringLiteral("Ativar controle de Entrada no sistema com Senha"),
                                 tabPessoal);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    // The lambda captures mapper by reference, which holds because it is only called inside this
    // function.
    auto bound = [&](const QString& field, const char* name, int length) {
        auto* e = new DbEdit(*mapper, field, tabPessoal);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(length);
        return e;
    };
    // Maximum lengths 35, 40, 100 and 10 characters for name, phone, e-mail and password.
    dbNome = bound(Usuario::NOME, "dbNome", 35);
    DBEdit3 = bound(Usuario::TELEFONE, "DBEdit3", 40);
    DBEdit2 = bound(Usuario::EMAIL, "DBEdit2", 100);
    dbSenha = bound(Usuario::SENHA, "dbSenha", 10);
    dbSenha->setEchoMode(QLineEdit::Password);
    // The password is kept one byte a character: Latin-1 characters only.
    dbSenha->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x{20}-\\x{7E}\\x{A0}-\\x{FF}]*")), dbSenha));
    edtPassoword = new QLineEdit(tabPessoal);
    edtPassoword->setObjectName(QStringLiteral("edtPassoword"));
    // Same 10-character limit as dbSenha, so a full-length password can be confirmed.
    edtPassoword->setMaxLength(10);
    // It receives the stored password when an edit begins: never shown in the clear.
    edtPassoword->setEchoMode(QLineEdit::Password);

    auto* grid = new QGridLayout;
    // Each entry becomes one grid row: the caption in column 0, the box in column 1 and the login
    // note in column 2 when flagged.
    const struct {
        const char* caption;
        QWidget* box;
        bool note;
    } rows[] = {{"Nome", dbNome, true},
                {"Telefone", DBEdit3, false},
                {"e-mail", DBEdit2, false},
                {"SENHA", dbSenha, true},
                {"Confirma Senha", edtPassoword, false}};
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(row.caption), tabPessoal), r, 0);
        grid->addWidget(row.box, r, 1);
        if (row.note)
            grid->addWidget(new QLabel(kNotaLogin, tabPessoal), r, 2);
        ++r;
    }
    // What the gate guards, said plainly: the window, not the file.
    auto* protects = new QLabel(
        QStringLiteral("A senha protege apenas a abertura da janela do programa. O arquivo da "
                       "base de dados e as cópias de segurança não ficam protegidos por ela: "
                       "quem puder ler esses arquivos vê os dados sem a senha."),
        tabPessoal);
    protects->setObjectName(QStringLiteral("lblAlcanceSenha"));
    protects->setWordWrap(true);
    auto* layout = new QVBoxLayout(tabPessoal);
    layout->addWidget(DBCheckBox1);
    layout->addWidget(protects);
    layout->addLayout(grid);
    layout->addStretch();
    cxPageControl1->addTab(tabPessoal, QStringLiteral("Pessoal"));
}

void ConfigurationPage::buildRede()
{
    tabRede = new QWidget;
    tabRede->setObjectName(QStringLiteral("cxTabSheet3"));
    Memo2 = new QPlainTextEdit(tabRede);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    // The five instruction lines are joined with newlines into one read-only text.
    Memo2->setPlainText(QStringList{
        QStringLiteral("1) Instale o servidor do Firebird 3 no servidor"),
        QStringLiteral("2) Configure o endereço do servidor conforme exemplo abaixo."),
        QStringLiteral("192.168.0.10:/var/lib/firebird/3.0/data/dividas.fdb"),
        QStringLiteral("3) No servidor, instale o pacote firebird3.0-server; nesta"),
        QStringLiteral("máquina não é preciso instalar nem substituir arquivo algum"),
    }
                            .join(QLatin1Char('\n')));
    // Filled from the settings file on each program-driven show, and read by "Salvar".
    edtServidor = new QLineEdit(tabRede);
    edtServidor->setObjectName(QStringLiteral("edtServidor"));
    auto* layout = new QVBoxLayout(tabRede);
    layout->addWidget(Memo2);
    layout->addWidget(new QLabel(QStringLiteral("Endereço do Servidor"), tabRede));
    layout->addWidget(edtServidor);
    cxPageControl1->addTab(tabRede, QStringLiteral("Rede"));
}

void ConfigurationPage::buildAvisos()
{
    tabAvisos = new QWidget;
    tabAvisos->setObjectName(QStringLiteral("cxTabSheet5"));
    // The program starts with the user's desktop session: the buttons say so, and the one in
    // force stays pressed, with a line telling the state in words.
    Button1 = new QPushButton(QStringLiteral("Iniciar o Tesourim com a sessão"), tabAvisos);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Não iniciar com a sessão"), tabAvisos);
    Button2->setObjectName(QStringLiteral("Button2"));
    // One of the two stays pressed: a click presses it at once and lets the other go.
    for (QPushButton* b : {Button1, Button2}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    lblAutostart = new QLabel(tabAvisos);
    lblAutostart->setObjectName(QStringLiteral("lblAutostart"));
    // A click has already moved the check to the pressed button before the handler runs.
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded([this] { Button2Click(); }); });
    auto* layout = new QVBoxLayout(tabAvisos);
    layout->addWidget(Button1);
    layout->addWidget(Button2);
    layout->addWidget(lblAutostart);
    layout->addStretch();
    cxPageControl1->addTab(tabAvisos, QStringLiteral("Avisos"));
}

void ConfigurationPage::buildLembretes()
{
    pnlLembretes = new ReminderSettingsPanel;
    pnlLembretes->setObjectName(QStringLiteral("tabLembretes"));
    cxPageControl1->addTab(pnlLembretes, QStringLiteral("Lembretes"));
}

void ConfigurationPage::cxTabSheet7Show()
{
    showAutostart();
    // A blank or whitespace-only setting leaves the box as it was.
    const QString server = LerIni(QStringLiteral("logo"), QStringLiteral("server"));
    if (!server.trimmed().isEmpty())
        edtServidor->setText(server);
}

void ConfigurationPage::btnOkClick()
{
    // Text typed in a box that still has the focus is written first, as leaving the box would.
    for (DbEdit* e : {dbNome, DBEdit3, DBEdit2, dbSenha})
        if (e->isModified())
            emit e->returnPressed();
    // Reminders' settings that cannot be kept stop the save before anything is written.
    if (!pnlLembretes->save())
        return;
    profile_.save({edtServidor->text(), dbNome->text(), dbSenha->text(), edtPassoword->text()});
    emit saved();
}

void ConfigurationPage::BitBtn1Click()
{
    // The profile's pending edit is cancelled first, then the panel is loaded again.
    profile_.cancel();
    pnlLembretes->load();
}

void ConfigurationPage::Button1Click()
{
    // The buttons are redrawn from autostart_.active() afterwards, not from the click. A
    // registration that did not take leaves "Não iniciar" pressed again.
    autostart_.registerEntry();
    showAutostart();
}

void ConfigurationPage::Button2Click()
{
    autostart_.removeEntry();
    showAutostart();
}

void ConfigurationPage::showAutostart()
{
    const bool active = autostart_.active();
    // In an auto-exclusive pair Qt ignores unchecking the checked button. The call that passes
    // true is the one that moves the check, whichever order the states arrive in.
    Button1->setChecked(active);
    Button2->setChecked(!active);
    lblAutostart->setText(active ? QStringLiteral("Agora: o Tesourim inicia junto com a sessão.")
                                 : QStringLiteral("Agora: o Tesourim não inicia com a sessão."));
}

void ConfigurationPage::showServerName(const QString& server)
{
    edtServidor->setText(server);
}

QString ConfigurationPage::serverName() const
{
    return edtServidor->text();
}

void ConfigurationPage::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only shows the program causes, such as selecting the page, refresh it. Window-system shows
    // such as restoring a minimised window leave typed text untouched.
    if (!e->spontaneous())
        cxTabSheet7Show();
}
