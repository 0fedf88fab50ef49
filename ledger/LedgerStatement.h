#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// The ledger's filter boxes in the header panel.
struct LedgerFilter {
    enum Kinds { All = 0, Pay = 1, Receive = 2 };
    bool showOverdue = false;  // `cbPendentes`
    bool hideSettled = false;  // `ckEfetivados`
    bool showAll = false;      // `cbTudo`
    int kinds = All;           // `rgpagar`
};

// The condition of the ledger statement for the period and the filters; empty with
// "Mostrar Tudo". The bank statement reuses the last one built.
QString ledgerCondition(const QDate& first, const QDate& last, const LedgerFilter& filter);

// The ledger statement, line by line.
QStringList ledgerStatement(const QString& condition);

// A date as the statements write it: 'mm/dd/yyyy' in single quotes.
QString sqlDate(const QDate& d);
