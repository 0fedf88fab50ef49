// The bank statement import over 100,000 open entries (the benchmarks' generated database with
// every entry open): a generated statement of 5,000 lines read from its OFX bytes, keyed, its
// candidates read from the engine and matched, against the bare execution and fetch of the same
// statements the candidate read runs. Targets: all of it under 1 s; the candidate read at most
// 1.5 times its bare statements.
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "SideBySide.h"

#include "accounts/import/Amounts.h"
#include "accounts/import/CandidateReader.h"
#include "accounts/import/LineKey.h"
#include "accounts/import/Matcher.h"
#include "accounts/import/StatementFile.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <random>

namespace {

// Number of OFX lines the session writes; the loop below makes exactly one STMTTRN per line.
constexpr int kLines = 5000;
// Bank account code for the line keys, the candidate read and the settled-entries statement; the
// bare side uses the same value so that both sides read over the same account.
constexpr int kAccount = 4;

// A scratch copy of the benchmarks' database whose every entry is open, and a statement of
// 5,000 lines over the whole span of its entries: most lines pay or receive an open entry
// (exactly, a few days off, some with interest), the rest are new.
struct ImportSession {
    // Built once through BenchSession::get and shared by both benchmarks of this file.
    ImportSession();
    QTemporaryDir dir;
    Database db{QStringLiteral("bench-import")};
    QByteArray ofx;
    // Entries the database counts as open after every entry is reopened; reported as
    // open_entries_db.
    int openEntries = 0;
    // Earliest and latest posted date among the generated lines; the bare side widens this span by
    // the matcher's windows.
    QDate first, last;
};

ImportSession::ImportSession()
{
    const QString path = BenchDatabase::scratchCopy(dir.path());
    // Brings the copy's schema up to date before opening it.
    DataGenerator::prepareDatabase(path);  // the program's start brings the schema up to date
    db.open(path);
    QSqlQuery q(db.connection());
    // Every entry made open: not settled and with no settled amount. The commit makes this the
    // state that the count and every later read see.
    q.exec(QStringLiteral("update TITULOS set EFETIVADO = 'N', VALOR_INTEGRALIZADO = null"));
    db.transaction().commit();
    // IIF yields DATA only for entries not marked 'S', so this counts the open entries that have a
    // date.
    openEntries = db.selectValue(QStringLiteral("select count(*) from TITULOS where "
                                                "IIF(EFETIVADO = 'S', NULL, DATA) is not null"))
                      .toInt();

    // One sampled entry: its due date, its signed amount in cents and its counterparty's name in
    // upper case.
    struct Sample {
        QDate due;
        qint64 cents;
        QString name;
    };
    std::vector<Sample> samples;
    QSqlQuery s(db.connection());
    // Every 23rd entry by code. A payable gives -VALOR_PAGO, so it is negative; when VALOR_PAGO is
    // null, VALOR_RECEBIDO gives a positive amount.
    s.exec(
        QStringLiteral("select T.DATA, coalesce(-T.VALOR_PAGO, T.VALOR_RECEBIDO), F.NOME "
                       "from TITULOS T join FORNECEDOR F on F.CODIGO = T.FORNECEDOR "
                       "where mod(T.CODIGO, 23) = 0"));
    while (s.next())
        samples.push_back({s.value(0).toDate(), Amounts::fromDouble(s.value(1).toDouble()),
                           s.value(2).toString().toUpper()});
    // Fixed seed, so every run builds the same statement.
    std::mt19937 rng(5000);
    const auto pick = [&](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(rng);
    };
    QString body;
    for (int i = 0; i < kLines; ++i) {
        const Sample& x = samples[size_t(pick(0, int(samples.size()) - 1))];
        // The posting date lands from 3 days before to 5 days after the due date.
        QDate date = x.due.addDays(pick(-3, 5));
        qint64 cents = x.cents;
        QString text =
            (cents < 0 ? QStringLiteral("PAGTO BOLETO ") : QStringLiteral("PIX RECEBIDO ")) +
            x.name;
        // One kind in ten alters the amount, one in ten becomes a card purchase, and the other
        // eight keep the entry's amount exactly.
        const int kind = pick(0, 9);
        // Integer division truncates toward zero. For example -100000 gives cents/50 = -2000, so
        // the line carries -98000.
        if (kind == 0)
            cents -= cents / 50;  // late with interest (2%)
        else if (kind == 1) {
            // A debit from 1.00 to 900.00 whose text names no sampled counterparty.
            cents = -qint64(pick(100, 90000));
            text = QStringLiteral("COMPRA CARTAO LOJA %1").arg(pick(1, 300));
        }
        // The first line sets both bounds, because first and last start out as invalid dates.
        if (i == 0 || date < first)
            first = date;
        if (i == 0 || date > last)
            last = date;
        // TRNTYPE follows the sign, the amount is in units with two decimals, and FITID is the
        // line index, so each FITID is unique.
        body += QStringLiteral(
                    "<STMTTRN><TRNTYPE>%1<DTPOSTED>%2<TRNAMT>%3<FITID>%4<MEMO>%5"
                    "</STMTTRN>\n")
                    .arg(cents < 0 ? QStringLiteral("DEBIT") : QStringLiteral("CREDIT"),
                         date.toString(QStringLiteral("yyyyMMdd")),
                         QString::number(double(cents) / 100.0, 'f', 2), QString::number(i), text);
    }
    ofx = (QStringLiteral("OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nCHARSET:1252\n\n<OFX>"
                          "<BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>0341"
                          "<ACCTID>12345-6</BANKACCTFROM><BANKTRANLIST>") +
           body + QStringLiteral("</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>"))
              .toUtf8();
}

// The processor time of the whole process (the direct read fetches on a thread of its own), in
// milliseconds: on a machine shared with other work, the wall clock of a step says less.
double processMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::vector<Matcher::Line> linesOf(const Statement& s)
{
    // Keys are computed over every line and indexed by its position, so keys[i] belongs to
    // s.lines[i] even though only Movement lines are kept.
    const QStringList keys = LineKey::keys(kAccount, s.lines);
    std::vector<Matcher::Line> lines;
    for (size_t i = 0; i < s.lines.size(); ++i)
        if (s.lines[i].lineClass == Statement::LineClass::Movement)
            lines.push_back({keys[qsizetype(i)], s.lines[i].date, s.lines[i].cents, s.lines[i].text,
                             s.lines[i].trntype});
    return lines;
}

// The bare side: the statements the candidate read runs, executed and fetched.
qint64 bareCandidateStatements(Database& db, const QDate& first, const QDate& last)
{
    // Default settings supply the date and manual windows that widen the span. The returned value
    // is the sum of what the five fetches return.
    const Matcher::Settings settings;
    return BenchDatabase::fetchAll(
               db, CandidateReader::openEntriesStatement(first.addDays(-settings.dateWindow),
                                                         last.addDays(settings.dateWindow))) +
           BenchDatabase::fetchAll(db, CandidateReader::settledEntriesStatement(
                                           kAccount, first.addDays(-settings.manualWindow),
                                           last.addDays(settings.manualWindow))) +
           BenchDatabase::fetchAll(db, CandidateReader::counterpartiesStatement()) +
           BenchDatabase::fetchAll(db, CandidateReader::rulesStatement()) +
           BenchDatabase::fetchAll(db, CandidateReader::accountsStatement());
}

bool importTargets(const BenchTimes&)
{
    // Results recorded by SideBySide::run under the names that the two benchmarks pass.
    const SideBySide::Result whole = SideBySide::result("import");
    const SideBySide::Result read = SideBySide::result("candidates");
    // When either benchmark did not run, nothing is printed and the check passes.
    if (whole.program <= 0 || read.program <= 0)
        return true;
    std::printf(
        "\nread and match 5,000 lines: %.1f ms (target < 1000); bare statements %.1f ms\n"
        "candidate read / bare statements: %.1f ms / %.1f ms = %.2f (target <= 1.5)\n",
        whole.program, whole.bare, read.program, read.bare, read.ratio());
    return whole.program < 1000 && read.ratio() <= 1.5;
}

const BenchProgram program({false, nullptr, importTargets});

void BM_ReadAndMatchStatement(benchmark::State& state)
{
    ImportSession& session = BenchSession::get<ImportSession>();
    StatementFile::Options options;
    // A fixed "today", so reading the file does not depend on the clock.
    options.today = QDate(2030, 1, 1);
    double readMs = 0, candidatesMs = 0, matchMs = 0, readCpu = 0, candidatesCpu = 0, matchCpu = 0;
    int settled = 0, lines = 0, entries = 0;
    SideBySide::run(
        state, "import",
        [&](long long) {
            QElapsedTimer clock;
            clock.start();
            // Three phases follow: file read, candidate read and match. Each one restarts the wall
            // clock and takes the process's processor time.
            double cpu = processMs();
            const StatementFile file = StatementFile::read(session.ofx, options);
            // Only the first statement of the file is used; at() throws when the file holds none.
            std::vector<Matcher::Line> matcherLines = linesOf(file.statements.at(0));
            readMs = double(clock.nsecsElapsed()) / 1e6;
            readCpu = processMs() - cpu;
            clock.start();
            cpu = processMs();
            const Matcher::Input in =
                CandidateReader(session.db).read(kAccount, std::move(matcherLines));
            candidatesMs = double(clock.nsecsElapsed()) / 1e6;
            candidatesCpu = processMs() - cpu;
            clock.start();
            cpu = processMs();
            const std::vector<Matcher::Proposal> out = Matcher::match(in);
            matchMs = double(clock.nsecsElapsed()) / 1e6;
            matchCpu = processMs() - cpu;
            // These figures are overwritten every round, so the counters show the last round.
            lines = int(out.size());
            entries = int(in.entries.size());
            settled = 0;
            for (const Matcher::Proposal& p : out)
                settled += p.chosen.entry != 0 ? 1 : 0;
        },
        [&](long long) {
            benchmark::DoNotOptimize(
                bareCandidateStatements(session.db, session.first, session.last));
        });
    state.counters["lines"] = lines;
    state.counters["open_entries_db"] = session.openEntries;
    state.counters["entries_read"] = entries;
    state.counters["lines_settling"] = settled;
    state.counters["file_ms"] = readMs;
    state.counters["candidates_ms"] = candidatesMs;
    state.counters["match_ms"] = matchMs;
    state.counters["file_cpu_ms"] = readCpu;
    state.counters["candidates_cpu_ms"] = candidatesCpu;
    state.counters["match_cpu_ms"] = matchCpu;
}
BENCHMARK(BM_ReadAndMatchStatement)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_CandidateReadAgainstBareStatements(benchmark::State& state)
{
    ImportSession& session = BenchSession::get<ImportSession>();
    StatementFile::Options options;
    // The lines are prepared once, outside the compared work, so only the candidate read is set
    // against the bare statements.
    const std::vector<Matcher::Line> lines =
        linesOf(StatementFile::read(session.ofx, options).statements.at(0));
    SideBySide::run(
        state, "candidates",
        [&](long long) {
            benchmark::DoNotOptimize(
                CandidateReader(session.db).read(kAccount, lines).entries.size());
        },
        [&](long long) {
            benchmark::DoNotOptimize(
                bareCandidateStatements(session.db, session.first, session.last));
        });
}
BENCHMARK(BM_CandidateReadAgainstBareStatements)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

}  // namespace
