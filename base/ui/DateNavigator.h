#pragma once
#include <QCalendarWidget>

// A one-month calendar on which the user picks a date; it opens on the current month with
// today's date selected. Month and day names are Brazilian Portuguese, weeks begin on Sunday.
class DateNavigator : public QCalendarWidget {
    Q_OBJECT
public:
    explicit DateNavigator(QWidget* parent = nullptr);
};
