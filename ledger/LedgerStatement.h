#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// The ledger's filter boxes in the header of the main window.
struct LedgerFilter {
    enum TipoContas { Todos = 0, Pagar = 1, Receber = 2 };
    bool mostrarAtrasados = false;   // `cbPendentes`
    bool ocultarEfetivados = false;  // `ckEfetivados`
    bool mostrarTudo = false;        // `cbTudo`
    int tipoContas = Todos;          // `rgpagar`
};

// The condition of the ledger statement for the period and the filters; empty with
// "Mostrar Tudo". The bank statement reuses the last one built.
QString ledgerCondition(const QDate& first, const QDate& last, const LedgerFilter& filter);

// The ledger statement, line by line.
QStringList ledgerStatement(const QString& condition);

// A date as the statements write it: 'mm/dd/yyyy' in single quotes.
QString sqlDate(const QDate& d);
