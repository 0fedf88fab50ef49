/*
 * Turns a database row into compact JSON text and back: the text is an array of [NAME, value]
 * pairs. encode tags dates, times, timestamps, byte arrays and integers too large for a double as
 * one-key objects, so that decode can restore their types. Parsed takes the text apart once, for
 * reading columns, substituting values and cutting columns down. fingerprint and matches compare a
 * current image with a recorded image or with its SHA-1. read fetches the images of a table's
 * rows, either by key in batches of 32 or by one covering scan followed by a keyed read of the
 * keys that scan missed.
 */
#include "storage/RowImage.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QTime>

#include <algorithm>

namespace {
const QString kDate = QStringLiteral("date");
const QString kTimestamp = QStringLiteral("ts");
const QString kTime = QStringLiteral("time");
const QString kBytes = QStringLiteral("bytes");
const QString kInteger = QStringLiteral("int");
const QString kFingerprint = QStringLiteral("sha1:");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");

// Integers beyond this are written as text: a JSON number is a double.
constexpr qint64 kExactInJson = qint64(1) << 53;

// Chooses the JSON form by the variant's type id; any type not listed below is written by toString
// and decodes back as a QString.
QJsonValue encode(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QJsonValue(QJsonValue::Null);
    switch (v.metaType().id()) {
        case QMetaType::QDate:
            return QJsonObject{{kDate, v.toDate().toString(Qt::ISODate)}};
        case QMetaType::QDateTime:
            return QJsonObject{{kTimestamp, v.toDateTime().toString(kDateTimeFormat)}};
        case QMetaType::QTime:
            return QJsonObject{{kTime, v.toTime().toString(kTimeFormat)}};
        case QMetaType::QByteArray:
            return QJsonObject{{kBytes, QString::fromLatin1(v.toByteArray().toBase64())}};
        case QMetaType::Bool:
            return v.toBool();
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long: {
            const qint64 i = v.toLongLong();
            // Example: 2^53 - 1 = 9007199254740991 stays a plain number, while 2^53 itself becomes
            // {"int":"9007199254740992"}, because from there on doubles skip integers.
            if (i > -kExactInJson && i < kExactInJson)
                return QJsonValue(i);
            return QJsonObject{{kInteger, QString::number(i)}};
        }
        case QMetaType::Double:
        case QMetaType::Float:
            // The shortest text that reads back as the same double.
            return v.toDouble();
        default:
            return v.toString();
    }
}

// Reverses encode by looking for the tag keys in encode's order; an object with none of them, or a
// null or absent value, gives an invalid QVariant.
QVariant decode(const QJsonValue& j)
{
    if (j.isNull() || j.isUndefined())
        return QVariant();
    if (j.isObject()) {
        const QJsonObject o = j.toObject();
        if (o.contains(kDate))
            return QDate::fromString(o.value(kDate).toString(), Qt::ISODate);
        if (o.contains(kTimestamp))
            return QDateTime::fromString(o.value(kTimestamp).toString(), kDateTimeFormat);
        if (o.contains(kTime))
            return QTime::fromString(o.value(kTime).toString(), kTimeFormat);
        if (o.contains(kBytes))
            return QByteArray::fromBase64(o.value(kBytes).toString().toLatin1());
        if (o.contains(kInteger))
            return o.value(kInteger).toString().toLongLong();
        return QVariant();
    }
    if (j.isBool())
        return j.toBool();
    if (j.isDouble()) {
        const double d = j.toDouble();
        // toInteger gives back the default 2^53 when the number is not a whole value, so 2.5 stays
        // a double while 3.0 comes back as the integer 3.
        const qint64 i = j.toInteger(kExactInJson);
        return i != kExactInJson && double(i) == d ? QVariant(i) : QVariant(d);
    }
    return j.toString();
}
}  // namespace

QString RowImage::of(const QSqlRecord& record)
{
    QJsonArray columns;
    for (int i = 0; i < record.count(); ++i)
        columns.append(QJsonArray{record.fieldName(i).toUpper(), encode(record.value(i))});
    return QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact));
}

// An empty text means no row; text that does not parse as a JSON array yields zero columns but is
// not treated as a null image.
RowImage::Parsed::Parsed(const QString& image)
    : null_(image.isEmpty()),
      columns_(null_ ? QJsonArray() : QJsonDocument::fromJson(image.toUtf8()).array())
{
}

QString RowImage::Parsed::name(qsizetype i) const
{
    // i must be below size(); each entry is a [name, value] pair.
    return columns_.at(i).toArray().at(0).toString();
}

QVariant RowImage::Parsed::value(qsizetype i) const
{
    return decode(columns_.at(i).toArray().at(1));
}

// Works on a copy, so the parsed image never changes. found counts the requested names that were
// met, and any shortfall means a name missing from the image, which returns null.
QString RowImage::Parsed::with(const QVariantMap& values, const QStringList& fixedLength) const
{
    if (null_)
        return QString();
    QJsonArray columns = columns_;
    int found = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QJsonArray pair = columns.at(i).toArray();
        const QString name = pair.at(0).toString();
        const auto v = values.constFind(name);
        if (v == values.constEnd())
            continue;
        ++found;
        QVariant value = *v;
        // A fixed-length text is padded with blanks to the stored text's length: stored "AB  " and
        // new "X" give "X   ", and a longer new text is kept whole. A stored value that is not a
        // string leaves the length unknown.
        if (fixedLength.contains(name) && !value.isNull()) {
            const QJsonValue stored = pair.at(1);
            if (!stored.isString())
                return QString();
            value = value.toString().leftJustified(int(stored.toString().size()), QLatin1Char(' '));
        }
        columns.replace(i, QJsonArray{name, encode(value)});
    }
    if (found != values.size())
        return QString();
    return QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact));
}

// Keeps the pairs whose name is in names, ignoring case, in the image's order; names not in the
// image are dropped silently, and no match gives "[]".
QString RowImage::Parsed::only(const QStringList& names) const
{
    if (null_)
        return QString();
    QJsonArray kept;
    for (const QJsonValue& c : columns_)
        if (names.contains(c.toArray().at(0).toString(), Qt::CaseInsensitive))
            kept.append(c);
    return QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact));
}

RowImage::Columns RowImage::Parsed::columns() const
{
    Columns result;
    for (qsizetype i = 0; i < size(); ++i)
        result.append({name(i), value(i)});
    return result;
}

QString RowImage::with(const QString& image, const QVariantMap& values,
                       const QStringList& fixedLength)
{
    return Parsed(image).with(values, fixedLength);
}

QString RowImage::only(const QString& image, const QStringList& names)
{
    return Parsed(image).only(names);
}

RowImage::Columns RowImage::columns(const QString& image)
{
    return Parsed(image).columns();
}

QVariant RowImage::value(const QString& image, const QString& column)
{
    // Parses and decodes the whole image on each call and returns the first column whose name
    // matches, ignoring case.
    for (const auto& [name, v] : columns(image))
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return v;
    return QVariant();
}

QString RowImage::fingerprint(const QString& image)
{
    // A null image stays null, so matches can still tell there is no row; otherwise the result is
    // "sha1:" plus 40 hex digits, 45 characters in all.
    if (image.isNull())
        return QString();
    return kFingerprint +
           QString::fromLatin1(
               QCryptographicHash::hash(image.toUtf8(), QCryptographicHash::Sha1).toHex());
}

bool RowImage::matches(const QString& image, const QString& recorded)
{
    // Both null is a match; exactly one null is not.
    if (image.isNull() || recorded.isNull())
        return image.isNull() && recorded.isNull();
    // The prefix tells a fingerprint from an image, since an image, being a JSON array, begins
    // with "[".
    if (recorded.startsWith(kFingerprint))
        return fingerprint(image) == recorded;
    return image == recorded;
}

QHash<QString, QString> RowImage::read(Database& db, const QString& table, const QString& keyColumn,
                                       const QVariantList& keys, const QString& covering)
{
    // Covering path: one scan under the caller's condition, keeping only rows whose key text is
    // among keys.
    if (!covering.isEmpty()) {
        QSet<QString> wanted;
        for (const QVariant& k : keys)
            wanted.insert(k.toString());
        QHash<QString, QString> images;
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("select * from %1 ").arg(table.toUpper()) + covering))
            throw db.error(q.lastError());
        {
            // Held through execution and the whole fetch loop, and released at the closing brace.
            const auto call = db.call();
            if (!q.exec())
                throw db.error(q.lastError());
            while (q.next()) {
                const QString key = q.value(keyColumn).toString();
                if (wanted.contains(key))
                    images.insert(key, of(q.record()));
            }
            // Checked after the loop, so that a failure while fetching rows also throws instead of
            // ending with a partial result.
            if (q.lastError().isValid())
                throw db.error(q.lastError());
        }
        QVariantList missed;
        for (const QVariant& k : keys)
            if (!images.contains(k.toString()))
                missed << k;
        if (!missed.isEmpty())
            images.insert(read(db, table, keyColumn, missed));
        return images;
    }
    // The engine tests a row against every value of the list in turn: short lists, one statement
    // for all of them (the last list filled up with its last key).
    constexpr int kKeysPerRead = 32;
    QHash<QString, QString> images;
    if (keys.isEmpty())
        return images;
    // Example: 70 keys give 32 marks and batches starting at 0, 32 and 64; the last batch binds
    // keys 64 to 69 and then key 69 twenty-six more times. Five keys give one statement with five
    // marks.
    const int marks = int(std::min<qsizetype>(keys.size(), kKeysPerRead));
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select * from %1 where %2 in (%3)")
                       .arg(table.toUpper(), keyColumn,
                            QStringList(marks, QStringLiteral("?")).join(QLatin1Char(',')))))
        throw db.error(q.lastError());
    for (qsizetype at = 0; at < keys.size(); at += marks) {
        for (int i = 0; i < marks; ++i)
            q.addBindValue(keys.at(std::min(at + i, keys.size() - 1)));
        const auto call = db.call();
        if (!q.exec())
            throw db.error(q.lastError());
        int column = -1;
        while (q.next()) {
            const QSqlRecord record = q.record();
            // The key column's index is looked up once per batch, from that batch's first row.
            if (column < 0)
                column = record.indexOf(keyColumn);
            images.insert(record.value(column).toString(), of(record));
        }
        if (q.lastError().isValid())
            throw db.error(q.lastError());
    }
    return images;
}
