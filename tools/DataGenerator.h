/*
 * prepareDatabase readies the file and its schema. generate then writes into a database already
 * open, through its shared transaction: it commits whatever was pending, tops up accounts,
 * counterparties and standard entries to fixed sizes, inserts the requested entries and commits
 * once at the end. The helpers in detail turn each failed prepare, exec or generator call into a
 * DatabaseError, so generation stops at the first database error. Every value comes from one
 * Mersenne Twister engine drawn in a fixed order, so the seed, the rows already present and the
 * date passed as today together decide the result.
 */
#pragma once
// Realistic test data for a Tesourim database: counterparties with Brazilian names, accounts,
// years of entries to pay, to receive and loans, settled and open, and standard entries with
// instalment plans. Used by the `gerar_dados` command and by the benchmarks.
#include "storage/Bootstrap.h"
#include "storage/Database.h"
#include "base/DatabaseError.h"
#include "storage/DeliveredDatabase.h"
#include "storage/RecordSet.h"

#include <QDate>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <random>

namespace DataGenerator {

// The counts generate returns: accounts and counterparties are the totals found after the inserts
// (counterparties without code 9999), standardEntries is the whole table's count, and entries is
// only what this call added.
struct Summary {
    int counterparties = 0;
    int accounts = 0;
    int entries = 0;
    int standardEntries = 0;
};

// Makes the delivered database at `path` when there is none, and brings its schema up to date.
inline void prepareDatabase(const QString& path)
{
    Database::prepareEngineEnvironment();
    // An existing file is kept as it is; only a missing one is created, and either way the
    // bootstrap then runs on it.
    if (!QFileInfo::exists(path))
        createDeliveredDatabase(path);
    Database db(QStringLiteral("gerador-bootstrap"));
    db.open(path);
    // The bootstrap runs through this record set on the same connection, which is closed after it.
    RecordSet exec(db, QStringLiteral("ibSQLExec"));
    Bootstrap(db, exec).run();
    exec.close();
    db.close();
}

namespace detail {

// Each draw advances the single engine, so the data depend on the order of calls as well as the
// seed: one draw more or fewer anywhere shifts every value after it.
class RandomPicks {
public:
    explicit RandomPicks(quint32 seed) : rng_(seed) {}
    // Both bounds are included, so integer(0, 9) can return 0 or 9; low must not exceed high.
    int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    // Passes when a draw from [0, 1) falls below p, so chance(0) never passes and chance(0.25)
    // passes about one time in four.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    // Amounts spread over orders of magnitude, in whole cents.
    double amount(double low, double high)
    {
        // The draw is uniform on the logarithm, so each factor of ten is about equally likely:
        // amount(8, 3500) yields roughly as many values from 8 to 80 as from 350 to 3500. Both
        // bounds must be above zero.
        const double x =
            std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(rng_));
        // For x = 57.2381 this gives round(5723.81) / 100 = 57.24.
        return std::round(x * 100) / 100;
    }
    template <typename T, size_t N>
    const T& oneOf(const T (&list)[N])
    {
        // N comes from the array's type, so the index is drawn from 0 to N − 1 and never runs past
        // the end.
        return list[size_t(integer(0, int(N) - 1))];
    }
    QString digits(int n)
    {
        QString s;
        // Each digit is drawn on its own, so leading zeros occur and digits(4) may return "0072".
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + integer(0, 9));
        return s;
    }

private:
    std::mt19937 rng_;
};

// The name and history lists hold UTF-8 text and are read through QString::fromUtf8 where they are
// picked.
const char* const kFirstNames[] = {
    "Ana",     "Maria",   "José",     "João",      "Antônio",  "Francisco", "Carlos",    "Paulo",
    "Pedro",   "Lucas",   "Luiz",     "Marcos",    "Luís",     "Gabriel",   "Rafael",    "Daniel",
    "Marcelo", "Bruno",   "Eduardo",  "Felipe",    "Juliana",  "Fernanda",  "Patrícia",  "Aline",
    "Adriana", "Camila",  "Amanda",   "Bruna",     "Jéssica",  "Letícia",   "Júlia",     "Luciana",
    "Vanessa", "Mariana", "Gabriela", "Sebastião", "Raimundo", "Conceição", "Aparecida", "Rita",
    "Sônia",   "Cláudio", "Sérgio"};
const char* const kSurnames[] = {
    "Silva",   "Santos",     "Oliveira", "Souza",     "Rodrigues", "Ferreira", "Alves",
    "Pereira", "Lima",       "Gomes",    "Costa",     "Ribeiro",   "Martins",  "Carvalho",
    "Almeida", "Lopes",      "Soares",   "Fernandes", "Vieira",    "Barbosa",  "Rocha",
    "Dias",    "Nascimento", "Andrade",  "Moreira",   "Nunes",     "Marques",  "Machado",
    "Mendes",  "Freitas",    "Cardoso",  "Ramos",     "Gonçalves", "Araújo",   "Teixeira",
    "Correia", "Monteiro",   "Batista"};
const char* const kTrades[] = {
    "Supermercado", "Farmácia",    "Padaria",     "Auto Posto",
    "Imobiliária",  "Escola",      "Clínica",     "Academia",
    "Construtora",  "Loja",        "Oficina",     "Restaurante",
    "Açougue",      "Papelaria",   "Pet Shop",    "Distribuidora",
    "Condomínio",   "Lanchonete",  "Ótica",       "Livraria",
    "Hortifruti",   "Laboratório", "Consultório", "Materiais de Construção",
    "Lavanderia"};
const char* const kTradeNames[] = {
    "São Jorge",    "Bom Jesus",    "Central",     "Estrela",    "Primavera",
    "Santa Luzia",  "Boa Vista",    "Ipê Amarelo", "Aurora",     "Nova Era",
    "Sol Nascente", "Santa Clara",  "Progresso",   "Bela Vista", "Dois Irmãos",
    "Esperança",    "Paraíso",      "Jardim",      "Vitória",    "Liberdade",
    "Horizonte",    "Três Poderes", "do Bairro",   "Popular",    "Santo Antônio"};
// Plain ASCII, read with fromLatin1 into the phone pattern.
const char* const kAreaCodes[] = {"11", "21", "31", "41", "51", "61", "71", "81", "19", "27"};

// Histories for type 'P' entries.
const char* const kToPay[] = {"Aluguel",
                              "Conta de luz",
                              "Conta de água",
                              "Telefone e internet",
                              "Supermercado",
                              "Farmácia",
                              "Combustível",
                              "Mensalidade escolar",
                              "Plano de saúde",
                              "Condomínio",
                              "IPTU",
                              "IPVA",
                              "Fatura do cartão",
                              "Manutenção do carro",
                              "Material de construção",
                              "Presente de aniversário",
                              "Academia",
                              "Seguro residencial",
                              "Gás de cozinha",
                              "Consulta médica",
                              "Dentista",
                              "Ração do cachorro",
                              "Conserto da geladeira",
                              "Material escolar",
                              "Feira",
                              "Padaria",
                              "Uber e ônibus",
                              "Streaming",
                              "Roupas",
                              "Viagem de férias"};
// Histories for type 'R' entries.
const char* const kToReceive[] = {
    "Salário",        "Aluguel recebido",  "Serviço prestado", "Venda de equipamento",
    "Reembolso",      "Décimo terceiro",   "Férias",           "Comissão de vendas",
    "Consultoria",    "Restituição do IR", "Pensão",           "Aula particular",
    "Venda de bolos", "Freelance"};
// Histories for type 'E' entries, whose amount may go to either column.
const char* const kLoans[] = {"Empréstimo pessoal",        "Empréstimo consignado",
                              "Devolução de empréstimo",   "Adiantamento",
                              "Empréstimo para a reforma", "Acerto com parente"};
// Used for plan standard entries and for the instalment histories of some 'P' entries.
const char* const kPlans[] = {
    "Financiamento do carro", "Financiamento da casa", "Prestação da geladeira",
    "Prestação do sofá",      "Consórcio da moto",     "Curso de inglês",
    "Parcelamento do IPTU",   "Empréstimo consignado", "Notebook",
    "Celular novo",           "Reforma da cozinha",    "Móveis planejados"};
// Histories of non-plan standard entries; of these only "Salário" and "Aluguel recebido" become
// type 'R', by their prefixes.
const char* const kMonthly[] = {
    "Aluguel",        "Condomínio",          "Conta de luz", "Conta de água", "Internet",
    "Plano de saúde", "Mensalidade escolar", "Academia",     "Salário",       "Aluguel recebido"};

// Form D splits an accented letter into its base and a combining mark, which the loop drops: "João
// Araújo" becomes "Joao Araujo".
inline QString withoutAccents(QString s)
{
    s = s.normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : s)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

// On failure the DatabaseError carries the statement text as well as the driver's message, so the
// broken statement is named.
inline QSqlQuery prepare(Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.prepare(sql))
        throw DatabaseError(sql + QStringLiteral(": ") + q.lastError().text());
    return q;
}

// Throws DatabaseError with the driver's message, which ends generate before any further row.
inline void execute(QSqlQuery& q)
{
    if (!q.exec())
        throw DatabaseError(q.lastError().text());
}

// Moves the generator forward by count in one call and returns the first code of the block: if it
// stood at 40, gen_id(..., 10) returns 50 and codes 41 to 50 belong to the caller. Callers only
// pass positive counts. A Firebird generator step is not undone by a rollback, so a failed run
// leaves a gap in the codes.
inline int reserveCodes(Database& db, const char* generator, int count)
{
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE")
                    .arg(QLatin1String(generator))
                    .arg(count)) ||
        !q.next())
        throw DatabaseError(q.lastError().text());
    return q.value(0).toInt() - count + 1;  // the first of the reserved codes
}

// A null value that still carries type t, for binding an empty column of that type.
inline QVariant null(QMetaType::Type t)
{
    return QVariant(QMetaType(t));
}

}  // namespace detail

// Adds `entryCount` entries to the open database in one transaction, with about 200
// counterparties, 5 accounts and 50 standard entries (counterparties and standard entries are
// topped up to those numbers). Entries spread over the five years before `today` and the months
// up to the end of its year. The same seed gives the same data.
inline Summary generate(Database& db, int entryCount, quint32 seed = 1500,
                        QDate today = QDate::currentDate())
{
    using namespace detail;
    RandomPicks s(seed);
    Summary r;
    Transaction& tr = db.transaction();
    // Whatever the shared transaction holds is committed first, then a fresh one takes every row
    // this call writes until the commit at the end; a throw midway skips that commit.
    tr.commit();
    tr.start();

    // Returns the first column of the first row as int, throwing when the query fails or returns
    // no row.
    auto countOf = [&](const char* sql) {
        QSqlQuery q(db.connection());
        if (!q.exec(QLatin1String(sql)) || !q.next())
            throw DatabaseError(q.lastError().text());
        return q.value(0).toInt();
    };

    // Accounts: the seeded cash box and cards plus checking and savings accounts.
    const char* const newAccounts[] = {"CONTA CORRENTE", "POUPANÇA", "CONTA SALÁRIO"};
    // Adds accounts until BANCO has five rows, but never more than the three names in newAccounts:
    // from 2 rows it adds all three, from 4 only "CONTA CORRENTE", from 5 or more none.
    for (int i = countOf("select count(*) from BANCO"), k = 0; i < 5 && k < 3; ++i, ++k) {
        // The code comes from GEN_BANCO_ID inside the statement, unlike the other tables, whose
        // codes are reserved in blocks.
        QSqlQuery q = prepare(
            db, QStringLiteral("insert into BANCO (CD_BANCO, BANCO, AGENCIA, NUMEROCONTA, LIMITE, "
                               "DATAABERTURA, SALDOINICIAL, CAIXA) values "
                               "(gen_id(GEN_BANCO_ID, 1), ?, ?, ?, ?, ?, ?, 'N')"));
        q.addBindValue(QString::fromUtf8(newAccounts[k]));
        q.addBindValue(s.digits(4));
        q.addBindValue(s.digits(5) + QLatin1Char('-') + s.digits(1));
        // A limit in steps of 500, from 0 to 5000.
        q.addBindValue(double(s.integer(0, 10) * 500));
        // Opened 6 to 15 years before today.
        q.addBindValue(today.addYears(-s.integer(6, 15)));
        q.addBindValue(s.amount(100, 5000));
        execute(q);
    }
    QList<int> accounts;
    {
        QSqlQuery q(db.connection());
        // Every account, old and new, in code order, so front() is the lowest code.
        q.exec(QStringLiteral("select CD_BANCO from BANCO order by CD_BANCO"));
        while (q.next())
            accounts << q.value(0).toInt();
    }
    // Counted after the inserts: the table's total, not the number added.
    r.accounts = int(accounts.size());

    // Counterparties.
    QSet<QString> names;
    {
        QSqlQuery q(db.connection());
        // Existing names are loaded so that new ones repeat neither the table nor each other.
        q.exec(QStringLiteral("select NOME from FORNECEDOR"));
        while (q.next())
            names.insert(q.value(0).toString());
    }
    // Tops up to 200 names: with 150 present, 50 are added; with 200 or more, none, and no codes
    // are reserved.
    const int newCounterparties = std::max(0, 200 - int(names.size()));
    int code = newCounterparties > 0 ? reserveCodes(db, "GEN_FORNECEDOR_ID", newCounterparties) : 0;
    {
        // Prepared once and reused for every new row, with fresh values bound on each pass.
        QSqlQuery q = prepare(db, QStringLiteral("insert into FORNECEDOR (CODIGO, NOME, TELEFONE, "
                                                 "EMAIL, TAXA_JUROS, CNPJ_CPF) values "
                                                 "(?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < newCounterparties; ++i) {
            // About 55% are companies, named trade plus trade name; the rest are people with one
            // or two surnames.
            const bool company = s.chance(0.55);
            QString name;
            // Company names have only 25 × 25 = 625 combinations, so a repeat is drawn again until
            // a new name comes up.
            do {
                name = company ? QString::fromUtf8(s.oneOf(kTrades)) + QLatin1Char(' ') +
                                     QString::fromUtf8(s.oneOf(kTradeNames))
                               : QString::fromUtf8(s.oneOf(kFirstNames)) + QLatin1Char(' ') +
                                     QString::fromUtf8(s.oneOf(kSurnames)) +
                                     (s.chance(0.5)
                                          ? QLatin1Char(' ') + QString::fromUtf8(s.oneOf(kSurnames))
                                          : QString());
                // Cut to 32 characters and trimmed before the check, so uniqueness holds for the
                // stored form: "Materiais de Construção Santo Antônio" is kept as "Materiais de
                // Construção Santo An".
                name = name.left(32).trimmed();
            } while (names.contains(name));
            names.insert(name);
            // Lower case, accents dropped and spaces turned into dots: "José Souza Lima" gives
            // "jose.souza.lima".
            QString email = withoutAccents(name).toLower();
            email.replace(QLatin1Char(' '), QLatin1Char('.'));
            q.addBindValue(code++);
            q.addBindValue(name);
            // A mobile-style number: the area code in brackets, a 9, then two groups of four
            // digits.
            q.addBindValue(
                QStringLiteral("(%1) 9%2-%3")
                    .arg(QString::fromLatin1(s.oneOf(kAreaCodes)), s.digits(4), s.digits(4)));
            // About 60% get an address; the rest a typed null string.
            q.addBindValue(s.chance(0.6) ? QVariant(email + QStringLiteral("@exemplo.com.br"))
                                         : null(QMetaType::QString));
            // About 30% get a rate from 0.00 to 8.00 in steps of 0.01; the rest a typed null.
            q.addBindValue(s.chance(0.3) ? QVariant(s.integer(0, 800) / 100.0)
                                         : null(QMetaType::Double));
            // Companies get the 2.3.3/0001-2 digit pattern, people the 3.3.3-2 one; the check
            // digits are drawn like the rest, not computed.
            q.addBindValue(company ? QStringLiteral("%1.%2.%3/0001-%4")
                                         .arg(s.digits(2), s.digits(3), s.digits(3), s.digits(2))
                                   : QStringLiteral("%1.%2.%3-%4")
                                         .arg(s.digits(3), s.digits(3), s.digits(3), s.digits(2)));
            execute(q);
        }
    }
    QList<int> counterparties;
    {
        QSqlQuery q(db.connection());
        // Code 9999 is left out of the pool that entries are spread over.
        q.exec(QStringLiteral("select CODIGO from FORNECEDOR where CODIGO <> 9999"));
        while (q.next())
            counterparties << q.value(0).toInt();
    }
    r.counterparties = int(counterparties.size());
    // counterparty() needs at least one code to pick from.
    if (counterparties.isEmpty())
        throw DatabaseError(QStringLiteral("nenhum fornecedor"));
    auto counterparty = [&] {
        // A few counterparties get most of the entries, as in a real household.
        const int n = int(counterparties.size());
        // 60% of draws go to the first 25 codes as the query returned them (all of them when there
        // are fewer), the rest to any: with 200 counterparties each of those 25 gets about 0.6/25
        // + 0.4/200 = 2.6% of rows, each other one 0.2%.
        const int i = s.chance(0.6) ? s.integer(0, std::min(n, 25) - 1) : s.integer(0, n - 1);
        return counterparties[i];
    };
    auto account = [&] {
        // 35% go to the lowest code, the rest spread over all accounts, that one included, which
        // with five accounts gives it about 0.35 + 0.65/5 = 48% of rows.
        return s.chance(0.35) ? accounts.front() : accounts[s.integer(0, int(accounts.size()) - 1)];
    };

    // Standard entries, some with instalment plans.
    const int newStandard = std::max(0, 50 - countOf("select count(*) from TITULOS_FIXOS"));
    // Tops TITULOS_FIXOS up to 50 rows by count, not by name; a block is reserved only for the
    // missing ones.
    code = newStandard > 0 ? reserveCodes(db, "GEN_TITULOS_FIXOS_ID", newStandard) : 0;
    {
        // Standard entries are always written with EFETIVADO 'N' and a null PAGO_PARCIAL.
        QSqlQuery q = prepare(
            db, QStringLiteral("insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, "
                               "VALOR_PAGO, VALOR_RECEBIDO, HISTORICO, EFETIVADO, PAGO_PARCIAL, "
                               "PARCELAS, PARCELA_ATUAL, BANCO) values "
                               "(?, ?, ?, ?, ?, ?, ?, 'N', null, ?, ?, ?)"));
        for (int i = 0; i < newStandard; ++i) {
            // About 60% are plans, all of type 'P'; the others are monthly items.
            const bool plan = s.chance(0.6);
            const QString history = QString::fromUtf8(plan ? s.oneOf(kPlans) : s.oneOf(kMonthly));
            const bool receive = !plan && (history.startsWith(QLatin1String("Salário")) ||
                                           history.startsWith(QLatin1String("Aluguel rec")));
            static const int kInstalments[] = {6, 10, 12, 18, 24, 36, 48, 60};
            // A plan length from 6 to 60; PARCELA_ATUAL is then drawn from 0 to that length, both
            // ends included.
            const int instalments = plan ? s.oneOf(kInstalments) : 0;
            q.addBindValue(code++);
            q.addBindValue(counterparty());
            q.addBindValue(QString(receive ? QLatin1Char('R') : QLatin1Char('P')));
            // A day from 1 to 28 of January of today's year.
            q.addBindValue(QDate(today.year(), 1, s.integer(1, 28)));
            // The standard entry's amount sits in VALOR_PAGO whatever its type.
            q.addBindValue(receive ? s.amount(1200, 9000) : s.amount(40, 2500));
            // VALOR_RECEBIDO stays null for both types.
            q.addBindValue(null(QMetaType::Double));
            q.addBindValue(history);
            q.addBindValue(plan ? QVariant(instalments) : null(QMetaType::Int));
            q.addBindValue(plan ? QVariant(s.integer(0, instalments)) : null(QMetaType::Int));
            q.addBindValue(account());
            execute(q);
        }
    }
    // The table's total after the inserts: 50, or more if it already held more.
    r.standardEntries = countOf("select count(*) from TITULOS_FIXOS");

    // Entries.
    const QDate first(today.year() - 5, 1, 1);
    // Six calendar years in all: the five before today's year and the whole current one, months
    // after today included.
    const QDate last(today.year(), 12, 31);
    // integer(0, days) reaches both ends, so an entry may fall on the first or the last day.
    const int days = int(first.daysTo(last));
    // With entryCount 0 no block is reserved and the loop below does nothing.
    code = entryCount > 0 ? reserveCodes(db, "GEN_TITULOS_ID", entryCount) : 0;
    {
        QSqlQuery q = prepare(
            db, QStringLiteral("insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                               "VALOR_RECEBIDO, VALOR_INTEGRALIZADO, HISTORICO, EFETIVADO, "
                               "PAGO_PARCIAL, BANCO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QVariant noAmount = null(QMetaType::Double);
        for (int i = 0; i < entryCount; ++i) {
            const QDate date = first.addDays(s.integer(0, days));
            const int roll = s.integer(0, 99);
            // Rolls 0–61 give 'P' (62%), 62–87 'R' (26%), 88–99 'E' (12%).
            const char type = roll < 62 ? 'P' : roll < 88 ? 'R' : 'E';
            double amount = 0;
            QString history;
            bool inPayColumn = true;  // which column holds the amount
            switch (type) {
                case 'P':
                    amount = s.amount(8, 3500);
                    history = QString::fromUtf8(s.oneOf(kToPay));
                    break;
                case 'R':
                    amount = s.amount(150, 12000);
                    history = QString::fromUtf8(s.oneOf(kToReceive));
                    inPayColumn = false;
                    break;
                default:
                    amount = s.amount(100, 8000);
                    history = QString::fromUtf8(s.oneOf(kLoans));
                    // A loan's amount lands in either column with even odds.
                    inPayColumn = s.chance(0.5);
                    break;
            }
            // A quarter get the entry's zero-padded month and its year appended, such as " 03/"
            // followed by the year.
            if (s.chance(0.25))
                history += QStringLiteral(" %1/%2")
                               .arg(date.month(), 2, 10, QLatin1Char('0'))
                               .arg(date.year());
            else if (type == 'P' && s.chance(0.08)) {
                // An instalment replicated from a standard entry.
                const int n = s.integer(2, 24);
                // Reached only when no suffix was added: about 8% of the remaining 'P' entries
                // have their history replaced by a plan name and "Parc.: k de n", with n from 2 to
                // 24 and k from 1 to n.
                history = QString::fromUtf8(s.oneOf(kPlans)) +
                          QStringLiteral(" Parc.: %1 de %2").arg(s.integer(1, n)).arg(n);
            }
            // Past entries are mostly settled, the coming weeks' a few, the far future's hardly.
            const double settled = date < today.addDays(-10)  ? 0.9
                                   : date < today.addDays(30) ? 0.15
                                                              : 0.01;
            // Settlement odds by date: before today − 10 days 90%, before today + 30 days 15%,
            // later 1%.
            const bool isSettled = s.chance(settled);
            // A settled entry carries its whole amount as VALOR_INTEGRALIZADO; an open one has
            // null there.
            QVariant settledAmount = isSettled ? QVariant(amount) : noAmount;
            QVariant partial = noAmount;
            // A fifth of open entries get a partial amount, written both as VALOR_INTEGRALIZADO
            // and as PAGO_PARCIAL, while EFETIVADO stays 'N'.
            if (!isSettled && s.chance(0.2)) {
                // The percentage is applied in cents: 250.00 at 37 gives round(9250) / 100 =
                // 92.50.
                const double part = std::round(amount * s.integer(10, 90)) / 100;
                settledAmount = part;
                partial = part;
            }
            // Eleven values in the statement's column order, one for each placeholder.
            q.addBindValue(code++);
            q.addBindValue(counterparty());
            q.addBindValue(QString(QLatin1Char(type)));
            q.addBindValue(date);
            // Exactly one of the two amount columns gets the amount; the other gets a typed null.
            q.addBindValue(inPayColumn ? QVariant(amount) : noAmount);
            q.addBindValue(inPayColumn ? noAmount : QVariant(amount));
            q.addBindValue(settledAmount);
            q.addBindValue(history);
            q.addBindValue(isSettled ? QStringLiteral("S") : QStringLiteral("N"));
            q.addBindValue(partial);
            q.addBindValue(account());
            execute(q);
        }
    }
    // Every requested entry has been inserted once the loop finishes, so this is the count asked
    // for.
    r.entries = entryCount;
    // One commit for everything this call wrote, from accounts to entries.
    tr.commit();
    return r;
}

}  // namespace DataGenerator
