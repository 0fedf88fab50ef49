/*
 * Checks the where clause that ledgerCondition builds for a month from a LedgerFilter, with text
 * and spacing exact. It also checks that ledgerStatement wraps that clause between a select of
 * TITULOS and an order by date.
 */
#include "ledger/LedgerStatement.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

TEST(LedgerStatementTest, TextForEachFilterCombination)
{
    const QDate a(2009, 3, 1), b(2009, 3, 31);
    struct Case {
        bool atrasados, ocultar, tudo;
        int tipo;
        const char* condition;
    };
    // Dates are written month/day/year. showOverdue ORs the month with open entries, hideSettled
    // adds EFETIVADO <> 'S', and kinds 1 and 2 add valor_pago > 0 and valor_recebido > 0. showAll
    // gives an empty condition whatever else is set.
    const Case cases[] = {
        {false, false, false, 0, " where          data between '03/01/2009' and '03/31/2009' "},
        {true, false, false, 0,
         " where         (( data between '03/01/2009' and '03/31/2009') or  (EFETIVADO <> 'S' ))"},
        {false, true, false, 0,
         " where          data between '03/01/2009' and '03/31/2009'  and EFETIVADO <> 'S'"},
        {true, true, false, 0,
         " where         (( data between '03/01/2009' and '03/31/2009') or  (EFETIVADO <> 'S' ))"
         " and EFETIVADO <> 'S'"},
        {false, false, false, 1,
         " where          data between '03/01/2009' and '03/31/2009'  and valor_pago > 0 "},
        {false, true, false, 2,
         " where          data between '03/01/2009' and '03/31/2009'  and EFETIVADO <> 'S' and "
         "valor_recebido > 0 "},
        {true, true, true, 1, ""},
    };
    for (const Case& c : cases) {
        LedgerFilter f;
        f.showOverdue = c.atrasados;
        f.hideSettled = c.ocultar;
        f.showAll = c.tudo;
        f.kinds = c.tipo;
        const QString condition = ledgerCondition(a, b, f);
        EXPECT_EQ(condition, QString::fromLatin1(c.condition));
        EXPECT_EQ(ledgerStatement(condition),
                  QStringList({" select *            from TITULOS ", " " + condition + " ",
                               " order by data        "}));
    }
}
