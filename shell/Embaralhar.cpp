#include "shell/Embaralhar.h"

QByteArray Embaralhar(const QByteArray& texto, quint16 chave)
{
    const quint8 k = quint8(chave & 0xFF);
    QByteArray out(texto.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < texto.size(); ++i)
        out[i] = char(quint8(~quint8(quint8(texto[i]) - k)));
    return out;
}

QString Embaralhar(const QString& texto, quint16 chave)
{
    return QString::fromLatin1(Embaralhar(texto.toLatin1(), chave));
}
