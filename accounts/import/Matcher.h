#pragma once
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// Proposes, for each line of a bank statement, what it settles: an open entry of any account
// (paid exactly, late with interest, or in part), an entry the user already settled by hand, a
// bank fee, a transfer, or else a new entry. A pure function over plain values: no database.
//
// Candidates for a line (bank date d, cents a, text t) are the entries of the line's direction
// (a < 0: VALOR_PAGO, a > 0: VALOR_RECEBIDO):
// - open, with remaining r = amount - settled > 0, due within ±45 days of d, and abs(a) equal to
//   r (±1 cent), or above it within the interest band r × (2% + daily rate × days late) + R$ 0,05,
//   or below it when the text points to its counterparty (a partial payment);
// - settled by hand on the imported account or the cash box, linked to no imported line, of the
//   same amount (±1 cent), dated within ±5 days.
// Due dates on a weekend or a national holiday are moved to the next business day first.
//
// Score (the "why" lists every signal that counted):
//   amount equal +40, within the interest band +25, partial +10;
//   date: same day +30; ±3 days, or up to 30 days late with the excess explained by interest,
//   +20; 4 to 15 days early +12; 4 to 10 days late +8;
//   text: learned rule +30 (the rule with most uses; a tie gives nothing), six or more unmasked
//   digits of the counterparty's CPF/CNPJ +30, half of the counterparty's name words +20 (a
//   quarter +10), a word of the entry's history +5;
//   account: entry on the imported account +5, on another bank -5 (the cash box neither).
// Confidence: Alta at 85 or more and 15 above the line's next candidate; Média from 55 (or an
// Alta with a rival); Baixa below 55, only listed as another possibility.
//
// Assignment: one line settles at most one entry and one entry is settled by at most one line.
// Pairs are taken by descending score; ties go to the oldest due date, then to an entry settled
// by hand, then to the lower CODIGO; between lines, to the earlier bank date, then the lower key.
// The result does not depend on the order of the lines or of the entries.
class Matcher {
public:
    struct Entry {
        int codigo = 0;
        int fornecedor = 0;
        QDate data;            // due date
        bool hasPago = false;  // VALOR_PAGO not empty
        qint64 pagoCents = 0;
        bool hasRecebido = false;
        qint64 recebidoCents = 0;
        qint64 integralizadoCents = 0;  // empty reads as 0
        bool efetivado = false;         // EFETIVADO = "S"
        int banco = 0;
        QString historico;
        bool linked = false;  // already linked to an imported line
    };
    struct Counterparty {
        int codigo = 0;
        QString nome;
        QString cnpjCpf;
        bool hasTaxaJuros = false;
        double taxaJuros = 0;  // % a month
    };
    struct Rule {  // `REGRA_TEXTO`
        QString textoNormal;
        int fornecedor = 0;
        QChar tipo;
        int vezes = 0;
    };
    struct Account {  // `BANCO`
        int codigo = 0;
        QString nome;
        QString agencia;
        QString numeroConta;
    };
    struct Line {
        QString key;
        QDate date;
        qint64 cents = 0;
        QString text;
        QString trntype;
    };
    struct Settings {
        int dateWindow = 45;    // "Janela de datas": days around a due date
        int manualWindow = 5;   // days around an entry settled by hand
        int feeLinkWindow = 3;  // days around an existing fee or transfer entry
    };
    struct Input {
        int account = 0;  // the imported account
        std::vector<Line> lines;
        std::vector<Entry> entries;
        std::vector<Counterparty> counterparties;
        std::vector<Rule> rules;
        std::vector<Account> accounts;
        Settings settings;
    };

    enum class Kind {
        Settle,              // quitar: the entry's remaining amount
        SettleWithInterest,  // quitar, and a JUROS/MULTA entry for the excess
        Partial,             // part of the entry's amount: never ticked
        LinkManual,          // "Já lançado à mão — só vincular"
        Fee,                 // a new fee entry, as the fee dialog writes it
        LinkFee,             // an existing fee entry of the account
        Transfer,            // a new transfer, as the transfer writes it
        LinkTransfer,        // the half of a transfer already on this account
        New,                 // "Novo lançamento"
    };
    enum class Confidence { Alta, Media, Baixa };

    struct Candidate {
        Kind kind = Kind::New;
        int entry = 0;  // CODIGO; 0 for new entries, fees and transfers
        int score = 0;
        Confidence confidence = Confidence::Baixa;
        QStringList reasons;
        qint64 interestCents = 0;  // SettleWithInterest: the excess
        qint64 missingCents = 0;   // Partial: what stays open
        int counterparty = 0;      // New: from a learned rule; 0 is "— escolher —"
        QChar tipo;                // New, Fee: "P" or "R" by sign
        int otherAccount = 0;      // Transfer
    };
    struct Proposal {
        Candidate chosen;
        bool ticked = false;
        bool needsAttention = false;
        // Up to three other possibilities, best first, "Novo lançamento" among them when the
        // proposal is not already a new entry.
        std::vector<Candidate> alternatives;
    };

    // One proposal per line, in the order of the input lines.
    static std::vector<Proposal> match(const Input& input);

    static Confidence confidenceOf(int score, int rival);
    static QString confidenceName(Confidence c);  // "Alta", "Média", "Baixa"
    static constexpr int kMovBancos = 9999;
    static constexpr int kCashBox = 1;
};
