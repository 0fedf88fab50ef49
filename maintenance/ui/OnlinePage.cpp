/*
 * Builds the on-line page: back and forward buttons, a note, and two tabs whose help browsers are
 * made only at the first non-spontaneous show of the page or of a tab, or at a showPage call. Each
 * of these entry points calls makeBrowsers first, which does nothing once the browsers exist, so
 * whichever one runs first creates them. current_ follows the tab shown last and is the browser
 * the back and forward buttons act on; until the browsers exist it stays null and the buttons do
 * nothing. The tabs' show events reach this widget through event filters installed in the
 * constructor.
 */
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
    // The font grows by half: a 9-point font becomes 13.5 points.
    f.setPointSizeF(f.pointSizeF() * 1.5);
    button->setFont(f);
    button->setMinimumSize(140, 40);
    button->setToolTip(hint);
    return button;
}

QWidget* subPage(const char* name, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    // No margins, so the browser fills its tab.
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

HelpBrowser* browserOn(QWidget* page, const char* name,
                       const std::function<void(const QUrl&)>& open)
{
    auto* browser = new HelpBrowser(open, page);
    browser->setObjectName(QString::fromLatin1(name));
    page->layout()->addWidget(browser);
    // Made while its page is being shown: it would stay hidden until the next showing.
    browser->show();
    return browser;
}
}  // namespace

OnlinePage::OnlinePage(std::function<void(const QUrl&)> openOutside, QWidget* parent)
    : QWidget(parent), openOutside_(std::move(openOutside))
{
    setObjectName(QStringLiteral("cxTabSheet711"));
    auto* layout = new QVBoxLayout(this);

    auto* strip = new QHBoxLayout;
    BitBtn7 =
        largeButton(QStringLiteral("Voltar"), QStringLiteral("Volta à página anterior"), this);
    BitBtn7->setObjectName(QStringLiteral("BitBtn7"));
    BitBtn6 = largeButton(QStringLiteral("Avançar"),
                          QStringLiteral("Avança para a página seguinte"), this);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    strip->addWidget(BitBtn7);
    strip->addWidget(BitBtn6);
    strip->addStretch(1);
    layout->addLayout(strip);

    // The pages ship with the program: only addresses outside them need the Internet.
    Label1 = new QLabel(QStringLiteral("Estas páginas vêm com o Tesourim e abrem sem conexão com a "
                                       "Internet; endereços de fora abrem no navegador do sistema"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxTabSheet111 = subPage("cxTabSheet111", cxPageControl1);
    cxTabSheet211 = subPage("cxTabSheet211", cxPageControl1);
    cxPageControl1->addTab(cxTabSheet111, QStringLiteral("Guia do Tesourim"));
    cxPageControl1->addTab(cxTabSheet211, QStringLiteral("Perguntas e respostas ( Tira Dúvidas )"));
    cxPageControl1->setCurrentIndex(0);
    layout->addWidget(cxPageControl1, 1);

    // These filters let eventFilter see each tab come into view, which is how the current browser
    // is chosen.
    cxTabSheet111->installEventFilter(this);
    cxTabSheet211->installEventFilter(this);
    connect(BitBtn7, &QPushButton::clicked, this, &OnlinePage::BitBtn7Click);
    connect(BitBtn6, &QPushButton::clicked, this, &OnlinePage::BitBtn6Click);
}

// The browsers are made when the page is first shown, so a start of the program that never shows
// the page does not pay for them.
void OnlinePage::makeBrowsers()
{
    if (WebBrowser1)
        return;
    WebBrowser1 = browserOn(cxTabSheet111, "WebBrowser1", openOutside_);
    WebBrowser2 = browserOn(cxTabSheet211, "WebBrowser2", openOutside_);
    // current_ starts on the browser of the tab selected now, so back and forward act on the
    // visible tab even before any tab's show event sets it.
    current_ = cxPageControl1->currentWidget() == cxTabSheet211 ? WebBrowser2 : WebBrowser1;
}

void OnlinePage::cxTabSheet711Show()
{
    makeBrowsers();
    WebBrowser1->open(HelpPages::homePage());
}

void OnlinePage::cxTabSheet111Show()
{
    makeBrowsers();
    current_ = WebBrowser1;
}

void OnlinePage::cxTabSheet211Show()
{
    makeBrowsers();
    current_ = WebBrowser2;
    WebBrowser2->open(HelpPages::forumPage());
}

void OnlinePage::showPage(const QUrl& address)
{
    makeBrowsers();
    // The forum address matches with or without a trailing slash; any other address goes to the
    // guide tab.
    const bool forum = address.matches(HelpPages::forumPage(), QUrl::StripTrailingSlash);
    cxPageControl1->setCurrentWidget(forum ? cxTabSheet211 : cxTabSheet111);
    // Set here as well because setCurrentWidget sends no tab show event while the page is hidden
    // or the tab is already current.
    current_ = forum ? WebBrowser2 : WebBrowser1;
    current_->open(address);
}

void OnlinePage::BitBtn7Click()
{
    // current_ is null until the browsers are made, so a click before the first showing does
    // nothing.
    if (current_)
        current_->backward();
}

void OnlinePage::BitBtn6Click()
{
    if (current_)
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
    // The event is not filtered out: the tab still receives it.
    return QWidget::eventFilter(watched, event);
}
