#include "reports/ChartsData.h"

#include "ledger/SelectedMonth.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"
#include "storage/RecordSet.h"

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
    sql << QStringLiteral(" select fornecedor.nome, sum(") + v + QStringLiteral(") as valor ") +
               QStringLiteral(" from titulos ") +
               QStringLiteral(
                   " inner join fornecedor on (titulos.fornecedor = fornecedor.codigo) ") +
               QStringLiteral("  ");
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
    if (period_ == AllMonths) {
        setNavegaVisible(false);
    } else {
        if (kind_ != Everything)
            sql << QStringLiteral(" and ");
        sql << QStringLiteral("   data between ") + quotedDate(month_.first()) +
                   QStringLiteral(" and ") + quotedDate(month_.last());
        setNavegaVisible(true);
    }
    sql << QStringLiteral(" group by fornecedor.nome   ");
}

void ChartsData::MontarSqlCompara(const QString& v)
{
    QStringList& sql = dm_.ibcompara.sql();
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
void ChartsData::buildStatement(RecordSet& rs, Half half)
{
    rs.close();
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
    buildStatement(dm_.IBpgarGrafico, [this](const QString& v) { MontarSqlGrafico(v); });
    dm_.IBpgarGrafico.open();

    // The cube lets go of the old rows before their record set closes; it stays off (empty)
    // when the new statement fails.
    HierCube1.setActive(false);
    buildStatement(dm_.ibcompara, [this](const QString& v) { MontarSqlCompara(v); });
    dm_.ibcompara.open();
    HierCube1.setActive(true);
}
