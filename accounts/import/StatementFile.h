#pragma once
#include "accounts/import/CsvProfile.h"
#include "accounts/import/Statement.h"
#include "accounts/import/TextEncoding.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A bank file read: its format sniffed from the content (never from the extension), its
// encoding decided by content, and its statements, one per bank account it holds.
//
// Refused before parsing: an empty file, one over 20 MB, a PDF, an image or a spreadsheet
// renamed. Sniffed from the first 4 KB: "OFXHEADER:" or "<OFX>" is OFX 1.x (QFX among them);
// "<?xml" with "<?OFX" is OFX 2.x; "<OFC>" is OFC; anything else is read as CSV.
class StatementFile {
public:
    enum class Format { None, Ofx1, Ofx2, Ofc, Csv };

    struct Options {
        TextEncoding::Choice encoding = TextEncoding::Choice::Automatic;
        QDate today;  // lines after it are future lines; invalid: no such check
        std::optional<bool> debitsAreOutflows;  // OFX, once asked
        CsvProfile csv;                         // the saved or edited mapping of a CSV file
    };

    Format format = Format::None;
    QString formatName;  // "OFX 1.02", "OFX 2.11", "OFC", "CSV"
    TextEncoding::Used encoding = TextEncoding::Used::Utf8;
    bool encodingSuspicious = false;
    QString refusal;  // not empty: nothing was read, and this says why
    QStringList warnings;
    std::vector<Statement> statements;
    int openings = 0;  // transactions the file opens, card ones included
    int cardLinesSkipped = 0;
    CsvProfile csvProfile;                // CSV: the mapping used
    std::vector<QStringList> csvPreview;  // CSV: the first records, header included
    int csvHeaderRecord = -1;

    static StatementFile read(const QByteArray& bytes, const Options& options);
    // Reads a file from disk: refuses one that cannot be opened or that is too large before
    // reading it.
    static StatementFile readFile(const QString& path, const Options& options);

    // The format of a file's first bytes; `refusal` says why it is none.
    static Format sniff(const QByteArray& bytes, QString* refusal);
    static QString tooLargeMessage(qint64 size);
    // The SHA-256 of the file's bytes, in hexadecimal: a whole file imported before.
    static QString digest(const QByteArray& bytes);
    static constexpr qint64 kMaximumSize = 20LL * 1024 * 1024;
};
