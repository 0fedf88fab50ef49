/*
 * Types each case into a fresh edit and checks whether readValue accepts the text and what it
 * reads. It then presses Return and checks the formatted text and value(). Unreadable text stays
 * as typed, and value() is then zero.
 */
#include "base/ui/CurrencyEdit.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(CurrencyEditTest, ReadsAmountsAsTyped)
{
    struct Case {
        const char* typed;
        bool readable;
        double value;
        const char* shown;  // after leaving the edit
    } const cases[] = {
        {"", true, 0, ""},
        {"100", true, 100, "R$ 100,00"},
        {"1.234,50", true, 1234.5, "R$ 1.234,50"},
        {"1234,5", true, 1234.5, "R$ 1.234,50"},
        {"-3", true, -3, "-R$ 3,00"},
        {"R$ 12,00", true, 12, "R$ 12,00"},
        {"12a,5x", true, 12.5, "R$ 12,50"},  // letters are refused as typed
        {"1,", false, 0, "1,"},
        {"1.2", false, 0, "1.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CurrencyEdit edit;
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        // A sentinel, compared only when the case is readable.
        double v = -999;
        EXPECT_EQ(edit.readValue(&v), c.readable);
        if (c.readable) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(edit.text(), c.shown);
        EXPECT_DOUBLE_EQ(edit.value(), c.value);
    }
    // The keypad's decimal key writes the decimal comma.
    CurrencyEdit edit;
    QTest::keyClicks(&edit, "7");
    // With the keypad modifier the period key counts as the decimal key. A plain period, as in
    // "1.2", stays in the text and leaves it unreadable.
    QTest::keyClick(&edit, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(&edit, "5");
    EXPECT_EQ(edit.text(), "7,5");
}
