/*
 * Checks text against the database's single-byte character set and against a field's declared
 * size, and builds a Portuguese refusal message or returns an empty string when the text may be
 * kept.
 */
#include "storage/StoredText.h"

#include "storage/Field.h"

#include <QStringView>

namespace StoredText {

// A range test covers most characters; the others are looked up in a short list of 27 code points.
bool storable(char32_t c)
{
    // Tab, line breaks, printable ASCII and the Latin-1 range map to themselves.
    if (c == U'\t' || c == U'\n' || c == U'\r' || (c >= 0x20 && c < 0x7f) ||
        (c >= 0xa0 && c <= 0xff))
        return true;
    // The printable characters of the 0x80-0x9f band.
    static const char32_t extra[] = {
        0x20ac, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030,
        0x0160, 0x2039, 0x0152, 0x017d, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
        0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x017e, 0x0178,
    };
    for (char32_t e : extra)
        if (c == e)
            return true;
    return false;
}

QString firstUnstorable(const QString& text)
{
    // toUcs4 joins surrogate pairs, so a character outside the basic plane is reported whole
    // rather than as half a pair.
    for (const char32_t c : QStringView(text).toUcs4())
        if (!storable(c))
            return QString::fromUcs4(&c, 1);
    return QString();
}

QString refusal(const Field& field, const QString& text)
{
    const QString name = field.displayLabel();
    const QString bad = firstUnstorable(text);
    if (!bad.isEmpty())
        return QStringLiteral(
                   "O caractere \"%1\" não pode ser gravado no campo '%2'. "
                   "Troque-o por outro ou apague-o.")
            .arg(bad, name);
    // This runs only once every character has passed, so each character is one UTF-16 unit and
    // size() counts characters; e.g. a field of 10 and a text of 12 give "máximo 10 caracteres; o
    // texto tem 12". A size of 0 or less is not checked.
    if (field.size() > 0 && text.size() > field.size())
        return QStringLiteral("O campo '%1' aceita no máximo %2 caracteres; o texto tem %3.")
            .arg(name)
            .arg(field.size())
            .arg(text.size());
    return QString();
}

}  // namespace StoredText
