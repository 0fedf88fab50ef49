#pragma once
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class Database;
class QSqlRecord;

// A row of a table as one text: every column of "select *", in order, with its name and its
// value exactly as stored (amounts to the last bit, dates, texts with their blanks). Two images of
// one row are equal exactly when no column differs, and an image gives back the values to write
// the row again. An empty (null) text stands for no row.
class RowImage {
public:
    using Columns = QList<QPair<QString, QVariant>>;

    static QString of(const QSqlRecord& record);

    // An image taken apart once, for a caller that reads its columns, makes its image with new
    // values and cuts it down, as the functions of the same names below do.
    class Parsed {
    public:
        explicit Parsed(const QString& image);
        bool isNull() const { return null_; }
        qsizetype size() const { return columns_.size(); }
        QString name(qsizetype i) const;
        QVariant value(qsizetype i) const;
        Columns columns() const;
        QString with(const QVariantMap& values, const QStringList& fixedLength) const;
        QString only(const QStringList& columns) const;

    private:
        bool null_;
        QJsonArray columns_;
    };

    // The columns of an image, with values to bind when writing the row again.
    static Columns columns(const QString& image);
    // The image with the named columns given new values (by column name), written as a read of
    // the row holding them writes them. A fixed-length text keeps the stored length (the blanks
    // a read pads it with); answers a null text when that length is not known (the column was
    // empty) or a column is not in the image, so that the caller reads the row instead.
    static QString with(const QString& image, const QVariantMap& values,
                        const QStringList& fixedLength);
    // The image with only the named columns (by column name), in their order in the image; null
    // for no row.
    static QString only(const QString& image, const QStringList& columns);
    // The value of one column of an image; null when the image has no such column.
    static QVariant value(const QString& image, const QString& column);
    // The images of the rows of `table` whose `keyColumn` is one of `keys`, by the key's text
    // (keys without a row are left out), read a few hundred at a time in the running transaction.
    // Throws DatabaseError when the database refuses.
    // What the undo journal keeps of a row as an action left it: the undo only asks whether the
    // row is still so, and a fingerprint of its image (a few dozen characters in place of every
    // column) answers that. Null for no row.
    static QString fingerprint(const QString& image);
    // Whether `image` (null: no row) is the row that `recorded` stands for: an image, or a
    // fingerprint of one.
    static bool matches(const QString& image, const QString& recorded);
    // `covering`, when given, is a condition ("where ...") that selects the rows of most keys in
    // one pass over an index of its own, cheaper for the engine than a lookup per key; the keys
    // it misses are read by key.
    static QHash<QString, QString> read(Database& db, const QString& table,
                                        const QString& keyColumn, const QVariantList& keys,
                                        const QString& covering = QString());
};
