// The status summary: its four sums over a small ledger as of a fixed day, the setting that
// switches it off at start, and the dialog that shows it.
#include "EventLoops.h"
#include "ScriptedPrompter.h"
#include "TempDatabase.h"

#include "base/IniFile.h"
#include "reports/StatusSummary.h"
#include "reports/ui/TFrmStatusCpr.h"
#include "storage/DataModule.h"
#include "grid/ui/DataGrid.h"
#include "storage/ui/GridBinding.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>
#include <map>

namespace {

const QString kPagarVencidos = QStringLiteral("A PAGAR VENCIDOS ATE HOJE");
const QString kPagarMes = QStringLiteral("A PAGAR NO MES");
const QString kReceberVencidos = QStringLiteral("A RECEBER VENCIDOS ATE HOJE");
const QString kReceberMes = QStringLiteral("A RECEBER NO MES");

// The fixed day the sums are taken on.
const QDate kToday(2024, 3, 15);

class StatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana Souza')",
                 "set generator GEN_TITULOS_ID to 100"});
        dm.openDatabase(QString());
    }

    // Entry rows: code, type, date, pay, receive (0 leaves the column empty), settled flag (null
    // when not given).
    void entry(int code, const char* tipo, const QDate& date, double pago, double recebido,
               const char* efetivado)
    {
        db.exec({QStringLiteral("insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                                "VALOR_RECEBIDO, EFETIVADO, BANCO) values (%1, 1, '%2', '%3', %4, "
                                "%5, %6, 1)")
                     .arg(code)
                     .arg(QLatin1String(tipo), date.toString(Qt::ISODate))
                     .arg(pago ? QString::number(pago) : QStringLiteral("null"))
                     .arg(recebido ? QString::number(recebido) : QStringLiteral("null"))
                     .arg(efetivado ? QStringLiteral("'%1'").arg(QLatin1String(efetivado))
                                    : QStringLiteral("null"))});
    }

    // Each row's sum by its label (blanks of the fixed width removed); null sums stay null.
    static std::map<QString, QVariant> sums(const RecordSet& rs)
    {
        std::map<QString, QVariant> out;
        for (int i = 0; i < rs.recordCount(); ++i)
            out[rs.valueAt(i, rs["F_1"]).toString().trimmed()] = rs.valueAt(i, rs["SUM"]);
        return out;
    }

    std::map<QString, QVariant> read(const QDate& monthStart, const QDate& today = kToday)
    {
        StatusSummary s(dm);
        s.open(today, monthStart);
        return sums(s.IbExecuta_sql);
    }

    TempDatabase db;
    ScriptedPrompter prompter;
    DataModule dm;
};

QVariant amount(double v)
{
    return QVariant(v);
}
const QVariant none;

}  // namespace

TEST_F(StatusTest, OpenEntriesCountByDateAndFlag)
{
    // Yesterday's open entry counts in both "A PAGAR" rows, tomorrow's in neither, a settled one
    // and one without a flag in none. The receive rows take only VALOR_RECEBIDO.
    entry(1, "P", kToday.addDays(-1), 100, 0, "N");
    entry(2, "P", kToday.addDays(1), 40, 0, "N");
    entry(3, "P", kToday.addDays(-2), 7, 0, "S");
    entry(4, "P", kToday.addDays(-2), 9, 0, nullptr);
    entry(5, "R", kToday, 0, 250, "N");
    entry(6, "R", QDate(2024, 2, 10), 0, 30, "N");  // overdue, last month
    entry(7, "E", kToday.addDays(-5), 5, 0, "X");   // any type and any flag but "S"

    const auto s = read(QDate(2024, 3, 1));
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s.at(kPagarVencidos), amount(105));
    EXPECT_EQ(s.at(kPagarMes), amount(105));
    EXPECT_EQ(s.at(kReceberVencidos), amount(280));
    EXPECT_EQ(s.at(kReceberMes), amount(250));
}

TEST_F(StatusTest, YesterdayInTheMonthBeforeCountsOnlyAsOverdue)
{
    const QDate firstOfApril(2024, 4, 1);
    entry(1, "P", firstOfApril.addDays(-1), 100, 0, "N");
    const auto s = read(firstOfApril, firstOfApril);
    EXPECT_EQ(s.at(kPagarVencidos), amount(100));
    EXPECT_EQ(s.at(kPagarMes), none);
}

TEST_F(StatusTest, TheSelectedMonthBoundsTheMonthRows)
{
    entry(1, "P", QDate(2024, 1, 31), 1, 0, "N");
    entry(2, "P", QDate(2024, 2, 1), 20, 0, "N");
    entry(3, "P", QDate(2024, 3, 14), 300, 0, "N");
    entry(4, "R", QDate(2024, 2, 29), 0, 4000, "N");
    struct Case {
        QDate monthStart;
        QVariant pagarMes, receberMes;
    };
    const Case cases[] = {
        {QDate(2024, 3, 1), amount(300), none},
        // A later month starts after today: nothing is due in it up to today.
        {QDate(2024, 4, 1), none, none},
        {QDate(2025, 1, 1), none, none},
        // An earlier month runs from its first day up to today.
        {QDate(2024, 2, 1), amount(320), amount(4000)},
        {QDate(2024, 1, 1), amount(321), amount(4000)},
    };
    for (const Case& c : cases) {
        const auto s = read(c.monthStart);
        const std::string at = c.monthStart.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(s.at(kPagarVencidos), amount(321)) << at;
        EXPECT_EQ(s.at(kReceberVencidos), amount(4000)) << at;
        EXPECT_EQ(s.at(kPagarMes), c.pagarMes) << at;
        EXPECT_EQ(s.at(kReceberMes), c.receberMes) << at;
    }
}

TEST_F(StatusTest, NoOpenEntriesLeavesEveryRowEmpty)
{
    entry(1, "P", kToday.addDays(-3), 50, 0, "S");
    StatusSummary s(dm);
    s.open(kToday, QDate(2024, 3, 1));
    const RecordSet& rs = s.IbExecuta_sql;
    ASSERT_EQ(rs.recordCount(), 4);
    for (int i = 0; i < rs.recordCount(); ++i) {
        EXPECT_TRUE(rs.valueAt(i, rs["SUM"]).isNull()) << i;
        EXPECT_EQ(rs.displayTextAt(i, rs["SUM"]), QString()) << i;
        // The label column is a fixed text as wide as the longest label.
        EXPECT_EQ(rs.valueAt(i, rs["F_1"]).toString().size(), 27) << i;
    }
}

TEST_F(StatusTest, SeesWhatTheMainWindowCommittedOnly)
{
    entry(1, "P", kToday.addDays(-1), 100, 0, "N");
    RecordSet& lanc = dm.IbLancamentos;
    lanc.open();
    lanc.append();
    lanc["FORNECEDOR"].setValue(1);
    lanc["DATA"].setValue(kToday);
    lanc["VALOR_PAGO"].setValue(11.0);
    lanc["EFETIVADO"].setValue(QStringLiteral("N"));
    ASSERT_TRUE(lanc.post());
    EXPECT_EQ(read(QDate(2024, 3, 1)).at(kPagarVencidos), amount(100));
    dm.IBTransaction1.commitRetaining();
    EXPECT_EQ(read(QDate(2024, 3, 1)).at(kPagarVencidos), amount(111));
}

// --- the setting and the dialog ----------------------------------------------------------------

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
        EXPECT_EQ(dialog.chbstatus->isChecked(), !c.shown) << c.value;
    }
}

TEST_F(StatusTest, SairStoresTheChoiceEveryTime)
{
    {
        // Ticked and left with "Sair": not shown at the next start.
        TFrmStatusCpr dialog(dm, QDate(2024, 3, 1), kToday);
        EXPECT_FALSE(dialog.chbstatus->isChecked());
        dialog.show();
        dialog.chbstatus->setChecked(true);
        QTest::mouseClick(dialog.BtnSair, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(LerIni("logo", "status"), "N");
    EXPECT_FALSE(StatusSummary::shownAtStart());
    {
        // The link still opens it, with the box ticked; unticking and "Sair" turns it back on.
        TFrmStatusCpr dialog(dm, QDate(2024, 3, 1), kToday);
        EXPECT_TRUE(dialog.chbstatus->isChecked());
        dialog.chbstatus->setChecked(false);
        dialog.BtnSairClick();
    }
    EXPECT_EQ(LerIni("logo", "status"), "S");
    {
        // Leaving any other way stores nothing.
        TFrmStatusCpr dialog(dm, QDate(2024, 3, 1), kToday);
        dialog.show();
        dialog.chbstatus->setChecked(true);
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
    EXPECT_EQ(dialog.chbstatus->text(), "Não Mostrar éssa tela novamente");
    EXPECT_EQ(dialog.BtnSair->text(), "Sair");
    EXPECT_EQ(QApplication::focusWidget(), dialog.BtnSair);
    const QPoint centre = dialog.screen()->availableGeometry().center();
    EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 2);

    DataGrid* g = dialog.grid;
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
