#pragma once
#include "TempDatabase.h"

#include "storage/Database.h"

#include <QDate>
#include <QStringList>
#include <QUuid>

#include <memory>

// A temporary database with a few counterparties and a connection of the reminders' own, as the
// check opens it; entries are added as statements.
struct ReminderFixture {
    ReminderFixture()
    {
        db.exec({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Cemig')",
                 "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Condomínio')",
                 "insert into FORNECEDOR (CODIGO, NOME) values (3, 'Loja Souza')"});
        connection.open(db.path());
    }

    // An entry to pay (`receive` false) or to receive of `amount`, due on `due`.
    static QString entry(int code, const QDate& due, double amount, int counterparty = 1,
                         bool receive = false, double settled = 0, const char* flag = "'N'")
    {
        return QStringLiteral(
                   "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                   "VALOR_RECEBIDO, VALOR_INTEGRALIZADO, HISTORICO, EFETIVADO, BANCO) values "
                   "(%1, %2, '%3', '%4', %5, %6, %7, 'Conta %1', %8, 1)")
            .arg(code)
            .arg(counterparty)
            .arg(receive ? QLatin1Char('R') : QLatin1Char('P'))
            .arg(due.toString(Qt::ISODate))
            .arg(receive ? QStringLiteral("null") : QString::number(amount))
            .arg(receive ? QString::number(amount) : QStringLiteral("null"))
            .arg(settled)
            .arg(QLatin1String(flag));
    }

    int lembretes(const QString& where = QStringLiteral("1=1")) const
    {
        return db.scalar(QStringLiteral("select count(*) from LEMBRETE where ") + where).toInt();
    }

    TempDatabase db;
    Database connection{QStringLiteral("reminders-test-") + QUuid::createUuid().toString()};
};
