// The list "Contas a vencer" over a real database, with the reminders' service running on a clock
// the test sets: its rows, and what each button writes and shows.
#include "../ReminderFixture.h"
#include "ScriptedPrompter.h"
#include "TestDesktop.h"
#include "WidgetByName.h"

#include "grid/ui/DataGrid.h"
#include "reminders/ReminderListModel.h"
#include "reminders/ReminderService.h"
#include "reminders/ui/ContasAVencer.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

struct TestClock : ReminderClock {
    QDateTime now() const override { return time; }
    QDateTime time{QDate(2026, 3, 17), QTime(10, 0)};
};

// Tuesday 17/03/2026: a bill overdue since Saturday, one due on Thursday and one forgotten since
// November; the list shown.
class ContasAVencerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.db.exec({ReminderFixture::entry(1, {2026, 3, 14}, 850, 2),
                   ReminderFixture::entry(2, {2026, 3, 19}, 187.35, 1),
                   ReminderFixture::entry(3, {2025, 11, 3}, 120, 3)});
        service.start(f.db.path());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service.check().running(); }, 10000));
        window.show();
        model = widget<ReminderListModel>(window, "model");
        grid = widget<DataGrid>(window, "grid");
        ASSERT_TRUE(shows({"Loja Souza", "Condomínio", "Cemig"}));
    }

    // Waits until the list shows these counterparties, in this order.
    bool shows(const QStringList& names)
    {
        return QTest::qWaitFor([&] { return this->names() == names; }, 10000);
    }
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, ReminderListModel::Name).data().toString();
        return out;
    }
    QString situation(const char* name) const
    {
        const int row = int(names().indexOf(QString::fromUtf8(name)));
        return row < 0 ? QStringLiteral("(ausente)")
                       : model->index(row, ReminderListModel::Situation).data().toString();
    }
    bool situationBecomes(const char* name, const char* text)
    {
        return QTest::qWaitFor([&] { return situation(name) == QString::fromUtf8(text); }, 10000);
    }
    // Picks the row of `name` as the user does.
    void pick(const char* name)
    {
        const int row = int(names().indexOf(QString::fromUtf8(name)));
        ASSERT_GE(row, 0) << name;
        grid->view()->setCurrentIndex(grid->indexOfSourceRow(row));
    }
    QPushButton* button(const char* name) { return widget<QPushButton>(window, name); }
    QString lembrete(int entry) const
    {
        return f.db
            .scalar(QStringLiteral("select coalesce(SILENCIADO, '-') || ' ' || "
                                   "coalesce(cast(ADIADO_ATE as varchar(10)), '-') from LEMBRETE "
                                   "where TITULO = %1")
                        .arg(entry))
            .toString();
    }

    ReminderFixture f;
    ScriptedPrompter prompter;
    TestClock clock;
    ReminderService service{clock};
    ContasAVencer window{service};
    ReminderListModel* model = nullptr;
    DataGrid* grid = nullptr;
};

}  // namespace

TEST_F(ContasAVencerTest, ShowsTheBillsWithTheirState)
{
    EXPECT_EQ(window.windowTitle(), "Contas a vencer");
    EXPECT_FALSE(window.isModal());
    QStringList captions;
    for (int c : grid->visibleColumns())
        captions << grid->captionOf(c);
    EXPECT_EQ(captions, QStringList({"Vencimento", "Fornecedor/Cliente", "Histórico",
                                     "Valor em aberto", "Situação"}));
    EXPECT_EQ(situation("Condomínio"), "vencida há 3 dias");
    EXPECT_EQ(situation("Cemig"), "vence em 2 dias");
    EXPECT_EQ(model->index(2, ReminderListModel::Open).data().toString(), "R$ 187,35");
    QStringList buttons;
    for (const char* b : {"btnAbrirNoMes", "btnAdiar", "btnNaoLembrar", "btnLembrarDeNovo",
                          "btnQuitar", "btnSilenciarAntigas"})
        buttons << button(b)->text();
    EXPECT_EQ(buttons, QStringList({"Abrir no mês", "Adiar até…", "Não lembrar desta conta",
                                    "Lembrar de novo", "Quitar…",
                                    "Silenciar as vencidas há mais de 90 dias"}));
}

// "Adiar até…" refuses today, puts the bill off to a later day, which takes it out of the list
// (greyed under the filter) and out of the tray's count; "Lembrar de novo" brings it back.
TEST_F(ContasAVencerTest, PostponeAndRemindAgain)
{
    pick("Condomínio");
    EXPECT_FALSE(button("btnLembrarDeNovo")->isEnabled());
    QDate answer = clock.time.date();
    window.chooseDate = [&](QWidget*, const QDate& suggested) {
        EXPECT_EQ(suggested, QDate(2026, 3, 18));
        return answer;
    };
    button("btnAdiar")->click();
    EXPECT_EQ(prompter.notices, QStringList{"Escolha uma data depois de hoje."});
    EXPECT_TRUE(lembrete(1).isEmpty());

    QSignalSpy tray(&service, &ReminderService::trayChanged);
    answer = QDate(2026, 3, 20);
    button("btnAdiar")->click();
    ASSERT_TRUE(shows({"Loja Souza", "Cemig"}));
    EXPECT_EQ(lembrete(1), "- 2026-03-20");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tray.isEmpty(); }, 10000));
    EXPECT_EQ(tray.last().at(0).value<ReminderTray>().overdue, 1);

    widget<QCheckBox>(window, "chkOcultas")->setChecked(true);
    ASSERT_TRUE(shows({"Loja Souza", "Condomínio", "Cemig"}));
    EXPECT_EQ(situation("Condomínio"), "adiada até 20/03");
    QColor background, text;
    grid->column(QStringLiteral("SITUACAO"))->cellColors(1, background, text);
    EXPECT_EQ(text, QColor(150, 150, 150));
    grid->column(QStringLiteral("SITUACAO"))->cellColors(2, background, text);
    EXPECT_NE(text, QColor(150, 150, 150));

    pick("Condomínio");
    EXPECT_TRUE(button("btnLembrarDeNovo")->isEnabled());
    button("btnLembrarDeNovo")->click();
    ASSERT_TRUE(situationBecomes("Condomínio", "vencida há 3 dias"));
    EXPECT_TRUE(lembrete(1).isEmpty());
}

// "Não lembrar desta conta" silences the bill; "Silenciar as vencidas há mais de 90 dias" asks
// first and silences only those.
TEST_F(ContasAVencerTest, SilenceOneAndTheOldOnes)
{
    widget<QCheckBox>(window, "chkOcultas")->setChecked(true);
    pick("Cemig");
    button("btnNaoLembrar")->click();
    ASSERT_TRUE(situationBecomes("Cemig", "não lembrar"));
    EXPECT_EQ(lembrete(2), "S -");
    pick("Cemig");
    EXPECT_FALSE(button("btnNaoLembrar")->isEnabled());
    EXPECT_TRUE(button("btnLembrarDeNovo")->isEnabled());

    button("btnSilenciarAntigas")->click();
    ASSERT_EQ(prompter.kinds, std::vector<MessageKind>{MessageKind::Question});
    QTest::qWait(200);
    EXPECT_TRUE(lembrete(3).isEmpty());
    prompter.answers = {true};
    button("btnSilenciarAntigas")->click();
    ASSERT_TRUE(situationBecomes("Loja Souza", "não lembrar"));
    EXPECT_EQ(situation("Condomínio"), "vencida há 3 dias");
    EXPECT_EQ(lembrete(3), "S -");
}

// "Abrir no mês", a double click and "Quitar…" ask for the ledger on the bill's month.
TEST_F(ContasAVencerTest, OpenAndSettleAskForTheLedgerOnTheEntry)
{
    QSignalSpy asked(&window, &ContasAVencer::entryRequested);
    pick("Cemig");
    button("btnAbrirNoMes")->click();
    emit grid->view()->doubleClicked(grid->view()->currentIndex());
    button("btnQuitar")->click();
    ASSERT_EQ(asked.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asked[i][0].toInt(), 2);
        EXPECT_EQ(asked[i][1].toDate(), QDate(2026, 3, 19));
        EXPECT_EQ(asked[i][2].toBool(), i == 2);
    }
}
