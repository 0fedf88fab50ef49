/*
 * Builds and reads the two statements behind the charts page. MontarSqlGrafico and
 * MontarSqlCompara append the chart-total and pivot statements for one value column to the record
 * sets' statement lists, and buildStatement joins the halves of Everything. rebuild() opens both
 * record sets on the calling thread. request() reads both through the data module's charts reader,
 * and apply() reopens the record sets over the rows it gives. The pivot cube is switched off
 * before its source changes and on after it reopens. Answers are kept by statement text while the
 * data module's change count stays the same, and ticket_ marks the one read whose answer is still
 * wanted.
 */
#include "reports/ChartsData.h"

#include "base/DatabaseError.h"
#include "ledger/SelectedMonth.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"
#include "storage/RecordSet.h"

#include <QPointer>

namespace {

const QString kPaid = QStringLiteral("titulos.valor_pago");
const QString kReceived = QStringLiteral("titulos.VALOR_RECEBIDO");

}  // namespace

ChartsData::ChartsData(DataModule& dm, const SelectedMonth& month, QObject* parent)
    : QObject(parent), dm_(dm), month_(month)
{
    using Axis = PivotCube::Axis;
    HierCube1.setSource(&dm_.ibcompara);
    HierCube1.addDimension(Compara::ANO, QStringLiteral("ANO"), Axis::Rows, QStringLiteral("0000"));
    HierCube1.addDimension(Compara::MES, QStringLiteral("MES"), Axis::Rows, QStringLiteral("00"));
    HierCube1.addDimension(Compara::NOME, QStringLiteral("Fornecedor"), Axis::Rows);
    HierCube1.addDimension(Compara::CONTA, QStringLiteral("Tipo"), Axis::Columns);
    HierCube1.setMeasure(Compara::SOMA, QStringLiteral("SOMA"));
    // Closed elsewhere (the data side closes for a backup or a restore): the cube lets go too.
    connect(&dm_.ibcompara, &RecordSet::stateChanged, this, [this] {
        if (!dm_.ibcompara.active())
            HierCube1.setActive(false);
    });
}

RecordSet& ChartsData::chartTotals() const
{
    return dm_.IBpgarGrafico;
}

RecordSet& ChartsData::pivotSource() const
{
    return dm_.ibcompara;
}

QString ChartsData::quotedDate(const QDate& d)
{
    return QLatin1Char('\'') + d.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

QString ChartsData::valueColumn() const
{
    // Receive and LoansReceived sum the received column; every other kind, Everything included,
    // sums the paid one here, though buildStatement uses both columns for Everything.
    return kind_ == Receive || kind_ == LoansReceived ? kReceived : kPaid;
}

void ChartsData::setNavegaVisible(bool visible)
{
    navegaVisible_ = visible;
    emit navegaVisibilityChanged(visible);
}

void ChartsData::MontarSqlGrafico(const QString& v)
{
    QStringList& sql = dm_.IBpgarGrafico.sql();
    // Only the first line of the statement; the filters and the grouping are appended after it as
    // separate lines.
    sql << QStringLiteral(" select fornecedor.nome, sum(") + v + QStringLiteral(") as valor ") +
               QStringLiteral(" from titulos ") +
               QStringLiteral(
                   " inner join fornecedor on (titulos.fornecedor = fornecedor.codigo) ") +
               QStringLiteral("  ");
    // A WHERE is needed unless there is neither a type filter nor a date filter. Everything with
    // ThisMonth gets a WHERE with the date alone; Pay with AllMonths gets a WHERE with the type
    // alone.
    if (!(kind_ == Everything && period_ == AllMonths))
        sql << QStringLiteral(" where ");
    switch (kind_) {
        case Pay:
            sql << QStringLiteral(" TIPO ='P'  ");
            break;
        case Receive:
            sql << QStringLiteral(" TIPO ='R'   ");
            break;
        case LoansPaid:
        case LoansReceived:
            sql << QStringLiteral(" TIPO ='E'  ");
            break;
        default:
            break;
    }
    // With all months there is no date filter, so the month navigation panel is hidden.
    if (period_ == AllMonths) {
        setNavegaVisible(false);
    } else {
        // The AND joins the type filter to the date; Everything has no type filter, so the date
        // follows the WHERE directly.
        if (kind_ != Everything)
            sql << QStringLiteral(" and ");
        // The first and last days of the selected month, both included: March 2009 gives
        // '03/01/2009' and '03/31/2009'.
        sql << QStringLiteral("   data between ") + quotedDate(month_.first()) +
                   QStringLiteral(" and ") + quotedDate(month_.last());
        setNavegaVisible(true);
    }
    sql << QStringLiteral(" group by fornecedor.nome   ");
}

void ChartsData::MontarSqlCompara(const QString& v)
{
    QStringList& sql = dm_.ibcompara.sql();
    // This statement always has a WHERE for its joins, so every filter after it starts with "and".
    sql << QStringLiteral(
               " select fornecedor.nome,  extract(YEAR from DATA) ano,  (extract(month "
               "from DATA)) mes ,TIPO.descricao CONTA, sum(") +
               v + QStringLiteral(") SOMA ") + QStringLiteral(" from titulos ,TIPO, fornecedor ") +
               QStringLiteral(
                   " WHERE TIPO.codigo = TITULOS.TIPO  and fornecedor.codigo = "
                   "titulos.fornecedor ");
    switch (kind_) {
        case Pay:
            sql << QStringLiteral(" and titulos.TIPO ='P'  ");
            break;
        case Receive:
            sql << QStringLiteral(" and titulos.TIPO ='R'  ");
            break;
        case LoansPaid:
        case LoansReceived:
            sql << QStringLiteral(" and titulos.TIPO ='E'  ");
            break;
        default:
            break;
    }
    // With AllMonths, the panel is left as MontarSqlGrafico set it; that function runs first in
    // both rebuild() and statements().
    if (period_ == ThisMonth) {
        sql << QStringLiteral(" and  data between ") + quotedDate(month_.first()) +
                   QStringLiteral(" and ") + quotedDate(month_.last());
        setNavegaVisible(true);
    }
    sql << QStringLiteral(
        " GROUP BY  fornecedor.nome, extract(YEAR from DATA), extract(month from DATA), "
        "TIPO.DESCRICAO ");
}

template <typename Half>
void ChartsData::buildStatement(RecordSet& rs, Half half, bool closing)
{
    // statements() passes false: it only builds the text and must not close record sets that still
    // show rows.
    if (closing)
        rs.close();
    // Both Montar functions append, so the old statement has to go first.
    rs.sql().clear();
    if (kind_ == Everything) {
        half(kReceived);
        // Every row of both halves counts: a plain union would merge a counterparty's paid and
        // received totals when they happen to be equal.
        rs.sql() << QStringLiteral(" Union all ");
        half(kPaid);
    } else {
        half(valueColumn());
    }
}

void ChartsData::rebuild()
{
    // The chart totals open first; a DatabaseError here leaves the pivot cube and its source
    // untouched.
    buildStatement(dm_.IBpgarGrafico, [this](const QString& v) { MontarSqlGrafico(v); });
    dm_.IBpgarGrafico.open();

    // The cube lets go of the old rows before their record set closes; it stays off (empty)
    // when the new statement fails.
    HierCube1.setActive(false);
    buildStatement(dm_.ibcompara, [this](const QString& v) { MontarSqlCompara(v); });
    dm_.ibcompara.open();
    // Reached only when the pivot source opened, so the cube never reads a closed record set.
    HierCube1.setActive(true);
}

void ChartsData::apply(const BackgroundQuery::Result& read)
{
    // rows[0] and columns[0] answer the chart statement, and index 1 answers the pivot statement,
    // in the order request() passed them to the reader.
    if (!read.rows.empty())
        dm_.IBpgarGrafico.openWithRows(read.columns[0], read.rows[0]);
    else
        dm_.IBpgarGrafico.close();
    // A failed chart statement leaves the pivot with the rows of its previous rebuild.
    if (read.failed() && read.rows.empty())
        throw DatabaseError(read.error);
    HierCube1.setActive(false);
    // With fewer than two row sets the pivot statement failed: its record set closes, and the
    // error is thrown after the chart totals have already reopened.
    if (read.rows.size() < 2) {
        dm_.ibcompara.close();
        throw DatabaseError(read.error);
    }
    dm_.ibcompara.openWithRows(read.columns[1], read.rows[1]);
    HierCube1.setActive(true);
}

std::pair<QStringList, QStringList> ChartsData::statements()
{
    // The current statements are saved and put back, because building writes into the record sets'
    // own statement lists; only the navigation panel's visibility changes as a side effect.
    const QStringList keptChart = dm_.IBpgarGrafico.sql();
    const QStringList keptCompara = dm_.ibcompara.sql();
    buildStatement(
        dm_.IBpgarGrafico, [this](const QString& v) { MontarSqlGrafico(v); }, false);
    buildStatement(
        dm_.ibcompara, [this](const QString& v) { MontarSqlCompara(v); }, false);
    std::pair<QStringList, QStringList> built{dm_.IBpgarGrafico.sql(), dm_.ibcompara.sql()};
    dm_.IBpgarGrafico.sql() = keptChart;
    dm_.ibcompara.sql() = keptCompara;
    return built;
}

void ChartsData::request()
{
    // The statements are built from the choices and the month as the window sees them now; the
    // record sets keep their rows until the answer comes.
    const std::pair<QStringList, QStringList> built = statements();
    const QStringList& chart = built.first;
    const QStringList& compara = built.second;
    // The "\n;\n" separator keeps the two statements apart in the key, so different splits of the
    // same lines give different keys.
    const QString key =
        chart.join(QLatin1Char('\n')) + QStringLiteral("\n;\n") + compara.join(QLatin1Char('\n'));
    // A read under way is dropped. Its callback then finds a different ticket and ignores the
    // answer.
    if (ticket_ != 0) {
        ticket_ = 0;
        dm_.chartsReader.cancel();
    }
    const qint64 changes = dm_.changeCount();
    auto found = kept_.constFind(key);
    // A negative change count means changes cannot be tracked, so nothing is reused. A hit is
    // applied synchronously, and ready is emitted before request() returns.
    if (changes >= 0 && found != kept_.constEnd() && found->changeCount == changes) {
        const auto read = found->read;
        dm_.IBpgarGrafico.sql() = chart;
        dm_.ibcompara.sql() = compara;
        apply(*read);
        emit ready();
        return;
    }
    // Every kept answer shares one change count, because the cache is cleared whenever the count
    // moves, so checking the first entry is enough.
    if (changes < 0 || (!kept_.isEmpty() && kept_.constBegin()->changeCount != changes))
        kept_.clear();

    // For example, with lastTicket_ at 4, this read gets 5. An answer carrying 4 that arrives
    // later fails the ticket check in the callback.
    const int ticket = ticket_ = ++lastTicket_;
    emit readingStarted();
    // The answer may arrive after this object is destroyed; the QPointer becomes null then, and
    // the callback returns.
    QPointer<ChartsData> self(this);
    dm_.chartsReader.runSharing(
        dm_.IBDatabase.databaseName(),
        {{chart.join(QLatin1Char('\n')), {}}, {compara.join(QLatin1Char('\n')), {}}},
        [self, ticket, key, chart, compara,
         changes](const std::shared_ptr<const BackgroundQuery::Result>& answer) {
            const BackgroundQuery::Result& read = *answer;
            if (!self || self->ticket_ != ticket)
                return;  // replaced or cancelled meanwhile
            self->ticket_ = 0;
            if (read.cancelled) {
                emit self->cancelled();
                return;
            }
            // The record sets take the statements that were actually read, so their text matches
            // the rows even if the choices changed since.
            self->dm_.IBpgarGrafico.sql() = chart;
            self->dm_.ibcompara.sql() = compara;
            try {
                self->apply(read);
            } catch (const DatabaseError& e) {
                emit self->failed(e.text());
                return;
            }
            // Only answers that applied without error are kept, so a failed read is retried next
            // time.
            if (changes >= 0)
                self->kept_.insert(key, {changes, answer});
            emit self->ready();
        });
}

void ChartsData::cancel()
{
    // Nothing is emitted when no read is under way.
    if (ticket_ == 0)
        return;
    ticket_ = 0;
    dm_.chartsReader.cancel();
    emit cancelled();
}
