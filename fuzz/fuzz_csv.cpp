// The CSV reader over any bytes: no crash, no hang, and every non-empty row after the header is
// a line, a balance row or an unreadable line. The first byte picks a saved mapping to use.
#include "accounts/import/CsvReader.h"
#include "accounts/import/TextEncoding.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = TextEncoding::decode(bytes).text;
    CsvProfile profile;
    if (size > 0 && data[0] % 4 == 1) {
        profile.date = 0;
        profile.description = {1, 3};
        profile.amount = 2;
        profile.dateOrder = CsvProfile::DateOrder::MonthDay;
    } else if (size > 0 && data[0] % 4 == 2) {
        profile.date = 1;
        profile.amountColumns = CsvProfile::AmountColumns::CreditDebit;
        profile.credit = 2;
        profile.debit = 3;
        profile.description = {0};
        profile.positive = CsvProfile::Positive::Outflows;
    }
    const CsvReader::Result r = CsvReader::read(text, profile, QDate(2026, 12, 12));
    const Statement& s = r.statement;
    if (!s.accountsForEveryOpening()) {
        std::fprintf(stderr, "%d rows, %zu lines, %zu unreadable\n", s.openings, s.lines.size(),
                     s.unreadable.size());
        std::abort();
    }
    int rows = 0;
    if (!s.lines.empty() || !s.unreadable.empty() || s.openings > 0) {
        for (size_t i = size_t(r.headerRecord + 1); i < r.records.size(); ++i) {
            bool blank = true;
            for (const QString& c : r.records[i].cells)
                blank = blank && c.trimmed().isEmpty();
            rows += blank ? 0 : 1;
        }
        if (rows != s.openings) {
            std::fprintf(stderr, "%d rows after the header, %d read\n", rows, s.openings);
            std::abort();
        }
    }
    for (const Statement::Line& l : s.lines)
        if (!l.date.isValid())
            std::abort();
    return 0;
}
