#include "accounts/import/TextNormalizer.h"

#include <QRegularExpression>
#include <QSet>

QString TextNormalizer::plain(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toUpper();
}

QString TextNormalizer::normalize(const QString& text)
{
    static const QRegularExpression dates(QStringLiteral(
        "\\b\\d{4}-\\d{1,2}-\\d{1,2}\\b|\\b\\d{1,2}[/.-]\\d{1,2}([/.-]\\d{2,4})?\\b"));
    static const QRegularExpression times(QStringLiteral("\\b\\d{1,2}:\\d{2}(:\\d{2})?\\b"));
    static const QRegularExpression longDigits(QStringLiteral("\\d{4,}"));
    static const QRegularExpression phrases(QStringLiteral(
        "\\b(PIX ENVIADO|PIX RECEBIDO|DEB AUT|PAGTO|PAGAMENTO|BOLETO|TED|DOC|TRANSF)\\b"));
    static const QRegularExpression notWord(QStringLiteral("[^A-Z0-9]+"));
    QString s = plain(text);
    s.replace(dates, QStringLiteral(" "));
    s.replace(times, QStringLiteral(" "));
    s.replace(notWord, QStringLiteral(" "));
    s.replace(longDigits, QStringLiteral(" "));
    s = s.simplified();
    s.replace(phrases, QStringLiteral(" "));
    return s.simplified();
}

QStringList TextNormalizer::words(const QString& text)
{
    static const QRegularExpression notWord(QStringLiteral("[^A-Z0-9]+"));
    return plain(text).split(notWord, Qt::SkipEmptyParts);
}

QStringList TextNormalizer::nameWords(const QString& name)
{
    static const QSet<QString> ignored = {
        QStringLiteral("DE"),  QStringLiteral("DA"),  QStringLiteral("DO"),
        QStringLiteral("DOS"), QStringLiteral("DAS"), QStringLiteral("LTDA"),
        QStringLiteral("ME"),  QStringLiteral("SA"),  QStringLiteral("EIRELI")};
    QStringList out;
    for (const QString& w : words(name)) {
        int letters = 0;
        for (QChar c : w)
            letters += c.isLetter() ? 1 : 0;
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
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

bool TextNormalizer::isBalanceText(const QString& text)
{
    QString letters;
    for (QChar c : plain(text.left(40)))
        if (!c.isSpace())
            letters.append(c);
    return letters.startsWith(QLatin1String("SALDO"));
}
