#pragma once
#include <QDate>
#include <QString>

// Numbers, amounts and dates as the program shows and reads them: "," as decimal separator and
// "." grouping thousands, whatever the regional settings; dates as dd/mm/yyyy.
namespace Format {

// 1234.5 -> "1234,5" (shortest exact form, no grouping).
QString number(double value);
// 1234.5 -> "R$ 1.234,50"; -3 -> "-R$ 3,00".
QString currency(double value);
// Rounded to whole reais, for charts: 1799.4 -> "R$ 1.799"; -3 -> "-R$ 3".
QString currencyWhole(double value);
// Fixed decimals with grouping: 1234.5, 2 -> "1.234,50".
QString grouped(double value, int decimals);
QString date(const QDate& d);
// Integer with a display format of zeros: 7, "00" -> "07".
QString integer(qlonglong value, const QString& format = QString());

// The largest amount, positive or negative, an amount field takes: a cent short of a trillion,
// which a double still holds to the cent and whose sums stay exact.
constexpr double kMaximumAmount = 999999999999.99;
// Whether `value` may be stored as an amount.
bool amountAllowed(double value);
// The message that refuses a larger amount, naming the maximum.
QString amountTooLargeMessage();

// Reads "1.234,50", "1234,5", "R$ 12,00", "-3" and the like. Answers false on anything else.
bool parseNumber(const QString& text, double* value);
// Reads dd/mm/yyyy (also d/m/yy). Invalid date when it is not one.
QDate parseDate(const QString& text);

// The program's messages break lines with a lone "\r" (or "\r\n"), as written for the other
// platform; shown here, each break becomes "\n".
QString lineBreaks(QString text);

}  // namespace Format
