#include "TestDesktop.h"

#include "shell/MailTo.h"
#include "shell/ui/TfrmMensagem.h"

#include <QApplication>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Acao = std::function<void(TfrmMensagem*)>;

// Calls Mensagem and, once its window is on screen, runs `acao` on it. A window still open
// after five seconds is closed so that a fault fails the test instead of hanging it.
bool responder(const QString& texto, int tipo, const Acao& acao)
{
    // agiu records that the action ran; frm is a QPointer, so it turns null once the window is
    // deleted, which lets the end of the function tell whether Mensagem destroyed its window.
    bool agiu = false;
    QPointer<TfrmMensagem> frm;
    QTimer espera;
    // Mensagem does not return until its window closes, so a 5 ms polling timer, which still fires
    // inside the modal loop, is the only way to reach the window from here.
    espera.setInterval(5);
    QObject::connect(&espera, &QTimer::timeout, [&] {
        auto* ativa = qobject_cast<TfrmMensagem*>(QApplication::activeModalWidget());
        // The timer can fire before the window exists or is shown; those ticks are skipped until a
        // visible TfrmMensagem is the active modal widget.
        if (!ativa || !ativa->isVisible())
            return;
        // Stopping before acao runs keeps the action from being applied a second time to the same
        // window while it is still open.
        espera.stop();
        frm = ativa;
        agiu = true;
        acao(ativa);
    });
    QTimer limite;
    limite.setSingleShot(true);
    // Safety net: after 5000 ms it records a failure and closes whatever modal widget is active,
    // so Mensagem returns and the loop of cases can go on.
    QObject::connect(&limite, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the message window was left open";
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    espera.start();
    // Both timers must be running before the call, since Mensagem blocks until its window closes.
    limite.start(5000);
    const bool resposta = Mensagem(texto, tipo);
    EXPECT_TRUE(agiu) << "the message window never showed";
    // A pointer that is still set here means the window was still alive after Mensagem returned.
    EXPECT_TRUE(frm.isNull()) << "the message window outlived Mensagem";
    return resposta;
}

QToolButton* botao(TfrmMensagem* frm, const char* nome)
{
    // findChild returns nullptr when no child has that object name; the callers use the result
    // directly, so the names given must exist in the window.
    return frm->findChild<QToolButton*>(QString::fromLatin1(nome));
}

// Sends a key to whatever has the keyboard focus in the window.
void tecla(TfrmMensagem* frm, Qt::Key key, Qt::KeyboardModifiers mods)
{
    // The application's focus widget is preferred; if it is missing or belongs to another window,
    // the key goes to this window's own focus widget or to the window itself, so it always reaches
    // the message window.
    QWidget* alvo = QApplication::focusWidget();
    if (!alvo || alvo->window() != frm)
        alvo = frm->focusWidget() ? frm->focusWidget() : frm;
    QTest::keyClick(alvo, key, mods);
}

struct Tecla {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

class MensagemTest : public ::testing::Test {};

}  // namespace

TEST_F(MensagemTest, AnswerFollowsKeysAndButtons)
{
    const auto ctrl = Qt::ControlModifier;
    const auto nada = Qt::NoModifier;
    struct Caso {
        const char* nome;
        int tipo;
        // In most cases this is the opposite of esperado, so the case passes only if Mensagem
        // overwrites Confirmado; the three "no answer" cases leave it at 0.
        int confirmadoAntes;  // left over from an earlier window
        std::vector<Tecla> teclas;
        const char* clicar;  // a button, after the keys
        bool esperado;
    };
    // The "no answer" cases end with Esc, because the ignored combination must leave the window
    // open; had it closed the window, the next key would be reported as coming after the close.
    const Caso casos[] = {
        {"1 Esc", 1, 1, {{Qt::Key_Escape, nada}}, nullptr, false},
        {"1 Ctrl+Return", 1, 0, {{Qt::Key_Return, ctrl}}, nullptr, true},
        {"1 Ctrl+keypad Enter", 1, 0, {{Qt::Key_Enter, ctrl | Qt::KeypadModifier}}, nullptr, true},
        {"1 Ctrl+O", 1, 0, {{Qt::Key_O, ctrl}}, nullptr, true},
        {"1 Enter on Confirma", 1, 0, {{Qt::Key_Return, nada}}, nullptr, true},
        {"1 Confirma", 1, 0, {}, "btnConfirma", true},
        {"1 Cancela", 1, 1, {}, "btnCancela", false},
        {"1 Ctrl+Shift+Return is no answer",
         1,
         0,
         {{Qt::Key_Return, ctrl | Qt::ShiftModifier}, {Qt::Key_Escape, nada}},
         nullptr,
         false},
        {"1 Ctrl+Alt+O is no answer",
         1,
         0,
         {{Qt::Key_O, ctrl | Qt::AltModifier}, {Qt::Key_Escape, nada}},
         nullptr,
         false},
        {"1 O alone is no answer",
         1,
         0,
         {{Qt::Key_O, nada}, {Qt::Key_Escape, nada}},
         nullptr,
         false},
        {"0 Ctrl+O", 0, 0, {{Qt::Key_O, ctrl}}, nullptr, true},
        {"0 OK", 0, 1, {}, "BitBtn1", false},
        {"0 Enter on OK", 0, 1, {{Qt::Key_Return, nada}}, nullptr, false},
        {"0 Esc", 0, 1, {{Qt::Key_Escape, nada}}, nullptr, false},
        {"2 Ctrl+Return", 2, 0, {{Qt::Key_Return, ctrl}}, nullptr, true},
        {"3 Esc", 3, 1, {{Qt::Key_Escape, nada}}, nullptr, false},
        {"7 Ctrl+O", 7, 0, {{Qt::Key_O, ctrl}}, nullptr, true},
        {"7 OK", 7, 1, {}, "BitBtn1", false},
    };
    for (const Caso& c : casos) {
        Confirmado = c.confirmadoAntes;
        const bool resposta = responder(QStringLiteral("Pergunta?"), c.tipo, [&](TfrmMensagem* f) {
            QPointer<TfrmMensagem> frm(f);
            for (const Tecla& t : c.teclas) {
                // A key that answers closes the window, so the window is checked again before
                // every key; a window gone before the last key means an answer came too early.
                if (!frm || !frm->isVisible()) {
                    ADD_FAILURE() << c.nome << ": closed before its last key";
                    return;
                }
                tecla(frm, t.key, t.mods);
            }
            // The click comes only after the keys, and only if those keys left the window open.
            if (c.clicar && frm && frm->isVisible())
                QTest::mouseClick(botao(frm, c.clicar), Qt::LeftButton);
        });
        EXPECT_EQ(resposta, c.esperado) << c.nome;
        // Confirmado must mirror the result: 1 after a confirmation, 0 otherwise.
        EXPECT_EQ(Confirmado, c.esperado ? 1 : 0) << c.nome;
    }
}

TEST_F(MensagemTest, ClosingTheWindowAnyOtherWayIsNoConfirmation)
{
    Confirmado = 1;
    // Closing by close(), and not by any button or key, must return false even though Confirmado
    // starts at 1.
    EXPECT_FALSE(responder(QStringLiteral("Pergunta?"), 1, [](TfrmMensagem* f) { f->close(); }));
}

TEST_F(MensagemTest, KindDecidesButtonsStripAndFocus)
{
    struct Caso {
        int tipo;
        bool confirmaCancela, ok, email, vermelho;
        const char* foco;
    };
    // Only kind 1 shows Confirma and Cancela and focuses Confirma; 2 and 3 paint the strip red;
    // only 3 shows the e-mail button. Kinds 0, 7 and -1 are all expected to get the plain OK look.
    const Caso casos[] = {
        {0, false, true, false, false, "BitBtn1"}, {1, true, false, false, false, "btnConfirma"},
        {2, false, true, false, true, "BitBtn1"},  {3, false, true, true, true, "BitBtn1"},
        {7, false, true, false, false, "BitBtn1"}, {-1, false, true, false, false, "BitBtn1"},
    };
    for (const Caso& c : casos) {
        responder(QStringLiteral("Texto"), c.tipo, [&](TfrmMensagem* frm) {
            EXPECT_EQ(botao(frm, "btnConfirma")->isVisible(), c.confirmaCancela) << c.tipo;
            EXPECT_EQ(botao(frm, "btnCancela")->isVisible(), c.confirmaCancela) << c.tipo;
            EXPECT_EQ(botao(frm, "BitBtn1")->isVisible(), c.ok) << c.tipo;
            EXPECT_EQ(botao(frm, "btnEnviaErro")->isVisible(), c.email) << c.tipo;
            auto* strip = frm->findChild<QFrame*>(QStringLiteral("pnlStatus"));
            const QColor cor = strip->palette().color(QPalette::Window);
            EXPECT_EQ(cor == QColor(Qt::red), c.vermelho) << c.tipo;
            if (!c.vermelho) {
                // A strip that is not red must have the window's Button colour, not merely some
                // other colour.
                EXPECT_EQ(cor, frm->palette().color(QPalette::Button)) << c.tipo;
            }
            ASSERT_NE(frm->focusWidget(), nullptr) << c.tipo;
            EXPECT_EQ(frm->focusWidget()->objectName(), QLatin1String(c.foco)) << c.tipo;
            // Closing ends Mensagem's modal loop; otherwise the five-second limit would close the
            // window and fail the test.
            frm->close();
        });
    }
}

TEST_F(MensagemTest, WindowShowsTheTextLineByLine)
{
    // A lone \r and a \r\n each become one line break, giving three blocks. The quotes, & and %
    // must come through unchanged.
    responder(QStringLiteral("Linha 1\rLinha \"2\" & 100%\r\nLinha 3"), 0, [](TfrmMensagem* frm) {
        auto* edt = frm->findChild<QPlainTextEdit*>(QStringLiteral("edtMensagem"));
        ASSERT_NE(edt, nullptr);
        EXPECT_EQ(edt->toPlainText(), QStringLiteral("Linha 1\nLinha \"2\" & 100%\nLinha 3"));
        EXPECT_EQ(edt->document()->blockCount(), 3);
        EXPECT_TRUE(edt->isReadOnly());
        frm->close();
    });
}

TEST_F(MensagemTest, WindowLook)
{
    responder(QStringLiteral("Texto"), 3, [](TfrmMensagem* frm) {
        EXPECT_EQ(frm->objectName(), QStringLiteral("frmMensagem"));
        EXPECT_EQ(frm->windowTitle(), QStringLiteral("Mensagens"));
        EXPECT_TRUE(frm->isModal());
        // Equal minimum and maximum sizes mean the window cannot be resized.
        EXPECT_EQ(frm->minimumSize(), frm->maximumSize());
        const Qt::WindowFlags flags = frm->windowFlags();
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        // With none of these hints set, the title bar offers no way to close, minimise or maximise
        // the window.
        EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinMaxButtonsHint));
        EXPECT_EQ(frm->findChild<QFrame*>(QStringLiteral("pnlStatus"))->height(), 14);
        EXPECT_EQ(frm->findChild<QFrame*>(QStringLiteral("Panel2"))->width(), 82);
        EXPECT_EQ(frm->findChild<QFrame*>(QStringLiteral("Panel1"))->height(), 50);
        EXPECT_EQ(botao(frm, "btnConfirma")->text(), QStringLiteral("Confirma"));
        EXPECT_EQ(botao(frm, "btnCancela")->text(), QStringLiteral("Cancela"));
        EXPECT_EQ(botao(frm, "BitBtn1")->text(), QStringLiteral("OK"));
        EXPECT_EQ(botao(frm, "btnEnviaErro")->text(), QStringLiteral("Enviar por e-mail"));
        EXPECT_EQ(botao(frm, "btnEnviaErro")->toolTip(),
                  QStringLiteral("Envia e-mail para a Brivante visando solucionar o Problema. "
                                 "Exige conexão com e-mail, e software Outlook ou compativel "
                                 "instalado!"));
        auto* edt = frm->findChild<QPlainTextEdit*>(QStringLiteral("edtMensagem"));
        EXPECT_TRUE(edt->font().bold());
        EXPECT_EQ(edt->font().pixelSize(), 16);
        // Only the horizontal bits are compared, since a vertical alignment may be set alongside
        // them.
        EXPECT_EQ(edt->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignHCenter);
        frm->close();
    });
}

// The window takes the size of its text: a short question shows whole without scroll bars or
// an empty band, and only a text too long for the screen scrolls.
TEST_F(MensagemTest, WindowTakesTheSizeOfItsText)
{
    auto edit = [](TfrmMensagem* frm) {
        return frm->findChild<QPlainTextEdit*>(QStringLiteral("edtMensagem"));
    };
    responder(QStringLiteral("Apagar registro?\rSupermercado Central dos Amigos - Aluguel"), 1,
              [&](TfrmMensagem* frm) {
                  QPlainTextEdit* edt = edit(frm);
                  EXPECT_FALSE(edt->verticalScrollBar()->isVisible());
                  EXPECT_FALSE(edt->horizontalScrollBar()->isVisible());
                  const QFontMetrics fm(edt->font());
                  // The viewport must be at least as wide as the longest line in the editor's own
                  // font, so that line never wraps.
                  EXPECT_GE(edt->viewport()->width(),
                            fm.horizontalAdvance(
                                QStringLiteral("Supermercado Central dos Amigos - Aluguel")));
                  // Each line on one line of the window, and no tall empty band under them.
                  for (QTextBlock b = edt->document()->begin(); b.isValid(); b = b.next())
                      EXPECT_EQ(b.layout()->lineCount(), 1) << b.text().toStdString();
                  // Two lines plus 60 pixels of margin is the most allowed; a taller editor would
                  // leave an empty band under the text.
                  EXPECT_LE(edt->height(), 2 * fm.lineSpacing() + 60);
                  EXPECT_LT(frm->width(), 520);
                  frm->close();
              });
    QStringList many;
    // Eighty lines joined with \r make a text too tall to show whole.
    for (int i = 0; i < 80; ++i)
        many << QStringLiteral("Linha %1").arg(i);
    responder(many.join(QLatin1Char('\r')), 0, [&](TfrmMensagem* frm) {
        const QRect screen = frm->screen()->availableGeometry();
        // The window is kept within the screen's available height, and the editor scrolls instead.
        EXPECT_LE(frm->height(), screen.height());
        EXPECT_TRUE(edit(frm)->verticalScrollBar()->isVisible());
        frm->close();
    });
}

TEST_F(MensagemTest, EnviarPorEmailHandsTheAddressOverAndKeepsTheWindow)
{
    const QString texto = QStringLiteral("Erro \"X\" & #1?\rlinha 2");
    TestDesktop& desktop = TestDesktop::installed();
    // The desktop reports the launch first as opened and then as failed; either way exactly one
    // address must be handed over and the window must stay open.
    for (const bool abriu : {true, false}) {
        // reset clears the addresses recorded by the previous pass, so size() counts only this
        // one.
        desktop.reset();
        desktop.setLaunchAnswer(abriu);
        const bool resposta = responder(texto, 3, [&](TfrmMensagem* frm) {
            QTest::mouseClick(botao(frm, "btnEnviaErro"), Qt::LeftButton);
            EXPECT_TRUE(frm->isVisible()) << abriu;
            QTest::mouseClick(botao(frm, "BitBtn1"), Qt::LeftButton);
        });
        // Kind 3 shows only OK, so closing with it after the e-mail click gives false.
        EXPECT_FALSE(resposta);
        ASSERT_EQ(desktop.opened.size(), 1) << abriu;
        // The expected address comes from errorMailto itself, so the check is that the window
        // hands over that builder's result for the same text.
        EXPECT_EQ(desktop.opened.front(), errorMailto(texto)) << abriu;
    }
}
