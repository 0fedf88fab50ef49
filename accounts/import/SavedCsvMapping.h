#pragma once
#include "accounts/import/CsvProfile.h"

#include <QString>
#include <QStringList>

#include <vector>

class Database;
class StatementFile;

// The CSV mappings saved by earlier imports (`EXTRATO_PERFIL_CSV`), found again for a new file:
// by its header row, or, for a file without one, by its shape. A mapping is saved with the text
// of its header row in `CABECALHO`; a file without a header row keeps there its shape instead:
// the delimiter and what each column holds ("data", "valor", "texto"; "?" for a column empty in
// every row), as "(sem cabeçalho) ;|data|texto|valor". A column empty in one file matches any
// column of the other, so that a file with no credits in its credit column still fits.
class SavedCsvMapping {
public:
    struct Found {
        int account = 0;  // the account the mapping was last used with; 0: none found
        CsvProfile profile;
    };

    // The shape of a file without a header row: its records, the delimiter. Empty when the
    // records show none (no row of the usual width).
    static QString shapeOf(const std::vector<QStringList>& records, QChar delimiter);
    static bool sameShape(const QString& saved, const QString& shape);
    // What `CABECALHO` keeps for the mapping `profile` of a file with these records.
    static QString keyOf(const CsvProfile& profile, const std::vector<QStringList>& records);

    // The mapping last saved for the file's header row or, without one, for its shape.
    static Found find(Database& db, const StatementFile& file);
};
