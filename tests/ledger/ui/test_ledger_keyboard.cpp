// Entering bills from the keyboard alone on the main window's pages, as a person does all day:
// ten bills typed into the ledger grid, counterparties registered from the name typed, the editor
// panel's Enter, a new counterparty typed into its name, the ledger's columns at 1366x768.
#include "PagesFixture.h"
#include "WidgetByName.h"

#include "grid/GroupingModel.h"
#include "grid/ItemRoles.h"
#include "storage/ui/DataControls.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// Helpers that drive the main window from the keyboard. showActive brings up a page; key and type
// send keystrokes to whatever has the focus and count them in keys; field names the grid column of
// the current cell.
class KeyboardPagesTest : public PagesTest {
protected:
    // The window must be active, because key and type send to QApplication::focusWidget and fail
    // when nothing has the focus.
    void showActive(QWidget* page, QSize size = QSize(1366, 768))
    {
        widget<PageControl>(*w, "cxpagecontrol2")->setCurrentWidget(page);
        w->resize(size);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // One key, to the widget with the focus at that moment; counted.
    void key(int k, Qt::KeyboardModifiers mods = {})
    {
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, Qt::Key(k), mods);
        // Events are processed after each key, so any focus move or popup the key causes is in
        // place before the next key is sent.
        QCoreApplication::processEvents();
        ++keys;
    }
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* to = QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            // ASCII characters go through keyClicks. Any other, such as the "ã" of "Pão", is sent
            // as one key event with Qt::Key_unknown and the character only in its text.
            if (c.unicode() < 128)
                QTest::keyClicks(to, QString(c));
            else  // an accented letter, as a keyboard layout sends it
                QTest::sendKeyEvent(QTest::Click, to, Qt::Key_unknown, QString(c), {});
            QCoreApplication::processEvents();
            // Each character counts as one key; the bill test compares this count with the typed
            // length.
            ++keys;
        }
    }
    // The field of the grid's current cell.
    static QString field(const DataGrid* g)
    {
        const QModelIndex at = g->view()->currentIndex();
        // The column's field name comes from the model's header data under ItemRole::FieldName.
        // With no current cell, the result is empty.
        return at.isValid() ? g->view()
                                  ->model()
                                  ->headerData(at.column(), Qt::Horizontal, ItemRole::FieldName)
                                  .toString()
                            : QString();
    }
    // Each test resets it before counting; both key and type add to it.
    int keys = 0;
};

// Four counterparties with the generator set to 4, so the next one registered through the program
// gets code 5.
const QStringList kCounterparties = {
    "insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana Souza')",
    "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Bruno Lima')",
    "insert into FORNECEDOR (CODIGO, NOME) values (3, 'Padaria Boa')",
    "insert into FORNECEDOR (CODIGO, NOME) values (4, 'Escola Sol')",
    "set generator GEN_FORNECEDOR_ID to 4",
};

}  // namespace

TEST_F(KeyboardPagesTest, TenBillsAreEnteredWithKeysOnly)
{
    // start loads these rows, and selectMonth picks March 2024, the month of every bill below.
    start(kCounterparties);
    selectMonth(3, 2024);
    showActive(w->ledgerPage());
    DataGrid* grid = widget<DataGrid>(*w->ledgerPage(), "cxGrid");
    grid->view()->setFocus();
    struct Bill {
        const char* prefix;  // of the counterparty's name
        const char* name;
        const char* date;
        const char* amount;
        double value;
        const char* history;
    };
    const Bill bills[] = {
        {"Pad", "Padaria Boa", "01/03/2024", "12,50", 12.5, "Pão"},
        {"Esc", "Escola Sol", "02/03/2024", "850", 850, "Mensalidade"},
        {"An", "Ana Souza", "03/03/2024", "1200", 1200, "Aluguel"},
        {"Br", "Bruno Lima", "04/03/2024", "99,90", 99.9, "Internet"},
        {"pad", "Padaria Boa", "05/03/2024", "7,25", 7.25, "Leite"},
        {"e", "Escola Sol", "06/03/2024", "45", 45, "Material"},
        {"a", "Ana Souza", "07/03/2024", "310,40", 310.4, "Condomínio"},
        {"b", "Bruno Lima", "08/03/2024", "59,99", 59.99, "Telefone"},
        {"P", "Padaria Boa", "09/03/2024", "3,10", 3.1, "Café"},
        {"Es", "Escola Sol", "10/03/2024", "120", 120, "Uniforme"},
    };
    // The largest number of keys beyond the typed characters, over all ten bills.
    int mostOver = 0;
    for (const Bill& b : bills) {
        SCOPED_TRACE(b.history);
        keys = 0;
        // Ctrl+N starts a new row with the cursor on the counterparty lookup column.
        key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(field(grid), "LCK_FORNECEDOR");
        // The prefix picks the counterparty whatever its case: "e" and "Esc" both end as "Escola
        // Sol".
        type(b.prefix);
        key(Qt::Key_Tab);
        ASSERT_EQ(field(grid), "DATA");
        type(b.date);
        key(Qt::Key_Tab);
        ASSERT_EQ(field(grid), "VALOR_PAGO");
        type(b.amount);
        key(Qt::Key_Tab);  // "A Receber" is passed on a bill to pay
        ASSERT_EQ(field(grid), "VALOR_INTEGRALIZADO");
        key(Qt::Key_Tab);
        ASSERT_EQ(field(grid), "HISTORICO");
        type(b.history);
        key(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_EQ(w->core().data.IbLancamentos.state(), RecordSet::State::Browse)
            << prompter.notices.join("|").toStdString();
        // The history is measured as a QString because accented letters take two UTF-8 bytes:
        // "Condomínio" is 10 characters but 11 bytes. For the first bill, 3 + 10 + 5 + 3 = 21
        // characters are typed, so 27 keys give the expected 6 over.
        const int typed = int(strlen(b.prefix) + strlen(b.date) + strlen(b.amount)) +
                          QString::fromUtf8(b.history).size();
        mostOver = std::max(mostOver, keys - typed);
    }
    // Ctrl+N, four Tabs and Ctrl+Enter beyond the characters of each bill.
    EXPECT_EQ(mostOver, 6);
    EXPECT_TRUE(prompter.notices.isEmpty()) << prompter.notices.join("|").toStdString();
    EXPECT_TRUE(prompter.questions.isEmpty());

    // Each bill is found by its date, with day i + 1 padded to two digits (i = 0 gives
    // "2024-03-01"), and must be stored as kind P and open.
    ASSERT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(bills[i].history);
        const QStringList parts =
            db.scalar(QString("select f.NOME || '|' || t.VALOR_PAGO || '|' || t.HISTORICO || '|' "
                              "|| t.TIPO || '|' || t.EFETIVADO from TITULOS t join FORNECEDOR f "
                              "on f.CODIGO = t.FORNECEDOR where t.DATA = '2024-03-%1'")
                          .arg(i + 1, 2, 10, QChar('0')))
                .toString()
                .split('|');
        ASSERT_EQ(parts.size(), 5);
        EXPECT_EQ(parts[0], bills[i].name);
        EXPECT_DOUBLE_EQ(parts[1].toDouble(), bills[i].value);
        EXPECT_EQ(parts[2], QString::fromUtf8(bills[i].history));
        EXPECT_EQ(parts[3], "P");
        EXPECT_EQ(parts[4], "N");
    }
}

TEST_F(KeyboardPagesTest, ANameTypedThatNamesNoCounterpartyIsRegisteredOnlyOnTheUsersWord)
{
    start(kCounterparties);
    selectMonth(3, 2024);
    showActive(w->ledgerPage());
    DataGrid* grid = widget<DataGrid>(*w->ledgerPage(), "cxGrid");
    RecordSet& lanc = w->core().data.IbLancamentos;
    // Four and "MOV BANCOS".
    auto counterparties = [&] { return db.scalar("select count(*) from FORNECEDOR").toInt(); };
    const QString question = "Cadastrar 'Companhia de Luz' como novo fornecedor/cliente?";
    grid->view()->setFocus();

    // In a grid cell: "Não" leaves the name in the cell for the user to mend, and creates nothing.
    key(Qt::Key_N, Qt::ControlModifier);
    type("Companhia Luz");
    // Answering "no" to the registration question creates nothing. The cursor stays on the
    // counterparty column, with the typed name still in the combo's editor.
    prompter.answers = {false};
    key(Qt::Key_Tab);
    EXPECT_EQ(prompter.questions,
              QStringList{"Cadastrar 'Companhia Luz' como novo fornecedor/cliente?"});
    EXPECT_EQ(counterparties(), 5);
    EXPECT_EQ(field(grid), "LCK_FORNECEDOR");
    auto* box = grid->view()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    QLineEdit* cell = box->lineEdit();
    EXPECT_EQ(cell->text(), "Companhia Luz");
    // Asked once for the same name; mended, the name is asked about again and "Sim" registers
    // it, chooses it, and the row stays in edit with the cursor moving on.
    key(Qt::Key_Tab);
    EXPECT_EQ(prompter.questions.size(), 1);
    // The cell's text is replaced whole, so the name asked about is exactly "Companhia de Luz".
    cell->selectAll();
    type("Companhia de Luz");
    prompter.answers = {true};
    key(Qt::Key_Tab);
    EXPECT_EQ(prompter.questions.size(), 2);
    EXPECT_EQ(prompter.questions.last(), question);
    // The new counterparty is chosen for the row at once: its code goes into FORNECEDOR and its
    // name into the lookup.
    EXPECT_EQ(counterparties(), 6);
    EXPECT_EQ(lanc.state(), RecordSet::State::Insert);
    EXPECT_EQ(field(grid), "DATA");
    const QVariant code =
        db.scalar("select CODIGO from FORNECEDOR where NOME = 'Companhia de Luz'");
    EXPECT_EQ(lanc["FORNECEDOR"].value().toInt(), code.toInt());
    EXPECT_EQ(lanc["LCK_FORNECEDOR"].asString(), "Companhia de Luz");
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);

    // In the editor panel's chooser: the same question, then the name chosen.
    auto* chooser = widget<DbLookupCombo>(*w->ledgerPage(), "LCK_FORNECEDOR");
    key(Qt::Key_N, Qt::ControlModifier);
    key(Qt::Key_Escape);
    chooser->setFocus();
    chooser->lineEdit()->selectAll();
    type("Gás Norte");
    prompter.answers = {true};
    // Return in the chooser asks the same question, registers the name, sets it on the row and
    // moves the focus on to the panel's date.
    key(Qt::Key_Return);
    EXPECT_EQ(prompter.questions.last(), "Cadastrar 'Gás Norte' como novo fornecedor/cliente?");
    EXPECT_EQ(counterparties(), 7);
    EXPECT_EQ(lanc["LCK_FORNECEDOR"].asString(), "Gás Norte");
    EXPECT_EQ(QApplication::focusWidget(), widget<DbEdit>(*w->ledgerPage(), "DATA"));

    // On the standard entries' grid, without a question when the name is listed.
    lanc.cancel();
    showActive(w->standardPage());
    DataGrid* standard = widget<DataGrid>(*w->standardPage(), "cxGrid4");
    standard->view()->setFocus();
    const int asked = prompter.questions.size();
    key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(field(standard), "LCK_TIPO");  // nothing is preset on a standard entry
    type("Pag");
    key(Qt::Key_Tab);
    ASSERT_EQ(field(standard), "LCK_FORNECEDOR");
    // Lower-case "gás" matches the existing "Gás Norte", so no question is asked and no
    // counterparty is added.
    type("gás");
    key(Qt::Key_Tab);
    EXPECT_EQ(prompter.questions.size(), asked);
    EXPECT_EQ(w->core().data.ibLancFixo["LCK_FORNECEDOR"].asString(), "Gás Norte");
    EXPECT_EQ(counterparties(), 7);
}

TEST_F(KeyboardPagesTest, EnterInTheEditorPanelMovesOnAndPosts)
{
    start(ledgerRows());
    selectMonth(3, 2024);
    showActive(w->ledgerPage());
    RecordSet& lanc = w->core().data.IbLancamentos;
    LedgerPage* page = w->ledgerPage();
    ASSERT_TRUE(lanc.locate("CODIGO", 3));  // "Conta de luz", 89,90

    // Enter writes a control and goes on to the next one; in "Histórico" it makes a new line.
    auto* data = widget<DbEdit>(*page, "DATA");
    data->setFocus();
    data->selectAll();
    type("13/03/2024");
    // Return moves on to VALOR_PAGO without posting; the row stays in Edit.
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), widget<DbEdit>(*page, "VALOR_PAGO"));
    EXPECT_EQ(lanc.state(), RecordSet::State::Edit);
    auto* memo = widget<DbMemo>(*page, "HISTORICO");
    memo->setFocus();
    // Ctrl+End puts the cursor at the end of the memo, so the Return there adds a line, and the
    // stored history ends "\nfev".
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Return);
    type("fev");
    EXPECT_EQ(lanc.state(), RecordSet::State::Edit);
    // Ctrl+Enter posts from any control.
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(lanc.state(), RecordSet::State::Browse);
    EXPECT_EQ(db.scalar("select HISTORICO from TITULOS where CODIGO = 3").toString(),
              "Conta de luz\nfev");
    // Day 13 shows that the typed date was read day first.
    EXPECT_EQ(db.scalar("select extract(day from DATA) from TITULOS where CODIGO = 3").toInt(), 13);

    // Enter in the last one-line control posts.
    auto* liquidado = widget<DbEdit>(*page, "VALOR_INTEGRALIZADO");
    liquidado->setFocus();
    liquidado->selectAll();
    type("50");
    key(Qt::Key_Return);
    EXPECT_EQ(lanc.state(), RecordSet::State::Browse);
    EXPECT_EQ(db.scalar("select VALOR_INTEGRALIZADO from TITULOS where CODIGO = 3").toDouble(),
              50.0);
}

TEST_F(KeyboardPagesTest, ANewCounterpartyTakesItsNameFirstAndItsCodeFromTheGenerator)
{
    start(kCounterparties);
    showActive(w->counterpartyPage());
    DataGrid* grid = widget<DataGrid>(*w->counterpartyPage(), "cxGrid2");
    grid->view()->setFocus();
    // Insert opens a new counterparty row with the cursor on NOME.
    key(Qt::Key_Insert);
    EXPECT_EQ(field(grid), "NOME");  // never the code
    type("Companhia de Luz");
    key(Qt::Key_Tab);
    EXPECT_EQ(field(grid), "TELEFONE");
    type("3333-4444");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_TRUE(prompter.notices.isEmpty()) << prompter.notices.join("|").toStdString();
    // After the two Returns the row is stored without a notice and takes code 5 from the generator
    // set in kCounterparties.
    EXPECT_EQ(db.scalar("select CODIGO from FORNECEDOR where NOME = 'Companhia de Luz'").toInt(),
              5);
    EXPECT_EQ(db.scalar("select TELEFONE from FORNECEDOR where CODIGO = 5").toString(),
              "3333-4444");
}

TEST_F(KeyboardPagesTest, AtFullScreenEveryLedgerColumnIsInViewAndAmountsAreWhole)
{
    QStringList rows = ledgerRows();
    // Adds entry 7, from November 2023, with the widest amount and a long history. It is loaded
    // only when every month is shown, which brings the rows to 7.
    rows << "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
            "EFETIVADO, BANCO) values (7, 1, 'P', '2023-11-28', 1234567.89, "
            "'Reforma da casa inteira com telhado, pintura, piso e janelas novas', 'N', 1)";
    start(rows);
    selectMonth(3, 2024);
    showActive(w->ledgerPage());
    DataGrid* grid = widget<DataGrid>(*w->ledgerPage(), "cxGrid");
    // The check is that there is no horizontal scroll bar and that each amount and date column is
    // at least as wide as its best fit, so no value is cut short.
    auto everythingInView = [&] {
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->view()->horizontalScrollBar()->maximum(), 0);
        for (const char* f : {"VALOR_PAGO", "VALOR_RECEBIDO", "VALOR_INTEGRALIZADO", "DATA"})
            EXPECT_GE(grid->header()->sectionSize(modelColumn(grid, f)),
                      grid->bestFitWidth(modelColumn(grid, f)))
                << f;
    };
    everythingInView();
    widget<QCheckBox>(*w, "cbTudo")->click();
    ASSERT_EQ(w->core().data.IbLancamentos.recordCount(), 7);
    everythingInView();
    // The panel folded and unfolded, and an amount settled.
    widget<QPushButton>(*w->ledgerPage(), "cxButton3")->click();
    everythingInView();
    widget<QPushButton>(*w->ledgerPage(), "cxButton3")->click();
    everythingInView();
    RecordSet& lanc = w->core().data.IbLancamentos;
    ASSERT_TRUE(lanc.locate("CODIGO", 7));
    ASSERT_TRUE(lanc.edit());
    // Setting EFETIVADO to S and posting fills VALOR_INTEGRALIZADO with the amount, the widest
    // value that column then shows.
    lanc["EFETIVADO"].setValue(QStringLiteral("S"));
    ASSERT_TRUE(lanc.post());
    EXPECT_EQ(cellText(grid, lanc.recNo(), "VALOR_INTEGRALIZADO"), "R$ 1.234.567,89");
    everythingInView();
}

TEST_F(KeyboardPagesTest, APageShownGivesItsGridTheFocusAndCtrlNWorksFromAnywhereOnIt)
{
    start(ledgerRows());
    selectMonth(3, 2024);
    // The focus starts in the window's header, so showing the page must itself move the focus into
    // the grid.
    widget<QCheckBox>(*w, "cbTudo")->setFocus();
    showActive(w->ledgerPage());
    DataGrid* ledger = widget<DataGrid>(*w->ledgerPage(), "cxGrid");
    EXPECT_TRUE(ledger->isAncestorOf(QApplication::focusWidget()));
    // Shift+Tab on the first cell stays in the grid (no link behind it to open by mistake).
    key(Qt::Key_Backtab);
    key(Qt::Key_Backtab);
    EXPECT_TRUE(ledger->isAncestorOf(QApplication::focusWidget()));

    // From a box of the window's header and from the editor panel: "Novo" on the page shown.
    RecordSet& lanc = w->core().data.IbLancamentos;
    const int rows = lanc.recordCount();
    // Ctrl+N from a header box or from the editor panel adds one row to the ledger and moves the
    // focus to its counterparty cell. Escape then takes the new row away again.
    for (QWidget* from : {static_cast<QWidget*>(widget<QCheckBox>(*w, "cbTudo")),
                          static_cast<QWidget*>(widget<DbEdit>(*w->ledgerPage(), "DATA"))}) {
        SCOPED_TRACE(from->objectName().toStdString());
        from->setFocus();
        key(Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(lanc.state(), RecordSet::State::Insert);
        EXPECT_EQ(lanc.recordCount(), rows + 1);
        EXPECT_EQ(field(ledger), "LCK_FORNECEDOR");
        EXPECT_TRUE(ledger->isAncestorOf(QApplication::focusWidget()));
        key(Qt::Key_Escape);
        EXPECT_EQ(lanc.recordCount(), rows);
    }

    showActive(w->counterpartyPage());
    DataGrid* counterparties = widget<DataGrid>(*w->counterpartyPage(), "cxGrid2");
    EXPECT_TRUE(counterparties->isAncestorOf(QApplication::focusWidget()));
    // On the counterparty page the same keys insert into ibFornecedor and leave the ledger's
    // record set browsing.
    widget<QCheckBox>(*w, "cbTudo")->setFocus();
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(w->core().data.ibFornecedor.state(), RecordSet::State::Insert);
    EXPECT_EQ(lanc.state(), RecordSet::State::Browse);
    EXPECT_EQ(field(counterparties), "NOME");
}
