// Editing through the pages as the user does it, with keys and clicks: what is typed lands in the
// row and field it was typed into, "Cancelar" drops it, and the editor panel keeps step.
#include "LedgerRowsFixture.h"
#include "WidgetByName.h"

#include "accounts/ui/CounterpartyPage.h"
#include "grid/GroupingModel.h"
#include "grid/ui/DataGrid.h"
#include "base/ui/LinkLabel.h"
#include "ledger/Ledger.h"
#include "ledger/ui/HeaderPanel.h"
#include "ledger/ui/LedgerPage.h"
#include "standard/ui/StandardPage.h"
#include "shell/Core.h"
#include "shell/ui/TfrmPrincipalTesourim.h"
#include "storage/DataModule.h"
#include "storage/ui/DataControls.h"
#include "storage/ui/RecordNavigator.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextCursor>
#include <QPointer>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

class EditingTest : public ::testing::Test {
protected:
    void start(const QStringList& rows)
    {
        db.exec(rows);
        core = std::make_unique<Core>();
        w = std::make_unique<TfrmPrincipalTesourim>(*core);
        ASSERT_TRUE(w->FormCreate());
        ASSERT_FALSE(w->initialisationStopped()) << prompter.errors.join("|").toStdString();
        w->resize(1280, 800);
    }
    void showPage(QWidget* page)
    {
        widget<PageControl>(*w, "cxpagecontrol2")->setCurrentWidget(page);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    // The ledger of March 2024, on screen.
    void startLedger()
    {
        start(ledgerRows());
        w->core().ledger.selectMonth(SelectedMonth(3, 2024));
        ASSERT_TRUE(w->core().ledger.reload());
        showPage(w->ledgerPage());
    }
    RecordSet& lanc() { return w->core().data.IbLancamentos; }
    DataGrid* ledgerGrid() { return widget<DataGrid>(*w->ledgerPage(), "cxGrid"); }
    RecordNavigator* ledgerNavigator()
    {
        return widget<RecordNavigator>(*w->ledgerPage(), "DBNavigator1");
    }

    // Clicks a cell of a grid: the first click picks the row, a second one on the same cell
    // opens its editor.
    static void clickCell(DataGrid* grid, int sourceRow, const QString& field)
    {
        const QModelIndex at =
            grid->indexOfSourceRow(sourceRow, grid->column(field)->modelColumn());
        ASSERT_TRUE(at.isValid());
        grid->view()->scrollTo(at);
        const QPoint centre = grid->view()->visualRect(at).center();
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, centre);
    }
    // Types as the keyboard does: every key goes to the widget that has the focus at that moment.
    static void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    static void click(RecordNavigator* n, RecordNavigator::Button b)
    {
        QTest::mouseClick(n->button(b), Qt::LeftButton);
    }

    TempDatabase db;
    ScriptedPrompter prompter;
    std::unique_ptr<Core> core;
    std::unique_ptr<TfrmPrincipalTesourim> w;
};

TEST_F(EditingTest, KeysTypedIntoAnEditableGridLandInTheCellTheyWereTypedIn)
{
    start({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Academia Bela Vista')",
           "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Nadia Costa')",
           "set generator GEN_FORNECEDOR_ID to 2"});
    showPage(w->counterpartyPage());
    DataGrid* grid = widget<DataGrid>(*w->counterpartyPage(), "cxGrid2");
    RecordSet& fornecedor = w->core().data.ibFornecedor;
    const int stored = db.scalar("select count(*) from FORNECEDOR").toInt();

    click(widget<RecordNavigator>(*w->counterpartyPage(), "DBNavigator2"), RecordNavigator::Insert);
    ASSERT_EQ(fornecedor.state(), RecordSet::State::Insert);
    const int fresh = fornecedor.recNo();
    clickCell(grid, fresh, "NOME");
    type("Ana Teste");
    // Typing neither moved the row nor posted it.
    EXPECT_EQ(fornecedor.recNo(), fresh);
    EXPECT_EQ(fornecedor.state(), RecordSet::State::Insert);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    click(widget<RecordNavigator>(*w->counterpartyPage(), "DBNavigator2"), RecordNavigator::Post);
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR").toInt(), stored + 1);
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where NOME = 'Ana Teste'").toInt(), 1);
    EXPECT_EQ(db.scalar("select NOME from FORNECEDOR where CODIGO = 1").toString(),
              "Academia Bela Vista");
}

TEST_F(EditingTest, TheFirstKeyOnAGridCellStartsItsEditorWithThatKey)
{
    startLedger();
    DataGrid* grid = ledgerGrid();
    ASSERT_TRUE(lanc().locate("CODIGO", 3));
    const int luz = lanc().recNo();
    clickCell(grid, luz, "HISTORICO");
    type("Conta nova");
    EXPECT_EQ(lanc().recNo(), luz);
    // Enter closes the editor and writes the cell, once the event loop has run.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(lanc()["HISTORICO"].asString(), "Conta nova");
    click(ledgerNavigator(), RecordNavigator::Post);
    EXPECT_EQ(db.scalar("select HISTORICO from TITULOS where CODIGO = 3").toString(), "Conta nova");
}

// Cancelling drops what is pending, wherever the focus is, and never posts it first.
TEST_F(EditingTest, CancelarDropsAPendingRowOrCellEditWithoutPostingIt)
{
    startLedger();
    DataGrid* grid = ledgerGrid();
    RecordNavigator* nav = ledgerNavigator();
    const int rows = lanc().recordCount();

    // A new entry, with the focus left on the grid's first editable cell.
    click(nav, RecordNavigator::Insert);
    ASSERT_EQ(lanc().state(), RecordSet::State::Insert);
    click(nav, RecordNavigator::Cancel);
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join("|").toStdString();
    EXPECT_EQ(lanc().state(), RecordSet::State::Browse);
    EXPECT_EQ(lanc().recordCount(), rows);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), rows);

    // A cell editor left open: the record set is in edit at once, and the panel follows it.
    ASSERT_TRUE(lanc().locate("CODIGO", 3));
    const int luz = lanc().recNo();
    clickCell(grid, luz, "HISTORICO");
    type("Trocado");
    EXPECT_EQ(lanc().state(), RecordSet::State::Edit);
    EXPECT_TRUE(nav->button(RecordNavigator::Post)->isEnabled());
    EXPECT_TRUE(nav->button(RecordNavigator::Cancel)->isEnabled());
    click(nav, RecordNavigator::Cancel);
    EXPECT_EQ(lanc().state(), RecordSet::State::Browse);
    EXPECT_EQ(lanc()["HISTORICO"].asString(), "Conta de luz");
    EXPECT_EQ(widget<DbMemo>(*w->ledgerPage(), "HISTORICO")->toPlainText(), "Conta de luz");
    EXPECT_EQ(db.scalar("select HISTORICO from TITULOS where CODIGO = 3").toString(),
              "Conta de luz");
    // Leaving the row afterwards posts nothing either.
    clickCell(grid, 0, "DATA");
    EXPECT_EQ(db.scalar("select HISTORICO from TITULOS where CODIGO = 3").toString(),
              "Conta de luz");
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
}

TEST_F(EditingTest, TypingIntoTheHistoryBoxBeginsTheEditAtTheFirstKey)
{
    startLedger();
    RecordNavigator* nav = ledgerNavigator();
    ASSERT_TRUE(lanc().locate("CODIGO", 3));
    DbMemo* memo = widget<DbMemo>(*w->ledgerPage(), "HISTORICO");
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, " de marco");
    EXPECT_EQ(lanc().state(), RecordSet::State::Edit);
    EXPECT_TRUE(nav->button(RecordNavigator::Post)->isEnabled());
    click(nav, RecordNavigator::Post);
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
    EXPECT_EQ(db.scalar("select HISTORICO from TITULOS where CODIGO = 3").toString(),
              "Conta de luz de marco");
}

TEST_F(EditingTest, ARefusedEntryIsToldOnceAndEveryRowStaysInTheGrid)
{
    startLedger();
    DataGrid* grid = ledgerGrid();
    GroupingModel* groups = grid->groupingModel();
    LedgerPage* page = w->ledgerPage();
    const int pagoColumn = grid->column("VALOR_PAGO")->modelColumn();
    const double pagar = groups->totalSum(pagoColumn);
    auto shownRows = [&] {
        int shown = 0;
        for (int g = 0; g < groups->groupCount(); ++g)
            shown += groups->groupSize(g);
        return shown;
    };
    struct Case {
        const char* name;
        bool fresh;
        const char* where;  // the amount is typed into the panel or into the grid cell
        bool leaving;       // posted by picking another row of the grid rather than "Gravar"
    };
    const Case cases[] = {
        {"edited, panel", false, "panel", false},
        {"new, panel", true, "panel", false},
        {"new, grid", true, "grid", false},
        {"edited, grid, another row picked", false, "grid", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.notices.clear();
        prompter.errors.clear();
        prompter.messages.clear();
        ASSERT_TRUE(lanc().locate("CODIGO", 3));
        if (c.fresh) {
            click(ledgerNavigator(), RecordNavigator::Insert);
            lanc()["FORNECEDOR"].setValue(1);
        }
        if (QString(c.where) == "panel") {
            widget<DbEdit>(*page, "VALOR_RECEBIDO")->setFocus();
            QTest::keyClicks(widget<DbEdit>(*page, "VALOR_RECEBIDO"), "10");
        } else {
            clickCell(grid, lanc().recNo(), "VALOR_RECEBIDO");
            type("10");
        }
        const int row = lanc().recNo();
        if (c.leaving)
            clickCell(grid, row == 0 ? 1 : 0, "DATA");
        else
            click(ledgerNavigator(), RecordNavigator::Post);
        QCoreApplication::processEvents();
        EXPECT_EQ(prompter.errors.size() + prompter.messages.size() + prompter.notices.size(), 1)
            << (prompter.notices + prompter.errors + prompter.messages).join("|").toStdString();
        // The ledger stays where it was, and so does the grid: a refused row is not left.
        EXPECT_EQ(lanc().recNo(), row);
        EXPECT_EQ(grid->currentSourceRow(), row);
        click(ledgerNavigator(), RecordNavigator::Cancel);
        EXPECT_EQ(lanc().state(), RecordSet::State::Browse);
        EXPECT_EQ(lanc().recordCount(), 6);
        EXPECT_EQ(shownRows(), 6);
        EXPECT_EQ(groups->totalSum(pagoColumn), pagar);
        EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 6);
    }
}

// The database keeps 150 characters of history in Windows-1252: the editors stop at the size,
// and a character it cannot store is refused by name before the post, the text staying put.
TEST_F(EditingTest, TextsStopAtTheFieldSizeAndUnstorableCharactersAreRefusedByName)
{
    startLedger();
    DataGrid* grid = ledgerGrid();
    LedgerPage* page = w->ledgerPage();
    ASSERT_TRUE(lanc().locate("CODIGO", 3));
    const int luz = lanc().recNo();
    EXPECT_EQ(lanc()["HISTORICO"].size(), 150);

    clickCell(grid, luz, "HISTORICO");
    type("x");
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(cell, nullptr);
    QTest::keyClicks(cell, QString(160, QLatin1Char('a')));
    EXPECT_EQ(cell->text().size(), 150);
    click(ledgerNavigator(), RecordNavigator::Cancel);

    DbMemo* memo = widget<DbMemo>(*page, "HISTORICO");
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, QString(160, QLatin1Char('b')));
    EXPECT_EQ(memo->toPlainText().size(), 150);
    EXPECT_TRUE(memo->toPlainText().startsWith("Conta de luz"));
    click(ledgerNavigator(), RecordNavigator::Cancel);
    EXPECT_EQ(memo->toPlainText(), "Conta de luz");

    struct Case {
        const char* pasted;
        const char* named;
    };
    const Case cases[] = {{" → sala", "→"}, {" ő", "ő"}, {" \U0001F600", "\U0001F600"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        prompter.errors.clear();
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(QString::fromUtf8(c.pasted));
        click(ledgerNavigator(), RecordNavigator::Post);
        ASSERT_EQ(prompter.errors.size(), 1);
        EXPECT_TRUE(prompter.errors.front().contains(QString::fromUtf8(c.named)))
            << prompter.errors.front().toStdString();
        EXPECT_FALSE(prompter.errors.front().contains("transliterate"));
        // Nothing typed is lost and nothing reached the database.
        EXPECT_EQ(memo->toPlainText(), "Conta de luz" + QString::fromUtf8(c.pasted));
        EXPECT_EQ(lanc().state(), RecordSet::State::Edit);
        EXPECT_EQ(db.scalar("select HISTORICO from TITULOS where CODIGO = 3").toString(),
                  "Conta de luz");
        click(ledgerNavigator(), RecordNavigator::Cancel);
    }
    // Accents, the euro sign and typographic quotes are stored as typed.
    prompter.errors.clear();
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText(QString::fromUtf8(" – março “€ 5”"));
    click(ledgerNavigator(), RecordNavigator::Post);
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
    EXPECT_EQ(db.scalar("select HISTORICO from TITULOS where CODIGO = 3").toString(),
              QString::fromUtf8("Conta de luz – março “€ 5”"));
}

// A grid cell's text the database cannot store stays in its open editor, told once, until the
// user mends it (then it is stored) or drops it with Esc.
TEST_F(EditingTest, AGridCellKeepsARefusedTextInItsOpenEditor)
{
    startLedger();
    DataGrid* grid = ledgerGrid();
    ASSERT_TRUE(lanc().locate("CODIGO", 3));
    const int luz = lanc().recNo();
    auto historico = [&] {
        return db.scalar("select HISTORICO from TITULOS where CODIGO = 3").toString();
    };
    auto typeInCell = [&](const QString& text) -> QLineEdit* {
        clickCell(grid, luz, "HISTORICO");
        type("x");
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (cell) {
            cell->selectAll();
            // Every character as a key of its own, non-Latin ones included.
            for (const QChar c : text) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(cell, &press);
            }
        }
        return cell;
    };
    const QString refused = QString::fromUtf8("Luz → sala");

    QPointer<QLineEdit> cell = typeInCell(refused);
    ASSERT_TRUE(cell);
    QTest::keyClick(cell, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors.front().contains(QString::fromUtf8("→")));
    ASSERT_TRUE(cell) << "the editor closed on the refusal";
    EXPECT_TRUE(cell->isVisible());
    EXPECT_EQ(cell->text(), refused);
    // "Gravar" stops at the same text without telling it again.
    click(ledgerNavigator(), RecordNavigator::Post);
    EXPECT_EQ(prompter.errors.size(), 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(), refused);
    EXPECT_EQ(lanc().state(), RecordSet::State::Edit);
    EXPECT_EQ(historico(), "Conta de luz");

    // Mended, it goes in with the post.
    cell->setFocus();
    cell->selectAll();
    QTest::keyClicks(cell, "Luz da sala");
    click(ledgerNavigator(), RecordNavigator::Post);
    EXPECT_EQ(prompter.errors.size(), 1);
    EXPECT_EQ(historico(), "Luz da sala");

    // Esc drops a refused text and closes the editor.
    cell = typeInCell(refused);
    ASSERT_TRUE(cell);
    QTest::keyClick(cell, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.errors.size(), 2);
    ASSERT_TRUE(cell);
    QTest::keyClick(cell, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!cell || !cell->isVisible());
    click(ledgerNavigator(), RecordNavigator::Cancel);
    EXPECT_EQ(historico(), "Luz da sala");
    EXPECT_EQ(prompter.errors.size(), 2);
}

// Entries that arrive without a reload (a replication, a transfer, the first entry of a month)
// give the ledger's columns their widths, and a group they create opens like the others.
TEST_F(EditingTest, ColumnsFitAndNewGroupsOpenWhenEntriesArriveWithoutAReload)
{
    start({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Imobiliária Central')",
           "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
           "EFETIVADO, PARCELAS, PARCELA_ATUAL, BANCO) values (1, 1, 'P', '2024-01-10', "
           "1500.75, 'Aluguel do apartamento da praia', 'N', 12, 3, 1)",
           "set generator GEN_TITULOS_FIXOS_ID to 1", "set generator GEN_FORNECEDOR_ID to 1"});
    DataGrid* grid = ledgerGrid();
    GroupingModel* groups = grid->groupingModel();
    auto expectFitted = [&] {
        QCoreApplication::processEvents();
        const int stretching = grid->column(grid->stretchColumn())->modelColumn();
        // Text columns give up width so that the columns fill the view; the history takes
        // what is left over.
        QList<int> giveWay = {stretching};
        for (const char* f : {"LCK_TIPO", "LCK_FORNECEDOR", "LCK_BANCO"})
            giveWay << grid->column(QString::fromLatin1(f))->modelColumn();
        for (int c : grid->visibleColumns()) {
            if (giveWay.contains(c) &&
                grid->header()->length() == grid->view()->viewport()->width())
                continue;
            EXPECT_EQ(grid->header()->sectionSize(c), grid->bestFitWidth(c)) << c;
        }
        for (int g = 0; g < groups->groupCount(); ++g)
            EXPECT_TRUE(grid->view()->isExpanded(groups->groupIndex(g))) << g;
    };
    auto squeeze = [&] {
        for (int c : grid->visibleColumns())
            grid->header()->resizeSection(c, 12);
    };
    w->core().ledger.selectMonth(SelectedMonth(5, 2024));
    ASSERT_TRUE(w->core().ledger.reload());
    showPage(w->ledgerPage());
    ASSERT_EQ(lanc().recordCount(), 0);

    {
        SCOPED_TRACE("Novo Mês");
        squeeze();
        prompter.answers = {true};
        QTest::mouseClick(widget<LinkLabel>(*w->header(), "cxLabel2"), Qt::LeftButton);
        ASSERT_EQ(lanc().recordCount(), 1);
        expectFitted();
    }
    {
        SCOPED_TRACE("transfer");
        squeeze();
        ASSERT_TRUE(w->core().accounts.transfer(1, 2, QDate(2024, 5, 10), 123456.78));
        ASSERT_EQ(lanc().recordCount(), 3);
        EXPECT_EQ(groups->groupCount(), 2);
        expectFitted();
    }
    {
        SCOPED_TRACE("first entry of a month");
        w->core().ledger.selectMonth(SelectedMonth(6, 2024));
        ASSERT_TRUE(w->core().ledger.reload());
        ASSERT_EQ(lanc().recordCount(), 0);
        squeeze();
        click(ledgerNavigator(), RecordNavigator::Insert);
        lanc()["FORNECEDOR"].setValue(1);
        lanc()["DATA"].setValue(QDate(2024, 6, 3));
        LedgerPage* page = w->ledgerPage();
        widget<DbEdit>(*page, "VALOR_PAGO")->setFocus();
        QTest::keyClicks(widget<DbEdit>(*page, "VALOR_PAGO"), "98765,43");
        squeeze();
        click(ledgerNavigator(), RecordNavigator::Post);
        ASSERT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
        ASSERT_EQ(lanc().recordCount(), 1);
        expectFitted();
    }
}

TEST_F(EditingTest, AfterNovoTypingGoesToTheNewRowsFirstEditableCell)
{
    start({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Academia Bela Vista')",
           "set generator GEN_FORNECEDOR_ID to 1"});
    showPage(w->counterpartyPage());
    DataGrid* grid = widget<DataGrid>(*w->counterpartyPage(), "cxGrid2");
    RecordSet& fornecedor = w->core().data.ibFornecedor;
    click(widget<RecordNavigator>(*w->counterpartyPage(), "DBNavigator2"), RecordNavigator::Insert);
    ASSERT_EQ(fornecedor.state(), RecordSet::State::Insert);
    EXPECT_EQ(QApplication::focusWidget(), grid->view());
    const QModelIndex current = grid->view()->currentIndex();
    EXPECT_EQ(grid->currentSourceRow(), fornecedor.recNo());
    // The first cell the user fills: the name, never the code the generator gives.
    EXPECT_EQ(current.column(), grid->column(QStringLiteral("NOME"))->modelColumn());
    // The first key opens that cell's editor with the key in it.
    type("7");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(grid->view()->isAncestorOf(editor));
    EXPECT_EQ(editor->text(), "7");
    EXPECT_EQ(fornecedor.state(), RecordSet::State::Insert);
}

TEST_F(EditingTest, ADateCellIsEditedWholeHoweverNarrowItsColumn)
{
    start({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Imobiliária Central')",
           "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
           "EFETIVADO, BANCO) values (1, 1, 'P', '2024-01-10', 150, 'Aluguel', 'N', 1)"});
    showPage(w->standardPage());
    DataGrid* grid = widget<DataGrid>(*w->standardPage(), "cxGrid4");
    const int data = grid->column("DATA")->modelColumn();
    grid->header()->resizeSection(data, 30);
    clickCell(grid, 0, "DATA");
    QTest::keyClick(grid->view(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "10/01/2024");
    EXPECT_GE(editor->width(), editor->fontMetrics().horizontalAdvance("10/01/2024"));
}
