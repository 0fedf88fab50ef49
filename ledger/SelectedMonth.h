#pragma once
#include <QDate>
#include <QString>

// Number of days (28 to 31) of the month of the date.
int DiasNoMes(const QDate& d);

// The month the ledger works on. Every display of it (the period pickers, the hidden month and
// year boxes of the standard-entries page, the header label and its copy on the charts page) is
// derived from this one value.
class SelectedMonth {
public:
    SelectedMonth() : SelectedMonth(QDate::currentDate().month(), QDate::currentDate().year()) {}
    SelectedMonth(int month, int year) : month_(month), year_(year) {}
    static SelectedMonth current() { return SelectedMonth(); }

    int month() const { return month_; }
    int year() const { return year_; }
    // `dtINI` and `dtfim`.
    QDate first() const { return QDate(year_, month_, 1); }
    QDate last() const { return QDate(year_, month_, DiasNoMes(first())); }
    // `lblMES`: "03/2009".
    QString label() const;
    // `edtMes` ("3", no leading zero) and `etdAno` ("2009").
    QString monthText() const { return QString::number(month_); }
    QString yearText() const { return QString::number(year_); }

    // The day of a standard entry's date in this month: a day the month lacks (the 29th to the
    // 31st) falls on its last day, and an empty date counts as day 30.
    QDate dayOf(const QDate& standardDate) const;

    void stepBack();
    void stepForward();

    bool operator==(const SelectedMonth& o) const { return month_ == o.month_ && year_ == o.year_; }

private:
    int month_;
    int year_;
};
