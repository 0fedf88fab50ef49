#pragma once
#include <QString>
#include <QStringList>

// Bank texts brought to a form that compares: upper case without accents, the bank's boilerplate
// ("PIX ENVIADO", "PAGTO", "BOLETO", "TED", ...), dates, times and runs of four or more digits
// removed, punctuation and repeated blanks gone. "PIX ENVIADO 05/12 14:33 Cemig Distribuição
// 123456" and "PAGTO BOLETO CEMIG DISTRIBUICAO" both become "CEMIG DISTRIBUICAO".
class TextNormalizer {
public:
    // Upper case without accents; everything else kept.
    static QString plain(const QString& text);
    // The comparable form described above.
    static QString normalize(const QString& text);
    // The words of a text in its plain form (letters and digits), in order.
    static QStringList words(const QString& text);
    // The words of a counterparty's name that identify it: three letters or more, without
    // DE, DA, DO, DOS, DAS, LTDA, ME, SA and EIRELI.
    static QStringList nameWords(const QString& name);
    // The runs of six or more digits the text shows unmasked, read across the dots, dashes and
    // slashes of a formatted CPF or CNPJ: "***.456.789-**" gives "456789".
    static QStringList digitRuns(const QString& text);
    // The digits of a text.
    static QString digits(const QString& text);
    // A balance row of the bank: a text that starts with "SALDO" (accents, case and blanks
    // between the letters ignored, as in "S A L D O").
    static bool isBalanceText(const QString& text);
};
