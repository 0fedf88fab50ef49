/*
 * Checks each line of a statement against the lines already imported on the same account. classify
 * indexes the imported lines twice, by key and by amount in cents. A key that is already known
 * marks the line as already imported. Otherwise the line's candidates with the same amount are
 * filtered by date and by normalized text, and the latest matching import marks the line as a
 * possible duplicate. wholeFileMessage then reads those results to tell whether every movement of
 * the file was already imported.
 */
#include "accounts/import/DuplicateCheck.h"

#include "accounts/import/TextNormalizer.h"

#include <QHash>
#include <QSet>

#include <algorithm>

// Splits each text on single spaces, dropping empty pieces, so repeated words count once. For
// example, "TED LOJA CENTRO" against "TED LOJA" gives sets of 3 and 2 words with 2 in common, so
// 2/3 ≈ 0.67.
double DuplicateCheck::wordOverlap(const QString& a, const QString& b)
{
    const QStringList wa = a.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList wb = b.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QSet<QString> sa(wa.begin(), wa.end()), sb(wb.begin(), wb.end());
    const qsizetype larger = std::max(sa.size(), sb.size());
    // Two texts without any words give 0 rather than dividing by zero.
    if (larger == 0)
        return 0;
    return double(QSet<QString>(sa).intersect(sb).size()) / double(larger);
}

std::vector<DuplicateCheck::Result> DuplicateCheck::classify(
    const std::vector<Statement::Line>& lines, const QStringList& keys,
    const std::vector<Imported>& imported)
{
    // With duplicate keys, QHash::insert keeps only the last imported line for each key.
    QHash<QString, const Imported*> byKey;
    // Lines are grouped by exact amount, so the fuzzy search only compares lines with the same
    // number of cents.
    QHash<qint64, std::vector<const Imported*>> byCents;
    for (const Imported& i : imported) {
        byKey.insert(i.key, &i);
        byCents[i.cents].push_back(&i);
    }
    std::vector<Result> out(lines.size());
    for (size_t n = 0; n < lines.size(); ++n) {
        const Statement::Line& l = lines[n];
        Result& r = out[n];
        // Balance lines keep the default New verdict and are never compared.
        if (l.lineClass == Statement::LineClass::Balance)
            continue;
        // A line without a key of its own, because `keys` is shorter than `lines`, looks up an
        // empty key.
        const QString key = n < size_t(keys.size()) ? keys.at(qsizetype(n)) : QString();
        if (const Imported* i = byKey.value(key)) {
            r.verdict = Verdict::AlreadyImported;
            r.importedAt = i->importedAt;
            r.situation = i->situation;
            r.message = QStringLiteral("Já importada em %1")
                            .arg(i->importedAt.date().toString(QStringLiteral("dd/MM/yyyy")));
            continue;
        }
        const QString text = TextNormalizer::normalize(l.text);
        const Imported* best = nullptr;
        for (const Imported* i : byCents.value(l.cents)) {
            // Candidates more than one day apart in either direction are skipped; a day before,
            // the same day and a day after all pass.
            if (std::abs(i->date.daysTo(l.date)) > 1)
                continue;
            const QString other = TextNormalizer::normalize(i->text);
            // A candidate passes on equal normalized text or on at least half of the words shared.
            // Among those that pass, the one imported most recently wins.
            if (other == text || wordOverlap(text, other) >= 0.5) {
                if (!best || i->importedAt > best->importedAt)
                    best = i;
            }
        }
        if (best) {
            r.verdict = Verdict::PossibleDuplicate;
            r.importedAt = best->importedAt;
            r.situation = best->situation;
            r.message = QStringLiteral("Possível duplicata da linha importada em %1")
                            .arg(best->importedAt.date().toString(QStringLiteral("dd/MM/yyyy")));
        }
    }
    return out;
}

QString DuplicateCheck::wholeFileMessage(const std::vector<Statement::Line>& lines,
                                         const std::vector<Result>& results)
{
    int movements = 0;
    QDateTime last;
    // Stops at the shorter of the two vectors, so lines without a result are not looked at.
    for (size_t n = 0; n < lines.size() && n < results.size(); ++n) {
        if (lines[n].lineClass == Statement::LineClass::Balance)
            continue;
        // The first movement that is not already imported ends the check with an empty message.
        if (results[n].verdict != Verdict::AlreadyImported)
            return QString();
        ++movements;
        // The message reports the latest import time among all the movements.
        if (!last.isValid() || results[n].importedAt > last)
            last = results[n].importedAt;
    }
    // A file with only balance lines, or an empty file, gets no message.
    if (movements == 0)
        return QString();
    if (movements == 1)
        return QStringLiteral(
                   "A única linha deste arquivo já foi importada em %1 às %2. Nada a fazer.")
            .arg(last.date().toString(QStringLiteral("dd/MM/yyyy")),
                 last.time().toString(QStringLiteral("HH:mm")));
    return QStringLiteral(
               "Todas as %1 linhas deste arquivo já foram importadas em %2 às %3. Nada a fazer.")
        .arg(movements)
        .arg(last.date().toString(QStringLiteral("dd/MM/yyyy")),
             last.time().toString(QStringLiteral("HH:mm")));
}
