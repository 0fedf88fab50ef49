/*
 * Shows one modal message in a window with a picture, a read-only text and a bottom bar whose
 * buttons follow the kind: 0 a notice with OK, 1 a question with Confirma and Cancela, 2 an error
 * with OK under a red strip, 3 the same error plus a mail button. Mensagem builds a new window on
 * each call, fills it through showText, sizes it with fitToText, centres it and runs it modally.
 * The window deletes itself on close, so the answer comes back through the global Confirmado. The
 * window filters its own and its children's keys to give shortcuts for confirming, cancelling and
 * pressing the focused button.
 */
#include "shell/ui/TfrmMensagem.h"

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

// The answer of the last message window: 1 only after Confirma or a confirm shortcut, 0 after
// Cancela or Esc. Each new window resets it in FormCreate. It lives outside the window because
// Mensagem reads it after the window has been deleted.
int Confirmado = 0;

namespace {

// Tooltip of the mail button, which only kind 3 shows.
const QString kSendErrorHint = QStringLiteral(
    "Envia e-mail para a Brivante visando solucionar o Problema. Exige conexão com e-mail, e "
    "software Outlook ou compativel instalado!");

// The narrowest window, so that a short notice still reads as a window of its own.
constexpr int kMinimumWidth = 300;
// Side of each drawn button picture, and the size the tool buttons show it at.
constexpr int kIconSize = 24;

// Filled transparent because a new QPixmap's contents are undefined; the strokes are then drawn
// over nothing.
QPixmap blankPixmap(int side)
{
    QPixmap pix(side, side);
    pix.fill(Qt::transparent);
    return pix;
}

// Button pictures, drawn as simple strokes.
QIcon confirmIcon()
{
    QPixmap pix = blankPixmap(kIconSize);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 140, 0), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(4, 13), QPointF(10, 19), QPointF(20, 5)}));
    return QIcon(pix);
}

QIcon cancelIcon()
{
    QPixmap pix = blankPixmap(kIconSize);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(19, 19));
    p.drawLine(QPointF(19, 5), QPointF(5, 19));
    return QIcon(pix);
}

QIcon mailIcon()
{
    QPixmap pix = blankPixmap(kIconSize);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 60, 120), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 250, 225));
    p.drawRect(QRectF(2.5, 5.5, 19, 13));
    p.drawPolyline(QPolygonF({QPointF(2.5, 5.5), QPointF(12, 13), QPointF(21.5, 5.5)}));
    return QIcon(pix);
}

// The picture on the left: a disc with "i", "?" or "!".
QPixmap picture(int kind)
{
    // Kind 1 gives a blue "?", kinds 2 and 3 a red "!", and any other value a blue "i". The disc
    // is inset 2 px on each side, so it is 52 px across in a 56 px square.
    constexpr int side = 56;
    QColor color(30, 90, 190);
    QString sign = QStringLiteral("i");
    if (kind == 1) {
        sign = QStringLiteral("?");
    } else if (kind == 2 || kind == 3) {
        color = QColor(200, 20, 20);
        sign = QStringLiteral("!");
    }
    QPixmap pix = blankPixmap(side);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(130), 2));
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, side - 4, side - 4));
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    font.setPixelSize(34);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, sign);
    return pix;
}

// Panels take the button colour so they stand out against the dark window background set in the
// constructor.
QFrame* panel(QWidget* parent, const QString& name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    f->setPalette(pal);
    return f;
}

// The 44 px height holds the 24 px picture above the caption. StrongFocus lets Tab reach the
// button, and FormKeyDown clicks it on Enter only when it has the focus.
QToolButton* button(QWidget* parent, const QString& name, const QString& caption, const QIcon& icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(kIconSize, kIconSize));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setMinimumWidth(84);
    b->setFixedHeight(44);
    return b;
}

}  // namespace

// CustomizeWindowHint with only WindowTitleHint leaves a title bar without close or minimise
// buttons, so the window ends through its own buttons or keys.
TfrmMensagem::TfrmMensagem(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmMensagem"));
    setWindowTitle(QStringLiteral("Mensagens"));
    // Closing deletes the window, so nothing may touch its members after exec returns.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(false);
    // The application workspace colour behind the panels.
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Dark));
    setPalette(background);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // A thin strip that paintStatus turns red for errors.
    pnlStatus = panel(this, QStringLiteral("pnlStatus"));
    pnlStatus->setFixedHeight(14);
    column->addWidget(pnlStatus);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    Panel2 = panel(this, QStringLiteral("Panel2"));
    // Wide enough for the 56 px picture plus the layout's margins.
    Panel2->setFixedWidth(82);
    auto* pictureLayout = new QVBoxLayout(Panel2);
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    pictureLayout->addWidget(Image1);
    middle->addWidget(Panel2);

    edtMensagem = new QPlainTextEdit(this);
    edtMensagem->setObjectName(QStringLiteral("edtMensagem"));
    edtMensagem->setReadOnly(true);
    edtMensagem->setFrameShape(QFrame::NoFrame);
    // The window takes the size of its text: scroll bars show only for a text too long for the
    // screen.
    edtMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edtMensagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    font.setPixelSize(16);
    edtMensagem->setFont(font);
    QPalette text = edtMensagem->palette();
    text.setColor(QPalette::Base, text.color(QPalette::Button));
    text.setColor(QPalette::Text, Qt::black);
    edtMensagem->setPalette(text);
    QTextOption option = edtMensagem->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    edtMensagem->document()->setDefaultTextOption(option);
    middle->addWidget(edtMensagem);
    column->addLayout(middle, 1);

    Panel1 = panel(this, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(50);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(3, 3, 3, 3);
    bar->setSpacing(4);

    // Stays hidden unless showText is given kind 3.
    btnEnviaErro = button(Panel1, QStringLiteral("btnEnviaErro"),
                          QStringLiteral("Enviar por e-mail"), mailIcon());
    btnEnviaErro->setToolTip(kSendErrorHint);
    btnEnviaErro->setVisible(false);
    bar->addWidget(btnEnviaErro);
    bar->addStretch(1);

    pnlOK = panel(Panel1, QStringLiteral("pnlOK"));
    auto* okLayout = new QHBoxLayout(pnlOK);
    okLayout->setContentsMargins(0, 0, 0, 0);
    BitBtn1 = button(pnlOK, QStringLiteral("BitBtn1"), QStringLiteral("OK"), confirmIcon());
    okLayout->addWidget(BitBtn1);
    bar->addWidget(pnlOK);

    PnlConfirmaCancela = panel(Panel1, QStringLiteral("PnlConfirmaCancela"));
    auto* ccLayout = new QHBoxLayout(PnlConfirmaCancela);
    ccLayout->setContentsMargins(0, 0, 0, 0);
    ccLayout->setSpacing(4);
    btnConfirma = button(PnlConfirmaCancela, QStringLiteral("btnConfirma"),
                         QStringLiteral("Confirma"), confirmIcon());
    btnCancela = button(PnlConfirmaCancela, QStringLiteral("btnCancela"), QStringLiteral("Cancela"),
                        cancelIcon());
    ccLayout->addWidget(btnConfirma);
    ccLayout->addWidget(btnCancela);
    // Hidden for every kind but 1, where it takes the place of pnlOK.
    PnlConfirmaCancela->setVisible(false);
    bar->addWidget(PnlConfirmaCancela);
    column->addWidget(Panel1);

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
    // Every child exists by now, so all four buttons and the text box are filtered. A child added
    // later would not be.
    const auto children = findChildren<QWidget*>();
    for (QWidget* child : children)
        child->installEventFilter(this);

    // Sets a picture before showText runs; FormCreate then clears the previous window's answer.
    showPicture(0);
    FormCreate();
}

void TfrmMensagem::FormCreate()
{
    Confirmado = 0;
}

void TfrmMensagem::paintStatus(bool error)
{
    QPalette pal = pnlStatus->palette();
    // A non-error strip goes back to the button colour, the same as the other panels.
    pal.setColor(QPalette::Window, error ? QColor(Qt::red) : palette().color(QPalette::Button));
    pnlStatus->setPalette(pal);
}

void TfrmMensagem::showPicture(int kind)
{
    Image1->setPixmap(picture(kind));
}

// Sizes the window to its text. Width is 82 plus the widest line plus a margin of 2·documentMargin
// + 2·frameWidth + 28; with a document margin of 4 and no frame that margin is 36, so a 400 px
// line gives 518, unless the button bar or kMinimumWidth asks for more. Height is 14 + max(lines ×
// lineSpacing + margin, picture panel) + 50. Both are capped at four fifths of `area`; on a
// 1920×1040 area the caps are 1536 and 832, and past them the text box scrolls. The fixed size
// also stops the user resizing the window.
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

// The answer is set before close, because close deletes the window.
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

// The mail address is built from the message text as it is shown.
void TfrmMensagem::btnEnviaErroClick()
{
    const QUrl address = errorMailto(edtMensagem->toPlainText());
    // Whether a mail program took the address or not, the window stays as it is.
    Desktop::instance().openUrl(address);
}

namespace {
enum class Shortcut { none, confirm, cancel };

// Ctrl+Enter (either Enter key) and Ctrl+O, with no other modifier, confirm; Esc cancels.
Shortcut shortcutOf(const QKeyEvent* keyEvent)
{
    // The keypad flag is dropped, so the keypad's Enter counts the same as Return.
    // Ctrl+Shift+Enter is not a shortcut. Esc cancels whatever modifiers are held.
    const Qt::KeyboardModifiers modifiers = keyEvent->modifiers() & ~Qt::KeypadModifier;
    const int key = keyEvent->key();
    if (modifiers == Qt::ControlModifier &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_O))
        return Shortcut::confirm;
    if (key == Qt::Key_Escape)
        return Shortcut::cancel;
    return Shortcut::none;
}
}  // namespace

bool TfrmMensagem::eventFilter(QObject* watched, QEvent* event)
{
    // Accepting ShortcutOverride keeps an application shortcut on the same key from firing; the
    // key then arrives here as a KeyPress.
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's own keys are not shortcuts of any other window.
        if (shortcutOf(static_cast<QKeyEvent*>(event)) != Shortcut::none)
            event->accept();
    } else if (event->type() == QEvent::KeyPress) {
        // The filter sits on the window and on every child, so a key meant for the focused control
        // passes through here first.
        if (FormKeyDown(watched, static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmMensagem::FormKeyDown(QObject* watched, QKeyEvent* event)
{
    switch (shortcutOf(event)) {
        case Shortcut::confirm:
            btnConfirmaClick();
            return true;
        case Shortcut::cancel:
            // Esc also closes a notice or an error, leaving the answer at 0.
            btnCancelaClick();
            return true;
        case Shortcut::none:
            break;
    }
    // Enter alone presses the button that has the focus.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Plain Enter only clicks a focused tool button of this window. In the text box it returns
    // false, and the key goes on to the read-only editor.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto* target = qobject_cast<QToolButton*>(watched);
        if (target && target->window() == this && target->hasFocus()) {
            target->click();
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

void TfrmMensagem::showText(const QString& text, int kind)
{
    // Everything that a kind changes is reset first, so the strip and panels reflect only this
    // call's kind.
    paintStatus(false);
    edtMensagem->clear();
    edtMensagem->setPlainText(Format::lineBreaks(text));
    showPicture(kind);
    switch (kind) {
        case 1:
            pnlOK->setVisible(false);
            PnlConfirmaCancela->setVisible(true);
            break;
        case 2:
        case 3:
            paintStatus(true);
            pnlOK->setVisible(true);
            PnlConfirmaCancela->setVisible(false);
            // Kind 2 hides the mail button explicitly; the other branches leave it in the state
            // the constructor set.
            btnEnviaErro->setVisible(kind == 3);
            break;
        default:
            pnlOK->setVisible(true);
            PnlConfirmaCancela->setVisible(false);
            break;
    }
}

bool Mensagem(const QString& text, int kind)
{
    // A kind out of range is shown as a plain notice; for example, 7 becomes 0.
    if (kind < 0 || kind > 3)
        kind = 0;

    auto* frm = new TfrmMensagem;
    frm->showText(text, kind);

    // Centred on the screen the user is working on.
    QScreen* screen = nullptr;
    // The screen of the active window is used, then the primary screen. With no screen at all, the
    // size is capped against 1024×768 and the position is left to the system.
    if (QWidget* active = QApplication::activeWindow())
        screen = active->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    frm->fitToText(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
    if (screen) {
        // A rectangle the size of the window is centred on the available area, and its corner
        // becomes the window's position.
        QRect area = QRect(QPoint(0, 0), frm->size());
        area.moveCenter(screen->availableGeometry().center());
        frm->move(area.topLeft());
    }

    frm->exec();  // deletes the window once it is closed
    // The global outlives the window that set it; any close other than a confirm leaves it at 0
    // and returns false.
    return Confirmado == 1;
}
