/*
 * Keeps a field's description and display settings and hands every read and write of its value to
 * the owning record set, which holds the rows. value(), oldValue() and setValue() go through
 * RecordSet's fieldValue, oldFieldValue and setFieldValue. The as... accessors and displayText()
 * convert what value() returns. normalise() turns raw values into the field's type, refuses text
 * it cannot parse with a DatabaseError naming the field's label, and draws short texts from one
 * static pool.
 */
#include "storage/Field.h"

#include "base/DatabaseError.h"
#include "base/Format.h"
#include "storage/RecordSet.h"

#include <QDateTime>

Field::Field(RecordSet& owner, const QString& name, Kind kind, Type type, int size)
    : owner_(owner), name_(name), kind_(kind), type_(type), size_(size)
{
}

QString Field::objectName() const
{
    return owner_.name() + name_;
}

Field& Field::setLookup(const QString& keyField, RecordSet* lookupSet, const QString& lookupKey,
                        const QString& lookupResult, bool cached)
{
    keyField_ = keyField;
    lookupSet_ = lookupSet;
    lookupKey_ = lookupKey;
    lookupResult_ = lookupResult;
    lookupCached_ = cached;
    // Returns the field so that setters can be chained.
    return *this;
}

QVariant Field::value() const
{
    return owner_.fieldValue(*this);
}

QVariant Field::oldValue() const
{
    return owner_.oldFieldValue(*this);
}

bool Field::isNull() const
{
    const QVariant v = value();
    // An empty text also counts as null, so a fixed text that trims to nothing reads as null.
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    // Floats and dates use the program's number and date formats. Currency is ignored here, unlike
    // in formatValue().
    if (type_ == Type::Float)
        return Format::number(v.toDouble());
    if (type_ == Type::Date)
        return Format::date(v.toDate());
    return v.toString();
}

double Field::asFloat() const
{
    return value().toDouble();
}

int Field::asInteger() const
{
    return value().toInt();
}

QDate Field::asDate() const
{
    return value().toDate();
}

QString Field::displayText() const
{
    return formatValue(value());
}

QString Field::formatValue(const QVariant& v) const
{
    if (v.isNull())
        return QString();
    switch (type_) {
        case Type::Float:
            return currency_ ? Format::currency(v.toDouble()) : Format::number(v.toDouble());
        case Type::Integer:
        case Type::SmallInt:
            // A currency integer is shown as an amount, through double. Otherwise displayFormat_
            // applies, so "0000" shows 7 as 0007.
            return currency_ ? Format::currency(v.toDouble())
                             : Format::integer(v.toLongLong(), displayFormat_);
        case Type::Date:
            return Format::date(v.toDate());
        case Type::FixedText:
        case Type::Text:
            break;
    }
    return v.toString();
}

void Field::setValue(const QVariant& value)
{
    owner_.setFieldValue(*this, value);
}

namespace {
// Single letters and codes repeat in every row ("P", "S", "N"); sharing one copy of each keeps
// large record sets small.
QString shared(const QString& s)
{
    // Longer texts are returned unchanged. Texts of up to two characters go into the pool, which
    // is never emptied.
    if (s.size() > 2)
        return s;
    static QHash<QString, QString> pool;
    auto it = pool.constFind(s);
    if (it != pool.constEnd())
        return *it;
    pool.insert(s, s);
    return s;
}

QString rightTrimmed(const QString& s)
{
    int n = s.size();
    // Only blanks are removed, not tabs or other white space.
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}
}  // namespace

QVariant Field::normalise(const QVariant& raw) const
{
    if (raw.isNull() || !raw.isValid())
        return QVariant();
    bool ok = true;
    switch (type_) {
        case Type::Integer:
        case Type::SmallInt: {
            QVariant v = raw;
            if (raw.typeId() == QMetaType::QString) {
                const QString s = raw.toString().trimmed();
                // A blank text clears an integer field instead of failing.
                if (s.isEmpty())
                    return QVariant();
                const int i = s.toInt(&ok);
                if (!ok)
                    throw DatabaseError(
                        QStringLiteral("'%1' não é um valor inteiro válido para o campo '%2'.")
                            .arg(s, displayLabel()));
                return i;
            }
            if (raw.typeId() == QMetaType::Double)
                return int(qRound64(raw.toDouble()));
            const int i = v.toInt(&ok);
            // Any other value that does not convert becomes null.
            return ok ? QVariant(i) : QVariant();
        }
        case Type::Float: {
            if (raw.typeId() == QMetaType::QString) {
                const QString s = raw.toString().trimmed();
                if (s.isEmpty())
                    return QVariant();
                double d = 0;
                // Parsed with the program's number format; a failure throws with the text and the
                // field's label.
                if (!Format::parseNumber(s, &d))
                    throw DatabaseError(
                        QStringLiteral("'%1' não é um valor numérico válido para o campo '%2'.")
                            .arg(s, displayLabel()));
                return d;
            }
            return raw.toDouble();
        }
        case Type::Date: {
            if (raw.typeId() == QMetaType::QDate)
                return raw;
            if (raw.typeId() == QMetaType::QDateTime)
                return raw.toDateTime().date();
            const QString s = raw.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            QDate d = Format::parseDate(s);
            // The program's date format is tried first, then the ISO form.
            if (!d.isValid())
                d = QDate::fromString(s, Qt::ISODate);
            if (!d.isValid())
                throw DatabaseError(QStringLiteral("'%1' não é uma data válida para o campo '%2'.")
                                        .arg(s, displayLabel()));
            return d;
        }
        case Type::FixedText: {
            // The driver pads fixed-length texts to four bytes a character; a fixed text field
            // shows exactly its declared width.
            QString s = rightTrimmed(raw.toString());
            if (s.isEmpty() && raw.typeId() == QMetaType::QString && raw.toString().isEmpty())
                return QString();
            // With size 4, "AB" becomes "AB  ". A size of 1 or an empty result gets no padding.
            if (size_ > 1 && s.size() < size_ && !s.isEmpty())
                s = s.leftJustified(size_, QLatin1Char(' '));
            return shared(s);
        }
        case Type::Text:
            return raw.typeId() == QMetaType::QString ? QVariant(shared(raw.toString()))
                                                      : QVariant(shared(raw.toString()));
    }
    return raw;
}
