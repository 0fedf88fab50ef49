#pragma once
#include "accounts/import/Statement.h"

#include <QString>
#include <QStringList>

#include <vector>

// The key of an imported line (`EXTRATO_LINHA.CHAVE`), the SHA-1 of
//     CD_BANCO|FITID|date|cents|n         when the bank gave a FITID,
//     CD_BANCO|date|cents|normalized text|n  when it did not,
// with n counting the identical tuples earlier in the same file, so that two equal coffees on
// one day stay two lines. Date and amount are in the key because banks repeat one FITID on
// different lines.
class LineKey {
public:
    // The tuple before n.
    static QString tuple(int account, const Statement::Line& line);
    static QString key(const QString& tuple, int n);
    // The key of every line in order; balance rows, never imported, get an empty key.
    static QStringList keys(int account, const std::vector<Statement::Line>& lines);
};
