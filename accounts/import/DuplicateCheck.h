#pragma once
#include "accounts/import/Statement.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// Lines of a statement against the lines imported before on the same account.
//
// - A key imported before: "Já importada em 05/12/2026", never applied twice.
// - A new key with the same amount, a date one day apart at most and the same normalized text
//   (or half of its words at least) as an imported line: "Possível duplicata da linha
//   importada em …", proposed unticked (a bank that changed the form of its FITIDs).
// - A file whose every line was imported before: nothing to do.
class DuplicateCheck {
public:
    struct Imported {
        QString key;
        QDate date;
        qint64 cents = 0;
        QString text;
        QDateTime importedAt;
        QChar situation;  // `EXTRATO_LINHA.SITUACAO`
    };
    enum class Verdict { New, AlreadyImported, PossibleDuplicate };
    struct Result {
        Verdict verdict = Verdict::New;
        QDateTime importedAt;
        QChar situation;
        QString message;
    };

    // One result per line, in order; `keys` as LineKey::keys gives them.
    static std::vector<Result> classify(const std::vector<Statement::Line>& lines,
                                        const QStringList& keys,
                                        const std::vector<Imported>& imported);
    // "Todas as 34 linhas deste arquivo já foram importadas em 05/12/2026 às 10:42. Nada a
    // fazer." when every movement was imported before; empty otherwise.
    static QString wholeFileMessage(const std::vector<Statement::Line>& lines,
                                    const std::vector<Result>& results);
    // The share of common words, over the larger of the two sets of words.
    static double wordOverlap(const QString& a, const QString& b);
};
