#pragma once
#include <QDate>
#include <QString>

// The dates of bank files. OFX: the first eight digits of the field as yyyyMMdd, the time and the
// zone ("[-3:BRT]", "[-03:EST]") ignored, so that no line moves to another day. CSV: dd/mm/yyyy,
// dd/mm/yy, dd.mm.yyyy, dd-mm-yyyy and yyyy-mm-dd, a time after the date ignored; month first
// when the file's order says so.
class StatementDates {
public:
    enum class Order { DayMonth, MonthDay };

    // Invalid when the field does not start with a valid calendar date.
    static QDate ofx(const QString& field);

    struct Parts {
        int first = 0;   // day or month
        int second = 0;  // month or day
        int year = 0;
        bool iso = false;  // yyyy-mm-dd: the order is known
        bool ok = false;
    };
    // The numbers of a CSV date before the order is known.
    static Parts split(const QString& field);
    static QDate csv(const QString& field, Order order);
    static QDate fromParts(const Parts& p, Order order);

    // The first and the last valid date of `lines` (each with a `date`); both invalid when none is.
    template <class Lines>
    static void span(const Lines& lines, QDate* first, QDate* last)
    {
        *first = *last = QDate();
        for (const auto& l : lines) {
            if (!l.date.isValid())
                continue;
            if (!first->isValid() || l.date < *first)
                *first = l.date;
            if (!last->isValid() || l.date > *last)
                *last = l.date;
        }
    }
};
