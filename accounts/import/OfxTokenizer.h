#pragma once
#include <QMap>
#include <QString>

#include <vector>

// The one tolerant tokenizer of OFX 1.x (SGML), OFX 2.x (XML, also when it is not well formed)
// and OFC. No XML parser: files in the wild break its rules.
//
// - The header block before the first tag is kept as KEY:VALUE pairs whatever its line breaks
//   (the blank line before <OFX> may be missing, the whole file may be one line).
// - Tags need not stand on their own lines; names are compared in upper case.
// - A start tag's text runs to the next tag and is trimmed; the entities &amp; &lt; &gt; &quot;
//   &apos; and &#NNN; (&#xHH;) are decoded, any other "&..." is kept as written.
// - <?...?> and <!...> are skipped, also when their closing ">" is missing before the next "<";
//   the attributes of <?OFX ...?> join the header.
// - A "<" that starts no tag is text.
class OfxTokenizer {
public:
    struct Token {
        enum class Kind { Open, Close };
        Kind kind = Kind::Open;
        QString name;             // upper case
        QString text;             // Open: the text up to the next tag
        int begin = 0;            // offset of the "<"
        int end = 0;              // offset after the ">"
        bool selfClosed = false;  // <TAG/>
    };
    struct Result {
        std::vector<Token> tokens;
        QMap<QString, QString> header;  // upper-case keys
    };

    static Result tokenize(const QString& text);
    static QString decodeEntities(const QString& text);
};
