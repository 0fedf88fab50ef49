/*
 * Tests the transfer dialog (Tfrmtransferenci), the fee dialog (TfrmTarifa) and CurrencyEdit by
 * driving them with real mouse and key events over a real database. The DialogTest fixture puts
 * the ledger on March 2009, builds an Accounts object and opens the record sets that the dialogs
 * read. Its helpers pick accounts through the popup, type amounts, walk the Tab order and check
 * widget geometry in window coordinates. After each action the tests query TITULOS directly to see
 * what was written. They read the fixture's prompter to see which notices and errors the dialogs
 * raised.
 */
#include "LedgerFixture.h"

#include "accounts/Accounts.h"
#include "grid/ui/LookupCombo.h"
#include "base/ui/CurrencyEdit.h"
#include "base/ui/DateNavigator.h"
#include "base/ui/DialogLayout.h"
#include "base/ui/RadioGroup.h"
#include "accounts/ui/FeeDialog.h"
#include "accounts/ui/TransferDialog.h"
#include "base/DatabaseError.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Accounts 1 and 2 of a new database.
const char* const kCaixa = "CAIXA - DINHEIRO";
const char* const kBanco2 = "BANCO - Coloque seu Banco Aqui";
}  // namespace

// The transfer and fee dialogs as the user drives them, over a real database with the ledger on
// March 2009 and the "Banco" page's record sets open.
class DialogTest : public LedgerFixture {
protected:
    // The steps must run in this order. Accounts is built from dm and the ledger, so it comes
    // after start() has set the ledger's month. The record sets are opened last: the account
    // choosers follow ibBancoLCK, and the fee test counts rows of ibBancoLancamento.
    void SetUp() override
    {
        LedgerFixture::SetUp();
        // Puts the ledger on March 2009. Only fees dated in that month show up in the statement
        // count checked by FeesWrittenThroughTheDialog.
        start(3, 2009);
        accounts = std::make_unique<Accounts>(*dm, *ledger);
        dm->ibconfig.open();
        dm->ibBanco.open();
        dm->ibBancoLCK.open();
        dm->ibBancoLancamento.open();
    }

    // Waits until the dialog is the active window, so that the clicks and key presses that follow
    // reach it and its default focus can be checked. A failed ASSERT here only ends this helper,
    // not the calling test.
    static void showActive(QDialog& d)
    {
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }
    // Picks an account the way a user does: opens the chooser's list and clicks the name.
    static void choose(LookupCombo* chooser, const char* name)
    {
        // findText gives -1 when the name is not in the list. The assertion then stops the pick
        // before a click lands on a wrong row.
        const int row = chooser->findText(QString::fromUtf8(name));
        ASSERT_GE(row, 0) << name;
        chooser->showPopup();
        QAbstractItemView* list = chooser->view();
        // The popup opens in its own window. The list's cell rectangles are only valid once that
        // window is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        const QRect cell = list->visualRect(chooser->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        // A click that really picked a row closes the popup. If the list is still visible, the
        // click missed the cell.
        ASSERT_FALSE(list->isVisible());
    }
    static void type(QLineEdit* edit, const char* text)
    {
        // Gives the edit focus first, as a user's click into it would, so any focus-dependent
        // behaviour of the edit runs before the keys arrive.
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
    // The controls the focus visits from the current one on, pressing Tab `steps` times. Inner
    // widgets (the calendar's day grid, a radio group's item) count as their control.
    static QList<QWidget*> tabWalk(const QList<QWidget*>& controls, int steps)
    {
        // Records one control per Tab press, starting from whatever has focus now. After a full
        // cycle the focus is back where it began.
        QList<QWidget*> seen;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            // Climbs from the focused widget to the nearest listed ancestor. For example, the
            // calendar's day grid maps to cxDateNavigator1. A widget outside every listed control
            // ends as null, which makes the comparison with the expected list fail.
            while (w && !controls.contains(w))
                w = w->parentWidget();
            seen << w;
        }
        return seen;
    }
    static void expectTopToBottom(QWidget* window, const QList<QWidget*>& controls)
    {
        // Compares the top edges, mapped into window coordinates, of each neighbouring pair. Tops
        // must strictly increase; on failure the message names the lower control of the pair.
        for (int i = 1; i < controls.size(); ++i)
            EXPECT_LT(controls[i - 1]->mapTo(window, QPoint(0, 0)).y(),
                      controls[i]->mapTo(window, QPoint(0, 0)).y())
                << controls[i]->objectName().toStdString();
    }
    static void expectBeside(QWidget* window, QLabel* label, QWidget* control)
    {
        // Both rectangles are in window coordinates. The label must end left of the control's left
        // edge, and its top must fall within the control's vertical span.
        const QRect l(label->mapTo(window, QPoint(0, 0)), label->size());
        const QRect c(control->mapTo(window, QPoint(0, 0)), control->size());
        EXPECT_LT(l.right(), c.left()) << label->text().toStdString();
        EXPECT_TRUE(l.top() >= c.top() && l.top() <= c.bottom()) << label->text().toStdString();
    }
    static void expectCentred(QWidget* window)
    {
        // The frame's centre is compared with the centre of the screen's available area. A
        // Manhattan distance up to 2 allows one pixel of rounding on each axis: an offset of (1,1)
        // passes, while (2,1) fails.
        const QPoint off =
            window->frameGeometry().center() - window->screen()->availableGeometry().center();
        EXPECT_LE(off.manhattanLength(), 2);
    }

    // Counts every row in TITULOS. The tests expect 0 before any dialog posts, so each count is
    // the number of entries the test itself wrote.
    int entries() { return db.scalar("select count(*) from TITULOS").toInt(); }
    // Puts the column name at %1 and the raw condition at %2. Each test passes a condition that
    // matches a single row, such as TIPO='P' after one transfer.
    QVariant column(const QString& where, const char* name)
    {
        return db.scalar(QStringLiteral("select %1 from TITULOS where %2")
                             .arg(QString::fromLatin1(name), where));
    }

    // A fixture member, so it outlives the dialogs built in each test body, which hold it by
    // reference.
    std::unique_ptr<Accounts> accounts;
};

TEST_F(DialogTest, TransferDialogControlsOrderAndFocus)
{
    // Checks the dialog's identity, labels, layout, initial values and Tab order, without writing
    // anything.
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
    // The origin list here holds 3 rows, which the lookup test later compares against after
    // posting a new account.
    EXPECT_EQ(d.cxLookupComboBox1->count(), 3);
    // The calendar opens on today, not on the ledger's March 2009.
    EXPECT_EQ(d.cxDateNavigator1->selectedDate(), QDate::currentDate());
    EXPECT_EQ(d.cxDateNavigator1->monthShown(), QDate::currentDate().month());
    EXPECT_EQ(d.cxCurrencyEdit1->text(), "");
    EXPECT_TRUE(d.cxCurrencyEdit1->alignment() & Qt::AlignRight);

    // The Tab walk starts at Ok, which holds the initial focus. It visits Cancelar, the calendar,
    // the amount, origin and destination, then wraps back to Ok.
    const QList<QWidget*> controls{d.BitBtn1,         d.BitBtn2,           d.cxDateNavigator1,
                                   d.cxCurrencyEdit1, d.cxLookupComboBox1, d.cxLookupComboBox2};
    EXPECT_EQ(tabWalk(controls, 6),
              (QList<QWidget*>{d.BitBtn2, d.cxDateNavigator1, d.cxCurrencyEdit1,
                               d.cxLookupComboBox1, d.cxLookupComboBox2, d.BitBtn1}));
}

// A transfer writes two effected entries with supplier code 9999. One is a payment on the origin,
// whose history names the destination; the other is a receipt on the destination, whose history
// names the origin.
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
    // Joins all notices into the failure message, so an unexpected refusal shows its text.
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
    // The same account on both sides is refused with its own notice. Every field the user entered
    // is kept for correction.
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
    // "1," cannot be read as an amount (see CurrencyEdit's cases), so it must be refused rather
    // than taken as 1 or 0.
    type(d.cxCurrencyEdit1, "1,");
    // Switching the destination to Caixa leaves the amount as the only reason left to refuse.
    choose(d.cxLookupComboBox2, kCaixa);
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(prompter.notices.last().startsWith("Valor inválido"));
    EXPECT_EQ(entries(), 0);

    // Nor one beyond the largest amount.
    d.cxCurrencyEdit1->clear();
    // Sixteen digits exceed the dialog's largest allowed amount.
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
    // The origin is still account 2 (Banco), so the payment of 1.5 is booked there.
    EXPECT_DOUBLE_EQ(column("TIPO='P' and BANCO=2", "VALOR_PAGO").toDouble(), 1.5);
}

TEST_F(DialogTest, CancelarClosesWritingNothing)
{
    // Cancelar closes each dialog as Rejected even with values entered.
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
    // No entry may be left half-open in the entries record set after a cancel.
    EXPECT_FALSE(dm->IbLancamentos.editing());
}

TEST_F(DialogTest, DatabaseErrorIsShownAndTheDialogStaysOpen)
{
    // Wraps the existing hook: it still runs, then every post throws. Each write therefore fails
    // after the record set's usual preparation.
    dm->IbLancamentos.beforePost = [inner = dm->IbLancamentos.beforePost](RecordSet& rs) {
        inner(rs);
        throw DatabaseError(QStringLiteral("falha simulada"));
    };
    Tfrmtransferenci t(*dm, *accounts);
    showActive(t);
    // Sets the codes directly, without the popup. The amount is left empty, which CurrencyEdit
    // reads as 0, so Ok goes on to the post.
    t.cxLookupComboBox1->setValue(1);
    t.cxLookupComboBox2->setValue(2);
    QTest::mouseClick(t.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(t.isVisible());
    // Database failures go to prompter.errors, apart from the notices used for refusals, and the
    // dialog stays open.
    EXPECT_EQ(prompter.errors, QStringList{"falha simulada"});
    t.close();

    TfrmTarifa f(*accounts);
    showActive(f);
    // The fee dialog with its defaults also reaches the failing post, adding a second error.
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(prompter.errors, QStringList({"falha simulada", "falha simulada"}));
    // The throw stops every write, so neither dialog leaves an entry.
    EXPECT_EQ(entries(), 0);
}

TEST_F(DialogTest, LookupComboFollowsTheAccountList)
{
    Tfrmtransferenci d(*dm, *accounts);
    showActive(d);
    LookupCombo* origem = d.cxLookupComboBox1;
    LookupCombo* destino = d.cxLookupComboBox2;
    choose(destino, kBanco2);
    // Code 5 has no row in the list, so the chooser keeps the value but shows no name.
    origem->setValue(5);  // a code no account has yet
    EXPECT_EQ(origem->shownText(), "");

    // A new account posted on the "Banco" page reopens the list; chosen values stay.
    RecordSet& banco = dm->ibBanco;
    banco.append();
    banco["BANCO"].setValue(QStringLiteral("Banco do Povo"));
    // Posting the new account refreshes the list. It takes code 5, so the origin's dangling value
    // now shows its name, and the destination's choice is untouched.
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
    // The rename shows at once without re-choosing, and the histories written at Ok use the
    // current names.
    EXPECT_EQ(destino->shownText(), "Banco Central");

    type(d.cxCurrencyEdit1, "50");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(column("TIPO='P'", "HISTORICO").toString(), "- TRANSF Dest:Banco Central");
    // The payment is booked on account 5, the origin's code.
    EXPECT_EQ(column("TIPO='P'", "BANCO").toInt(), 5);
    EXPECT_EQ(column("TIPO='R'", "HISTORICO").toString(), "+ TRANSF Origem:Banco do Povo");

    // A closed list offers nothing but keeps the value.
    dm->ibBancoLCK.close();
    EXPECT_EQ(origem->count(), 0);
    EXPECT_EQ(origem->value().toInt(), 5);
}

TEST_F(DialogTest, FeeDialogControlsOrderAndFocus)
{
    // The fee dialog takes only Accounts. Its title, radio group, labels, layout and defaults are
    // checked, as for the transfer dialog.
    TfrmTarifa d(*accounts);
    showActive(d);
    EXPECT_EQ(d.objectName(), "frmTarifa");
    EXPECT_EQ(d.windowTitle(), "Tarifas ou Juros Recebidos");
    EXPECT_TRUE(d.isModal());
    expectCentred(&d);
    EXPECT_EQ(QApplication::focusWidget(), d.BitBtn1);

    EXPECT_EQ(d.rgMovimento->title(), "Movimento");
    ASSERT_EQ(d.rgMovimento->count(), 2);
    EXPECT_EQ(d.rgMovimento->item(0)->text(), "-  Tarifas pagas ao Banco");
    EXPECT_EQ(d.rgMovimento->item(1)->text(), "+  Tarifas recebidas do banco");
    EXPECT_EQ(d.rgMovimento->itemIndex(), 0);
    EXPECT_EQ(d.Label1->text(), "Data");
    EXPECT_EQ(d.Label2->text(), "Valor");
    EXPECT_EQ(d.BitBtn1->text(), "Ok");
    EXPECT_EQ(d.BitBtn2->text(), "Cancelar");
    for (const char* name :
         {"rgMovimento", "cxDateNavigator1", "cxCurrencyEdit1", "BitBtn1", "BitBtn2"})
        EXPECT_TRUE(d.findChild<QWidget*>(QString::fromLatin1(name))) << name;
    expectTopToBottom(&d, {d.rgMovimento, d.cxDateNavigator1, d.cxCurrencyEdit1, d.BitBtn1});
    expectBeside(&d, d.Label1, d.cxDateNavigator1);
    expectBeside(&d, d.Label2, d.cxCurrencyEdit1);
    EXPECT_EQ(d.cxDateNavigator1->selectedDate(), QDate::currentDate());
    EXPECT_EQ(d.cxCurrencyEdit1->text(), "");
    EXPECT_TRUE(d.cxCurrencyEdit1->alignment() & Qt::AlignRight);

    // The radio group is one tab stop, entered on its chosen item.
    const QList<QWidget*> controls{d.BitBtn1, d.BitBtn2, d.rgMovimento, d.cxDateNavigator1,
                                   d.cxCurrencyEdit1};
    // The radio group counts as a single Tab stop between Cancelar and the calendar.
    EXPECT_EQ(tabWalk(controls, 5), (QList<QWidget*>{d.BitBtn2, d.rgMovimento, d.cxDateNavigator1,
                                                     d.cxCurrencyEdit1, d.BitBtn1}));
    d.rgMovimento->setItemIndex(1);
    // After the first walk the focus is back on Ok. Two presses reach the group, which must be
    // entered on its checked item, now item 1.
    tabWalk(controls, 2);
    EXPECT_EQ(QApplication::focusWidget(), d.rgMovimento->item(1));
    // The arrow keys move the choice.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(d.rgMovimento->itemIndex(), 0);
}

TEST_F(DialogTest, FeesWrittenThroughTheDialog)
{
    // The fee goes to the account that is current in ibBanco, so account 2 is made current first.
    // lblConta then shows that account's name.
    ASSERT_TRUE(dm->ibBanco.locate("CD_BANCO", 2));
    const QDate today = QDate::currentDate();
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
    // The statement rows already present for account 2 in the ledger's month. Each case adds one
    // only when its date falls in March 2009.
    int statement = dm->ibBancoLancamento.recordCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmTarifa d(*accounts);
        showActive(d);
        // The dialog says which account the fee goes to.
        EXPECT_EQ(d.lblConta->text(), "Conta: BANCO - Coloque seu Banco Aqui");
        EXPECT_TRUE(d.lblConta->isVisible());
        if (c.movimento == 1)
            QTest::mouseClick(d.rgMovimento->item(1), Qt::LeftButton);
        if (c.date.isValid())
            d.cxDateNavigator1->setSelectedDate(c.date);
        if (c.typed)
            type(d.cxCurrencyEdit1, c.typed);
        // The case with nothing typed and no date presses Return on the focused Ok. This checks
        // that Ok is the default and that an empty amount is written as 0.
        if (!c.typed && !c.date.isValid()) {
            ASSERT_EQ(QApplication::focusWidget(), d.BitBtn1);
            QTest::keyClick(d.BitBtn1, Qt::Key_Return);
        } else {
            QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        }
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);

        // The newest entry, taken as the row with the highest CODIGO.
        const QString last = "CODIGO=(select max(CODIGO) from TITULOS)";
        EXPECT_EQ(column(last, "TIPO").toString(), c.tipo);
        EXPECT_DOUBLE_EQ(column(last, c.amountColumn).toDouble(), c.amount);
        // Each fee fills only one of the paid and received columns.
        EXPECT_TRUE(column(last, c.otherColumn).isNull());
        EXPECT_EQ(column(last, "HISTORICO").toString(), c.historico);
        EXPECT_EQ(column(last, "EFETIVADO").toString(), "S");
        EXPECT_DOUBLE_EQ(column(last, "VALOR_INTEGRALIZADO").toDouble(), c.amount);
        EXPECT_EQ(column(last, "FORNECEDOR").toInt(), 9999);
        EXPECT_EQ(column(last, "BANCO").toInt(), 2);
        const QDate date = c.date.isValid() ? c.date : today;
        EXPECT_EQ(column(last, "DATA").toDate(), date);
        // Account 2's statement, on the ledger's March 2009, shows the March fees.
        if (date.year() == 2009 && date.month() == 3)
            ++statement;
        EXPECT_EQ(dm->ibBancoLancamento.recordCount(), statement);
    }
    EXPECT_EQ(entries(), 3);
    EXPECT_TRUE(prompter.notices.isEmpty());
}

TEST_F(DialogTest, FeeRefusalsKeepTheDialogOpen)
{
    TfrmTarifa d(*accounts);
    showActive(d);
    // A lone minus sign cannot be read, so it is refused with the invalid-amount notice.
    type(d.cxCurrencyEdit1, "-");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(prompter.notices.last().startsWith("Valor inválido"));

    // No account to book the fee on.
    while (!dm->ibBanco.isEmpty())
        ASSERT_TRUE(dm->ibBanco.remove());
    type(d.cxCurrencyEdit1, "5");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompter.notices.size(), 2);
    EXPECT_EQ(entries(), 0);
    // Typing does not clear the edit: "5" follows the earlier "-", giving -5.
    EXPECT_DOUBLE_EQ(d.cxCurrencyEdit1->value(), -5);
}

TEST_F(DialogTest, FeeDialogShownByThePageIsReleasedOnClose)
{
    QPointer<TfrmTarifa> shown;
    // run() blocks in the modal dialog's event loop. This zero timer fires inside that loop, finds
    // the dialog as the active modal widget and clicks Cancelar, so run() returns false.
    QTimer::singleShot(0, [&shown] {
        shown = qobject_cast<TfrmTarifa*>(QApplication::activeModalWidget());
        if (shown)
            QTest::mouseClick(shown->BitBtn2, Qt::LeftButton);
    });
    EXPECT_FALSE(TfrmTarifa::run(*accounts));
    // Delivers pending deferred deletes, so a dialog released with deleteLater is really gone and
    // the QPointer becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(entries(), 0);
}

TEST(CurrencyEditTest, ReadsAmountsAsTyped)
{
    struct Case {
        const char* typed;
        bool readable;
        double value;
        // After Return, readable amounts are reformatted with "R$", a thousands dot and two
        // decimals after the comma. Unreadable text stays as typed, and value() gives 0.
        const char* shown;  // after leaving the edit
    } const cases[] = {
        {"", true, 0, ""},
        {"100", true, 100, "R$ 100,00"},
        {"1.234,50", true, 1234.5, "R$ 1.234,50"},
        {"1234,5", true, 1234.5, "R$ 1.234,50"},
        {"-3", true, -3, "-R$ 3,00"},
        {"R$ 12,00", true, 12, "R$ 12,00"},
        {"12a,5x", true, 12.5, "R$ 12,50"},  // letters are refused as typed
        {"1,", false, 0, "1,"},
        {"1.2", false, 0, "1.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CurrencyEdit edit;
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        // Starts at -999, so a readable case that failed to write v would show.
        double v = -999;
        EXPECT_EQ(edit.readValue(&v), c.readable);
        if (c.readable) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(edit.text(), c.shown);
        EXPECT_DOUBLE_EQ(edit.value(), c.value);
    }
    // The keypad's decimal key writes the decimal comma.
    CurrencyEdit edit;
    QTest::keyClicks(&edit, "7");
    // The keypad's decimal key sends a period with KeypadModifier, and the edit turns it into the
    // comma: "7", then that key, then "5" gives "7,5".
    QTest::keyClick(&edit, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(&edit, "5");
    EXPECT_EQ(edit.text(), "7,5");
}
