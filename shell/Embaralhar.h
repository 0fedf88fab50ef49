#pragma once
#include <QByteArray>
#include <QString>

// The key the program scrambles and unscrambles the stored password with. Its low byte maps the
// printable ASCII characters onto the Latin-1 letters (0xA0-0xFE) and back, so a scrambled
// password is always text the database's character set can hold.
constexpr quint16 kPasswordKey = 0x1F;

// The password scrambler: every byte c becomes the complement of (c - k), that is
// (k - 1 - c) modulo 256, where k is the low byte of `key`. Scrambling twice with the same key
// gives the text back, so the one function both scrambles and unscrambles.
QByteArray Embaralhar(const QByteArray& text, quint16 key);

// The same over a text of Latin-1 characters, one byte per character (the password box accepts
// no others).
QString Embaralhar(const QString& text, quint16 key);
