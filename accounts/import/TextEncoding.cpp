/*
 * Decodes a bank file's bytes into text and flags text that looks wrongly decoded. decode() strips
 * a UTF-8 byte order mark, then follows the caller's choice. On Automatic it uses a UTF-16 mark,
 * valid UTF-8 or Windows-1252, in that order. looksMisread() then scans the result for UTF-8 that
 * was read as a single-byte code page. name() gives the label of the encoding used.
 */
#include "accounts/import/TextEncoding.h"

#include "base/Win1252.h"

#include <QStringDecoder>

namespace {

bool validUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // hasError() is set only by decoding, so the text is produced and discarded.
    const QString text = decoder.decode(bytes);  // decodes on conversion
    Q_UNUSED(text);
    return !decoder.hasError();
}

bool hasHighByte(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

QString utf16(const QByteArray& bytes, bool littleEndian)
{
    QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    return decoder.decode(bytes);
}

}  // namespace

TextEncoding::Decoded TextEncoding::decode(const QByteArray& bytes, Choice choice)
{
    Decoded d;
    QByteArray body = bytes;
    bool bomUtf8 = false;
    if (body.startsWith("\xEF\xBB\xBF")) {
        bomUtf8 = true;
        body.remove(0, 3);
    }
    if (choice == Choice::Automatic) {
        // A UTF-16 mark counts only when no UTF-8 mark came first. Its two bytes are dropped, and
        // FF FE selects little endian.
        if (!bomUtf8 && (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF"))) {
            d.used = Used::Utf16;
            d.text = utf16(body.mid(2), body.startsWith("\xFF\xFE"));
        } else if (bomUtf8 || (hasHighByte(body) && validUtf8(body)) || !hasHighByte(body)) {
            d.used = Used::Utf8;
            d.text = QString::fromUtf8(body);
        } else {
            d.used = Used::Windows1252;
            d.text = fromWin1252(body.constData(), int(body.size()), QChar(0xFFFD));
        }
    } else if (choice == Choice::Utf8) {
        d.used = Used::Utf8;
        d.text = QString::fromUtf8(body);
    } else if (choice == Choice::Windows1252) {
        d.used = Used::Windows1252;
        d.text = fromWin1252(body.constData(), int(body.size()), QChar(0xFFFD));
    } else {
        d.used = Used::Latin1;
        d.text = QString::fromLatin1(body);
    }
    // U+FFFD comes from undefined Windows-1252 bytes, or from invalid sequences when UTF-8 is
    // chosen explicitly.
    d.suspicious = d.text.contains(QChar(0xFFFD)) || looksMisread(d.text);
    return d;
}

QString TextEncoding::name(Used used)
{
    switch (used) {
        case Used::Utf8:
            return QStringLiteral("UTF-8");
        case Used::Utf16:
            return QStringLiteral("UTF-16");
        case Used::Windows1252:
            return QStringLiteral("Windows-1252");
        case Used::Latin1:
            return QStringLiteral("ISO-8859-1");
    }
    return QString();
}

bool TextEncoding::looksMisread(const QString& text)
{
    // A UTF-8 lead byte of the Latin letters (0xC2, 0xC3) read as "Â" or "Ã", followed by what a
    // continuation byte (0x80..0xBF) reads as in Windows-1252.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != 0x00C2 && c != 0x00C3)
            continue;
        const char16_t next = text.at(i + 1).unicode();
        // Example: "É" is C3 89 in UTF-8. Read one byte at a time, C3 gives "Ã", and 89 gives a
        // character matched by the loop below, since bytes 0x80 to 0x9F decode outside this range
        // in Windows-1252.
        if (next >= 0x0080 && next <= 0x00BF)
            return true;
        for (int b = 0x80; b < 0xA0; ++b) {
            const char byte = char(b);
            if (fromWin1252(&byte, 1).at(0).unicode() == next && next != 0)
                return true;
        }
    }
    return false;
}
