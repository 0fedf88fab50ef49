/*
 * Builds the select statements for entries, counterparties, text rules and accounts, runs them and
 * collects the rows into a matcher input. It also looks up earlier imported lines, confirmed bank
 * ids and saved CSV mappings. Every select without parameters goes through eachRow, which uses
 * DirectSelect when the database allows it and otherwise a forward-only QSqlQuery. Both paths hand
 * each row to a callback as one reused vector of values. Errors from the engine are rethrown as
 * the database's error.
 */
#include "accounts/import/CandidateReader.h"

#include "accounts/import/Amounts.h"
#include "accounts/import/StatementDates.h"
#include "base/DatabaseError.h"
#include "storage/Database.h"
#include "storage/DirectSelect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <memory>

namespace {

// Statements built as text write dates as 'mm/dd/yyyy'.
QString literal(const QDate& d)
{
    // For example, 5 March 2024 is written as '03/05/2024'.
    return QLatin1Char('\'') + d.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

// Runs a select without parameters and hands each row's values to `row`.
template <typename Row>
void eachRow(Database& db, const QString& sql, Row row)
{
    // The DirectSelect path is taken only when the database allows it and the statement is
    // supported. Otherwise the same statement runs through the driver below.
    const auto call = db.call();
    if (DirectSelect::usable(db)) {
        DirectSelect direct(db, sql);
        if (direct.supported()) {
            const int n = direct.columnCount();
            std::vector<QVariant> values(static_cast<size_t>(n), QVariant());
            while (direct.next()) {
                for (int c = 0; c < n; ++c)
                    values[size_t(c)] = direct.value(c);
                // The same vector is reused for every row, so the callback must copy whatever it
                // keeps.
                row(values);
            }
            return;
        }
    }
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw db.error(q.lastError());
    const int n = q.record().count();
    std::vector<QVariant> values(static_cast<size_t>(n), QVariant());
    while (q.next()) {
        for (int c = 0; c < n; ++c)
            values[size_t(c)] = q.value(c);
        row(values);
    }
    // Errors raised while fetching rows, not only at exec, are rethrown.
    if (q.lastError().isValid())
        throw db.error(q.lastError());
}

QString text(const QVariant& v)
{
    return v.toString().trimmed();
}

// The columns the matcher weighs; whether the entry is settled is told by the statement that
// read it.
Matcher::Entry entryOf(const std::vector<QVariant>& v, bool settled)
{
    // The indices follow the order of kEntryColumns. A null amount reads as 0 cents, and hasPago
    // or hasRecebido records whether it was null.
    Matcher::Entry e;
    e.codigo = v[0].toInt();
    e.fornecedor = v[1].toInt();
    e.data = v[2].toDate();
    e.hasPago = !v[3].isNull();
    e.pagoCents = Amounts::fromDouble(v[3].toDouble());
    e.hasRecebido = !v[4].isNull();
    e.recebidoCents = Amounts::fromDouble(v[4].toDouble());
    e.integralizadoCents = Amounts::fromDouble(v[5].toDouble());
    e.efetivado = settled;
    e.banco = v[6].toInt();
    e.historico = v[7].toString();
    return e;
}

const char* const kEntryColumns =
    "select T.CODIGO, T.FORNECEDOR, T.DATA, T.VALOR_PAGO, T.VALOR_RECEBIDO, "
    "T.VALOR_INTEGRALIZADO, T.BANCO, T.HISTORICO from TITULOS T ";

}  // namespace

QString CandidateReader::openEntriesStatement(const QDate& from, const QDate& to)
{
    // The expression is the one of the index of open entries (IX_TITULOS_ABERTO).
    return QLatin1String(kEntryColumns) +
           QStringLiteral("where IIF(EFETIVADO = 'S', NULL, DATA) between %1 and %2")
               .arg(literal(from), literal(to));
}

QString CandidateReader::settledEntriesStatement(int account, const QDate& from, const QDate& to)
{
    // Only settled entries on the account or on account 1 are read, and only those that no
    // imported line references as its entry or its extra entry.
    return QLatin1String(kEntryColumns) +
           QStringLiteral(
               "where T.DATA between %1 and %2 and T.EFETIVADO = 'S' and T.BANCO in (%3, 1) "
               "and not exists (select 1 from EXTRATO_LINHA L where L.TITULO = T.CODIGO) "
               "and not exists (select 1 from EXTRATO_LINHA L where L.TITULO_EXTRA = T.CODIGO)")
               .arg(literal(from), literal(to))
               .arg(account);
}

QString CandidateReader::counterpartiesStatement()
{
    return QStringLiteral("select CODIGO, NOME, CNPJ_CPF, TAXA_JUROS from FORNECEDOR");
}

QString CandidateReader::rulesStatement()
{
    return QStringLiteral("select TEXTO_NORMAL, FORNECEDOR, TIPO, VEZES from REGRA_TEXTO");
}

QString CandidateReader::accountsStatement()
{
    return QStringLiteral("select CD_BANCO, BANCO, AGENCIA, NUMEROCONTA from BANCO");
}

Matcher::Input CandidateReader::read(int account, std::vector<Matcher::Line> lines,
                                     const Matcher::Settings& settings)
{
    Matcher::Input in;
    in.account = account;
    in.settings = settings;
    in.lines = std::move(lines);
    QDate first, last;
    StatementDates::span(in.lines, &first, &last);
    // Without any valid line date no entries are read, but counterparties, rules and accounts
    // still are.
    if (first.isValid()) {
        eachRow(db_,
                openEntriesStatement(first.addDays(-settings.dateWindow),
                                     last.addDays(settings.dateWindow)),
                [&](const std::vector<QVariant>& v) { in.entries.push_back(entryOf(v, false)); });
        // Settled entries are searched within the wider of the manual and fee-link windows.
        const int near = std::max(settings.manualWindow, settings.feeLinkWindow);
        eachRow(db_, settledEntriesStatement(account, first.addDays(-near), last.addDays(near)),
                [&](const std::vector<QVariant>& v) { in.entries.push_back(entryOf(v, true)); });
    }
    eachRow(db_, counterpartiesStatement(), [&](const std::vector<QVariant>& v) {
        Matcher::Counterparty c;
        c.codigo = v[0].toInt();
        c.nome = text(v[1]);
        c.cnpjCpf = text(v[2]);
        c.hasTaxaJuros = !v[3].isNull();
        c.taxaJuros = v[3].toDouble();
        in.counterparties.push_back(c);
    });
    eachRow(db_, rulesStatement(), [&](const std::vector<QVariant>& v) {
        const QString tipo = text(v[2]);
        // An empty type is kept as a null QChar, and otherwise only its first letter is kept.
        in.rules.push_back(
            {text(v[0]), v[1].toInt(), tipo.isEmpty() ? QChar() : tipo.at(0), v[3].toInt()});
    });
    eachRow(db_, accountsStatement(), [&](const std::vector<QVariant>& v) {
        in.accounts.push_back({v[0].toInt(), text(v[1]), text(v[2]), text(v[3])});
    });
    return in;
}

std::vector<DuplicateCheck::Imported> CandidateReader::importedLines(int account,
                                                                     const QDate& first,
                                                                     const QDate& last)
{
    std::vector<DuplicateCheck::Imported> out;
    eachRow(db_,
            QStringLiteral(
                "select L.CHAVE, L.DATA, L.VALOR_CENTAVOS, L.TEXTO, L.SITUACAO, I.IMPORTADO_EM "
                "from EXTRATO_LINHA L left join EXTRATO_IMPORTACAO I on I.ID = L.IMPORTACAO "
                "where L.CD_BANCO = %1 and L.DATA between %2 and %3")
                .arg(account)
                .arg(literal(first.addDays(-1)), literal(last.addDays(1))),
            [&](const std::vector<QVariant>& v) {
                const QString situation = text(v[4]);
                out.push_back({text(v[0]), v[1].toDate(), v[2].toLongLong(), v[3].toString(),
                               v[5].toDateTime(), situation.isEmpty() ? QChar() : situation.at(0)});
            });
    return out;
}

int CandidateReader::confirmedAccount(const QString& bankId, const QString& branchId,
                                      const QString& acctId)
{
    // A null result, meaning no confirmed account, converts to 0.
    return db_
        .selectValue(QStringLiteral("select CD_BANCO from CONTA_EXTRATO where BANKID = ? and "
                                    "BRANCHID = ? and ACCTID = ?"),
                     {bankId, branchId, acctId})
        .toInt();
}

CsvProfile CandidateReader::savedProfile(int account, const QString& header)
{
    QVariant mapping = db_.selectValue(
        QStringLiteral("select first 1 MAPEAMENTO from EXTRATO_PERFIL_CSV where CD_BANCO = ? and "
                       "CABECALHO = ? order by USADO_EM desc"),
        {account, header});
    QString cabecalho = header;
    // With no mapping for this exact header, the account's most recently used mapping is taken.
    // Its own header is kept so the caller can compare it.
    if (mapping.isNull()) {
        const QSqlDatabase c = db_.connection();
        QSqlQuery q(c);
        q.prepare(
            QStringLiteral("select first 1 MAPEAMENTO, CABECALHO from EXTRATO_PERFIL_CSV "
                           "where CD_BANCO = ? order by USADO_EM desc"));
        q.addBindValue(account);
        if (!q.exec())
            throw db_.error(q.lastError());
        // An account with no saved mapping gets an empty profile.
        if (!q.next())
            return CsvProfile();
        mapping = q.value(0);
        cabecalho = q.value(1).toString();
    }
    CsvProfile p = CsvProfile::fromText(mapping.toString());
    p.header = cabecalho;
    return p;
}

int CandidateReader::accountOfProfile(const QString& header)
{
    // The most recently used mapping for the header decides, and no match converts to 0.
    return db_
        .selectValue(QStringLiteral("select first 1 CD_BANCO from EXTRATO_PERFIL_CSV where "
                                    "CABECALHO = ? order by USADO_EM desc"),
                     {header})
        .toInt();
}
