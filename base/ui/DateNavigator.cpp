/*
 * Sets up the calendar's locale, week layout and headers, then opens it on today's month with
 * today selected and shown in bold.
 */
#include "base/ui/DateNavigator.h"

#include <QLocale>
#include <QTextCharFormat>

DateNavigator::DateNavigator(QWidget* parent) : QCalendarWidget(parent)
{
    setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    setFirstDayOfWeek(Qt::Sunday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setGridVisible(false);
    const QDate today = QDate::currentDate();
    setSelectedDate(today);
    setCurrentPage(today.year(), today.month());
    // Today stands out even when another day is picked.
    QTextCharFormat todayFormat = dateTextFormat(today);
    // Only the weight changes: today's existing format is read and written back, so any other
    // formatting it had is kept.
    todayFormat.setFontWeight(QFont::Bold);
    setDateTextFormat(today, todayFormat);
}
