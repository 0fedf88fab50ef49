#pragma once
#include <QDateTime>
#include <QString>

// The titles of a printed page may hold place-holders, replaced when the page is printed:
// "[Machine Name]", "[User Name]", "[Time Printed]", "[Date Printed]" and "[Date & Time Printed]".
class ReportTitle {
public:
    struct Values {
        QString machine;
        QString user;
        QDateTime printed;
        // This computer, the user running the program and the present moment.
        static Values current();
    };

    static QString expand(const QString& title, const Values& values);
};
