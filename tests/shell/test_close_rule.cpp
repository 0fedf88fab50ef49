/*
 * Checks decideClose on all four pairings of flag and tray: flag 0 hides to the tray or, without
 * one, minimises; flag 1 ends the program.
 */
#include "shell/CloseRule.h"

#include <gtest/gtest.h>

TEST(CloseRule, DecidesByFlagAndNotificationArea)
{
    struct Case {
        int flag;
        bool tray;
        CloseOutcome expected;
    };
    const Case cases[] = {
        {0, true, CloseOutcome::HideToTray},
        {0, false, CloseOutcome::Minimise},
        {1, true, CloseOutcome::EndProgram},
        {1, false, CloseOutcome::EndProgram},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideClose(c.flag, c.tray), c.expected) << c.flag << c.tray;
}
