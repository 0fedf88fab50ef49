/*
 * Tests errorMailto, which builds the mailto address of an error report: a fixed recipient, a
 * Subject of " Erro " and a body holding the text with double quotes removed and every line ended
 * by CR LF. The address is checked in its encoded form, as a mail program gets it, and decoded
 * back.
 */
#include "shell/MailTo.h"

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

TEST(ErrorMailto, SubjectAndBodySurviveTheAddress)
{
    const QString texto = QStringLiteral("Falha \"grave\" em A&B #3?\r100% + ação\rfim=1");
    const QUrl url = errorMailto(texto);
    ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("suporte@tesourim.example"));
    EXPECT_FALSE(url.hasFragment());

    // What the mail program receives is the encoded form.
    const QByteArray enviado = url.toEncoded();
    const QByteArray query = enviado.mid(enviado.indexOf('?') + 1);
    // None of these may appear raw after the '?': each must be percent-encoded, or a mail program
    // could end the query early, start a fragment or read a blank.
    for (char bruto : {'"', '#', '+', ' ', '\r', '\n', '?'})
        EXPECT_EQ(query.indexOf(bruto), -1) << "raw '" << bruto << "' in " << query.constData();

    const QUrlQuery q(QUrl::fromEncoded(enviado));
    EXPECT_EQ(q.queryItems().size(), 2);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded),
              QStringLiteral(" Erro "));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("Falha grave em A&B #3?\r\n100% + ação\r\nfim=1\r\n"));
}

TEST(ErrorMailto, EveryLineEndsWithCrLf)
{
    struct Caso {
        QString texto, corpo;
    };
    // A lone CR, a lone LF and a CR LF each become one CR LF, a final one is not doubled, a text
    // of only quotes leaves one empty line, and an empty text gives an empty body.
    const Caso casos[] = {
        {QStringLiteral("um"), QStringLiteral("um\r\n")},
        {QStringLiteral("um\rdois"), QStringLiteral("um\r\ndois\r\n")},
        {QStringLiteral("um\ndois\r\ntres"), QStringLiteral("um\r\ndois\r\ntres\r\n")},
        {QStringLiteral("um\r\rdois"), QStringLiteral("um\r\n\r\ndois\r\n")},
        {QStringLiteral("um\r"), QStringLiteral("um\r\n")},
        {QStringLiteral("\"\""), QStringLiteral("\r\n")},
        {QString(), QString()},
    };
    for (const Caso& c : casos) {
        const QUrlQuery q(errorMailto(c.texto));
        EXPECT_EQ(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), c.corpo)
            << c.texto.toStdString();
    }
}
