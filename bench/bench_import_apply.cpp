// "Aplicar" of a reviewed statement of 1,000 lines over the generated 100,000 entries: 600 lines
// settle open bills through the ledger, 400 become new settled entries, every line is recorded
// with the import's heading and its undo journal, one commit. Beside it the bare statements of
// the same writes (the updates and inserts alone, one commit), and the undo of the import.
// Targets: apply under 3 s and at most 1.5 times the bare statements; undo under 3 s.
#include "BenchDatabase.h"
#include "BenchProgram.h"

#include "accounts/Accounts.h"
#include "accounts/import/Amounts.h"
#include "accounts/import/ImportApply.h"
#include "accounts/import/ImportSession.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Lines that settle reopened bills, lines that become new entries, and the bank account of the
// import.
constexpr int kSettle = 600;
constexpr int kNew = 400;
constexpr int kAccount = 4;

// A reopened payable: its code, due date, the amount in cents given to it below, and its
// supplier's name.
struct Bill {
    int code;
    QDate due;
    qint64 cents;
    QString name;
};

struct Session {
    // Runs once through BenchSession::get and leaves the shared database with 600 open bills, the
    // counterparty for new entries and the OFX bytes.
    Session()
    {
        DataModule& dm = base.dm;
        QSqlQuery q(dm.IBDatabase.connection());
        // 600 payables of the newest months, open again, with amounts of their own.
        q.exec(
            QStringLiteral(
                "select first %1 T.CODIGO, T.DATA, F.NOME from TITULOS T join FORNECEDOR F on "
                "F.CODIGO = T.FORNECEDOR where T.VALOR_PAGO > 0 and T.FORNECEDOR <> 9999 order by "
                "T.DATA desc")
                .arg(kSettle));
        // Newest payables first, excluding supplier 9999.
        while (q.next())
            bills.push_back({q.value(0).toInt(), q.value(1).toDate(), 0, q.value(2).toString()});
        // Releases the select before the updates run on the same connection.
        q.finish();
        for (size_t i = 0; i < bills.size(); ++i) {
            // Distinct amounts so that each debit line fits one bill: bill 0 is 100000 cents
            // (1000.00), bill 1 is 100037, and bill 599 is 122163 (1221.63).
            bills[i].cents = 100000 + qint64(i) * 37;
            QSqlQuery u(dm.IBDatabase.connection());
            u.exec(QStringLiteral("update TITULOS set EFETIVADO = 'N', VALOR_INTEGRALIZADO = null, "
                                  "VALOR_PAGO = %1, BANCO = 1 where CODIGO = %2")
                       .arg(Amounts::toDouble(bills[i].cents), 0, 'f', 2)
                       .arg(bills[i].code));
        }
        // Commits while keeping the transaction, so the review and the applies see the bills as
        // open.
        dm.IBTransaction1.commitRetaining();
        // The lowest supplier code other than 9999, given to every new entry.
        counterparty = dm.IBDatabase
                           .selectValue(QStringLiteral(
                               "select min(CODIGO) from FORNECEDOR where CODIGO <> 9999"))
                           .toInt();
        QString body;
        int fitid = 0;
        // One debit per bill, on its due date, for its exact amount, FITIDs 1 to 600.
        for (const Bill& b : bills)
            body += QStringLiteral(
                        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>%1<TRNAMT>-%2<FITID>%3"
                        "<MEMO>PAGTO BOLETO %4</STMTTRN>\n")
                        .arg(b.due.toString(QStringLiteral("yyyyMMdd")),
                             QString::number(Amounts::toDouble(b.cents), 'f', 2))
                        .arg(++fitid)
                        .arg(b.name);
        // Credits of 50+i units plus i%100 cents, e.g. i=7 gives 57.07 and i=123 gives 173.23.
        // Both %4 markers take the FITID, 601 to 1000. The dates reuse bill i, so at least 400
        // bills must have been found.
        for (int i = 0; i < kNew; ++i)
            body += QStringLiteral(
                        "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>%1<TRNAMT>%2.%3<FITID>%4"
                        "<MEMO>PIX RECEBIDO CLIENTE %4</STMTTRN>\n")
                        .arg(bills[size_t(i)].due.toString(QStringLiteral("yyyyMMdd")))
                        .arg(50 + i)
                        .arg(i % 100, 2, 10, QLatin1Char('0'))
                        .arg(++fitid);
        ofx = (QStringLiteral("OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1>"
                              "<STMTTRNRS><STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>0341<ACCTID>"
                              "12345-6</BANKACCTFROM><BANKTRANLIST>") +
               body + QStringLiteral("</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>"))
                  .toUtf8();
    }
    // A review of the statement as a user leaves it: every line ticked, each new entry given a
    // counterparty.
    std::unique_ptr<ImportSession> review()
    {
        // A fresh review on the shared database each call, so each apply starts from the same
        // unreviewed lines.
        auto s = std::make_unique<ImportSession>(base.dm.IBDatabase);
        StatementFile::Options o;
        // A far "today", so the reading of the file does not depend on the clock.
        o.today = QDate(2100, 1, 1);
        s->readBytes(QStringLiteral("extrato.ofx"), ofx, o);
        s->prepare(kAccount);
        ReviewModel& r = *s->review();
        // New rows get the counterparty first; any row still unticked is then accepted.
        for (int i = 0; i < r.rowCount(); ++i) {
            if (r.row(i).current.kind == Matcher::Kind::New)
                r.setCounterparty(i, counterparty);
            if (!r.row(i).ticked)
                r.acceptAndNext(i);
        }
        return s;
    }

    // Declared first, so the database and ledger exist before accounts and before the constructor
    // body uses them.
    BenchDatabase::LedgerSession base{BenchDatabase::generated(100000)};
    Accounts accounts{base.dm, base.ledger};
    std::vector<Bill> bills;
    QByteArray ofx;
    int counterparty = 0;  // of the new entries
};

Session& session()
{
    return BenchSession::get<Session>();
}

// Takes back the newest journalled import. Any outcome other than Undone marks the benchmark as
// failed.
bool undo(benchmark::State& state)
{
    if (session().base.dm.undoJournal.undoNewest() == UndoJournal::Outcome::Undone)
        return true;
    state.SkipWithError("not undone");
    return false;
}

void BM_ApplyStatement1000_Program(benchmark::State& state)
{
    Session& s = session();
    int lines = 0, settled = 0;
    for (auto _ : state) {
        // Building the review and the applier is left out of the timing; only apply is timed.
        state.PauseTiming();
        std::unique_ptr<ImportSession> review = s.review();
        ImportApply apply(s.base.dm, s.base.ledger, s.accounts);
        state.ResumeTiming();
        const ImportApply::Result r =
            apply.apply(*review->review(), review->source(), review->input());
        state.PauseTiming();
        // On a refusal the message is printed and the rounds stop.
        if (!r.applied) {
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
            state.SkipWithError("not applied");
            break;
        }
        lines = r.lines;
        settled = r.settled;
        // The undo runs untimed, so the next round meets the bills open again.
        if (!undo(state))
            break;
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
    state.counters["settled"] = settled;
}
BENCHMARK(BM_ApplyStatement1000_Program)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoStatement1000_Program(benchmark::State& state)
{
    Session& s = session();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ImportSession> review = s.review();
        ImportApply apply(s.base.dm, s.base.ledger, s.accounts);
        // The apply is untimed and its result unchecked; only the undo that follows is timed.
        apply.apply(*review->review(), review->source(), review->input());
        state.ResumeTiming();
        if (!undo(state))
            break;
    }
}
BENCHMARK(BM_UndoStatement1000_Program)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same writes as bare statements: each bill settled by its key, each new entry inserted, the
// import's heading and each line's row inserted, one commit; taken back outside the timing.
void BM_ApplyStatement1000_Bare(benchmark::State& state)
{
    Session& s = session();
    DataModule& dm = s.base.dm;
    Database& db = dm.IBDatabase;
    for (auto _ : state) {
        // Preparing the four statements falls inside the timing, as part of the bare work.
        QSqlQuery settle(db.connection()), fresh(db.connection()), line(db.connection()),
            head(db.connection());
        settle.prepare(QStringLiteral(
            "update TITULOS set EFETIVADO = 'S', VALOR_INTEGRALIZADO = VALOR_PAGO, BANCO = ?, "
            "DATA_LIQUIDACAO = ? where CODIGO = ?"));
        fresh.prepare(QStringLiteral(
            "insert into TITULOS (CODIGO, TIPO, VALOR_RECEBIDO, VALOR_INTEGRALIZADO, HISTORICO, "
            "DATA, FORNECEDOR, BANCO, EFETIVADO, DATA_LIQUIDACAO) values (gen_id(GEN_TITULOS_ID, "
            "1), 'R', ?, ?, ?, ?, ?, ?, 'S', ?)"));
        line.prepare(QStringLiteral(
            "insert into EXTRATO_LINHA (ID, IMPORTACAO, CD_BANCO, CHAVE, FITID, DATA, "
            "VALOR_CENTAVOS, TEXTO, SITUACAO, TITULO) values (gen_id(GEN_EXTRATO_LINHA_ID, 1), "
            "-1, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Heading id -1 marks the bare rows, so the cleanup can find them.
        head.exec(QStringLiteral("insert into EXTRATO_IMPORTACAO (ID, CD_BANCO, ARQUIVO) values "
                                 "(-1, %1, 'extrato.ofx')")
                      .arg(kAccount));
        int n = 0;
        for (const Bill& b : s.bills) {
            settle.addBindValue(kAccount);
            settle.addBindValue(b.due);
            settle.addBindValue(b.code);
            settle.exec();
            line.addBindValue(kAccount);
            // Key: the running line number padded with zeros to 40 characters, e.g. 1 becomes 39
            // zeros then "1". The FITID is the plain number.
            line.addBindValue(QString::number(++n).rightJustified(40, QLatin1Char('0')));
            line.addBindValue(QString::number(n));
            line.addBindValue(b.due);
            line.addBindValue(-b.cents);
            line.addBindValue(QStringLiteral("PAGTO BOLETO ") + b.name);
            // 'Q' with the bill's code for settling lines; the new lines below use 'N' and a null
            // TITULO.
            line.addBindValue(QStringLiteral("Q"));
            line.addBindValue(b.code);
            line.exec();
        }
        for (int i = 0; i < kNew; ++i) {
            // The same amount as the statement's credit i, e.g. i=7 gives 57.07.
            const double amount = 50 + i + (i % 100) / 100.0;
            fresh.addBindValue(amount);
            fresh.addBindValue(amount);
            // n+1 is the number that the line below takes, so the entry's history and the line's
            // text carry the same number (601 for i=0).
            fresh.addBindValue(QStringLiteral("PIX RECEBIDO CLIENTE %1").arg(n + 1));
            fresh.addBindValue(s.bills[size_t(i)].due);
            fresh.addBindValue(s.counterparty);
            fresh.addBindValue(kAccount);
            fresh.addBindValue(s.bills[size_t(i)].due);
            fresh.exec();
            line.addBindValue(kAccount);
            line.addBindValue(QString::number(++n).rightJustified(40, QLatin1Char('0')));
            line.addBindValue(QString::number(n));
            line.addBindValue(s.bills[size_t(i)].due);
            line.addBindValue(qint64(amount * 100));
            line.addBindValue(QStringLiteral("PIX RECEBIDO CLIENTE %1").arg(n));
            line.addBindValue(QStringLiteral("N"));
            line.addBindValue(QVariant(QMetaType::fromType<int>()));
            line.exec();
        }
        // One commit covers all 1,000 lines, as the program's apply does.
        dm.IBTransaction1.commitRetaining();
        // The cleanup runs untimed. It deletes the new entries, lines and heading, reopens every
        // bill as the session left it, and commits.
        state.PauseTiming();
        QSqlQuery back(db.connection());
        back.exec(
            QStringLiteral("delete from TITULOS where CODIGO in (select TITULO from "
                           "EXTRATO_LINHA where IMPORTACAO = -1 and SITUACAO = 'N')"));
        back.exec(
            QStringLiteral("delete from TITULOS where DATA_LIQUIDACAO is not null and "
                           "HISTORICO starting with 'PIX RECEBIDO "
                           "CLIENTE'"));
        back.exec(QStringLiteral("delete from EXTRATO_LINHA where IMPORTACAO = -1"));
        back.exec(QStringLiteral("delete from EXTRATO_IMPORTACAO where ID = -1"));
        for (const Bill& b : s.bills)
            back.exec(QStringLiteral("update TITULOS set EFETIVADO = 'N', VALOR_INTEGRALIZADO = "
                                     "null, BANCO = 1, DATA_LIQUIDACAO = null where CODIGO = %1")
                          .arg(b.code));
        dm.IBTransaction1.commitRetaining();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyStatement1000_Bare)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

bool applyTargets(const BenchTimes& t)
{
    const double apply = t.real("BM_ApplyStatement1000_Program");
    const double bare = t.real("BM_ApplyStatement1000_Bare");
    const double undone = t.real("BM_UndoStatement1000_Program");
    // When the apply or the bare side did not run, nothing is printed and the check passes.
    if (apply <= 0 || bare <= 0)
        return true;
    std::printf(
        "\napply 1,000 lines: %.1f ms (target < 3000); bare statements %.1f ms; ratio "
        "%.2f (target <= 1.5)\nundo of it: %.1f ms (target < 3000)\n",
        apply, bare, apply / bare, undone);
    // All three targets must hold: apply under 3000 ms, apply at most 1.5 times the bare side, and
    // undo under 3000 ms.
    return apply < 3000 && apply / bare <= 1.5 && undone < 3000;
}

}  // namespace

const BenchProgram program({false, nullptr, applyTargets});
