#pragma once
#include <QString>
#include <QtGlobal>

// Amounts of a bank file read to whole cents, never through a binary fraction. The forms banks
// write: "-386,80", "1.234,56", "1,234.56", "R$ 29,90", "(123,45)" (negative), "150,00 D" and
// "150,00 C", a leading "+", "-" or U+2212.
//
// The decimal mark: when both "." and "," occur, the last one is the mark and the other groups
// thousands; a single mark followed by one or two digits is the mark; a single mark followed by
// exactly three digits may be either ("1.234": R$ 1,23 or R$ 1.234,00) and is answered as
// ambiguous, never guessed silently.
class Amounts {
public:
    enum class Status {
        Ok,
        Ambiguous,        // `cents` reads the mark as thousands, `alternativeCents` as decimals
        Invalid,          // not an amount
        TooManyDecimals,  // more than two decimals
        TooLarge,         // beyond the largest amount an entry takes
    };
    struct Reading {
        Status status = Status::Invalid;
        qint64 cents = 0;
        qint64 alternativeCents = 0;
        // The text carried a decimal mark (a balance written without one may be in cents).
        bool decimalMark = false;
        bool ok() const { return status == Status::Ok || status == Status::Ambiguous; }
    };

    static Reading parse(const QString& text);

    // -123456 -> "-1.234,56"
    static QString plain(qint64 cents);
    // -123456 -> "-R$ 1.234,56", as the program writes currency.
    static QString currency(qint64 cents);
    // A double amount of the database to cents, rounded to the nearest cent.
    static qint64 fromDouble(double value);
    static double toDouble(qint64 cents) { return double(cents) / 100.0; }

    // The largest amount in cents (a cent short of a trillion reais).
    static constexpr qint64 kMaximumCents = 99999999999999;
};
