#pragma once
#include <QString>

// The name a counterparty made from a bank line is offered with ("Cadastrar 'JOAO SILVA'…"): the
// bank's text without its boilerplate ("PIX RECEBIDO", "PAGTO", "BOLETO", "TED", ...), dates,
// times, numbers and masked CPF/CNPJ, accents and case kept, in the database's character set and
// cut to `NOME`'s 32 characters at a word's end.
class CounterpartyName {
public:
    static QString fromBankText(const QString& text);
    static constexpr int kMaximum = 32;
};
