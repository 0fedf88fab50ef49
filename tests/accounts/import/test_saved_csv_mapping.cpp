// A CSV mapping made once is used again: the next file with the same header row, or without a
// header row but of the same shape, is read without asking, its account preselected.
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
        ASSERT_TRUE(first.prepare(5)) << first.problem().toStdString();
        ReviewModel& review = *first.review();
        for (int r = 0; r < review.rowCount(); ++r)
            review.ignore(r);
        ImportApply apply(*dm, *ledger, *accounts);
        ASSERT_TRUE(apply.apply(review, first.source(), first.input()).applied);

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
