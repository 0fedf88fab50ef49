/*
 * Checks that SelectedMonth steps one month either way, across the year's end too, and that it
 * gives the first day, the last day and the "MM/yyyy" label. Also checks that DiasNoMes counts a
 * month's days.
 */
#include "ledger/SelectedMonth.h"

#include <QDate>
#include <gtest/gtest.h>

TEST(SelectedMonthTest, StepsAcrossYearsAndFebruary)
{
    struct Case {
        int m, y;
        bool forward;
        int em, ey;
        int lastDay;
        const char* label;
    };
    // February has 29 days in 2008 and 2000 but 28 in 1900, which is divisible by 100 and not by
    // 400.
    const Case cases[] = {
        {1, 2009, false, 12, 2008, 31, "12/2008"}, {12, 2008, true, 1, 2009, 31, "01/2009"},
        {1, 2008, true, 2, 2008, 29, "02/2008"},   {3, 2009, false, 2, 2009, 28, "02/2009"},
        {3, 1900, false, 2, 1900, 28, "02/1900"},  {1, 2000, true, 2, 2000, 29, "02/2000"},
        {5, 2009, true, 6, 2009, 30, "06/2009"},
    };
    for (const Case& c : cases) {
        SelectedMonth m(c.m, c.y);
        c.forward ? m.stepForward() : m.stepBack();
        EXPECT_EQ(m.month(), c.em);
        EXPECT_EQ(m.year(), c.ey);
        EXPECT_EQ(m.first(), QDate(c.ey, c.em, 1));
        EXPECT_EQ(m.last(), QDate(c.ey, c.em, c.lastDay));
        EXPECT_EQ(m.label(), c.label);
    }
    const SelectedMonth march(3, 2009);
    EXPECT_EQ(march.monthText(), "3");
    EXPECT_EQ(march.yearText(), "2009");
    EXPECT_EQ(DiasNoMes(QDate(2009, 12, 5)), 31);
    EXPECT_EQ(DiasNoMes(QDate(2008, 2, 10)), 29);
}
