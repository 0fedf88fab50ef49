#pragma once
#include <QString>
#include <QStringList>

class RecordSet;

// Pads the text with blanks on the left to n characters; longer texts come back unchanged.
QString AlinharDireita(const QString& texto, int n);

// An amount in ten-thousandths as "R$ ###,###,##0.00" ("." grouping, "," decimals, the minus
// sign before "R$"), right-aligned in 13 characters.
QString FormatarMoeda(qint64 decimilesimos);

// The month's balance lines from the rows of the balance query: one line per pay, receive and
// loan movement, the separator and the signed totals.
QStringList balanceLines(RecordSet& ibsaldo);
