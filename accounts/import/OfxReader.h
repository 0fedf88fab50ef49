#pragma once
#include "accounts/import/Statement.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Reads OFX 1.x, OFX 2.x, QFX and OFC text (already decoded) into one Statement per bank account
// of the file, over OfxTokenizer.
//
// Aggregates need not be closed: one closes when its parent closes, a new <STMTTRN> closes the
// one before it, and the end of the file closes everything (a file that ends inside a
// transaction keeps its complete lines and says it looks incomplete). A tag without text is an
// aggregate when the structure knows it as one, or when the file closes it somewhere; otherwise
// it is an empty element. Unknown tags and aggregates (<INTU.BID>, <ITAU.XYZ>) are skipped.
class OfxReader {
public:
    struct Options {
        QDate today;  // lines after it are future lines; invalid: no such check
        // The answer to "Todos os valores do arquivo são positivos, mas há débitos. Tratar os
        // débitos como saídas?"; unset: not answered yet.
        std::optional<bool> debitsAreOutflows;
    };
    struct Result {
        std::vector<Statement> statements;
        QStringList warnings;  // about the whole file
        QString refusal;       // not empty: nothing of the file is imported
        QString version;       // "OFX 1.02", "OFX 2.11", "OFC"
        int openings = 0;      // every <STMTTRN> the file opens
        int cardLinesSkipped = 0;
    };

    static Result read(const QString& text, const Options& options);
};
