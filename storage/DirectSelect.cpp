#include "storage/DirectSelect.h"

#include "base/DatabaseError.h"
#include "storage/ClientStatus.h"
#include "storage/Database.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QTime>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

// The engine's day numbers count from 17 November 1858, the Julian day 2400001.
constexpr qint64 kEngineDayZero = 2400001;

// A scaled number as the driver gives it: the stored whole number divided by ten to the scale.
// Powers of ten up to 10^18 are exact doubles, so the table gives what pow would, without its
// cost on every value.
double scaled(qint64 value, int scale)
{
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    const int digits = -scale;
    return double(value) /
           (digits < int(std::size(powers)) ? powers[digits] : std::pow(10.0, digits));
}

}  // namespace

struct DirectSelect::Impl {
    Database& db;
    isc_db_handle database = 0;
    isc_tr_handle transaction = 0;
    isc_stmt_handle statement = 0;
    XSQLDA* out = nullptr;
    std::vector<std::vector<char>> buffers;
    std::vector<short> indicators;
    std::vector<QString> names;
    bool supported = true;

    explicit Impl(Database& d) : db(d) {}

    [[noreturn]] void fail(const ISC_STATUS* status, const char* what)
    {
        const QString text = clientStatusText(status);
        throw db.error(QSqlError(QString::fromLatin1(what), text, QSqlError::StatementError,
                                 QString::number(isc_sqlcode(status))));
    }

    void release()
    {
        ISC_STATUS_ARRAY status{};
        if (statement)
            isc_dsql_free_statement(status, &statement, DSQL_drop);
        if (transaction)
            isc_commit_transaction(status, &transaction);
        std::free(out);
        out = nullptr;
    }
};

bool DirectSelect::usable(Database& db)
{
    if (!db.isOpen() || ServerWatch::isRemote(db.databaseName()) || db.transaction().holdsChanges())
        return false;
    const QVariant handle = db.connection().driver()->handle();
    return handle.isValid() && handle.metaType().sizeOf() == int(sizeof(isc_db_handle));
}

DirectSelect::DirectSelect(Database& db, const QString& statement) : d(new Impl(db))
{
    const QVariant handle = db.connection().driver()->handle();
    if (handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        throw DatabaseError(QStringLiteral("A conexão não permite a leitura direta."));
    d->database = *static_cast<const isc_db_handle*>(handle.constData());

    try {
        ISC_STATUS_ARRAY status{};
        static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_nowait};
        if (isc_start_transaction(status, &d->transaction, 1, &d->database, short(sizeof tpb), tpb))
            d->fail(status, "Unable to start the transaction");
        if (isc_dsql_allocate_statement(status, &d->database, &d->statement))
            d->fail(status, "Unable to allocate the statement");

        d->out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(1)));
        d->out->version = SQLDA_VERSION1;
        d->out->sqln = 1;
        const QByteArray text = statement.toUtf8();
        if (isc_dsql_prepare(status, &d->transaction, &d->statement, 0, text.constData(),
                             SQL_DIALECT_V6, d->out))
            d->fail(status, "Unable to prepare the statement");
        const short columns = d->out->sqld;
        if (columns > d->out->sqln) {
            std::free(d->out);
            d->out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(columns)));
            d->out->version = SQLDA_VERSION1;
            d->out->sqln = columns;
            if (isc_dsql_describe(status, &d->statement, SQL_DIALECT_V6, d->out))
                d->fail(status, "Unable to describe the statement");
        }

        d->buffers.resize(size_t(columns));
        d->indicators.assign(size_t(columns), 0);
        for (short c = 0; c < columns; ++c) {
            XSQLVAR& var = d->out->sqlvar[c];
            d->names.push_back(QString::fromUtf8(var.aliasname, var.aliasname_length));
            switch (var.sqltype & ~1) {
                case SQL_VARYING:
                    d->buffers[size_t(c)].resize(size_t(var.sqllen) + sizeof(short));
                    break;
                case SQL_TEXT:
                case SQL_SHORT:
                case SQL_LONG:
                case SQL_INT64:
                case SQL_FLOAT:
                case SQL_DOUBLE:
                case SQL_D_FLOAT:
                case SQL_TYPE_DATE:
                case SQL_TYPE_TIME:
                case SQL_TIMESTAMP:
                case SQL_BOOLEAN:
                    d->buffers[size_t(c)].resize(size_t(var.sqllen));
                    break;
                default:
                    d->supported = false;
                    d->buffers[size_t(c)].resize(size_t(var.sqllen));
            }
            var.sqldata = d->buffers[size_t(c)].data();
            var.sqlind = &d->indicators[size_t(c)];
            var.sqltype |= 1;  // every column may come back null
        }
        if (!d->supported)
            return;
        if (isc_dsql_execute(status, &d->transaction, &d->statement, SQL_DIALECT_V6, nullptr))
            d->fail(status, "Unable to execute the statement");
    } catch (...) {
        d->release();
        throw;
    }
}

DirectSelect::~DirectSelect()
{
    d->release();
}

bool DirectSelect::supported() const
{
    return d->supported;
}

int DirectSelect::columnCount() const
{
    return int(d->names.size());
}

QString DirectSelect::columnName(int column) const
{
    return d->names.at(size_t(column));
}

int DirectSelect::indexOf(const QString& name) const
{
    for (size_t c = 0; c < d->names.size(); ++c)
        if (d->names[c].compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

bool DirectSelect::next()
{
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS result = isc_dsql_fetch(status, &d->statement, SQL_DIALECT_V6, d->out);
    if (result == 100)
        return false;
    if (result)
        d->fail(status, "Unable to fetch the row");
    return true;
}

QVariant DirectSelect::value(int column) const
{
    const XSQLVAR& var = d->out->sqlvar[column];
    if (d->indicators[size_t(column)] < 0)
        return QVariant();
    const char* data = var.sqldata;
    switch (var.sqltype & ~1) {
        case SQL_VARYING: {
            const short length = *reinterpret_cast<const short*>(data);
            return QString::fromUtf8(data + sizeof(short), length);
        }
        case SQL_TEXT:
            return QString::fromUtf8(data, var.sqllen);
        case SQL_SHORT: {
            const short v = *reinterpret_cast<const short*>(data);
            return var.sqlscale < 0 ? QVariant(scaled(v, var.sqlscale)) : QVariant(int(v));
        }
        case SQL_LONG: {
            const ISC_LONG v = *reinterpret_cast<const ISC_LONG*>(data);
            return var.sqlscale < 0 ? QVariant(scaled(v, var.sqlscale)) : QVariant(int(v));
        }
        case SQL_INT64: {
            const ISC_INT64 v = *reinterpret_cast<const ISC_INT64*>(data);
            return var.sqlscale < 0 ? QVariant(scaled(v, var.sqlscale)) : QVariant(qlonglong(v));
        }
        case SQL_FLOAT:
            return double(*reinterpret_cast<const float*>(data));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return *reinterpret_cast<const double*>(data);
        case SQL_TYPE_DATE:
            return QDate::fromJulianDay(*reinterpret_cast<const ISC_DATE*>(data) + kEngineDayZero);
        case SQL_TYPE_TIME:
            return QTime::fromMSecsSinceStartOfDay(
                int(*reinterpret_cast<const ISC_TIME*>(data) / 10));
        case SQL_TIMESTAMP: {
            const ISC_TIMESTAMP t = *reinterpret_cast<const ISC_TIMESTAMP*>(data);
            return QDateTime(QDate::fromJulianDay(t.timestamp_date + kEngineDayZero),
                             QTime::fromMSecsSinceStartOfDay(int(t.timestamp_time / 10)));
        }
        case SQL_BOOLEAN:
            return *reinterpret_cast<const unsigned char*>(data) != 0;
    }
    return QVariant();
}
