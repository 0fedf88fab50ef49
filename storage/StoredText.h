#pragma once
#include <QString>

class Field;

// What a text field of the database can hold: the database keeps its texts in the Western
// European single-byte character set (Windows-1252), each text field up to its declared size.
// Texts are checked before they reach a row, so that the user reads a Portuguese message naming
// what cannot be kept instead of the engine's error on the post.
namespace StoredText {

// Whether the database's character set has this character.
bool storable(char32_t c);
// The first character of `text` the database cannot store, or an empty string.
QString firstUnstorable(const QString& text);
// Why `text` cannot be kept in `field`, or an empty string when it can.
QString refusal(const Field& field, const QString& text);

}  // namespace StoredText
