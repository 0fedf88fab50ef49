// The status summary's dialog and the setting that switches it off at start.
#include "../StatusFixture.h"
#include "WidgetByName.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

TEST_F(StatusTest, OnlyAnExactNSwitchesTheSummaryOffAtStart)
{
    EXPECT_TRUE(StatusSummary::shownAtStart());  // no settings file yet
    const struct {
        const char* value;
        bool shown;
    } cases[] = {{"N", false}, {"S", true}, {"n", true}, {"X", true}, {"", true}, {" N", true}};
    for (const auto& c : cases) {
        // A leading blank is kept by writing the value quoted, as the settings file reads it.
        GravarIni("logo", "status", QString::fromLatin1(c.value));
        EXPECT_EQ(StatusSummary::shownAtStart(), c.shown) << c.value;
        TFrmStatusCpr dialog(dm, QDate(2024, 3, 1), kToday);
        EXPECT_EQ(widget<QCheckBox>(dialog, "chbstatus")->isChecked(), !c.shown) << c.value;
    }
}

TEST_F(StatusTest, SairStoresTheChoiceEveryTime)
{
    {
        // Ticked and left with "Sair": not shown at the next start.
        TFrmStatusCpr dialog(dm, QDate(2024, 3, 1), kToday);
        EXPECT_FALSE(widget<QCheckBox>(dialog, "chbstatus")->isChecked());
        dialog.show();
        widget<QCheckBox>(dialog, "chbstatus")->setChecked(true);
        QTest::mouseClick(widget<QPushButton>(dialog, "BtnSair"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(LerIni("logo", "status"), "N");
    EXPECT_FALSE(StatusSummary::shownAtStart());
    {
        // The link still opens it, with the box ticked; unticking and "Sair" turns it back on.
        TFrmStatusCpr dialog(dm, QDate(2024, 3, 1), kToday);
        EXPECT_TRUE(widget<QCheckBox>(dialog, "chbstatus")->isChecked());
        widget<QCheckBox>(dialog, "chbstatus")->setChecked(false);
        dialog.BtnSairClick();
    }
    EXPECT_EQ(LerIni("logo", "status"), "S");
    {
        // Leaving any other way stores nothing.
        TFrmStatusCpr dialog(dm, QDate(2024, 3, 1), kToday);
        dialog.show();
        widget<QCheckBox>(dialog, "chbstatus")->setChecked(true);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        dialog.close();
    }
    EXPECT_EQ(LerIni("logo", "status"), "S");
}

TEST_F(StatusTest, DialogLooksAsAPlainSummary)
{
    entry(1, "P", kToday.addDays(-1), 1234.5, 0, "N");
    TFrmStatusCpr dialog(dm, QDate(2024, 3, 1), kToday);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    EXPECT_EQ(dialog.windowTitle(), "Informações de Controle");
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(widget<QCheckBox>(dialog, "chbstatus")->text(), "Não Mostrar éssa tela novamente");
    EXPECT_EQ(widget<QPushButton>(dialog, "BtnSair")->text(), "Sair");
    EXPECT_EQ(QApplication::focusWidget(), widget<QPushButton>(dialog, "BtnSair"));
    const QPoint centre = dialog.screen()->availableGeometry().center();
    EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 2);

    DataGrid* g = widget<DataGrid>(dialog, "grid");
    EXPECT_TRUE(g->isPlain());
    EXPECT_TRUE(g->isReadOnly());
    EXPECT_FALSE(g->header()->isVisible());
    EXPECT_FALSE(g->rowIndicator()->isVisible());
    EXPECT_EQ(g->header()->sectionSize(0), 300);
    EXPECT_EQ(g->header()->sectionSize(1), 150);
    EXPECT_EQ(g->view()->frameShape(), QFrame::NoFrame);

    // The label column white on dark blue; amounts in the currency format, empty sums blank.
    QAbstractItemModel* m = g->view()->model();
    ASSERT_EQ(m->rowCount(), 4);
    QStringList shown;
    for (int r = 0; r < m->rowCount(); ++r)
        shown << m->index(r, 0).data().toString().trimmed() + "=" +
                     m->index(r, 1).data().toString();
    EXPECT_TRUE(shown.contains("A PAGAR VENCIDOS ATE HOJE=R$ 1.234,50"))
        << shown.join("|").toStdString();
    EXPECT_TRUE(shown.contains("A RECEBER NO MES=")) << shown.join("|").toStdString();
    const QImage shot = g->view()->viewport()->grab().toImage();
    const QRect label = g->view()->visualRect(m->index(0, 0));
    EXPECT_EQ(shot.pixelColor(label.left() + 2, label.top() + 2), QColor(0, 0, 128));

    // Sized to its content: the grid shows every row and both columns without scrolling.
    EXPECT_GE(g->view()->viewport()->height(), 4 * g->rowHeight());
    EXPECT_GE(g->view()->viewport()->width(), 450);
    dialog.close();
}

TEST_F(StatusTest, AnOpenDialogDoesNotHoldUpTheEndOfTheProgram)
{
    // A termination request leaves every event loop, the dialog's included.
    bool ended = false;
    QTimer::singleShot(0, [&] {
        ended = true;
        QCoreApplication::exit(0);
    });
    TFrmStatusCpr::execute(dm, QDate(2024, 3, 1));
    EXPECT_TRUE(ended);
    leaveQuitting();

    // The end of the session closes every window: the dialog lets itself be closed.
    TFrmStatusCpr dialog(dm, QDate(2024, 3, 1), kToday);
    dialog.show();
    EXPECT_TRUE(dialog.close());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(prompter.errors.isEmpty());
}

// The end of the program told in the same turn of the event loop as the sums' arrival: the
// summary is dropped, since a dialog opened now would wait for a user who has gone; later
// requests show nothing.
TEST_F(StatusTest, NoSummaryAppearsOnceTheProgramIsEnding)
{
    bool shown = false;
    QTimer::singleShot(0, [] {
        // The sums are read meanwhile and wait in the queue.
        QThread::msleep(1500);
        TFrmStatusCpr::programEnding();
    });
    // Should a dialog open all the same, it is closed, so that the test goes on to fail.
    QTimer::singleShot(4000, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TFrmStatusCpr*>(w); d && d->isVisible()) {
                shown = true;
                d->reject();
            }
    });
    TFrmStatusCpr::execute(dm, QDate(2024, 3, 1));
    EXPECT_FALSE(shown);
    QElapsedTimer clock;
    clock.start();
    TFrmStatusCpr::execute(dm, QDate(2024, 3, 1));
    EXPECT_LT(clock.elapsed(), 1000);
    QTest::qWait(3000);
    EXPECT_FALSE(shown);
    TFrmStatusCpr::programEnding(false);
}

TEST_F(StatusTest, AnUnreadableDatabaseIsReportedAndNoDialogAppears)
{
    db.exec({"drop table TITULOS_FIXOS", "drop table TITULOS"});
    dm.closeDatabase();
    dm.openDatabase(QString());
    TFrmStatusCpr::execute(dm, QDate(2024, 3, 1));
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors.front().contains("TITULOS"))
        << prompter.errors.front().toStdString();
}
