#pragma once
#include "accounts/import/CsvProfile.h"
#include "accounts/import/Statement.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// Reads a bank's CSV export (already decoded) into a Statement.
//
// - Delimiter: the one of ";" "," TAB "|" that gives the same field count on most of the first 20
//   non-empty lines. Quotes and line breaks inside quotes as RFC 4180.
// - Preamble: lines are skipped up to a header where at least two cells hold known words (data,
//   lançamento, histórico, descrição, documento, valor, crédito, débito, saldo, identificador,
//   tipo, natureza, date, title, amount, description).
// - Roles from the header, or from a saved profile made for the same header.
// - What the file cannot tell is returned as a question, never guessed silently: the order of
//   dates whose days are all 12 or less, whether positive amounts are money in or out, columns
//   not recognized, a header that changed since the profile was saved (the row that holds most of
//   its column names is then taken as the header).
class CsvReader {
public:
    struct Record {
        int line = 0;   // line of the file where the record starts, from 1
        int begin = 0;  // where its text stands in the file's text
        int length = 0;
        QStringList cells;
        QString raw(const QString& text) const { return text.mid(begin, length); }
    };
    struct Result {
        Statement statement;
        CsvProfile profile;  // the mapping used: the saved one, or the one the header suggests
        std::vector<Record> records;  // every record of the file, for the mapping's preview
        int headerRecord = -1;        // index into `records`; -1 when there is none
    };

    static Result read(const QString& text, const CsvProfile& saved, const QDate& today);

    static QChar detectDelimiter(const QString& text);
    static std::vector<Record> records(const QString& text, QChar delimiter, int limit = -1);
    // The roles a header row suggests; the profile has no roles when it is not a header.
    static CsvProfile rolesFromHeader(const QStringList& cells);
    static bool isHeader(const QStringList& cells);
    // The text a profile keeps of its header row: the cells trimmed, joined by the delimiter.
    static QString headerText(const QStringList& cells, QChar delimiter);
    // Whether a row is the saved header row `saved` changed: a row of two cells or more holding
    // most of its column names (case and accents aside).
    static bool changedHeader(const QString& saved, QChar delimiter, const QStringList& cells);
};
