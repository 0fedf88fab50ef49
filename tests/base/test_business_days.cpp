/*
 * Checks the holiday calendar and the due-date rule. Every day of 2026 is tested against the
 * holiday list, Easter is computed for known years, and a due date on a weekend or holiday moves
 * forward to the next business day.
 */
#include "base/BusinessDays.h"

#include <gtest/gtest.h>

#include <QList>

// The thirteen days of 2026 on which a boleto need not be paid, as the banks' published
// calendar lists them: the fixed national holidays, Carnaval Monday and Tuesday, Good Friday and
// Corpus Christi.
TEST(BusinessDays, HolidaysOf2026AreExactlyTheBanksCalendar)
{
    const QList<QDate> expected = {
        {2026, 1, 1},  {2026, 2, 16}, {2026, 2, 17},  {2026, 4, 3},   {2026, 4, 21},
        {2026, 5, 1},  {2026, 6, 4},  {2026, 9, 7},   {2026, 10, 12}, {2026, 11, 2},
        {2026, 11, 15}, {2026, 11, 20}, {2026, 12, 25}};
    QList<QDate> found;
    // Walks day by day until the year changes, so every day is tested and the found list comes out
    // in date order.
    for (QDate d(2026, 1, 1); d.year() == 2026; d = d.addDays(1))
        if (BusinessDays::isHoliday(d))
            found << d;
    EXPECT_EQ(found, expected);
}

TEST(BusinessDays, EasterOfKnownYears)
{
    const struct {
        int year;
        QDate easter;
    } cases[] = {{2008, {2008, 3, 23}}, {2024, {2024, 3, 31}}, {2025, {2025, 4, 20}},
                 {2026, {2026, 4, 5}},  {2027, {2027, 3, 28}}, {2038, {2038, 4, 25}}};
    for (const auto& c : cases)
        EXPECT_EQ(BusinessDays::easter(c.year), c.easter) << c.year;
}

TEST(BusinessDays, DueDatesMoveToTheNextBusinessDay)
{
    // For example, 14 February 2026 is a Saturday; Sunday follows, then the Carnaval Monday and
    // Tuesday, so payment falls on Wednesday the 18th.
    const struct {
        QDate due;
        QDate paid;
        const char* why;
    } cases[] = {
        {{2026, 3, 11}, {2026, 3, 11}, "a Wednesday stays"},
        {{2026, 3, 14}, {2026, 3, 16}, "Saturday to Monday"},
        {{2026, 3, 15}, {2026, 3, 16}, "Sunday to Monday"},
        {{2026, 2, 14}, {2026, 2, 18}, "Carnaval Saturday to Ash Wednesday"},
        {{2026, 2, 17}, {2026, 2, 18}, "Carnaval Tuesday to Wednesday"},
        {{2026, 4, 3}, {2026, 4, 6}, "Good Friday over the weekend to Monday"},
        {{2026, 12, 25}, {2026, 12, 28}, "Christmas on a Friday to Monday"},
        {{2023, 11, 20}, {2023, 11, 20}, "20 November was no national holiday before 2024"},
        {{2024, 11, 20}, {2024, 11, 21}, "20 November is one from 2024 on"},
        {{2027, 1, 1}, {2027, 1, 4}, "New Year on a Friday to Monday"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BusinessDays::nextBusinessDay(c.due), c.paid) << c.why;
    // An invalid date comes back invalid.
    EXPECT_FALSE(BusinessDays::nextBusinessDay(QDate()).isValid());
    EXPECT_EQ(BusinessDays::holidayName({2026, 2, 17}), QStringLiteral("Carnaval"));
    // Ash Wednesday is a business day, so it has no holiday name.
    EXPECT_TRUE(BusinessDays::holidayName({2026, 2, 18}).isEmpty());
}
