/*
 * Picks which of the user's accounts a parsed statement belongs to and, when it cannot pick one,
 * prepares the message and the fields for a new account. find() returns a confirmed account
 * unchanged. Otherwise it compares the statement's account and branch ids with every account
 * through sameNumber() and sameBranch(). Both of these compare digits only, after leading zeros
 * are removed. bankName() turns the statement's bank code into the prefix of the proposed
 * account's name.
 */
#include "accounts/import/StatementAccount.h"

#include "accounts/import/TextNormalizer.h"

#include <QHash>

namespace {

// Removes leading zeros but always keeps the last character, so "000" gives "0" and an empty
// string stays empty. It strips zeros from any text, not only digits.
QString withoutLeadingZeros(const QString& digits)
{
    int i = 0;
    while (i < digits.size() - 1 && digits.at(i) == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

// One number ends the other, ignoring leading zeros, with four digits at least in common.
bool sameNumber(const QString& a, const QString& b)
{
    // Non-digits are dropped before the zeros, so "0012345-6" gives "123456". That matches an
    // account number "23456" because the first ends with the second.
    const QString x = withoutLeadingZeros(TextNormalizer::digits(a));
    const QString y = withoutLeadingZeros(TextNormalizer::digits(b));
    if (x.size() < 4 || y.size() < 4)
        return false;
    return x.endsWith(y) || y.endsWith(x);
}

bool sameBranch(const QString& a, const QString& b)
{
    const QString x = withoutLeadingZeros(TextNormalizer::digits(a));
    const QString y = withoutLeadingZeros(TextNormalizer::digits(b));
    // Only digits compare, with leading zeros stripped: "1234-5" gives "12345", which agrees with
    // "1234" because one starts the other.
    if (x.isEmpty() || y.isEmpty())
        return true;                                      // one side does not say
    return x == y || x.startsWith(y) || y.startsWith(x);  // a check digit on one side
}

}  // namespace

QString StatementAccount::bankName(const QString& bankId)
{
    static const QHash<int, QString> names = {{1, QStringLiteral("Banco do Brasil")},
                                              {4, QStringLiteral("BNB")},
                                              {33, QStringLiteral("Santander")},
                                              {41, QStringLiteral("Banrisul")},
                                              {70, QStringLiteral("BRB")},
                                              {77, QStringLiteral("Inter")},
                                              {104, QStringLiteral("Caixa")},
                                              {208, QStringLiteral("BTG Pactual")},
                                              {212, QStringLiteral("Original")},
                                              {237, QStringLiteral("Bradesco")},
                                              {260, QStringLiteral("Nubank")},
                                              {290, QStringLiteral("PagBank")},
                                              {323, QStringLiteral("Mercado Pago")},
                                              {336, QStringLiteral("C6 Bank")},
                                              {341, QStringLiteral("Itaú")},
                                              {380, QStringLiteral("PicPay")},
                                              {422, QStringLiteral("Safra")},
                                              {623, QStringLiteral("Banco Pan")},
                                              {655, QStringLiteral("Votorantim")},
                                              {748, QStringLiteral("Sicredi")},
                                              {756, QStringLiteral("Sicoob")}};
    bool ok = false;
    // Only the digits count, so "0341" and "341" give the same code. An id with no digits fails
    // toInt(), and a code missing from the table gives an empty name too.
    const int code = TextNormalizer::digits(bankId).toInt(&ok);
    return ok ? names.value(code) : QString();
}

StatementAccount::Found StatementAccount::find(const Statement& s,
                                               const std::vector<Matcher::Account>& accounts,
                                               int confirmed)
{
    Found f;
    // A nonzero confirmed account wins over any comparison. Zero means no confirmation.
    if (confirmed) {
        f.account = confirmed;
        return f;
    }
    // With no account id nothing can be compared, and the creation fields stay empty.
    if (s.accountId.trimmed().isEmpty()) {
        f.message = QStringLiteral("O arquivo não informa a conta. Escolha a conta deste extrato:");
        return f;
    }
    // Every account is checked so that duplicates are counted. found keeps the last match but is
    // used only when there is exactly one.
    int found = 0, matches = 0;
    for (const Matcher::Account& a : accounts)
        if (sameNumber(a.numeroConta, s.accountId) && sameBranch(a.agencia, s.branchId)) {
            found = a.codigo;
            ++matches;
        }
    if (matches == 1) {
        f.account = found;
        return f;
    }
    const QString number = s.accountId.trimmed();
    const QString branch = s.branchId.trimmed();
    f.message = branch.isEmpty()
                    ? QStringLiteral(
                          "A conta %1 não está cadastrada. Escolha uma conta ou crie uma "
                          "nova.")
                          .arg(number)
                    : QStringLiteral(
                          "A conta %1 (ag. %2) não está cadastrada. Escolha uma conta ou "
                          "crie uma nova.")
                          .arg(number, branch);
    // Several matches replace the not-registered message. No match keeps it.
    if (matches > 1)
        f.message = QStringLiteral(
                        "Mais de uma conta tem o número %1. Escolha a conta deste "
                        "extrato:")
                        .arg(number);
    // Cut to the columns' sizes so that the account is found again from the same ids: the
    // number keeps its end (the ids are compared by their last digits), the branch its start.
    QString n = number;
    // Example: "0000123456789" (13 characters) loses its zeros to become "123456789", then keeps
    // its last 8 characters, "23456789". A number of 8 characters or fewer is kept as written,
    // with its zeros and punctuation.
    if (n.size() > 8)
        n = withoutLeadingZeros(n);
    f.newNumber = n.size() > 8 ? n.right(8) : n;
    const QString bank = bankName(s.bankId);
    // The name uses n before the cut to 8 characters, prefixed by the bank's name or "Conta". The
    // whole name is then cut to 32 characters.
    f.newName = ((bank.isEmpty() ? QStringLiteral("Conta") : bank) + QLatin1Char(' ') + n).left(32);
    QString b = branch;
    // A branch of up to 5 characters is kept as written. A longer one is reduced to its digits
    // without leading zeros, then cut to its first 5.
    if (b.size() > 5)
        b = withoutLeadingZeros(TextNormalizer::digits(b));
    f.newBranch = b.left(5);
    return f;
}
