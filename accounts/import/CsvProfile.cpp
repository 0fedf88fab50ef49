#include "accounts/import/CsvProfile.h"

#include <QStringList>

namespace {

QString number(int v)
{
    return QString::number(v);
}

QString numbers(const QList<int>& list)
{
    QStringList out;
    for (int v : list)
        out << QString::number(v);
    return out.join(QLatin1Char(','));
}

}  // namespace

bool CsvProfile::hasRoles() const
{
    if (date < 0)
        return false;
    switch (amountColumns) {
        case AmountColumns::Single:
            return amount >= 0;
        case AmountColumns::CreditDebit:
            return credit >= 0 && debit >= 0;
        case AmountColumns::Indicator:
            return amount >= 0 && indicator >= 0;
    }
    return false;
}

QString CsvProfile::toText() const
{
    QStringList parts;
    parts << QStringLiteral("v=1")
          << QStringLiteral("delim=%1").arg(delimiter.isNull() ? 0 : int(delimiter.unicode()))
          << QStringLiteral("date=") + number(date)
          << QStringLiteral("desc=") + numbers(description)
          << QStringLiteral("cols=%1").arg(int(amountColumns))
          << QStringLiteral("amount=") + number(amount)
          << QStringLiteral("credit=") + number(credit) << QStringLiteral("debit=") + number(debit)
          << QStringLiteral("ind=") + number(indicator)
          << QStringLiteral("id=") + number(identifier) << QStringLiteral("doc=") + number(document)
          << QStringLiteral("bal=") + number(balance) << QStringLiteral("pos=%1").arg(int(positive))
          << QStringLiteral("order=%1").arg(int(dateOrder))
          << QStringLiteral("enc=%1").arg(int(encoding));
    return parts.join(QLatin1Char(';'));
}

CsvProfile CsvProfile::fromText(const QString& text)
{
    CsvProfile p;
    bool versioned = false;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const QString value = part.section(QLatin1Char('='), 1);
        bool ok = false;
        const int n = value.toInt(&ok);
        if (key == QLatin1String("v"))
            versioned = ok && n == 1;
        else if (key == QLatin1String("delim") && ok && n > 0 && n < 0x10000)
            p.delimiter = QChar(char16_t(n));
        else if (key == QLatin1String("date") && ok)
            p.date = n;
        else if (key == QLatin1String("desc"))
            for (const QString& d : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                p.description << d.toInt();
        else if (key == QLatin1String("cols") && ok && n >= 0 && n <= 2)
            p.amountColumns = AmountColumns(n);
        else if (key == QLatin1String("amount") && ok)
            p.amount = n;
        else if (key == QLatin1String("credit") && ok)
            p.credit = n;
        else if (key == QLatin1String("debit") && ok)
            p.debit = n;
        else if (key == QLatin1String("ind") && ok)
            p.indicator = n;
        else if (key == QLatin1String("id") && ok)
            p.identifier = n;
        else if (key == QLatin1String("doc") && ok)
            p.document = n;
        else if (key == QLatin1String("bal") && ok)
            p.balance = n;
        else if (key == QLatin1String("pos") && ok && n >= 0 && n <= 2)
            p.positive = Positive(n);
        else if (key == QLatin1String("order") && ok && n >= 0 && n <= 2)
            p.dateOrder = DateOrder(n);
        else if (key == QLatin1String("enc") && ok && n >= 0 && n <= 3)
            p.encoding = TextEncoding::Choice(n);
    }
    return versioned ? p : CsvProfile();
}

QList<CsvProfile::Role> CsvProfile::roles(int columns) const
{
    QList<Role> out(columns, Role::None);
    const auto put = [&](int column, Role role) {
        if (column >= 0 && column < columns)
            out[column] = role;
    };
    put(date, Role::Date);
    for (int d : description)
        put(d, Role::Description);
    put(identifier, Role::Identifier);
    put(document, Role::Document);
    put(balance, Role::Balance);
    switch (amountColumns) {
        case AmountColumns::Single:
            put(amount, Role::Amount);
            break;
        case AmountColumns::CreditDebit:
            put(credit, Role::Credit);
            put(debit, Role::Debit);
            break;
        case AmountColumns::Indicator:
            put(amount, Role::Amount);
            put(indicator, Role::Indicator);
            break;
    }
    return out;
}

void CsvProfile::setRoles(const QList<Role>& roles)
{
    date = amount = credit = debit = indicator = identifier = document = balance = -1;
    description.clear();
    const auto first = [](int& field, int column) {
        if (field < 0)
            field = column;
    };
    for (int i = 0; i < roles.size(); ++i) {
        switch (roles.at(i)) {
            case Role::None:
                break;
            case Role::Date:
                first(date, i);
                break;
            case Role::Description:
                description << i;
                break;
            case Role::Amount:
                first(amount, i);
                break;
            case Role::Credit:
                first(credit, i);
                break;
            case Role::Debit:
                first(debit, i);
                break;
            case Role::Indicator:
                first(indicator, i);
                break;
            case Role::Identifier:
                first(identifier, i);
                break;
            case Role::Document:
                first(document, i);
                break;
            case Role::Balance:
                first(balance, i);
                break;
        }
    }
    if (amount >= 0) {
        amountColumns = indicator >= 0 ? AmountColumns::Indicator : AmountColumns::Single;
        credit = debit = -1;
    } else if (credit >= 0 || debit >= 0) {
        amountColumns = AmountColumns::CreditDebit;
        indicator = -1;
    } else {
        amountColumns = AmountColumns::Single;
        indicator = -1;
    }
    if (amountColumns == AmountColumns::Single)
        indicator = -1;
}

QString CsvProfile::roleName(Role role)
{
    switch (role) {
        case Role::None:
            return QStringLiteral("(ignorar)");
        case Role::Date:
            return QStringLiteral("Data");
        case Role::Description:
            return QStringLiteral("Descrição");
        case Role::Amount:
            return QStringLiteral("Valor");
        case Role::Credit:
            return QStringLiteral("Crédito");
        case Role::Debit:
            return QStringLiteral("Débito");
        case Role::Indicator:
            return QStringLiteral("Indicador C/D");
        case Role::Identifier:
            return QStringLiteral("Identificador");
        case Role::Document:
            return QStringLiteral("Documento");
        case Role::Balance:
            return QStringLiteral("Saldo");
    }
    return {};
}

QString CsvProfile::missingRoles() const
{
    QStringList missing;
    if (date < 0)
        missing << roleName(Role::Date);
    if (description.isEmpty())
        missing << roleName(Role::Description);
    switch (amountColumns) {
        case AmountColumns::Single:
        case AmountColumns::Indicator:
            if (amount < 0)
                missing << roleName(Role::Amount);
            break;
        case AmountColumns::CreditDebit:
            if (credit < 0)
                missing << roleName(Role::Credit);
            if (debit < 0)
                missing << roleName(Role::Debit);
            break;
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("Falta indicar: ") + missing.join(QStringLiteral(", ")) +
           QLatin1Char('.');
}
