/*
 * Turns a bank statement's free text into a counterparty name. Words that are bank boilerplate,
 * have no letter, or contain a '*' are dropped. The rest are rejoined with single spaces, mapped
 * into the Windows-1252 repertoire, and cut to at most kMaximum characters at a word boundary.
 */
#include "accounts/import/CounterpartyName.h"

#include "accounts/import/TextNormalizer.h"
#include "base/Win1252.h"

#include <QSet>
#include <QStringList>

namespace {

// A word of the bank's own, or a piece of a date, a time, a number or a masked id.
bool boilerplate(const QString& word)
{
    // Entries are compared with the word after TextNormalizer::plain, not with the raw word; "-"
    // catches a lone dash standing between words.
    static const QSet<QString> words = {
        QStringLiteral("PIX"),       QStringLiteral("ENVIADO"),  QStringLiteral("ENVIADA"),
        QStringLiteral("RECEBIDO"),  QStringLiteral("RECEBIDA"), QStringLiteral("PAGTO"),
        QStringLiteral("PAGAMENTO"), QStringLiteral("BOLETO"),   QStringLiteral("TED"),
        QStringLiteral("DOC"),       QStringLiteral("TRANSF"),   QStringLiteral("TRANSFERENCIA"),
        QStringLiteral("DEB"),       QStringLiteral("AUT"),      QStringLiteral("-")};
    const QString plain = TextNormalizer::plain(word);
    if (words.contains(plain))
        return true;
    bool letter = false;
    for (QChar c : word)
        if (c.isLetter()) {
            letter = true;
            break;
        }
    // "05/12", "14:33", "123456", "***.456.789-**": no letter, or a masked id.
    return !letter || word.contains(QLatin1Char('*'));
}

}  // namespace

QString CounterpartyName::fromBankText(const QString& text)
{
    const QString simple = text.simplified();
    QStringList kept;
    for (const QString& w : simple.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!boilerplate(w))
            kept << w;
    // When every word is boilerplate, e.g. "PIX RECEBIDO 05/12", the whole simplified text is kept
    // rather than returning an empty name.
    QString name = toWin1252Repertoire(kept.isEmpty() ? simple : kept.join(QLatin1Char(' ')));
    if (name.size() > kMaximum) {
        // Searches backward from index kMaximum. With kMaximum 32, a 40-character name whose last
        // space within reach is at index 28 keeps its first 28 characters; with no space there
        // (space <= 0) it is cut hard at 32.
        const int space = int(name.lastIndexOf(QLatin1Char(' '), kMaximum));
        name = name.left(space > 0 ? space : kMaximum);
    }
    return name.trimmed();
}
