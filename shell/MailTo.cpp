#include "shell/MailTo.h"

#include "base/Format.h"

#include <QStringList>

QString enderecoSuporte()
{
    return QStringLiteral("suporte@tesourim.example");
}

namespace {
// The text as a list of lines, each ended by CR LF; a final line break adds no empty line.
QString linhasCrLf(const QString& texto)
{
    if (texto.isEmpty())
        return QString();
    QStringList linhas = Format::lineBreaks(texto).split(QLatin1Char('\n'));
    if (linhas.size() > 1 && linhas.last().isEmpty())
        linhas.removeLast();
    QString result;
    for (const QString& linha : std::as_const(linhas))
        result += linha + QStringLiteral("\r\n");
    return result;
}
}  // namespace

QUrl mailtoErro(const QString& texto)
{
    QString corpo = linhasCrLf(texto);
    corpo.remove(QLatin1Char('"'));
    // Everything but the unreserved characters is escaped, which keeps the query's own
    // delimiters out of the values.
    const QByteArray endereco = "mailto:" + enderecoSuporte().toUtf8() +
                                "?Subject=" + QUrl::toPercentEncoding(QStringLiteral(" Erro ")) +
                                "&body=" + QUrl::toPercentEncoding(corpo);
    return QUrl::fromEncoded(endereco, QUrl::StrictMode);
}
