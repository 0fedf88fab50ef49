#include "maintenance/ui/OnlinePage.h"

#include "maintenance/HelpPages.h"
#include "maintenance/ui/HelpBrowser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QPushButton* largeButton(const QString& caption, const QString& hint, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    QFont f = button->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.5);
    button->setFont(f);
    button->setMinimumSize(140, 40);
    button->setToolTip(hint);
    return button;
}

QWidget* browserPage(HelpBrowser* browser, const char* name, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    return page;
}
}  // namespace

OnlinePage::OnlinePage(std::function<void(const QUrl&)> openOutside, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);

    auto* strip = new QHBoxLayout;
    BitBtn7 = largeButton(QStringLiteral("Voltar"), QStringLiteral("Retorna um Mês"), this);
    BitBtn7->setObjectName(QStringLiteral("BitBtn7"));
    BitBtn6 = largeButton(QStringLiteral("Avançar"), QStringLiteral("Avança um mês"), this);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    strip->addWidget(BitBtn7);
    strip->addWidget(BitBtn6);
    strip->addStretch(1);
    layout->addLayout(strip);

    Label1 = new QLabel(
        QStringLiteral("Você precisa estar conectado na Internet para usar essa função"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    WebBrowser1 = new HelpBrowser(openOutside, nullptr);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser2 = new HelpBrowser(openOutside, nullptr);
    WebBrowser2->setObjectName(QStringLiteral("WebBrowser2"));
    cxTabSheet111 = browserPage(WebBrowser1, "cxTabSheet111", cxPageControl1);
    cxTabSheet211 = browserPage(WebBrowser2, "cxTabSheet211", cxPageControl1);
    cxPageControl1->addTab(cxTabSheet111, QStringLiteral("Página do Tesourim ( Novas Versões )"));
    cxPageControl1->addTab(cxTabSheet211, QStringLiteral("Fórum ( Tira Dúvidas )"));
    cxPageControl1->setCurrentIndex(0);
    layout->addWidget(cxPageControl1, 1);
    current_ = WebBrowser1;

    cxTabSheet111->installEventFilter(this);
    cxTabSheet211->installEventFilter(this);
    connect(BitBtn7, &QPushButton::clicked, this, &OnlinePage::BitBtn7Click);
    connect(BitBtn6, &QPushButton::clicked, this, &OnlinePage::BitBtn6Click);
}

void OnlinePage::cxTabSheet711Show()
{
    WebBrowser1->open(HelpPages::homePage());
}

void OnlinePage::cxTabSheet111Show()
{
    current_ = WebBrowser1;
}

void OnlinePage::cxTabSheet211Show()
{
    current_ = WebBrowser2;
    WebBrowser2->open(HelpPages::forumPage());
}

void OnlinePage::BitBtn7Click()
{
    current_->backward();
}

void OnlinePage::BitBtn6Click()
{
    current_->forward();
}

// A page comes into view when it is shown by the program (its tab chosen, its window opened), not
// when the desktop restores a minimised window.
void OnlinePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        cxTabSheet711Show();
}

bool OnlinePage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && !event->spontaneous()) {
        if (watched == cxTabSheet111)
            cxTabSheet111Show();
        else if (watched == cxTabSheet211)
            cxTabSheet211Show();
    }
    return QWidget::eventFilter(watched, event);
}
