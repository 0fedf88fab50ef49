/*
 * Splits decoded OFX, QFX or OFC text into a flat list of open and close tag tokens plus a header
 * map, without requiring tags to match or close. tokenize scans once from left to right for "<",
 * and each accepted tag first ends the text of the start tag read before it. The first markup also
 * marks where the header block ends. The header map is filled from <?OFX ...?> attributes during
 * the scan and from the KEY:VALUE block afterwards, so an attribute key found first is kept.
 */
#include "accounts/import/OfxTokenizer.h"

#include <QRegularExpression>

namespace {

// Letters, digits and ". _ - :" form a tag name, so "INTU.BID" is one name, while "/", ">" or a
// space ends it.
bool nameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' ||
           u == '_' || u == '-' || u == ':';
}

// KEY:VALUE pairs of an OFX 1 header block, or KEY="VALUE" attributes of <?OFX ...?>; the first
// of each key wins.
void readPairs(const QString& text, const QRegularExpression& pair, QMap<QString, QString>& header)
{
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1).toUpper();
        if (!header.contains(key))
            header.insert(key, m.captured(2));
    }
}

const QRegularExpression& headerPair()
{
    // The value stops at whitespace or "<", so a header written on one line, such as
    // "OFXHEADER:100 DATA:OFXSGML<OFX>", still splits into pairs.
    static const QRegularExpression pair(QStringLiteral("([A-Za-z]+)\\s*:\\s*([^\\s<]*)"));
    return pair;
}

const QRegularExpression& attribute()
{
    static const QRegularExpression pair(QStringLiteral("([A-Za-z]+)\\s*=\\s*\"([^\"]*)\""));
    return pair;
}

}  // namespace

QString OfxTokenizer::decodeEntities(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            out.append(c);
            continue;
        }
        const int semi = int(text.indexOf(QLatin1Char(';'), i + 1));
        // An entity name may be at most nine characters; without such a ";" the "&" stays as plain
        // text and the scan goes on with the next character.
        if (semi < 0 || semi - i > 10) {
            out.append(c);
            continue;
        }
        const QString entity = text.mid(i + 1, semi - i - 1);
        QString decoded;
        if (entity == QLatin1String("amp"))
            decoded = QStringLiteral("&");
        else if (entity == QLatin1String("lt"))
            decoded = QStringLiteral("<");
        else if (entity == QLatin1String("gt"))
            decoded = QStringLiteral(">");
        else if (entity == QLatin1String("quot"))
            decoded = QStringLiteral("\"");
        else if (entity == QLatin1String("apos"))
            decoded = QStringLiteral("'");
        else if (entity.startsWith(QLatin1Char('#')) && entity.size() > 1) {
            bool ok = false;
            // "&#x41;" and "&#65;" both give "A"; "&#x;" or a non-number fails toUInt and is kept
            // as written.
            const uint code = entity.at(1) == QLatin1Char('x') || entity.at(1) == QLatin1Char('X')
                                  ? entity.mid(2).toUInt(&ok, 16)
                                  : entity.mid(1).toUInt(&ok, 10);
            // Zero, surrogate halves and values past the Unicode range are not decoded.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t cp = char32_t(code);
                decoded = QString::fromUcs4(&cp, 1);
            }
        }
        if (decoded.isNull()) {
            out.append(c);  // kept as written
            continue;
        }
        out.append(decoded);
        i = semi;
    }
    return out;
}

OfxTokenizer::Result OfxTokenizer::tokenize(const QString& text)
{
    Result r;
    const int n = int(text.size());
    int pos = 0;
    int headerEnd = -1;  // the header block ends at the first markup
    int openText = -1;   // token whose text is being read, and where the text starts
    int textStart = 0;
    // The first call, at the first markup found, also fixes where the header ends.
    const auto closeText = [&](int at) {
        if (openText >= 0) {
            Token& t = r.tokens[size_t(openText)];
            t.text = decodeEntities(text.mid(textStart, at - textStart).trimmed());
            openText = -1;
        }
        if (headerEnd < 0)
            headerEnd = at;
    };
    while (pos < n) {
        const int lt = int(text.indexOf(QLatin1Char('<'), pos));
        if (lt < 0)
            break;
        // A "<" as the last character gets a null QChar and fails the name check below.
        const QChar next = lt + 1 < n ? text.at(lt + 1) : QChar();
        if (next == QLatin1Char('?') || next == QLatin1Char('!')) {
            // Up to ">" or to the next "<", whichever comes first.
            int end = lt + 2;
            while (end < n && text.at(end) != QLatin1Char('>') && text.at(end) != QLatin1Char('<'))
                ++end;
            // An instruction or declaration also ends the current start tag's text; text after it
            // belongs to no token.
            closeText(lt);
            const QString instruction = text.mid(lt + 2, end - lt - 2);
            if (next == QLatin1Char('?') &&
                instruction.startsWith(QLatin1String("OFX"), Qt::CaseInsensitive))
                readPairs(instruction, attribute(), r.header);
            // When the scan stopped at "<", pos stays on it so that "<" is read as the next tag.
            pos = end < n && text.at(end) == QLatin1Char('>') ? end + 1 : end;
            continue;
        }
        int j = lt + 1;
        const bool closing = next == QLatin1Char('/');
        if (closing)
            ++j;
        const int nameStart = j;
        while (j < n && nameChar(text.at(j)))
            ++j;
        if (j == nameStart) {  // "<" that starts no tag
            pos = lt + 1;
            continue;
        }
        const QString name = text.mid(nameStart, j - nameStart).toUpper();
        int k = j;
        while (k < n && text.at(k) != QLatin1Char('>') && text.at(k) != QLatin1Char('<'))
            ++k;
        if (k >= n || text.at(k) != QLatin1Char('>')) {  // no ">" before the next "<"
            pos = lt + 1;
            continue;
        }
        bool selfClosed = false;
        // Looks back from ">" past whitespace, so "<BR />" is self-closed and "</BR/>" is not.
        for (int b = k - 1; b >= j; --b) {
            if (text.at(b).isSpace())
                continue;
            selfClosed = text.at(b) == QLatin1Char('/') && !closing;
            break;
        }
        closeText(lt);
        Token t;
        t.kind = closing ? Token::Kind::Close : Token::Kind::Open;
        t.name = name;
        t.begin = lt;
        t.end = k + 1;
        t.selfClosed = selfClosed;
        r.tokens.push_back(t);
        if (!closing && !selfClosed) {
            openText = int(r.tokens.size()) - 1;
            textStart = k + 1;
        }
        if (selfClosed) {
            // A self-closed tag becomes an Open token with empty text and then a Close with the
            // same name and offsets, giving readers a normal pair.
            Token c = t;
            c.kind = Token::Kind::Close;
            c.selfClosed = false;
            r.tokens.push_back(c);
        }
        pos = k + 1;
    }
    // Gives the last start tag its text up to the end; if no markup was found, headerEnd becomes n
    // and the whole text is read as header.
    closeText(n);
    readPairs(text.left(headerEnd), headerPair(), r.header);
    return r;
}
