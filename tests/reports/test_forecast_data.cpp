// The forecast's reads: on a connection and thread of their own, the same forecast as the pure
// function over every row, the open entries read through their index, no statement when a choice
// changes; and the choices kept in the settings file.
#include "PlainRows.h"
#include "ReportsFixture.h"
#include "TempDatabase.h"
#include "TestDesktop.h"

#include "base/IniFile.h"
#include "reports/ForecastData.h"
#include "reports/ForecastSettings.h"
#include "standard/StandardEntries.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <ibase.h>

#include <cstring>

namespace {

using Kind = ForecastEvent::Kind;

// The plan the engine chooses for a statement, prepared on an attachment of its own.
QString planOf(const QString& path, const QString& sql)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // The loop compares pointers, not text, to pick the tag: Database::kUser gets
    // isc_dpb_user_name and the other item gets isc_dpb_password. Each item is written as a tag
    // byte, a one-byte length and then its bytes.
    for (const char* item : {Database::kUser, Database::kPassword}) {
        dpb.append(char(item == Database::kUser ? isc_dpb_user_name : isc_dpb_password));
        dpb.append(char(std::strlen(item)));
        dpb.append(item);
    }
    // encodeName gives the path in the local file-name encoding, as the bytes the attach call
    // takes with a separate length.
    const QByteArray name = QFile::encodeName(path);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    QString plan;
    // A nonzero status from attach ends early with a message in place of a plan, so a test
    // comparing plans fails showing that text.
    if (isc_attach_database(status, short(name.size()), name.constData(), &db, short(dpb.size()),
                            dpb.constData()))
        return QStringLiteral("attach failed");
    const QByteArray text = sql.toUtf8();
    char item = isc_info_sql_get_plan;
    char answer[4096]{};
    // The chain short-circuits, so the first call returning a nonzero status skips the rest. Any
    // failure, or an answer whose first byte is not the plan item, yields "prepare failed". The
    // statement is only prepared, never executed, so the plan needs no rows.
    if (!isc_start_transaction(status, &tr, 1, &db, 0, nullptr) &&
        !isc_dsql_allocate_statement(status, &db, &stmt) &&
        !isc_dsql_prepare(status, &tr, &stmt, 0, text.constData(), SQL_DIALECT_V6, nullptr) &&
        !isc_dsql_sql_info(status, &stmt, 1, &item, short(sizeof answer), answer) &&
        answer[0] == isc_info_sql_get_plan) {
        // The info buffer holds the item byte, then a two-byte length decoded with
        // isc_vax_integer, then the plan text, which therefore starts at offset 3.
        const int length = int(isc_vax_integer(answer + 1, 2));
        plan = QString::fromUtf8(answer + 3, length).trimmed();
    } else {
        plan = QStringLiteral("prepare failed");
    }
    // Cleanup uses a status array of its own, and its results are not checked. Only the handles
    // that were obtained are released: the statement first, then the transaction, then the
    // attachment.
    ISC_STATUS_ARRAY ignored{};
    if (stmt)
        isc_dsql_free_statement(ignored, &stmt, DSQL_drop);
    if (tr)
        isc_commit_transaction(ignored, &tr);
    isc_detach_database(ignored, &db);
    return plan;
}

// Loads and waits; the message of a failure, or empty.
QString loadAndWait(ForecastData& data, const QString& database, const QDate& today)
{
    // The spies are attached before load, so a signal that arrives quickly is not missed.
    QSignalSpy loaded(&data, &ForecastData::loaded);
    QSignalSpy failed(&data, &ForecastData::failed);
    data.load(database, today);
    // Polls at most 300 waits of 100 ms, about 30 seconds, and stops as soon as either signal has
    // been seen. Each wait runs the event loop, so signals queued from the worker thread get
    // delivered.
    for (int i = 0; i < 300 && loaded.isEmpty() && failed.isEmpty(); ++i)
        loaded.wait(100);
    // A failure wins over a load that also arrived; the failed signal's first argument is taken as
    // the message.
    if (!failed.isEmpty())
        return failed.front().front().toString();
    return loaded.isEmpty() ? QStringLiteral("timed out") : QString();
}

// Two forecasts are the same to the user: lines, rows, headline and notes.
void expectSame(const ForecastResult& a, const ForecastResult& b)
{
    // Accounts and events are compared position by position, so the same items in another order
    // count as different. The size asserts stop before indexing past the shorter list.
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.daily, b.daily);
    EXPECT_EQ(a.headline, b.headline);
    EXPECT_EQ(a.notes, b.notes);
    ASSERT_EQ(a.accounts.size(), b.accounts.size());
    for (size_t i = 0; i < a.accounts.size(); ++i) {
        EXPECT_EQ(a.accounts[i].code, b.accounts[i].code);
        EXPECT_EQ(a.accounts[i].daily, b.accounts[i].daily) << a.accounts[i].code;
        EXPECT_EQ(a.accounts[i].balance, b.accounts[i].balance) << a.accounts[i].code;
    }
    ASSERT_EQ(a.events.size(), b.events.size());
    for (size_t i = 0; i < a.events.size(); ++i) {
        const ForecastEvent &x = a.events[i], &y = b.events[i];
        EXPECT_EQ(int(x.kind), int(y.kind)) << i;
        EXPECT_EQ(x.date, y.date) << i;
        EXPECT_EQ(x.account, y.account) << i;
        EXPECT_EQ(x.amount, y.amount) << i;
        EXPECT_EQ(x.description, y.description) << i;
        EXPECT_EQ(x.count, y.count) << i;
        EXPECT_EQ(x.balance, y.balance) << i;
    }
}

// For each horizon of 30, 90 and 180 days, one choice has no account and one is added per account
// in the input. Two more follow at the last horizon (180) with no account: overdue excluded, then
// standard excluded as well. With 4 accounts that is 3×5+2 = 17 choices.
std::vector<ForecastOptions> someOptions(const ForecastInput& in)
{
    std::vector<ForecastOptions> all;
    ForecastOptions o;
    for (int horizon : {30, 90, 180}) {
        o.horizon = horizon;
        // The reset is needed because the previous horizon's inner loop left the last account set
        // in o.
        o.account.reset();
        all.push_back(o);
        for (const AccountRow& a : in.accounts) {
            o.account = a.code;
            all.push_back(o);
        }
    }
    o.account.reset();
    o.includeOverdue = false;
    all.push_back(o);
    o.includeStandard = false;
    all.push_back(o);
    return all;
}

// Each test gets a temporary database of its own; the fixed date is the reference "today" that
// rows are generated around.
class ForecastReads : public ::testing::Test {
protected:
    TempDatabase temp;
    const QDate hoje{2026, 6, 15};
};

}  // namespace

TEST_F(ForecastReads, GiveTheForecastOfEveryRowAndNoStatementWhenAChoiceChanges)
{
    PlainRows::generate(temp, 3000, hoje);
    ForecastData data;
    // One ForecastData is reloaded for a day after, a day before and the reference day itself.
    // Each reload must therefore replace whatever the previous load kept.
    for (const QDate& today : {hoje.addDays(37), hoje.addDays(-20), hoje}) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        ASSERT_EQ(loadAndWait(data, temp.path(), today), QString());
        // The count taken right after loading is the baseline; computing with every choice
        // afterwards must leave it unchanged.
        const int statements = data.statementsRun();
        ForecastInput plain;
        {
            // The plain connection is scoped so it closes before the comparisons run.
            PlainRows::Connection c(temp.path());
            plain = PlainRows::input(c.db, today);
        }
        // The reads keep far fewer rows than there are.
        EXPECT_LT(data.input().entries.size() * 4, plain.entries.size());
        for (const ForecastOptions& o : someOptions(plain)) {
            SCOPED_TRACE(QStringLiteral("conta %1, %2 dias, padrão %3, vencidos %4")
                             .arg(o.account.value_or(0))
                             .arg(o.horizon)
                             .arg(o.includeStandard)
                             .arg(o.includeOverdue)
                             .toStdString());
            // Each choice computed from the loaded rows must match the pure function run over all
            // rows, field by field.
            expectSame(data.compute(o), Forecast::compute(plain, o));
        }
        EXPECT_EQ(data.statementsRun(), statements);
    }
    // The generated rows reach the paths that matter: overdue sums, payments a bank statement
    // dates after today, months already produced, entries beyond the rows read.
    const ForecastInput& in = data.input();
    // From here on, data.input() is the one kept from the last load, the one on the reference day.
    EXPECT_FALSE(in.marks.empty());
    int overdue = 0, beyond = 0, undated = 0;
    // Totals over all accounts; each must be positive for the comparisons above to have covered
    // overdue sums, later-dated payments and undated entries.
    for (const auto& [code, s] : in.sums) {
        overdue += s.overduePayCount + s.overdueReceiveCount;
        beyond += s.beyond;
        undated += s.undated;
    }
    EXPECT_GT(overdue, 0);
    EXPECT_GT(beyond, 0);
    EXPECT_GT(undated, 0);

    // Expanded, an overdue row lists the entries it sums, from the database.
    const ForecastResult all = data.compute(ForecastOptions{});
    // Default options; of the resulting events, only overdue pay and overdue receive rows are
    // expanded.
    int checked = 0;
    for (const ForecastEvent& row : all.events) {
        if (row.kind != Kind::OverduePay && row.kind != Kind::OverdueReceive)
            continue;
        // A fresh spy per row, made before the request, so the signal waited for is the one for
        // this account.
        QSignalSpy loaded(&data, &ForecastData::overdueLoaded);
        data.loadOverdue(row.account);
        ASSERT_TRUE(loaded.wait(30000));
        qint64 sum = 0;
        int count = 0;
        for (const EntryRow& e : data.overdueEntries(row.account)) {
            const EntryParts p = AccountBalance::parts(e);
            // Pay parts are negated, so an overdue-pay row's amount is matched as a negative
            // total. An entry counts only when its part for this kind is nonzero: toPay 120 on a
            // pay row adds −120 to the sum and 1 to the count.
            const qint64 part = row.kind == Kind::OverduePay ? -p.toPay : p.toReceive;
            sum += part;
            count += part != 0;
        }
        EXPECT_EQ(sum, row.amount) << row.account;
        EXPECT_EQ(count, row.count) << row.account;
        ++checked;
    }
    // At least four overdue rows must have been expanded.
    EXPECT_GT(checked, 3);
}

TEST_F(ForecastReads, OpenEntriesAreReadThroughTheirIndex)
{
    // The window runs from kCertainlyOverdueDays before today to kLongestHorizon after it, as in
    // the statements the loads run.
    const QDate from = hoje.addDays(-Forecast::kCertainlyOverdueDays);
    const QDate to = hoje.addDays(Forecast::kLongestHorizon);
    // The open entries statement must match the whole plan exactly. The others only need the named
    // index to appear, and the sums statement must use it twice.
    EXPECT_EQ(planOf(temp.path(), ForecastData::openEntriesStatement(from, to)),
              QStringLiteral("PLAN (TITULOS INDEX (IX_TITULOS_ABERTO))"));
    EXPECT_TRUE(planOf(temp.path(), ForecastData::overdueStatement(hoje, 1))
                    .contains(QLatin1String("IX_TITULOS_ABERTO")));
    EXPECT_TRUE(planOf(temp.path(), ForecastData::openSumsStatement(from, to))
                    .contains(QLatin1String("IX_TITULOS_ABERTO, IX_TITULOS_ABERTO")));
    EXPECT_TRUE(planOf(temp.path(), ForecastData::settledEntriesStatement(hoje, to))
                    .contains(QLatin1String("IX_TITULOS_DATA")));
    EXPECT_TRUE(planOf(temp.path(), ForecastData::marksStatement(hoje, to))
                    .contains(QLatin1String("IX_TITULOS_DATA")));
}

TEST_F(ForecastReads, AbsurdAmountsAndAMissingDatabaseAreSaid)
{
    // A single settled entry with a value of 1e300, far beyond any amount the forecast can hold.
    temp.exec(
        {"insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, EFETIVADO, BANCO) "
         "values (1, 1, 'P', '2025-01-10', 1e300, 'S', 1)"});
    ForecastData data;
    EXPECT_EQ(loadAndWait(data, temp.path(), hoje),
              QStringLiteral("Os valores são grandes demais para calcular a previsão."));
    // After a failed load, no data is kept.
    EXPECT_FALSE(data.hasData());
    // The file does not exist in the temporary folder. The message is a fixed prefix followed by
    // the engine's detail, so only the prefix is checked.
    EXPECT_TRUE(loadAndWait(data, temp.folder() + QStringLiteral("/NADA.GDB"), hoje)
                    .startsWith(QStringLiteral("Não foi possível calcular a previsão. Detalhe: ")));
}

TEST_F(ForecastReads, ThroughTheServerTheDriverReadsTheSameRows)
{
    const QString prefix = testServerPrefix();
    if (prefix.isEmpty())
        GTEST_SKIP() << "no test server configured (TESOURIM_TEST_SERVER)";
    PlainRows::generate(temp, 1500, hoje);
    const QString file = newTestServerFile(QStringLiteral("tesourim-forecast"));
    // The copy gives the server and the plain connection the same rows. Read and write rights for
    // owner, group and others let another process open the file.
    ASSERT_TRUE(QFile::copy(temp.path(), file));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther |
                                    QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    {
        // Scoped so the loaded data and the plain connection are destroyed before the copied file
        // is removed.
        ForecastData data;
        ASSERT_EQ(loadAndWait(data, prefix + file, hoje), QString());
        PlainRows::Connection c(temp.path());
        const ForecastInput plain = PlainRows::input(c.db, hoje);
        for (const ForecastOptions& o : someOptions(plain))
            expectSame(data.compute(o), Forecast::compute(plain, o));
    }
    QFile::remove(file);
}

// "Novo Mês" run for real: the months it produced are not projected again.
class ForecastAfterReplication : public ReportsFixture {};

TEST_F(ForecastAfterReplication, TheMonthNovoMesProducedIsNotProjected)
{
    const QDate today(2027, 1, 13);
    // Fixed entry 1 pays 300 over 10 instalments, now at 2; entry 2 receives 5000; both use
    // account 2.
    db.exec({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana Souza')",
             "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
             "PARCELAS, PARCELA_ATUAL, BANCO) values (1, 1, 'P', '2026-01-20', 300, "
             "'Geladeira com um nome comprido', 10, 2, 2)",
             "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
             "BANCO) values (2, 1, 'R', '2026-01-31', 5000, 'Salário', 2)"});
    start(2, 2027, false);
    StandardEntries standard(*dm, *ledger);
    // The prompter gets a single answer, true; replication must report two entries produced into
    // the ledger's month.
    prompter.answers = {true};
    ASSERT_EQ(standard.replicateInto(ledger->month()), 2);
    // Committed so that the forecast's own connection sees the produced entries.
    dm->IBTransaction1.commit();

    ForecastData data;
    ASSERT_EQ(loadAndWait(data, db.path(), today), QString());
    ForecastOptions o;
    // Only account 2 is forecast, and only standard events are kept, as date and description
    // pairs.
    o.account = 2;
    std::vector<std::pair<QDate, QString>> projected;
    for (const ForecastEvent& e : data.compute(o).events)
        if (e.kind == Kind::Standard)
            projected.emplace_back(e.date, e.description);
    // January and March (and April's instalment) still to come; February produced: its entries
    // are open entries on their due dates instead, the instalment counted on.
    const std::vector<std::pair<QDate, QString>> expected{
        {QDate(2027, 1, 20), "(padrão) Ana Souza — Geladeira com um nome comprido Parc.: 4 de 10"},
        {QDate(2027, 2, 1), "(padrão) Ana Souza — Salário"},
        {QDate(2027, 3, 22), "(padrão) Ana Souza — Geladeira com um nome comprido Parc.: 5 de 10"},
        {QDate(2027, 3, 31), "(padrão) Ana Souza — Salário"},
    };
    // Comparing vectors also requires the events to come in this date order.
    EXPECT_EQ(projected, expected);
}

TEST(ForecastSettingsFile, ChoicesComeBackAndUnreadableValuesGiveTheDefaults)
{
    // Pointing the executable path into an empty temporary folder makes the settings start out
    // empty, so load gives the defaults.
    QTemporaryDir dir;
    TestDesktop::installed().setExecutablePath(dir.path() + QStringLiteral("/tesourim"));
    const ForecastOptions defaults = ForecastSettings::load();
    EXPECT_FALSE(defaults.account);
    EXPECT_EQ(defaults.horizon, 90);
    EXPECT_TRUE(defaults.includeStandard);
    EXPECT_TRUE(defaults.includeOverdue);
    EXPECT_FALSE(ForecastSettings::warnNegative());

    ForecastOptions o;
    o.account = 5;
    o.horizon = 180;
    o.includeStandard = false;
    // includeOverdue keeps its default of true and must come back true.
    ForecastSettings::store(o);
    ForecastSettings::storeWarnNegative(true);
    const ForecastOptions back = ForecastSettings::load();
    EXPECT_EQ(back.account, 5);
    EXPECT_EQ(back.horizon, 180);
    EXPECT_FALSE(back.includeStandard);
    EXPECT_TRUE(back.includeOverdue);
    EXPECT_TRUE(ForecastSettings::warnNegative());
    // A false choice is stored as "N" under the section previsao.
    EXPECT_EQ(LerIni("previsao", "incluirPadrao"), QStringLiteral("N"));

    // Each key gets a value load cannot use: text for the account, an unlisted horizon of 45, a
    // word for a yes/no choice, and an empty value. Each one falls back to its default.
    for (const auto& [key, value] : {std::pair{"conta", "Itaú"},
                                     {"horizonte", "45"},
                                     {"incluirPadrao", "talvez"},
                                     {"incluirVencidos", ""}})
        GravarIni("previsao", QString::fromLatin1(key), QString::fromUtf8(value));
    const ForecastOptions odd = ForecastSettings::load();
    EXPECT_FALSE(odd.account);
    EXPECT_EQ(odd.horizon, 90);
    EXPECT_TRUE(odd.includeStandard);
    EXPECT_TRUE(odd.includeOverdue);
    // The empty path is restored so later tests do not use the folder, which is removed with dir.
    TestDesktop::installed().setExecutablePath(QString());
}
