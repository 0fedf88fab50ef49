/*
 * Checks that reminder settings load defaults with no file, read back each saved key, fall back
 * key by key on unreadable values, and judge quiet hours.
 */
#include "TestDesktop.h"

#include "base/IniFile.h"
#include "reminders/ReminderSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A program folder of the test's own, holding the settings file.
struct SettingsFolder {
    SettingsFolder()
    {
        // Points the program path into the temporary folder, where the settings file is then kept;
        // the destructor clears it.
        TestDesktop::installed().setExecutablePath(dir.path() + QStringLiteral("/tesourim"));
    }
    ~SettingsFolder() { TestDesktop::installed().setExecutablePath(QString()); }
    QTemporaryDir dir;
};

}  // namespace

TEST(ReminderSettings, DefaultsWithoutAFileAndEveryKeyReadBack)
{
    SettingsFolder folder;
    // No file exists yet, so loading must equal a default-built object.
    EXPECT_EQ(ReminderSettings::load(), ReminderSettings());

    ReminderSettings s;
    s.ativo = false;
    s.dias = 30;
    s.vencidas = false;
    s.receber = true;
    s.hora = QTime(7, 5);
    s.silencio = false;
    s.silencioDe = QTime(23, 30);
    s.silencioAte = QTime(6, 0);
    s.mostrarValores = false;
    s.iconeContador = false;
    s.save();
    // The last round is stored apart from save(), so s is set to the same day before comparing.
    ReminderSettings::storeLastRound({2026, 3, 17});
    s.ultimaRodada = {2026, 3, 17};
    EXPECT_EQ(ReminderSettings::load(), s);
    // The hour is kept zero-padded as HH:mm and the day as dd/MM/yyyy.
    EXPECT_EQ(LerIni("lembretes", "hora"), "07:05");
    EXPECT_EQ(LerIni("lembretes", "ultimaRodada"), "17/03/2026");
}

// Values a hand or another version wrote that cannot be read: each falls back to its default,
// and the keys around it are still read.
TEST(ReminderSettings, UnreadableValuesFallBackToTheDefaults)
{
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"dias", "31"},
        {"dias", "-1"},
        {"dias", "três"},
        {"dias", ""},
        {"hora", "25:00"},
        {"hora", "9h"},
        {"silencioDe", "21"},
        {"ativo", "talvez"},
        {"receber", "1"},
        {"ultimaRodada", "32/13/2026"},
        {"ultimaRodada", "ontem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        SettingsFolder folder;
        // Neighbouring keys set away from their defaults prove they are still read past the bad
        // one.
        GravarIni("lembretes", "dias", "7");
        GravarIni("lembretes", "mostrarValores", "N");
        GravarIni("lembretes", c.key, QString::fromUtf8(c.value));
        ReminderSettings expected;
        // A bad days value drops back to the default of 3.
        expected.dias = QLatin1String(c.key) == QLatin1String("dias") ? 3 : 7;
        expected.mostrarValores = false;
        EXPECT_EQ(ReminderSettings::load(), expected);
    }
}

TEST(ReminderSettings, QuietHoursCoveringTheDayRefusedDailyHourMovedOutOfThem)
{
    ReminderSettings s;
    EXPECT_TRUE(s.refusal().isEmpty());
    EXPECT_TRUE(s.isQuiet(QTime(21, 0)));
    EXPECT_TRUE(s.isQuiet(QTime(7, 59)));
    EXPECT_FALSE(s.isQuiet(QTime(8, 0)));
    EXPECT_TRUE(s.moveDailyHourOutOfQuietHours().isEmpty());

    s.hora = QTime(22, 15);
    EXPECT_EQ(s.moveDailyHourOutOfQuietHours().toStdString(),
              "O aviso diário cai no horário de silêncio; será mostrado às 08:00.");
    // 22:15 falls in quiet hours, so the hour moves to their end, 08:00.
    EXPECT_EQ(s.hora, QTime(8, 0));

    // Equal start and end make quiet hours cover the whole day, which is refused until they are
    // turned off.
    s.silencioDe = s.silencioAte = QTime(8, 0);
    EXPECT_EQ(s.refusal().toStdString(),
              "O horário de silêncio não pode cobrir o dia todo; para não receber avisos, "
              "desmarque 'Avisar contas…'.");
    s.silencio = false;
    EXPECT_TRUE(s.refusal().isEmpty());
}
