/*
 * Shows the shipped help pages itself, reading them from the files HelpPages maps their addresses
 * to, and hands any other link to the opener. QTextBrowser does not follow clicked links on its
 * own here; followLink decides where each one goes.
 */
#include "maintenance/ui/HelpBrowser.h"

#include "maintenance/HelpPages.h"

#include <QFile>

HelpBrowser::HelpBrowser(Opener openOutside, QWidget* parent)
    : QTextBrowser(parent), openOutside_(std::move(openOutside))
{
    HelpPages::registerResources();
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
}

void HelpBrowser::open(const QUrl& address)
{
    if (HelpPages::isShipped(address)) {
        setSource(address, QTextDocument::HtmlResource);
        return;
    }
    const QString shown = address.toString().toHtmlEscaped();
    setHtml(QStringLiteral("<p>Esta página abre no navegador do sistema: <a href=\"%1\">%2</a></p>")
                .arg(QString::fromUtf8(address.toEncoded()).toHtmlEscaped(), shown));
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    // Relative names, such as pictures and linked pages, resolve against the page shown. An
    // address with no shipped file, or a file that cannot be opened, yields an empty QVariant and
    // so an empty resource.
    const QString file = HelpPages::shippedFile(source().resolved(name));
    if (file.isEmpty())
        return QVariant();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QVariant();
    const QByteArray bytes = f.readAll();
    // HTML is returned as UTF-8 text, and anything else, such as pictures, as raw bytes.
    if (type == QTextDocument::HtmlResource)
        return QString::fromUtf8(bytes);
    return bytes;
}

void HelpBrowser::followLink(const QUrl& link)
{
    const QUrl target = source().resolved(link);
    if (HelpPages::isShipped(target))
        setSource(target, QTextDocument::HtmlResource);
    else if (openOutside_)
        openOutside_(target);
}
