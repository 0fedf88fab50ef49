/*
 * Reads four totals of titles not yet settled: overdue and in-month amounts, to pay and to
 * receive, through one record set with two positional columns. The constructor sets the fixed
 * statement and fields. open() binds today and the month start and reads in a freshly started
 * transaction of the summary's own connection. take() fills the same record set from rows read
 * elsewhere with boundStatement()'s text.
 */
#include "reports/StatusSummary.h"

#include "base/DatabaseError.h"
#include "base/IniFile.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"

const QStringList& StatusSummary::statement()
{
    // Four selects joined by union, one per label, each summing TITULOS rows not marked EFETIVADO
    // = 'S'; the two "NO MES" ones add the lower bound DATA2.
    static const QStringList lines{
        QStringLiteral("SELECT 'A PAGAR VENCIDOS ATE HOJE',  SUM( VALOR_PAGO)"),
        QStringLiteral("FROM TITULOS"),
        QStringLiteral("where"),
        QStringLiteral("EFETIVADO<>'S' and DATA <=:\"DATA\""),
        QStringLiteral("union"),
        QStringLiteral("SELECT 'A PAGAR NO MES',  SUM( VALOR_PAGO)"),
        QStringLiteral("FROM TITULOS"),
        QStringLiteral("where"),
        QStringLiteral("EFETIVADO<>'S'  and DATA <=:\"DATA\""),
        QStringLiteral("and DATA>=:\"DATA2\""),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT 'A RECEBER VENCIDOS ATE HOJE',  SUM( VALOR_RECEBIDO)"),
        QStringLiteral("FROM TITULOS"),
        QStringLiteral("where"),
        QStringLiteral("EFETIVADO<>'S'  and DATA<=:\"DATA\""),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT 'A RECEBER NO MES',  SUM( VALOR_RECEBIDO)"),
        QStringLiteral("FROM TITULOS"),
        QStringLiteral("where"),
        QStringLiteral("EFETIVADO<>'S'  and DATA<=:\"DATA\""),
        QStringLiteral("and DATA>=:\"DATA2\""),
    };
    return lines;
}

// With ownConnection the record set runs on the status connection and connection_ keeps it;
// otherwise it sits on the main database and connection_ stays null, so open() refuses and the
// destructor skips its commit.
StatusSummary::StatusSummary(DataModule& dm, bool ownConnection)
    : IbExecuta_sql(ownConnection ? dm.openStatusConnection() : dm.IBDatabase,
                    QStringLiteral("IbExecuta_sql")),
      connection_(ownConnection ? &IbExecuta_sql.database() : nullptr)
{
    IbExecuta_sql.sql() = statement();
    // The statement's columns have no names of their own: they are read by position.
    IbExecuta_sql.setColumnsByPosition(true);
    // 27 characters fit the longest label: "A RECEBER VENCIDOS ATE HOJE" is 27, "A PAGAR VENCIDOS
    // ATE HOJE" 25.
    IbExecuta_sql.addDataField(ExecutaSql::F_1, Field::Type::FixedText, 27);
    IbExecuta_sql.addDataField(ExecutaSql::SUM, Field::Type::Float).setCurrency();
}

StatusSummary::~StatusSummary()
{
    IbExecuta_sql.close();
    if (!connection_)
        return;
    // The summary's transaction only read: ending it releases its snapshot.
    try {
        connection_->transaction().commit();
    } catch (const std::exception&) {
        // The connection went away underneath; there is nothing to keep.
    }
}

BackgroundQuery::Statement StatusSummary::boundStatement(const QDate& today,
                                                         const QDate& monthStart)
{
    QString text = statement().join(QLatin1Char('\n'));
    // Named markers become positional ones in text order, so the six values follow the selects:
    // DATA; DATA, DATA2; DATA; DATA, DATA2.
    text.replace(QStringLiteral(":\"DATA2\""), QStringLiteral("?"));
    text.replace(QStringLiteral(":\"DATA\""), QStringLiteral("?"));
    return {text, {today, today, monthStart, today, today, monthStart}};
}

void StatusSummary::open(const QDate& today, const QDate& monthStart)
{
    IbExecuta_sql.close();
    IbExecuta_sql.setParam(QStringLiteral("DATA"), today);
    IbExecuta_sql.setParam(QStringLiteral("DATA2"), monthStart);
    // A new snapshot: what the main window has committed up to now.
    if (!connection_)
        throw DatabaseError(QStringLiteral("IbExecuta_sql: sem conexão própria."));
    Transaction& own = connection_->transaction();
    own.commit();
    own.start();
    IbExecuta_sql.open();
}

void StatusSummary::take(const BackgroundQuery::Result& read)
{
    // A failed read raises its own text; a read that returned no row set at all counts as
    // interrupted.
    if (read.failed())
        throw DatabaseError(read.error);
    if (read.rows.empty())
        throw DatabaseError(QStringLiteral("IbExecuta_sql: leitura interrompida."));
    IbExecuta_sql.openWithRows(read.columns.front(), read.rows.front());
}

bool StatusSummary::shownAtStart()
{
    return LerIni(QStringLiteral("logo"), QStringLiteral("status")) != QLatin1String("N");
}

void StatusSummary::storeChoice(bool dontShowAgain)
{
    GravarIni(QStringLiteral("logo"), QStringLiteral("status"),
              dontShowAgain ? QStringLiteral("N") : QStringLiteral("S"));
}
