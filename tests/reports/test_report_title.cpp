#include "reports/ReportTitle.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <utility>

TEST(ReportTitleTest, PlaceHoldersAreFilledIn)
{
    const ReportTitle::Values v{QStringLiteral("estacao7"), QStringLiteral("joana"),
                                QDateTime(QDate(2026, 1, 2), QTime(8, 5, 9))};
    const std::pair<const char*, const char*> cases[] = {
        {"[Machine Name][User Name][Time Printed][Date Printed]",
         "estacao7joana08:05:0902/01/2026"},
        {"[User Name][Machine Name][Time Printed][Date Printed][Date & Time Printed]",
         "joanaestacao708:05:0902/01/202602/01/2026 08:05:09"},
        {"Extrato de [User Name] em [Date Printed]", "Extrato de joana em 02/01/2026"},
        {"[Page #] sem substituto", "[Page #] sem substituto"},
    };
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(ReportTitle::expand(QString::fromUtf8(title), v).toStdString(), expected)
            << title;
}
