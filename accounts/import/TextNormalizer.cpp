/*
 * Reduces bank texts to forms that compare. plain() is the base: it decomposes accents, drops the
 * non-spacing marks, then upper-cases. normalize(), words() and nameWords() build on plain(),
 * while digitRuns() and digits() read the raw text. plainWords() splits on anything that is not
 * ASCII A-Z or 0-9, so letters left outside that range after plain() also separate words.
 */
#include "accounts/import/TextNormalizer.h"

#include <QRegularExpression>
#include <QSet>

QString TextNormalizer::plain(const QString& text)
{
    // Decomposition splits "Ç" into "C" and a combining cedilla, which the loop drops.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toUpper();
}

namespace {

bool asciiWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// The words of a plain text: its runs of A-Z and 0-9.
QStringList plainWords(const QString& plain)
{
    QStringList out;
    qsizetype start = -1;
    // The loop runs one past the end so that a word reaching the end of the text is still emitted.
    for (qsizetype i = 0; i <= plain.size(); ++i) {
        const bool word = i < plain.size() && asciiWordChar(plain.at(i));
        if (word && start < 0) {
            start = i;
        } else if (!word && start >= 0) {
            out << plain.mid(start, i - start);
            start = -1;
        }
    }
    return out;
}

}  // namespace

QString TextNormalizer::normalize(const QString& text)
{
    // Dates (2026-12-05, 05/12, 05.12.2026, 05-12-26) and times (14:33, 14:33:05).
    static const QRegularExpression datesAndTimes(
        QStringLiteral("\\b\\d{4}-\\d{1,2}-\\d{1,2}\\b|\\b\\d{1,2}[/.-]\\d{1,2}([/.-]\\d{2,4})?\\b|"
                       "\\b\\d{1,2}:\\d{2}(:\\d{2})?\\b"));
    QString s = plain(text);
    // The regex runs only when one of the separators it needs is present.
    if (s.contains(QLatin1Char('/')) || s.contains(QLatin1Char('.')) ||
        s.contains(QLatin1Char('-')) || s.contains(QLatin1Char(':')))
        s.replace(datesAndTimes, QStringLiteral(" "));
    // Runs of four digits or more go, inside words too ("AB12345" keeps "AB"); anything but
    // A-Z and 0-9 separates words.
    QString kept;
    kept.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        qsizetype j = i;
        while (j < s.size() && s.at(j) >= QLatin1Char('0') && s.at(j) <= QLatin1Char('9'))
            ++j;
        // Example: "AB12345X" gives "AB X", while "AB123X" is kept whole because its run has only
        // three digits.
        if (j - i >= 4) {
            kept.append(QLatin1Char(' '));
            i = j;
        } else if (j > i) {
            kept.append(QStringView(s).mid(i, j - i));
            i = j;
        } else {
            kept.append(asciiWordChar(s.at(i)) ? s.at(i) : QLatin1Char(' '));
            ++i;
        }
    }
    // The bank's boilerplate, as whole words.
    const QStringList words = plainWords(kept);
    QStringList out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words.at(i);
        const QString next = i + 1 < words.size() ? words.at(i + 1) : QString();
        // Both words of a pair are dropped by also skipping the next word. "PIX" or "AUT" standing
        // alone is kept.
        if ((w == QLatin1String("PIX") &&
             (next == QLatin1String("ENVIADO") || next == QLatin1String("RECEBIDO"))) ||
            (w == QLatin1String("DEB") && next == QLatin1String("AUT"))) {
            ++i;
            continue;
        }
        if (w == QLatin1String("PAGTO") || w == QLatin1String("PAGAMENTO") ||
            w == QLatin1String("BOLETO") || w == QLatin1String("TED") ||
            w == QLatin1String("DOC") || w == QLatin1String("TRANSF"))
            continue;
        out << w;
    }
    // Rejoining with single spaces collapses blank runs and leaves no leading or trailing space.
    return out.join(QLatin1Char(' '));
}

QStringList TextNormalizer::words(const QString& text)
{
    return plainWords(plain(text));
}

QStringList TextNormalizer::nameWords(const QString& name)
{
    static const QSet<QString> ignored = {
        QStringLiteral("DE"),  QStringLiteral("DA"),  QStringLiteral("DO"),
        QStringLiteral("DOS"), QStringLiteral("DAS"), QStringLiteral("LTDA"),
        QStringLiteral("ME"),  QStringLiteral("SA"),  QStringLiteral("EIRELI")};
    QStringList out;
    for (const QString& w : words(name)) {
        // isLetter() excludes digits, so "A1B2" has two letters and is dropped, as is "3M".
        int letters = 0;
        for (QChar c : w)
            letters += c.isLetter() ? 1 : 0;
        // A repeated word is kept once, at its first place.
        if (letters >= 3 && !ignored.contains(w) && !out.contains(w))
            out << w;
    }
    return out;
}

QStringList TextNormalizer::digitRuns(const QString& text)
{
    QStringList runs;
    QString run;
    const auto flush = [&] {
        // Runs shorter than six digits are discarded.
        if (run.size() >= 6)
            runs << run;
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            run.append(c);
        } else if ((c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('/')) &&
                   !run.isEmpty() && i + 1 < text.size() && text.at(i + 1) >= QLatin1Char('0') &&
                   text.at(i + 1) <= QLatin1Char('9')) {
            continue;  // a separator inside a formatted number
        } else {
            flush();
        }
    }
    flush();
    return runs;
}

QString TextNormalizer::digits(const QString& text)
{
    QString out;
    // Only the ASCII digits 0 to 9 count.
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

bool TextNormalizer::isBalanceText(const QString& text)
{
    QString letters;
    // Only the first 40 characters are examined. Whitespace is removed but other punctuation
    // stays, so "*SALDO" does not count.
    for (QChar c : plain(text.left(40)))
        if (!c.isSpace())
            letters.append(c);
    return letters.startsWith(QLatin1String("SALDO"));
}
