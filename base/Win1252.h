#pragma once
#include <QChar>
#include <QString>

// Windows-1252, the character set of the database's texts: decoding its bytes, and fitting any
// text into its repertoire before it is stored in a WIN1252 column.

// The bytes as the code page reads them: Latin-1 except for 0x80..0x9F. The five positions the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become `undefined`: U+0000 as the
// engine reads them, U+FFFD where a file's text is shown to the user.
QString fromWin1252(const char* bytes, int length, QChar undefined = QChar(0));

// Whether the code point has a place in Windows-1252.
bool inWin1252(char32_t codePoint);

// The text with every character Windows-1252 can store: composed first (NFC, so "e" and a
// combining acute become "é"), then one "?" for each code point outside the repertoire (an
// emoji is one "?", not two). `replaced` tells whether anything was replaced.
QString toWin1252Repertoire(const QString& text, bool* replaced = nullptr);
