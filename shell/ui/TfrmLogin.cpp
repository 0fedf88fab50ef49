#include "shell/ui/TfrmLogin.h"

#include "base/Guarded.h"
#include "base/ui/DialogLayout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

TfrmLogin::TfrmLogin(std::function<Database&()> database, QWidget* parent)
    : QDialog(parent), database_(std::move(database))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Controle de Acesso Tesourim"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(250, 250, 250));
    setPalette(pal);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/mascote.svg")).pixmap(160, 200));
    Image1->setScaledContents(true);
    Image1->setFixedSize(160, 200);
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(QIcon(QStringLiteral(":/icons/tray.svg")).pixmap(32, 32));

    QFont caption(QStringLiteral("Monospace"), 12, QFont::Bold);
    caption.setStyleHint(QFont::Monospace);
    QPalette navy;
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    auto label = [&](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setFont(caption);
        l->setPalette(navy);
        return l;
    };
    Label1 = label(QStringLiteral("Usuário"), "Label1");
    edtAdmin = new QLineEdit(this);
    edtAdmin->setObjectName(QStringLiteral("edtAdmin"));
    Label2 = label(QStringLiteral("Senha"), "Label2");
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    BitBtn1 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Enter is handled by the form: it moves on from a box and presses a focused button.
    for (QPushButton* b : {btnOK, BitBtn1}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmLogin::BitBtn1Click);
    for (QWidget* w : std::initializer_list<QWidget*>{edtAdmin, edtSenha, btnOK, BitBtn1})
        w->installEventFilter(this);
    setTabOrder(edtAdmin, edtSenha);
    setTabOrder(edtSenha, btnOK);
    setTabOrder(btnOK, BitBtn1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(BitBtn1);
    auto* right = new QVBoxLayout;
    right->addWidget(Image2, 0, Qt::AlignRight);
    right->addWidget(Label1);
    right->addWidget(edtAdmin);
    right->addWidget(Label2);
    right->addWidget(edtSenha);
    right->addStretch();
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Image1);
    layout->addLayout(right);

    // The end of the program closes every window, this one included.
    qApp->installEventFilter(this);
    FormCreate();
}

TfrmLogin::~TfrmLogin()
{
    qApp->removeEventFilter(this);
}

void TfrmLogin::FormCreate()
{
    accepted_ = false;
    readProfile();
}

bool TfrmLogin::readProfile()
{
    return guarded([this] { profile_.read(database_()); });
}

bool TfrmLogin::gateOn()
{
    // A profile that cannot be read (the server cut off) keeps the gate shut.
    return !readProfile() || profile_.gateOn();
}

void TfrmLogin::FormActivate()
{
    edtAdmin->setFocus();
}

bool TfrmLogin::FormCloseQuery() const
{
    return accepted_ || ending_;
}

void TfrmLogin::btnOKClick()
{
    // The password is checked against the profile as stored now; none is accepted while it
    // cannot be read.
    if (!readProfile())
        return;
    if (!profile_.confirm(edtAdmin->text(), edtSenha->text()))
        return;
    accepted_ = true;
    accept();
    edtSenha->clear();
    emit loginAccepted();
}

void TfrmLogin::BitBtn1Click()
{
    ending_ = true;
    done(QDialog::Rejected);
    emit endRequested();
}

void TfrmLogin::reject()
{
    if (FormCloseQuery())
        QDialog::reject();
}

void TfrmLogin::showEvent(QShowEvent* e)
{
    // Another database may be open since the last showing.
    readProfile();
    centerOnScreen(this);
    QDialog::showEvent(e);
    FormActivate();
}

void TfrmLogin::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmLogin::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == qApp) {
        if (e->type() == QEvent::Quit)
            ending_ = true;
        return false;
    }
    // Enter is the form's own only in its boxes and buttons: the filter on the application sees
    // the keys of every window, the main window and message boxes included, and of the window
    // before its focused control.
    const bool own =
        watched == edtAdmin || watched == edtSenha || watched == btnOK || watched == BitBtn1;
    if (!own || e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        button->click();
        return true;
    }
    focusNextChild();
    return true;
}
