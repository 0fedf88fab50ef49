/*
 * Tests the transfer dialog Tfrmtransferenci, built on the fixture's dm and accounts: its labels,
 * layout, tab order and initial values; the pair of entries an accepted transfer writes; the
 * refusals that keep it open with the user's input intact; and, together with the fee dialog,
 * cancelling and a failing database. Controls are reached through TransferControls and
 * FeeControls; entries() counts stored entries and column() reads one field of a row picked by a
 * where clause.
 */
#include "AccountDialogFixture.h"

TEST_F(DialogTest, TransferDialogControlsOrderAndFocus)
{
    Tfrmtransferenci d(*dm, *accounts);
    const TransferControls ui(d);
    showActive(d);
    EXPECT_EQ(d.objectName(), "frmtransferenci");
    EXPECT_EQ(d.windowTitle(), "Transferência");
    EXPECT_TRUE(d.isModal());
    expectCentred(&d);
    // Focus starts on Ok, not on the first account list.
    EXPECT_EQ(QApplication::focusWidget(), ui.BitBtn1);

    EXPECT_EQ(ui.Label1->text(), "Banco de Origem do Dinheiro");
    EXPECT_EQ(ui.Label2->text(), "Banco de Destino do Dinheiro");
    EXPECT_EQ(ui.Label3->text(), "Data");
    EXPECT_EQ(ui.Label4->text(), "Valor");
    EXPECT_EQ(ui.BitBtn1->text(), "Ok");
    EXPECT_EQ(ui.BitBtn2->text(), "Cancelar");
    for (const char* name : {"cxLookupComboBox1", "cxLookupComboBox2", "cxDateNavigator1",
                             "cxCurrencyEdit1", "BitBtn1", "BitBtn2"})
        EXPECT_TRUE(d.findChild<QWidget*>(QString::fromLatin1(name))) << name;
    expectTopToBottom(&d, {ui.Label1, ui.cxLookupComboBox1, ui.Label2, ui.cxLookupComboBox2,
                           ui.cxDateNavigator1, ui.cxCurrencyEdit1, ui.BitBtn1});
    expectBeside(&d, ui.Label3, ui.cxDateNavigator1);
    expectBeside(&d, ui.Label4, ui.cxCurrencyEdit1);

    // Initial values: origin on code 0 and destination empty, neither naming an account.
    EXPECT_EQ(ui.cxLookupComboBox1->value(), QVariant(0));
    EXPECT_TRUE(ui.cxLookupComboBox2->value().isNull());
    EXPECT_EQ(ui.cxLookupComboBox1->shownText(), "");
    EXPECT_EQ(ui.cxLookupComboBox2->shownText(), "");
    // The origin list holds three items even though none is shown.
    EXPECT_EQ(ui.cxLookupComboBox1->count(), 3);
    EXPECT_EQ(ui.cxDateNavigator1->selectedDate(), QDate::currentDate());
    // The calendar opens on today's month.
    EXPECT_EQ(ui.cxDateNavigator1->monthShown(), QDate::currentDate().month());
    EXPECT_EQ(ui.cxCurrencyEdit1->text(), "");
    EXPECT_TRUE(ui.cxCurrencyEdit1->alignment() & Qt::AlignRight);

    const QList<QWidget*> controls{ui.BitBtn1,         ui.BitBtn2,           ui.cxDateNavigator1,
                                   ui.cxCurrencyEdit1, ui.cxLookupComboBox1, ui.cxLookupComboBox2};
    // The tab order differs from the layout: from Ok, the date and amount come before both account
    // lists, then it wraps to Ok.
    EXPECT_EQ(tabWalk(controls, 6),
              (QList<QWidget*>{ui.BitBtn2, ui.cxDateNavigator1, ui.cxCurrencyEdit1,
                               ui.cxLookupComboBox1, ui.cxLookupComboBox2, ui.BitBtn1}));
}

TEST_F(DialogTest, TransferThroughTheDialogWritesBothEntriesAndCloses)
{
    Tfrmtransferenci d(*dm, *accounts);
    const TransferControls ui(d);
    showActive(d);
    // choose picks an item by its shown text; the value becomes the account code, 1 for kCaixa and
    // 2 for kBanco2.
    choose(ui.cxLookupComboBox1, kCaixa);
    choose(ui.cxLookupComboBox2, kBanco2);
    EXPECT_EQ(ui.cxLookupComboBox1->value().toInt(), 1);
    EXPECT_EQ(ui.cxLookupComboBox1->shownText(), kCaixa);
    EXPECT_EQ(ui.cxLookupComboBox2->value().toInt(), 2);
    ui.cxDateNavigator1->setSelectedDate(QDate(2009, 3, 10));
    type(ui.cxCurrencyEdit1, "100");
    QTest::mouseClick(ui.BitBtn1, Qt::LeftButton);

    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.notices.isEmpty()) << prompter.notices.join('|').toStdString();
    // One transfer writes two entries: a payment on the origin and a receipt on the destination.
    EXPECT_EQ(entries(), 2);
    EXPECT_DOUBLE_EQ(column("TIPO='P' and BANCO=1", "VALOR_PAGO").toDouble(), 100);
    // Each history names the other side: the destination on the payment, the origin on the
    // receipt.
    EXPECT_EQ(column("TIPO='P'", "HISTORICO").toString(),
              "- TRANSF Dest:BANCO - Coloque seu Banco Aqui");
    EXPECT_DOUBLE_EQ(column("TIPO='R' and BANCO=2", "VALOR_RECEBIDO").toDouble(), 100);
    EXPECT_EQ(column("TIPO='R'", "HISTORICO").toString(), "+ TRANSF Origem:CAIXA - DINHEIRO");
    // Both rows share the date, the settled flag, counterparty 9999 and a fully settled amount of
    // 100.
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where DATA='2009-03-10' and EFETIVADO='S' "
                        "and FORNECEDOR=9999 and VALOR_INTEGRALIZADO=100")
                  .toInt(),
              2);
}

TEST_F(DialogTest, RefusedTransferKeepsTheDialogOpenUntilCorrected)
{
    Tfrmtransferenci d(*dm, *accounts);
    const TransferControls ui(d);
    showActive(d);

    // Nothing chosen yet: origin 0 and an empty destination name no account.
    QTest::mouseClick(ui.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    // Exactly one notice for the empty choice.
    ASSERT_EQ(prompter.notices.size(), 1);

    choose(ui.cxLookupComboBox1, kBanco2);
    // Origin and destination equal is refused with its own message.
    choose(ui.cxLookupComboBox2, kBanco2);
    ui.cxDateNavigator1->setSelectedDate(QDate(2009, 3, 12));
    type(ui.cxCurrencyEdit1, "50");
    QTest::mouseClick(ui.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompter.notices.last(),
              "Atenção o banco de origem deve ser diferente do de destino!");
    EXPECT_EQ(entries(), 0);
    // Everything the user entered is still there.
    EXPECT_EQ(ui.cxLookupComboBox1->value().toInt(), 2);
    EXPECT_EQ(ui.cxLookupComboBox2->shownText(), kBanco2);
    EXPECT_EQ(ui.cxDateNavigator1->selectedDate(), QDate(2009, 3, 12));
    EXPECT_DOUBLE_EQ(ui.cxCurrencyEdit1->value(), 50);

    // An amount that cannot be read is not taken for some other number.
    ui.cxCurrencyEdit1->clear();
    type(ui.cxCurrencyEdit1, "1,");
    // The destination is made valid again, so only the amount can cause this refusal.
    choose(ui.cxLookupComboBox2, kCaixa);
    QTest::mouseClick(ui.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(prompter.notices.last().startsWith("Valor inválido"));
    EXPECT_EQ(entries(), 0);

    // Nor one beyond the largest amount.
    ui.cxCurrencyEdit1->clear();
    // Sixteen digits exceed the largest amount accepted.
    type(ui.cxCurrencyEdit1, "1234567890123456");
    QTest::mouseClick(ui.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(prompter.notices.last().startsWith(QString::fromUtf8("Atenção, o valor máximo")));
    EXPECT_EQ(entries(), 0);

    ui.cxCurrencyEdit1->clear();
    // "1,5" reads with a comma as decimal separator: accepted as 1.5, and the dialog closes with
    // both entries written.
    type(ui.cxCurrencyEdit1, "1,5");
    QTest::mouseClick(ui.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(entries(), 2);
    EXPECT_DOUBLE_EQ(column("TIPO='P' and BANCO=2", "VALOR_PAGO").toDouble(), 1.5);
}

TEST_F(DialogTest, CancelarClosesWritingNothing)
{
    Tfrmtransferenci t(*dm, *accounts);
    const TransferControls tui(t);
    showActive(t);
    // Both dialogs are filled in before Cancelar, so writing nothing is down to the button, not to
    // empty input.
    choose(tui.cxLookupComboBox1, kCaixa);
    choose(tui.cxLookupComboBox2, kBanco2);
    type(tui.cxCurrencyEdit1, "100");
    QTest::mouseClick(tui.BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(t.result(), QDialog::Rejected);

    TfrmTarifa f(*accounts);

    const FeeControls fui(f);
    showActive(f);
    type(fui.cxCurrencyEdit1, "12,50");
    QTest::mouseClick(fui.BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);

    EXPECT_EQ(entries(), 0);
    // Cancelling leaves IbLancamentos out of edit mode.
    EXPECT_FALSE(dm->IbLancamentos.editing());
}

TEST_F(DialogTest, DatabaseErrorIsShownAndTheDialogStaysOpen)
{
    // Wraps the existing beforePost: its checks still run, then every post fails with a
    // DatabaseError.
    dm->IbLancamentos.beforePost = [inner = dm->IbLancamentos.beforePost](RecordSet& rs) {
        inner(rs);
        throw DatabaseError(QStringLiteral("falha simulada"));
    };
    Tfrmtransferenci t(*dm, *accounts);
    const TransferControls tui(t);
    showActive(t);
    // Values are set without choose; the amount is left empty, and the simulated error below shows
    // the click still reaches the post.
    tui.cxLookupComboBox1->setValue(1);
    tui.cxLookupComboBox2->setValue(2);
    QTest::mouseClick(tui.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(t.isVisible());
    // The database error's text is shown as an error and the dialog stays open.
    EXPECT_EQ(prompter.errors, QStringList{"falha simulada"});
    // Closed so the fee dialog below is the only one open.
    t.close();

    TfrmTarifa f(*accounts);

    const FeeControls fui(f);
    showActive(f);
    // Ok with nothing typed also reaches the post and fails the same way.
    QTest::mouseClick(fui.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(prompter.errors, QStringList({"falha simulada", "falha simulada"}));
    // Neither failed post left an entry behind.
    EXPECT_EQ(entries(), 0);
}
