/*
 * Converts Windows-1252 bytes to text and checks text against the code page, using one table for
 * the 0x80..0x9F block. Every other byte below 0x100 is the same code point as in Latin-1.
 * toWin1252Repertoire uses inWin1252 to decide which characters to keep.
 */
#include "base/Win1252.h"

namespace {

// 0x80..0x9F; zero marks the five undefined positions.
constexpr char16_t kHigh[32] = {0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,
                                0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178};

}  // namespace

QString fromWin1252(const char* bytes, int length, QChar undefined)
{
    QString text(length, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        // The mask keeps the top three bits, which come to 0x80 only for bytes 0x80..0x9F; so 0x41
        // and 0xE9 pass through as U+0041 and U+00E9.
        if ((b & 0xE0) != 0x80)
            out[i] = QChar(b);
        else
            out[i] = kHigh[b - 0x80] ? QChar(kHigh[b - 0x80]) : undefined;
    }
    return text;
}

bool inWin1252(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return true;
    if (codePoint > 0xFFFF)
        return false;
    for (char16_t c : kHigh)
        if (c && c == codePoint)
            return true;
    return false;
}

QString toWin1252Repertoire(const QString& text, bool* replaced)
{
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(composed.size());
    bool any = false;
    for (qsizetype i = 0; i < composed.size(); ++i) {
        const QChar c = composed.at(i);
        char32_t cp = c.unicode();
        // A surrogate pair is read as one code point and the index skips its low half, so an emoji
        // yields a single '?'. A lone surrogate is checked by itself and also becomes '?'.
        if (c.isHighSurrogate() && i + 1 < composed.size() && composed.at(i + 1).isLowSurrogate())
            cp = QChar::surrogateToUcs4(c, composed.at(++i));
        if (inWin1252(cp)) {
            out.append(c);
        } else {
            out.append(QLatin1Char('?'));
            any = true;
        }
    }
    if (replaced)
        *replaced = any;
    return out;
}
