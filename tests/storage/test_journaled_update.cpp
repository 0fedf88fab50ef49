/*
 * Checks a packed, journaled bulk update against a real table. The fixture creates and fills
 * VALORES with 1,200 rows, then opens a connection to it. The first test sends per-row values
 * through JournaledUpdate inside an UndoRecording, then reads back the table and the
 * DESFAZER_LINHA lines, then undoes the action. The second test lists the values that carries()
 * turns away. Row images come from RowImage over the records the driver reads, so the expected
 * images after are computed before the run and compared with fingerprints of the rows read
 * afterwards.
 */
#include "TempDatabase.h"

#include "storage/Database.h"
#include "storage/JournaledUpdate.h"
#include "storage/RowImage.h"
#include "storage/UndoJournal.h"
#include "storage/UndoRecording.h"

#include <QDate>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

class JournaledUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RESTO is in no column list, so its value after the run shows that columns outside the
        // update are left as they were.
        temp.exec(
            {"create table VALORES (CODIGO integer not null primary key, VALOR double "
             "precision, QUANDO date, FLAG char(3), TEXTO varchar(40), QTD integer, "
             "RESTO varchar(40) character set UTF8)"});
        QStringList rows;
        // Each row gets its code in CODIGO and in VALOR, so code 3 gets VALOR 3.25 and RESTO 'João
        // nº 3'.
        for (int code = 1; code <= kRows; ++code)
            rows << QStringLiteral(
                        "insert into VALORES values (%1, %1.25, '2020-01-01', 'N', "
                        "'antes', 7, 'João nº %1')")
                        .arg(code);
        temp.exec(rows);
        // The connection opens the file only after temp has created and filled it.
        db.open(temp.path());
    }
    void TearDown() override { db.close(); }

    // Keyed by CODIGO, each value is the image of the whole record, RESTO included, so a
    // comparison of two maps covers every column of every row.
    QMap<int, QString> images()
    {
        QSqlQuery q(db.connection());
        q.exec("select * from VALORES order by CODIGO");
        QMap<int, QString> all;
        while (q.next())
            all.insert(q.value(0).toInt(), RowImage::of(q.record()));
        return all;
    }

    static constexpr int kRows = 1200;
    TempDatabase temp;
    Database db;
    // The columns the update writes and the field type each is bound as; the key CODIGO is passed
    // apart, and RESTO is left out.
    const std::vector<JournaledUpdate::Column> columns{{"VALOR", Field::Type::Float},
                                                       {"QUANDO", Field::Type::Date},
                                                       {"FLAG", Field::Type::FixedText},
                                                       {"TEXTO", Field::Type::Text},
                                                       {"QTD", Field::Type::Integer}};
};

bool sameBits(double a, double b)
{
    // Compares bytes rather than values, so a stored double must match to the last bit.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// Values arrive exactly as bound, nulls and empty texts included; the lines hold the images
// given, in order; the undo of an action whose images before hold only the columns set gives
// every row back whole. 1,200 rows fill several packs and runs of the block.
TEST_F(JournaledUpdateTest, WritesTheValuesExactlyWithTheirLinesAndTheUndoTakesThemBack)
{
    // Taken before any change: it gives the images before for the journal and is the state the
    // undo must restore.
    const QMap<int, QString> before = images();
    const QVariant none;
    const std::vector<QVariant> amounts{0.1 + 0.2, -1234.5678,         1e300,    0.0,    none,
                                        1.0 / 3,   4503599627370497.0, 98765.43, DBL_MIN};
    std::vector<JournaledUpdate::Row> rows;
    for (int code = 1; code <= kRows; ++code) {
        JournaledUpdate::Row r;
        r.key = code;
        // Each column follows its own pattern of the code. Code 12 gets VALOR amounts[12 % 9] =
        // 0.0, QUANDO 2026-12-13, FLAG null (even code), TEXTO '' (12 % 3 == 0) and QTD null (12 %
        // 4 == 0).
        r.values = {
            {"VALOR", amounts[size_t(code) % amounts.size()]},
            {"QUANDO", code % 5 == 0 ? none : QVariant(QDate(2026, 12, 1 + code % 28))},
            {"FLAG", code % 2 ? QVariant("S") : none},
            {"TEXTO", code % 3 ? QVariant(QStringLiteral("pago %1").arg(code)) : QVariant("")},
            {"QTD", code % 4 ? QVariant(code * 1000) : none}};
        // The image before keeps only the key and the columns set, leaving RESTO out; the undo
        // must still bring back whole rows.
        r.before = RowImage::only(before.value(code),
                                  {"CODIGO", "VALOR", "QUANDO", "FLAG", "TEXTO", "QTD"});
        rows.push_back(r);
    }
    // The images after, as the rows will be: computed here, compared with the rows read.
    for (auto& r : rows) {
        r.after = RowImage::with(before.value(r.key.toInt()), r.values, {"FLAG"});
        // The test stops here if RowImage::with gave no image.
        ASSERT_FALSE(r.after.isNull());
        // The fingerprint is what the journal's DEPOIS column is expected to hold.
        r.after = RowImage::fingerprint(r.after);
    }

    JournaledUpdate update(db, "VALORES", "CODIGO", columns);
    std::vector<int> progress;
    {
        UndoRecording journal(db, QStringLiteral("Valores"), false);
        // Every row must be carried; one that is not would have to be written another way and
        // would not test the packed path.
        for (const auto& r : rows)
            ASSERT_TRUE(update.carries(r)) << r.key.toInt();
        // The callback records each progress count; at least two calls, the last with kRows, show
        // the work went in several steps.
        update.run(journal, rows, [&](int done) { progress.push_back(done); });
        EXPECT_EQ(journal.rowsWritten(), kRows);
        // Committed while the recording is still in scope, so the values and the journal lines are
        // both in the database before the checks on another query.
        db.transaction().commitRetaining();
    }
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.back(), kRows);

    QSqlQuery q(db.connection());
    ASSERT_TRUE(
        q.exec("select CODIGO, VALOR, QUANDO, FLAG, TEXTO, QTD, RESTO from VALORES "
               "order by CODIGO"));
    int n = 0;
    // rows runs from code 1 to 1200 in order, matching order by CODIGO, so position n holds key n
    // + 1.
    while (q.next()) {
        const JournaledUpdate::Row& r = rows[size_t(n++)];
        SCOPED_TRACE(r.key.toInt());
        const QVariant amount = r.values.value("VALOR");
        EXPECT_EQ(q.value(1).isNull(), amount.isNull());
        if (!amount.isNull()) {
            EXPECT_TRUE(sameBits(q.value(1).toDouble(), amount.toDouble()))
                << q.value(1).toDouble() << " " << amount.toDouble();
        }
        EXPECT_EQ(q.value(2).toDate(), r.values.value("QUANDO").toDate());
        EXPECT_EQ(q.value(3).isNull(), r.values.value("FLAG").isNull());
        // TEXTO is never null: the empty texts given for every third code must arrive as empty,
        // not as null.
        EXPECT_EQ(q.value(4).isNull(), false);
        EXPECT_EQ(q.value(4).toString(), r.values.value("TEXTO").toString());
        EXPECT_EQ(q.value(5).isNull(), r.values.value("QTD").isNull());
        // A null QTD reads as 0 through toInt, the same as the null it was given.
        EXPECT_EQ(q.value(5).toInt(), r.values.value("QTD").toInt());
        EXPECT_EQ(q.value(6).toString(), QStringLiteral("João nº %1").arg(r.key.toInt()));
    }
    EXPECT_EQ(n, kRows);

    const QMap<int, QString> now = images();
    for (const auto& r : rows)
        ASSERT_EQ(RowImage::fingerprint(now.value(r.key.toInt())), r.after)
            << now.value(r.key.toInt()).toStdString();
    ASSERT_TRUE(q.exec("select ORDEM, CHAVE, ANTES, DEPOIS from DESFAZER_LINHA order by ORDEM"));
    n = 0;
    while (q.next()) {
        const JournaledUpdate::Row& r = rows[size_t(n++)];
        // n is raised before the comparison, so the first line must have ORDEM 1 and the lines
        // follow the order of rows.
        EXPECT_EQ(q.value(0).toInt(), n);
        EXPECT_EQ(q.value(1).toString(), r.key.toString());
        EXPECT_EQ(q.value(2).toString(), r.before);
        EXPECT_EQ(q.value(3).toString(), r.after);
    }
    EXPECT_EQ(n, kRows);

    UndoJournal journal(db);
    EXPECT_EQ(journal.undoNewest(), UndoJournal::Outcome::Undone);
    // The undo must restore every column of every row, not only the ones the image before kept.
    EXPECT_TRUE(images() == before);
}

// What the block could not read back exactly does not travel packed: the caller writes it
// another way.
TEST_F(JournaledUpdateTest, CarriesOnlyWhatTheBlockReadsBackExactly)
{
    JournaledUpdate update(db, "VALORES", "CODIGO", columns);
    // A row the update accepts: key 1, two values, an image before and a non-empty image after.
    const JournaledUpdate::Row ok{1, {{"VALOR", 2.5}, {"FLAG", "S"}}, "[]", "sha1:x"};
    EXPECT_TRUE(update.carries(ok));
    struct Case {
        const char* what;
        QString column;
        QVariant value;
    };
    // Each case adds a single value to the accepted row (replacing VALOR 2.5 where it names
    // VALOR), so that value alone is why the row is refused.
    const Case cases[] = {
        {"accented text", "TEXTO", QStringLiteral("São")},
        {"negative zero", "VALOR", -0.0},
        {"infinite amount", "VALOR", std::numeric_limits<double>::infinity()},
        {"not a number", "VALOR", std::numeric_limits<double>::quiet_NaN()},
        {"subnormal amount", "VALOR", DBL_MIN / 4},
        {"amount as text", "VALOR", QStringLiteral("2.5")},
        {"date as text", "QUANDO", QStringLiteral("2026-12-01")},
        {"integer as text", "QTD", QStringLiteral("7")},
    };
    for (const Case& c : cases) {
        JournaledUpdate::Row r = ok;
        r.values.insert(c.column, c.value);
        EXPECT_FALSE(update.carries(r)) << c.what;
    }
    JournaledUpdate::Row noImage = ok;
    // Without an image after, the row is refused whatever its values.
    noImage.after.clear();
    EXPECT_FALSE(update.carries(noImage));
}
