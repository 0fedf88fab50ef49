/*
 * Scrambles a password byte by byte in a way that undoes itself when applied again.
 */
#include "shell/Embaralhar.h"

QByteArray Embaralhar(const QByteArray& text, quint16 key)
{
    const quint8 k = quint8(key & 0xFF);
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(quint8(~quint8(quint8(text[i]) - k)));
    return out;
}

QString Embaralhar(const QString& text, quint16 key)
{
    return QString::fromLatin1(Embaralhar(text.toLatin1(), key));
}
