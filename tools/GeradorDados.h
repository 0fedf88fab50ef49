/*
 * prepararBanco makes the file when it is missing and runs the bootstrap on it. gerar works on a
 * database that is already open: it commits whatever its shared transaction held, starts a fresh
 * one, brings accounts, counterparties and standard entries up to fixed sizes, inserts the
 * requested entries and commits once at the end. Each helper in detail throws DatabaseError on a
 * failed prepare, exec or generator call, so the first database error stops the run. All values
 * come from one Mersenne Twister engine drawn in a fixed order, so the seed, the rows already
 * present and the date given as hoje decide the data together.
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

namespace GeradorDados {

// What gerar returns: contas and fornecedores are totals read after the inserts (fornecedores
// without code 9999), fixos is the whole table's count, and lancamentos only what this call added.
struct Resumo {
    int fornecedores = 0;
    int contas = 0;
    int lancamentos = 0;
    int fixos = 0;
};

// Makes the delivered database at `path` when there is none, and brings its schema up to date.
inline void prepararBanco(const QString& path)
{
    Database::prepareEngineEnvironment();
    // A file that exists is left in place; only a missing one is created, and the bootstrap runs
    // on it in both cases.
    if (!QFileInfo::exists(path))
        createDeliveredDatabase(path);
    Database db(QStringLiteral("gerador-bootstrap"));
    db.open(path);
    // The bootstrap runs its statements through this record set on the same connection, closed
    // after it.
    RecordSet exec(db, QStringLiteral("ibSQLExec"));
    Bootstrap(db, exec).run();
    exec.close();
    db.close();
}

namespace detail {

// Every draw advances the one engine, so the output depends on the sequence of calls and not only
// on the seed: adding or removing a draw anywhere changes every value after it.
class Sorteio {
public:
    explicit Sorteio(quint32 semente) : rng_(semente) {}
    // Both bounds are inclusive: inteiro(0, 9) can give 0 and can give 9. de must not exceed ate.
    int inteiro(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(rng_); }
    // Passes when a draw from [0, 1) is below p: chance(0) never passes, chance(0.25) about once
    // in four.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    // Amounts spread over orders of magnitude, in whole cents.
    double valor(double de, double ate)
    {
        // Uniform on the logarithm, so each factor of ten gets about the same share: valor(8,
        // 3500) gives roughly as many values between 8 and 80 as between 350 and 3500. Both bounds
        // must be positive.
        const double x =
            std::exp(std::uniform_real_distribution<double>(std::log(de), std::log(ate))(rng_));
        // With x = 57.2381 this is round(5723.81) / 100 = 57.24.
        return std::round(x * 100) / 100;
    }
    template <typename T, size_t N>
    const T& um(const T (&lista)[N])
    {
        // N is taken from the array's type, so the index falls in 0 to N − 1.
        return lista[size_t(inteiro(0, int(N) - 1))];
    }
    QString digitos(int n)
    {
        QString s;
        // Digits are drawn one by one, so digitos(4) may give "0072", leading zeros and all.
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + inteiro(0, 9));
        return s;
    }

private:
    std::mt19937 rng_;
};

// The name and history lists are UTF-8 text, read with QString::fromUtf8 where they are picked.
const char* const kPrenomes[] = {
    "Ana",     "Maria",   "José",     "João",      "Antônio",  "Francisco", "Carlos",    "Paulo",
    "Pedro",   "Lucas",   "Luiz",     "Marcos",    "Luís",     "Gabriel",   "Rafael",    "Daniel",
    "Marcelo", "Bruno",   "Eduardo",  "Felipe",    "Juliana",  "Fernanda",  "Patrícia",  "Aline",
    "Adriana", "Camila",  "Amanda",   "Bruna",     "Jéssica",  "Letícia",   "Júlia",     "Luciana",
    "Vanessa", "Mariana", "Gabriela", "Sebastião", "Raimundo", "Conceição", "Aparecida", "Rita",
    "Sônia",   "Cláudio", "Sérgio"};
const char* const kSobrenomes[] = {
    "Silva",   "Santos",     "Oliveira", "Souza",     "Rodrigues", "Ferreira", "Alves",
    "Pereira", "Lima",       "Gomes",    "Costa",     "Ribeiro",   "Martins",  "Carvalho",
    "Almeida", "Lopes",      "Soares",   "Fernandes", "Vieira",    "Barbosa",  "Rocha",
    "Dias",    "Nascimento", "Andrade",  "Moreira",   "Nunes",     "Marques",  "Machado",
    "Mendes",  "Freitas",    "Cardoso",  "Ramos",     "Gonçalves", "Araújo",   "Teixeira",
    "Correia", "Monteiro",   "Batista"};
const char* const kRamos[] = {
    "Supermercado", "Farmácia",    "Padaria",     "Auto Posto",
    "Imobiliária",  "Escola",      "Clínica",     "Academia",
    "Construtora",  "Loja",        "Oficina",     "Restaurante",
    "Açougue",      "Papelaria",   "Pet Shop",    "Distribuidora",
    "Condomínio",   "Lanchonete",  "Ótica",       "Livraria",
    "Hortifruti",   "Laboratório", "Consultório", "Materiais de Construção",
    "Lavanderia"};
const char* const kNomesFantasia[] = {
    "São Jorge",    "Bom Jesus",    "Central",     "Estrela",    "Primavera",
    "Santa Luzia",  "Boa Vista",    "Ipê Amarelo", "Aurora",     "Nova Era",
    "Sol Nascente", "Santa Clara",  "Progresso",   "Bela Vista", "Dois Irmãos",
    "Esperança",    "Paraíso",      "Jardim",      "Vitória",    "Liberdade",
    "Horizonte",    "Três Poderes", "do Bairro",   "Popular",    "Santo Antônio"};
// Plain ASCII, read with fromLatin1 into the phone pattern.
const char* const kDdd[] = {"11", "21", "31", "41", "51", "61", "71", "81", "19", "27"};

// Histories for type 'P' entries.
const char* const kPagar[] = {"Aluguel",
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
const char* const kReceber[] = {
    "Salário",        "Aluguel recebido",  "Serviço prestado", "Venda de equipamento",
    "Reembolso",      "Décimo terceiro",   "Férias",           "Comissão de vendas",
    "Consultoria",    "Restituição do IR", "Pensão",           "Aula particular",
    "Venda de bolos", "Freelance"};
// Histories for type 'E' entries, whose amount may sit in either column.
const char* const kEmprestimo[] = {"Empréstimo pessoal",        "Empréstimo consignado",
                                   "Devolução de empréstimo",   "Adiantamento",
                                   "Empréstimo para a reforma", "Acerto com parente"};
// Picked for plan standard entries and for the instalment histories of some 'P' entries.
const char* const kPlanos[] = {
    "Financiamento do carro", "Financiamento da casa", "Prestação da geladeira",
    "Prestação do sofá",      "Consórcio da moto",     "Curso de inglês",
    "Parcelamento do IPTU",   "Empréstimo consignado", "Notebook",
    "Celular novo",           "Reforma da cozinha",    "Móveis planejados"};
// Histories of standard entries that are not plans; only "Salário" and "Aluguel recebido" become
// type 'R', by their prefixes.
const char* const kMensais[] = {
    "Aluguel",        "Condomínio",          "Conta de luz", "Conta de água", "Internet",
    "Plano de saúde", "Mensalidade escolar", "Academia",     "Salário",       "Aluguel recebido"};

// Form D splits each accented letter into a base letter and a combining mark, and the loop drops
// the marks: "João Araújo" becomes "Joao Araujo".
inline QString semAcento(QString s)
{
    s = s.normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : s)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

// The error names the statement as well as the driver's message.
inline QSqlQuery preparar(Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.prepare(sql))
        throw DatabaseError(sql + QStringLiteral(": ") + q.lastError().text());
    return q;
}

// Throws DatabaseError with the driver's message, stopping gerar before any further row.
inline void executar(QSqlQuery& q)
{
    if (!q.exec())
        throw DatabaseError(q.lastError().text());
}

// Advances the generator by quantos in one call and returns the first code of the block: from 40,
// gen_id(..., 10) returns 50, so 41 to 50 are reserved and 41 is returned. Callers only pass
// positive counts. A Firebird generator step is not undone by a rollback, so a failed run leaves a
// gap in the codes.
inline int reservar(Database& db, const char* gerador, int quantos)
{
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE")
                    .arg(QLatin1String(gerador))
                    .arg(quantos)) ||
        !q.next())
        throw DatabaseError(q.lastError().text());
    return q.value(0).toInt() - quantos + 1;  // the first of the reserved codes
}

// A null value that keeps type t, for binding an empty column of that type.
inline QVariant nulo(QMetaType::Type t)
{
    return QVariant(QMetaType(t));
}

}  // namespace detail

// Adds `quantidade` entries to the open database in one transaction, with about 200
// counterparties, 5 accounts and 50 standard entries (counterparties and standard entries are
// topped up to those numbers). Entries spread over the five years before `hoje` and the months
// up to the end of its year. The same seed gives the same data.
inline Resumo gerar(Database& db, int quantidade, quint32 semente = 1500,
                    QDate hoje = QDate::currentDate())
{
    using namespace detail;
    Sorteio s(semente);
    Resumo r;
    Transaction& tr = db.transaction();
    // Pending work on the shared transaction is committed first, then a new transaction holds
    // every row of this call until the final commit; a throw on the way skips that commit.
    tr.commit();
    tr.start();

    // Gives the first column of the first row as int, and throws when the query fails or yields no
    // row.
    auto contar = [&](const char* sql) {
        QSqlQuery q(db.connection());
        if (!q.exec(QLatin1String(sql)) || !q.next())
            throw DatabaseError(q.lastError().text());
        return q.value(0).toInt();
    };

    // Accounts: the seeded cash box and cards plus checking and savings accounts.
    const char* const contasNovas[] = {"CONTA CORRENTE", "POUPANÇA", "CONTA SALÁRIO"};
    // Adds accounts until BANCO holds five rows, at most the three of contasNovas: from 2 rows all
    // three are added, from 4 only "CONTA CORRENTE", from 5 or more none.
    for (int i = contar("select count(*) from BANCO"), k = 0; i < 5 && k < 3; ++i, ++k) {
        // The code is taken from GEN_BANCO_ID inside the insert itself; the other tables get
        // theirs from reserved blocks.
        QSqlQuery q = preparar(
            db, QStringLiteral("insert into BANCO (CD_BANCO, BANCO, AGENCIA, NUMEROCONTA, LIMITE, "
                               "DATAABERTURA, SALDOINICIAL, CAIXA) values "
                               "(gen_id(GEN_BANCO_ID, 1), ?, ?, ?, ?, ?, ?, 'N')"));
        q.addBindValue(QString::fromUtf8(contasNovas[k]));
        q.addBindValue(s.digitos(4));
        q.addBindValue(s.digitos(5) + QLatin1Char('-') + s.digitos(1));
        // A limit in steps of 500, from 0 to 5000.
        q.addBindValue(double(s.inteiro(0, 10) * 500));
        // Opened 6 to 15 years before hoje.
        q.addBindValue(hoje.addYears(-s.inteiro(6, 15)));
        q.addBindValue(s.valor(100, 5000));
        executar(q);
    }
    QList<int> contas;
    {
        QSqlQuery q(db.connection());
        // All accounts, old and new, in code order, so front() is the lowest code.
        q.exec(QStringLiteral("select CD_BANCO from BANCO order by CD_BANCO"));
        while (q.next())
            contas << q.value(0).toInt();
    }
    // Read after the inserts: the table's total, not the number added.
    r.contas = int(contas.size());

    // Counterparties.
    QSet<QString> nomes;
    {
        QSqlQuery q(db.connection());
        // Names already present are loaded so that new ones repeat neither the table nor one
        // another.
        q.exec(QStringLiteral("select NOME from FORNECEDOR"));
        while (q.next())
            nomes.insert(q.value(0).toString());
    }
    // Brings the names up to 200: with 150 present, 50 are added; with 200 or more, none, and no
    // block is reserved.
    const int novos = std::max(0, 200 - int(nomes.size()));
    int codigo = novos > 0 ? reservar(db, "GEN_FORNECEDOR_ID", novos) : 0;
    {
        // Prepared once and reused for every new row, with new values bound each pass.
        QSqlQuery q = preparar(db, QStringLiteral("insert into FORNECEDOR (CODIGO, NOME, TELEFONE, "
                                                  "EMAIL, TAXA_JUROS, CNPJ_CPF) values "
                                                  "(?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < novos; ++i) {
            // About 55% are companies, named branch plus trade name; the rest are people with one
            // or two surnames.
            const bool empresa = s.chance(0.55);
            QString nome;
            // Only 25 × 25 = 625 company names exist, so a repeated one is drawn again until the
            // name is new.
            do {
                nome = empresa ? QString::fromUtf8(s.um(kRamos)) + QLatin1Char(' ') +
                                     QString::fromUtf8(s.um(kNomesFantasia))
                               : QString::fromUtf8(s.um(kPrenomes)) + QLatin1Char(' ') +
                                     QString::fromUtf8(s.um(kSobrenomes)) +
                                     (s.chance(0.5)
                                          ? QLatin1Char(' ') + QString::fromUtf8(s.um(kSobrenomes))
                                          : QString());
                // Cut to 32 characters and trimmed before the check, so uniqueness holds on what
                // is stored: "Materiais de Construção Santo Antônio" is stored as "Materiais de
                // Construção Santo An".
                nome = nome.left(32).trimmed();
            } while (nomes.contains(nome));
            nomes.insert(nome);
            // Lower case, accents dropped, spaces turned into dots: "José Souza Lima" gives
            // "jose.souza.lima".
            QString email = semAcento(nome).toLower();
            email.replace(QLatin1Char(' '), QLatin1Char('.'));
            q.addBindValue(codigo++);
            q.addBindValue(nome);
            // A mobile-style number: area code in brackets, a 9, then two groups of four digits.
            q.addBindValue(QStringLiteral("(%1) 9%2-%3")
                               .arg(QString::fromLatin1(s.um(kDdd)), s.digitos(4), s.digitos(4)));
            // About 60% get an address; the rest a typed null string.
            q.addBindValue(s.chance(0.6) ? QVariant(email + QStringLiteral("@exemplo.com.br"))
                                         : nulo(QMetaType::QString));
            // About 30% get a rate from 0.00 to 8.00 in steps of 0.01; the rest a typed null.
            q.addBindValue(s.chance(0.3) ? QVariant(s.inteiro(0, 800) / 100.0)
                                         : nulo(QMetaType::Double));
            // Companies get the 2.3.3/0001-2 digit pattern and people the 3.3.3-2 one; the check
            // digits are random like the others.
            q.addBindValue(empresa
                               ? QStringLiteral("%1.%2.%3/0001-%4")
                                     .arg(s.digitos(2), s.digitos(3), s.digitos(3), s.digitos(2))
                               : QStringLiteral("%1.%2.%3-%4")
                                     .arg(s.digitos(3), s.digitos(3), s.digitos(3), s.digitos(2)));
            executar(q);
        }
    }
    QList<int> fornecedores;
    {
        QSqlQuery q(db.connection());
        // Code 9999 stays out of the pool that entries are spread over.
        q.exec(QStringLiteral("select CODIGO from FORNECEDOR where CODIGO <> 9999"));
        while (q.next())
            fornecedores << q.value(0).toInt();
    }
    r.fornecedores = int(fornecedores.size());
    // fornecedor() needs at least one code to draw from.
    if (fornecedores.isEmpty())
        throw DatabaseError(QStringLiteral("nenhum fornecedor"));
    auto fornecedor = [&] {
        // A few counterparties get most of the entries, as in a real household.
        const int n = int(fornecedores.size());
        // 60% of draws fall on the first 25 codes in the order the query gave them (all of them
        // when there are fewer), the rest on any: with 200 counterparties each of those 25 gets
        // about 0.6/25 + 0.4/200 = 2.6% of rows, each of the others 0.2%.
        const int i = s.chance(0.6) ? s.inteiro(0, std::min(n, 25) - 1) : s.inteiro(0, n - 1);
        return fornecedores[i];
    };
    auto conta = [&] {
        // 35% go to the lowest code and the rest spread over all accounts, that one included; with
        // five accounts it gets about 0.35 + 0.65/5 = 48% of rows.
        return s.chance(0.35) ? contas.front() : contas[s.inteiro(0, int(contas.size()) - 1)];
    };

    // Standard entries, some with instalment plans.
    const int fixosNovos = std::max(0, 50 - contar("select count(*) from TITULOS_FIXOS"));
    // Brings TITULOS_FIXOS up to 50 rows by count, not by name, reserving codes only for the
    // missing ones.
    codigo = fixosNovos > 0 ? reservar(db, "GEN_TITULOS_FIXOS_ID", fixosNovos) : 0;
    {
        // Standard entries always get EFETIVADO 'N' and a null PAGO_PARCIAL.
        QSqlQuery q = preparar(
            db, QStringLiteral("insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, "
                               "VALOR_PAGO, VALOR_RECEBIDO, HISTORICO, EFETIVADO, PAGO_PARCIAL, "
                               "PARCELAS, PARCELA_ATUAL, BANCO) values "
                               "(?, ?, ?, ?, ?, ?, ?, 'N', null, ?, ?, ?)"));
        for (int i = 0; i < fixosNovos; ++i) {
            // About 60% are plans, all of type 'P'; the rest are monthly items.
            const bool plano = s.chance(0.6);
            const QString historico = QString::fromUtf8(plano ? s.um(kPlanos) : s.um(kMensais));
            const bool receber = !plano && (historico.startsWith(QLatin1String("Salário")) ||
                                            historico.startsWith(QLatin1String("Aluguel rec")));
            static const int kParcelas[] = {6, 10, 12, 18, 24, 36, 48, 60};
            // Plans run 6 to 60 instalments; PARCELA_ATUAL is then drawn from 0 to parcelas, both
            // ends included.
            const int parcelas = plano ? s.um(kParcelas) : 0;
            q.addBindValue(codigo++);
            q.addBindValue(fornecedor());
            q.addBindValue(QString(receber ? QLatin1Char('R') : QLatin1Char('P')));
            // A day from 1 to 28 of January of hoje's year.
            q.addBindValue(QDate(hoje.year(), 1, s.inteiro(1, 28)));
            // The standard entry's amount sits in VALOR_PAGO whatever its type.
            q.addBindValue(receber ? s.valor(1200, 9000) : s.valor(40, 2500));
            // VALOR_RECEBIDO is left null for both types.
            q.addBindValue(nulo(QMetaType::Double));
            q.addBindValue(historico);
            q.addBindValue(plano ? QVariant(parcelas) : nulo(QMetaType::Int));
            q.addBindValue(plano ? QVariant(s.inteiro(0, parcelas)) : nulo(QMetaType::Int));
            q.addBindValue(conta());
            executar(q);
        }
    }
    // The table's total after the inserts: 50, or more if it held more already.
    r.fixos = contar("select count(*) from TITULOS_FIXOS");

    // Entries.
    const QDate inicio(hoje.year() - 5, 1, 1);
    // Six calendar years: the five before hoje's year and the whole current one, months after hoje
    // included.
    const QDate fim(hoje.year(), 12, 31);
    // inteiro(0, dias) reaches both ends, so the first and the last day can both be drawn.
    const int dias = int(inicio.daysTo(fim));
    // With quantidade 0 nothing is reserved and the loop below does nothing.
    codigo = quantidade > 0 ? reservar(db, "GEN_TITULOS_ID", quantidade) : 0;
    {
        QSqlQuery q = preparar(
            db, QStringLiteral("insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                               "VALOR_RECEBIDO, VALOR_INTEGRALIZADO, HISTORICO, EFETIVADO, "
                               "PAGO_PARCIAL, BANCO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QVariant semValor = nulo(QMetaType::Double);
        for (int i = 0; i < quantidade; ++i) {
            const QDate data = inicio.addDays(s.inteiro(0, dias));
            const int sorteio = s.inteiro(0, 99);
            // Draws 0–61 give 'P' (62%), 62–87 'R' (26%), 88–99 'E' (12%).
            const char tipo = sorteio < 62 ? 'P' : sorteio < 88 ? 'R' : 'E';
            double valor = 0;
            QString historico;
            bool pago = true;  // which column holds the amount
            switch (tipo) {
                case 'P':
                    valor = s.valor(8, 3500);
                    historico = QString::fromUtf8(s.um(kPagar));
                    break;
                case 'R':
                    valor = s.valor(150, 12000);
                    historico = QString::fromUtf8(s.um(kReceber));
                    pago = false;
                    break;
                default:
                    valor = s.valor(100, 8000);
                    historico = QString::fromUtf8(s.um(kEmprestimo));
                    // For a loan either column may take the amount, with even odds.
                    pago = s.chance(0.5);
                    break;
            }
            // A quarter get the entry's month, two digits, and year appended, as " 03/" followed
            // by the year.
            if (s.chance(0.25))
                historico += QStringLiteral(" %1/%2")
                                 .arg(data.month(), 2, 10, QLatin1Char('0'))
                                 .arg(data.year());
            else if (tipo == 'P' && s.chance(0.08)) {
                // An instalment replicated from a standard entry.
                const int n = s.inteiro(2, 24);
                // Reached only without a suffix: about 8% of those 'P' entries have their history
                // replaced by a plan name and "Parc.: k de n", n from 2 to 24 and k from 1 to n.
                historico = QString::fromUtf8(s.um(kPlanos)) +
                            QStringLiteral(" Parc.: %1 de %2").arg(s.inteiro(1, n)).arg(n);
            }
            // Past entries are mostly settled, the coming weeks' a few, the far future's hardly.
            const double settled = data < hoje.addDays(-10)  ? 0.9
                                   : data < hoje.addDays(30) ? 0.15
                                                             : 0.01;
            // Settlement odds by date: before hoje − 10 days 90%, before hoje + 30 days 15%, later
            // 1%.
            const bool efetivado = s.chance(settled);
            // A settled entry gets its whole amount as VALOR_INTEGRALIZADO; an open one null.
            QVariant integralizado = efetivado ? QVariant(valor) : semValor;
            QVariant parcial = semValor;
            // A fifth of open entries get a partial amount, stored as VALOR_INTEGRALIZADO and as
            // PAGO_PARCIAL, while EFETIVADO stays 'N'.
            if (!efetivado && s.chance(0.2)) {
                // The percentage works in cents: 250.00 at 37 gives round(9250) / 100 = 92.50.
                const double parte = std::round(valor * s.inteiro(10, 90)) / 100;
                integralizado = parte;
                parcial = parte;
            }
            // Eleven values, in the statement's column order, one per placeholder.
            q.addBindValue(codigo++);
            q.addBindValue(fornecedor());
            q.addBindValue(QString(QLatin1Char(tipo)));
            q.addBindValue(data);
            // One of the two amount columns gets valor, the other a typed null.
            q.addBindValue(pago ? QVariant(valor) : semValor);
            q.addBindValue(pago ? semValor : QVariant(valor));
            q.addBindValue(integralizado);
            q.addBindValue(historico);
            q.addBindValue(efetivado ? QStringLiteral("S") : QStringLiteral("N"));
            q.addBindValue(parcial);
            q.addBindValue(conta());
            executar(q);
        }
    }
    // All requested entries have been inserted once the loop ends, so this is the count asked for.
    r.lancamentos = quantidade;
    // A single commit for all rows of this call, accounts through entries.
    tr.commit();
    return r;
}

}  // namespace GeradorDados
