// The standard entries' page in the main window: its month boxes and the replication into the
// selected month.
#include "PagesFixture.h"
#include "WidgetByName.h"

// The standard page's month and year boxes start at today's month and year. They then follow the
// header's arrows, wrapping across years: back from 1/2010 shows 12/2009, and forward from 12/2009
// shows 1/2010.
TEST_F(PagesTest, MonthBoxesFollowTheMonthSteps)
{
    start();
    const StandardPage* page = w->standardPage();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(widget<QLineEdit>(*page, "edtMes")->text(), QString::number(today.month()));
    EXPECT_EQ(widget<QLineEdit>(*page, "etdAno")->text(), QString::number(today.year()));

    // month and year are selected before the click; forward picks cxButton2 over cxButton1; edtMes
    // and etdAno are the expected box texts afterwards.
    struct Case {
        int month, year;
        bool forward;
        const char* edtMes;
        const char* etdAno;
    };
    const Case cases[] = {
        {4, 2009, false, "3", "2009"},
        {1, 2010, false, "12", "2009"},
        {12, 2009, true, "1", "2010"},
        {9, 2009, true, "10", "2009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.year));
        // The month is selected on the ledger directly, so only the arrow click moves the boxes.
        w->core().ledger.selectMonth(SelectedMonth(c.month, c.year));
        // The header's arrows.
        (c.forward ? widget<QToolButton>(*w->header(), "cxButton2")
                   : widget<QToolButton>(*w->header(), "cxButton1"))
            ->click();
        EXPECT_EQ(widget<QLineEdit>(*page, "edtMes")->text(), c.edtMes);
        EXPECT_EQ(widget<QLineEdit>(*page, "etdAno")->text(), c.etdAno);
    }
}

namespace {
// One counterparty, and a standard entry paid in 12 instalments of 150 of which 3 are done.
QStringList standardRows()
{
    // The generator is set to the highest code used, so standard entries added later get codes
    // after 1 and 2.
    return {
        "insert into FORNECEDOR (CODIGO, NOME) values (1, 'Imobiliária Central')",
        "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
        "EFETIVADO, PARCELAS, PARCELA_ATUAL, BANCO) values (1, 1, 'P', '2024-01-10', 150, "
        "'Geladeira', 'N', 12, 3, 1)",
        "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
        "EFETIVADO, PARCELAS, PARCELA_ATUAL, BANCO) values (2, 1, 'P', '2024-01-15', 80, "
        "'Curso', 'N', 10, null, 1)",
        "set generator GEN_TITULOS_FIXOS_ID to 2",
    };
}
}  // namespace

TEST_F(PagesTest, NovoMesLinkAndHiddenButtonReplicateIntoTheSelectedMonth)
{
    start(standardRows());
    selectMonth(5, 2024);
    const StandardPage* page = w->standardPage();
    const DataGrid* grid = widget<DataGrid>(*page, "cxGrid4");
    RecordSet& fixo = w->core().data.ibLancFixo;
    ASSERT_TRUE(fixo.locate("CODIGO", 1));
    // The record numbers are kept so that grid cells of each standard entry can be read after
    // later clicks.
    const int geladeira = fixo.recNo();
    ASSERT_TRUE(fixo.locate("CODIGO", 2));
    const int curso = fixo.recNo();
    // What is still to come; a plan whose counter is empty shows nothing.
    EXPECT_EQ(cellText(grid, geladeira, "calc_parcelatotal"), "R$ 1.350,00");
    EXPECT_EQ(cellText(grid, curso, "calc_parcelatotal"), "");

    // Each month gets its standard entries once: the hidden button works on the next month.
    struct Case {
        const char* name;
        std::function<void()> click;
        const char* month;
        const char* first;
        const char* last;
        const char* atual;    // instalments done after the click
        const char* remains;  // "Falta Ainda...." of the first plan after the click
    };
    // The link replicates into May. The hidden button, after one forward arrow, replicates into
    // June. Geladeira's counter moves 3 to 4 to 5, so what remains is (12 − 4) × 150 = R$ 1.200,00
    // and then 7 × 150 = R$ 1.050,00.
    const Case cases[] = {
        {"Novo Mês",
         [&] { QTest::mouseClick(widget<LinkLabel>(*w->header(), "cxLabel2"), Qt::LeftButton); },
         "05/2024", "2024-05-01", "2024-05-31", "4", "R$ 1.200,00"},
        {"Replicar Mes",
         [&] {
             QTest::mouseClick(widget<QToolButton>(*w->header(), "cxButton2"), Qt::LeftButton);
             widget<QPushButton>(*page, "BitBtn3")->click();
         },
         "06/2024", "2024-06-01", "2024-06-30", "5", "R$ 1.050,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.messages.clear();
        prompter.answers = {true};
        c.click();
        // Each click asks exactly one question, and that question names the month it will fill.
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_TRUE(prompter.messages.front().contains(QString::fromLatin1(c.month)));
        EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
        // Both standard entries, Geladeira and Curso, are produced in each month.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TITULOS where DATA between "
                                           "'%1' and '%2'")
                                .arg(QString::fromLatin1(c.first), QString::fromLatin1(c.last)))
                      .toInt(),
                  2);
        EXPECT_EQ(cellText(grid, geladeira, "PARCELA_ATUAL"), c.atual);
        EXPECT_EQ(cellText(grid, geladeira, "calc_parcelatotal"), c.remains);
    }
    // The first Geladeira entry, produced in May, carries instalment 4 of 12.
    EXPECT_EQ(db.scalar("select HISTORICO from TITULOS where FORNECEDOR = 1 and VALOR_PAGO = 150 "
                        "order by CODIGO rows 1")
                  .toString(),
              "Geladeira Ref 5/2024 Parc.: 4 de 12");
}

TEST_F(PagesTest, AFailedReplicationIsShownAndThePageGoesOn)
{
    // The trigger raises E_RECUSADO on every insert into TITULOS, so the replication fails at its
    // first entry.
    db.exec({"create exception E_RECUSADO 'Lançamento recusado pelo banco'"});
    db.exec(
        {"create trigger T_RECUSA for TITULOS before insert as begin exception E_RECUSADO; "
         "end"});
    start(standardRows());
    selectMonth(5, 2024);
    prompter.answers = {true};
    QTest::mouseClick(widget<LinkLabel>(*w->header(), "cxLabel2"), Qt::LeftButton);
    // The database's message reaches the user once as an error. Nothing is written, and both
    // record sets end in Browse with the ledger's controls on.
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors.front().contains("Lançamento recusado pelo banco"))
        << prompter.errors.front().toStdString();
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 0);
    // Nothing is left half-done: the ledger and the standard entries are browsing again.
    EXPECT_EQ(w->core().data.IbLancamentos.state(), RecordSet::State::Browse);
    EXPECT_EQ(w->core().data.ibLancFixo.state(), RecordSet::State::Browse);
    EXPECT_FALSE(w->core().data.IbLancamentos.controlsDisabled());
}
