// The OFX/OFC reader over any bytes: no crash, no hang, and every <STMTTRN> the tokenizer sees
// is a line, a balance row, an unreadable line or a skipped card line.
#include "accounts/import/OfxReader.h"
#include "accounts/import/OfxTokenizer.h"
#include "accounts/import/TextEncoding.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = TextEncoding::decode(bytes).text;
    OfxReader::Options options;
    options.today = QDate(2026, 12, 12);
    if (size > 0 && data[0] % 3 == 1)
        options.debitsAreOutflows = true;
    const OfxReader::Result r = OfxReader::read(text, options);

    int opened = 0;
    for (const OfxTokenizer::Token& t : OfxTokenizer::tokenize(text).tokens)
        if (t.kind == OfxTokenizer::Token::Kind::Open && t.name == QLatin1String("STMTTRN"))
            ++opened;
    int accounted = r.cardLinesSkipped;
    for (const Statement& s : r.statements) {
        if (!s.accountsForEveryOpening()) {
            std::fprintf(stderr, "statement: %d openings, %zu lines, %zu unreadable\n", s.openings,
                         s.lines.size(), s.unreadable.size());
            std::abort();
        }
        for (const Statement::Line& l : s.lines)
            if (!l.date.isValid() && l.lineClass == Statement::LineClass::Movement)
                std::abort();
        accounted += s.openings;
    }
    if (r.refusal.startsWith(QLatin1String("O banco gerou o arquivo com erro")))
        accounted = opened;  // an error status refuses the whole file: nothing is read
    if (accounted != opened || (r.refusal.isEmpty() && r.openings != opened)) {
        std::fprintf(stderr, "file: %d STMTTRN opened, %d accounted for\n", opened, accounted);
        std::abort();
    }
    return 0;
}
