// A CSV mapping made once is used again: the next file with the same header row, or without a
// header row but of the same shape, is read without asking, its account preselected, its dates
// in the order an earlier file told or the user answered. A header row changed since says so.
#include "ImportFixture.h"

#include "accounts/import/ImportApply.h"
#include "accounts/import/SavedCsvMapping.h"

class SavedCsvMappingTest : public ImportFixture {
protected:
    bool asksForColumns(const ImportSession& s)
    {
        for (const Statement::Question& q : s.questions())
            if (q.kind == Statement::Question::Kind::UnknownColumns)
                return true;
        return false;
    }
    static std::vector<Statement::Question::Kind> kinds(const ImportSession& s)
    {
        std::vector<Statement::Question::Kind> out;
        for (const Statement::Question& q : s.questions())
            out.push_back(q.kind);
        return out;
    }
    // "Aplicar" with every line ignored: only the mapping and the file's lines are written.
    void applyIgnoringAll(ImportSession& session)
    {
        ASSERT_TRUE(session.prepare(5)) << session.problem().toStdString();
        ReviewModel& review = *session.review();
        for (int r = 0; r < review.rowCount(); ++r)
            review.ignore(r);
        ImportApply apply(*dm, *ledger, *accounts);
        ASSERT_TRUE(apply.apply(review, session.source(), session.input()).applied);
    }
};

TEST_F(SavedCsvMappingTest, NextFileOfTheSameHeaderOrShapeIsReadWithoutAsking)
{
    using Role = CsvProfile::Role;
    const struct {
        const char* first;  // mapped by the user
        bool headerRow;     // the user named its first row as the header
        const char* next;   // read afterwards
        bool readAlone;     // read without asking
    } cases[] = {
        // No header row: found again by its shape, whatever the rows.
        {"15/11/2026;mercado;-10,00\n16/11/2026;salario;2000,00\n", false,
         "13/12/2026;padaria;-7,50\n02/12/2026;farmacia;-30,00\n03/12/2026;cinema;-40,00\n", true},
        // A header row the reader does not know, named by the user.
        {"Quando;O que;Quanto\n14/11/2026;aluguel;-900,00\n", true,
         "Quando;O que;Quanto\n13/12/2026;padaria;-7,50\n", true},
        // Another shape (the amount first): asked again.
        {"17/11/2026;feira;-12,00\n", false, "-7,50;01/12/2026;padaria\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        db.exec({"delete from EXTRATO_PERFIL_CSV"});
        ImportSession first(dm->IBDatabase);
        StatementFile::Options o = options();
        ASSERT_TRUE(first.readBytes(QStringLiteral("/tmp/a.csv"), c.first, o));
        ASSERT_TRUE(asksForColumns(first));
        // The mapping strip's answer.
        o.csv = first.file().csvProfile;
        o.csv.setRoles({Role::Date, Role::Description, Role::Amount});
        o.csv.positive = CsvProfile::Positive::Inflows;
        o.csv.header = c.headerRow ? QStringLiteral("Quando;O que;Quanto") : QString();
        ASSERT_TRUE(first.readBytes(QStringLiteral("/tmp/a.csv"), c.first, o));
        ASSERT_FALSE(asksForColumns(first));
        ASSERT_NO_FATAL_FAILURE(applyIgnoringAll(first));

        ImportSession next(dm->IBDatabase);
        ASSERT_TRUE(next.readBytes(QStringLiteral("/tmp/b.csv"), c.next, options()));
        EXPECT_EQ(!asksForColumns(next), c.readAlone);
        if (!c.readAlone)
            continue;
        ASSERT_TRUE(next.questions().empty()) << next.questions().front().text.toStdString();
        const std::vector<Statement::Line>& lines = next.statement().lines;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().date, QDate(2026, 12, 13));
        EXPECT_EQ(lines.front().cents, -750);
        EXPECT_EQ(lines.front().text, QStringLiteral("padaria"));
        // A CSV names no account: the one of the mapping is preselected, still to confirm.
        const StatementAccount::Found found = next.findAccount();
        EXPECT_EQ(found.account, 0);
        EXPECT_EQ(found.newName, QStringLiteral("5"));
    }
}

// The order of day and month goes with the mapping, whether a day above 12 told it or the user
// answered it: the next file of the same header, its days all 12 or less, is read in that order
// without asking.
TEST_F(SavedCsvMappingTest, DateOrderToldOnceServesTheNextFileOfTheMapping)
{
    const char* header = "Data;Histórico;Valor\n";
    const struct {
        const char* first;
        int answer;  // to "dia/mês ou mês/dia?": 0 none asked, 1 dia/mês, 2 mês/dia
        QDate next;  // the next file's first date, "01/02/2026"
    } cases[] = {
        {"13/11/2026;Feira;-20,00\n02/12/2026;Luz;-90,00\n03/12/2026;Agua;-40,00\n",
         0,
         {2026, 2, 1}},
        {"11/13/2026;Feira;-20,00\n12/02/2026;Luz;-90,00\n12/03/2026;Agua;-40,00\n",
         0,
         {2026, 1, 2}},
        {"05/06/2026;Feira;-20,00\n06/07/2026;Luz;-90,00\n07/08/2026;Agua;-40,00\n",
         2,
         {2026, 1, 2}},
        {"05/06/2026;Feira;-20,00\n06/07/2026;Luz;-90,00\n07/08/2026;Agua;-40,00\n",
         1,
         {2026, 2, 1}},
    };
    const QByteArray next = QByteArray(header) +
                            "01/02/2026;Mercado;-10,00\n02/03/2026;Padaria;-5,00\n"
                            "03/04/2026;Farmacia;-15,00\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        db.exec({"delete from EXTRATO_PERFIL_CSV", "delete from EXTRATO_LINHA",
                 "delete from EXTRATO_IMPORTACAO"});
        dm->IBTransaction1.commitRetaining();  // the session's connection sees the deletes
        const QByteArray bytes = QByteArray(header) + c.first;
        ImportSession first(dm->IBDatabase);
        StatementFile::Options o = options();
        ASSERT_TRUE(first.readBytes(QStringLiteral("/tmp/a.csv"), bytes, o));
        ASSERT_EQ(first.questions().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            ASSERT_EQ(first.questions().front().kind, Statement::Question::Kind::DateOrder);
            o.csv = first.file().csvProfile;
            o.csv.dateOrder =
                c.answer == 1 ? CsvProfile::DateOrder::DayMonth : CsvProfile::DateOrder::MonthDay;
            ASSERT_TRUE(first.readBytes(QStringLiteral("/tmp/a.csv"), bytes, o));
            ASSERT_TRUE(first.questions().empty());
        }
        ASSERT_NO_FATAL_FAILURE(applyIgnoringAll(first));

        ImportSession again(dm->IBDatabase);
        ASSERT_TRUE(again.readBytes(QStringLiteral("/tmp/b.csv"), next, options()));
        EXPECT_TRUE(again.questions().empty()) << again.questions().front().text.toStdString();
        ASSERT_EQ(again.statement().lines.size(), 3u);
        EXPECT_EQ(again.statement().lines.front().date, c.next);
    }
}

// A file whose header row holds most of the column names of a mapping saved before, with the same
// delimiter, is that bank's file changed: it says so (and not that its columns are unknown),
// takes that row as its header and preselects the mapping's account. Another header is a file
// never mapped.
TEST_F(SavedCsvMappingTest, ChangedHeaderSaysTheFormatChanged)
{
    using Kind = Statement::Question::Kind;
    const QByteArray mapped = "Quando;O que;Quanto\n14/11/2026;aluguel;-900,00\n";
    const struct {
        const char* next;
        std::vector<Kind> asked;
        bool read;  // the new header's own words give the columns
    } cases[] = {
        {"Quando;O que;Quanto;Saldo\n13/12/2026;padaria;-7,50;100,00\n",
         {Kind::FormatChanged},
         false},
        {"Quando;O Que;Valor;Quanto\n13/12/2026;padaria;-7,50;x\n", {Kind::FormatChanged}, false},
        {"Data;O que;Quanto;Valor\n13/12/2026;padaria;x;-7,50\n", {Kind::FormatChanged}, true},
        {"Dia;Texto;Montante\n13/12/2026;padaria;-7,50\n", {Kind::UnknownColumns}, false},
    };
    ImportSession first(dm->IBDatabase);
    StatementFile::Options o = options();
    ASSERT_TRUE(first.readBytes(QStringLiteral("/tmp/a.csv"), mapped, o));
    o.csv = first.file().csvProfile;
    o.csv.setRoles(
        {CsvProfile::Role::Date, CsvProfile::Role::Description, CsvProfile::Role::Amount});
    o.csv.header = QStringLiteral("Quando;O que;Quanto");
    ASSERT_TRUE(first.readBytes(QStringLiteral("/tmp/a.csv"), mapped, o));
    ASSERT_TRUE(first.questions().empty());
    ASSERT_NO_FATAL_FAILURE(applyIgnoringAll(first));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        ImportSession next(dm->IBDatabase);
        ASSERT_TRUE(next.readBytes(QStringLiteral("/tmp/b.csv"), c.next, options()));
        EXPECT_EQ(kinds(next), c.asked);
        EXPECT_EQ(next.statement().lines.size(), c.read ? 1u : 0u);
        if (c.asked.front() != Kind::FormatChanged)
            continue;
        EXPECT_EQ(next.file().csvHeaderRecord, 0);
        EXPECT_EQ(next.findAccount().newName, QStringLiteral("5"));
    }
}
