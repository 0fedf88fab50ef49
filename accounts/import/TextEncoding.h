#pragma once
#include <QByteArray>
#include <QString>

// The character encoding of a bank file, decided by its content: a byte order mark says it; else
// text that is valid UTF-8 with at least one multi-byte sequence is UTF-8 whatever its header
// declares (banks write "CHARSET:1252" over UTF-8 bodies); anything else is Windows-1252, whose
// five undefined positions become U+FFFD. The user may choose another reading.
class TextEncoding {
public:
    enum class Choice { Automatic, Utf8, Windows1252, Latin1 };
    enum class Used { Utf8, Utf16, Windows1252, Latin1 };

    struct Decoded {
        QString text;
        Used used = Used::Utf8;
        // Characters that could not be read (U+FFFD) or that look read in the wrong encoding
        // ("JOSÃ‰" for "JOSÉ"): the encoding selector is shown.
        bool suspicious = false;
    };

    static Decoded decode(const QByteArray& bytes, Choice choice = Choice::Automatic);
    // "UTF-8", "UTF-16", "Windows-1252", "ISO-8859-1": the name kept with the import.
    static QString name(Used used);
    // Whether the text holds the marks of UTF-8 read as a single-byte code page.
    static bool looksMisread(const QString& text);
};
