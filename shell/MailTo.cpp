#include "shell/MailTo.h"

#include "base/Format.h"

#include <QStringList>

QString supportAddress()
{
    return QStringLiteral("suporte@tesourim.example");
}

namespace {
// The text as a list of lines, each ended by CR LF; a final line break adds no empty line.
QString crlfLines(const QString& text)
{
    if (text.isEmpty())
        return QString();
    QStringList lines = Format::lineBreaks(text).split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QString result;
    for (const QString& line : std::as_const(lines))
        result += line + QStringLiteral("\r\n");
    return result;
}
}  // namespace

QUrl errorMailto(const QString& text)
{
    QString body = crlfLines(text);
    body.remove(QLatin1Char('"'));
    // Everything but the unreserved characters is escaped, which keeps the query's own
    // delimiters out of the values.
    const QByteArray address = "mailto:" + supportAddress().toUtf8() +
                               "?Subject=" + QUrl::toPercentEncoding(QStringLiteral(" Erro ")) +
                               "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}
