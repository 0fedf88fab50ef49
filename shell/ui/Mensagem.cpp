/*
 * Shows a modal message window sized to fit its text. Mensagem creates a fresh TfrmMensagem and
 * fills its read-only text. It picks the picture and the buttons from tipo: 0 gives OK, 1 gives
 * Confirma and Cancela, 2 gives a red error with OK, and 3 adds an e-mail button. It then fits and
 * centres the window and runs exec. The answer comes back through the global Confirmado, which
 * each new window resets to 0 and which only btnConfirmaClick sets to 1. The window filters the
 * keys of itself and of every child, so its shortcuts work whichever control has the focus.
 */
#include "shell/ui/Mensagem.h"

#include "base/Desktop.h"
#include "base/Format.h"
#include "shell/MailTo.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Read by Mensagem after exec. Cancela or Esc sets it back to 0, and OK leaves it unchanged.
int Confirmado = 0;

namespace {

const QString kHintEnviaErro = QStringLiteral(
    "Envia e-mail para a Brivante visando solucionar o Problema. Exige conexão com e-mail, e "
    "software Outlook ou compativel instalado!");

// The narrowest window, so that a short notice still reads as a window of its own.
constexpr int kMinimumWidth = 300;
// The side of each drawn button picture, also used as the buttons' icon size.
constexpr int kIcone = 24;

// A transparent square, so only the drawn strokes show on the button.
QPixmap telaLimpa(int lado)
{
    QPixmap pix(lado, lado);
    pix.fill(Qt::transparent);
    return pix;
}

// Button pictures, drawn as simple strokes.
QIcon iconeConfirma()
{
    QPixmap pix = telaLimpa(kIcone);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 140, 0), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A check mark in the 24-pixel square: a short stroke down to the right, then a long stroke up
    // to the right.
    p.drawPolyline(QPolygonF({QPointF(4, 13), QPointF(10, 19), QPointF(20, 5)}));
    return QIcon(pix);
}

QIcon iconeCancela()
{
    QPixmap pix = telaLimpa(kIcone);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(19, 19));
    p.drawLine(QPointF(19, 5), QPointF(5, 19));
    return QIcon(pix);
}

QIcon iconeEmail()
{
    QPixmap pix = telaLimpa(kIcone);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 60, 120), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 250, 225));
    p.drawRect(QRectF(2.5, 5.5, 19, 13));
    p.drawPolyline(QPolygonF({QPointF(2.5, 5.5), QPointF(12, 13), QPointF(21.5, 5.5)}));
    return QIcon(pix);
}

// The picture on the left: a disc with "i", "?" or "!".
QPixmap figura(int tipo)
{
    constexpr int lado = 56;
    QColor cor(30, 90, 190);
    QString sinal = QStringLiteral("i");
    // tipo 1 gives a blue "?", tipo 2 and 3 a red "!", and any other value the blue "i".
    if (tipo == 1) {
        sinal = QStringLiteral("?");
    } else if (tipo == 2 || tipo == 3) {
        cor = QColor(200, 20, 20);
        sinal = QStringLiteral("!");
    }
    QPixmap pix = telaLimpa(lado);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(cor.darker(130), 2));
    p.setBrush(cor);
    // The 2-pixel inset keeps the disc and its 2-pixel outline inside the 56-pixel square.
    p.drawEllipse(QRectF(2, 2, lado - 4, lado - 4));
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setBold(true);
    fonte.setPixelSize(34);
    p.setFont(fonte);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, lado, lado), Qt::AlignCenter, sinal);
    return pix;
}

QFrame* painel(QWidget* pai, const QString& nome)
{
    auto* f = new QFrame(pai);
    f->setObjectName(nome);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    // Panels take the Button colour, so they stand apart from the Dark background the dialog
    // paints behind them.
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    f->setPalette(pal);
    return f;
}

QToolButton* botao(QWidget* pai, const QString& nome, const QString& legenda, const QIcon& icone)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(legenda);
    b->setIcon(icone);
    b->setIconSize(QSize(kIcone, kIcone));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFocusPolicy(Qt::StrongFocus);
    // At least 84 pixels wide and exactly 44 high, which leaves room for the text under the
    // 24-pixel icon.
    b->setMinimumWidth(84);
    b->setFixedHeight(44);
    return b;
}

}  // namespace

TfrmMensagem::TfrmMensagem(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmMensagem"));
    setWindowTitle(QStringLiteral("Mensagens"));
    // The window deletes itself after closing, so Mensagem must not touch frm after exec and reads
    // Confirmado instead.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(false);
    // The application workspace colour behind the panels.
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, fundo.color(QPalette::Dark));
    setPalette(fundo);
    setAutoFillBackground(true);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);

    pnlStatus = painel(this, QStringLiteral("pnlStatus"));
    pnlStatus->setFixedHeight(14);
    coluna->addWidget(pnlStatus);

    auto* meio = new QHBoxLayout;
    meio->setContentsMargins(0, 0, 0, 0);
    meio->setSpacing(0);
    Panel2 = painel(this, QStringLiteral("Panel2"));
    Panel2->setFixedWidth(82);
    auto* figuraLayout = new QVBoxLayout(Panel2);
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    figuraLayout->addWidget(Image1);
    meio->addWidget(Panel2);

    edtMensagem = new QPlainTextEdit(this);
    edtMensagem->setObjectName(QStringLiteral("edtMensagem"));
    edtMensagem->setReadOnly(true);
    edtMensagem->setFrameShape(QFrame::NoFrame);
    // The window takes the size of its text: scroll bars show only for a text too long for the
    // screen.
    edtMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edtMensagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setBold(true);
    fonte.setPixelSize(16);
    edtMensagem->setFont(fonte);
    QPalette texto = edtMensagem->palette();
    texto.setColor(QPalette::Base, texto.color(QPalette::Button));
    texto.setColor(QPalette::Text, Qt::black);
    edtMensagem->setPalette(texto);
    QTextOption opcao = edtMensagem->document()->defaultTextOption();
    // Each paragraph of the message is centred horizontally.
    opcao.setAlignment(Qt::AlignHCenter);
    edtMensagem->document()->setDefaultTextOption(opcao);
    meio->addWidget(edtMensagem);
    coluna->addLayout(meio, 1);

    Panel1 = painel(this, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(50);
    auto* barra = new QHBoxLayout(Panel1);
    barra->setContentsMargins(3, 3, 3, 3);
    barra->setSpacing(4);

    btnEnviaErro = botao(Panel1, QStringLiteral("btnEnviaErro"),
                         QStringLiteral("Enviar por e-mail"), iconeEmail());
    btnEnviaErro->setToolTip(kHintEnviaErro);
    btnEnviaErro->setVisible(false);
    barra->addWidget(btnEnviaErro);
    barra->addStretch(1);

    pnlOK = painel(Panel1, QStringLiteral("pnlOK"));
    auto* okLayout = new QHBoxLayout(pnlOK);
    okLayout->setContentsMargins(0, 0, 0, 0);
    BitBtn1 = botao(pnlOK, QStringLiteral("BitBtn1"), QStringLiteral("OK"), iconeConfirma());
    okLayout->addWidget(BitBtn1);
    barra->addWidget(pnlOK);

    PnlConfirmaCancela = painel(Panel1, QStringLiteral("PnlConfirmaCancela"));
    auto* ccLayout = new QHBoxLayout(PnlConfirmaCancela);
    ccLayout->setContentsMargins(0, 0, 0, 0);
    ccLayout->setSpacing(4);
    btnConfirma = botao(PnlConfirmaCancela, QStringLiteral("btnConfirma"),
                        QStringLiteral("Confirma"), iconeConfirma());
    btnCancela = botao(PnlConfirmaCancela, QStringLiteral("btnCancela"), QStringLiteral("Cancela"),
                       iconeCancela());
    ccLayout->addWidget(btnConfirma);
    ccLayout->addWidget(btnCancela);
    // Hidden by default, so a new window shows only OK until Mensagem chooses otherwise.
    PnlConfirmaCancela->setVisible(false);
    barra->addWidget(PnlConfirmaCancela);
    coluna->addWidget(Panel1);

    setTabOrder(btnConfirma, btnCancela);
    setTabOrder(btnCancela, BitBtn1);
    setTabOrder(BitBtn1, btnEnviaErro);
    setTabOrder(btnEnviaErro, edtMensagem);

    connect(btnConfirma, &QToolButton::clicked, this, &TfrmMensagem::btnConfirmaClick);
    connect(btnCancela, &QToolButton::clicked, this, &TfrmMensagem::btnCancelaClick);
    connect(BitBtn1, &QToolButton::clicked, this, &TfrmMensagem::BitBtn1Click);
    connect(btnEnviaErro, &QToolButton::clicked, this, &TfrmMensagem::btnEnviaErroClick);

    // Keyboard preview: the window sees every key before the control that has the focus.
    installEventFilter(this);
    // The filter goes on every child that exists at this point; widgets added later would not get
    // it.
    const auto filhos = findChildren<QWidget*>();
    for (QWidget* filho : filhos)
        filho->installEventFilter(this);

    // Every window starts with the "i" picture and Confirmado at 0.
    mostrarFigura(0);
    FormCreate();
}

void TfrmMensagem::FormCreate()
{
    Confirmado = 0;
}

void TfrmMensagem::pintarStatus(bool erro)
{
    QPalette pal = pnlStatus->palette();
    // A red strip marks an error; otherwise the strip takes the Button colour like the other
    // panels.
    pal.setColor(QPalette::Window, erro ? QColor(Qt::red) : palette().color(QPalette::Button));
    pnlStatus->setPalette(pal);
}

void TfrmMensagem::mostrarFigura(int tipo)
{
    Image1->setPixmap(figura(tipo));
}

// Lines are counted by '\n' only, with no word wrap. Example: documentMargin 4 and frameWidth 0
// give a margin of 36; three lines at lineSpacing 20 give a height of 96. Width is the largest of
// 82 + widest line + 36, Panel1's hint and 300. Height is 14 + max(96, Panel2's hint) + 50. Both
// are capped at four fifths of the area, which is 819x614 on a 1024x768 area.
void TfrmMensagem::fitToText(const QRect& area)
{
    const QFontMetrics fm(edtMensagem->font());
    const QStringList lines = edtMensagem->toPlainText().split(QLatin1Char('\n'));
    int textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, fm.horizontalAdvance(line));
    const int margin =
        2 * int(edtMensagem->document()->documentMargin()) + 2 * edtMensagem->frameWidth() + 28;
    const int textHeight = int(lines.size()) * fm.lineSpacing() + margin;
    const int width = std::max(
        {Panel2->minimumWidth() + textWidth + margin, Panel1->sizeHint().width(), kMinimumWidth});
    const int height = pnlStatus->minimumHeight() +
                       std::max(textHeight, Panel2->sizeHint().height()) + Panel1->minimumHeight();
    setFixedSize(std::min(width, area.width() * 4 / 5), std::min(height, area.height() * 4 / 5));
}

void TfrmMensagem::btnConfirmaClick()
{
    Confirmado = 1;
    close();
}

void TfrmMensagem::btnCancelaClick()
{
    Confirmado = 0;
    close();
}

void TfrmMensagem::BitBtn1Click()
{
    close();
}

void TfrmMensagem::btnEnviaErroClick()
{
    // mailtoErro builds the mail address from the message text as it is shown.
    const QUrl endereco = mailtoErro(edtMensagem->toPlainText());
    // Whether a mail program took the address or not, the window stays as it is.
    Desktop::instance().openUrl(endereco);
}

namespace {
enum class Atalho { nenhum, confirma, cancela };

// Ctrl+Enter (either Enter key) and Ctrl+O, with no other modifier, confirm; Esc cancels.
Atalho atalho(const QKeyEvent* tecla)
{
    // The keypad modifier is dropped, so Enter on the numeric keypad counts the same as Return.
    const Qt::KeyboardModifiers modificadores = tecla->modifiers() & ~Qt::KeypadModifier;
    const int key = tecla->key();
    if (modificadores == Qt::ControlModifier &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_O))
        return Atalho::confirma;
    // Esc cancels whatever modifiers are held.
    if (key == Qt::Key_Escape)
        return Atalho::cancela;
    return Atalho::nenhum;
}
}  // namespace

bool TfrmMensagem::eventFilter(QObject* watched, QEvent* event)
{
    // Accepting ShortcutOverride makes the key arrive here as a KeyPress instead of triggering an
    // application shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's own keys are not shortcuts of any other window.
        if (atalho(static_cast<QKeyEvent*>(event)) != Atalho::nenhum)
            event->accept();
    } else if (event->type() == QEvent::KeyPress) {
        // Returning true stops the key before it reaches the watched control.
        if (FormKeyDown(watched, static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmMensagem::FormKeyDown(QObject* watched, QKeyEvent* event)
{
    switch (atalho(event)) {
        case Atalho::confirma:
            btnConfirmaClick();
            return true;
        case Atalho::cancela:
            btnCancelaClick();
            return true;
        case Atalho::nenhum:
            break;
    }
    // Enter alone presses the button that has the focus.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Only a focused tool button of this window is clicked. Enter pressed in the text edit
        // falls through to the control.
        auto* alvo = qobject_cast<QToolButton*>(watched);
        if (alvo && alvo->window() == this && alvo->hasFocus()) {
            alvo->click();
            return true;
        }
    }
    return false;
}

void TfrmMensagem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first visible button of the bottom bar takes the focus.
    for (QToolButton* b : {btnConfirma, btnCancela, BitBtn1, btnEnviaErro}) {
        if (b->isVisibleTo(this)) {
            b->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

bool Mensagem(const QString& texto, int tipo)
{
    // A tipo outside 0 to 3 is shown as a plain notice.
    if (tipo < 0 || tipo > 3)
        tipo = 0;

    auto* frm = new TfrmMensagem;
    frm->pintarStatus(false);
    frm->edtMensagem->clear();
    frm->edtMensagem->setPlainText(Format::lineBreaks(texto));
    frm->mostrarFigura(tipo);
    switch (tipo) {
        case 1:
            frm->pnlOK->setVisible(false);
            frm->PnlConfirmaCancela->setVisible(true);
            break;
        case 2:
        case 3:
            frm->pintarStatus(true);
            frm->pnlOK->setVisible(true);
            frm->PnlConfirmaCancela->setVisible(false);
            // The e-mail button appears only for tipo 3.
            frm->btnEnviaErro->setVisible(tipo == 3);
            break;
        default:
            frm->pnlOK->setVisible(true);
            frm->PnlConfirmaCancela->setVisible(false);
            break;
    }

    // Centred on the screen the user is working on.
    QScreen* tela = nullptr;
    if (QWidget* ativa = QApplication::activeWindow())
        tela = ativa->screen();
    if (!tela)
        tela = QGuiApplication::primaryScreen();
    // With no screen, a 1024x768 area sets the caps and the window is not moved.
    frm->fitToText(tela ? tela->availableGeometry() : QRect(0, 0, 1024, 768));
    if (tela) {
        QRect area = QRect(QPoint(0, 0), frm->size());
        area.moveCenter(tela->availableGeometry().center());
        frm->move(area.topLeft());
    }

    frm->exec();  // deletes the window once it is closed
    // Confirmado is read because frm is already deleted. Cancela and Esc give false; OK gives
    // false unless a Ctrl+Enter or Ctrl+O shortcut, which works whatever buttons are shown, set it
    // to 1.
    return Confirmado == 1;
}
