#pragma once
#include <QVariant>

#include <optional>

// The columns a program-made change sets on an existing entry (a bank statement settling a bill):
// only the columns given are written, each as given, an empty value included.
struct EntryChanges {
    std::optional<QVariant> payAmount;      // VALOR_PAGO
    std::optional<QVariant> receiveAmount;  // VALOR_RECEBIDO
    std::optional<QVariant> settledAmount;  // VALOR_INTEGRALIZADO
    std::optional<QVariant> history;        // HISTORICO
    std::optional<QVariant> account;        // BANCO
    std::optional<QVariant> settled;        // EFETIVADO
};
