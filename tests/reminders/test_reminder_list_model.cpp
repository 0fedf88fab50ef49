#include "grid/ItemRoles.h"
#include "reminders/ReminderListModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

ReminderEntry bill(int code, const QDate& due, double amount, const char* name,
                   bool receivable = false, double settled = 0, const char* flag = "N")
{
    ReminderEntry e;
    e.code = code;
    e.due = due;
    e.receivable = receivable;
    e.amount = amount;
    e.settled = settled;
    e.flag = QString::fromLatin1(flag);
    e.counterparty = QString::fromUtf8(name);
    e.history = QStringLiteral("Conta %1").arg(code);
    return e;
}

QStringList column(const ReminderListModel& m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, c).data().toString();
    return out;
}

}  // namespace

// What a list read as of Tuesday 17/03/2026 becomes: open bills the oldest first, amounts to
// receive only once overdue, the open part of a partly settled bill, settled, empty and undated
// entries left out; bills put off to a later day or silenced (as seen with their present due date
// and amount) are quiet and listed only on request; a snooze whose day has come or whose amount
// changed holds no more.
TEST(ReminderListModel, ListsOpenBillsWithTheirStateAndKeepsQuietOnesAside)
{
    const QDate today(2026, 3, 17);
    ReminderRead read;
    read.day = today;
    read.entries = {
        bill(1, {2026, 3, 14}, 850, "Condomínio"),
        bill(2, today, 187.35, "Cemig"),
        bill(3, {2026, 3, 19}, 99.9, "Vivo"),
        bill(4, {2026, 3, 10}, 500, "Loja Souza", true),
        bill(5, {2026, 3, 18}, 70, "Loja Souza", true),
        bill(6, {2026, 3, 12}, 300, "Imobiliária", false, 100),
        bill(7, {2026, 3, 13}, 40, "Padaria", false, 0, "S"),
        bill(8, {2026, 3, 13}, 40, "Padaria", false, 40),
        bill(9, QDate(), 40, "Padaria"),
    };
    read.snoozes = {
        {2, {2026, 3, 20}, false, today, 187.35},
        {3, QDate(), true, {2026, 3, 19}, 99.9},
        {6, {2026, 3, 30}, false, {2026, 3, 12}, 300},  // seen before the partial payment
        {1, today, false, {2026, 3, 14}, 850},          // its day has come
    };
    ReminderListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.setRead(read, today);

    using C = ReminderListModel;
    EXPECT_EQ(column(m, C::Due), QStringList({"10/03/2026", "12/03/2026", "14/03/2026"}));
    EXPECT_EQ(column(m, C::Name), QStringList({"Loja Souza", "Imobiliária", "Condomínio"}));
    EXPECT_EQ(column(m, C::Open), QStringList({"a receber R$ 500,00", "R$ 200,00", "R$ 850,00"}));
    EXPECT_EQ(column(m, C::Situation),
              QStringList({"vencida há 7 dias", "vencida há 5 dias", "vencida há 3 dias"}));
    EXPECT_EQ(m.hiddenCount(), 2);
    EXPECT_EQ(m.itemAt(1).remainingCents, 20000);
    EXPECT_EQ(m.index(1, C::Open).data(Qt::UserRole).toLongLong(), 20000);
    EXPECT_EQ(m.headerData(C::Open, Qt::Horizontal).toString(), "Valor em aberto");
    EXPECT_EQ(m.headerData(C::Open, Qt::Horizontal, ItemRole::FieldName).toString(), "ABERTO");

    m.setShowQuiet(true);
    EXPECT_EQ(column(m, C::Name),
              QStringList({"Loja Souza", "Imobiliária", "Condomínio", "Cemig", "Vivo"}));
    EXPECT_EQ(column(m, C::Situation).mid(3), QStringList({"adiada até 20/03", "não lembrar"}));
    EXPECT_EQ(m.hiddenCount(), 0);
    for (int row = 0; row < m.rowCount(); ++row) {
        EXPECT_EQ(m.isQuiet(row), row >= 3) << row;
        EXPECT_EQ(m.isSilenced(row), row == 4) << row;
    }
    EXPECT_EQ(m.rowOf(3), 4);
    EXPECT_EQ(m.rowOf(7), -1);

    // Read again with nothing left: an empty list, not the old rows.
    m.setRead(ReminderRead{}, today);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_FALSE(m.isQuiet(0));
}
