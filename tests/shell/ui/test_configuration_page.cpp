// The configuration page's save of the user profile, and the page's tabs, controls and server.
#include "../ProfileFixture.h"
#include "WidgetByName.h"

#include "base/IniFile.h"
#include "TestDesktop.h"
#include "shell/Autostart.h"
#include "shell/LoginProfile.h"
#include "shell/UserProfile.h"
#include "shell/ui/ConfigurationPage.h"
#include "storage/ui/DataControls.h"
#include "storage/ui/DbCheckBox.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// These texts are compared whole with prompter.notices, so spacing and accents must match the
// page's own wording; the two warnings begin with a space.
const QString kObrigatorios = QStringLiteral(
    " Atenção o campo Nome e Senha são obrigatórios ao se ativar o controle de Entrada!");
const QString kDiferentes =
    QStringLiteral(" Atenção o campo senha e confirma senha estão diferentes!");
// When a new password is accepted the page reports kAlterada and then kSalvo, and the tests expect
// both in that order.
const QString kAlterada = QStringLiteral("Senha alterada com sucesso");
const QString kSalvo = QStringLiteral("Salvo com sucesso");

}  // namespace

namespace {

// Each test runs against a shown, active ConfigurationPage built over a UserProfile on the opened
// profile record set.
class SaveTest : public ProfileFixture {
protected:
    // The record set is opened before UserProfile is built over it, and the page is built over
    // both. The page must be the active window before QTest sends keys to its boxes, hence the
    // assertion.
    void SetUp() override
    {
        ProfileFixture::SetUp();
        dm.ibconfig.open();
        userProfile = std::make_unique<UserProfile>(dm.ibconfig);
        page = std::make_unique<ConfigurationPage>(*userProfile, autostart);
        page->show();
        QApplication::setActiveWindow(page.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }
    void TearDown() override
    {
        // The page is destroyed before the UserProfile it was built with, the reverse of their
        // creation.
        page.reset();
        userProfile.reset();
    }
    // Opens the data module after a profile row was written directly.
    void reopen()
    {
        // profile() writes the row straight into the database; closing and opening the record set
        // makes the page's controls show that row.
        dm.ibconfig.close();
        dm.ibconfig.open();
    }
    // Types into a box as the user does: the box has the focus.
    void type(QLineEdit* box, const QString& text)
    {
        // Select-all and Delete empty the box through key events, so the box and its bound field
        // see the same edits a user's keys make, unlike setText.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    bool loginWorks(const QString& nome, const QString& senha)
    {
        // A fresh LoginProfile read from the database checks what was committed, not what the page
        // still holds in its record set.
        LoginProfile p;
        p.read(dm.IBDatabase);
        return p.check(nome, senha) == LoginProfile::Check::Accepted;
    }
    int profiles() const { return db.scalar("select count(*) from USUARIO").toInt(); }

    Autostart autostart{[] { return true; }, [] { return true; }};
    std::unique_ptr<UserProfile> userProfile;
    std::unique_ptr<ConfigurationPage> page;
};

}  // namespace

TEST_F(SaveTest, GateWithoutNameOrPasswordSavesOnlyTheServer)
{
    // Each case leaves the name or the password empty or only spaces. The confirmation always
    // repeats the password, so the missing field is the only fault.
    const struct {
        const char* nome;
        const char* senha;
    } cases[] = {{"", "abc"}, {"Maria", "   "}, {"   ", "abc"}, {"", ""}};
    for (const auto& c : cases) {
        // Cancelar first, so each turn starts browsing again after the previous turn's refused
        // save left the row open.
        page->BitBtn1Click();
        // Blanking the stored server shows, after the save, that the server was written even
        // though the profile was refused.
        GravarIni("logo", "server", "");
        widget<DbCheckBox>(*page, "DBCheckBox1")->click();  // begins the first row, gate on
        // On an empty table the checkbox starts an insert whose CODIGO is 1 and whose gate field
        // is 1.
        ASSERT_EQ(dm.ibconfig.state(), RecordSet::State::Insert);
        EXPECT_EQ(dm.ibconfig["CODIGO"].asInteger(), 1);
        EXPECT_EQ(dm.ibconfig["ATIVAR_CONTROLE_USUARIO"].asInteger(), 1);
        type(widget<DbEdit>(*page, "dbNome"), QString::fromUtf8(c.nome));
        type(widget<DbEdit>(*page, "dbSenha"), QString::fromUtf8(c.senha));
        type(widget<QLineEdit>(*page, "edtPassoword"), QString::fromUtf8(c.senha));
        widget<QLineEdit>(*page, "edtServidor")->setText("192.168.0.10:/dados/dividas.fdb");
        prompter.notices.clear();
        page->btnOkClick();
        EXPECT_EQ(prompter.notices, QStringList{kObrigatorios}) << c.nome << "/" << c.senha;
        EXPECT_EQ(LerIni("logo", "server"), "192.168.0.10:/dados/dividas.fdb");
        // The server line is kept while no profile row is posted.
        EXPECT_EQ(profiles(), 0);
        EXPECT_TRUE(dm.ibconfig.editing());  // left open for correction
    }
}

TEST_F(SaveTest, NewPasswordNeedsTheSameConfirmationAndIsStoredScrambled)
{
    // The gate is on, with a confirmation that differs by one letter, so the save is refused with
    // kDiferentes and no row is posted.
    widget<DbCheckBox>(*page, "DBCheckBox1")->click();
    type(widget<DbEdit>(*page, "dbNome"), "Maria");
    type(widget<DbEdit>(*page, "dbSenha"), "abc");
    type(widget<QLineEdit>(*page, "edtPassoword"), "abd");
    page->btnOkClick();
    EXPECT_EQ(prompter.notices, QStringList{kDiferentes});
    EXPECT_EQ(profiles(), 0);

    prompter.notices.clear();
    type(widget<QLineEdit>(*page, "edtPassoword"), "abc");
    page->btnOkClick();
    EXPECT_EQ(prompter.notices, (QStringList{kAlterada, kSalvo}));
    // SENHA holds Embaralhar("abc", kPasswordKey), not the typed text.
    EXPECT_EQ(db.scalar("select SENHA from USUARIO").toString(),
              Embaralhar(QString("abc"), kPasswordKey));
    EXPECT_EQ(dm.ibconfig.state(), RecordSet::State::Browse);
    // The row was saved as "Maria", and LoginProfile accepts "MARIA" with the same password.
    EXPECT_TRUE(loginWorks("MARIA", "abc"));
}

TEST_F(SaveTest, ChangingOnlyThePhoneKeepsThePassword)
{
    profile("Maria", "abc", "1", "'1111'");
    reopen();
    // Editing only the phone puts the row into edit without touching the password field.
    type(widget<DbEdit>(*page, "DBEdit3"), "2222-3333");
    // The edit put the stored password into the confirmation box, masked.
    EXPECT_EQ(widget<QLineEdit>(*page, "edtPassoword")->text(),
              Embaralhar(QString("abc"), kPasswordKey));
    EXPECT_EQ(widget<QLineEdit>(*page, "edtPassoword")->echoMode(), QLineEdit::Password);
    widget<QLineEdit>(*page, "edtPassoword")
        ->clear();  // even a confirmation typed over does not matter
    page->btnOkClick();
    // Only kSalvo is reported: with the password field untouched there is no confirmation check
    // and no kAlterada.
    EXPECT_EQ(prompter.notices, QStringList{kSalvo});
    EXPECT_EQ(db.scalar("select TELEFONE from USUARIO").toString(), "2222-3333");
    // Login with "abc" still works, so the stored, already scrambled value was written back as it
    // was.
    EXPECT_TRUE(loginWorks("Maria", "abc"));
}

TEST_F(SaveTest, ChangingThePasswordOfAnExistingProfile)
{
    // Changing the password of a stored row gives both notices, and afterwards only the new
    // password logs in.
    profile("Maria", "abc", "1");
    reopen();
    type(widget<DbEdit>(*page, "dbSenha"), "nova");
    type(widget<QLineEdit>(*page, "edtPassoword"), "nova");
    page->btnOkClick();
    EXPECT_EQ(prompter.notices, (QStringList{kAlterada, kSalvo}));
    EXPECT_TRUE(loginWorks("Maria", "nova"));
    EXPECT_FALSE(loginWorks("Maria", "abc"));
}

TEST_F(SaveTest, SaveWithNothingPendingWritesTheServerOnly)
{
    // With a stored profile and nothing edited, each save reports only kSalvo and writes the
    // server box to the settings file.
    profile("Maria", "abc", "0");
    reopen();
    const struct {
        const char* box;
        const char* stored;
    } cases[] = {{"srv:/x/dividas.fdb", "srv:/x/dividas.fdb"}, {"   ", ""}, {"", ""}};
    for (const auto& c : cases) {
        // Seeding a different value each turn makes a save that skipped the file fail the check.
        GravarIni("logo", "server", "antigo:/y.fdb");
        widget<QLineEdit>(*page, "edtServidor")->setText(c.box);
        prompter.notices.clear();
        page->btnOkClick();
        EXPECT_EQ(prompter.notices, QStringList{kSalvo}) << c.box;
        EXPECT_EQ(LerIni("logo", "server"), c.stored) << c.box;
    }
    EXPECT_TRUE(loginWorks("Maria", "abc"));
}

TEST_F(SaveTest, ARefusedPostLeavesThePasswordAsTypedForTheNextSave)
{
    // Gate off and no name: the record set refuses the row after the password was scrambled.
    type(widget<DbEdit>(*page, "dbSenha"), "abc");
    type(widget<QLineEdit>(*page, "edtPassoword"), "abc");
    page->btnOkClick();
    // The password is scrambled and reported before the post is refused, so kAlterada comes first
    // and the refusal, naming the field Nome, second.
    ASSERT_EQ(prompter.notices.size(), 2);
    EXPECT_EQ(prompter.notices[0], kAlterada);
    EXPECT_TRUE(prompter.notices[1].contains("Nome")) << prompter.notices[1].toStdString();
    // After the refusal SENHA in the record set is the typed "abc" again. The next save therefore
    // scrambles it once, not a second time, and the login check at the end proves it.
    EXPECT_EQ(dm.ibconfig["SENHA"].asString(), "abc");

    type(widget<DbEdit>(*page, "dbNome"), "Maria");
    prompter.notices.clear();
    page->btnOkClick();
    EXPECT_EQ(prompter.notices, (QStringList{kAlterada, kSalvo}));
    EXPECT_TRUE(loginWorks("Maria", "abc"));
}

TEST_F(SaveTest, CancelDropsThePendingChange)
{
    profile("Maria", "abc", "0", "'1111'");
    reopen();
    type(widget<DbEdit>(*page, "DBEdit3"), "9999");
    widget<DbCheckBox>(*page, "DBCheckBox1")->click();
    page->BitBtn1Click();
    // Cancelar returns to browsing with the stored phone and gate shown, and a later save writes
    // nothing of the dropped edit.
    EXPECT_EQ(dm.ibconfig.state(), RecordSet::State::Browse);
    EXPECT_EQ(widget<DbEdit>(*page, "DBEdit3")->text(), "1111");
    EXPECT_FALSE(widget<DbCheckBox>(*page, "DBCheckBox1")->isChecked());
    page->btnOkClick();
    EXPECT_EQ(db.scalar("select TELEFONE from USUARIO").toString(), "1111");
}

TEST_F(SaveTest, PageShowsItsTabsControlsAndTheServer)
{
    EXPECT_EQ(widget<QTabWidget>(*page, "cxPageControl1")->count(), 4);
    EXPECT_EQ(widget<QTabWidget>(*page, "cxPageControl1")->tabText(0), "Pessoal");
    EXPECT_EQ(widget<QTabWidget>(*page, "cxPageControl1")->tabText(1), "Rede");
    EXPECT_EQ(widget<QTabWidget>(*page, "cxPageControl1")->tabText(2), "Avisos");
    EXPECT_EQ(widget<QTabWidget>(*page, "cxPageControl1")->tabText(3), "Lembretes");
    EXPECT_EQ(widget<QTabWidget>(*page, "cxPageControl1")->currentIndex(), 0);
    EXPECT_EQ(widget<QPushButton>(*page, "btnOk")->text(), "Salvar");
    EXPECT_EQ(widget<QPushButton>(*page, "BitBtn1")->text(), "Cancelar");
    EXPECT_EQ(widget<DbCheckBox>(*page, "DBCheckBox1")->text(),
              "Ativar controle de Entrada no sistema com Senha");
    EXPECT_EQ(widget<QPushButton>(*page, "Button1")->text(), "Iniciar o Tesourim com a sessão");
    EXPECT_EQ(widget<QPushButton>(*page, "Button2")->text(), "Não iniciar com a sessão");
    EXPECT_EQ(widget<DbEdit>(*page, "dbSenha")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(widget<QLineEdit>(*page, "edtPassoword")->echoMode(), QLineEdit::Password);
    // These are the captions of all labels on cxTabSheet2, and "<- Usado no login" must appear
    // exactly twice.
    QStringList captions;
    for (QLabel* l : widget<QWidget>(*page, "cxTabSheet2")->findChildren<QLabel*>())
        captions << l->text();
    for (const char* c : {"Nome", "Telefone", "e-mail", "SENHA", "Confirma Senha"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    EXPECT_EQ(captions.count("<- Usado no login"), 2);
    // What the password guards is said plainly: the window, not the file.
    const auto* reach = widget<QLabel>(*page, "lblAlcanceSenha");
    EXPECT_TRUE(reach->text().contains("protege apenas a abertura da janela do programa"));
    EXPECT_TRUE(
        reach->text().contains("O arquivo da base de dados e as cópias de segurança não "
                               "ficam protegidos por ela"));
    // Memo2 has five lines: steps 1) and 2), then a line shaped as a server path (digits and dots,
    // ":/", a path ending in .fdb), then step 3).
    const QStringList note = widget<QPlainTextEdit>(*page, "Memo2")->toPlainText().split('\n');
    ASSERT_EQ(note.size(), 5);
    EXPECT_TRUE(note[0].startsWith("1) ") && note[1].startsWith("2) ") &&
                note[3].startsWith("3) "));
    EXPECT_TRUE(note[2].contains(QRegularExpression("^[0-9.]+:/.+\\.fdb$")))
        << note[2].toStdString();

    // The server box follows the settings file each time the page is shown, blanks aside.
    GravarIni("logo", "server", "srv:/dados/dividas.fdb");
    // Hiding and showing the page again reads the server box anew from the settings file.
    page->hide();
    page->show();
    EXPECT_EQ(widget<QLineEdit>(*page, "edtServidor")->text(), "srv:/dados/dividas.fdb");
    GravarIni("logo", "server", "   ");
    // cxTabSheet7Show is called directly to run the same refresh without hiding the page. A stored
    // value of only spaces leaves the box as it was.
    page->cxTabSheet7Show();
    EXPECT_EQ(widget<QLineEdit>(*page, "edtServidor")->text(), "srv:/dados/dividas.fdb");
}
