/*
 * Finds the CSV mapping saved for a new file: a file with a header row is matched by that row's
 * text, and a file without one by a shape string built from its preview records. shapeOf
 * classifies each cell as date, amount or text and keeps the most common kind per column.
 * sameShape compares two such strings field by field, with "?" as a wildcard. find walks the saved
 * mappings, most recently used first, and returns the first that fits.
 */
#include "accounts/import/SavedCsvMapping.h"

#include "accounts/import/Amounts.h"
#include "accounts/import/CsvReader.h"
#include "accounts/import/StatementDates.h"
#include "accounts/import/StatementFile.h"
#include "base/DatabaseError.h"
#include "storage/Database.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString& shapePrefix()
{
    static const QString prefix = QStringLiteral("(sem cabeçalho) ");
    return prefix;
}

QString kindOf(const QString& cell)
{
    // Date is tried before amount, so a cell that parses as both counts as "data". Blank cells
    // give an empty kind that no column vote counts.
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return QString();
    if (StatementDates::split(t).ok)
        return QStringLiteral("data");
    if (Amounts::parse(t).ok())
        return QStringLiteral("valor");
    return QStringLiteral("texto");
}

}  // namespace

QString SavedCsvMapping::shapeOf(const std::vector<QStringList>& records, QChar delimiter)
{
    // The usual width: the field count most records have (a title line above the rows differs).
    QHash<int, int> widths;
    int width = 0;
    // Records of one field are skipped. A width replaces the current one only when its count
    // strictly passes the current width's count, so on a tie the width that got there first stays.
    for (const QStringList& r : records)
        if (r.size() > 1 && ++widths[int(r.size())] > widths.value(width))
            width = int(r.size());
    if (width == 0)
        return QString();
    QStringList columns;
    for (int c = 0; c < width; ++c) {
        QHash<QString, int> kinds;
        QString kind;
        for (const QStringList& r : records) {
            if (r.size() != width)
                continue;
            const QString k = kindOf(r.at(c));
            // The same strict-majority rule runs per column, counting only records of the usual
            // width; a column with no non-empty cell becomes "?".
            if (!k.isEmpty() && ++kinds[k] > kinds.value(kind))
                kind = k;
        }
        columns << (kind.isEmpty() ? QStringLiteral("?") : kind);
    }
    // The delimiter is the first field after the prefix, so sameShape compares it like a column.
    return shapePrefix() + QString(delimiter) + QLatin1Char('|') + columns.join(QLatin1Char('|'));
}

bool SavedCsvMapping::sameShape(const QString& saved, const QString& shape)
{
    if (!saved.startsWith(shapePrefix()) || !shape.startsWith(shapePrefix()))
        return false;
    const QStringList a = saved.mid(shapePrefix().size()).split(QLatin1Char('|'));
    const QStringList b = shape.mid(shapePrefix().size()).split(QLatin1Char('|'));
    if (a.size() != b.size())
        return false;
    // Both lists must have equal length, and a "?" on either side matches any field.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i) != b.at(i) && a.at(i) != QLatin1String("?") && b.at(i) != QLatin1String("?"))
            return false;
    return true;
}

QString SavedCsvMapping::keyOf(const CsvProfile& profile, const std::vector<QStringList>& records)
{
    if (!profile.header.isEmpty())
        return profile.header;
    return shapeOf(records, profile.delimiter);
}

SavedCsvMapping::Found SavedCsvMapping::find(Database& db, const StatementFile& file)
{
    Found found;
    if (file.format != StatementFile::Format::Csv || file.csvPreview.empty())
        return found;
    const QChar delimiter = file.csvProfile.delimiter;
    // A file without a recognized header row is matched by its shape, or by a row the user
    // named as the header before.
    const QString shape =
        file.csvHeaderRecord < 0 ? shapeOf(file.csvPreview, delimiter) : QString();
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("select CD_BANCO, CABECALHO, MAPEAMENTO from EXTRATO_PERFIL_CSV "
                       "order by USADO_EM desc"));
    {
        // exec runs while the object from db.call() is alive, and a failure throws db.error.
        const auto call = db.call();
        if (!q.exec())
            throw db.error(q.lastError());
    }
    while (q.next()) {
        const QString saved = q.value(1).toString();
        CsvProfile p = CsvProfile::fromText(q.value(2).toString());
        if (!p.hasRoles())
            continue;
        // A saved profile without its own delimiter uses the file's delimiter to rebuild the
        // header text.
        const QChar d = p.delimiter.isNull() ? delimiter : p.delimiter;
        bool fits = false;
        if (saved.startsWith(shapePrefix())) {
            // A shape match clears the header and a header match sets it to the saved text, so the
            // returned profile shows how it was found.
            fits = !shape.isEmpty() && sameShape(saved, shape);
            p.header.clear();
        } else {
            // Any preview record whose rebuilt header text equals the saved text fits, not only
            // the record the reader took as the header.
            for (const QStringList& r : file.csvPreview)
                if (CsvReader::headerText(r, d) == saved) {
                    fits = true;
                    break;
                }
            p.header = saved;
        }
        // Rows come by USADO_EM descending, so the first fit is the most recently used. No fit
        // returns account 0 and a default profile.
        if (fits) {
            found.account = q.value(0).toInt();
            found.profile = p;
            return found;
        }
    }
    return found;
}
