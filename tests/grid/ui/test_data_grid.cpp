// The grid over the real ledger record set: columns and captions, in-place check boxes, the
// read-only refusals, the colour hook, grouping by dragging, best fit on a sample, following the
// record set, incremental search, the footer and the plain summary grid.
#include "LedgerRowsFixture.h"

#include "grid/ui/DataGrid.h"
#include "grid/ui/GridHeader.h"
#include "grid/ui/GridLook.h"
#include "grid/ui/LookupCombo.h"
#include "storage/ui/GridBinding.h"
#include "base/Abort.h"
#include "storage/RecordSetModel.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <set>

namespace {

QIcon square(const QColor& color)
{
    QPixmap pm(16, 16);
    pm.fill(color);
    return QIcon(pm);
}

QList<DataGrid::ImageItem> typePictures()
{
    return {{QStringLiteral("Receber"), QStringLiteral("R"), square(Qt::green)},
            {QStringLiteral("Pagar"), QStringLiteral("P"), square(Qt::red)},
            {QStringLiteral("Emprestimo"), QStringLiteral("E"), square(Qt::yellow)}};
}

QList<int> visibleSections(const QHeaderView* h)
{
    QList<int> out;
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            out << h->logicalIndex(v);
    return out;
}

QAction* findAction(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction* inner = findAction(a->menu(), text))
                return inner;
    }
    return nullptr;
}

// The header's pop-up menu over a model column, opened as a right click on the column opens it.
// The grid owns it; one opened before is closed first.
QMenu* openHeaderMenu(DataGrid& grid, int modelColumn)
{
    for (QMenu* open : grid.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        delete open;
    QHeaderView* h = grid.header();
    emit h->customContextMenuRequested(
        QPoint(h->sectionViewportPosition(modelColumn) + 2, h->height() / 2));
    return grid.findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
}

class DataGridTest : public LedgerRowsFixture {
protected:
    // The ledger page's grid: the type picture, the type, the settled check box, amounts.
    void ledgerGrid(bool grouped, QWidget* top = nullptr)
    {
        GridBinding::bind(grid, &rs());
        grid.addColumn("TIPO", QString()).setImageCombo(typePictures(), false);
        grid.addColumn("LCK_TIPO", "Tipo");
        grid.addColumn("EFETIVADO", "Efet").setCheckBox("S", "N");
        grid.addColumn("LCK_FORNECEDOR", "Fornecedor/Cliente");
        grid.addColumn("DATA", "Data");
        grid.addColumn("VALOR_PAGO", "A Pagar");
        grid.addColumn("VALOR_RECEBIDO", "A Receber");
        grid.addColumn("VALOR_INTEGRALIZADO", "Liquidado");
        grid.addColumn("HISTORICO", "Histórico");
        if (grouped) {
            grid.setGroupColumn("LCK_TIPO");
            grid.setSummaries(DataGrid::Placement::GroupRow,
                              {"VALOR_RECEBIDO", "VALOR_INTEGRALIZADO", "VALOR_PAGO"});
            grid.setSummaries(DataGrid::Placement::GroupFooter,
                              {"VALOR_PAGO", "VALOR_RECEBIDO", "VALOR_INTEGRALIZADO"});
            grid.setGroupFootersVisible(true);
        }
        show(top);
        if (grouped)
            grid.expandAll();
        grid.bestFit();
    }
    void show(QWidget* w = nullptr)
    {
        if (!w)
            w = &grid;
        w->resize(1100, 520);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    QModelIndex cell(int sourceRow, int column) const
    {
        return grid.indexOfSourceRow(sourceRow, column);
    }
    QPoint centre(int sourceRow, int column) const
    {
        return grid.view()->visualRect(cell(sourceRow, column)).center();
    }
    void click(int sourceRow, int column)
    {
        QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, centre(sourceRow, column));
    }
    QString dbText(const char* query) { return db.scalar(QString::fromLatin1(query)).toString(); }

    DataGrid grid;
};

}  // namespace

TEST_F(DataGridTest, ColumnsComeInOrderWithCaptionsOrFieldLabelsAndCanBeHidden)
{
    open();
    GridBinding::bind(grid, &rs());
    grid.addColumn("TIPO", QString());
    grid.addColumn("VALOR_PAGO", "A Pagar");  // the field's own label is "Pago"
    grid.addColumn("DATA");
    grid.addColumn("HISTORICO");
    show();
    QAbstractItemModel* m = grid.view()->model();
    QStringList captions;
    for (int c = 0; c < m->columnCount(); ++c)
        captions << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"", "A Pagar", "Data", "Histórico"}));
    EXPECT_EQ(m->index(0, 1).data().toString(), "R$ 1.234,50");
    EXPECT_EQ(m->index(0, 2).data().toString(), "05/03/2024");

    // Quick customisation from the header's menu; the last visible column cannot go.
    QMenu* menu = openHeaderMenu(grid, 3);
    ASSERT_NE(menu, nullptr);
    QAction* historico = findAction(menu, "Histórico");
    ASSERT_TRUE(historico && historico->isCheckable() && historico->isChecked());
    historico->toggle();
    EXPECT_EQ(visibleSections(grid.header()), (QList<int>{0, 1, 2}));
    for (const char* caption : {"A Pagar", "Data"}) {
        menu = openHeaderMenu(grid, 0);
        findAction(menu, caption)->toggle();
    }
    menu = openHeaderMenu(grid, 0);
    QAction* last = menu->actions().last()->menu()->actions().first();
    last->toggle();
    EXPECT_EQ(visibleSections(grid.header()), (QList<int>{0}));
    EXPECT_TRUE(grid.column("HISTORICO")->isHidden());
}

// The counterparty cell is edited with the lookup list, which follows the counterparties and
// writes the chosen row's own key: the second of two namesakes is the second.
TEST_F(DataGridTest, LookupCellChoosesTheListedRowByItsKey)
{
    open();
    dm.ibFornecedor.open();
    ledgerGrid(false);
    RecordSet& f = dm.ibFornecedor;
    for (int i = 0; i < 2; ++i) {
        f.append();
        f["NOME"].setValue(QStringLiteral("Maria Souza"));
        ASSERT_TRUE(f.post());
    }
    const int second = f["CODIGO"].asInteger();

    grid.view()->setCurrentIndex(cell(0, cFornecedor));
    grid.view()->edit(cell(0, cFornecedor));
    auto* combo = grid.view()->findChild<LookupCombo*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), f.recordCount());
    EXPECT_EQ(combo->shownText(), "Ana Souza");
    const int chosen = combo->indexOfKey(second);
    ASSERT_GE(chosen, 0);
    const int first = combo->indexOfKey(second - 1);
    EXPECT_NE(first, chosen);
    EXPECT_EQ(combo->itemText(first), combo->itemText(chosen));
    combo->setCurrentIndex(chosen);
    emit combo->activated(chosen);
    EXPECT_EQ(rs()["FORNECEDOR"].asInteger(), second);
    EXPECT_EQ(rs().state(), RecordSet::State::Edit);
    ASSERT_TRUE(rs().post());
    commit();
    EXPECT_EQ(db.scalar("select FORNECEDOR from TITULOS where CODIGO = 1").toInt(), second);
}

TEST_F(DataGridTest, CheckBoxWritesItsTwoValuesThroughTheRecordSet)
{
    open();
    ledgerGrid(true);
    // Code 1 ("Aluguel", open) is record-set row 0, shown in the "Pagar" group.
    click(0, cEfet);
    EXPECT_EQ(rs().recNo(), 0);
    EXPECT_EQ(rs().state(), RecordSet::State::Edit);
    EXPECT_EQ(rs()["EFETIVADO"].asString(), "S");
    EXPECT_EQ(dbText("select EFETIVADO from TITULOS where CODIGO = 1"), "N");

    click(2, cHistorico);  // leaving the row posts it
    EXPECT_EQ(rs().recNo(), 2);
    EXPECT_EQ(rs().state(), RecordSet::State::Browse);
    commit();
    EXPECT_EQ(dbText("select EFETIVADO from TITULOS where CODIGO = 1"), "S");

    // Clicking a ticked box clears it; the space bar does the same on the current cell.
    click(1, cEfet);
    EXPECT_EQ(rs()["EFETIVADO"].asString(), "N");
    QTest::keyClick(grid.view(), Qt::Key_Space);
    EXPECT_EQ(rs()["EFETIVADO"].asString(), "S");
    QTest::keyClick(grid.view(), Qt::Key_Space);
    ASSERT_TRUE(rs().post());
    commit();
    EXPECT_EQ(dbText("select EFETIVADO from TITULOS where CODIGO = 2"), "N");
}

TEST_F(DataGridTest, ReadOnlyGridRefusesEditingInsertingAndDeleting)
{
    open();
    ledgerGrid(false);
    struct Case {
        const char* name;
        bool readOnly;
        bool answer;  // to "Apagar registro?"
        bool asked;
        bool deleted;
    };
    const Case cases[] = {
        {"read-only", true, true, false, false},
        {"editable, delete refused", false, false, true, false},
        {"editable, delete confirmed", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.setReadOnly(c.readOnly);
        prompter.messages.clear();
        prompter.answers = {c.answer};
        click(0, cHistorico);
        const int before = rs().recordCount();
        QTest::keyClick(grid.view(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(prompter.messages, c.asked ? QStringList{"Apagar registro?"} : QStringList());
        EXPECT_EQ(rs().recordCount(), before - (c.deleted ? 1 : 0));
    }
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 5);

    grid.setReadOnly(true);
    click(0, cHistorico);
    const QString efetivado = rs()["EFETIVADO"].asString();
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, centre(0, cHistorico));
    EXPECT_EQ(grid.view()->findChild<QLineEdit*>(), nullptr);
    click(0, cEfet);
    QTest::keyClick(grid.view(), Qt::Key_Space);
    QTest::keyClick(grid.view(), Qt::Key_Insert);
    QTest::keyClicks(grid.view(), "x");
    EXPECT_FALSE(grid.view()->model()->setData(cell(0, cHistorico), "Mudou"));
    EXPECT_EQ(rs().state(), RecordSet::State::Browse);
    EXPECT_EQ(rs()["EFETIVADO"].asString(), efetivado);
    EXPECT_EQ(rs().recordCount(), 5);
}

TEST_F(DataGridTest, ColourHookIsCalledForEachCellOfItsColumnWithTheSourceRow)
{
    open();
    std::set<int> rows, columns;
    const Field& pago = rs().fieldByName("VALOR_PAGO");
    ledgerGrid(true);
    grid.column("VALOR_PAGO")->setColorHook([&](int row, int column, QColor& bg, QColor& text) {
        rows.insert(row);
        columns.insert(column);
        bg = rs().valueAt(row, pago).toDouble() > 100 ? QColor(255, 0, 0) : QColor(0, 0, 255);
        text = Qt::white;
    });
    grid.view()->selectionModel()->clearSelection();
    rows.clear();
    const QImage shot = grid.view()->viewport()->grab().toImage();
    EXPECT_EQ(rows, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(columns, std::set<int>{cPago});
    for (int r = 0; r < 6; ++r) {
        const QRect rect = grid.view()->visualRect(cell(r, cPago));
        const QColor seen = shot.pixelColor(rect.left() + 3, rect.top() + 3);
        EXPECT_EQ(seen,
                  rs().valueAt(r, pago).toDouble() > 100 ? QColor(255, 0, 0) : QColor(0, 0, 255))
            << "row " << r;
    }
    // The other columns keep the grid's own colours.
    const QRect other = grid.view()->visualRect(cell(0, cRecebido));
    EXPECT_EQ(shot.pixelColor(other.left() + 3, other.top() + 3),
              grid.view()->palette().color(QPalette::Base));
}

TEST_F(DataGridTest, GroupFootersStayVisibleWhenTheirGroupIsCollapsed)
{
    open();
    ledgerGrid(true);
    grid.collapseAll();
    GroupingModel* m = grid.groupingModel();
    ASSERT_EQ(m->rowCount(), 6);
    for (int top = 0; top < 6; ++top)
        EXPECT_TRUE(grid.view()->visualRect(m->index(top, cPago)).isValid()) << top;
    EXPECT_FALSE(grid.view()->visualRect(cell(0, cPago)).isValid());
    EXPECT_EQ(m->index(3, cPago).data().toString(), "R$ 1.369,50");
    EXPECT_TRUE(m->index(2, 0).data().toString().startsWith("Tipo: Pagar"));
}

// A reload (the record set read again) brings back the groups as the user left them, whether
// all were open or some were closed; only group rows count as open, never the rows inside them.
TEST_F(DataGridTest, ReloadKeepsTheGroupsTheUserHadOpen)
{
    open();
    ledgerGrid(true);
    GroupingModel* m = grid.groupingModel();
    ASSERT_EQ(m->groupCount(), 3);
    auto openGroups = [&] {
        QStringList out;
        for (int g = 0; g < m->groupCount(); ++g)
            if (grid.view()->isExpanded(m->groupIndex(g)))
                out << m->groupText(g);
        return out;
    };
    auto reload = [&] {
        rs().close();
        rs().open();
        // Laid out again: the rows of open groups are on the screen, the others are not.
        for (int r = 0; r < rs().recordCount(); ++r) {
            const bool shown = grid.view()->isExpanded(cell(r, 0).parent());
            EXPECT_EQ(grid.view()->visualRect(cell(r, cHistorico)).isValid(), shown) << r;
        }
    };
    const QStringList all = openGroups();
    EXPECT_EQ(all.size(), 3);
    for (int r = 0; r < rs().recordCount(); ++r)
        EXPECT_FALSE(grid.view()->isExpanded(cell(r, 0))) << r;

    reload();
    EXPECT_EQ(openGroups(), all);

    // Not the group of the current row (the first), which opens to show it.
    grid.view()->collapse(m->groupIndex(2));
    const QStringList some = openGroups();
    ASSERT_EQ(some.size(), 2);
    reload();
    EXPECT_EQ(openGroups(), some);

    grid.expandAll();
    reload();
    EXPECT_EQ(openGroups(), all);
}

TEST_F(DataGridTest, DroppingAColumnOnTheGroupByAreaGroupsByItAndDroppingItBackUngroups)
{
    open();
    ledgerGrid(false);
    grid.setGroupByAreaVisible(true);
    QSignalSpy changed(&grid, &DataGrid::groupingChanged);
    auto drop = [](QWidget* target, const char* type, const QByteArray& payload) {
        QMimeData mime;
        mime.setData(QString::fromLatin1(type), payload);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    };

    drop(grid.groupByArea(), datagrid::kColumnMimeType, QByteArray::number(int(cLckTipo)));
    EXPECT_EQ(grid.groupField(), "LCK_TIPO");
    EXPECT_EQ(grid.groupingModel()->groupCount(), 3);
    EXPECT_EQ(changed.size(), 1);

    drop(grid.header()->viewport(), datagrid::kGroupMimeType, "LCK_TIPO");
    EXPECT_EQ(grid.groupField(), "");
    EXPECT_FALSE(grid.groupingModel()->grouped());

    // The header's own menu groups too.
    QMenu* menu = openHeaderMenu(grid, cFornecedor);
    ASSERT_NE(menu, nullptr);
    findAction(menu, "Agrupar por esta coluna")->trigger();
    EXPECT_EQ(grid.groupField(), "LCK_FORNECEDOR");
    EXPECT_EQ(grid.groupingModel()->groupCount(), 2);
    EXPECT_EQ(changed.size(), 3);
}

TEST_F(DataGridTest, BestFitFitsTheWidestValueOfAShortList)
{
    open();
    ledgerGrid(false);
    const QFontMetrics fm(grid.view()->font());
    EXPECT_GE(grid.header()->sectionSize(cHistorico), fm.horizontalAdvance("Empréstimo Bruno"));
    EXPECT_GE(grid.header()->sectionSize(cPago), fm.horizontalAdvance("R$ 1.234,50"));
    EXPECT_GE(grid.header()->sectionSize(cFornecedor), fm.horizontalAdvance("Fornecedor/Cliente"));
    EXPECT_LT(grid.header()->sectionSize(cEfet), 60);
}

TEST_F(DataGridTest, BestFitOfALongListReadsABoundedSample)
{
    // 3000 more entries in April, the first with a long history.
    open(ledgerRows() << "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                         "HISTORICO, EFETIVADO, BANCO) values (99, 1, 'P', '2024-01-01', 1, "
                         "'Uma compra de história bem comprida, para medir', 'N', 1)"
                      << "execute block as declare i integer = 0; begin while (i < 3000) do "
                         "begin insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                         "HISTORICO, EFETIVADO, BANCO) values (100 + :i, 1, 'P', "
                         "dateadd(mod(:i, 28) day to date '2024-04-01'), 10 + mod(:i, 90), "
                         "'Compra ' || :i, 'N', 1); i = i + 1; end end");
    ASSERT_EQ(rs().recordCount(), 3007);
    RecordSetModel source(rs(), ledgerFields());
    CountingModel counter;
    counter.setSourceModel(&source);
    grid.setSourceModel(&counter);
    show();

    counter.calls = 0;
    grid.bestFit();
    const long everyCell = long(rs().recordCount()) * ledgerFields().size();
    EXPECT_GT(counter.calls, 0);
    EXPECT_LT(counter.calls, everyCell / 4);
    EXPECT_GE(grid.header()->sectionSize(cHistorico),
              QFontMetrics(grid.view()->font())
                  .horizontalAdvance("Uma compra de história bem comprida, para medir"));
}

// The fit skips the shaping of texts that cannot be the widest; whatever the characters (narrow,
// wide, outside Latin-1), the widest text of the column still fits.
TEST_F(DataGridTest, BestFitFitsTheWidestTextWhateverItsCharacters)
{
    const QStringList texts = {"iiiiiiiiiiiiiiiiiiiiiiii",
                               "WWWWWWWWWW",
                               "llllllllllllllllllllllllll",
                               QString::fromUtf8("ŴŴŴŴŴŴŴŴŴŴŴ"),
                               "MMMMMMMMMMM",
                               "AVAVAVAVAVAVAV",
                               "1.234.567,89",
                               QString::fromUtf8("ÇÃOÉÊÍ ÇÃOÉÊÍ")};
    QStandardItemModel model(int(texts.size()), 1);
    for (int r = 0; r < texts.size(); ++r)
        model.setItem(r, 0, new QStandardItem(texts[r]));
    grid.setSourceModel(&model);
    show();
    grid.bestFit();
    const QFontMetrics fm(grid.view()->font());
    for (const QString& t : texts)
        EXPECT_GE(grid.header()->sectionSize(0), fm.horizontalAdvance(t)) << t.toStdString();
}

TEST_F(DataGridTest, FollowsTheRecordSetExceptWhileItsDisplayIsOff)
{
    open();
    ledgerGrid(true);
    grid.collapseAll();
    ASSERT_TRUE(rs().moveTo(5));
    EXPECT_EQ(grid.currentSourceRow(), 5);
    EXPECT_TRUE(grid.view()->isExpanded(cell(5, 0).parent()));  // its group opened

    click(1, cHistorico);
    EXPECT_EQ(rs().recNo(), 1);

    rs().disableControls();
    ASSERT_TRUE(rs().moveTo(4));
    EXPECT_EQ(grid.currentSourceRow(), 1);
    rs().enableControls();
    EXPECT_EQ(grid.currentSourceRow(), 4);

    // A move the record set refuses (a rule stops the post of the row being edited) sends the
    // grid back to the record set's row.
    rs().beforePost = [this](RecordSet&) {
        prompter.notice(QStringLiteral("Recusado"));
        throw Abort();
    };
    ASSERT_TRUE(rs().edit());
    rs()["HISTORICO"].setValue(QStringLiteral("Mudou"));
    click(2, cHistorico);
    QTest::qWait(20);
    EXPECT_EQ(prompter.notices, QStringList{"Recusado"});
    EXPECT_EQ(rs().state(), RecordSet::State::Edit);
    EXPECT_EQ(rs().recNo(), 4);
    EXPECT_EQ(grid.currentSourceRow(), 4);
}

TEST_F(DataGridTest, EditingACellChangesTheRecordSetAndTheFooterSums)
{
    open();
    ledgerGrid(false);
    grid.setFooterVisible(true);
    grid.setSummaries(DataGrid::Placement::Footer, {"VALOR_PAGO", "VALOR_INTEGRALIZADO"});
    EXPECT_EQ(grid.footerText(cPago), "R$ 1.869,50");
    EXPECT_EQ(grid.footerText(cRecebido), "");

    click(2, cPago);
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, centre(2, cPago));
    auto* editor = grid.view()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "89,9");
    editor->setText("100,5");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor hands its text over once it is done
    EXPECT_EQ(rs()["VALOR_PAGO"].asFloat(), 100.5);
    EXPECT_EQ(grid.footerText(cPago), "R$ 1.880,10");

    click(0, cHistorico);
    commit();
    EXPECT_EQ(db.scalar("select VALOR_PAGO from TITULOS where CODIGO = 3").toDouble(), 100.5);
}

TEST_F(DataGridTest, TypingFindsTheNextRowStartingWithTheText)
{
    open();
    ledgerGrid(false);
    grid.setReadOnly(true);
    grid.setRowSelectOnly(true);
    grid.setIncrementalSearch(true);
    click(0, cHistorico);
    struct Step {
        const char* keys;
        int row;
        const char* text;
    };
    const Step steps[] = {
        {"co", 2, "co"},   // "Conta de luz"
        {"n", 2, "con"},   // still matches: stays
        {"s", 5, "cons"},  // "Consultoria"
        {"x", 5, "cons"},  // nothing starts so: ignored
        {"\b", 5, "con"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.keys);
        if (QByteArray(s.keys) == "\b")
            QTest::keyClick(grid.view(), Qt::Key_Backspace);
        else
            QTest::keyClicks(grid.view(), s.keys);
        EXPECT_EQ(rs().recNo(), s.row);
        EXPECT_EQ(grid.incrementalSearchText(), s.text);
    }
    // Grouped, a match in a closed group opens it.
    grid.setGroupColumn("LCK_TIPO");
    grid.collapseAll();
    const QModelIndex firstGroup = grid.groupingModel()->groupIndex(0).siblingAtColumn(cHistorico);
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                      grid.view()->visualRect(firstGroup).center());
    QTest::keyClicks(grid.view(), "pad");
    EXPECT_EQ(rs().recNo(), 4);
    EXPECT_TRUE(grid.view()->isExpanded(cell(4, 0).parent()));
}

TEST_F(DataGridTest, SelectionIsShownOnlyWhileTheGridHasTheFocus)
{
    open();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(other);
    auto* g = new DataGrid(&window);
    layout->addWidget(g);
    GridBinding::bind(*g, &rs());
    g->addColumn("HISTORICO");
    g->setHideSelectionWithoutFocus(true);
    show(&window);
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(rs().moveTo(3));

    g->view()->setFocus();
    EXPECT_EQ(g->view()->selectionModel()->selectedRows().size(), 1);
    other->setFocus();
    EXPECT_TRUE(g->view()->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(g->currentSourceRow(), 3);
    g->view()->setFocus();
    ASSERT_EQ(g->view()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(g->groupingModel()->sourceRow(g->view()->selectionModel()->selectedRows()[0]), 3);
}

TEST_F(DataGridTest, DraggingARowEdgeInTheIndicatorResizesEveryRow)
{
    open();
    ledgerGrid(false);
    EXPECT_EQ(grid.view()->visualRect(cell(0, 0)).height(), 22);
    QWidget* indicator = grid.rowIndicator();
    const QRect first = grid.view()->visualRect(cell(0, 0));
    const int edge =
        grid.view()->viewport()->mapTo(&grid, first.bottomLeft()).y() - indicator->pos().y() + 1;
    QTest::mousePress(indicator, Qt::LeftButton, {}, QPoint(5, edge));
    QTest::mouseMove(indicator, QPoint(5, edge + 8));
    QTest::mouseRelease(indicator, Qt::LeftButton, {}, QPoint(5, edge + 8));
    EXPECT_EQ(grid.rowHeight(), 30);
    EXPECT_EQ(grid.view()->visualRect(cell(3, 0)).height(), 30);
}

// The status summary's grid: a label column and a sum column, no title row or indicator.
TEST_F(DataGridTest, PlainGridShowsChosenWidthsAndColoursAndRefusesEdits)
{
    open();
    GridBinding::bind(grid, &rs());
    grid.addColumn("HISTORICO").setWidth(300).setColors(QColor(0, 0, 128), Qt::white);
    grid.addColumn("VALOR_PAGO").setWidth(150);
    grid.setPlain(true);
    grid.setBackgroundColor(Qt::gray);
    show();
    EXPECT_FALSE(grid.header()->isVisible());
    EXPECT_FALSE(grid.rowIndicator()->isVisible());
    EXPECT_EQ(grid.header()->sectionSize(0), 300);
    EXPECT_EQ(grid.header()->sectionSize(1), 150);
    const QImage shot = grid.view()->viewport()->grab().toImage();
    const QRect label = grid.view()->visualRect(cell(0, 0));
    EXPECT_EQ(shot.pixelColor(label.left() + 2, label.top() + 2), QColor(0, 0, 128));

    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, label.center());
    EXPECT_EQ(rs().state(), RecordSet::State::Browse);

    // The line between the columns can still be dragged.
    QTest::mousePress(grid.view()->viewport(), Qt::LeftButton, {}, QPoint(300, 5));
    QTest::mouseMove(grid.view()->viewport(), QPoint(340, 5));
    QTest::mouseRelease(grid.view()->viewport(), Qt::LeftButton, {}, QPoint(340, 5));
    EXPECT_EQ(grid.header()->sectionSize(0), 340);
}

// The stretching column takes the width the others leave free and gives up its own first when
// the grid narrows, down to its caption; no column hides behind a horizontal scroll bar.
TEST_F(DataGridTest, StretchColumnFillsTheFreeWidthAndGivesWayFirst)
{
    open();
    ledgerGrid(false);
    grid.setStretchColumn("HISTORICO");
    QHeaderView* h = grid.header();
    QWidget* vp = grid.view()->viewport();
    const int natural = grid.bestFitWidth(cHistorico);
    auto others = [&] {
        int sum = 0;
        for (int c : visibleSections(h))
            if (c != cHistorico)
                sum += h->sectionSize(c);
        return sum;
    };
    // Resizes the grid so that its view shows `width` pixels of columns.
    auto showWidth = [&](int width) {
        grid.resize(grid.width() + width - vp->width(), grid.height());
        QCoreApplication::processEvents();
        ASSERT_EQ(vp->width(), width);
    };
    auto noScrolling = [&] { return grid.view()->horizontalScrollBar()->maximum() == 0; };

    showWidth(others() + natural + 300);
    EXPECT_EQ(h->sectionSize(cHistorico), natural + 300);
    EXPECT_TRUE(noScrolling());

    showWidth(others() + natural - 20);
    EXPECT_EQ(h->sectionSize(cHistorico), natural - 20);
    EXPECT_TRUE(noScrolling());

    // Widening another column by hand takes the width from the stretching one.
    const int before = h->sectionSize(cHistorico);
    h->resizeSection(cFornecedor, h->sectionSize(cFornecedor) + 10);
    EXPECT_EQ(h->sectionSize(cHistorico), before - 10);
    EXPECT_TRUE(noScrolling());

    // Too narrow for every column: the history keeps its caption and the view scrolls.
    const int caption = static_cast<datagrid::GridHeader*>(h)->contentsWidth(cHistorico);
    showWidth(others() + 10);
    EXPECT_EQ(h->sectionSize(cHistorico), std::min(natural, caption));
    EXPECT_FALSE(noScrolling());

    // A new fit starts from the fitted width again.
    showWidth(others() + natural + 100);
    grid.bestFit();
    EXPECT_EQ(h->sectionSize(cHistorico), vp->width() - others());
    EXPECT_TRUE(noScrolling());

    // Off screen (a page not shown, a printout) the column keeps its fitted width, and takes the
    // free width again once shown.
    grid.hide();
    grid.bestFit();
    EXPECT_EQ(h->sectionSize(cHistorico), natural);
    grid.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(h->sectionSize(cHistorico), vp->width() - others());
}

// --- typed into from the keyboard ----------------------------------------------------------------

namespace {

// The grid with a field after it, so that the focus has somewhere to go.
class KeyboardGridTest : public DataGridTest {
protected:
    void build(bool grouped = false)
    {
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(&grid);
        after = new QLineEdit(&page);
        after->setObjectName("after");
        layout->addWidget(after);
        // A new entry's defaults, as the ledger's rules give them.
        rs().afterInsert = [](RecordSet& r) {
            r["TIPO"].setValue(QStringLiteral("P"));
            r["EFETIVADO"].setValue(QStringLiteral("N"));
        };
        page.resize(1100, 560);
        ledgerGrid(grouped, &page);
        grid.addColumn("MES", "Mês");  // calculated: never a stop
        // The amount a receive entry does not use is passed, as on the ledger page.
        grid.column("VALOR_PAGO")->setTabStop([this](int row) {
            return rs().valueAt(row, rs().fieldByName("TIPO")).toString() != "R";
        });
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    void goTo(int sourceRow, int column)
    {
        grid.view()->setCurrentIndex(cell(sourceRow, column));
        grid.view()->setFocus();
        QCoreApplication::processEvents();
    }
    // Keys go where the user's keys would: to the widget with the focus.
    void key(int k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
        QCoreApplication::processEvents();
    }
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            QTest::keyClick(QApplication::focusWidget(), *c);
            QCoreApplication::processEvents();
        }
    }
    // The grid is the fixture's, not the page's.
    void TearDown() override { grid.setParent(nullptr); }
    int currentColumn() const { return grid.view()->currentIndex().column(); }
    bool editing() const
    {
        return grid.view()->indexWidget(grid.view()->currentIndex()) != nullptr;
    }

    QWidget page;
    QLineEdit* after = nullptr;
};

}  // namespace

TEST_F(KeyboardGridTest, TabWalksTheEditableCellsOfTheRowAndPostsAtItsEnd)
{
    open();
    build();
    // Code 1, a payment: every editable cell but none of the calculated month.
    goTo(0, cTipo);
    const QList<int> walk = {cLckTipo, cEfet,     cFornecedor, cData,
                             cPago,    cRecebido, cLiquidado,  cHistorico};
    for (int c : walk) {
        key(Qt::Key_Tab);
        EXPECT_EQ(currentColumn(), c);
        EXPECT_EQ(grid.currentSourceRow(), 0);
        EXPECT_TRUE(grid.view()->hasFocus());
    }
    // Typed text goes into the current cell; Tab past the last cell posts the row and goes on to
    // the next row's first cell.
    type("Aluguel de abril");
    EXPECT_TRUE(editing());
    key(Qt::Key_Tab);
    EXPECT_EQ(rs().state(), RecordSet::State::Browse);
    commit();
    EXPECT_EQ(dbText("select HISTORICO from TITULOS where CODIGO = 1"), "Aluguel de abril");
    EXPECT_EQ(grid.currentSourceRow(), 1);
    EXPECT_EQ(currentColumn(), cTipo);

    // Code 2 receives: its pay amount is passed both ways.
    goTo(1, cData);
    key(Qt::Key_Tab);
    EXPECT_EQ(currentColumn(), cRecebido);
    key(Qt::Key_Backtab);
    EXPECT_EQ(currentColumn(), cData);
    // Shift+Tab from a row's first cell goes to the row before's last one.
    goTo(1, cTipo);
    key(Qt::Key_Backtab);
    EXPECT_EQ(grid.currentSourceRow(), 0);
    EXPECT_EQ(currentColumn(), cHistorico);

    // Tab past the last row begins a new one, in the first cell the user fills.
    goTo(rs().recordCount() - 1, cHistorico);
    const int before = rs().recordCount();
    key(Qt::Key_Tab);
    EXPECT_EQ(rs().recordCount(), before + 1);
    EXPECT_EQ(rs().state(), RecordSet::State::Insert);
    EXPECT_EQ(currentColumn(), cFornecedor);
    // Ctrl+Tab leaves the grid, and the untouched new row is dropped when the user moves off.
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), after);
    goTo(0, cHistorico);
    EXPECT_EQ(rs().recordCount(), before);
    EXPECT_EQ(rs().state(), RecordSet::State::Browse);
}

TEST_F(KeyboardGridTest, EnterEscInsertAndControlKeysAreTheRowVerbs)
{
    open();
    build();
    struct Case {
        const char* name;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;  // after typing "abc"
        RecordSet::State state;
        bool typedKept;  // the record set's history is "abc"
        bool editorOpen;
    };
    const auto none = Qt::NoModifier;
    const Case cases[] = {
        {"nothing closes the editor", {}, RecordSet::State::Edit, false, true},
        {"Esc drops the text", {{Qt::Key_Escape, none}}, RecordSet::State::Edit, false, false},
        {"Esc twice cancels the row",
         {{Qt::Key_Escape, none}, {Qt::Key_Escape, none}},
         RecordSet::State::Browse,
         false,
         false},
        {"Enter keeps the text", {{Qt::Key_Return, none}}, RecordSet::State::Edit, true, false},
        {"Enter twice posts",
         {{Qt::Key_Return, none}, {Qt::Key_Return, none}},
         RecordSet::State::Browse,
         true,
         false},
        {"Ctrl+Enter posts at once",
         {{Qt::Key_Return, Qt::ControlModifier}},
         RecordSet::State::Browse,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        goTo(2, cHistorico);  // code 3
        rs().refreshRow();
        const QString stored = rs()["HISTORICO"].asString();
        ASSERT_NE(stored, "abc");
        type("abc");
        for (const auto& [k, mods] : c.keys)
            key(k, mods);
        EXPECT_EQ(rs().state(), c.state);
        EXPECT_EQ(rs()["HISTORICO"].asString(), c.typedKept ? QString("abc") : stored);
        EXPECT_EQ(editing(), c.editorOpen);
        if (editing())
            key(Qt::Key_Escape);
        if (rs().state() != RecordSet::State::Browse)
            key(Qt::Key_Escape);
        if (c.state == RecordSet::State::Browse && c.typedKept) {
            commit();
            EXPECT_EQ(dbText("select HISTORICO from TITULOS where CODIGO = 3"), "abc");
            ASSERT_TRUE(rs().edit());
            rs()["HISTORICO"].setValue(QStringLiteral("Conta de luz"));
            ASSERT_TRUE(rs().post());
        }
    }

    // Insert and Ctrl+N begin a new row with the cursor in its counterparty, from the view and
    // from an open editor alike; Esc drops it.
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        bool fromEditor;
    } news[] = {{"Insert", Qt::Key_Insert, none, false},
                {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, false},
                {"Ctrl+N in an editor", Qt::Key_N, Qt::ControlModifier, true}};
    const int rows = rs().recordCount();
    for (const auto& n : news) {
        SCOPED_TRACE(n.name);
        goTo(0, cHistorico);
        if (n.fromEditor)
            type("x");
        key(n.key, n.mods);
        EXPECT_EQ(rs().state(), RecordSet::State::Insert);
        EXPECT_EQ(rs().recordCount(), rows + 1);
        EXPECT_EQ(currentColumn(), cFornecedor);
        EXPECT_EQ(grid.currentSourceRow(), rs().recNo());
        key(Qt::Key_Escape);
        EXPECT_EQ(rs().state(), RecordSet::State::Browse);
        EXPECT_EQ(rs().recordCount(), rows);
    }
    // What was typed before Ctrl+N went in with the row it was typed into.
    commit();
    EXPECT_EQ(dbText("select HISTORICO from TITULOS where CODIGO = 1"), "x");

    // Ctrl+Delete asks before it deletes.
    goTo(0, cHistorico);
    prompter.answers = {false};
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(prompter.messages, QStringList{"Apagar registro?"});
    EXPECT_EQ(rs().recordCount(), rows);

    // A space ticks "Efet" only when that cell is current.
    goTo(0, cData);
    key(Qt::Key_Escape);
    key(Qt::Key_Space);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    EXPECT_EQ(rs()["EFETIVADO"].asString(), "N");
    goTo(0, cEfet);
    key(Qt::Key_Space);
    EXPECT_EQ(rs()["EFETIVADO"].asString(), "S");
}

TEST_F(KeyboardGridTest, TheCurrentCellIsFramedWithOrWithoutTheFocus)
{
    open();
    build();
    QTreeView* v = grid.view();
    const QRect r = v->visualRect(cell(2, cHistorico));
    const QPoint edge(r.left() + 1, r.center().y());
    const QPoint inside(r.right() - 5, r.top() + 4);  // right of the text
    for (bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "focused" : "unfocused");
        goTo(2, cHistorico);
        if (!focused)
            after->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(v->hasFocus(), focused);
        const QImage current = v->viewport()->grab().toImage();
        // The same row with the date current: the history cell is lit like the rest of it.
        v->setCurrentIndex(cell(2, cData));
        QCoreApplication::processEvents();
        const QImage lit = v->viewport()->grab().toImage();
        EXPECT_NE(current.pixelColor(edge), current.pixelColor(inside));  // a frame
        EXPECT_NE(current.pixelColor(inside), lit.pixelColor(inside));    // not lit
    }
}

TEST_F(KeyboardGridTest, AfterAReloadTheRowTheUserWasOnIsInViewOrTheFirstRowsAreShown)
{
    // Eighty entries of one month, more than the view holds.
    QStringList rows = ledgerRows();
    for (int i = 7; i <= 86; ++i)
        rows << QString(
                    "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                    "HISTORICO, EFETIVADO, BANCO) values (%1, 1, 'P', '2024-03-%2', %1, "
                    "'Conta %1', 'N', 1)")
                    .arg(i)
                    .arg(1 + i % 28, 2, 10, QChar('0'));
    rows << "set generator GEN_TITULOS_ID to 86";
    open(rows);
    build(true);
    QTreeView* v = grid.view();
    auto comfortablyInView = [&](int sourceRow) {
        const QRect r = v->visualRect(cell(sourceRow, cHistorico));
        if (r.isValid() && r.top() >= 0 && r.bottom() + r.height() <= v->viewport()->height())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "row " << sourceRow << " at " << r.top() << ".."
                                             << r.bottom() << " of " << v->viewport()->height();
    };
    auto reload = [&] {
        rs().close();
        rs().open();
        QCoreApplication::processEvents();
    };
    auto firstRowsShown = [&] {
        const int first = grid.groupingModel()->sourceRowInGroup(0, 0);
        EXPECT_EQ(grid.currentSourceRow(), first);
        EXPECT_EQ(v->verticalScrollBar()->value(), 0);
        // The first group's heading is in view.
        EXPECT_GE(v->visualRect(grid.groupingModel()->groupIndex(0)).top(), 0);
    };
    // Far down the list, on the view's bottom edge: after the reload the row is current again,
    // in view with room below it.
    const int far =
        grid.groupingModel()->sourceRowInGroup(1, grid.groupingModel()->groupSize(1) - 1);
    v->scrollTo(cell(far, cHistorico), QAbstractItemView::PositionAtBottom);
    goTo(far, cHistorico);
    const QVariant code = rs()["CODIGO"].value();
    reload();
    EXPECT_EQ(rs()["CODIGO"].value(), code);
    EXPECT_EQ(grid.currentSourceRow(), rs().recNo());
    EXPECT_EQ(currentColumn(), cHistorico);
    EXPECT_TRUE(comfortablyInView(rs().recNo()));

    // Gone from the rows read (another month, a filter, a delete): the first rows.
    rs().close();
    rs().sql() = QStringList{
        QString("select * from TITULOS where CODIGO <> %1 order by DATA").arg(code.toInt())};
    rs().open();
    QCoreApplication::processEvents();
    firstRowsShown();

    // A row posted from far down stays in view.
    const int last =
        grid.groupingModel()->sourceRowInGroup(1, grid.groupingModel()->groupSize(1) - 1);
    v->scrollTo(cell(last, cHistorico), QAbstractItemView::PositionAtBottom);
    goTo(last, cHistorico);
    type("Mudou");
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(rs().state(), RecordSet::State::Browse);
    EXPECT_TRUE(comfortablyInView(grid.currentSourceRow()));
    // So does a new row begun there.
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(rs().state(), RecordSet::State::Insert);
    EXPECT_TRUE(comfortablyInView(grid.currentSourceRow()));
}

TEST_F(KeyboardGridTest, AmountColumnsShowTheirWidestValueAfterAnEdit)
{
    open();
    build(true);
    QHeaderView* h = grid.header();
    const int historico = h->sectionSize(cHistorico);
    // Typed into the pay amount of code 1: a value much wider than any before, and its sums.
    goTo(0, cPago);
    type("1234567,89");
    key(Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    for (int c : {cPago, cLiquidado})
        EXPECT_GE(h->sectionSize(c), grid.bestFitWidth(c)) << c;
    EXPECT_EQ(cell(0, cPago).data().toString(), "R$ 1.234.567,89");
    // The text column gave the width, so nothing scrolls.
    EXPECT_EQ(grid.view()->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(h->sectionSize(cHistorico), historico);

    // Settled by the program (a settlement of every row): the settled amount takes the same
    // value and its column grows too.
    ASSERT_TRUE(rs().moveTo(0));
    ASSERT_TRUE(rs().edit());
    rs()["EFETIVADO"].setValue(QStringLiteral("S"));
    rs()["VALOR_INTEGRALIZADO"].setValue(1234567.89);
    ASSERT_TRUE(rs().post());
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(0, cLiquidado).data().toString(), "R$ 1.234.567,89");
    EXPECT_GE(h->sectionSize(cLiquidado), grid.bestFitWidth(cLiquidado));
}

TEST_F(KeyboardGridTest, HeaderClickSortsInsideTheGroupsAndTheOrderHoldsAcrossReloads)
{
    open();
    build(true);
    GroupingModel* m = grid.groupingModel();
    auto amountsOfGroup = [&](const QString& group) {
        QList<double> out;
        for (int g = 0; g < m->groupCount(); ++g)
            if (m->groupText(g) == group)
                for (int i = 0; i < m->groupSize(g); ++i)
                    out << rs().valueAt(m->sourceRowInGroup(g, i), rs().fieldByName("VALOR_PAGO"))
                               .toDouble();
        return out;
    };
    auto clickHeader = [&](int column) {
        QHeaderView* h = grid.header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                                 h->height() / 2));
        QCoreApplication::processEvents();
    };
    const QString pagar = QStringLiteral("Pagar");
    // Dated order: 1234,50 (5th), 89,90 (12th), 45,10 (20th).
    EXPECT_EQ(amountsOfGroup(pagar), (QList<double>{1234.5, 89.9, 45.1}));
    const QStringList groups = [&] {
        QStringList g;
        for (int i = 0; i < m->groupCount(); ++i)
            g << m->groupText(i);
        return g;
    }();
    clickHeader(cPago);
    EXPECT_EQ(amountsOfGroup(pagar), (QList<double>{45.1, 89.9, 1234.5}));
    clickHeader(cPago);
    EXPECT_EQ(amountsOfGroup(pagar), (QList<double>{1234.5, 89.9, 45.1}));
    rs().close();
    rs().open();
    QCoreApplication::processEvents();
    EXPECT_EQ(amountsOfGroup(pagar), (QList<double>{1234.5, 89.9, 45.1}));
    EXPECT_EQ(grid.header()->sortIndicatorSection(), cPago);
    EXPECT_EQ(grid.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The groups keep their own order; what is read for printing and export follows the grid.
    QStringList groupsAfter;
    for (int i = 0; i < m->groupCount(); ++i)
        groupsAfter << m->groupText(i);
    EXPECT_EQ(groupsAfter, groups);
    std::vector<int> expected;
    for (int g = 0; g < m->groupCount(); ++g)
        for (int i = 0; i < m->groupSize(g); ++i)
            expected.push_back(m->sourceRowInGroup(g, i));
    EXPECT_EQ(m->sourceRowsInOrder(), expected);
    clickHeader(cHistorico);
    EXPECT_EQ(amountsOfGroup(pagar),
              (QList<double>{1234.5, 89.9, 45.1}));  // Aluguel, Conta, Padaria
}
