#include "TempDatabase.h"

#include "storage/Database.h"
#include "storage/RowImage.h"
#include "storage/UndoJournal.h"
#include "storage/UndoRecording.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

// Many rows journalled at once travel packed: rows made, changed and deleted, texts in accented
// Portuguese, and a row too long for a pack, which goes on its own in its place. Each line holds
// exactly the images a row at a time would, and the undo takes the whole action back.
TEST(UndoRecordingMany, PackedLinesHoldTheRowsImagesAndTheUndoTakesThemBack)
{
    TempDatabase temp;
    temp.exec(
        {"create table NOTAS (CODIGO integer not null primary key, TEXTO varchar(8000) "
         "character set UTF8)"});
    QStringList rows;
    for (int code = 1; code <= 400; ++code)
        rows << QStringLiteral("insert into NOTAS values (%1, 'Nota nº %1 de São João')").arg(code);
    // A row whose images before and after fill more than a pack together.
    rows << "update NOTAS set TEXTO = rpad('Ata', 8000, 'ã') where CODIGO = 150";
    temp.exec(rows);
    Database db;
    db.open(temp.path());
    auto exec = [&](const QString& sql) {
        db.transaction().ensureStarted();
        QSqlQuery q(db.connection());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    };
    // The rows' images by their key.
    auto images = [&] {
        QSqlQuery q(db.connection());
        q.exec("select * from NOTAS order by CODIGO");
        QMap<int, QString> all;
        while (q.next())
            all.insert(q.value(0).toInt(), RowImage::of(q.record()));
        return all;
    };
    const QMap<int, QString> before = images();

    QVariantList keys;
    for (int code = 1; code <= 401; ++code)
        keys << code;
    {
        UndoRecording r(db, QStringLiteral("Notas"), false);
        r.before(QStringLiteral("NOTAS"), QStringLiteral("CODIGO"), keys);
        exec("update NOTAS set TEXTO = TEXTO || ' (lida)' where CODIGO <= 300 and CODIGO <> 150");
        exec("update NOTAS set TEXTO = rpad('Ata', 8000, 'õ') where CODIGO = 150");
        exec("delete from NOTAS where CODIGO = 399");
        exec("insert into NOTAS values (401, 'Nova')");
        r.after(QStringLiteral("NOTAS"), QStringLiteral("CODIGO"), keys);
        EXPECT_EQ(r.rowsWritten(), 401);
        db.transaction().commitRetaining();
    }
    const QMap<int, QString> after = images();
    ASSERT_EQ(after.size(), 400);

    // The lines in the order of the keys, each with the row's images as read.
    QSqlQuery q(db.connection());
    ASSERT_TRUE(q.exec("select ORDEM, CHAVE, ANTES, DEPOIS from DESFAZER_LINHA order by ORDEM"));
    int n = 0;
    while (q.next()) {
        ++n;
        const int code = q.value(1).toInt();
        SCOPED_TRACE(code);
        EXPECT_EQ(q.value(0).toInt(), n);
        EXPECT_EQ(code, n);
        EXPECT_EQ(q.value(2).toString(), before.value(code));
        // The row as the action left it is kept as its fingerprint.
        EXPECT_EQ(q.value(3).toString(), RowImage::fingerprint(after.value(code)));
    }
    EXPECT_EQ(n, 401);

    UndoJournal journal(db);
    EXPECT_EQ(journal.undoNewest(), UndoJournal::Outcome::Undone);
    EXPECT_EQ(images(), before);
    db.close();
}
