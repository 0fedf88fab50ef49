// The login form over a real profile: its controls and keys, the refused close, the checks, the
// way out and the profile it reads after another database was put in place.
#include "EventLoops.h"
#include "WidgetByName.h"
#include "../ProfileFixture.h"

#include "shell/ui/TfrmLogin.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

class LoginTest : public ProfileFixture {
protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        profile(QStringLiteral("Maria"), QStringLiteral("Segredo"), QStringLiteral("1"));
    }
    std::unique_ptr<TfrmLogin> makeForm()
    {
        auto f = std::make_unique<TfrmLogin>([this]() -> Database& { return dm.IBDatabase; });
        return f;
    }
    void showActive(TfrmLogin& f)
    {
        f.show();
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    }
    void login(TfrmLogin& f, const QString& usuario, const QString& senha)
    {
        widget<QLineEdit>(f, "edtAdmin")->setText(usuario);
        widget<QLineEdit>(f, "edtSenha")->setText(senha);
        QTest::mouseClick(widget<QPushButton>(f, "btnOK"), Qt::LeftButton);
    }
};

}  // namespace

TEST_F(LoginTest, FormShowsItsControlsInTabOrder)
{
    auto f = makeForm();
    showActive(*f);
    EXPECT_EQ(f->windowTitle(), "Controle de Acesso Tesourim");
    EXPECT_EQ(widget<QLabel>(*f, "Label1")->text(), "Usuário");
    EXPECT_EQ(widget<QLabel>(*f, "Label2")->text(), "Senha");
    EXPECT_EQ(widget<QPushButton>(*f, "btnOK")->text(), "OK");
    EXPECT_EQ(widget<QPushButton>(*f, "BitBtn1")->text(), "Cancelar");
    EXPECT_EQ(widget<QLineEdit>(*f, "edtSenha")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(widget<QLineEdit>(*f, "edtAdmin")->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(widget<QLabel>(*f, "Image1")->pixmap().isNull());
    EXPECT_FALSE(widget<QLabel>(*f, "Image2")->pixmap().isNull());
    EXPECT_LT(widget<QLabel>(*f, "Image1")->x(),
              widget<QLineEdit>(*f, "edtAdmin")->x());  // the picture on the left
    EXPECT_EQ(QApplication::focusWidget(), widget<QLineEdit>(*f, "edtAdmin"));

    // Tab runs name, password, "OK", "Cancelar"; Enter moves like Tab out of a box.
    QStringList order;
    QWidget* w = widget<QLineEdit>(*f, "edtAdmin");
    for (int i = 0; i < 4; ++i) {
        order << w->objectName();
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus);
    }
    EXPECT_EQ(order, (QStringList{"edtAdmin", "edtSenha", "btnOK", "BitBtn1"}));
    // Keys go to the window, as the keyboard's do, and from there to the focused control.
    QWindow* window = f->windowHandle();
    auto type = [window](const char* text) {
        for (; *text; ++text)
            QTest::keyClick(window, *text);
    };
    type("Maria");
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(widget<QLineEdit>(*f, "edtAdmin")->text(), "Maria");
    EXPECT_EQ(QApplication::focusWidget(), widget<QLineEdit>(*f, "edtSenha"));
    type("errada");
    QTest::keyClick(window, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), widget<QPushButton>(*f, "btnOK"));
    EXPECT_TRUE(prompter.notices.isEmpty());  // Enter in a box checks nothing
    // On a button, Enter presses it.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(prompter.notices, QStringList{"Senha Incorreta!"});
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), widget<QPushButton>(*f, "btnOK"));
}

TEST_F(LoginTest, EnterInOtherWindowsIsLeftToThem)
{
    // The login lives for the whole run, hidden once passed; the windows shown meanwhile keep
    // their own Enter.
    auto f = makeForm();
    QWidget other;
    auto* box = new QLineEdit(&other);
    auto* next = new QLineEdit(&other);
    QSignalSpy entered(box, &QLineEdit::returnPressed);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    box->setFocus();
    QTest::keyClick(other.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_NE(QApplication::focusWidget(), next);
}

TEST_F(LoginTest, ClosingIsRefusedUntilARightLogin)
{
    auto f = makeForm();
    QSignalSpy shown(f.get(), &TfrmLogin::loginAccepted);
    showActive(*f);
    EXPECT_FALSE(f->close());
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());

    const struct {
        const char* usuario;
        const char* senha;
        const char* message;
    } wrong[] = {{"Maria ", "Segredo", "Usuario Incorreto!"},
                 {"Maria", "segredo", "Senha Incorreta!"}};
    for (const auto& c : wrong) {
        prompter.notices.clear();
        login(*f, c.usuario, c.senha);
        EXPECT_EQ(prompter.notices, QStringList{c.message}) << c.usuario;
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(f->accepted());
    }
    prompter.notices.clear();
    login(*f, "MARIA", "Segredo");
    EXPECT_TRUE(prompter.notices.isEmpty());
    EXPECT_TRUE(f->accepted());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(widget<QLineEdit>(*f, "edtSenha")->text(), "");
    EXPECT_EQ(shown.count(), 1);

    // Shown again from the notification area, it may now be closed without a login.
    showActive(*f);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(LoginTest, CancelarEndsTheProgramWithNothingShown)
{
    auto f = makeForm();
    QSignalSpy ended(f.get(), &TfrmLogin::endRequested);
    QSignalSpy shown(f.get(), &TfrmLogin::loginAccepted);
    QTimer::singleShot(0, [&] {
        widget<QLineEdit>(*f, "edtAdmin")->setText("Maria");
        QTest::mouseClick(widget<QPushButton>(*f, "BitBtn1"), Qt::LeftButton);
    });
    EXPECT_EQ(f->exec(), QDialog::Rejected);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(shown.count(), 0);
    EXPECT_FALSE(f->accepted());
    EXPECT_TRUE(prompter.notices.isEmpty());
    EXPECT_TRUE(prompter.errors.isEmpty());
}

TEST_F(LoginTest, ModalGateKeepsAskingUntilTheRightPassword)
{
    auto f = makeForm();
    ASSERT_TRUE(f->gateOn());
    QTimer::singleShot(0, [&] {
        login(*f, "maria", "Segred");
        EXPECT_TRUE(f->isVisible());
        login(*f, "maria", "Segredo");
    });
    EXPECT_EQ(f->exec(), QDialog::Accepted);
    EXPECT_EQ(prompter.notices, QStringList{"Senha Incorreta!"});
}

TEST_F(LoginTest, EachShowingReadsTheProfileOfTheDatabaseOpenNow)
{
    auto f = makeForm();
    EXPECT_TRUE(f->gateOn());
    // A restore puts another database in place, with a profile of its own.
    TempDatabase other;
    other.exec({QStringLiteral("insert into USUARIO (CODIGO, NOME, SENHA, "
                               "ATIVAR_CONTROLE_USUARIO) values (1, 'João', '%1', 1)")
                    .arg(Embaralhar(QStringLiteral("outra"), kPasswordKey))});
    dm.closeDatabase();
    dm.openDatabase(other.path());
    showActive(*f);
    login(*f, "Maria", "Segredo");
    EXPECT_EQ(prompter.notices, QStringList{"Usuario Incorreto!"});
    login(*f, "JOÃO", "outra");
    EXPECT_TRUE(f->accepted());

    // With the gate switched off there, it is not asked.
    other.exec({"update USUARIO set ATIVAR_CONTROLE_USUARIO = 0"});
    EXPECT_FALSE(f->gateOn());
    other.exec({"delete from USUARIO"});
    EXPECT_FALSE(f->gateOn());
}

// The database cannot be reached: the gate stays shut and the password read before opens
// nothing.
TEST_F(LoginTest, AProfileThatCannotBeReadKeepsTheGateShut)
{
    auto f = makeForm();
    ASSERT_TRUE(f->gateOn());
    dm.closeDatabase();
    EXPECT_TRUE(f->gateOn());
    showActive(*f);
    login(*f, "maria", "Segredo");
    EXPECT_FALSE(f->accepted());
}

TEST_F(LoginTest, TheEndOfTheProgramIsNotHeldUp)
{
    auto f = makeForm();
    // A termination request leaves the modal gate.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    EXPECT_NE(f->exec(), QDialog::Accepted);
    EXPECT_FALSE(f->accepted());
    leaveQuitting();

    // Quitting closes every window, the gate included, though nobody logged in.
    showActive(*f);
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_FALSE(f->isVisible());
    leaveQuitting();
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);  // event loops run again afterwards
}
