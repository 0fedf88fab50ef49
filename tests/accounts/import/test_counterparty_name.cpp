// The name a counterparty made from a bank line is offered with.
#include "accounts/import/CounterpartyName.h"

#include <gtest/gtest.h>

TEST(CounterpartyNameTest, BankTextWithoutItsBoilerplate)
{
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"PIX RECEBIDO JOAO SILVA", "JOAO SILVA"},
        // Accents and case kept; dates, times and numbers gone.
        {"PIX ENVIADO 05/12 14:33 Cemig Distribuição 123456", "Cemig Distribuição"},
        {"TED 341 0001 MARIA DAS DORES", "MARIA DAS DORES"},
        // A masked CPF, the " - " between NAME and MEMO.
        {"PIX RECEBIDO - ***.456.789-** - JOSÉ DA CONCEIÇÃO", "JOSÉ DA CONCEIÇÃO"},
        // Outside Windows-1252: one "?" per code point.
        {"PIX RECEBIDO ŁUKASZ NOWAK", "?UKASZ NOWAK"},
        // Cut to 32 characters at a word's end.
        {"PAGTO BOLETO COMPANHIA ESTADUAL DE SANEAMENTO BASICO",
         "COMPANHIA ESTADUAL DE SANEAMENTO"},
        {"PAGTO ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"},
        // Nothing but boilerplate: the text as it is.
        {"PIX RECEBIDO", "PIX RECEBIDO"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CounterpartyName::fromBankText(QString::fromUtf8(c.text)).toStdString(),
                  std::string(c.name))
            << c.text;
}
