/*
 * Tests the fee dialog TfrmTarifa: its labels, layout, tab order and initial focus; the entry it
 * writes for a paid or received fee; the refusals that keep it open; and its release when shown
 * through run. Each test builds the dialog on the fixture's accounts, shows it active and reaches
 * its widgets through FeeControls, while entries() counts what was stored and column() reads one
 * field of a row picked by a where clause.
 */
#include "AccountDialogFixture.h"

TEST_F(DialogTest, FeeDialogControlsOrderAndFocus)
{
    TfrmTarifa d(*accounts);
    const FeeControls ui(d);
    showActive(d);
    EXPECT_EQ(d.objectName(), "frmTarifa");
    EXPECT_EQ(d.windowTitle(), "Tarifas ou Juros Recebidos");
    EXPECT_TRUE(d.isModal());
    expectCentred(&d);
    // Focus starts on Ok, so Return alone accepts; the "Ok at once" case below relies on it.
    EXPECT_EQ(QApplication::focusWidget(), ui.BitBtn1);

    EXPECT_EQ(ui.rgMovimento->title(), "Movimento");
    ASSERT_EQ(ui.rgMovimento->count(), 2);
    EXPECT_EQ(ui.rgMovimento->item(0)->text(), "-  Tarifas pagas ao Banco");
    EXPECT_EQ(ui.rgMovimento->item(1)->text(), "+  Tarifas recebidas do banco");
    // The paid item is chosen when the dialog opens.
    EXPECT_EQ(ui.rgMovimento->itemIndex(), 0);
    EXPECT_EQ(ui.Label1->text(), "Data");
    EXPECT_EQ(ui.Label2->text(), "Valor");
    EXPECT_EQ(ui.BitBtn1->text(), "Ok");
    EXPECT_EQ(ui.BitBtn2->text(), "Cancelar");
    // Other tests find these widgets by object name, so each name must resolve.
    for (const char* name :
         {"rgMovimento", "cxDateNavigator1", "cxCurrencyEdit1", "BitBtn1", "BitBtn2"})
        EXPECT_TRUE(d.findChild<QWidget*>(QString::fromLatin1(name))) << name;
    expectTopToBottom(&d, {ui.rgMovimento, ui.cxDateNavigator1, ui.cxCurrencyEdit1, ui.BitBtn1});
    expectBeside(&d, ui.Label1, ui.cxDateNavigator1);
    expectBeside(&d, ui.Label2, ui.cxCurrencyEdit1);
    EXPECT_EQ(ui.cxDateNavigator1->selectedDate(), QDate::currentDate());
    EXPECT_EQ(ui.cxCurrencyEdit1->text(), "");
    EXPECT_TRUE(ui.cxCurrencyEdit1->alignment() & Qt::AlignRight);

    // The radio group is one tab stop, entered on its chosen item.
    const QList<QWidget*> controls{ui.BitBtn1, ui.BitBtn2, ui.rgMovimento, ui.cxDateNavigator1,
                                   ui.cxCurrencyEdit1};
    // Five Tabs from Ok go Cancelar, the radio group, date, amount and back to Ok.
    EXPECT_EQ(tabWalk(controls, 5),
              (QList<QWidget*>{ui.BitBtn2, ui.rgMovimento, ui.cxDateNavigator1, ui.cxCurrencyEdit1,
                               ui.BitBtn1}));
    ui.rgMovimento->setItemIndex(1);
    // Two Tabs from Ok enter the group on item 1, the chosen one, not on item 0.
    tabWalk(controls, 2);
    EXPECT_EQ(QApplication::focusWidget(), ui.rgMovimento->item(1));
    // The arrow keys move the choice.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    // Up from item 1 selects item 0.
    EXPECT_EQ(ui.rgMovimento->itemIndex(), 0);
}

TEST_F(DialogTest, FeesWrittenThroughTheDialog)
{
    // The fee is booked on the current row of ibBanco, so account 2 is made current; the BANCO
    // check below expects 2.
    ASSERT_TRUE(dm->ibBanco.locate("CD_BANCO", 2));
    const QDate today = QDate::currentDate();
    // movimento is the radio item clicked; the amount lands in amountColumn while otherColumn must
    // stay null.
    struct Case {
        const char* name;
        int movimento;
        const char* typed;  // null: nothing typed
        QDate date;         // invalid: the calendar as it opened
        const char* tipo;
        const char* amountColumn;
        const char* otherColumn;
        double amount;
        const char* historico;
    };
    const Case cases[] = {
        {"paid", 0, "12,50", QDate(2009, 3, 5), "P", "VALOR_PAGO", "VALOR_RECEBIDO", 12.5,
         "TARIFAS PAGAS"},
        {"received", 1, "3,20", QDate(2009, 3, 6), "R", "VALOR_RECEBIDO", "VALOR_PAGO", 3.2,
         "TARIFAS RECEBIDAS"},
        {"Ok at once", 0, nullptr, QDate(), "P", "VALOR_PAGO", "VALOR_RECEBIDO", 0,
         "TARIFAS PAGAS"},
    };
    // Rows in account 2's statement; it grows only for fees dated in March 2009, the month the
    // ledger shows.
    int statement = dm->ibBancoLancamento.recordCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmTarifa d(*accounts);
        const FeeControls ui(d);
        showActive(d);
        // The dialog says which account the fee goes to.
        EXPECT_EQ(ui.lblConta->text(), "Conta: BANCO - Coloque seu Banco Aqui");
        EXPECT_TRUE(ui.lblConta->isVisible());
        if (c.movimento == 1)
            QTest::mouseClick(ui.rgMovimento->item(1), Qt::LeftButton);
        if (c.date.isValid())
            ui.cxDateNavigator1->setSelectedDate(c.date);
        if (c.typed)
            type(ui.cxCurrencyEdit1, c.typed);
        // With nothing typed and the date untouched, Return on the focused Ok accepts; the amount
        // then stored is 0 and the date today.
        if (!c.typed && !c.date.isValid()) {
            ASSERT_EQ(QApplication::focusWidget(), ui.BitBtn1);
            QTest::keyClick(ui.BitBtn1, Qt::Key_Return);
        } else {
            QTest::mouseClick(ui.BitBtn1, Qt::LeftButton);
        }
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);

        // Each case adds one entry, so the highest CODIGO is the row just written.
        const QString last = "CODIGO=(select max(CODIGO) from TITULOS)";
        EXPECT_EQ(column(last, "TIPO").toString(), c.tipo);
        EXPECT_DOUBLE_EQ(column(last, c.amountColumn).toDouble(), c.amount);
        EXPECT_TRUE(column(last, c.otherColumn).isNull());
        EXPECT_EQ(column(last, "HISTORICO").toString(), c.historico);
        // Fees are stored already settled: EFETIVADO is "S" and VALOR_INTEGRALIZADO equals the
        // amount.
        EXPECT_EQ(column(last, "EFETIVADO").toString(), "S");
        EXPECT_DOUBLE_EQ(column(last, "VALOR_INTEGRALIZADO").toDouble(), c.amount);
        // Every fee goes to counterparty 9999.
        EXPECT_EQ(column(last, "FORNECEDOR").toInt(), 9999);
        EXPECT_EQ(column(last, "BANCO").toInt(), 2);
        const QDate date = c.date.isValid() ? c.date : today;
        EXPECT_EQ(column(last, "DATA").toDate(), date);
        // Account 2's statement, on the ledger's March 2009, shows the March fees.
        if (date.year() == 2009 && date.month() == 3)
            ++statement;
        EXPECT_EQ(dm->ibBancoLancamento.recordCount(), statement);
    }
    // Three cases, three entries, and no notice raised along the way.
    EXPECT_EQ(entries(), 3);
    EXPECT_TRUE(prompter.notices.isEmpty());
}

TEST_F(DialogTest, FeeRefusalsKeepTheDialogOpen)
{
    TfrmTarifa d(*accounts);
    const FeeControls ui(d);
    showActive(d);
    // A lone "-" is refused with a notice and the dialog stays open.
    type(ui.cxCurrencyEdit1, "-");
    QTest::mouseClick(ui.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(prompter.notices.last().startsWith("Valor inválido"));

    // No account to book the fee on.
    // The program refuses to delete accounts in use: gone behind its back.
    db.exec({"delete from BANCO"});
    // The dataset only sees the deletion once reopened.
    dm->ibBanco.reopen();
    ASSERT_TRUE(dm->ibBanco.isEmpty());
    type(ui.cxCurrencyEdit1, "5");
    QTest::mouseClick(ui.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    // A second notice is raised and nothing is written.
    EXPECT_EQ(prompter.notices.size(), 2);
    EXPECT_EQ(entries(), 0);
    // The "-" typed earlier is still in the edit, so typing "5" yields -5: a refusal keeps what
    // was typed.
    EXPECT_DOUBLE_EQ(ui.cxCurrencyEdit1->value(), -5);
}

TEST_F(DialogTest, FeeDialogShownByThePageIsReleasedOnClose)
{
    // QPointer becomes null when the dialog is deleted, which is what the final check detects.
    QPointer<TfrmTarifa> shown;
    // run shows the dialog modally; this single-shot fires inside its event loop and presses
    // Cancelar.
    QTimer::singleShot(0, [&shown] {
        shown = qobject_cast<TfrmTarifa*>(QApplication::activeModalWidget());
        if (shown)
            QTest::mouseClick(widget<QPushButton>(*shown, "BitBtn2"), Qt::LeftButton);
    });
    // Cancelling makes run return false.
    EXPECT_FALSE(TfrmTarifa::run(*accounts));
    // Objects queued with deleteLater are deleted only when DeferredDelete events are sent, so
    // they are flushed before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(entries(), 0);
}
