/*
 * Builds the about dialog: the mascot picture, two read-only fields styled as links that each
 * carry an address in a dynamic property, and a text block built from textLines. The dialog
 * filters the fields' mouse events. A left-button release on either field closes the dialog with
 * accept and then passes the stored address to openAddress_. The picture resource is registered
 * once per process, on the first construction.
 */
#include "maintenance/ui/TfrmSobre.h"

#include "maintenance/HelpPages.h"

#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMouseEvent>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this file-scope function.
static void registerPictures()
{
    Q_INIT_RESOURCE(resources);
}

namespace {
// Name of the dynamic property that holds a field's address; linkField writes it and eventFilter
// reads it.
const char* const kAddress = "address";

// A field naming a page; a click opens the page's address.
QLineEdit* linkField(const QString& caption, const QUrl& address, const char* name, QWidget* parent)
{
    auto* field = new QLineEdit(caption, parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setProperty(kAddress, address);
    field->setToolTip(QStringLiteral("Clique para abrir"));
    // Read-only keeps the caption fixed, while the underline, blue text and pointing cursor make
    // the field look like a link.
    field->setReadOnly(true);
    field->setCursor(Qt::PointingHandCursor);
    QFont f = field->font();
    f.setUnderline(true);
    field->setFont(f);
    QPalette p = field->palette();
    p.setColor(QPalette::Text, QColor(0, 0, 200));
    field->setPalette(p);
    return field;
}
}  // namespace

QStringList TfrmSobre::textLines()
{
    return {QStringLiteral("Tesourim"),
            QString(),
            QStringLiteral("Software Freeware"),
            QString(),
            QStringLiteral("Sistema para controle de contas a Receber "),
            QStringLiteral("e a Pagar "),
            QStringLiteral("Pessoal"),
            QString(),
            QStringLiteral("Duvida ou sugestão envie um e-mail para"),
            QString::fromLatin1(HelpPages::kSupportEmail),
            QString(),
            QStringLiteral("Feito com Qt 6 e Firebird"),
            QStringLiteral("Ícones e figuras: equipe do Tesourim")};
}

TfrmSobre::TfrmSobre(std::function<void(const QUrl&)> openAddress, QWidget* parent)
    : QDialog(parent), openAddress_(std::move(openAddress))
{
    // A function-local static runs its initialiser once, so the resource is registered only when
    // the first dialog is built.
    static const bool registered = (registerPictures(), true);
    (void)registered;
    setWindowTitle(QStringLiteral("Sobre"));
    auto* grid = new QGridLayout(this);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/mascote.svg")).pixmap(QSize(120, 96)));
    Image1->setScaledContents(true);
    Image1->setFixedSize(120, 96);
    Image1->setAttribute(Qt::WA_TranslucentBackground);

    // The pages ship with the program: the fields name them rather than show their addresses.
    Label1 = new QLabel(QStringLiteral("Como usar o Tesourim"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtSite = linkField(QStringLiteral("Guia do Tesourim"), HelpPages::homePage(), "edtSite", this);
    Label2 = new QLabel(QStringLiteral("Dúvidas"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    edtForum = linkField(QStringLiteral("Perguntas e respostas"), HelpPages::forumPage(),
                         "edtForum", this);
    edtSite->installEventFilter(this);
    edtForum->installEventFilter(this);

    // Borderless block of centred bold text on the menu colour.
    Memo1 = new QLabel(textLines().join(QLatin1Char('\n')), this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Plain text, so nothing in the lines is read as markup.
    Memo1->setTextFormat(Qt::PlainText);
    Memo1->setAlignment(Qt::AlignCenter);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f(QStringLiteral("MS Sans Serif"), 10);
    f.setBold(true);
    Memo1->setFont(f);
    // Without auto-fill the label would not paint the Window colour set below, which is taken from
    // QMenu's palette in the application.
    Memo1->setAutoFillBackground(true);
    QPalette p = Memo1->palette();
    p.setColor(QPalette::Window, QApplication::palette("QMenu").color(QPalette::Window));
    Memo1->setPalette(p);
    Memo1->setMargin(10);

    auto* left = new QVBoxLayout;
    left->addWidget(Image1);
    left->addSpacing(10);
    left->addWidget(Label1);
    left->addWidget(edtSite);
    left->addWidget(Label2);
    left->addWidget(edtForum);
    left->addStretch(1);
    grid->addLayout(left, 0, 0);
    grid->addWidget(Memo1, 0, 1);
    grid->setColumnMinimumWidth(0, 260);
}

bool TfrmSobre::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on one of the two fields opens an address; all other events pass
    // through untouched.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        (watched == edtSite || watched == edtForum)) {
        const QUrl address = watched->property(kAddress).toUrl();
        // The page opens in the main window, behind this modal box: the box makes way.
        accept();
        if (openAddress_)
            openAddress_(address);
    }
    // The event still reaches the field.
    return QDialog::eventFilter(watched, event);
}
