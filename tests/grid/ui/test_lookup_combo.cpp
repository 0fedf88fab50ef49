// The account choosers of the transfer dialog: a lookup combo over the accounts' list.
#include "AccountDialogFixture.h"

TEST_F(DialogTest, LookupComboFollowsTheAccountList)
{
    Tfrmtransferenci d(*dm, *accounts);
    const TransferControls ui(d);
    showActive(d);
    LookupCombo* origem = ui.cxLookupComboBox1;
    LookupCombo* destino = ui.cxLookupComboBox2;
    choose(destino, kBanco2);
    origem->setValue(5);  // a code no account has yet
    EXPECT_EQ(origem->shownText(), "");

    // A new account posted on the "Banco" page reopens the list; chosen values stay.
    RecordSet& banco = dm->ibBanco;
    banco.append();
    banco["BANCO"].setValue(QStringLiteral("Banco do Povo"));
    ASSERT_TRUE(banco.post());
    EXPECT_EQ(origem->count(), 4);
    EXPECT_EQ(origem->shownText(), "Banco do Povo");
    EXPECT_EQ(destino->value().toInt(), 2);
    EXPECT_EQ(destino->shownText(), kBanco2);

    // A renamed account shows its new name at once, and the transfer writes it.
    ASSERT_TRUE(banco.locate("CD_BANCO", 2));
    ASSERT_TRUE(banco.edit());
    banco["BANCO"].setValue(QStringLiteral("Banco Central"));
    ASSERT_TRUE(banco.post());
    EXPECT_EQ(destino->shownText(), "Banco Central");

    type(ui.cxCurrencyEdit1, "50");
    QTest::mouseClick(ui.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(column("TIPO='P'", "HISTORICO").toString(), "- TRANSF Dest:Banco Central");
    EXPECT_EQ(column("TIPO='P'", "BANCO").toInt(), 5);
    EXPECT_EQ(column("TIPO='R'", "HISTORICO").toString(), "+ TRANSF Origem:Banco do Povo");

    // A closed list offers nothing but keeps the value.
    dm->ibBancoLCK.close();
    EXPECT_EQ(origem->count(), 0);
    EXPECT_EQ(origem->value().toInt(), 5);
}
