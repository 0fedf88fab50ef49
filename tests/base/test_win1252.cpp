/*
 * Checks the decoder over all 256 bytes, with the undefined positions given either as U+0000 or as
 * a chosen substitute. It also checks the fitting of Unicode text into the code page's characters:
 * combining marks are composed first, each code point that does not fit becomes one question mark,
 * and a flag reports whether any was replaced.
 */
#include "base/Win1252.h"

#include <gtest/gtest.h>

// Every byte of the code page: the 27 defined positions of 0x80..0x9F read as their letters and
// signs, the five undefined ones as the caller asks, the rest as Latin-1.
TEST(Win1252, DecodesEveryByteOfTheCodePage)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Without a third argument the undefined bytes come out as U+0000, as the loop below checks.
    const QString engine = fromWin1252(all.constData(), int(all.size()));
    const QString shown = fromWin1252(all.constData(), int(all.size()), QChar(0xFFFD));
    ASSERT_EQ(engine.size(), 256);
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(engine.at(b).unicode(), 0) << b;
        EXPECT_EQ(shown.at(b).unicode(), 0xFFFD) << b;
    }
    EXPECT_EQ(engine.at(0x80), QChar(0x20AC));  // €
    EXPECT_EQ(engine.at(0x93), QChar(0x201C));  // “
    EXPECT_EQ(engine.at(0x9F), QChar(0x0178));  // Ÿ
    EXPECT_EQ(engine.mid(0xA0), QString::fromLatin1(all.mid(0xA0)));
    EXPECT_EQ(engine.left(0x80), QString::fromLatin1(all.left(0x80)));
}

TEST(Win1252, TextsAreFittedIntoTheRepertoire)
{
    const struct {
        QString in;
        QString out;
        bool replaced;
        const char* why;
    } cases[] = {
        {QStringLiteral("JOSÉ DA CONCEIÇÃO – “Ltda” €"),
         QStringLiteral("JOSÉ DA CONCEIÇÃO – “Ltda” €"), false, "all of it fits"},
        {QStringLiteral("JOSE\u0301"), QStringLiteral("JOSÉ"), false,
         "a combining accent is composed first"},
        {QStringLiteral("PIX 🍕 PIZZA"), QStringLiteral("PIX ? PIZZA"), true,
         "an emoji is one code point, one ?"},
        {QStringLiteral("ŁÓDŹ"), QStringLiteral("?ÓD?"), true,
         "letters of other code pages, composed or not"},
        {QStringLiteral("Α\u0301"), QStringLiteral("?"), true, "a composed Greek letter is one ?"},
        {QString(), QString(), false, "empty"},
    };
    for (const auto& c : cases) {
        // The flag starts opposite to the expected value, so a function that never writes it fails
        // the check.
        bool replaced = !c.replaced;
        EXPECT_EQ(toWin1252Repertoire(c.in, &replaced), c.out) << c.why;
        EXPECT_EQ(replaced, c.replaced) << c.why;
    }
}
