#include "AccountDialogFixture.h"

TEST_F(DialogTest, TransferDialogControlsOrderAndFocus)
{
    Tfrmtransferenci d(*dm, *accounts);
    showActive(d);
    EXPECT_EQ(d.objectName(), "frmtransferenci");
    EXPECT_EQ(d.windowTitle(), "Transferência");
    EXPECT_TRUE(d.isModal());
    expectCentred(&d);
    EXPECT_EQ(QApplication::focusWidget(), d.BitBtn1);

    EXPECT_EQ(d.Label1->text(), "Banco de Origem do Dinheiro");
    EXPECT_EQ(d.Label2->text(), "Banco de Destino do Dinheiro");
    EXPECT_EQ(d.Label3->text(), "Data");
    EXPECT_EQ(d.Label4->text(), "Valor");
    EXPECT_EQ(d.BitBtn1->text(), "Ok");
    EXPECT_EQ(d.BitBtn2->text(), "Cancelar");
    for (const char* name : {"cxLookupComboBox1", "cxLookupComboBox2", "cxDateNavigator1",
                             "cxCurrencyEdit1", "BitBtn1", "BitBtn2"})
        EXPECT_TRUE(d.findChild<QWidget*>(QString::fromLatin1(name))) << name;
    expectTopToBottom(&d, {d.Label1, d.cxLookupComboBox1, d.Label2, d.cxLookupComboBox2,
                           d.cxDateNavigator1, d.cxCurrencyEdit1, d.BitBtn1});
    expectBeside(&d, d.Label3, d.cxDateNavigator1);
    expectBeside(&d, d.Label4, d.cxCurrencyEdit1);

    // Initial values: origin on code 0 and destination empty, neither naming an account.
    EXPECT_EQ(d.cxLookupComboBox1->value(), QVariant(0));
    EXPECT_TRUE(d.cxLookupComboBox2->value().isNull());
    EXPECT_EQ(d.cxLookupComboBox1->shownText(), "");
    EXPECT_EQ(d.cxLookupComboBox2->shownText(), "");
    EXPECT_EQ(d.cxLookupComboBox1->count(), 3);
    EXPECT_EQ(d.cxDateNavigator1->selectedDate(), QDate::currentDate());
    EXPECT_EQ(d.cxDateNavigator1->monthShown(), QDate::currentDate().month());
    EXPECT_EQ(d.cxCurrencyEdit1->text(), "");
    EXPECT_TRUE(d.cxCurrencyEdit1->alignment() & Qt::AlignRight);

    const QList<QWidget*> controls{d.BitBtn1,         d.BitBtn2,           d.cxDateNavigator1,
                                   d.cxCurrencyEdit1, d.cxLookupComboBox1, d.cxLookupComboBox2};
    EXPECT_EQ(tabWalk(controls, 6),
              (QList<QWidget*>{d.BitBtn2, d.cxDateNavigator1, d.cxCurrencyEdit1,
                               d.cxLookupComboBox1, d.cxLookupComboBox2, d.BitBtn1}));
}

TEST_F(DialogTest, TransferThroughTheDialogWritesBothEntriesAndCloses)
{
    Tfrmtransferenci d(*dm, *accounts);
    showActive(d);
    choose(d.cxLookupComboBox1, kCaixa);
    choose(d.cxLookupComboBox2, kBanco2);
    EXPECT_EQ(d.cxLookupComboBox1->value().toInt(), 1);
    EXPECT_EQ(d.cxLookupComboBox1->shownText(), kCaixa);
    EXPECT_EQ(d.cxLookupComboBox2->value().toInt(), 2);
    d.cxDateNavigator1->setSelectedDate(QDate(2009, 3, 10));
    type(d.cxCurrencyEdit1, "100");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);

    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.notices.isEmpty()) << prompter.notices.join('|').toStdString();
    EXPECT_EQ(entries(), 2);
    EXPECT_DOUBLE_EQ(column("TIPO='P' and BANCO=1", "VALOR_PAGO").toDouble(), 100);
    EXPECT_EQ(column("TIPO='P'", "HISTORICO").toString(),
              "- TRANSF Dest:BANCO - Coloque seu Banco Aqui");
    EXPECT_DOUBLE_EQ(column("TIPO='R' and BANCO=2", "VALOR_RECEBIDO").toDouble(), 100);
    EXPECT_EQ(column("TIPO='R'", "HISTORICO").toString(), "+ TRANSF Origem:CAIXA - DINHEIRO");
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where DATA='2009-03-10' and EFETIVADO='S' "
                        "and FORNECEDOR=9999 and VALOR_INTEGRALIZADO=100")
                  .toInt(),
              2);
}

TEST_F(DialogTest, RefusedTransferKeepsTheDialogOpenUntilCorrected)
{
    Tfrmtransferenci d(*dm, *accounts);
    showActive(d);

    // Nothing chosen yet: origin 0 and an empty destination name no account.
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(prompter.notices.size(), 1);

    choose(d.cxLookupComboBox1, kBanco2);
    choose(d.cxLookupComboBox2, kBanco2);
    d.cxDateNavigator1->setSelectedDate(QDate(2009, 3, 12));
    type(d.cxCurrencyEdit1, "50");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompter.notices.last(),
              "Atenção o banco de origem deve ser diferente do de destino!");
    EXPECT_EQ(entries(), 0);
    // Everything the user entered is still there.
    EXPECT_EQ(d.cxLookupComboBox1->value().toInt(), 2);
    EXPECT_EQ(d.cxLookupComboBox2->shownText(), kBanco2);
    EXPECT_EQ(d.cxDateNavigator1->selectedDate(), QDate(2009, 3, 12));
    EXPECT_DOUBLE_EQ(d.cxCurrencyEdit1->value(), 50);

    // An amount that cannot be read is not taken for some other number.
    d.cxCurrencyEdit1->clear();
    type(d.cxCurrencyEdit1, "1,");
    choose(d.cxLookupComboBox2, kCaixa);
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(prompter.notices.last().startsWith("Valor inválido"));
    EXPECT_EQ(entries(), 0);

    // Nor one beyond the largest amount.
    d.cxCurrencyEdit1->clear();
    type(d.cxCurrencyEdit1, "1234567890123456");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(prompter.notices.last().startsWith(QString::fromUtf8("Atenção, o valor máximo")));
    EXPECT_EQ(entries(), 0);

    d.cxCurrencyEdit1->clear();
    type(d.cxCurrencyEdit1, "1,5");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(entries(), 2);
    EXPECT_DOUBLE_EQ(column("TIPO='P' and BANCO=2", "VALOR_PAGO").toDouble(), 1.5);
}

TEST_F(DialogTest, CancelarClosesWritingNothing)
{
    Tfrmtransferenci t(*dm, *accounts);
    showActive(t);
    choose(t.cxLookupComboBox1, kCaixa);
    choose(t.cxLookupComboBox2, kBanco2);
    type(t.cxCurrencyEdit1, "100");
    QTest::mouseClick(t.BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(t.result(), QDialog::Rejected);

    TfrmTarifa f(*accounts);
    showActive(f);
    type(f.cxCurrencyEdit1, "12,50");
    QTest::mouseClick(f.BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);

    EXPECT_EQ(entries(), 0);
    EXPECT_FALSE(dm->IbLancamentos.editing());
}

TEST_F(DialogTest, DatabaseErrorIsShownAndTheDialogStaysOpen)
{
    dm->IbLancamentos.beforePost = [inner = dm->IbLancamentos.beforePost](RecordSet& rs) {
        inner(rs);
        throw DatabaseError(QStringLiteral("falha simulada"));
    };
    Tfrmtransferenci t(*dm, *accounts);
    showActive(t);
    t.cxLookupComboBox1->setValue(1);
    t.cxLookupComboBox2->setValue(2);
    QTest::mouseClick(t.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(prompter.errors, QStringList{"falha simulada"});
    t.close();

    TfrmTarifa f(*accounts);
    showActive(f);
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(prompter.errors, QStringList({"falha simulada", "falha simulada"}));
    EXPECT_EQ(entries(), 0);
}
