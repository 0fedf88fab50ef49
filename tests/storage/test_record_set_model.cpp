// The grid data source over record sets: columns, captions and cell texts, edits through the
// record set, rows inserted and removed, lookup lists, following its changes, the display switch
// and the current row.
#include "DataModuleFixture.h"

#include "base/Abort.h"
#include "base/DatabaseError.h"
#include "base/Format.h"
#include "base/Refusal.h"
#include "grid/ItemRoles.h"
#include "storage/RecordSetModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>

namespace {

QString header(const RecordSetModel& m, const char* field)
{
    return m.headerData(m.columnOf(field), Qt::Horizontal).toString();
}

QVariant cell(const RecordSetModel& m, int row, const char* field, int role = Qt::DisplayRole)
{
    return m.data(m.index(row, m.columnOf(field)), role);
}

// The reason the model kept for its last refusal: the text for the user, "silent" for a stop a
// rule has told already, empty when it kept none.
QString reason(const RecordSetModel& m)
{
    if (!m.failure())
        return QString();
    try {
        std::rethrow_exception(m.failure());
    } catch (const Abort&) {
        return QStringLiteral("silent");
    } catch (const Refusal& r) {
        return r.text();
    } catch (const DatabaseError& e) {
        return e.text();
    }
    return QStringLiteral("other");
}

}  // namespace

TEST_F(DataModuleTest, ModelShowsVisibleFieldsWithTheirLabelsAndDisplayTexts)
{
    open(smallLedger());
    db.exec({"update TITULOS set PAGO_PARCIAL = 12.5 where CODIGO = 1"});
    openRecordSets();
    RecordSetModel m(dm.IbLancamentos);

    ASSERT_EQ(m.columnCount(), dm.IbLancamentos.fieldCount());
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(header(m, "CODIGO"), QStringLiteral("Cód"));
    EXPECT_EQ(header(m, "LCK_TIPO"), QStringLiteral("Descrição Tipo"));
    EXPECT_EQ(header(m, "BANCO"), "BANCO");  // no label: the field name
    EXPECT_EQ(m.columnOf("LCK_BANCO"), m.columnCount() - 1);

    EXPECT_EQ(cell(m, 0, "VALOR_PAGO").toString(), QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(cell(m, 0, "VALOR_PAGO", Qt::EditRole), QVariant(1234.5));
    EXPECT_EQ(cell(m, 0, "PAGO_PARCIAL").toString(), "12,5");
    EXPECT_EQ(cell(m, 1, "DATA").toString(), "10/03/2024");
    EXPECT_EQ(cell(m, 1, "VALOR_PAGO").toString(), QString());
    EXPECT_EQ(cell(m, 1, "LCK_FORNECEDOR").toString(), "Bruno Lima");
    EXPECT_EQ(cell(m, 1, "LCK_TIPO").toString(), "Receber");
    const auto right = QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(cell(m, 0, "VALOR_PAGO", Qt::TextAlignmentRole), right);
    EXPECT_EQ(cell(m, 0, "CODIGO", Qt::TextAlignmentRole), right);
    EXPECT_FALSE(cell(m, 0, "HISTORICO", Qt::TextAlignmentRole).isValid());

    // Hidden fields stay out; an explicit list chooses and orders the columns.
    RecordSetModel tipos(dm.ibTipos);
    EXPECT_EQ(tipos.columnCount(), 2);
    EXPECT_EQ(tipos.columnOf("TESTE"), -1);
    RecordSetModel some(dm.IbLancamentos, {"HISTORICO", "VALOR_PAGO", "NAO_EXISTE"});
    ASSERT_EQ(some.columnCount(), 2);
    EXPECT_EQ(some.data(some.index(2, 0)).toString(), "Conta de luz");
    EXPECT_EQ(some.data(some.index(2, 1)).toString(), "R$ 89,90");
}

TEST_F(DataModuleTest, ModelEditsWriteThroughTheRecordSet)
{
    open(smallLedger());
    openRecordSets();
    RecordSet& rs = dm.IbLancamentos;
    RecordSetModel m(rs);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);

    const QModelIndex valor = m.index(2, m.columnOf("VALOR_PAGO"));
    ASSERT_TRUE(m.flags(valor) & Qt::ItemIsEditable);
    ASSERT_TRUE(m.setData(valor, QStringLiteral("99,99")));
    EXPECT_EQ(rs.recNo(), 2);
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
    EXPECT_EQ(m.data(valor).toString(), QStringLiteral("R$ 99,99"));
    EXPECT_GE(changed.count(), 1);

    // Leaving the row posts it.
    ASSERT_TRUE(m.setCurrentRow(0));
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);
    dm.IBTransaction1.commitRetaining();
    EXPECT_DOUBLE_EQ(scalar("select VALOR_PAGO from TITULOS where CODIGO = 3").toDouble(), 99.99);

    // Choosing in a lookup column sets the key field.
    const QModelIndex nome = m.index(0, m.columnOf("LCK_FORNECEDOR"));
    ASSERT_TRUE(m.flags(nome) & Qt::ItemIsEditable);
    ASSERT_TRUE(m.setData(nome, QStringLiteral("Bruno Lima")));
    EXPECT_EQ(rs["FORNECEDOR"].asInteger(), 2);
    EXPECT_TRUE(m.submit());

    // Refused values: not a number, an amount beyond the largest one, a validation handler, a
    // before-post handler. The model tells the user nothing: it keeps the reason for the window
    // that asked, and a call that answers by itself keeps none.
    const QModelIndex pago = m.index(0, m.columnOf("VALOR_PAGO"));
    EXPECT_FALSE(m.setData(pago, QStringLiteral("muito")));
    EXPECT_EQ(reason(m),
              QString::fromUtf8("'muito' não é um valor numérico válido para o campo 'Pago'."));
    EXPECT_FALSE(m.setData(pago, 1e13));
    EXPECT_EQ(reason(m), Format::amountTooLargeMessage());
    rs["VALOR_PAGO"].onValidate = [](Field&, const QVariant& v) {
        if (v.toDouble() > 10000)
            throw Abort();
    };
    EXPECT_FALSE(m.setData(pago, 20000.0));
    EXPECT_EQ(reason(m), "silent");
    EXPECT_EQ(m.data(pago, Qt::EditRole), QVariant(1234.5));
    rs.beforePost = [](RecordSet&) { throw Abort(); };
    ASSERT_TRUE(m.setData(pago, 10.0));
    EXPECT_EQ(reason(m), QString());
    EXPECT_FALSE(m.submit());
    EXPECT_FALSE(m.setData(m.index(1, m.columnOf("HISTORICO")), QStringLiteral("x")));
    EXPECT_EQ(rs.recNo(), 0);
    m.revert();
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);
    EXPECT_EQ(m.data(pago, Qt::EditRole), QVariant(1234.5));
    EXPECT_TRUE((prompter.errors + prompter.notices + prompter.messages).isEmpty())
        << (prompter.errors + prompter.notices + prompter.messages).join("|").toStdString();
}

TEST_F(DataModuleTest, ReadOnlyModelsAndColumnsRefuseEdits)
{
    open(smallLedger());
    openRecordSets();
    RecordSetModel m(dm.IbLancamentos);
    m.setReadOnly(true);
    const QModelIndex h = m.index(0, m.columnOf("HISTORICO"));
    EXPECT_FALSE(m.flags(h) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(h, QStringLiteral("novo")));
    EXPECT_EQ(dm.IbLancamentos.state(), RecordSet::State::Browse);
    EXPECT_EQ(m.data(h).toString(), "Aluguel");

    m.setReadOnly(false);
    EXPECT_FALSE(m.flags(m.index(0, m.columnOf("MES"))) & Qt::ItemIsEditable);  // calculated
    RecordSetModel statement(dm.ibBancoLancamento);  // a read-only record set
    const QModelIndex s = statement.index(0, statement.columnOf("HISTORICO"));
    EXPECT_FALSE(statement.flags(s) & Qt::ItemIsEditable);
    EXPECT_FALSE(statement.setData(s, QStringLiteral("novo")));
}

TEST_F(DataModuleTest, ModelFollowsRowsAddedRemovedAndReread)
{
    open(smallLedger());
    openRecordSets();
    RecordSet& rs = dm.IbLancamentos;
    RecordSetModel m(rs);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);

    rs.append();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.front().at(1).toInt(), 3);
    EXPECT_EQ(m.rowCount(), 4);
    // The key drawn for the new row is redrawn at once.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().at(0).toModelIndex().row(), 3);
    EXPECT_EQ(m.data(m.index(3, m.columnOf("CODIGO"))).toString(), "4");
    rs.cancel();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(m.rowCount(), 3);

    rs.first();
    ASSERT_TRUE(rs.remove());
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.data(m.index(0, m.columnOf("HISTORICO"))).toString(), QStringLiteral("Salário"));

    rs.reopen();
    EXPECT_GE(reset.count(), 1);
    EXPECT_EQ(m.rowCount(), 2);
    rs.close();
    EXPECT_EQ(m.rowCount(), 0);

    // Fields made from a statement's columns change with each statement.
    RecordSetModel free(dm.ibSQLExec);
    dm.ibSQLExec.setSql("select CD_BANCO, BANCO from BANCO");
    dm.ibSQLExec.open();
    EXPECT_EQ(free.columnCount(), 2);
    EXPECT_EQ(free.rowCount(), 3);
    dm.ibSQLExec.close();
    dm.ibSQLExec.setSql("select NOME from FORNECEDOR");
    dm.ibSQLExec.open();
    EXPECT_EQ(free.columnCount(), 1);
    EXPECT_EQ(free.headerData(0, Qt::Horizontal).toString(), "NOME");
}

TEST_F(DataModuleTest, DisplayOffHoldsTheModelStillUntilOneResetAtTheEnd)
{
    open(smallLedger());
    openRecordSets();
    RecordSet& rs = dm.IbLancamentos;
    RecordSetModel m(rs);
    QItemSelectionModel selection(&m);
    m.bindSelection(&selection);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    QSignalSpy current(&m, &RecordSetModel::currentRowChanged);

    rs.disableControls();
    for (int i = 0; i < 5; ++i) {
        rs.append();
        rs["FORNECEDOR"].setValue(1);
        rs["VALOR_PAGO"].setValue(10.0 * i);
        ASSERT_TRUE(rs.post());
    }
    rs.first();
    while (!rs.eof()) {
        rs.edit();
        rs["EFETIVADO"].setValue("S");
        rs.next();
    }
    rs.first();
    ASSERT_TRUE(rs.remove());
    EXPECT_EQ(m.rowCount(), 3);  // as last shown
    EXPECT_EQ(
        changed.count() + inserted.count() + removed.count() + reset.count() + current.count(), 0);

    rs.enableControls();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count() + inserted.count() + removed.count(), 0);
    EXPECT_EQ(m.rowCount(), 7);
    EXPECT_EQ(m.data(m.index(6, m.columnOf("EFETIVADO"))).toString(), "S");
    EXPECT_EQ(selection.currentIndex().row(), rs.recNo());
}

TEST_F(DataModuleTest, ViewCurrentRowAndRecordSetCurrentRowMoveTogether)
{
    open(smallLedger());
    openRecordSets();
    RecordSet& rs = dm.IbLancamentos;
    RecordSetModel m(rs);
    QItemSelectionModel selection(&m);
    m.bindSelection(&selection);
    EXPECT_EQ(selection.currentIndex().row(), 0);

    rs.last();
    EXPECT_EQ(selection.currentIndex().row(), 2);
    selection.setCurrentIndex(m.index(1, 3), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(rs.recNo(), 1);

    // A row that cannot be posted holds the view where it is.
    rs.beforePost = [](RecordSet&) { throw Abort(); };
    ASSERT_TRUE(m.setData(m.index(1, m.columnOf("HISTORICO")), QStringLiteral("novo")));
    selection.setCurrentIndex(m.index(0, 3), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(rs.recNo(), 1);
    EXPECT_EQ(selection.currentIndex().row(), 1);
    EXPECT_EQ(selection.currentIndex().column(), 3);
}

// Rows come and go through Qt's own model verbs, and Qt's model checks hold all along.
TEST_F(DataModuleTest, RowsAreInsertedRemovedAndRevertedThroughTheModel)
{
    open(smallLedger());
    openRecordSets();
    RecordSet& rs = dm.IbLancamentos;
    RecordSetModel m(rs);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto state = [&](int row) {
        return RowState(m.headerData(row, Qt::Vertical, ItemRole::RowState).toInt());
    };
    EXPECT_TRUE(m.headerData(0, Qt::Horizontal, ItemRole::CanInsert).toBool());
    EXPECT_TRUE(m.headerData(0, Qt::Horizontal, ItemRole::CanRemove).toBool());
    EXPECT_EQ(m.headerData(m.columnOf("HISTORICO"), Qt::Horizontal, ItemRole::FieldName),
              "HISTORICO");

    // Before a row: a new row there, current and in insert state; reverting drops it.
    ASSERT_TRUE(m.insertRows(1, 1));
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(rs.recNo(), 1);
    EXPECT_EQ(state(1), RowState::Insert);
    EXPECT_EQ(state(0), RowState::Browse);
    m.revert();
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);

    // At the end: appended, filled through the cells and stored by submit.
    ASSERT_TRUE(m.insertRows(3, 1));
    EXPECT_EQ(rs.recNo(), 3);
    ASSERT_TRUE(m.setData(m.index(3, m.columnOf("HISTORICO")), QStringLiteral("Internet")));
    rs["FORNECEDOR"].setValue(2);
    ASSERT_TRUE(m.submit());
    dm.IBTransaction1.commitRetaining();
    EXPECT_EQ(count("select count(*) from TITULOS where HISTORICO = 'Internet'"), 1);

    // A change in a row marks it; revert puts the old value back.
    ASSERT_TRUE(m.setData(m.index(0, m.columnOf("HISTORICO")), QStringLiteral("x")));
    EXPECT_EQ(state(0), RowState::Edit);
    m.revert();
    EXPECT_EQ(state(0), RowState::Browse);
    EXPECT_EQ(m.data(m.index(0, m.columnOf("HISTORICO"))).toString(), "Aluguel");

    // Removing deletes the row from the database.
    ASSERT_TRUE(m.removeRows(0, 1));
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(count("select count(*) from TITULOS where CODIGO = 1"), 0);

    // Refused: several rows at once, rows out of range, a read-only model, a record set that
    // deletes nothing.
    EXPECT_FALSE(m.insertRows(0, 2));
    EXPECT_FALSE(m.insertRows(9, 1));
    EXPECT_FALSE(m.removeRows(3, 1));
    m.setReadOnly(true);
    EXPECT_FALSE(m.headerData(0, Qt::Horizontal, ItemRole::CanInsert).toBool());
    EXPECT_FALSE(m.insertRows(0, 1));
    EXPECT_FALSE(m.removeRows(0, 1));
    EXPECT_EQ(m.rowCount(), 3);
    RecordSetModel statement(dm.ibBancoLancamento);
    EXPECT_FALSE(statement.headerData(0, Qt::Horizontal, ItemRole::CanInsert).toBool());
    EXPECT_FALSE(statement.headerData(0, Qt::Horizontal, ItemRole::CanRemove).toBool());
}

// A lookup column hands out its list, each row with its key, and takes a key as the choice:
// two counterparties of the same name stay apart.
TEST_F(DataModuleTest, LookupColumnsHandOutTheirListAndTakeAKey)
{
    open(smallLedger());
    openRecordSets();
    RecordSet& rs = dm.IbLancamentos;
    RecordSetModel m(rs);
    const int c = m.columnOf("LCK_FORNECEDOR");
    auto* list = m.headerData(c, Qt::Horizontal, ItemRole::LookupList).value<QAbstractItemModel*>();
    ASSERT_NE(list, nullptr);
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(
        m.headerData(m.columnOf("HISTORICO"), Qt::Horizontal, ItemRole::LookupList).isValid());
    const int listed = list->rowCount();
    ASSERT_EQ(listed, dm.ibFornecedor.recordCount());
    int bruno = -1;
    for (int r = 0; r < listed; ++r)
        if (list->index(r, 0).data().toString() == "Bruno Lima")
            bruno = r;
    ASSERT_GE(bruno, 0);
    EXPECT_EQ(list->index(bruno, 0).data(ItemRole::Key).toInt(), 2);
    EXPECT_EQ(m.index(1, c).data(ItemRole::Key).toInt(), 2);

    // The list follows the counterparties as they are posted.
    RecordSet& f = dm.ibFornecedor;
    for (int i = 0; i < 2; ++i) {
        f.append();
        f["NOME"].setValue(QStringLiteral("Maria Souza"));
        ASSERT_TRUE(f.post());
    }
    const int second = f["CODIGO"].asInteger();
    ASSERT_EQ(list->rowCount(), listed + 2);

    ASSERT_TRUE(m.setData(m.index(0, c), second, ItemRole::Key));
    EXPECT_EQ(rs["FORNECEDOR"].asInteger(), second);
    EXPECT_EQ(m.index(0, c).data(ItemRole::Key).toInt(), second);
    EXPECT_FALSE(m.setData(m.index(0, m.columnOf("HISTORICO")), 1, ItemRole::Key));
    ASSERT_TRUE(m.submit());
    dm.IBTransaction1.commitRetaining();
    EXPECT_EQ(scalar("select FORNECEDOR from TITULOS where CODIGO = 1").toInt(), second);
}
